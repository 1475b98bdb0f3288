/*
 * Tests for the look and feel that draws a combo box together with its drop-down menu. Each
 * fixture links one `ComboBoxLookAndFeel` to a `QuietComboBox` placed at (0, 100, 120, 24).
 * `ScopedModal` components stand in for open drop-downs, and their screen bounds decide whether a
 * menu counts as above or below the box. The tests render into images and check single pixels, ink
 * bounds and colour counts. Pure geometry helpers such as `computePopupPosition` and
 * `computeEditableButtonGeometry` are checked directly against worked cases.
 */
#include <memory>

#include <gtest/gtest.h>

#include "tests/harness/TestHelpers.h"
#include "tests/harness/UiTestSupport.h"
#include "ui_toolkit/drawing/ComboBoxLookAndFeel.h"

namespace
{
using tavrel::ComboBoxLookAndFeel;
using tavrel::test::pixelIs;
using tavrel::test::renderImage;

/** A combo box whose drop-down state can be turned on without a drop-down window. */
struct QuietComboBox : public juce::ComboBox
{
    // Does nothing, so a real click can set the box's popup-active flag without opening a
    // drop-down window during the test.
    void showPopup() override {}

    // Sends a left-button press and release at (5, 5), the click that opens a combo box. With
    // `showPopup` empty, only the active flag changes.
    void markPopupActive()
    {
        mouseDown (tavrel::test::makeMouseEvent (*this, { 5.0f, 5.0f }, juce::ModifierKeys::leftButtonModifier, false));
        mouseUp (tavrel::test::makeMouseEvent (*this, { 5.0f, 5.0f }, {}, false));
    }
};

/** A component in the modal state for its lifetime, as an open drop-down is. */
struct ScopedModal
{
    // Enters the modal state at once and without taking focus, so every check made while this
    // object lives sees it in the modal stack.
    ScopedModal (const juce::String& name, juce::Rectangle<int> screenBounds)
    {
        component.setName (name);
        component.setBounds (screenBounds);
        component.enterModalState (false);
    }

    // Leaves the modal state before the member component is destroyed. It then pumps messages so
    // the next check starts from a settled modal stack.
    ~ScopedModal()
    {
        component.exitModalState (0);
        brelt::test::pumpMessages (5);
    }

    juce::Component component;
};

// The pixel colours the tests expect from the look and feel's default style: box fill, plain
// outline, and the outline used while the box is open.
constexpr juce::uint32 fill = 0xff333333, outline = 0xff666666, outlineHighlighted = 0xffa5a5a5;

class ComboBoxLookAndFeelTest : public ::testing::Test
{
protected:
    // Places the box at y 100 so that menus at y 124 sit directly below it and menus at y 40 sit
    // above it. Then links the look and feel to this box.
    void SetUp() override
    {
        box.setBounds (0, 100, 120, 24);
        lookAndFeel.setComboBox (&box);
    }

