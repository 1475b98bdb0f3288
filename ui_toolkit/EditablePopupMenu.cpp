/*
 * Implements the editable drop-down as a markup-laid-out component: a scrolling list of item rows
 * above Add and Delete buttons. The menu is a small state machine in mode (normal, adding,
 * deleting); button clicks move between modes, while adding an item or deleting a row edits the
 * combo box directly and tells the shared listener array. Every way out ends in exitModalState
 * with an item index or -1, which EditableComboBox turns into a selection. Desktop-wide mouse and
 * focus listeners close the menu when the user acts elsewhere. Each ItemComponent row paints its
 * label from the menu's mode, the mouse hover and the box's selection.
 */
#include "ui_toolkit/EditablePopupMenu.h"

#include "ui_toolkit/ButtonDrawableAdapter.h"
#include "ui_toolkit/ComponentProperties.h"

namespace tavrel
{

namespace
{
    // Colour ID for a deletable row's text under the mouse in delete mode, resolved through
    // comboColour with red as the fallback.
    constexpr int deletingHoverTextColourId = 0xfedcba0;

    // Items receives the viewport and Actions holds Add and Delete side by side; buttonHeight is
    // substituted by the constructor.
    const char* const menuMarkup = "Items margin=[3 1 2 1], Actions height=buttonHeight arrange=horizontal { Add, Delete }";
    // The delete button starts collapsed and is switched to visible only in delete mode.
    const char* const rowMarkup = "Main arrange=horizontal { Label, DeleteButton size=[16 16] justification=centred visibility=collapsed }";

    juce::Colour comboColour (EditableComboBox& box, int colourId, juce::Colour fallback)
    {
        return findFirstDefinedColour (juce::Component::SafePointer<juce::Component> (&box), { colourId }, fallback);
    }

