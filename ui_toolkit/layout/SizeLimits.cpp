/*
 * Implements the SizeLimits rules once for both axes. dimension binds references to either the
 * width fields or the height fields, so set, applyRelative, resetToAbsolute and constrainTo share
 * one code path. Pixel sums are made in 64 bits and then passed through clampPixels, which keeps
 * every result within 0 .. maxPixels without int overflow. applyRelative overwrites effective
 * limits from an area, and resetToAbsolute restores them from the absolute values. expandedBy and
 * combine build a container's limits from a border and from its children.
 */
#include "ui_toolkit/layout/SizeLimits.h"

namespace tavrel::Layout
{

namespace
{
    // One dimension of a SizeLimits, so each rule is written once for widths and heights.
    struct Dimension
    {
        // These are references into the SizeLimits passed to dimension, so a Dimension is only
        // valid while that object lives.
        int& min;
        int& max;
        int& absoluteMin;
        int& absoluteMax;
        float& minRelative;
        float& maxRelative;
    };

    Dimension dimension (SizeLimits& l, bool isHeight) noexcept
    {
        if (isHeight)
            return { l.minHeight, l.maxHeight, l.absoluteMinHeight, l.absoluteMaxHeight, l.minRelativeHeight, l.maxRelativeHeight };

        return { l.minWidth, l.maxWidth, l.absoluteMinWidth, l.absoluteMaxWidth, l.minRelativeWidth, l.maxRelativeWidth };
    }

    // Taking a 64-bit value lets callers add two ints before clamping; 999999 + 5 becomes 999999,
    // and -3 becomes 0.
    int clampPixels (juce::int64 v) noexcept
    {
        return (int) juce::jlimit ((juce::int64) 0, (juce::int64) SizeLimits::maxPixels, v);
    }

    // An unset relative limit is stored as a negative number, -1 by default.
    bool isSet (float relative) noexcept { return relative >= 0.0f; }

    // Grows a [min, max] pair by a total border, keeping it ordered and within the pixel range.
    void grow (int& min, int& max, juce::int64 border) noexcept
    {
        // With min 10, max 20 and border 8 this gives 18 and 26. A border of -30 gives min 0 and
        // max 0.
        min = clampPixels (min + border);
        max = juce::jmax (min, clampPixels (max + border));
    }

