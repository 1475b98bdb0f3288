// The editable combo box and its drop-down on a real desktop (CI runs this under xvfb-run): the
// drop-down is a window of its own, modal without a modal loop, driven here by injected pointer
// and key events. The drop-down and its rows belong to the box, which may close it at any event,
// so the tests hold them through safe pointers and check them after each event.

#include <gtest/gtest.h>

#include "tests/harness/TestHelpers.h"
#include "tests/harness/UiTestSupport.h"
#include "ui_toolkit/EditableComboBox.h"
#include "ui_toolkit/EditablePopupMenu.h"
#include "ui_toolkit/drawing/ComboBoxLookAndFeel.h"

namespace
{
using tavrel::ComboBoxLookAndFeel;
using tavrel::EditableComboBox;
using tavrel::EditablePopupMenu;
using Popup = juce::Component::SafePointer<EditablePopupMenu>;
using brelt::test::pumpMessages;
using brelt::test::pumpMessagesUntil;

// Counts the listener callbacks so tests can check that the drop-down opened once, which texts
// were added and how many deletions were reported. The counters only grow over a test, so later
// checks compare against a value taken before acting.
struct RecordingListener : public EditableComboBox::Listener
{
    void popupWillOpen (EditableComboBox&) override        { ++opened; }
    void itemAdded (EditableComboBox&, juce::String text) override { added.add (text); }
    void itemDeleted (EditableComboBox&) override          { ++deleted; }

    int opened = 0, deleted = 0;
    juce::StringArray added;
};

// Each test gets a fresh 400 x 300 window at (200, 200) holding one combo box at (10, 10, 120,
// 24), with items A to E, B selected, drawn by the combo-box look-and-feel and watched by the
// recording listener.
class EditableComboBoxDisplayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without a display there is nothing to open a window on, so the test is skipped rather
        // than failed.
        if (! tavrel::test::prepareDesktop())
            GTEST_SKIP() << "needs an X display";

        ASSERT_TRUE (desktop.acquire());
        // The look-and-feel and the box are linked both ways; TearDown clears the box's side of
        // the link.
        lookAndFeel.setComboBox (&box);
        box.setLookAndFeel (&lookAndFeel);
        box.setBounds (10, 10, 120, 24);
        box.addListener (&listener);

        // IDs follow the count, so A to E get IDs 1 to 5; itemTexts later pairs each text with its
        // ID.
        for (auto text : { "A", "B", "C", "D", "E" })
            box.addItem (text, box.getNumItems() + 1);

        // Index 1 (B) is chosen without notifying, so nothing reacts to the setup; the dismissal
        // tests check that this index survives.
        box.setSelectedItemIndex (1, juce::dontSendNotification);