    ComboBoxLookAndFeel lookAndFeel;
    QuietComboBox box;
};

//==============================================================================
TEST_F (ComboBoxLookAndFeelTest, PopupPositionFromTheFrontModalMenu)
{
    // No modal component exists, so no menu can be found.
    EXPECT_EQ (lookAndFeel.getPopupPosition(), ComboBoxLookAndFeel::noPopup) << "nothing modal";

    {
        // A modal component counts only when its name is "menu".
        ScopedModal other ("dialog", { 0, 124, 120, 60 });
        EXPECT_EQ (lookAndFeel.getPopupPosition(), ComboBoxLookAndFeel::noPopup) << "not a menu";
    }
    {
        ScopedModal below ("menu", { 0, 124, 120, 60 });
        EXPECT_EQ (lookAndFeel.getPopupPosition(), ComboBoxLookAndFeel::popupBelow);
        // Only the frontmost modal component is examined. A dialog opened over the menu hides it,
        // even though its bounds are elsewhere.
        ScopedModal onTop ("dialog", { 0, 0, 10, 10 });
        EXPECT_EQ (lookAndFeel.getPopupPosition(), ComboBoxLookAndFeel::noPopup) << "the menu is not in front";
    }
    {
        ScopedModal above ("menu", { 0, 40, 120, 60 });
        EXPECT_EQ (lookAndFeel.getPopupPosition(), ComboBoxLookAndFeel::popupAbove);
    }

    // The box (0, 100, 120, 24) has its centre at 112.
    struct Case { juce::Rectangle<int> menu; int expected; };
    // Worked centres: 92 + 40/2 = 112 ties with the box centre and counts as above. 93 + 20 = 113
    // is below. 0 + 10 = 10 is above. A height of 1 halves to 0, so 124 + 0 = 124 is below.
    const Case cases[] = {
        { { 0, 92, 120, 40 }, ComboBoxLookAndFeel::popupAbove },  // centres level: counts as above
        { { 0, 93, 120, 40 }, ComboBoxLookAndFeel::popupBelow },
        { { 0, 111, 120, 3 }, ComboBoxLookAndFeel::popupAbove },  // whole-pixel halves: 111 + 1
        { { 0, 0, 120, 20 }, ComboBoxLookAndFeel::popupAbove },
        { { 0, 124, 120, 1 }, ComboBoxLookAndFeel::popupBelow },
    };

    // Calls the static form directly, so the geometry is checked without any modal state.
    for (const auto& c : cases)
        EXPECT_EQ (ComboBoxLookAndFeel::computePopupPosition (c.menu, box.getBounds()), c.expected) << c.menu.toString();
}

TEST_F (ComboBoxLookAndFeelTest, WithoutItsComboBoxItUsesItsOwnColoursAndSeesNoMenu)
{
    // While the box is alive, its colours take priority over the look and feel's own.
    box.setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff102030));
    EXPECT_EQ (lookAndFeel.getComboBoxColour (juce::PopupMenu::backgroundColourId), juce::Colour (0xff102030));

    ScopedModal menu ("menu", { 0, 124, 120, 60 });
    // Links a second combo box and deletes it at once. The look and feel must treat the deleted
    // box as absent, not read from it.
    auto gone = std::make_unique<juce::ComboBox>();
    lookAndFeel.setComboBox (gone.get());
    gone.reset();

    // With no live box, a menu is never reported, even though a "menu" component is modal.
    EXPECT_EQ (lookAndFeel.getPopupPosition(), ComboBoxLookAndFeel::noPopup);
    EXPECT_EQ (lookAndFeel.getComboBoxColour (juce::PopupMenu::backgroundColourId),
               lookAndFeel.findColour (juce::PopupMenu::backgroundColourId));
    EXPECT_EQ (lookAndFeel.getComboBoxColour (ComboBoxLookAndFeel::addButtonActiveColourId),
               lookAndFeel.findColour (ComboBoxLookAndFeel::addButtonActiveColourId));

    // The menu background also falls back to the look and feel's own colour.
    const auto image = renderImage (100, 60, [this] (juce::Graphics& g) { lookAndFeel.drawPopupMenuBackground (g, 100, 60); });
    EXPECT_TRUE (pixelIs (image, 50, 30, lookAndFeel.findColour (juce::PopupMenu::backgroundColourId)));
}

TEST_F (ComboBoxLookAndFeelTest, ClosedBoxEdgesHighlightAndArrow)
{
    // The ink rows of the arrow inside the button, for telling its direction.
    const auto arrowPointsDown = [] (const juce::Image& image, juce::Colour colour)
    {
        int first = -1, last = -1, firstWidth = 0, lastWidth = 0;

        for (int y = 2; y < 22; ++y)
        {
            int width = 0;

            for (int x = 102; x < 118; ++x)
                if (image.getPixelAt (x, y).getAlpha() == 255 && std::abs ((int) image.getPixelAt (x, y).getRed() - (int) colour.getRed()) < 8)
                    ++width;

            if (width > 0)
            {
                if (first < 0) { first = y; firstWidth = width; }
                last = y;
                lastWidth = width;
            }
        }

        // At least two ink rows are needed before widths can be compared.
        EXPECT_GT (last, first) << "no arrow";
        return firstWidth > lastWidth;
    };

    const auto draw = [this]
    {
        // The arrow button takes x 100 to 120, the last 20 pixels of the 120-pixel box.
        return renderImage (120, 24, [this] (juce::Graphics& g) { lookAndFeel.drawComboBox (g, 120, 24, false, 100, 0, 20, 24, box); });
    };

    // Closed: rounded all round, plain outline, arrow down.
    auto image = draw();
    // A corner alpha under 200 means the corner is rounded. Full alpha means the edge is square,
    // where it joins a menu.
    EXPECT_LT (image.getPixelAt (0, 23).getAlpha(), 200);
    EXPECT_LT (image.getPixelAt (0, 0).getAlpha(), 200);
    EXPECT_TRUE (pixelIs (image, 0, 12, juce::Colour (outline)));
    EXPECT_TRUE (pixelIs (image, 100, 12, juce::Colour (outline), 2)) << "separator before the button";
    EXPECT_TRUE (arrowPointsDown (image, juce::Colour (outline)));

    // Open, but no menu found: the bottom edge joins, the outline lights up.
    box.markPopupActive();
    ASSERT_TRUE (box.isPopupActive());
    image = draw();
    EXPECT_EQ (image.getPixelAt (0, 23).getAlpha(), 255);
    EXPECT_LT (image.getPixelAt (0, 0).getAlpha(), 200);
    EXPECT_TRUE (pixelIs (image, 0, 12, juce::Colour (outlineHighlighted)));
    EXPECT_TRUE (arrowPointsDown (image, juce::Colour (outlineHighlighted)));

    {
        ScopedModal below ("menu", { 0, 124, 120, 60 });
        image = draw();
        EXPECT_EQ (image.getPixelAt (0, 23).getAlpha(), 255);
        // With a menu below, the arrow flips to point up at it.
        EXPECT_FALSE (arrowPointsDown (image, juce::Colour (outlineHighlighted))) << "points up at the menu below";
    }
    {
        ScopedModal above ("menu", { 0, 40, 120, 60 });
        image = draw();
        // With the menu above, the top edge goes square and the bottom edge rounds again.
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 255) << "joins the menu above";
        EXPECT_LT (image.getPixelAt (0, 23).getAlpha(), 200);
        EXPECT_TRUE (arrowPointsDown (image, juce::Colour (outlineHighlighted)));
    }

    // Extra connected edges hold whatever the menu does.
    lookAndFeel.setExtraConnectedEdges (tavrel::DrawHelpers::connectedLeft);
    image = draw();
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 255);
}

