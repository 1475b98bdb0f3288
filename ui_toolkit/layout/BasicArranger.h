#pragma once

#include <juce_graphics/juce_graphics.h>

#include "ui_toolkit/layout/SizeLimits.h"

namespace tavrel::Layout
{

class Section;

/** Places the children of a section inside the section's content area. The child lists are passed
    by value; the sections stay owned by their parent. Message thread only. */
class ArrangerBase
{
public:
    virtual ~ArrangerBase() = default;

    /** The limits of the children as this arranger combines them. */
    virtual SizeLimits getSizeLimits (juce::Array<Section*> children) = 0;

    /** Sets the bounds of every child inside area. Laying a child out calls out to components and
        layout callbacks, which may edit the tree, delete the children's parent or replace this
        arranger: an arrangement asks a Section::ArrangementGuard before touching each child and
        touches nothing of its own object after the first child's layout. It measures the children
        with Section::getSizeLimits (area) and leaves their stored limits alone, so that an
        arrangement begun meanwhile, or one of a child's next parent, starts from the same ones. */
    virtual void arrange (juce::Array<Section*> children, juce::Rectangle<int> area) = 0;

    /** The space the children need at their current required sizes, from (0, 0). */
    virtual juce::Rectangle<int> getRequiredBounds (juce::Array<Section*> children) = 0;
};

/** Stacks the children in one direction. Each child gets at least its minimum size; the remaining
    pixels are shared out one at a time in round-robin order up to each child's maximum, and a child
    still at a positive minimum that is larger than every other child waits until another one has
    caught up. Across the stack each child is placed in its cell by its own justification. Empty
    spacer sections can go between and around the children; they exist only during a call. If all
    children reach their maxima, the free space is left at the end of the stack.

    No stack is longer than SizeLimits::maxPixels: the combined limits stop there, the required
    bounds saturate there on each side, and children whose minima alone reach past it all start
    at it. The area given to arrange is first clamped as SizeLimits::clampedArea says.

    The distribution is worked out in whole passes over the children: its cost grows with the
    number of children (n log n), never with the number of pixels shared out.
*/
class BasicArranger : public ArrangerBase
{
public:
    enum Orientation : int
    {
        horizontal = 0, // left to right
        vertical = 1    // top to bottom
    };

    /** Bits of the spacer placement. */
    enum Placement : int
    {
        none = 0,
        inBetween = 1,
        before = 2,
        after = 4,
        beforeAndAfter = 6,
        all = 7
    };

    struct Settings
    {
        int orientation = vertical;

        /** 1: relative limits of the children are fractions of the area left after the minimum
            sizes of the children without relative limits along the stack; 0: of the whole area. */
        int relativeToRemainingSpace = 0;

        /** Minimum and maximum size of a spacer along the stack. */
        juce::Range<int> childSpacerSize { 0, SizeLimits::maxPixels };

        int childSpacerPlacement = none;
    };

    BasicArranger (int orientation, juce::Range<int> childSpacerSize, int childSpacerPlacement);
    explicit BasicArranger (const Settings& s);

    void setOrientation (int o) noexcept { settings.orientation = o; }
    int getOrientation() const noexcept { return settings.orientation; }

    /** Stores [min, max (min, max)]. */
    void setChildSpacerSize (int min, int max) noexcept;
    juce::Range<int> getChildSpacerSize() const noexcept { return settings.childSpacerSize; }

    void setChildSpacerPlacement (int p) noexcept { settings.childSpacerPlacement = p; }
    int getChildSpacerPlacement() const noexcept { return settings.childSpacerPlacement; }

    void setRelativeToRemainingSpace (int v) noexcept { settings.relativeToRemainingSpace = v; }
    int getRelativeToRemainingSpace() const noexcept { return settings.relativeToRemainingSpace; }

    const Settings& getSettings() const noexcept { return settings; }

    SizeLimits getSizeLimits (juce::Array<Section*> children) override;
    void arrange (juce::Array<Section*> children, juce::Rectangle<int> area) override;
    juce::Rectangle<int> getRequiredBounds (juce::Array<Section*> children) override;

    /** The stacking sizes that the round-robin distribution gives entries with these minima and
        maxima for a target total (the sum of the minima when the target is below it, the sum of
        the maxima when it is above). The sizes are those of sharing the pixels out one at a time,
        waiting rule included, but cost O(n log n) in the number of entries whatever the target. */
    static std::vector<int> distribute (const std::vector<juce::Range<int>>& minAndMax, int target);

private:
    bool isVertical() const noexcept { return settings.orientation == vertical; }

    Settings settings;

    JUCE_LEAK_DETECTOR (BasicArranger)
};

} // namespace tavrel::Layout