        window.addAndMakeVisible (box);
        window.setBounds (200, 200, 400, 300);
        window.addToDesktop (0);
        window.setVisible (true);
        // Gives the window system time to map the window; the peer check after it fails the test
        // if the window never got one.
        pumpMessages (30);
        ASSERT_NE (window.getPeer(), nullptr);
    }

    void TearDown() override
    {
        // Pumps after detaching so any messages the test left queued run while the box and window
        // still exist.
        box.setLookAndFeel (nullptr);
        pumpMessages (20);
    }

    /** Opens the drop-down as the combo box does and waits for it. */
    Popup open()
    {
        // showPopup does not create the drop-down at once (the first test checks this), so the box
        // is polled until it reports one. The extra pumping lets it settle before the caller
        // measures it, and the result is null if it never appeared.
        box.showPopup();
        pumpMessagesUntil ([this] { return box.getPopup() != nullptr; }, 2000);
        pumpMessages (20);
        return box.getPopup();
    }

    // True once the box no longer reports a drop-down; false if it is still open when the wait
    // runs out.
    bool waitUntilClosed()
    {
        return pumpMessagesUntil ([this] { return box.getPopup() == nullptr; }, 2000);
    }

    /** Delivers one mouse event to a window at a window-local position. */
    void send (juce::Component& windowComponent, juce::Point<int> local, juce::ModifierKeys mods)
    {
        // Pumps after each event so whatever the event starts has run before the caller checks its
        // safe pointers.
        desktop.send (windowComponent, local.toFloat(), mods);
        pumpMessages (10);
    }

    // Converts the target's centre into the coordinates of its top-level window, which is where
    // the desktop helpers deliver events.
    static juce::Point<int> centreInWindow (juce::Component& target)
    {
        return target.getTopLevelComponent()->getLocalPoint (&target, target.getLocalBounds().getCentre());
    }

    /** A press and a release at the centre of a component inside a window. A press may close the
        window it lands on (adding an item closes the menu); its release then goes nowhere. */
    void click (juce::Component& target)
    {
        desktop.click (*target.getTopLevelComponent(), centreInWindow (target).toFloat());
    }

    // A pointer move with no buttons held, so the row under the point is hovered without being
    // pressed.
    void hover (juce::Component& target)
    {
        send (*target.getTopLevelComponent(), centreInWindow (target), {});
    }

    // Renders each item as text#ID, e.g. A#1, so one comparison checks texts, order and IDs
    // together.
    static juce::StringArray itemTexts (const juce::ComboBox& comboBox)
    {
        juce::StringArray texts;

        for (int i = 0; i < comboBox.getNumItems(); ++i)
            texts.add (comboBox.getItemText (i) + "#" + juce::String (comboBox.getItemId (i)));

        return texts;
    }

    tavrel::test::TestDesktop desktop;
    ComboBoxLookAndFeel lookAndFeel;
    juce::Component window;
    EditableComboBox box;
    RecordingListener listener;
};

//==============================================================================
TEST_F (EditableComboBoxDisplayTest, OpensOnceBelowTheBoxWithOneRowPerItem)
{
    // Two calls before the loop turns still open only one drop-down, as the opened count of 1
    // below shows.
    box.showPopup();
    box.showPopup();
    EXPECT_EQ (box.getPopup(), nullptr) << "opens one message-loop turn later";
    auto popup = open();
    ASSERT_NE (popup, nullptr);
    // A third call while it is open keeps the same drop-down and does not tell the listener again.
    box.showPopup();
    pumpMessages (30);
    ASSERT_NE (popup, nullptr);
    EXPECT_EQ (box.getPopup(), popup) << "a second call while open posts nothing";
    EXPECT_EQ (listener.opened, 1);

    EXPECT_EQ (popup->getName(), "menu");
    EXPECT_TRUE (popup->isCurrentlyModal (false));
    EXPECT_TRUE (popup->isOnDesktop());
    EXPECT_TRUE (popup->isAlwaysOnTop());
    EXPECT_FALSE (popup->getWantsKeyboardFocus());
    EXPECT_EQ (&popup->getLookAndFeel(), &lookAndFeel);

    // Five rows of the look-and-feel's height for 24 - 2, the button row of 21 and 5 pixels.
    const auto rowHeight = 22;
    EXPECT_EQ (popup->getRowHeight(), rowHeight);
    // The drop-down sits right under the box on screen: x = 200 + 10 = 210, y = 200 + 10 + 24 =
    // 234, as wide as the box (120) and 136 high in all.
    EXPECT_EQ (popup->getScreenBounds(), juce::Rectangle<int> (210, 234, 120, 5 * rowHeight + 21 + 5));
    EXPECT_EQ (lookAndFeel.getPopupPosition(), ComboBoxLookAndFeel::popupBelow);

    // The items root holds one entry per item, named Item0 to Item4 in order, each pinned to the
    // row height by equal minimum and maximum limits.
    auto rows = popup->getItemsRoot().getChildren();
    ASSERT_EQ (rows.size(), 5);

    for (int i = 0; i < rows.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (rows[i]->getName(), "Item" + juce::String (i));
        EXPECT_EQ (rows[i]->getLimits().getMin (true), rowHeight);
        EXPECT_EQ (rows[i]->getLimits().getMax (true), rowHeight);
        // Rows stack from the top of the list with no gaps, each 118 wide: the 120-pixel frame
        // less the one-pixel margin on each side of the viewport.
        EXPECT_EQ (popup->getRow (i)->getBounds(), juce::Rectangle<int> (0, i * rowHeight, 118, rowHeight));
        EXPECT_FALSE (popup->getRow (i)->getDeleteButton().isVisible());
    }

    // The list fills the frame inside its margin, the two buttons share the row below it.
    EXPECT_EQ (popup->getViewport().getBounds(), juce::Rectangle<int> (1, 3, 118, 110));
    // The viewport runs from y 3 to 113 (five rows of 22). The buttons fill y 115 to 136, the
    // drop-down's full height, and their two 60-pixel halves make up its 120 width.
    EXPECT_EQ (popup->getAddButton().getBounds(), juce::Rectangle<int> (0, 115, 60, 21));
    EXPECT_EQ (popup->getDeleteButton().getBounds(), juce::Rectangle<int> (60, 115, 60, 21));

    // The thickness matters when adding: once a sixth row makes the list scroll, the new field
    // loses exactly these 8 pixels of width.
    EXPECT_EQ (popup->getViewport().getScrollBarThickness(), 8);
}

