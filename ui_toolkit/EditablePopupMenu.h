#pragma once

#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui_toolkit/EditableComboBox.h"
#include "ui_toolkit/layout/Section.h"

namespace tavrel
{

/** The drop-down of an EditableComboBox: a list of the box's items with an "add" and a "delete"
    toggle button under it. In normal mode a click on a row picks that item; "add" opens a text
    field under the rows whose text becomes a new item (on Return or a second "add"); "delete"
    shows a delete button on each row whose item is not protected, and a click on one deletes that
    item. Each of these ends the menu with the index to select (-1 for none): the menu leaves its
    modal state with it (exitModalState), and its owner deletes it. Escape, a press outside the
    menu and the combo box, a press on the combo box (asynchronously) and the keyboard focus moving
    to a component outside the menu end it with -1.

    The frame and each row are laid out with layout markup. The menu is named "menu" (the combo
    box look-and-feel finds the open menu by this name). It reads its sizes and its drawing from
    the combo box's look-and-feel. It listens to every mouse press on the desktop while it exists.

    The combo box and its listener array must outlive the menu. Message thread only.
*/
class EditablePopupMenu : public juce::Component,
                          public juce::Button::Listener,
                          public juce::TextEditor::Listener,
                          public juce::FocusChangeListener
{
public:
    enum Mode
    {
        normalMode = 0,
        addingMode = 1,
        deletingMode = 2
    };

    /** The command message that ends the menu with -1 (posted, so the press that caused it ends
        first). */
    static constexpr int closeCommandId = 259689579;

    class ItemComponent;

    EditablePopupMenu (EditableComboBox& comboBoxToServe, ListenerArray<EditableComboBox::Listener>& listenersToTell);
    ~EditablePopupMenu() override;

    int getMode() const noexcept         { return mode; }
    int getButtonHeight() const noexcept { return buttonHeight; }
    /** The look-and-feel's ideal item height for a standard height of the combo box's height - 2. */
    int getRowHeight() const;

    EditableComboBox& getComboBox() const noexcept   { return comboBox; }
    juce::DrawableButton& getAddButton() noexcept    { return addButton; }
    juce::DrawableButton& getDeleteButton() noexcept { return deleteButton; }
    juce::TextEditor& getEditor() noexcept           { return editor; }
    juce::Viewport& getViewport() noexcept           { return viewport; }
    Layout::Section& getRootSection() noexcept       { return root; }
    Layout::Section& getItemsRoot() noexcept         { return itemsRoot; }

    /** The row of an item index, or null. */
    ItemComponent* getRow (int index) const;
    int getNumRows() const noexcept { return (int) rows.size(); }

    /** Ends adding (mode 1 only): with keep and a non-empty text the text becomes the last item
        (its ID one above the largest), the combo box's listeners hear of it and the menu ends with
        its index; otherwise the text field goes and the menu returns to normal mode. */
    void commitNewItem (bool keep);

    /** In delete mode only: with -1 returns to normal mode; with an item index deletes that item,
        renumbers the items 1, 2, 3 ..., moves the protected indices above it down by one, tells the
        combo box's listeners and ends the menu with the new index of the selected item (-1 when it
        was the deleted one). */
    void leaveDeleteMode (int itemIndex);

    /** A row was clicked: in normal mode ends the menu with that index. */
    void itemClicked (int itemIndex);
    /** A row's delete button was clicked: in delete mode deletes that item. */
    void itemDeleteClicked (int itemIndex);

    //==============================================================================
    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void handleCommandMessage (int commandId) override;
    /** Also called for every press on the desktop: closes the menu for presses outside it. */
    void mouseDown (const juce::MouseEvent& e) override;

    void buttonClicked (juce::Button* button) override;
    void textEditorReturnKeyPressed (juce::TextEditor& e) override;
    void globalFocusChanged (juce::Component* focusedComponent) override;

private:
    void buildRows();
    void enterAddMode();
    void enterDeleteMode();
    void showDeleteButtons (bool show);
    void updateContentSize (int height);

    EditableComboBox& comboBox;
    ListenerArray<EditableComboBox::Listener>& listeners;

    Layout::Section root { "root" };
    juce::Component container;
    Layout::Section itemsRoot { "itemsRoot" };
    juce::Viewport viewport;
    juce::Component content;
    juce::DrawableButton addButton { "add", juce::DrawableButton::ImageStretched };
    juce::DrawableButton deleteButton { "delete", juce::DrawableButton::ImageStretched };
    juce::TextEditor editor;
    int mode = normalMode;
    const int buttonHeight = 21;

    // The rows, owned by their sections under itemsRoot.
    std::vector<ItemComponent*> rows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditablePopupMenu)
};

/** One row of the menu: the item's text and, in delete mode, a delete button on the right. */
class EditablePopupMenu::ItemComponent : public juce::Component,
                                         public juce::Button::Listener
{
public:
    ItemComponent (EditablePopupMenu& owner, int itemIndex, bool isDeletable);
    ~ItemComponent() override;

    int getItemIndex() const noexcept { return index; }
    bool isDeletable() const noexcept { return deletable; }
    EditablePopupMenu& getMenu() const noexcept { return menu; }
    juce::Component& getLabel() noexcept { return label; }
    juce::DrawableButton& getDeleteButton() noexcept { return deleteButton; }
    Layout::Section& getRootSection() noexcept { return root; }

    /** Shows or collapses the delete button and lays the row out again. */
    void setDeleteButtonShown (bool shown);

    void resized() override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void buttonClicked (juce::Button*) override;

    /** The item's text as the row draws it. */
    class ItemLabel : public juce::Component
    {
    public:
        explicit ItemLabel (ItemComponent& ownerRow) : row (ownerRow) {}

        /** The item's text, centred with an ellipsis, in the combo box font at height 14 (bold for
            the selected item). In delete mode a deletable row has no background and a line through
            its text, which turns to colour 0xfedcba0 while hovered; otherwise a row hovered in
            normal mode has the highlighted background, and the selected item the highlighted
            text colour. */
        void paint (juce::Graphics& g) override;
        void mouseUp (const juce::MouseEvent& e) override;

    private:
        ItemComponent& row;
    };

private:
    EditablePopupMenu& menu;
    const int index;
    const bool deletable;
    ItemLabel label { *this };
    juce::DrawableButton deleteButton { "delete", juce::DrawableButton::ImageStretched };
    juce::Component container;
    Layout::Section root { "root" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ItemComponent)
};

} // namespace tavrel
