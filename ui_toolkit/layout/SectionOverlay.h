#pragma once

#include <map>

#include <juce_graphics/juce_graphics.h>

#include "ui_toolkit/layout/Section.h"

namespace tavrel::Layout
{

/** A debugging aid: draws a section tree over a component, each section outlined in a colour of
    its own with its name, its bounds and its effective size limits. Each section keeps its colour
    for the lifetime of the overlay (a random hue, saturation 0.5 to 1, brightness 1). Nothing in
    the plug-in draws it. Message thread only. */
class SectionOverlay
{
public:
    SectionOverlay();

    /** Draws root and its subtree in pre-order, in the sections' own coordinates. */
    void paint (juce::Graphics& g, const Section& root);

    /** The overlay's text of one section: its bounds, then " | min " and the minimum width,
        height, absolute width and absolute height, then " | max " and the maxima likewise; each
        group comma-separated, 999999 shown as "~". */
    static juce::String describe (const Section& section);

private:
    juce::Colour colourFor (const Section& section);

    juce::Random random;
    std::map<const Section*, juce::Colour> colours;

    JUCE_DECLARE_NON_COPYABLE (SectionOverlay)
};

} // namespace tavrel::Layout