TEST_F (ComboBoxLookAndFeelTest, FontAndTextLabel)
{
    // 19.2 is the default font height, used until `setFont` replaces it.
    EXPECT_FLOAT_EQ (lookAndFeel.getComboBoxFont (box).getHeight(), 19.2f);
    lookAndFeel.setFont (juce::Font (12.0f, juce::Font::italic));
    EXPECT_FLOAT_EQ (lookAndFeel.getComboBoxFont (box).getHeight(), 12.0f);
    EXPECT_TRUE (lookAndFeel.getComboBoxFont (box).isItalic());

    // The caller owns the returned label, so it goes into a `unique_ptr`.
    std::unique_ptr<juce::Label> label (lookAndFeel.createComboBoxTextBox (box));
    ASSERT_NE (label, nullptr);
    EXPECT_TRUE (label->getText().isEmpty());
    label->setBounds (0, 0, 50, 20);
    // The label refuses hits so that clicks on the text open the combo box.
    EXPECT_FALSE (label->hitTest (10, 10)) << "clicks go through to the combo box";

    lookAndFeel.setLabelBorder ({ 1, 2, 3, 4 });
    // With the border set to (1, 2, 3, 4), the label is expected to start one row down and fill
    // the rest of the box height (24 - 1 = 23). Its width is 18 short of the box width. The border
    // itself passes to the label unchanged.
    lookAndFeel.positionComboBoxText (box, *label);
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (0, 1, 120 - 18, 23));
    EXPECT_EQ (label->getBorderSize(), juce::BorderSize<int> (1, 2, 3, 4));
}

TEST_F (ComboBoxLookAndFeelTest, MenuBackgroundOpenTowardsTheBox)
{
    box.setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xff102030));
    const auto draw = [this]
    {
        return renderImage (100, 60, [this] (juce::Graphics& g) { lookAndFeel.drawPopupMenuBackground (g, 100, 60); });
    };

    // Below the box (or no menu): no outline along the top, the box's highlighted outline elsewhere.
    for (auto* modalName : { "none", "menu" })
    {
        SCOPED_TRACE (modalName);
        std::unique_ptr<ScopedModal> modal;

        if (juce::String (modalName) == "menu")
            modal = std::make_unique<ScopedModal> ("menu", juce::Rectangle<int> (0, 124, 100, 60));

        const auto image = draw();
        // Row 0 shows the fill, not an outline, so the menu runs on from the box's bottom edge.
        EXPECT_TRUE (pixelIs (image, 50, 0, juce::Colour (0xff102030)));
        EXPECT_TRUE (pixelIs (image, 50, 30, juce::Colour (0xff102030)));
        EXPECT_TRUE (pixelIs (image, 50, 59, juce::Colour (outlineHighlighted)));
        EXPECT_TRUE (pixelIs (image, 0, 30, juce::Colour (outlineHighlighted)));
        // The right edge gets a tolerance of 3 because the outline there may blend with the fill.
        EXPECT_TRUE (pixelIs (image, 99, 30, juce::Colour (outlineHighlighted), 3));
    }

    // The menu above the box flips the join: the outline moves to the top and the bottom row shows
    // plain fill.
    ScopedModal above ("menu", { 0, 40, 100, 60 });
    const auto image = draw();
    EXPECT_TRUE (pixelIs (image, 50, 0, juce::Colour (outlineHighlighted)));
    EXPECT_TRUE (pixelIs (image, 50, 59, juce::Colour (0xff102030)));
}

