/*
 * Tests LayoutRoot, which puts a layout component inside a target component and keeps it at the
 * target's size at origin 0, 0. It also holds a content root section whose Content child and
 * background box show within that component. The tests cover attaching, switching and releasing
 * targets, and resetting content. They also cover replacing or removing the background, refusing a
 * target that lies inside its own content, and a target destroyed before the layout.
 */
#include <gtest/gtest.h>

#include "tests/harness/UiTestSupport.h"
#include "tests/toolkit/layout/LayoutTestSupport.h"
#include "ui_toolkit/ColoredBox.h"
#include "ui_toolkit/layout/LayoutRoot.h"

namespace
{
using tavrel::Layout::LayoutRoot;
using tavrel::Layout::Section;
using tavrel::test::childNames;

// Counts only direct children that are ColoredBox, to check how many background boxes the layout
// component holds.
int countColouredBoxes (const juce::Component& c)
{
    int n = 0;

    for (auto* child : c.getChildren())
        n += dynamic_cast<tavrel::ColoredBox*> (child) != nullptr ? 1 : 0;

    return n;
}

// The layout component follows the target's size but not its position, and once another target is
// set, the old one's resizes no longer reach it.
TEST (LayoutRoot, CoversItsTargetAndFollowsItsSize)
{
    juce::Component panel ("Panel");
    panel.setBounds (10, 10, 120, 80);
    LayoutRoot layout;
    layout.setTarget (&panel);

    auto& lc = layout.getLayoutComponent();
    EXPECT_EQ (lc.getName(), "Panel::LayoutComponent");
    EXPECT_EQ (lc.getParentComponent(), &panel);
    EXPECT_TRUE (lc.isVisible());
    EXPECT_EQ (lc.getBounds(), juce::Rectangle<int> (0, 0, 120, 80)) << "sized when attached";

    panel.setSize (300, 200);
    EXPECT_EQ (lc.getBounds(), juce::Rectangle<int> (0, 0, 300, 200));
    EXPECT_EQ (layout.getRootSection().getBounds(), juce::Rectangle<int> (0, 0, 300, 200));

    panel.setTopLeftPosition (50, 60);
    EXPECT_EQ (lc.getBounds(), juce::Rectangle<int> (0, 0, 300, 200));

    juce::Component other ("Other");
    layout.setTarget (&other);
    EXPECT_EQ (panel.getNumChildComponents(), 0);
    EXPECT_EQ (lc.getParentComponent(), &other);

    panel.setSize (10, 10); // no longer watched
    // The new target was never sized, so the layout component is now 0 by 0.
    EXPECT_EQ (lc.getBounds(), juce::Rectangle<int> (0, 0, 0, 0));

    layout.release (false);
    EXPECT_EQ (lc.getParentComponent(), nullptr);
    // After release the layout component has no parent, and clearing the target changes nothing
    // further.
    layout.setTarget (nullptr); // detached already: nothing happens
    EXPECT_EQ (lc.getParentComponent(), nullptr);
}

TEST (LayoutRoot, ContentShowsInsideTheTarget)
{
    juce::Component panel ("Panel");
    LayoutRoot layout;
    layout.setTarget (&panel);
    ASSERT_NE (layout.getContentRoot(), nullptr);

    // Resetting twice still leaves one Content child and one background box.
    layout.resetContent();
    layout.resetContent();

    auto& contentRoot = *layout.getContentRoot();
    EXPECT_EQ (childNames (contentRoot), (std::vector<std::string> { "Content" }));
    EXPECT_FALSE (contentRoot.isSizeFromChildren (false));
    EXPECT_FALSE (contentRoot.isSizeFromChildren (true));
    EXPECT_EQ (countColouredBoxes (layout.getLayoutComponent()), 1);

    auto* background = dynamic_cast<tavrel::ColoredBox*> (contentRoot.getComponent());
    ASSERT_NE (background, nullptr);
    EXPECT_EQ (background->findColour (tavrel::ColoredBox::backgroundColourId), juce::Colour (0xb2000000));

    juce::Component shown;
    // The shown component becomes a child of the layout component, not of the panel, and takes the
    // Content section's full area.
    contentRoot.findSection ("Content")->setComponent (&shown, false);
    EXPECT_EQ (shown.getParentComponent(), &layout.getLayoutComponent());

    panel.setSize (90, 60);
    EXPECT_EQ (shown.getBounds(), juce::Rectangle<int> (0, 0, 90, 60));
    EXPECT_EQ (background->getBounds(), juce::Rectangle<int> (0, 0, 90, 60));

    // The snapshot's centre pixel carries the background box's alpha, so the box is drawn inside
    // the target.
    const auto image = tavrel::test::snapshot (panel);
    EXPECT_EQ (image.getPixelAt (45, 30).getAlpha(), 0xb2);
}

// The content root exists without a target. A transparent background removes the background
// component, and the SafePointer going null shows that the owned box was deleted.
TEST (LayoutRoot, ContentBackgroundIsReplacedOrRemoved)
{
    LayoutRoot layout;
    auto& contentRoot = *layout.getContentRoot();

    layout.setContentBackground (juce::Colours::red);
    juce::Component::SafePointer<juce::Component> red (contentRoot.getComponent());
    ASSERT_NE (red.getComponent(), nullptr);

    layout.setContentBackground (juce::Colours::transparentBlack);
    EXPECT_EQ (contentRoot.getComponent(), nullptr);
    EXPECT_EQ (red.getComponent(), nullptr) << "an owned background is deleted";

    // A component the caller set itself is only detached when a background replaces it.
    juce::Component callersOwn;
    contentRoot.setComponent (&callersOwn, false);
    layout.setContentBackground (juce::Colours::blue);
    EXPECT_NE (contentRoot.getComponent(), &callersOwn);
    EXPECT_EQ (callersOwn.getParentComponent(), nullptr) << "detached, not deleted";
}

TEST (LayoutRoot, NeverGoesIntoItsOwnContent)
{
    juce::Component panel ("Panel"), inner;
    LayoutRoot layout;
    layout.setTarget (&panel);
    layout.resetContent();
    auto& content = *layout.getContentRoot()->findSection ("Content");
    content.setComponent (&inner, false);

    // The layout component itself, or a component inside its content, is refused as a target: the
    // target stays null and the layout is detached from the panel.
    for (auto* c : { &layout.getLayoutComponent(), &inner })
    {
        layout.setTarget (c);
        EXPECT_EQ (layout.target.get(), nullptr);
        EXPECT_EQ (layout.getLayoutComponent().getParentComponent(), nullptr);
        EXPECT_EQ (panel.getNumChildComponents(), 0);
    }

    layout.setTarget (&panel);
    EXPECT_EQ (layout.getLayoutComponent().getParentComponent(), &panel);
    EXPECT_EQ (inner.getParentComponent(), &layout.getLayoutComponent());
}

// Destroying the panel while it is the target clears the target and detaches the layout component,
// and a later release still keeps the Content section.
TEST (LayoutRoot, TargetMayGoFirst)
{
    LayoutRoot layout;
    juce::Component shown;

    {
        juce::Component panel ("Panel");
        layout.setTarget (&panel);
        layout.resetContent();
        layout.getContentRoot()->findSection ("Content")->setComponent (&shown, false);
    }

    EXPECT_EQ (layout.target.get(), nullptr);
    EXPECT_EQ (layout.getLayoutComponent().getParentComponent(), nullptr);
    layout.release (true);
    EXPECT_EQ (childNames (*layout.getContentRoot()), (std::vector<std::string> { "Content" }));
}

} // namespace