TEST_F (EditableComboBoxDisplayTest, AClickOnARowPicksItButAPressThatLeavesTheRowDoesNot)
{
    auto popup = open();
    ASSERT_NE (popup, nullptr);

    // Pressed on row 3, released on row 4: no click.
    juce::Component::SafePointer<juce::Component> label3 (&popup->getRow (3)->getLabel());
    // Both points are taken while both rows exist, in the drop-down window's coordinates, because
    // the sends below go to that window.
    const auto onRow3 = centreInWindow (*label3), onRow4 = centreInWindow (popup->getRow (4)->getLabel());
    // The button goes down on row 3, moves with it held to row 4, then comes up there, so the
    // pressed row never sees the release.
    send (*popup, onRow3, juce::ModifierKeys::leftButtonModifier);
    ASSERT_NE (popup, nullptr) << "a press on a row must not close the menu";
    send (*popup, onRow4, juce::ModifierKeys::leftButtonModifier);
    ASSERT_NE (popup, nullptr) << "nor a drag to another row";
    send (*popup, onRow4, {});
    pumpMessages (30);
    ASSERT_NE (popup, nullptr) << "nor a release on another row";
    EXPECT_EQ (box.getPopup(), popup);
    EXPECT_EQ (box.getSelectedItemIndex(), 1);

    // Row 3's label must still exist for a real click; a press and release on the same row chooses
    // it and closes the drop-down.
    ASSERT_NE (label3, nullptr);
    click (*label3);
    EXPECT_TRUE (waitUntilClosed());
    // Row index 3 is the fourth item, D, with ID 4; the wait allows the selection to change after
    // the drop-down has gone.
    EXPECT_TRUE (pumpMessagesUntil ([this] { return box.getSelectedId() == 4; }, 1000));
    EXPECT_EQ (box.getText(), "D");
}

