// Behaviour that needs a real pointer: run under an X server (CI uses xvfb-run).

#include <gtest/gtest.h>

#include "tests/harness/TestHelpers.h"
#include "tests/harness/UiTestSupport.h"
#include "ui_toolkit/HoverEffect.h"
#include "ui_toolkit/HyperlinkList.h"
#include "ui_toolkit/IconButton.h"
#include "ui_toolkit/PlatformOpen.h"

namespace
{
/** A window on the desktop that receives injected pointer events at window-local positions. */
class PointerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! tavrel::test::prepareDesktop())
            GTEST_SKIP() << "needs an X display";

        ASSERT_TRUE (desktop.acquire());
        window.setBounds (100, 100, 400, 200);
        window.addToDesktop (0);
        window.setVisible (true);
        brelt::test::pumpMessages (50);
        ASSERT_NE (window.getPeer(), nullptr);
    }

    void TearDown() override
    {
        if (window.isOnDesktop())
        {
            moveTo ({ 390, 190 });
            window.removeFromDesktop();
        }
    }

    // Injects one pointer event at a window-local position with the given modifiers, then pumps
    // the message loop so the hover and press callbacks it causes have run before the test reads
    // any state.
    void send (juce::Point<float> local, juce::ModifierKeys mods)
    {
        desktop.send (window, local, mods);
        brelt::test::pumpMessages (10);
    }

    // The three helpers differ only in modifiers: press holds the left button, while moveTo and
    // release send none, so a release is a move with the button up.
    void moveTo (juce::Point<float> local) { send (local, {}); }
    void press (juce::Point<float> local)  { send (local, juce::ModifierKeys::leftButtonModifier); }
    void release (juce::Point<float> local) { send (local, {}); }

    tavrel::test::TestDesktop desktop;
    juce::Component window;
};

// In window coordinates, the component spans x 200..300 and its child sits at 50..90 inside it, so
// (260, 60) is over the child (260-200=60), and (10, 10) is over the unrelated grey component.
TEST_F (PointerTest, HoveringAChildDimsTheWholeComponent)
{
    tavrel::test::SolidComponent outside (juce::Colours::grey);
    tavrel::test::SolidComponent component (juce::Colours::white);
    tavrel::test::SolidComponent child (juce::Colours::red);
    window.addAndMakeVisible (outside);
    window.addAndMakeVisible (component);
    component.addAndMakeVisible (child);
    outside.setBounds (0, 0, 100, 100);
    component.setBounds (200, 0, 100, 100);
    child.setBounds (50, 50, 40, 40);
    tavrel::addHoverAndDisableStateEffect (component, 0.7f);

    moveTo ({ 10, 10 });
    EXPECT_EQ (component.getComponentEffect(), nullptr);

    moveTo ({ 210, 10 });
    EXPECT_NE (component.getComponentEffect(), nullptr) << "over the component";

    moveTo ({ 260, 60 });
    EXPECT_NE (component.getComponentEffect(), nullptr) << "over its child";
    EXPECT_TRUE (component.isMouseOver (true));

    moveTo ({ 10, 10 });
    EXPECT_EQ (component.getComponentEffect(), nullptr) << "left it";

    // A disabled component keeps the effect whatever the mouse does.
    component.setEnabled (false);
    // While disabled, entering and leaving must not clear the effect; re-enabling clears it
    // without a further move because the pointer is already outside at (10, 10).
    moveTo ({ 260, 60 });
    moveTo ({ 10, 10 });
    EXPECT_NE (component.getComponentEffect(), nullptr);
    component.setEnabled (true);
    EXPECT_EQ (component.getComponentEffect(), nullptr);
}

