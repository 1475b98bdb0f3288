// The panel and the dialog without a window: geometry, drawing, dragging and the
// ways a panel ends that need no desktop.

#include <gtest/gtest.h>

#include "tests/harness/TestHelpers.h"
#include "tests/harness/UiTestSupport.h"
#include "ui_toolkit/Dialog.h"
#include "ui_toolkit/Panel.h"
#include "ui_toolkit/drawing/TvlLookAndFeel.h"

namespace
{
using tavrel::Dialog;
using tavrel::DropShadowFX;
using tavrel::Panel;
using tavrel::test::countPixelsNear;
using tavrel::test::makeMouseEvent;
using tavrel::test::snapshot;

//==============================================================================
TEST (PanelGeometry, CentresOnAPointWithIntegerHalves)
{
    // Each row is bounds, the point to centre on and the expected result. Only the size of bounds
    // counts: row two starts at (5, 5) yet lands at (100, 100), as 201 / 2 = 100 and 101 / 2 = 50
    // give 200 - 100 and 150 - 50. Row three shows the origin may go negative (100 - 200 = -100,
    // 100 - 150 = -50); a 0 x 0 rectangle sits on the point itself.
    struct Case { juce::Rectangle<int> bounds; juce::Point<int> centre; juce::Rectangle<int> expected; };
    const Case cases[] = {
        { { 0, 0, 200, 100 }, { 200, 150 }, { 100, 100, 200, 100 } },
        { { 5, 5, 201, 101 }, { 200, 150 }, { 100, 100, 201, 101 } },  // odd sizes: halves truncate
        { { 0, 0, 400, 300 }, { 100, 100 }, { -100, -50, 400, 300 } },
        { { 0, 0, 0, 0 }, { 7, 9 }, { 7, 9, 0, 0 } },
    };

    // Printing the input bounds names the failing row, since the loop has no index.
    for (const auto& c : cases)
        EXPECT_EQ (Panel::centredOn (c.bounds, c.centre), c.expected) << c.bounds.toString();
}

TEST (PanelGeometry, ShadowWindowIsTheOwnerGrownByForty)
{
    // Each side moves out by 40: 100 - 40 = 60 for the origin, and 200 + 80 = 280 by 100 + 80 =
    // 180 for the size.
    EXPECT_EQ (DropShadowFX::getShadowWindowBounds ({ 100, 100, 200, 100 }), juce::Rectangle<int> (60, 60, 280, 180));
    // An empty owner still gets an 80 x 80 shadow window centred on its origin.
    EXPECT_EQ (DropShadowFX::getShadowWindowBounds ({ 0, 0, 0, 0 }), juce::Rectangle<int> (-40, -40, 80, 80));
}

//==============================================================================
TEST (Panel, DragKeepsThePointerAtThePressOffset)
{
    // The second argument is the source component whose look and feel the panel takes, as
    // TakesOverTheLookAndFeelOfItsSource checks; here there is none.
    Panel panel ({ 50, 60, 200, 100 }, nullptr);

    // The press lies at (10.4, 20.6) and the kept offset is (10, 21), so fractions round to the
    // nearest pixel rather than truncate.
    panel.mouseDown (makeMouseEvent (panel, { 10.4f, 20.6f }, juce::ModifierKeys::leftButtonModifier, false));
    // The drag point is relative to the panel's starting place (50, 60); taking the kept offset
    // from the screen point gives 90 - 10 = 80 and 130 - 21 = 109, while the size stays 200 x 100.
    panel.mouseDrag (makeMouseEvent (panel, { 40.0f, 70.0f }, juce::ModifierKeys::leftButtonModifier, true));

    // The pointer went to screen (90, 130); the press was at (10, 21) inside the panel.
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (80, 109, 200, 100));
}

