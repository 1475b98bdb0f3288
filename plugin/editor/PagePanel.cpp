/*
 * Lays out a page's panel inset from its edges and paints it over a drop shadow.
 */
#include "plugin/editor/PagePanel.h"

#include "plugin/editor/Palette.h"

namespace
{
constexpr int inset = 6;
const juce::DropShadow shadow (juce::Colours::black.withAlpha ((juce::uint8) 0x1a), 6, { 0, 3 });
} // namespace

juce::Rectangle<int> PagePanel::getBounds (int width, int height, int reservedBelow)
{
    const auto panelWidth = juce::jmax (0, width - 2 * inset);
    // Example: height 100 with 20 reserved gives 100 - 12 - 20 = 68.
    const auto panelHeight = juce::jmax (0, juce::jmax (0, height - 2 * inset) - reservedBelow);
    return { inset, inset, panelWidth, panelHeight };
}

void PagePanel::paint (juce::Graphics& g, juce::Rectangle<int> panel)
{
    // Shifted down by the shadow's offset, so it shows mostly below the panel.
    shadow.drawForRectangle (g, panel.translated (0, shadow.offset.y));
    g.setColour (juce::Colour (Palette::panel));
    g.fillRect (panel);
}
