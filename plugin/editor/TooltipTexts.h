#pragma once

#include <juce_core/juce_core.h>

/** The tooltip of every control of the plug-in window that shows one; each view passes its text
    to setTooltip once, when it is built. The wording lives only here (the spelling "deteced" of
    detectedKeys included).
*/
namespace TooltipTexts
{
    inline const juce::String realtimeMode ("This mode analyses audio played on the DAW channel");
    inline const juce::String offlineMode ("This mode allows fast analysis of an audio file");
    inline const juce::String detectedKeys ("These are the keys deteced by BRELT; click one to select it");
    inline const juce::String detectedTuning ("The detected tuning of the analyzed audio; 440Hz is standard concert tuning");
    inline const juce::String sharpSpelling ("Use sharp spelling for enharmonic keys (D# instead of Eb)");
    inline const juce::String flatSpelling ("Use flat spelling for enharmonic keys (Eb instead of D#)");
    inline const juce::String showKeyboard ("Show or hide the Keyboard");
    inline const juce::String clickNotes ("Click the notes to hear pitch previews");
    inline const juce::String hideNonKeyNotes ("Hide notes that are not part of the selected key");
    inline const juce::String chordPlay ("When enabled, clicking a keyboard note plays a chord");
    inline const juce::String resetAnalysis ("Reset all analysis data to start a new analysis");
    inline const juce::String startStop ("Start and stop the analysis");
    inline const juce::String selectAudioFile ("Click to select an audio file to analyze");
    inline const juce::String toneLevel ("Adjust the level of the tones created by the keyboard");
    inline const juce::String viewSettings ("View settings");
    inline const juce::String viewHelp ("View help topics");
    inline const juce::String uiScale ("Adjust the scale of the UI");
    inline const juce::String retuneKeyboard ("Enable so that the keyboard is retuned to match the detected tuning");
}