TEST_F (ComboBoxLookAndFeelTest, MenuItemsInsideTheSideOutlinesInTheBoxsColours)
{
    // The item colours are set on the box. The test checks that items are drawn in the box's
    // colours, not in the look and feel's.
    box.setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xff203040));
    box.setColour (juce::PopupMenu::highlightedTextColourId, juce::Colour (0xffff0000));
    box.setColour (juce::PopupMenu::textColourId, juce::Colour (0xff00ff00));

    const auto draw = [this] (bool highlighted, bool ticked, bool separator)
    {
        return renderImage (100, 20, [=] (juce::Graphics& g)
        {
            // A font is set first, and text is measured from it.
            g.setFont (14.0f);
            lookAndFeel.drawPopupMenuItem (g, { 0, 0, 100, 20 }, separator, true, highlighted, ticked, false,
                                           "Wide", "Ctrl+W", nullptr, nullptr);
        });
    };

    auto image = draw (true, false, false);
    // Columns 0 and 99 stay transparent while the highlight fills 1 to 98. These edge columns are
    // left for the menu's side outlines.
    EXPECT_EQ (image.getPixelAt (0, 2).getAlpha(), 0);
    EXPECT_TRUE (pixelIs (image, 1, 2, juce::Colour (0xff203040)));
    EXPECT_TRUE (pixelIs (image, 98, 2, juce::Colour (0xff203040)));
    EXPECT_EQ (image.getPixelAt (99, 2).getAlpha(), 0);
    // The highlighted text uses the box's highlighted text colour.
    EXPECT_GT (tavrel::test::countPixelsNear (image, juce::Colour (0xffff0000), 30), 10);
    const auto textArea = tavrel::test::inkBounds (draw (false, false, false));
    // Even with "Ctrl+W" passed as the shortcut, the ink is centred on x 50, so the shortcut text
    // is not drawn.
    EXPECT_NEAR (textArea.getCentreX(), 50, 2) << "centred, no shortcut text";

    const auto plainInk = tavrel::test::countPixelsNear (draw (false, false, false), juce::Colour (0xff00ff00), 30);
    EXPECT_GT (plainInk, 10);
    // Bold strokes are thicker, so a ticked item covers more pixels in the text colour.
    EXPECT_GT (tavrel::test::countPixelsNear (draw (false, true, false), juce::Colour (0xff00ff00), 30), plainInk) << "bold when ticked";
    EXPECT_TRUE (tavrel::test::inkBounds (draw (false, false, true)).isEmpty()) << "separators are not drawn";

    int idealWidth = 0, idealHeight = 0;
    // Asked for a standard height of 30, the item keeps that height. Its width is expected to be
    // 60 however long the text is.
    lookAndFeel.getIdealPopupMenuItemSize ("a very long item text indeed", false, 30, idealWidth, idealHeight);
    EXPECT_EQ (idealHeight, 30);
    EXPECT_EQ (idealWidth, 60);
}