TEST_F (EditableComboBoxDisplayTest, EscapeAPressOutsideOrOnTheBoxCloseWithoutAChoice)
{
    // Sends Escape through the drop-down's own window, the path a real key takes, instead of
    // calling its key handler directly.
    const auto escape = [] (EditablePopupMenu& p) { p.getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey)); };

    struct Case { const char* name; std::function<void (Popup&)> close; };
    // Every way out that must close without choosing. (30, 20) lies on the box, which spans (10,
    // 10) to (130, 34) in the window. (300, 250) lies outside both the box and the drop-down,
    // which spans (10, 34) to (130, 170) in window coordinates.
    const Case cases[] = {
        { "escape", [&] (Popup& p) { escape (*p); } },
        { "outside", [this] (Popup&) { desktop.click (window, { 300, 250 }); } },
        { "on the box", [this] (Popup&) { desktop.click (window, { 30, 20 }); } },
        { "focus elsewhere", [this] (Popup&) { window.setWantsKeyboardFocus (true); window.grabKeyboardFocus(); } },
        { "escape while typing", [&] (Popup& p) { click (p->getAddButton());
                                                  // ASSERT inside the lambda returns only from the
                                                  // lambda, so a closed menu skips the typing and
                                                  // Escape, while the loop still checks for the close.
                                                  ASSERT_NE (p, nullptr) << "the add button closed the menu";
                                                  p->getEditor().setText ("typed");
                                                  escape (*p); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto popup = open();
        ASSERT_NE (popup, nullptr);
        c.close (popup);
        EXPECT_TRUE (waitUntilClosed());
        pumpMessages (30);
        // Each case starts from the fixture's items and selection, so index 1 and the five items
        // must outlast every dismissal, including the one that dropped typed text.
        EXPECT_EQ (box.getSelectedItemIndex(), 1) << "selection unchanged";
        EXPECT_EQ (box.getNumItems(), 5);
    }

    // Keys the menu takes without acting on them.
    auto popup = open();
    ASSERT_NE (popup, nullptr);

    // Arrow keys and Return are consumed by the drop-down's window (handleKeyPress reports true),
    // yet none of them closes it.
    for (auto key : { juce::KeyPress::upKey, juce::KeyPress::downKey, juce::KeyPress::returnKey })
    {
        EXPECT_TRUE (popup->getPeer()->handleKeyPress (juce::KeyPress (key)));
        ASSERT_NE (popup, nullptr) << juce::KeyPress (key).getTextDescription();
    }

    // A letter is refused by keyPressed itself and, like the keys above, does not close the menu.
    EXPECT_FALSE (popup->keyPressed (juce::KeyPress ('x')));
    pumpMessages (30);
    EXPECT_EQ (box.getPopup(), popup);
}

TEST_F (EditableComboBoxDisplayTest, AddsATypedItemAndPressesInsideTheMenuDoNotCloseIt)
{
    auto popup = open();
    ASSERT_NE (popup, nullptr);

    // The first click on Add switches to adding mode and appends an editor row instead of closing,
    // even though the press lands on the drop-down's own window.
    click (popup->getAddButton());
    ASSERT_NE (popup, nullptr) << "a press on the menu's own button must not close it";
    EXPECT_EQ (box.getPopup(), popup);
    EXPECT_EQ (popup->getMode(), EditablePopupMenu::addingMode);
    EXPECT_TRUE (popup->getAddButton().getToggleState());

    auto* newItem = popup->getItemsRoot().getChildren().getLast();
    ASSERT_NE (newItem, nullptr);
    EXPECT_EQ (newItem->getName(), "NewItem");
    EXPECT_EQ (newItem->getComponent(), &popup->getEditor());
    EXPECT_TRUE (popup->getEditor().isShowing());
    // The list now scrolls: it makes room for the scroll bar and shows the new field at its end.
    EXPECT_EQ (popup->getEditor().getBounds(), juce::Rectangle<int> (0, 5 * 22, 118 - 8, 22));
    // Six rows of 22 make 132 pixels of content in a 110-pixel view, so the view scrolls by 22 to
    // show the last one. The editor's width of 110 leaves room for the 8-pixel scroll bar.
    EXPECT_EQ (popup->getViewport().getViewPositionY(), 6 * 22 - 110);
    // The editor holds focus itself, so typing goes there at once even though the drop-down does
    // not want focus.
    EXPECT_TRUE (popup->getEditor().hasKeyboardFocus (false));

    popup->getEditor().setText ("Fresh");
    // A second click on Add with text in the editor commits it: the drop-down closes and the box
    // shows the new item.
    click (popup->getAddButton());
    EXPECT_TRUE (waitUntilClosed());
    EXPECT_TRUE (pumpMessagesUntil ([this] { return box.getText() == "Fresh"; }, 1000));

    // The new item goes last with ID 6, and the listener hears its text once.
    EXPECT_EQ (itemTexts (box), juce::StringArray ({ "A#1", "B#2", "C#3", "D#4", "E#5", "Fresh#6" }));
    EXPECT_EQ (listener.added, juce::StringArray ({ "Fresh" }));

    // The new item's ID is one above the largest, not one above the count.
    box.clear (juce::dontSendNotification);
    // IDs 7 and 3 out of order: the largest is 7, so the new item gets 8. The count plus one would
    // give 3, the ID Y already has.
    box.addItem ("X", 7);
    box.addItem ("Y", 3);
    popup = open();
    ASSERT_NE (popup, nullptr);
    click (popup->getAddButton());
    ASSERT_NE (popup, nullptr);
    popup->getEditor().setText ("Z");
    // Return in the editor commits, just as a second Add click does.
    popup->getEditor().getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_TRUE (waitUntilClosed());
    EXPECT_EQ (itemTexts (box), juce::StringArray ({ "X#7", "Y#3", "Z#8" }));
}

TEST_F (EditableComboBoxDisplayTest, AddingNothingOrCancellingLeavesTheItemsAlone)
{
    auto popup = open();
    ASSERT_NE (popup, nullptr);
    // The content height before any change, to check that an empty add leaves no extra row behind.
    const auto contentHeight = popup->getViewport().getViewedComponent()->getHeight();

    // Add twice with an empty text; then add and cancel with delete; then switch from delete to add.
    click (popup->getAddButton());
    ASSERT_NE (popup, nullptr);
    // This second click, with the editor still empty, leaves adding mode without adding anything;
    // the first click opened the field.
    click (popup->getAddButton());
    ASSERT_NE (popup, nullptr);
    EXPECT_EQ (popup->getMode(), EditablePopupMenu::normalMode);
    EXPECT_EQ (popup->getItemsRoot().getChildren().size(), 5);
    EXPECT_EQ (popup->getViewport().getViewedComponent()->getHeight(), contentHeight);
    EXPECT_FALSE (popup->getEditor().isShowing());

    click (popup->getAddButton());
    ASSERT_NE (popup, nullptr);
    popup->getEditor().setText ("typed");
    // Delete while adding cancels: both mode toggles go off, the typed text is dropped, and the
    // list is back to five rows.
    click (popup->getDeleteButton());
    ASSERT_NE (popup, nullptr);
    EXPECT_EQ (popup->getMode(), EditablePopupMenu::normalMode);
    EXPECT_FALSE (popup->getAddButton().getToggleState());
    EXPECT_FALSE (popup->getDeleteButton().getToggleState());
    EXPECT_TRUE (popup->getEditor().isEmpty());
    EXPECT_EQ (popup->getItemsRoot().getChildren().size(), 5);

    // From normal mode, Delete enters deleting mode. Add then switches straight to adding,
    // clearing the delete toggle and hiding the per-row delete buttons.
    click (popup->getDeleteButton());
    ASSERT_NE (popup, nullptr);
    EXPECT_EQ (popup->getMode(), EditablePopupMenu::deletingMode);
    click (popup->getAddButton());
    ASSERT_NE (popup, nullptr);
    EXPECT_EQ (popup->getMode(), EditablePopupMenu::addingMode);
    EXPECT_FALSE (popup->getDeleteButton().getToggleState());
    EXPECT_FALSE (popup->getRow (0)->getDeleteButton().isVisible());

    EXPECT_EQ (box.getPopup(), popup);
    EXPECT_EQ (box.getNumItems(), 5);
    EXPECT_TRUE (listener.added.isEmpty());
}

TEST_F (EditableComboBoxDisplayTest, DeleteModeShowsButtonsOnDeletableRowsThatLightUpOnHover)
{
    // Index 1 (B) is protected, so in deleting mode its row gets no delete button.
    box.getProtectedItemIndices().add (1);
    auto popup = open();
    ASSERT_NE (popup, nullptr);

    click (popup->getDeleteButton());
    ASSERT_NE (popup, nullptr);
    ASSERT_EQ (popup->getMode(), EditablePopupMenu::deletingMode);

    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE (i);
        auto& button = popup->getRow (i)->getDeleteButton();
        // Visible for every row but the protected one. The visible ones are 16 x 16 at x = 118 -
        // 16 = 102 and y = (22 - 16) / 2 = 3.
        EXPECT_EQ (button.isVisible(), i != 1);

        if (i != 1)
        {
            EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (118 - 16, 3, 16, 16)) << "16 x 16, centred at the right";
        }
    }

    // Hovering row 2 lights its delete button in the active colour; row 3's stays in the fill.
    hover (popup->getRow (2)->getLabel());
    ASSERT_NE (popup, nullptr);
    const auto image = tavrel::test::snapshot (*popup);
    const auto activeColour = lookAndFeel.findColour (ComboBoxLookAndFeel::deleteButtonActiveColourId);
    // Maps a point 4 pixels into a row's delete button into drop-down coordinates, where the
    // snapshot's pixels are addressed.
    const auto rowButtonPixel = [&popup] (int row)
    {
        auto& button = popup->getRow (row)->getDeleteButton();
        return popup->getLocalPoint (&button, juce::Point<int> (4, 4));
    };
    const auto hovered = rowButtonPixel (2), idle = rowButtonPixel (3);
    EXPECT_TRUE (tavrel::test::pixelIs (image, hovered.x, hovered.y, activeColour, 2));
    // Row 3 is not hovered, so its button keeps the fixed fill checked here instead of the active
    // colour.
    EXPECT_TRUE (tavrel::test::pixelIs (image, idle.x, idle.y, juce::Colour (0xff333333), 2));

    // Leaving delete mode collapses them again.
    click (popup->getDeleteButton());
    ASSERT_NE (popup, nullptr);
    EXPECT_EQ (popup->getMode(), EditablePopupMenu::normalMode);

    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE (popup->getRow (i)->getDeleteButton().isVisible());
}

