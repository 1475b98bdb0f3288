// The clipboard and the desktop's windows need a real X display (CI uses xvfb-run).

#include <gtest/gtest.h>

#include "tests/harness/TestHelpers.h"
#include "tests/harness/UiTestSupport.h"
#include "ui_toolkit/SystemInformation.h"

namespace
{
using tavrel::BasePeer;

// A minimal BasePeer with no audio processor, used both nested in a panel and as a window's
// content.
struct Peer final : BasePeer
{
    juce::AudioProcessor* getAudioProcessor() const override { return nullptr; }
};

class DesktopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! tavrel::test::prepareDesktop())
            GTEST_SKIP() << "needs an X display";

        ASSERT_TRUE (desktop.acquire());
    }

    // Sets the bounds, puts the component on the desktop and shows it, then pumps messages so its
    // native window exists before the pointer is moved.
    static void show (juce::Component& topLevel, juce::Rectangle<int> bounds)
    {
        topLevel.setBounds (bounds);

        // A window chooses its own desktop flags.
        if (auto* window = dynamic_cast<juce::TopLevelWindow*> (&topLevel))
            window->addToDesktop();
        else
            topLevel.addToDesktop (0);

        topLevel.setVisible (true);
        brelt::test::pumpMessages (50);
    }

    tavrel::test::TestDesktop desktop;
};

TEST_F (DesktopTest, CopiesTheSystemInformationToTheClipboard)
{
    // Seeds the clipboard with other text, so a passing check proves the copy call overwrote it.
    juce::SystemClipboard::copyTextToClipboard ("something else");
    EXPECT_TRUE (tavrel::copySystemInformationToClipboard ({ "BRELT", "1.1.0" }, nullptr));

    const auto copied = juce::SystemClipboard::getTextFromClipboard();
    EXPECT_TRUE (copied.startsWith ("<?xml"));
    EXPECT_TRUE (copied.contains ("ProductName=\"BRELT\""));
}

TEST_F (DesktopTest, FindsAWindowsPeerContentAnywhereAndANestedPeerOnlyUnderTheMouse)
{
    EXPECT_EQ (tavrel::findBasePeerUnderMouse(), nullptr) << "no window at all";

    // A plain top-level component with a peer nested inside it.
    juce::Component panel, holder;
    Peer nested;
    panel.addAndMakeVisible (holder);
    holder.setBounds (0, 0, 200, 100);
    holder.addAndMakeVisible (nested);
    nested.setBounds (50, 20, 100, 60);
    // With the panel at screen (100, 100), the nested peer covers x 150..250 and y 120..180, so
    // (110, 110) misses it and (170, 140) hits it.
    show (panel, { 100, 100, 200, 100 });

    ASSERT_TRUE (desktop.movePointer ({ 110, 110 }));
    EXPECT_EQ (tavrel::findBasePeerUnderMouse(), nullptr) << "inside the panel, beside the peer";

    ASSERT_TRUE (desktop.movePointer ({ 170, 140 }));
    EXPECT_EQ (tavrel::findBasePeerUnderMouse(), &nested);

    // A window whose content is a peer wins wherever the mouse is.
    juce::ResizableWindow window ("Peer window", false);
    // The window takes ownership of this peer through setContentOwned, so the test never deletes
    // it.
    auto* content = new Peer();
    window.setContentOwned (content, false);
    show (window, { 600, 400, 150, 100 });

    // The pointer is back beside the nested peer and far from the window at (600, 400), yet the
    // window's content peer is still returned.
    ASSERT_TRUE (desktop.movePointer ({ 110, 110 }));
    EXPECT_EQ (tavrel::findBasePeerUnderMouse(), content);

    // Takes both windows off the desktop before the locals are destroyed.
    window.removeFromDesktop();
    panel.removeFromDesktop();
}
} // namespace