TEST_F (ComboBoxLookAndFeelTest, ScrollBarThumbOnlyAndTextEditorFill)
{
    juce::ScrollBar bar (true);
    bar.setColour (juce::ScrollBar::thumbColourId, juce::Colour (0xff406080));

    const auto draw = [&] (bool vertical, bool over)
    {
        return renderImage (12, 100, [&] (juce::Graphics& g)
        {
            // The arguments give a thumb starting at 10 and 30 long, in a 12 x 100 bar.
            lookAndFeel.drawScrollbar (g, bar, 0, 0, 12, 100, vertical, 10, 30, over, false);
        });
    };

    auto image = draw (true, false);
    // The thumb spans exactly 10 to 40 along the bar and is inset 2 pixels each side across it: 12
    // - 2 - 2 = 8. No track is drawn.
    EXPECT_EQ (tavrel::test::inkBounds (image), juce::Rectangle<int> (2, 10, 8, 30));
    EXPECT_TRUE (pixelIs (image, 5, 20, juce::Colour (0xff406080)));
    // A mouse over the bar lightens the thumb colour.
    EXPECT_TRUE (pixelIs (draw (true, true), 5, 20, tavrel::DrawHelpers::lightened (juce::Colour (0xff406080))));
    EXPECT_TRUE (tavrel::test::inkBounds (draw (false, false)).isEmpty()) << "a horizontal bar draws nothing";

    juce::TextEditor editor;
    // The editor fill covers the whole area, with no inset or outline.
    image = renderImage (30, 10, [&] (juce::Graphics& g) { lookAndFeel.fillTextEditorBackground (g, 30, 10, editor); });
    EXPECT_EQ (tavrel::test::inkBounds (image), juce::Rectangle<int> (0, 0, 30, 10));
    EXPECT_TRUE (pixelIs (image, 15, 5, juce::Colour (fill)));
}

//==============================================================================
TEST (ComboBoxLookAndFeelGeometry, EditableMenuButtons)
{
    using L = ComboBoxLookAndFeel;

    // `kind`, `width`, `height` and `position` are the inputs. The other fields are the expected
    // box, rounded corners, symbol centre and symbol half-length.
    struct Case
    {
        int kind, width, height, position;
        juce::Rectangle<int> box;
        bool roundBottomLeft, roundBottomRight;
        juce::Point<int> centre;
        int halfLength;
    };

    // Add buttons start at x 3 and delete buttons at x 1. A menu below shortens the box by one row
    // (17 instead of 18) and rounds one bottom corner: the left for add, the right for delete. The
    // last two cases have no room, so they collapse to empty boxes and a zero half-length.
    const Case cases[] = {
        { L::addButtonKind, 20, 20, L::popupBelow, { 3, 0, 16, 17 }, true, false, { 11, 8 }, 6 },   // 16 x 0.35 = 5.6
        { L::addButtonKind, 20, 20, L::noPopup, { 3, 0, 16, 18 }, false, false, { 11, 9 }, 6 },
        { L::deleteButtonKind, 20, 20, L::popupBelow, { 1, 0, 16, 17 }, false, true, { 9, 8 }, 6 },
        { L::deleteButtonKind, 60, 21, L::popupAbove, { 1, 0, 56, 19 }, false, false, { 29, 9 }, 7 },
        { L::itemDeleteButtonKind, 21, 15, L::popupBelow, { 3, 3, 15, 9 }, false, false, { 10, 7 }, 3 },
        { L::itemDeleteButtonKind, 16, 16, L::popupBelow, { 2, 2, 12, 12 }, false, false, { 8, 8 }, 4 },
        { L::itemDeleteButtonKind, 3, 1, L::noPopup, { 3, 3, 0, 0 }, false, false, { 3, 3 }, 0 },   // no room
        { L::addButtonKind, 2, 1, L::popupBelow, { 3, 0, 0, 0 }, true, false, { 3, 0 }, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.kind) + " " + juce::String (c.width) + "x" + juce::String (c.height));
        // Static and pure, so each case needs no component or modal state.
        const auto g = L::computeEditableButtonGeometry (c.kind, c.width, c.height, c.position);
        EXPECT_EQ (g.box, c.box);
        EXPECT_EQ (g.roundBottomLeft, c.roundBottomLeft);
        EXPECT_EQ (g.roundBottomRight, c.roundBottomRight);
        EXPECT_EQ (g.centre, c.centre);
        EXPECT_EQ (g.halfLength, c.halfLength);
    }
}

