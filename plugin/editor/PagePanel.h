#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The raised panel that every page of the window paints behind its controls: Palette::panel with
    a soft black shadow (alpha 0x1a, radius 6) 3 px below it. Message thread only. */
namespace PagePanel
{
    /** The panel of a page of this size: 6 px in from the left, top and right edges, and ending
        6 px plus reservedBelow above the bottom; sizes never below 0. */
    juce::Rectangle<int> getBounds (int width, int height, int reservedBelow);

    /** Draws the shadow, then the panel. */
    void paint (juce::Graphics& g, juce::Rectangle<int> panel);
}
