#pragma once

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "listeners/ListenerArray.h"

namespace tavrel
{

class EditablePopupMenu;

/** A juce::ComboBox whose drop-down is an EditablePopupMenu, in which the user can also add items
    (typed into the menu) and delete items, except those at the protected indices.

    The drop-down is a window of its own on the desktop, modal without taking the keyboard focus.
    It opens one message-loop turn after showPopup and closes asynchronously: no modal loop runs.
    When it closes with an item index, that item is selected (with an asynchronous change
    notification); -1 (Escape, a click elsewhere) leaves the selection alone.

    Message thread only.
*/
class EditableComboBox : public juce::ComboBox
{
public:
    /** Told about the drop-down and about the items the user edited. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The drop-down is about to open. */
        virtual void popupWillOpen (EditableComboBox&) {}
        /** The user added an item with this text (appended as the last item). */
        virtual void itemAdded (EditableComboBox&, juce::String /*text*/) {}
        /** The user deleted an item; the items have been renumbered 1, 2, 3 ... */
        virtual void itemDeleted (EditableComboBox&) {}
    };

    /** How the drop-down's buttons are drawn; a look-and-feel may implement these. The default
        bodies fill the button's local bounds with a flat colour: the add button blue when toggled
        on, the delete button red when toggled on (both grey otherwise), a row's delete button
        always red. */
    class LookAndFeelMethods
    {
    public:
        virtual void drawEditablePopupMenuAddButton (juce::Graphics& g, juce::Button& button);
        virtual void drawEditablePopupMenuDeleteButton (juce::Graphics& g, juce::Button& button);
        virtual void drawEditablePopupMenuItemDeleteButton (juce::Graphics& g, juce::Button& button);

    protected:
        ~LookAndFeelMethods() = default;
    };

    explicit EditableComboBox (const juce::String& componentName = {});
    ~EditableComboBox() override;

    /** The height of the combo box and its open drop-down together, in pixels; a negative value
        (the default) sizes the drop-down to its items and buttons. */
    void setPopupHeight (int newHeight) noexcept { popupHeight = newHeight; }
    int getPopupHeight() const noexcept          { return popupHeight; }

    /** Item indices (0-based) that the user cannot delete. The drop-down keeps them pointing at
        the same items when an item before them is deleted. */
    juce::Array<int>& getProtectedItemIndices() noexcept { return protectedItemIndices; }

    /** Listeners are not owned; a null or already present listener is ignored. They are told
        from the last added to the first. */
    void addListener (Listener* listener)      { listeners.add (listener); }
    void removeListener (Listener* listener)   { listeners.remove (listener); }
    ListenerArray<Listener>& getListeners() noexcept { return listeners; }

    /** Opens the drop-down on the next message-loop turn; does nothing while one is open or about
        to open. */
    void showPopup() override;

    /** The open drop-down, or null. */
    EditablePopupMenu* getPopup() const noexcept { return popup.get(); }

    /** The drop-down's height for this box with a given popup height, item count, row height and
        button height (see setPopupHeight); never below 0. */
    static int computePopupHeight (int popupHeightSetting, int comboBoxHeight, int numItems,
                                   int rowHeight, int buttonHeight) noexcept;

    /** The colours of the drop-down's flat default drawing (see LookAndFeelMethods). */
    enum DefaultColours : juce::uint32
    {
        defaultAddOnColour = 0xff0000ff,
        defaultOffColour = 0xff808080,
        defaultDeleteColour = 0xffff0000
    };

private:
    struct ShowPopupMessage;

    void openPopup();
    static void onPopupClosed (int result, juce::Component::SafePointer<EditableComboBox> box, int serial);

    int popupHeight = -1;
    juce::Array<int> protectedItemIndices;
    ListenerArray<Listener> listeners;
    std::unique_ptr<EditablePopupMenu> popup;

    // A posted opening not yet delivered; further showPopup calls post nothing meanwhile.
    bool popupPending = false;
    // Counts the drop-downs opened, so that the close of a replaced one cannot close its successor.
    int popupSerial = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditableComboBox)
};

} // namespace tavrel
