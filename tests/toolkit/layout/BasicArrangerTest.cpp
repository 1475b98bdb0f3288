/*
 * Tests BasicArranger both through its static distribute function and through the arranging that a
 * Section's setBounds performs on its children. Distribute shares a target among minimum and
 * maximum ranges. Arranging stacks children vertically or horizontally and applies justification,
 * spacers, visibility, relative limits and margins. Most tests build a root Section, add children
 * with limits, and change the root's arranger through arrangerOf before calling setBounds. They
 * then compare the children's bounds with sizes worked out by hand. The last tests read the limits
 * and required bounds the arranger combines from the children, and its plain accessors.
 */
#include <gtest/gtest.h>

#include "tests/toolkit/layout/LayoutTestSupport.h"

namespace
{
using tavrel::Layout::BasicArranger;
using tavrel::Layout::Section;
using tavrel::Layout::SizeLimits;
using tavrel::test::arrangerOf;

// Serves as a range's end wherever an entry has no maximum of its own.
constexpr int unlimited = SizeLimits::maxPixels;

// Returns bounds in child order, so each expected vector lists the children in the order they were
// added.
std::vector<juce::Rectangle<int>> childBounds (const Section& s)
{
    std::vector<juce::Rectangle<int>> result;

    for (auto* child : s.getChildren())
        result.push_back (child->getBounds());

    return result;
}

// Distribute's round robin begins at the second entry, so 100 among three minima of 10 is 33 + 33
// + 33 and the odd pixel lands at index 1. A larger minimum gets nothing until another entry
// reaches it: with 60, the two free entries climb to 15 each while the first stays at 30.
TEST (BasicArranger, DistributeSharesPixelsRoundRobinWithTheWaitingRule)
{
    struct Case
    {
        const char* what;
        std::vector<juce::Range<int>> ranges;
        int target;
        std::vector<int> expected;
    };

    // The first range has a floor of 10 and no ceiling; the second has neither.
    const juce::Range<int> atLeast10 (10, unlimited), free (0, unlimited);

    const Case cases[] = {
        { "the odd pixel goes to the second", { atLeast10, atLeast10, atLeast10 }, 100, { 33, 34, 33 } },
        { "a larger minimum waits for the others", { { 30, unlimited }, free, free }, 60, { 30, 15, 15 } },
        { "and the next pixel goes to the second", { { 30, unlimited }, free, free }, 61, { 30, 16, 15 } },
        { "until another catches up", { { 30, unlimited }, free, free }, 100, { 34, 33, 33 } },
        { "an entry stops at its maximum", { { 0, 5 }, free }, 20, { 5, 15 } },
        { "one entry takes everything", { free }, 7, { 7 } },
        { "a target below the minima leaves the minima", { atLeast10, atLeast10 }, 5, { 10, 10 } },
        { "a target above the maxima stops at the maxima", { { 0, 3 }, { 0, 4 } }, 100, { 3, 4 } },
        { "no entries", {}, 10, {} },
    };

    // The case's text is streamed into the failure message, so a mismatch names its case.
    for (const auto& c : cases)
        EXPECT_EQ (BasicArranger::distribute (c.ranges, c.target), c.expected) << c.what;
}

// The default stack is vertical: distribute (100) gives 33, 34, 33, so the tops are 0, 33 and 67,
// and every child spans the full width of 50.
TEST (BasicArranger, ThreeMinimumsShareAVerticalArea)
{
    Section root ("root");

    for (auto* name : { "A", "B", "C" })
        root.addSection (name).setMinHeight (10);

    root.setBounds ({ 0, 0, 50, 100 });

    const std::vector<juce::Rectangle<int>> expected { { 0, 0, 50, 33 }, { 0, 33, 50, 34 }, { 0, 67, 50, 33 } };
    EXPECT_EQ (childBounds (root), expected);
}

// The maxima stop the children at 20 and 30, leaving 50 of the 100 pixels unused. Positions are
// offset by the root's origin, so B starts at 7 + 20 = 27.
TEST (BasicArranger, FixedSizesLeaveTheRestOfTheStackEmpty)
{
    Section root ("root");
    root.addSection ("A").setHeight (20);
    root.addSection ("B").setHeight (30);
    root.setBounds ({ 5, 7, 60, 100 });

    const std::vector<juce::Rectangle<int>> expected { { 5, 7, 60, 20 }, { 5, 27, 60, 30 } };
    EXPECT_EQ (childBounds (root), expected);
}

TEST (BasicArranger, JustificationPlacesAChildAcrossTheStack)
{
    using J = juce::Justification;

    struct Case
    {
        int orientation;
        int justification;
        int x, y;
    };

    // A child of at most 40 x 20 alone in a 100 x 50 area: its cell is 100 x 20 in a vertical
    // stack and 40 x 50 in a horizontal one.
    const Case cases[] = {
        { BasicArranger::vertical, J::centred, 30, 0 },
        { BasicArranger::vertical, J::right, 60, 0 },
        { BasicArranger::vertical, J::left, 0, 0 },
        { BasicArranger::vertical, J::topLeft, 0, 0 },
        { BasicArranger::horizontal, J::centred, 0, 15 },
        { BasicArranger::horizontal, J::bottom, 0, 30 },
        { BasicArranger::horizontal, J::top, 0, 0 },
    };

    // Each case builds a fresh root, so orientation and justification are in place before
    // setBounds arranges.
    for (const auto& c : cases)
    {
        Section root ("root");
        arrangerOf (root).setOrientation (c.orientation);
        auto& a = root.addSection ("A");
        a.setMaxWidth (40);
        a.setMaxHeight (20);
        a.setJustification (c.justification);
        root.setBounds ({ 0, 0, 100, 50 });

        EXPECT_EQ (a.getBounds(), juce::Rectangle<int> (c.x, c.y, 40, 20)) << c.orientation << " " << c.justification;
    }
}

// Three children of height 10 with 8-pixel spacers. In between gives tops 0, 18, 36; all around
// adds a leading spacer, giving 8, 26, 44; before and after has only the outer spacers, giving 8,
// 18, 28.
TEST (BasicArranger, SpacersGoBetweenAndAroundTheChildren)
{
    struct Case
    {
        const char* what;
        int placement;
        bool collapseSecond;
        bool hideSecond;
        std::vector<int> tops;
    };

    const Case cases[] = {
        { "in between", BasicArranger::inBetween, false, false, { 0, 18, 36 } },
        { "all around", BasicArranger::all, false, false, { 8, 26, 44 } },
        { "before and after", BasicArranger::beforeAndAfter, false, false, { 8, 18, 28 } },
        { "none", BasicArranger::none, false, false, { 0, 10, 20 } },
        { "no spacer before a collapsed child", BasicArranger::inBetween, true, false, { 0, 10, 18 } },
        { "a hidden child keeps its space", BasicArranger::inBetween, false, true, { 0, 18, 36 } },
    };

    for (const auto& c : cases)
    {
        Section root ("root");
        arrangerOf (root).setChildSpacerSize (8, 8);
        arrangerOf (root).setChildSpacerPlacement (c.placement);

        for (auto* name : { "A", "B", "C" })
            root.addSection (name).setHeight (10);

        // A collapsed B gets no spacer before it, so it sits at 10 with no height and C follows at
        // 10 + 8 = 18.
        if (c.collapseSecond)
            root.getChildren()[1]->setVisibility (tavrel::Layout::collapsed);

        // Hidden differs from collapsed here: B keeps its cell and its spacer, so the tops match
        // the plain in-between case.
        if (c.hideSecond)
            root.getChildren()[1]->setVisibility (tavrel::Layout::hidden);

        root.setBounds ({ 0, 0, 50, 100 });

        std::vector<int> tops;

        for (auto* child : root.getChildren())
            tops.push_back (child->getBounds().getY());

        EXPECT_EQ (tops, c.tops) << c.what;
        // Spacers exist only while arranging; the root still has exactly its three sections
        // afterwards.
        EXPECT_EQ (root.getChildren().size(), 3) << c.what << ": spacers are not kept";
    }
}

// After A collapses and the root moves and grows, A shrinks to 0 by 0 while Inner keeps the bounds
// it was given before the collapse.
TEST (BasicArranger, CollapsedChildTakesNoSpaceAndKeepsItsChildrenBounds)
{
    Section root ("root");
    auto& a = root.addSection ("A");
    auto& inner = a.addSection ("Inner");
    root.setBounds ({ 0, 0, 50, 100 });
    const auto innerBefore = inner.getBounds();

    a.setVisibility (tavrel::Layout::collapsed);
    root.setBounds ({ 10, 10, 70, 120 });

    EXPECT_EQ (a.getBounds().getWidth(), 0);
    EXPECT_EQ (a.getBounds().getHeight(), 0);
    EXPECT_EQ (inner.getBounds(), innerBefore);
}

// A relative height of 0.5 in a 200-pixel area gives 100. The limits then read back as 0 and
// unlimited, so the fraction is applied per arrangement and not stored.
TEST (BasicArranger, RelativeLimitsAreFractionsOfTheArea)
{
    {
        Section root ("root");
        auto& a = root.addSection ("A");
        a.setRelativeHeight (0.5f);
        root.setBounds ({ 0, 0, 100, 200 });

        EXPECT_EQ (a.getBounds().getHeight(), 100);
        EXPECT_EQ (a.getLimits().minHeight, 0) << "relative limits are reset after arranging";
        EXPECT_EQ (a.getLimits().maxHeight, unlimited);
    }
    {
        Section root ("root");
        arrangerOf (root).setOrientation (BasicArranger::horizontal);
        auto& a = root.addSection ("A");
        a.setRelativeWidth (0.25f);
        root.setBounds ({ 0, 0, 400, 50 });

        EXPECT_EQ (a.getBounds().getWidth(), 100);
    }
    {
        // Of the space left after the fixed child: (200 - 100) * 0.5.
        Section root ("root");
        // With this setting the fraction applies to what the fixed child leaves: (200 - 100) * 0.5
        // = 50.
        arrangerOf (root).setRelativeToRemainingSpace (1);
        root.addSection ("Fixed").setHeight (100);
        auto& a = root.addSection ("A");
        a.setRelativeHeight (0.5f);
        root.setBounds ({ 0, 0, 100, 200 });

        EXPECT_EQ (a.getBounds().getHeight(), 50);
    }
}

// A's height of 10 plus a 5-pixel margin on each side makes a 20-pixel cell. A's reported bounds
// are that whole cell, and B starts below it at 20.
TEST (BasicArranger, MarginsArePartOfTheCell)
{
    Section root ("root");
    auto& a = root.addSection ("A");
    a.setHeight (10);
    a.setMargin (juce::BorderSize<int> (5));
    auto& b = root.addSection ("B");
    b.setHeight (10);
    root.setBounds ({ 0, 0, 50, 100 });

    EXPECT_EQ (a.getBounds(), juce::Rectangle<int> (0, 0, 50, 20));
    EXPECT_EQ (b.getBounds(), juce::Rectangle<int> (0, 20, 50, 10));
}

// Across a vertical stack the widest child sets the width (40); along it the heights add up, 30 +
// 10 = 40.
TEST (BasicArranger, SizeLimitsAndRequiredBoundsCombineTheChildren)
{
    Section root ("root");
    root.addSection ("A").setSize (20, 30);
    root.addSection ("B").setSize (40, 10);

    const auto limits = root.getSizeLimits();
    EXPECT_EQ (limits.minWidth, 40);
    EXPECT_EQ (limits.maxWidth, 40);
    EXPECT_EQ (limits.minHeight, 40);
    EXPECT_EQ (limits.maxHeight, 40);

    root.setBounds ({ 0, 0, 100, 100 });
    EXPECT_EQ (root.getRequiredBounds(), juce::Rectangle<int> (0, 0, 40, 40));

    // One in-between spacer of 8 raises the minimum height to 48.
    arrangerOf (root).setChildSpacerSize (8, 8);
    arrangerOf (root).setChildSpacerPlacement (BasicArranger::inBetween);
    EXPECT_EQ (root.getSizeLimits().minHeight, 48);
    EXPECT_EQ (root.getRequiredBounds(), juce::Rectangle<int> (0, 0, 40, 48));
}

// The constructor takes orientation, spacer range and placement, and relative-to-remaining-space
// starts at 0.
TEST (BasicArranger, SettingsAndAccessors)
{
    BasicArranger a (BasicArranger::horizontal, { 2, 6 }, BasicArranger::after);
    EXPECT_EQ (a.getOrientation(), BasicArranger::horizontal);
    EXPECT_EQ (a.getChildSpacerSize(), juce::Range<int> (2, 6));
    EXPECT_EQ (a.getChildSpacerPlacement(), BasicArranger::after);
    EXPECT_EQ (a.getRelativeToRemainingSpace(), 0);

    // A maximum below the minimum reads back equal to the minimum.
    a.setChildSpacerSize (4, 2);
    EXPECT_EQ (a.getChildSpacerSize(), juce::Range<int> (4, 4));
}

} // namespace