TEST (Panel, ANonModalPanelNeverShownHidesAndReportsButStays)
{
    // It may live on its creator's stack: closing must not delete it.
    Panel panel ({ 0, 0, 200, 100 }, nullptr);
    panel.setModal (false);
    panel.setVisible (true);

    // -1 marks a callback that never ran, since no result in this test uses it.
    int reported = -1;
    panel.setModalCallback (juce::ModalCallbackFunction::create ([&reported] (int r) { reported = r; }));

    // reported is read before any message is pumped, so the callback runs inside closeWithResult,
    // and isClosing reads false once it returns.
    panel.closeWithResult (7);
    EXPECT_FALSE (panel.isVisible());
    EXPECT_FALSE (panel.isClosing());
    EXPECT_EQ (panel.getResult(), 7);
    EXPECT_EQ (reported, 7);
    // Pumping messages while the stack panel is still in scope lets any work queued by the close
    // run now; if that work deleted the panel, the test would crash when the scope ends.
    brelt::test::pumpMessages (20);
}

TEST (Panel, EveryKeyIsHandledButEscapeLeavesANonModalPanelOpen)
{
    Panel panel ({ 0, 0, 200, 100 }, nullptr);
    panel.setModal (false);
    // Closing before showing records 3; showing again gives an open panel whose result is known,
    // so a close caused by a key would show as a hidden panel or a changed result.
    panel.closeWithResult (3);
    panel.setVisible (true);

    // Not modal: Escape is swallowed but does not close.
    EXPECT_TRUE (panel.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    // An ordinary key also reports handled, so no key press passes on to a parent component.
    EXPECT_TRUE (panel.keyPressed (juce::KeyPress ('a')));
    EXPECT_TRUE (panel.isVisible());
    EXPECT_EQ (panel.getResult(), 3);
}

TEST (Panel, DoubleClickClosesOnlyWhenAskedTo)
{
    Panel panel ({ 0, 0, 200, 100 }, nullptr);
    panel.setModal (false);
    panel.setVisible (true);

    // With the default settings a double-click, here with no modifier keys, leaves the panel open.
    panel.mouseDoubleClick (makeMouseEvent (panel, { 10.0f, 10.0f }, {}, false));
    EXPECT_TRUE (panel.isVisible());

    panel.setCloseOnDoubleClick (true);
    panel.mouseDoubleClick (makeMouseEvent (panel, { 10.0f, 10.0f }, {}, false));
    EXPECT_FALSE (panel.isVisible());
}

TEST (Panel, PaintsTheRoundedPanel)
{
    Panel panel ({ 0, 0, 200, 100 }, nullptr);
    const auto image = snapshot (panel);

    // (100, 50) is the centre of the 200 x 100 panel, inside the fill; (0, 0) lies outside the
    // rounded corner and must stay fully transparent.
    EXPECT_TRUE (tavrel::test::pixelIs (image, 100, 50, juce::Colour (0xff333333)));
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << "rounded corner";
}

TEST (Panel, TakesOverTheLookAndFeelOfItsSource)
{
    // The look and feel sits on the parent, not on source, so the panel must pick up what source
    // inherits, not only what source sets itself.
    juce::LookAndFeel_V2 sourceLookAndFeel;
    juce::Component parent, source;
    parent.setLookAndFeel (&sourceLookAndFeel);
    parent.addChildComponent (source);

    {
        // The panel lives in an inner block so it is gone before the parent's look and feel is
        // cleared below.
        Panel panel ({ 0, 0, 200, 100 }, &source);
        EXPECT_EQ (&panel.getLookAndFeel(), &sourceLookAndFeel);
    }

    parent.setLookAndFeel (nullptr);
}

//==============================================================================
TEST (DialogGeometry, ButtonRowTable)
{
    // Rows pass width, height, button count and a fourth value to computeButtonBounds; every
    // expected button is that fourth value less 10 wide. In row one the inner width is 400 - 2 x
    // 20 = 360, the first slot runs from 20 to 140 with centre 80, so the 50-wide button starts at
    // 55, and its top is 200 - 10 - 21 = 169.
    struct Case { int w, h, n, g; std::vector<juce::Rectangle<int>> expected; };
    // Row three: slots start at 20, 37 and 54; the first overhangs by (50 - 17) / 2 = 16, giving
    // 4, the last by (50 - 16) / 2 = 17, giving 37. Row four: 30 - 10 - 10 leaves a 10-pixel row
    // at y 10, and its 200 inner pixels make slots of 100 centred at 70 and 170.
    const Case cases[] = {
        // Three buttons at 400: slots of 120 in the inner 360 pixels; buttons 60 - 10 wide.
        { 400, 200, 3, 60, { { 55, 169, 50, 21 }, { 175, 169, 50, 21 }, { 295, 169, 50, 21 } } },
        // A wider button stays centred in its slot.
        { 400, 200, 3, 100, { { 35, 169, 90, 21 }, { 155, 169, 90, 21 }, { 275, 169, 90, 21 } } },
        // 50 inner pixels in three: slots of 17, 17 and what is left (16); buttons wider than
        // their slots overhang it by half the difference, halved toward zero.
        { 90, 100, 3, 60, { { 4, 69, 50, 21 }, { 21, 69, 50, 21 }, { 37, 69, 50, 21 } } },
        // A dialog shorter than a button row: the row shrinks to the inner height.
        { 240, 30, 2, 60, { { 45, 10, 50, 10 }, { 145, 10, 50, 10 } } },
        { 400, 200, 0, 60, {} },
    };

    for (const auto& c : cases)
    {
        const auto bounds = Dialog::computeButtonBounds (c.w, c.h, c.n, c.g);
        // A fatal assertion stops the row before the loop below indexes past a shorter result.
        ASSERT_EQ ((size_t) bounds.size(), c.expected.size()) << c.w << "x" << c.h;

        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ (bounds[(int) i], c.expected[i]) << c.w << "x" << c.h << " button " << i << ": "
                                                         << bounds[(int) i].toString();
    }
}

TEST (Dialog, LaysOutThreeButtonsAtWidth400)
{
    // While roboto lives, fonts without a family resolve to the embedded Roboto Regular, as
    // RobotoTypefaceLookAndFeelTest checks, so measured text widths do not depend on the machine's
    // fonts.
    tavrel::test::ScopedRobotoDefault roboto;
    Dialog dialog ("Title", "Message", 0, nullptr);
    auto* ok = dialog.addButton ("OK", 1);
    auto* no = dialog.addButton ("No", 2);
    auto* cancel = dialog.addButton ("Cancel", 0);
    dialog.setSize (400, 200);

    // These match row one of ButtonRowTable, so three short labels lay out as if the fourth value
    // were 60.
    const auto bottom = dialog.getHeight() - 10;
    EXPECT_EQ (ok->getBounds(), juce::Rectangle<int> (55, bottom - 21, 50, 21));
    EXPECT_EQ (no->getBounds(), juce::Rectangle<int> (175, bottom - 21, 50, 21));
    EXPECT_EQ (cancel->getBounds(), juce::Rectangle<int> (295, bottom - 21, 50, 21));

    // A label wider than 60 pixels widens every button.
    auto* longer = dialog.addButton ("Open the website now", 3);
    // The size is unchanged, so the layout is redone by calling resized() directly after the
    // fourth button is added.
    dialog.resized();
    // wanted is the look and feel's width for the longest label at the button height 21; the 10
    // taken off matches the table, and the check on ok shows the widest label sets the width of
    // every button.
    const auto wanted = dialog.getLookAndFeel().getTextButtonWidthToFitText (*longer, 21);
    ASSERT_GT (wanted, 60);
    EXPECT_EQ (ok->getWidth(), wanted - 10);
    EXPECT_EQ (longer->getWidth(), wanted - 10);
}

TEST (Dialog, ButtonsCarryTheirResultAndTheLowestIsKnown)
{
    Dialog dialog ("Title", "Message", 0, nullptr);
    // With no buttons the lowest result is -1.
    EXPECT_EQ (dialog.getLowestButtonResult(), -1);

    auto* ok = dialog.addButton ("OK", 1);
    dialog.addButton ("Cancel", 0);
    dialog.addButton ("Later", -3);

    // The component ID is the result as text, and the lowest result is the true minimum -3, so
    // negative results count.
    EXPECT_EQ (ok->getComponentID(), "1");
    EXPECT_EQ (ok->findColour (juce::TextButton::textColourOffId), juce::Colour (0xfff1f1f1));
    EXPECT_EQ (dialog.getLowestButtonResult(), -3);
    EXPECT_EQ (dialog.getName(), "Dialog");
}

TEST (Dialog, PreferredSizeFollowsTheTextAndKeepsTheMinimum)
{
    tavrel::test::ScopedRobotoDefault roboto;
    Dialog small ("Hi", "", 0, nullptr);
    EXPECT_EQ (small.getWidth(), 240) << "200 inside the margins";
    // An empty message stays empty.
    EXPECT_EQ (small.getMessage().getText(), "");

    Dialog wide ("A title", juce::String::repeatedString ("wide words ", 20), 0, nullptr);
    // The width grows with the 220-character message but stays within 1040, which leaves 1000
    // inside the same 20-pixel margins.
    EXPECT_GT (wide.getWidth(), 240);
    EXPECT_LE (wide.getWidth(), 1040);
}

/** The number of message-coloured pixels below a dialog's title, as drawn. */
int countMessagePixels (Dialog& dialog)
{
    // Resizing to 300 x 160 first makes the dialogs comparable; the top 40 rows, where the title
    // is drawn, are cut off before counting pixels close to Dialog::messageColour.
    dialog.setSize (300, 160);
    const auto image = snapshot (dialog);
    return countPixelsNear (image.getClippedImage ({ 0, 40, image.getWidth(), image.getHeight() - 40 }),
                            juce::Colour (Dialog::messageColour), 8);
}

TEST (Dialog, DrawsItsMessageWithOrWithoutButtons)
{
    tavrel::test::ScopedRobotoDefault roboto;

    // All three share title and type 2; withoutMessage must count 0, which shows that nothing but
    // the message text is drawn in that colour below the title.
    Dialog withButton ("Title", "Something went wrong here", 2, nullptr);
    withButton.addButton ("OK", 1);
    Dialog withoutButtons ("Title", "Something went wrong here", 2, nullptr);
    Dialog withoutMessage ("Title", "", 2, nullptr);

    EXPECT_GT (countMessagePixels (withButton), 20);
    EXPECT_GT (countMessagePixels (withoutButtons), 20) << "a dialog without buttons still shows its message";
    EXPECT_EQ (countMessagePixels (withoutMessage), 0);
}

TEST (Dialog, DrawsTheExtensionsIconForItsType)
{
    tavrel::test::ScopedRobotoDefault roboto;
    tavrel::tvlLookAndFeel extension;
    juce::Image icon (juce::Image::ARGB, 64, 64, true);
    icon.clear (icon.getBounds(), juce::Colours::red);
    // The icon for type 2 is a solid red 64 x 64 image, so red pixels can only come from it.
    extension.setDialogIcon (2, icon);

    juce::Component source;
    source.setLookAndFeel (&extension);

    {
        // Both dialogs take the icon's look and feel through source, and are scoped so they are
        // gone before source's look and feel is cleared.
        Dialog problem ("Title", "Message", 2, &source);
        Dialog other ("Title", "Message", 3, &source);
        problem.setSize (300, 160);
        other.setSize (300, 160);

        // The 32 x 40 clip holds 1280 pixels, over 500 of which must be red; type 3 has no icon
        // set, so its whole image must hold no red at all.
        EXPECT_GT (countPixelsNear (snapshot (problem).getClippedImage ({ 20, 10, 32, 40 }), juce::Colours::red, 8), 500);
        EXPECT_EQ (countPixelsNear (snapshot (other), juce::Colours::red, 8), 0);
    }

    source.setLookAndFeel (nullptr);
}

TEST (Dialog, AContentComponentSitsAboveTheButtons)
{
    Dialog dialog ("Title", "Message", 0, nullptr);
    dialog.addButton ("OK", 1);
    auto content = std::make_unique<juce::Component>();
    content->setSize (300, 50);
    // The raw pointer is taken before ownership moves into the dialog, so the test can still read
    // the content's bounds.
    auto* contentPointer = content.get();
    dialog.setContent (std::move (content));

    // Content widens the dialog to at least its 300 pixels plus two 20-pixel margins.
    EXPECT_GE (dialog.getWidth(), 340);
    // After the resize, 10 + 159 - 60 = 109 puts the content from 109 to 159, below it the button
    // row's top at 169 as in row one of ButtonRowTable; the content keeps its 300 x 50 size at the
    // left margin 20.
    dialog.setSize (400, 200);
    // Inner height 180, button row 21: the content's bottom lies 10 pixels above the row.
    EXPECT_EQ (contentPointer->getBounds(), juce::Rectangle<int> (20, 10 + 159 - 60, 300, 50));
}

} // namespace
