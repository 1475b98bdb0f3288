#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The small label at the top centre of a keyboard that names the chord being played ("Emin").
    It paints with the look-and-feel's tooltip colours (the background at alpha 0xcc) and squeezes
    the text onto one line. It starts hidden; its keyboard shows and hides it. It lets every mouse
    event through to the keys beneath it.

    Message thread only.
*/
class ChordNameTooltip : public juce::Component
{
public:
    ChordNameTooltip();
    ~ChordNameTooltip() override;

    /** Stores the text and repaints. */
    void setText (const juce::String& newText);
    const juce::String& getText() const noexcept    { return text; }

    void paint (juce::Graphics& g) override;

private:
    juce::String text;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChordNameTooltip)
};