    void add (int& min, int& max, int childMin, int childMax, bool alongStack) noexcept
    {
        // Along the stacking axis children sit end to end, so sizes add: a minimum of 10 plus a
        // child's 15 gives 25.
        if (alongStack)
        {
            min = clampPixels ((juce::int64) min + childMin);
            max = clampPixels ((juce::int64) max + childMax);
        }
        else
        {
            // Across the stacking axis the container has to fit its widest child.
            min = juce::jmax (min, childMin);
            max = juce::jmax (max, childMax);
        }

        // Keeps the pair ordered even when an input pair was not.
        max = juce::jmax (max, min);
    }
} // namespace

juce::Rectangle<int> SizeLimits::clampedArea (juce::Rectangle<int> r) noexcept
{
    // Positions may be negative but sizes may not, so a width of -5 becomes 0.
    const auto position = [] (int v) { return juce::jlimit (-maxCoordinate, maxCoordinate, v); };
    const auto size = [] (int v) { return juce::jlimit (0, maxCoordinate, v); };
    return { position (r.getX()), position (r.getY()), size (r.getWidth()), size (r.getHeight()) };
}

SizeLimits SizeLimits::zero()
{
    SizeLimits l;
    // The minima already default to 0, so only the maxima need lowering.
    l.maxWidth = l.maxHeight = l.absoluteMaxWidth = l.absoluteMaxHeight = 0;
    return l;
}

void SizeLimits::set (bool isHeight, bool isMax, int value, bool clearRelative)
{
    auto d = dimension (*this, isHeight);
    const auto v = clampPixels (value);

    if (isMax)
    {
        // Setting a maximum pulls both minima down to it: with min 50, setting max 30 leaves min
        // 30.
        d.max = d.absoluteMax = v;
        d.min = juce::jmin (d.min, v);
        d.absoluteMin = juce::jmin (d.absoluteMin, v);

        // Without clearRelative the relative limit stays set, and a later applyRelative overrides
        // this pixel value.
        if (clearRelative)
            d.maxRelative = -1.0f;
    }
    else
    {
        d.min = d.absoluteMin = v;
        d.max = juce::jmax (d.max, v);
        d.absoluteMax = juce::jmax (d.absoluteMax, v);

        if (clearRelative)
            d.minRelative = -1.0f;
    }
}

void SizeLimits::applyRelative (juce::Rectangle<int> area)
{
    // An area with no positive size would turn every relative limit into 0, so it is skipped.
    if (area.getWidth() <= 0 || area.getHeight() <= 0)
        return;

    for (const auto isHeight : { false, true })
    {
        auto d = dimension (*this, isHeight);
        const auto size = isHeight ? area.getHeight() : area.getWidth();

        if (isSet (d.minRelative))
            d.min = juce::jmin (juce::roundToInt ((float) size * d.minRelative), d.max);

        if (isSet (d.maxRelative))
            d.max = juce::jmax (juce::roundToInt ((float) size * d.maxRelative), d.min);
    }
}

void SizeLimits::resetToAbsolute()
{
    for (const auto isHeight : { false, true })
    {
        auto d = dimension (*this, isHeight);

        // Bounds without a relative limit are left as they are.
        if (isSet (d.maxRelative))
        {
            d.max = d.absoluteMax;
            d.min = juce::jmin (d.min, d.max);
        }

        if (isSet (d.minRelative))
        {
            d.min = d.absoluteMin;
            d.max = juce::jmax (d.max, d.min);
        }
    }
}

SizeLimits SizeLimits::expandedBy (juce::BorderSize<int> border) const
{
    auto result = *this;
    // Summed in 64 bits, so even the largest borders cannot overflow before clamping.
    const auto leftAndRight = (juce::int64) border.getLeft() + border.getRight();
    const auto topAndBottom = (juce::int64) border.getTop() + border.getBottom();

    // Both the effective pair and the absolute pair grow, so the absolute limits describe the same
    // grown box.
    grow (result.minWidth, result.maxWidth, leftAndRight);
    grow (result.absoluteMinWidth, result.absoluteMaxWidth, leftAndRight);
    grow (result.minHeight, result.maxHeight, topAndBottom);
    grow (result.absoluteMinHeight, result.absoluteMaxHeight, topAndBottom);
    return result;
}

void SizeLimits::combine (bool vertical, const SizeLimits& child)
{
    // Widths add up in a horizontal stack and heights in a vertical one. Two children with minimum
    // heights 20 and 30 stacked vertically give 50, while the width keeps the larger child's.
    add (minWidth, maxWidth, child.minWidth, child.maxWidth, ! vertical);
    add (absoluteMinWidth, absoluteMaxWidth, child.absoluteMinWidth, child.absoluteMaxWidth, ! vertical);
    add (minHeight, maxHeight, child.minHeight, child.maxHeight, vertical);
    add (absoluteMinHeight, absoluteMaxHeight, child.absoluteMinHeight, child.absoluteMaxHeight, vertical);
}

void SizeLimits::constrainTo (bool isHeight, juce::Range<int> r)
{
    auto d = dimension (*this, isHeight);
    // With min 0, max 500 and r from 10 to 200 the result is 10 .. 200. A min of 300 with the same
    // r gives 200 .. 200.
    d.max = juce::jmin (d.max, r.getEnd());
    d.min = juce::jmin (juce::jmax (d.min, r.getStart()), d.max);
}

bool SizeLimits::hasRelativeLimits (bool isHeight) const noexcept
{
    return isHeight ? (isSet (minRelativeHeight) || isSet (maxRelativeHeight))
                    : (isSet (minRelativeWidth) || isSet (maxRelativeWidth));
}

bool SizeLimits::operator== (const SizeLimits& o) const noexcept
{
    // Relative values are compared exactly, so two different negative values count as unequal even
    // though both mean unset.
    return minWidth == o.minWidth && maxWidth == o.maxWidth && minHeight == o.minHeight && maxHeight == o.maxHeight
        && absoluteMinWidth == o.absoluteMinWidth && absoluteMaxWidth == o.absoluteMaxWidth
        && absoluteMinHeight == o.absoluteMinHeight && absoluteMaxHeight == o.absoluteMaxHeight
        && minRelativeWidth == o.minRelativeWidth && maxRelativeWidth == o.maxRelativeWidth
        && minRelativeHeight == o.minRelativeHeight && maxRelativeHeight == o.maxRelativeHeight;
}

} // namespace tavrel::Layout