TEST_F (PointerTest, HyperlinkRowLightsUpAndOpensOnAClick)
{
    juce::StringArray opened;
    // Captures every URL the row tries to open instead of launching anything, and keeps the
    // previous handler so it can be put back at the end.
    auto previous = tavrel::setOpenLinkHandler ([&opened] (const juce::URL& url)
    {
        opened.add (url.toString (true));
        return true;
    });

    tavrel::HyperlinkComponent row ("Manual", juce::URL ("https://example.org/manual"), "PDF", "1 MB");
    window.addAndMakeVisible (row);
    row.setBounds (0, 0, 300, 45);

    // Reads the title label's text colour afresh on each call, so each check sees the row's
    // current state.
    const auto colour = [&row] { return row.getTitleLabel().findColour (juce::Label::textColourId); };

    moveTo ({ 100, 20 });
    EXPECT_EQ (colour(), juce::Colours::white);

    // A press and release at the same point inside the 300x45 row must open exactly one URL, with
    // its text unchanged.
    press ({ 100, 20 });
    release ({ 100, 20 });
    ASSERT_EQ (opened.size(), 1);
    EXPECT_EQ (opened[0], "https://example.org/manual");

    // Pressed on the row, dragged away and released elsewhere: nothing opens.
    press ({ 100, 20 });
    // Dragging with the button held to y=120 leaves the 45-pixel-high row before the release, so
    // no second URL may be recorded.
    send ({ 100, 120 }, juce::ModifierKeys::leftButtonModifier);
    release ({ 100, 120 });
    EXPECT_EQ (opened.size(), 1);
    EXPECT_EQ (colour(), juce::Colour (0xffadd8e6));

    tavrel::setOpenLinkHandler (std::move (previous));
}

TEST_F (PointerTest, IconButtonShowsItsHoverImageUnderThePointer)
{
    // The two icons differ only in fill colour, so their normal and hover images are distinct.
    constexpr auto normal = R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 20 20"><rect width="20" height="20" fill="#ff0000"/></svg>)svg";
    constexpr auto hover = R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 20 20"><rect width="20" height="20" fill="#0000ff"/></svg>)svg";

    tavrel::IconButton::Properties p ("icon", normal, hover);
    p.onImageIsHoverImage = true;
    tavrel::IconButton button (p);
    window.addAndMakeVisible (button);
    button.setBounds (0, 0, 26, 26);

    // (200, 100) lies outside the 26x26 button, while (13, 13) is its centre.
    moveTo ({ 200, 100 });
    EXPECT_EQ (button.getCurrentImage(), button.getNormalImage());
    EXPECT_EQ (button.getComponentEffect(), nullptr);

    moveTo ({ 13, 13 });
    EXPECT_EQ (button.getCurrentImage(), button.getOverImage());
    EXPECT_NE (button.getCurrentImage(), button.getNormalImage());
    EXPECT_NE (button.getComponentEffect(), nullptr) << "hovered icon buttons are dimmed";

    moveTo ({ 200, 100 });
    EXPECT_EQ (button.getCurrentImage(), button.getNormalImage());
    EXPECT_EQ (button.getComponentEffect(), nullptr);
}

/** What every test here relies on: the real pointer moving over the window, and windows mapped and
    unmapped under it, never reach the window as events that end a press the test delivered. */
TEST_F (PointerTest, APressIsEndedOnlyByTheReleaseTheTestDelivers)
{
    // Counts the presses and releases that actually reach the component.
    struct Recorder : public tavrel::test::SolidComponent
    {
        void mouseDown (const juce::MouseEvent&) override   { ++downs; }
        void mouseUp (const juce::MouseEvent&) override     { ++ups; }
        int downs = 0, ups = 0;
    };

    Recorder recorder;
    window.addAndMakeVisible (recorder);
    // Covers the whole 400x200 window, so every injected event lands on the recorder.
    recorder.setBounds (0, 0, 400, 200);

    press ({ 50, 50 });
    ASSERT_EQ (recorder.downs, 1);

    // Moves the real pointer through a mix of points on and off the window's area while the
    // injected press is still held.
    for (auto p : { juce::Point<int> (300, 250), juce::Point<int> (120, 120), juce::Point<int> (450, 200), juce::Point<int> (0, 0) })
    {
        ASSERT_TRUE (desktop.movePointer (p));
        brelt::test::pumpMessages (20);
    }

    {
        // Maps a 100x100 top-level component at (150, 150), right under the pointer at (200, 200),
        // then unmaps it. The scope ends its lifetime once it is off the desktop.
        ASSERT_TRUE (desktop.movePointer ({ 200, 200 }));
        tavrel::test::SolidComponent cover;
        cover.setBounds (150, 150, 100, 100);
        cover.addToDesktop (0);
        cover.setVisible (true);
        brelt::test::pumpMessages (50);
        cover.removeFromDesktop();
        brelt::test::pumpMessages (50);
    }

    // No release may have arrived yet. The delivered release at (60, 60) then ends the press even
    // though it is away from the press point.
    EXPECT_EQ (recorder.ups, 0);
    EXPECT_TRUE (recorder.isMouseButtonDown());
    release ({ 60, 60 });
    EXPECT_EQ (recorder.ups, 1);
    EXPECT_EQ (recorder.downs, 1);
}
} // namespace
