/*
 * Tests a box that maps keys to components and shows one at a time. The fixture adds three
 * components under two keys, one of them repeated. The tests show entries by key and by index and
 * check which entry is shown. Unknown keys and out-of-range indices must leave the current choice
 * in place. The shown component must fill the box and follow its resizing, an entry whose
 * component was deleted must show nothing, and the box must let go of its component when it is
 * destroyed.
 */
#include <memory>

#include <gtest/gtest.h>

#include "tests/harness/UiTestSupport.h"
#include "ui_toolkit/ContentBox.h"

namespace
{
using tavrel::test::SolidComponent;

struct ContentBoxFixture : ::testing::Test
{
    ContentBoxFixture()
    {
        box.setSize (200, 100);
        box.addContent (&first, &red);
        box.addContent (&second, &green);
        // Key first now has two entries, index 0 (red) and index 2 (blue); showing by that key is
        // expected to pick index 2.
        box.addContent (&first, &blue); // the same key again
    }

    // Only the addresses of these ints serve as keys. Unknown is never added, so showing it must
    // change nothing.
    const int first = 1, second = 2, unknown = 3;
    SolidComponent red { juce::Colours::red }, green { juce::Colours::green }, blue { juce::Colours::blue };
    tavrel::ContentBox box;
};

TEST_F (ContentBoxFixture, ShowsTheEntryOfAKeyAndTheLastOfDuplicates)
{
    // Before any showContent call nothing is shown, which reads as index -1 and a null component.
    EXPECT_EQ (box.getShownIndex(), -1);
    EXPECT_EQ (box.getShownComponent(), nullptr);

    box.showContent (&second);
    EXPECT_EQ (box.getShownIndex(), 1);
    EXPECT_EQ (box.getShownComponent(), &green);
    EXPECT_TRUE (box.isParentOf (&green));

    box.showContent (&first);
    EXPECT_EQ (box.getShownIndex(), 2);
    EXPECT_EQ (box.getShownComponent(), &blue);
    EXPECT_TRUE (box.isParentOf (&blue));
    EXPECT_FALSE (box.isParentOf (&green)) << "the previous one is taken out, not deleted";
    EXPECT_FALSE (box.isParentOf (&red)) << "an earlier duplicate is never shown";

    // An unknown key keeps index 2 and blue rather than clearing the box.
    box.showContent (&unknown);
    EXPECT_EQ (box.getShownIndex(), 2);
    EXPECT_EQ (box.getShownComponent(), &blue);
}

TEST_F (ContentBoxFixture, ShowsTheEntryAtAnIndexInsideTheList)
{
    for (const auto& [index, expected] : { std::pair { 0, &red }, { 1, &green }, { 2, &blue } })
    {
        box.showContent (index);
        EXPECT_EQ (box.getShownIndex(), index);
        EXPECT_EQ (box.getShownComponent(), expected);
    }

    // -1, one past the end (3 for three entries) and a far index are all ignored, so the last
    // valid choice, index 2, stays shown.
    for (const auto outside : { -1, 3, 100 })
    {
        box.showContent (outside);
        EXPECT_EQ (box.getShownIndex(), 2) << outside;
        EXPECT_EQ (box.getShownComponent(), &blue) << outside;
    }
}

TEST_F (ContentBoxFixture, TheShownComponentFillsTheBoxOverTheBackground)
{
    box.showContent (&second);
    const auto image = tavrel::test::snapshot (box);
    tavrel::test::savePicture (box, "content-box");

    EXPECT_EQ (green.getBounds().withZeroOrigin(), box.getLocalBounds());
    // Sampling the centre (100, 50) and the far corner (199, 99) of the 200 by 100 box fails a
    // component that falls short of either edge.
    EXPECT_TRUE (tavrel::test::pixelIs (image, 100, 50, juce::Colours::green));
    EXPECT_TRUE (tavrel::test::pixelIs (image, 199, 99, juce::Colours::green));

    box.setSize (300, 150);
    EXPECT_EQ (green.getBounds().withZeroOrigin(), box.getLocalBounds());
}

TEST (ContentBox, OutlivesAndIsOutlivedByItsComponents)
{
    auto gone = std::make_unique<SolidComponent>();
    SolidComponent kept;

    {
        tavrel::ContentBox box;
        // A null key is accepted; this entry can only be reached by index 0.
        box.addContent (nullptr, gone.get());
        box.addContent (&kept, &kept);

        box.showContent (0);
        // The shown component is deleted while the box lives, and the box must report null instead
        // of the deleted component.
        gone.reset();
        EXPECT_EQ (box.getShownComponent(), nullptr);

        box.showContent (0); // the deleted entry shows nothing
        EXPECT_EQ (box.getShownComponent(), nullptr);

        box.showContent (&kept);
        EXPECT_EQ (box.getShownComponent(), &kept);
    }

    EXPECT_EQ (kept.getParentComponent(), nullptr) << "the box lets go of what it showed";
}

} // namespace
