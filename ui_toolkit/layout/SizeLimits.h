#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tavrel::Layout
{

/** The size limits of a layout section, in pixels and as fractions of the area its parent offers.

    minWidth .. maxHeight are the limits in effect; the absolute four are the limits as last set in
    pixels; the relative four are fractions of the parent's area (any negative value means unset;
    setters clamp them to at most 1). Every pixel value stays within 0 .. maxPixels and every
    minimum at or below its maximum. A plain value type; no thread restrictions.
*/
struct SizeLimits
{
    /** The largest size of a section, and the longest stack an arranger builds. */
    static constexpr int maxPixels = 999999;

    /** Section bounds and arranged areas keep their positions within +-maxCoordinate and their
        sizes within 0 .. maxCoordinate (see clampedArea), so that a position plus any size,
        margin, padding or stack offset stays far inside the range of int. */
    static constexpr int maxCoordinate = 100000000;

    /** r with its position and size clamped to the ranges of maxCoordinate; a negative size
        becomes 0. */
    static juce::Rectangle<int> clampedArea (juce::Rectangle<int> r) noexcept;

    int minWidth = 0, maxWidth = maxPixels, minHeight = 0, maxHeight = maxPixels;
    int absoluteMinWidth = 0, absoluteMaxWidth = maxPixels, absoluteMinHeight = 0, absoluteMaxHeight = maxPixels;
    float minRelativeWidth = -1.0f, maxRelativeWidth = -1.0f, minRelativeHeight = -1.0f, maxRelativeHeight = -1.0f;

    /** All pixel limits 0, relative limits unset. */
    static SizeLimits zero();

    /** Sets one bound, effective and absolute. A minimum raises the maximum to itself if needed, a
        maximum lowers the minimum; the value is clamped to 0 .. maxPixels. With clearRelative the
        relative limit of the same bound and dimension becomes unset. */
    void set (bool isHeight, bool isMax, int value, bool clearRelative);

    /** Turns the set relative limits into effective pixel limits of the given area (rounded with
        juce::roundToInt, halves to even). Nothing happens for an area without positive size. */
    void applyRelative (juce::Rectangle<int> area);

    /** Restores each bound whose relative limit is set from its absolute value, keeping min <= max. */
    void resetToAbsolute();

    /** The limits of a box grown by a border on each side (relative limits unchanged). */
    SizeLimits expandedBy (juce::BorderSize<int> border) const;

    /** Adds a child's limits as an arranger stacks it: along the stacking axis the minima and the
        maxima add up, across it the larger of each is kept; all capped at maxPixels. */
    void combine (bool vertical, const SizeLimits& child);

    /** Intersects one dimension's effective range with r; when they do not overlap, both ends take
        the smaller of the two upper ends. */
    void constrainTo (bool isHeight, juce::Range<int> r);

    /** Whether either relative bound of a dimension is set. */
    bool hasRelativeLimits (bool isHeight) const noexcept;

    int getMin (bool isHeight) const noexcept { return isHeight ? minHeight : minWidth; }
    int getMax (bool isHeight) const noexcept { return isHeight ? maxHeight : maxWidth; }

    bool operator== (const SizeLimits& other) const noexcept;
    bool operator!= (const SizeLimits& other) const noexcept { return ! operator== (other); }
};

} // namespace tavrel::Layout