    // New items get the largest ID plus 1, so gaps left by other IDs cannot cause a clash: IDs 1,
    // 2, 7 give 8. An empty box gives 0, so the first added item gets 1, as JUCE combo box IDs
    // must not be 0.
    int getLargestItemId (const juce::ComboBox& box)
    {
        int largest = 0;

        for (int i = 0; i < box.getNumItems(); ++i)
            largest = juce::jmax (largest, box.getItemId (i));

        return largest;
    }
}

//==============================================================================
EditablePopupMenu::EditablePopupMenu (EditableComboBox& comboBoxToServe,
                                      ListenerArray<EditableComboBox::Listener>& listenersToTell)
    : comboBox (comboBoxToServe), listeners (listenersToTell)
{
    setName ("menu");

    // The markup builds the layout on container; named sections found afterwards are bound to real
    // components, and a section that is not found is skipped.
    root.setComponent (&container, false);
    root.applyMarkup (menuMarkup, { { "buttonHeight", std::to_string (buttonHeight) } });

    if (auto* s = root.findSection ("*/Items"))
        s->setComponent (&viewport, false);

    // content is both the viewport's scrolled component and the root of the row layout, so the
    // rows added to itemsRoot scroll.
    viewport.setViewedComponent (&content, false);
    viewport.setScrollBarThickness (8);
    itemsRoot.setComponent (&content, false);

    if (auto* s = root.findSection ("*/Add"))
        s->setComponent (&addButton, false);

    if (auto* s = root.findSection ("*/Delete"))
        s->setComponent (&deleteButton, false);

    // Escape reaches the menu, which closes; Return commits a new item and goes no further.
    editor.setEscapeAndReturnKeysConsumed (false);
    editor.addListener (this);

    for (auto* button : { &addButton, &deleteButton })
    {
        // A clicked button toggles on; its toggle state shows the active mode and is set back to
        // off by hand whenever that mode ends.
        button->setClickingTogglesState (true);
        button->addListener (this);
    }

    setButtonDrawableAdapter (addButton, ButtonDrawableAdapter::DrawMethod::addButton);
    setButtonDrawableAdapter (deleteButton, ButtonDrawableAdapter::DrawMethod::deleteButton);
    addAndMakeVisible (container);

    buildRows();

    // The desktop-wide mouse listener sees presses anywhere, which mouseDown uses to close on
    // outside clicks; both registrations are undone in the destructor.
    juce::Desktop::getInstance().addGlobalMouseListener (this);
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

EditablePopupMenu::~EditablePopupMenu()
{
    juce::Desktop::getInstance().removeGlobalMouseListener (this);
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    editor.removeListener (this);
    // rows holds raw pointers only; the rows themselves were handed to their sections with
    // setComponent (row, true).
    itemsRoot.clearChildren();
    rows.clear();
}

int EditablePopupMenu::getRowHeight() const
{
    int idealWidth = 0, idealHeight = 0;
    // Asks the look-and-feel for a standard popup item size, with the box's height minus 2 as the
    // standard height; only the height is used.
    comboBox.getLookAndFeel().getIdealPopupMenuItemSize ({}, false, comboBox.getHeight() - 2, idealWidth, idealHeight);
    return idealHeight;
}

EditablePopupMenu::ItemComponent* EditablePopupMenu::getRow (int index) const
{
    // Any index out of range, including -1 for no selection, gives null.
    return juce::isPositiveAndBelow (index, (int) rows.size()) ? rows[(size_t) index] : nullptr;
}

void EditablePopupMenu::buildRows()
{
    itemsRoot.clearChildren();
    rows.clear();

    const auto numItems = comboBox.getNumItems();
    // The content is first sized at the box's height minus 2 per row (a 24-pixel box with 5 items
    // gives 110); resized recomputes it from getRowHeight.
    updateContentSize ((comboBox.getHeight() - 2) * numItems);

    const auto rowHeight = getRowHeight();
    const auto& protectedIndices = comboBox.getProtectedItemIndices();

    for (int i = 0; i < numItems; ++i)
    {
        // Each row keeps its build-time index; the box's protected indices decide whether it may
        // ever show its delete button.
        auto* row = new ItemComponent (*this, i, ! protectedIndices.contains (i));
        auto& section = itemsRoot.addSection ("Item" + juce::String (i));
        section.setHeight (rowHeight);
        section.setComponent (row, true);
        rows.push_back (row);
    }
}

void EditablePopupMenu::updateContentSize (int height)
{
    height = juce::jmax (0, height);
    // Content taller than the viewport leaves room for the scroll bar: 200 pixels of rows in a
    // viewport 150 high and 100 wide gives a content width of 92 with the 8-pixel bar.
    const auto scrolls = height > viewport.getHeight();
    const auto width = juce::jmax (0, viewport.getWidth() - (scrolls ? viewport.getScrollBarThickness() : 0));
    content.setSize (width, height);
}

//==============================================================================
void EditablePopupMenu::buttonClicked (juce::Button* button)
{
    if (button == &addButton)
    {
        switch (mode)
        {
            case normalMode:   enterAddMode(); break;
            // A second Add click commits the typed text; empty text just removes the new-item
            // line.
            case addingMode:   commitNewItem (editor.getText().isNotEmpty()); break;
            // Add in delete mode leaves deleting without deleting anything, then starts adding.
            case deletingMode: leaveDeleteMode (-1); enterAddMode(); break;
            default: break;
        }
    }
    else if (button == &deleteButton)
    {
        switch (mode)
        {
            case addingMode:
                commitNewItem (false);
                // The click toggled it on, but the menu is back in normal mode.
                deleteButton.setToggleState (false, juce::dontSendNotification);
                break;
            case deletingMode: leaveDeleteMode (-1); break;
            case normalMode:   enterDeleteMode(); break;
            default: break;
        }
    }
}

void EditablePopupMenu::enterAddMode()
{
    mode = addingMode;
    // The new-item line is the box's height minus 2, the same amount that commitNewItem and
    // resized take into account.
    const auto newItemHeight = comboBox.getHeight() - 2;

    auto& section = itemsRoot.addSection ("NewItem");
    section.setHeight (newItemHeight);
    // The editor is not handed over, so it survives the section's removal and is reused for every
    // add.
    section.setComponent (&editor, false);
    updateContentSize (content.getHeight() + newItemHeight);

    // Focus goes to the editor although the menu takes none; globalFocusChanged leaves the menu
    // open for focus inside it.
    editor.grabKeyboardFocus();
    // Scrolls to the bottom, where the new line was appended.
    viewport.setViewPosition (0, juce::jmax (0, content.getHeight() - viewport.getHeight()));
}

void EditablePopupMenu::commitNewItem (bool keep)
{
    // Return and the buttons can call this outside add mode; then nothing happens.
    if (mode != addingMode)
        return;

    addButton.setToggleState (false, juce::dontSendNotification);
    const auto text = editor.getText();

    // Kept text becomes the last item with a fresh ID and the menu closes with its index, e.g. 3
    // when there were 3 items; mode is reset first so no later event treats the menu as still
    // adding.
    if (keep && text.isNotEmpty())
    {
        comboBox.addItem (text, getLargestItemId (comboBox) + 1);
        listeners.call ([this, &text] (EditableComboBox::Listener& l) { l.itemAdded (comboBox, text); });
        mode = normalMode;
        exitModalState (comboBox.getNumItems() - 1);
        return;
    }

    // Otherwise the line is abandoned: the text is cleared so the next add starts empty, and the
    // line's section is found by name and removed.
    editor.clear();

    for (auto* s : itemsRoot.getChildren())
        if (s->getName() == "NewItem")
            itemsRoot.removeSection (s);

    // Shrinks the content by the same amount enterAddMode added.
    updateContentSize (content.getHeight() - (comboBox.getHeight() - 2));
    mode = normalMode;
}

void EditablePopupMenu::enterDeleteMode()
{
    mode = deletingMode;
    showDeleteButtons (true);
}

// Protected rows never show the button, whatever show is.
void EditablePopupMenu::showDeleteButtons (bool show)
{
    for (auto* row : rows)
        row->setDeleteButtonShown (show && row->isDeletable());
}

void EditablePopupMenu::leaveDeleteMode (int itemIndex)
{
    if (mode != deletingMode)
        return;

    deleteButton.setToggleState (false, juce::dontSendNotification);
    mode = normalMode;

    // An index outside the items, such as -1 for leaving without deleting, only hides the row
    // buttons again.
    if (itemIndex < 0 || itemIndex >= comboBox.getNumItems())
    {
        showDeleteButtons (false);
        return;
    }

    // Deleting rebuilds the item list: the texts are copied, the deleted one removed, the box
    // cleared without notification and refilled with IDs 1, 2, 3 in order, so earlier IDs are not
    // kept.
    const auto selected = comboBox.getSelectedItemIndex();
    juce::StringArray texts;

    for (int i = 0; i < comboBox.getNumItems(); ++i)
        texts.add (comboBox.getItemText (i));

    texts.remove (itemIndex);
    comboBox.clear (juce::dontSendNotification);

    for (int i = 0; i < texts.size(); ++i)
        comboBox.addItem (texts[i], i + 1);

    // The protected items keep their protection: the indices after the deleted one move down.
    auto& protectedIndices = comboBox.getProtectedItemIndices();
    // Deleting index 1 with protected indices {0, 1, 3}: 1 is dropped and 3 moves down, giving {0,
    // 2}.
    protectedIndices.removeAllInstancesOf (itemIndex);

    for (auto& i : protectedIndices)
        if (i > itemIndex)
            --i;

    listeners.call ([this] (EditableComboBox::Listener& l) { l.itemDeleted (comboBox); });

    // The selection moves the same way: deleting index 1 while index 3 is selected returns 2;
    // deleting the selected item returns -1, which EditableComboBox does not turn into a
    // selection.
    const auto newSelected = selected == itemIndex ? -1 : (selected > itemIndex ? selected - 1 : selected);
    exitModalState (newSelected);
}

void EditablePopupMenu::itemClicked (int itemIndex)
{
    // Row clicks select only in normal mode; in add or delete mode they are ignored.
    if (mode == normalMode)
        exitModalState (itemIndex);
}

void EditablePopupMenu::itemDeleteClicked (int itemIndex)
{
    if (mode == deletingMode)
        leaveDeleteMode (itemIndex);
}

void EditablePopupMenu::textEditorReturnKeyPressed (juce::TextEditor&)
{
    // Return commits with keep set; commitNewItem still drops empty text.
    commitNewItem (true);
}

//==============================================================================
void EditablePopupMenu::paint (juce::Graphics& g)
{
    getLookAndFeel().drawPopupMenuBackground (g, getWidth(), getHeight());
}

void EditablePopupMenu::resized()
{
    container.setBounds (getLocalBounds());
    // Recomputed on every resize because the viewport's width decides the content width; in add
    // mode the new-item line is included.
    updateContentSize (getRowHeight() * comboBox.getNumItems()
                       + (mode == addingMode ? comboBox.getHeight() - 2 : 0));

    const auto selected = comboBox.getSelectedItemIndex();

    // Keeps the selected row in view by scrolling it to the top whenever any part of it is hidden;
    // with no selection getRow gives null and nothing scrolls.
    if (auto* row = getRow (selected))
    {
        const auto rowBounds = row->getBounds();

        if (! viewport.getViewArea().contains (rowBounds))
            viewport.setViewPosition (0, rowBounds.getY());
    }
}

bool EditablePopupMenu::keyPressed (const juce::KeyPress& key)
{
    // Arrow keys and Return are consumed and do nothing, so they cannot act outside the menu; the
    // menu has no keyboard navigation.
    if (key == juce::KeyPress::upKey || key == juce::KeyPress::downKey || key == juce::KeyPress::returnKey)
        return true;

    if (key == juce::KeyPress::escapeKey)
    {
        exitModalState (-1);
        return true;
    }

    return false;
}

void EditablePopupMenu::handleCommandMessage (int commandId)
{
    // Only closeCommandId is handled; it ends the modal state one message later than the event
    // that posted it.
    if (commandId == closeCommandId)
        exitModalState (-1);
}

void EditablePopupMenu::mouseDown (const juce::MouseEvent& e)
{
    // Every press reaches here, the menu's own included: those are its buttons' and rows' business.
    if (e.eventComponent == this || isParentOf (e.eventComponent))
        return;

    // A press on the combo box closes the menu through a posted command rather than at once, so
    // the menu still exists while the box handles the same press.
    if (comboBox.reallyContains (comboBox.getLocalPoint (nullptr, e.getScreenPosition()), true))
        postCommandMessage (closeCommandId);
    else
        exitModalState (-1);
}

void EditablePopupMenu::globalFocusChanged (juce::Component* focusedComponent)
{
    // Focus moving outside the menu closes it, deferred; a null focus is ignored, and
    // isCurrentlyModal skips menus that have already left their modal state.
    if (focusedComponent != nullptr && focusedComponent != this && ! isParentOf (focusedComponent)
        && isCurrentlyModal (false))
        postCommandMessage (closeCommandId);
}

//==============================================================================
EditablePopupMenu::ItemComponent::ItemComponent (EditablePopupMenu& owner, int itemIndex, bool isDeletable)
    : menu (owner), index (itemIndex), deletable (isDeletable)
{
    // Same pattern as the menu: markup on container, then the label and delete button bound to
    // their named sections.
    root.setComponent (&container, false);
    root.applyMarkup (rowMarkup, {});

    if (auto* s = root.findSection ("*/Label"))
        s->setComponent (&label, false);

    if (auto* s = root.findSection ("*/DeleteButton"))
        s->setComponent (&deleteButton, false);

    setButtonDrawableAdapter (deleteButton, ButtonDrawableAdapter::DrawMethod::itemDeleteButton);
    deleteButton.addListener (this);
    addAndMakeVisible (container);

    // Hovering anywhere on the row changes how its label and delete button look.
    addMouseListener (this, true);
}

EditablePopupMenu::ItemComponent::~ItemComponent()
{
    removeMouseListener (this);
}

void EditablePopupMenu::ItemComponent::setDeleteButtonShown (bool shown)
{
    // Switches the button's section between visible and collapsed, then refreshBounds reapplies
    // the layout and repaint redraws the label, whose look depends on the mode.
    if (auto* s = root.findSection ("*/DeleteButton"))
        s->setVisibility (shown ? Layout::visible : Layout::collapsed);

    root.refreshBounds();
    repaint();
}

void EditablePopupMenu::ItemComponent::resized()
{
    container.setBounds (getLocalBounds());
}

void EditablePopupMenu::ItemComponent::mouseEnter (const juce::MouseEvent&) { repaint(); }
void EditablePopupMenu::ItemComponent::mouseExit (const juce::MouseEvent&)  { repaint(); }

void EditablePopupMenu::ItemComponent::buttonClicked (juce::Button*)
{
    // The build-time index stays valid, because a deletion closes the menu instead of renumbering
    // its rows.
    menu.itemDeleteClicked (index);
}

void EditablePopupMenu::ItemComponent::ItemLabel::paint (juce::Graphics& g)
{
    auto& menu = row.getMenu();
    auto& box = menu.getComboBox();
    // The text is read from the box on every paint, by the row's index.
    const auto text = box.getItemText (row.getItemIndex());
    const auto hovered = row.isMouseOver (true);

    auto font = getLookAndFeel().getComboBoxFont (box).withHeight (14.0f);

    // The selected item is drawn bold, keeping any italic or underline the font already had.
    if (box.getSelectedItemIndex() == row.getItemIndex())
        font = font.withStyle (juce::Font::bold
                               | (font.isItalic() ? juce::Font::italic : 0)
                               | (font.isUnderlined() ? juce::Font::underlined : 0));

    g.setFont (font);
    const auto textColour = comboColour (box, juce::PopupMenu::textColourId, juce::Colours::black);

    if (menu.getMode() == deletingMode && row.isDeletable())
    {
        g.setColour (hovered ? comboColour (box, deletingHoverTextColourId, juce::Colours::red) : textColour);
        g.drawText (text, getLocalBounds(), juce::Justification::centred, true);

        // The strike line spans the text's width, capped at the label's width and centred like the
        // text: 60-pixel text in a 100-pixel label runs from 20 to 80.
        const auto textWidth = juce::jmin ((float) getWidth(), font.getStringWidthFloat (text));
        // On a pixel row's centre, so the thin line stays crisp.
        const auto y = (float) (getHeight() / 2) + 0.5f;
        g.drawLine ((float) getWidth() * 0.5f - textWidth * 0.5f, y, (float) getWidth() * 0.5f + textWidth * 0.5f, y, 1.0f);
        return;
    }

    // The hover highlight appears only in normal mode, where a click selects.
    if (menu.getMode() == normalMode && hovered)
        g.fillAll (comboColour (box, juce::PopupMenu::highlightedBackgroundColourId, juce::Colours::lightblue));

    const auto selected = box.getSelectedItemIndex() == row.getItemIndex();
    g.setColour (selected ? comboColour (box, juce::PopupMenu::highlightedTextColourId, juce::Colours::white) : textColour);
    g.drawText (text, getLocalBounds(), juce::Justification::centred, true);
}

void EditablePopupMenu::ItemComponent::ItemLabel::mouseUp (const juce::MouseEvent& e)
{
    // A click: the press started here, and the release is still inside.
    if (e.mouseWasClicked() && getLocalBounds().contains (e.getPosition()))
        row.getMenu().itemClicked (row.getItemIndex());
}

} // namespace tavrel
