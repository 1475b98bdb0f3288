#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavrel
{

/** A component filled with one colour: its own colour under backgroundColourId, else the
    look-and-feel's (parents are not consulted). When neither defines one, nothing is drawn.
    Message thread only. */
class ColoredBox : public juce::Component
{
public:
    enum ColourIds
    {
        backgroundColourId = 0x9000100
    };

    /** Sets the box's own colour. */
    explicit ColoredBox (juce::Colour colour);
    ~ColoredBox() override;

    void paint (juce::Graphics& g) override;

private:
    const int colourId = backgroundColourId;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ColoredBox)
};

} // namespace tavrel