TEST_F (EditableComboBoxDisplayTest, DeletingRenumbersKeepsProtectionAndReselects)
{
    // Each case rebuilds A to E, sets the selection and the one protected index, and deletes one
    // row through the drop-down. It then checks the renumbered texts and IDs, where the protected
    // index and the selection moved, and that one deletion was reported.
    struct Case
    {
        int protectedIndex, selectedIndex, deleteIndex;
        const char* items;
        int protectedAfter, selectedAfter;
    };

    // Items A..E; B protected where noted.
    const Case cases[] = {
        { 3, 1, 0, "B#1 C#2 D#3 E#4", 2, 0 },   // before the selection: it moves up
        { 3, 1, 4, "A#1 B#2 C#3 D#4", 3, 1 },   // after it: it stays
        { 0, 2, 2, "A#1 B#2 D#3 E#4", 0, -1 },  // the selected item itself: no selection
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.items);
        // Rebuilt for each case because the previous case deleted an item and renumbered the rest.
        box.clear (juce::dontSendNotification);

        for (auto text : { "A", "B", "C", "D", "E" })
            box.addItem (text, box.getNumItems() + 1);

        box.setSelectedItemIndex (c.selectedIndex, juce::dontSendNotification);
        box.getProtectedItemIndices().clearQuick();
        box.getProtectedItemIndices().add (c.protectedIndex);
        // The listener lives across the loop, so its deletion count is compared against the value
        // before this case.
        const auto deletedBefore = listener.deleted;

        auto popup = open();
        ASSERT_NE (popup, nullptr);
        click (popup->getDeleteButton());
        ASSERT_NE (popup, nullptr);
        // The row's own delete button is clicked while in deleting mode; a single deletion closes
        // the drop-down.
        click (popup->getRow (c.deleteIndex)->getDeleteButton());
        EXPECT_TRUE (waitUntilClosed());
        pumpMessages (30);

        // E.g. deleting A from A#1 to E#5 gives B#1 C#2 D#3 E#4. IDs are renumbered from 1 rather
        // than kept, and the protected D moves from index 3 to 2.
        EXPECT_EQ (itemTexts (box).joinIntoString (" "), c.items);
        EXPECT_EQ (box.getProtectedItemIndices(), juce::Array<int> ({ c.protectedAfter }));
        EXPECT_EQ (box.getSelectedItemIndex(), c.selectedAfter);
        EXPECT_EQ (listener.deleted, deletedBefore + 1);
    }
}

