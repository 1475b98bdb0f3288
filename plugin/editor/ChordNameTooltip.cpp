#include "plugin/editor/ChordNameTooltip.h"

ChordNameTooltip::ChordNameTooltip()
{
    // It covers the tops of a few keys, which must stay playable while it shows.
    setInterceptsMouseClicks (false, false);
}

ChordNameTooltip::~ChordNameTooltip() = default;

void ChordNameTooltip::setText (const juce::String& newText)
{
    text = newText;
    repaint();
}

void ChordNameTooltip::paint (juce::Graphics& g)
{
    g.fillAll (findColour (juce::TooltipWindow::backgroundColourId).withAlpha ((juce::uint8) 0xcc));
    g.setColour (findColour (juce::TooltipWindow::textColourId));
    g.drawFittedText (text, getLocalBounds(), juce::Justification::centred, 0, 0.0f);
}
