#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui_toolkit/drawing/DrawHelpers.h"

/** The drawing that the toolkit's windows share: the dark rounded background and graded outline of
    every panel (and of the dialogs and information panels built on it), an outline with an inner
    shadow for single controls, and a text layout in two font weights. Message thread only.
*/
namespace tavrel
{

/** Colours of the panel drawing (ARGB). */
namespace PanelColours
{
    constexpr juce::uint32 panel = 0xff333333;
    constexpr juce::uint32 shadow = 0xff171817;
    constexpr juce::uint32 outlineDown = 0xfff1f1f1;
    constexpr juce::uint32 outlineHighlighted = 0xffa5a5a5;
    constexpr juce::uint32 outline = 0xff666666;
    constexpr juce::uint32 secondaryText = 0xff9c9c9c;
}

/** The panel's background: a rounded rectangle (corners 6) of the given size at the origin, in the
    panel colour. Nothing for an empty size. */
void drawPanelBackground (juce::Graphics& g, int width, int height);

/** The panel's outline, 0.5 pixels thick with corners of 6, on DrawHelpers::getOutlineBounds of the
    panel, graded from the panel colour at brightness 0.1 at the top to brightness 0.5 at the
    bottom. Nothing for an empty size. */
void drawPanelOutline (juce::Graphics& g, int width, int height);

/** Background, then outline. */
void drawPanel (juce::Graphics& g, int width, int height);
void drawPanel (juce::Graphics& g, const juce::Component& component);

/** 0xfff1f1f1 while down, else 0xffa5a5a5 while highlighted, else 0xff666666. */
juce::Colour getComponentOutlineColour (bool down, bool highlighted);

/** A control's outline: corners of 4, 1 pixel thick, on DrawHelpers::getOutlineBounds of the
    component's local bounds, in getComponentOutlineColour. Nothing for an empty component. */
void drawComponentOutline (juce::Graphics& g, const juce::Component& component, bool highlighted, bool down);

/** Soft shadows inside an area's edge: 5 pixels deep along the top (0xff171817 at alpha 0x99),
    3 pixels along the left and right sides (at alpha 0x33), none along the bottom; the strips'
    corners rounded by cornerRadius. Nothing for an area without room. */
void drawInnerShadow (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius);

using DrawHelpers::createRoundedRectanglePath;

/** A rectangle with all four corners rounded by 6. */
juce::Path createRoundedRectanglePath (juce::Rectangle<float> area);

/** A top-left justified layout (at most 1000 pixels wide) of the first text in Roboto Medium 17,
    then a space and the second text in grey (0xff9c9c9c): its lower-case beginning (up to its first
    capital A to Z) in Roboto Light 17, the rest in Roboto Medium 17. So "alphaBeta" shows "alpha"
    light and "Beta" medium. */
juce::TextLayout createTwoWeightTextLayout (const juce::String& first, const juce::String& second);

} // namespace tavrel
