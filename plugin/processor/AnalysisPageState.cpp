/*
 * Each setter returns at once when the value is unchanged, otherwise stores it, calls
 * audioOptionsChanged when the preview audio depends on it, and then notifies the listeners.
 * replaceResult only stores a result, leaving notification and tuning to its caller.
 * applyTuningToSynth checks the owner's settings, view controller and synth at the moment it is
 * called.
 */
#include "plugin/processor/AnalysisPageState.h"

#include "plugin/processor/PluginProcessor.h"
#include "plugin/processor/Synth.h"

AnalysisPageState::AnalysisPageState (PluginProcessor& ownerToUse, int pageToUse)
    : owner (ownerToUse), page (pageToUse)
{
}

void AnalysisPageState::setSelectedIndex (int index)
{
    if (index == selectedIndex)
        return;

    selectedIndex = index;
    // The index alone does not call audioOptionsChanged, but listeners get the same
    // selectedKeyChanged event that a key change sends.
    callPageListeners ([] (Listener& l) { l.selectedKeyChanged(); });
}

void AnalysisPageState::setSelectedKey (tavrel::MusicTheory::Key key)
{
    if (key == selectedKey)
        return;

    // The key is stored before audioOptionsChanged (true) so an override sees the new key; the
    // true flag marks the key, rather than another option, as what changed.
    selectedKey = std::move (key);
    audioOptionsChanged (true);
    callPageListeners ([] (Listener& l) { l.selectedKeyChanged(); });
}

void AnalysisPageState::setKeyboardShown (bool shouldBeShown)
{
    if (shouldBeShown == keyboardShown)
        return;

    keyboardShown = shouldBeShown;
    callPageListeners ([] (Listener& l) { l.keyboardShownChanged(); });
}

void AnalysisPageState::setGain (float newGain)
{
    if (newGain == gain)
        return;

    gain = newGain;
    audioOptionsChanged (false);
    callPageListeners ([] (Listener& l) { l.gainChanged(); });
}

void AnalysisPageState::setChords (bool shouldAddChords)
{
    if (shouldAddChords == chords)
        return;

    chords = shouldAddChords;
    audioOptionsChanged (false);
    callPageListeners ([] (Listener& l) { l.chordsChanged(); });
}

void AnalysisPageState::setFoldKeys (bool shouldFoldKeys)
{
    if (shouldFoldKeys == foldKeys)
        return;

    foldKeys = shouldFoldKeys;
    audioOptionsChanged (false);
    callPageListeners ([] (Listener& l) { l.foldKeysChanged(); });
}

void AnalysisPageState::setSpelling (int newSpelling)
{
    if (newSpelling == spelling)
        return;

    // Spelling only decides how notes are named, so audioOptionsChanged is not called.
    spelling = newSpelling;
    callPageListeners ([] (Listener& l) { l.spellingChanged(); });
}

bool AnalysisPageState::replaceResult (AnalysisResult newResult)
{
    // AnalysisResult's equality decides; an equal result leaves the stored one untouched, and the
    // false return tells the caller to skip notifying.
    if (newResult == result)
        return false;

    result = std::move (newResult);
    return true;
}

void AnalysisPageState::addPageListener (Listener* listener)
{
    listeners.add (listener);
}

void AnalysisPageState::removePageListener (Listener* listener)
{
    listeners.remove (listener);
}

void AnalysisPageState::applyTuningToSynth()
{
    if (! owner.getSettings().getMatchTuningFrequency())
        return;

    // Only the page that is showing retunes the preview synthesiser, so a hidden page's result
    // cannot override the visible page's result.
    if (owner.getViewController().getView() != page)
        return;

    // A tuning of exactly 0 counts as none: a default result sets the synth to 440 Hz.
    if (auto* synth = owner.getSynth())
        synth->getTuningParameter() = result.tuningFrequency != 0.0f ? result.tuningFrequency : 440.0f;
}
