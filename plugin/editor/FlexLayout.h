#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Helpers for the views' pure layout functions, which lay out FlexBox trees of componentless
    items and hand out whole-pixel rectangles. */
namespace FlexLayout
{
    /** The bounds FlexBox::performLayout would give a component in the item: each edge cut toward
        zero to a whole pixel. */
    inline juce::Rectangle<int> componentBounds (const juce::FlexItem& item)
    {
        const auto& b = item.currentBounds;
        return juce::Rectangle<int>::leftTopRightBottom ((int) b.getX(), (int) b.getY(), (int) b.getRight(), (int) b.getBottom());
    }

    /** An empty item of a fixed width (in a row) or height (in a column). */
    inline juce::FlexItem fixedWidth (float width)      { return juce::FlexItem().withWidth (width); }
    inline juce::FlexItem fixedHeight (float height)    { return juce::FlexItem().withHeight (height); }

    /** An empty item that takes its share of the free space. */
    inline juce::FlexItem flexible (float grow = 1.0f)  { return juce::FlexItem().withFlex (grow); }
}
