/*
 * Tests for SizeLimits, which holds pixel width and height bounds, an absolute copy of each bound
 * and optional relative fractions of an area. The tests cover how set keeps bounds ordered and in
 * range, how applyRelative rounds, how resetToAbsolute restores bounds, and how expandedBy,
 * combine and constrainTo derive new limits. The widths helper gives the current and absolute
 * width bounds the same values, so a change to only one copy shows up. Heights keep their
 * defaults, which lets each test confirm that width operations leave them alone.
 */
#include <gtest/gtest.h>

#include "ui_toolkit/layout/SizeLimits.h"

namespace
{
using tavrel::Layout::SizeLimits;

// An untouched SizeLimits has this value as its height maximum, as the height checks below expect.
constexpr int unlimited = SizeLimits::maxPixels;

// Only widths are set, so heights stay at their defaults of 0 and unlimited.
SizeLimits widths (int min, int max)
{
    SizeLimits l;
    l.minWidth = l.absoluteMinWidth = min;
    l.maxWidth = l.absoluteMaxWidth = max;
    return l;
}

TEST (SizeLimits, SetKeepsBoundsOrderedAndInRange)
{
    struct Case
    {
        const char* what;
        int startMin, startMax;
        bool isMax;
        int value;
        int min, max;
    };

    // Each case sets one bound and expects the other bound to follow so that min never exceeds
    // max. For example, a minimum of 60 on 0..40 gives 60..60. The 2000000 cases show that values
    // above maxPixels are cut to unlimited.
    const Case cases[] = {
        { "a minimum raises the maximum", 0, 40, false, 60, 60, 60 },
        { "a minimum below the maximum", 0, 40, false, 30, 30, 40 },
        { "a maximum lowers the minimum", 50, unlimited, true, 10, 10, 10 },
        { "a negative minimum is 0", 20, 40, false, -5, 0, 40 },
        { "a maximum is capped", 0, 40, true, 2000000, 0, unlimited },
        { "a minimum is capped", 0, 40, false, 2000000, unlimited, unlimited },
    };

    for (const auto& c : cases)
    {
        auto l = widths (c.startMin, c.startMax);
        // The first argument false selects width, which the height checks confirm. The last
        // argument true also clears that bound's relative limit, as the next test shows.
        l.set (false, c.isMax, c.value, true);

        EXPECT_EQ (l.minWidth, c.min) << c.what;
        EXPECT_EQ (l.maxWidth, c.max) << c.what;
        EXPECT_EQ (l.absoluteMinWidth, c.min) << c.what;
        EXPECT_EQ (l.absoluteMaxWidth, c.max) << c.what;
        EXPECT_EQ (l.minHeight, 0) << c.what;
        EXPECT_EQ (l.maxHeight, unlimited) << c.what;
    }
}

// A negative relative value means no relative limit; -1.0f in the next test leaves its bound at
// the default.
TEST (SizeLimits, SetClearsOnlyTheRelativeLimitOfItsBound)
{
    SizeLimits l;
    l.minRelativeWidth = l.maxRelativeWidth = 0.5f;

    l.set (false, false, 10, false);
    EXPECT_EQ (l.minRelativeWidth, 0.5f);

    l.set (false, false, 10, true);
    EXPECT_LT (l.minRelativeWidth, 0.0f);
    EXPECT_EQ (l.maxRelativeWidth, 0.5f);
}

TEST (SizeLimits, ApplyRelativeRoundsHalvesToEven)
{
    struct Case
    {
        int areaWidth;
        float minRelative, maxRelative;
        int min, max;
    };

    // Each fraction is multiplied by the area width and halves round to even: 402 * 0.25 = 100.5
    // gives 100, while 406 * 0.25 = 101.5 gives 102. In the fourth case the maximum of 100 falls
    // below the minimum of 200, so it is raised to 200.
    const Case cases[] = {
        { 402, 0.25f, -1.0f, 100, unlimited }, // 100.5
        { 406, 0.25f, -1.0f, 102, unlimited }, // 101.5
        { 400, -1.0f, 0.5f, 0, 200 },
        { 400, 0.5f, 0.25f, 200, 200 }, // a maximum below the minimum stays at the minimum
        { 0, 0.5f, 0.5f, 0, unlimited },  // an empty area changes nothing
    };

    for (const auto& c : cases)
    {
        SizeLimits l;
        l.minRelativeWidth = c.minRelative;
        l.maxRelativeWidth = c.maxRelative;
        l.applyRelative ({ 0, 0, c.areaWidth, 50 });

        EXPECT_EQ (l.minWidth, c.min) << c.areaWidth << " " << c.minRelative << " " << c.maxRelative;
        EXPECT_EQ (l.maxWidth, c.max) << c.areaWidth << " " << c.minRelative << " " << c.maxRelative;
        // The absolute bounds stay at their defaults, so applyRelative only writes the current
        // bounds.
        EXPECT_EQ (l.absoluteMinWidth, 0);
        EXPECT_EQ (l.absoluteMaxWidth, unlimited);
    }
}

TEST (SizeLimits, ResetToAbsoluteRestoresRelativeBoundsOnly)
{
    auto l = widths (10, 80);
    l.minRelativeHeight = 0.5f;
    // On a 100 x 100 area, 0.5 makes minHeight 50 until the reset.
    l.applyRelative ({ 0, 0, 100, 100 });
    l.minWidth = 30; // not relative: stays
    // Height has a relative limit, so it returns to its absolute 0. Width has none, so the direct
    // write of 30 survives.
    l.resetToAbsolute();

    EXPECT_EQ (l.minWidth, 30);
    EXPECT_EQ (l.maxWidth, 80);
    EXPECT_EQ (l.minHeight, 0);
    EXPECT_EQ (l.maxHeight, unlimited);
}

TEST (SizeLimits, ExpandedByGrowsBothBoundsAndKeepsThemOrdered)
{
    struct Case
    {
        int min, max, left, right;
        int expectedMin, expectedMax;
    };

    // The border's first and third entries go to height, which gives minHeight 1 + 1 = 2. Left
    // plus right is added to both width bounds, so 10..20 becomes 15..25. A negative sum is
    // clamped at 0: 5..8 minus 10 gives 0..0. A sum past the int range is capped at unlimited
    // instead of wrapping.
    const Case cases[] = {
        { 10, 20, 2, 3, 15, 25 },
        { 10, unlimited, 2, 3, 15, unlimited },
        { 5, 8, -5, -5, 0, 0 },
        { 20, 20, -5, -5, 10, 10 },
        { 0, 0, 2000000000, 2000000000, unlimited, unlimited },
    };

    for (const auto& c : cases)
    {
        const auto l = widths (c.min, c.max).expandedBy ({ 1, c.left, 1, c.right });

        EXPECT_EQ (l.minWidth, c.expectedMin) << c.min << ".." << c.max;
        EXPECT_EQ (l.maxWidth, c.expectedMax) << c.min << ".." << c.max;
        EXPECT_EQ (l.absoluteMinWidth, c.expectedMin);
        EXPECT_EQ (l.absoluteMaxWidth, c.expectedMax);
        EXPECT_EQ (l.minHeight, 2);
    }
}

TEST (SizeLimits, CombineAddsAlongTheStackAndTakesTheLargestAcross)
{
    auto a = widths (30, 40);
    a.minHeight = 10;
    a.maxHeight = 20;

    auto b = widths (10, 50);
    b.minHeight = 5;

    // zero is the starting point, so the first combine adds to nothing.
    auto vertical = SizeLimits::zero();
    vertical.combine (true, a);
    vertical.combine (true, b);

    // Along a vertical stack heights add: 10 + 5 = 15, and 20 + unlimited stays unlimited. Across
    // it, widths take the larger value: max(30, 10) = 30 and max(40, 50) = 50.
    EXPECT_EQ (vertical.minHeight, 15);
    EXPECT_EQ (vertical.maxHeight, unlimited);
    EXPECT_EQ (vertical.minWidth, 30);
    EXPECT_EQ (vertical.maxWidth, 50);

    auto horizontal = SizeLimits::zero();
    horizontal.combine (false, a);
    horizontal.combine (false, b);

    // Along a horizontal stack widths add: 30 + 10 = 40 and 40 + 50 = 90. Heights take the larger
    // value: max(10, 5) = 10, and max(20, unlimited) is unlimited.
    EXPECT_EQ (horizontal.minWidth, 40);
    EXPECT_EQ (horizontal.maxWidth, 90);
    EXPECT_EQ (horizontal.minHeight, 10);
    EXPECT_EQ (horizontal.maxHeight, unlimited);
}

TEST (SizeLimits, ConstrainToIntersectsOrTakesTheSmallerUpperEnd)
{
    struct Case
    {
        int min, max, start, end;
        int expectedMin, expectedMax;
    };

    // Overlapping ranges intersect: 30..100 with 20..50 gives 30..50. With no overlap, both bounds
    // take the smaller upper end: 50..60 against 0..10 gives 10..10.
    const Case cases[] = {
        { 0, 100, 20, 50, 20, 50 },
        { 30, 100, 20, 50, 30, 50 },
        { 50, 60, 0, 10, 10, 10 },
        { 0, 10, 50, 60, 10, 10 },
    };

    for (const auto& c : cases)
    {
        auto l = widths (c.min, c.max);
        l.constrainTo (false, { c.start, c.end });

        EXPECT_EQ (l.minWidth, c.expectedMin) << c.min << ".." << c.max << " to " << c.start << ".." << c.end;
        EXPECT_EQ (l.maxWidth, c.expectedMax) << c.min << ".." << c.max << " to " << c.start << ".." << c.end;
    }
}

TEST (SizeLimits, ZeroHasNoPixelsAndNoRelativeLimits)
{
    const auto z = SizeLimits::zero();
    // Unlike a default SizeLimits, zero has maximums of 0, so it adds nothing when used as the
    // start for combine.
    EXPECT_EQ (z.maxWidth, 0);
    EXPECT_EQ (z.maxHeight, 0);
    EXPECT_EQ (z.absoluteMaxWidth, 0);
    EXPECT_FALSE (z.hasRelativeLimits (false));
    EXPECT_FALSE (z.hasRelativeLimits (true));
}

} // namespace
