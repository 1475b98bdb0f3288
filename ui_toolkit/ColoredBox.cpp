#include "ui_toolkit/ColoredBox.h"

namespace tavrel
{

ColoredBox::ColoredBox (juce::Colour colour)
{
    setColour (colourId, colour);
}

ColoredBox::~ColoredBox() = default;

void ColoredBox::paint (juce::Graphics& g)
{
    // A look-and-feel that does not know the ID would assert and answer black.
    if (isColourSpecified (colourId) || getLookAndFeel().isColourSpecified (colourId))
        g.fillAll (findColour (colourId, false));
}

} // namespace tavrel