TEST_F (EditableComboBoxDisplayTest, TheBoxMayGoWhileItsDropDownIsOpenOrAboutToOpen)
{
    {
        // The first box is destroyed right after showPopup, before the loop turn that would open
        // its drop-down; the pumping afterwards must not reach the deleted box.
        auto doomed = std::make_unique<EditableComboBox>();
        doomed->setBounds (10, 50, 100, 20);
        doomed->addItem ("A", 1);
        window.addAndMakeVisible (*doomed);
        doomed->showPopup();
        doomed.reset();
        pumpMessages (50);
    }

    auto doomed = std::make_unique<EditableComboBox>();
    doomed->setBounds (10, 50, 100, 20);
    doomed->addItem ("A", 1);
    window.addAndMakeVisible (*doomed);
    doomed->showPopup();
    // The second box is destroyed only once its drop-down is open, and that must leave no modal
    // component registered.
    ASSERT_TRUE (pumpMessagesUntil ([&doomed] { return doomed->getPopup() != nullptr; }, 2000));
    doomed.reset();
    pumpMessages (50);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}

TEST_F (EditableComboBoxDisplayTest, RowsShowHoverSelectionAndDeletionInTheBoxsColours)
{
    // The colours are set on the box itself, not on the look-and-feel, so the rows must read them
    // from the box.
    box.setColour (juce::PopupMenu::highlightedBackgroundColourId, juce::Colour (0xff2060a0));
    box.setColour (juce::PopupMenu::highlightedTextColourId, juce::Colour (0xffffff00));
    box.setColour (juce::PopupMenu::textColourId, juce::Colour (0xff00ff00));
    box.setColour (ComboBoxLookAndFeel::deletingItemHoverTextColourId, juce::Colour (0xffff00ff));
    box.clear (juce::dontSendNotification);

    // Three rows of the same wide text, so hover, selection and deletion are the only differences
    // between their images.
    for (auto text : { "MMMM", "MMMM", "MMMM" })
        box.addItem (text, box.getNumItems() + 1);

    box.setSelectedItemIndex (1, juce::dontSendNotification);
    auto popup = open();
    ASSERT_NE (popup, nullptr);

    // Snapshots the whole drop-down and cuts out one row's label, shifting the label's bounds from
    // its parent into drop-down coordinates.
    const auto labelImage = [&popup] (int row)
    {
        auto& label = popup->getRow (row)->getLabel();
        return tavrel::test::snapshot (*popup).getClippedImage (label.getBounds() + popup->getLocalPoint (label.getParentComponent(), juce::Point<int>()));
    };
    const auto count = [] (const juce::Image& image, juce::uint32 colour)
    {
        return tavrel::test::countPixelsNear (image, juce::Colour (colour), 40);
    };

    // Normal mode, mouse on row 0: its background lights up; row 1 (selected) is bold and in the
    // highlighted text colour; row 2 plain.
    hover (popup->getRow (0)->getLabel());
    ASSERT_NE (popup, nullptr);
    const auto hovered = labelImage (0), selected = labelImage (1), plain = labelImage (2);
    EXPECT_TRUE (tavrel::test::pixelIs (hovered, 2, 2, juce::Colour (0xff2060a0)));
    EXPECT_FALSE (tavrel::test::pixelIs (plain, 2, 2, juce::Colour (0xff2060a0)));
    EXPECT_GT (count (plain, 0xff00ff00), 20);
    // Bold text covers more pixels than plain text of the same string, so row 1 must show more
    // highlighted-colour pixels than row 2 shows text-colour pixels.
    EXPECT_GT (count (selected, 0xffffff00), count (plain, 0xff00ff00)) << "bold and highlighted";

    // Delete mode: no hover background, the hovered row's text in its own colour, struck through.
    click (popup->getDeleteButton());
    ASSERT_NE (popup, nullptr);
    hover (popup->getRow (0)->getLabel());
    ASSERT_NE (popup, nullptr);
    const auto struck = labelImage (0);
    const auto other = labelImage (2);
    // The pixel at (2, 2) is background in each label, so hovering in deleting mode must not paint
    // the highlight there.
    EXPECT_FALSE (tavrel::test::pixelIs (struck, 2, 2, juce::Colour (0xff2060a0)));
    EXPECT_GT (count (struck, 0xffff00ff), 20);
    EXPECT_EQ (count (other, 0xffff00ff), 0);

    // Scans the middle row of the struck label for pixels that pass the channel test in near;
    // their count is the width of the strike line.
    const auto middle = struck.getHeight() / 2;
    int lineWidth = 0;

    for (int x = 0; x < struck.getWidth(); ++x)
    {
        const auto near = [&struck, x] (int y)
        {
            const auto c = struck.getPixelAt (x, y);
            return c.getRed() > 128 && c.getGreen() < 100 && c.getBlue() > 128;
        };

        if (near (middle))
            ++lineWidth;
    }

    // The line must match, within 2 pixels, the width of MMMM in the box's font at height 14.
    const auto textWidth = juce::roundToInt (lookAndFeel.getComboBoxFont (box).withHeight (14.0f).getStringWidthFloat ("MMMM"));
    EXPECT_NEAR (lineWidth, textWidth, 2) << "a line as wide as the text";
}