TEST_F (ComboBoxLookAndFeelTest, AddButtonBoxAndPlusSign)
{
    juce::TextButton button;
    button.setBounds (0, 0, 20, 20);
    // The menu below gives the geometry of the first add-button case.
    ScopedModal below ("menu", { 0, 124, 120, 60 });

    const auto draw = [&]
    {
        return renderImage (20, 20, [&] (juce::Graphics& g) { lookAndFeel.drawEditablePopupMenuAddButton (g, button); });
    };

    auto image = draw();
    // Matches the first geometry case: box (3, 0, 16, 17).
    EXPECT_EQ (tavrel::test::inkBounds (image), juce::Rectangle<int> (3, 0, 16, 17));
    EXPECT_TRUE (pixelIs (image, 3, 0, juce::Colour (fill))) << "square top corners";
    EXPECT_TRUE (pixelIs (image, 18, 16, juce::Colour (fill))) << "square bottom-right corner";
    EXPECT_LT (image.getPixelAt (3, 16).getAlpha(), 255) << "rounded bottom-left corner";

    // The plus: a 2-pixel bar 6 either side of the centre (11, 8), both ways, in black.
    const auto black = juce::Colour (0xff000000);
    // The horizontal bar covers rows 7 and 8 from x 5 up to, but not including, 17 (11 - 6 to 11 +
    // 6). The vertical bar covers columns 10 and 11 from y 2 up to 14 (8 - 6 to 8 + 6).
    EXPECT_TRUE (pixelIs (image, 5, 7, black));
    EXPECT_TRUE (pixelIs (image, 16, 8, black));
    EXPECT_TRUE (pixelIs (image, 4, 7, juce::Colour (fill))) << "half-length 6";
    EXPECT_TRUE (pixelIs (image, 17, 8, juce::Colour (fill)));
    EXPECT_TRUE (pixelIs (image, 10, 2, black));
    EXPECT_TRUE (pixelIs (image, 11, 13, black));
    EXPECT_TRUE (pixelIs (image, 10, 1, juce::Colour (fill)));
    EXPECT_TRUE (pixelIs (image, 11, 14, juce::Colour (fill)));

    // Toggled on: the box's add colour, symbol still black.
    box.setColour (ComboBoxLookAndFeel::addButtonActiveColourId, juce::Colour (0xff2050c0));
    button.setToggleState (true, juce::dontSendNotification);
    image = draw();
    EXPECT_TRUE (pixelIs (image, 4, 1, juce::Colour (0xff2050c0)));
    EXPECT_TRUE (pixelIs (image, 5, 7, black));

    // The reduced corner size does not stay on the stack.
    EXPECT_EQ (lookAndFeel.getConfigurations().size(), 1u);
    EXPECT_FLOAT_EQ (tavrel::DrawHelpers::currentStyle (lookAndFeel.getConfigurations(), true).cornerRadius, 4.0f);
}

TEST_F (ComboBoxLookAndFeelTest, DeleteButtonsMinusSignWhiteWhenActive)
{
    juce::TextButton button;
    button.setBounds (0, 0, 20, 20);

    auto image = renderImage (20, 20, [&] (juce::Graphics& g) { lookAndFeel.drawEditablePopupMenuDeleteButton (g, button); });
    // With no modal menu, the box is the full 18 rows and both bottom corners are square. This
    // matches the second delete case.
    EXPECT_EQ (tavrel::test::inkBounds (image), juce::Rectangle<int> (1, 0, 16, 18)) << "no menu: full height, square";
    EXPECT_TRUE (pixelIs (image, 1, 17, juce::Colour (fill)));
    EXPECT_TRUE (pixelIs (image, 3, 8, juce::Colour (0xff000000)));
    // (9, 3) lies where a plus sign's vertical bar would be, so the fill there shows the sign is a
    // minus.
    EXPECT_TRUE (pixelIs (image, 9, 3, juce::Colour (fill))) << "no vertical bar";

    button.setToggleState (true, juce::dontSendNotification);
    image = renderImage (20, 20, [&] (juce::Graphics& g) { lookAndFeel.drawEditablePopupMenuDeleteButton (g, button); });
    // Toggled on, the fill comes from the look and feel's delete-active colour and the minus turns
    // white.
    EXPECT_TRUE (pixelIs (image, 2, 1, lookAndFeel.findColour (ComboBoxLookAndFeel::deleteButtonActiveColourId)));
    EXPECT_TRUE (pixelIs (image, 3, 8, juce::Colour (0xffffffff)));

    // A row's delete button, the mouse elsewhere: the style's fill and a black minus, centred.
    button.setBounds (0, 0, 21, 15);
    image = renderImage (21, 15, [&] (juce::Graphics& g) { lookAndFeel.drawEditablePopupMenuItemDeleteButton (g, button); });
    // Matches the 21 x 15 item-delete geometry case: box (3, 3, 15, 9), with the minus centred at
    // (10, 7).
    EXPECT_EQ (tavrel::test::inkBounds (image), juce::Rectangle<int> (3, 3, 15, 9));
    EXPECT_TRUE (pixelIs (image, 3, 3, juce::Colour (fill))) << "square corners";
    EXPECT_TRUE (pixelIs (image, 17, 11, juce::Colour (fill)));
    EXPECT_TRUE (pixelIs (image, 8, 6, juce::Colour (0xff000000)));
}

} // namespace