TEST_F (EditableComboBoxDisplayTest, ScrollsToTheSelectedItem)
{
    box.clear (juce::dontSendNotification);

    for (int i = 0; i < 20; ++i)
        box.addItem ("Item " + juce::String (i), i + 1);

    // Index 15 of 20 in a 100-pixel view, where only four or five rows of 22 fit, so the selection
    // lies far outside the unscrolled view.
    box.setSelectedItemIndex (15, juce::dontSendNotification);
    // The requested height includes the box's own 24 pixels, so the drop-down itself comes out 100
    // high.
    box.setPopupHeight (24 + 100);
    auto popup = open();
    ASSERT_NE (popup, nullptr);
    EXPECT_EQ (popup->getHeight(), 100);

    const auto rowBounds = popup->getRow (15)->getBounds();
    EXPECT_TRUE (popup->getViewport().getViewArea().contains (rowBounds)) << popup->getViewport().getViewArea().toString();
    // The view scrolls so that row 15 starts at the top: 15 * 22 = 330.
    EXPECT_EQ (popup->getViewport().getViewPositionY(), 15 * 22);
}

/** Without the combo-box look-and-feel: the default look-and-feel's sizes and the buttons' flat
    default colours, and no colour lookup that the look-and-feel cannot answer. */
TEST_F (EditableComboBoxDisplayTest, WorksUnderALookAndFeelWithoutTheComboMethods)
{
    box.setLookAndFeel (nullptr);
    auto popup = open();
    ASSERT_NE (popup, nullptr);
    EXPECT_EQ (popup->getRowHeight(), 22) << "the default look-and-feel answers the standard height";

    const auto buttonPixel = [&popup] (juce::Button& button)
    {
        const auto p = popup->getLocalPoint (&button, juce::Point<int> (5, 5));
        return tavrel::test::snapshot (*popup).getPixelAt (p.x, p.y);
    };

    // The buttons' flat fills, checked by pixel: the add button idle, then each delete button in
    // deleting mode, then the add button in adding mode with the delete button back to idle.
    EXPECT_EQ (buttonPixel (popup->getAddButton()), juce::Colour (0xff808080));
    click (popup->getDeleteButton());
    ASSERT_NE (popup, nullptr);
    EXPECT_EQ (buttonPixel (popup->getDeleteButton()), juce::Colour (0xffff0000));
    EXPECT_EQ (buttonPixel (popup->getRow (0)->getDeleteButton()), juce::Colour (0xffff0000));
    hover (popup->getRow (0)->getLabel());
    ASSERT_NE (popup, nullptr);
    // Paints a hovered row in deleting mode, whose colour lookups must all be answerable without
    // the combo-box look-and-feel.
    tavrel::test::snapshot (*popup);

    click (popup->getAddButton());
    ASSERT_NE (popup, nullptr);
    EXPECT_EQ (buttonPixel (popup->getAddButton()), juce::Colour (0xff0000ff));
    EXPECT_EQ (buttonPixel (popup->getDeleteButton()), juce::Colour (0xff808080));
}

TEST_F (EditableComboBoxDisplayTest, OpaqueOnlyOverAnOpaqueMenuBackground)
{
    auto popup = open();
    ASSERT_NE (popup, nullptr);
    // With the look-and-feel's menu background the drop-down reports itself opaque.
    EXPECT_TRUE (popup->isOpaque());
    popup->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
    ASSERT_TRUE (waitUntilClosed());

    // A background with partial alpha: the drop-down must then stop claiming to be opaque.
    lookAndFeel.setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xe0202020));
    popup = open();
    ASSERT_NE (popup, nullptr);
    EXPECT_FALSE (popup->isOpaque());
}

} // namespace
