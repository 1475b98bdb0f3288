/*
 * Runs the drop-down's life: showPopup posts a ShowPopupMessage, whose delivery calls openPopup to
 * build an EditablePopupMenu as a temporary desktop window in a non-blocking modal state. When the
 * menu leaves that state, the static onPopupClosed drops it and turns the returned item index into
 * a selection. popupPending stops a second post before the first arrives, and popupSerial lets a
 * close callback tell whether its menu is still the current one. The default look-and-feel bodies
 * draw the menu's buttons as flat rectangles.
 */
#include "ui_toolkit/EditableComboBox.h"

#include "ui_toolkit/EditablePopupMenu.h"

namespace tavrel
{

//==============================================================================
void EditableComboBox::LookAndFeelMethods::drawEditablePopupMenuAddButton (juce::Graphics& g, juce::Button& button)
{
    g.setColour (juce::Colour (button.getToggleState() ? defaultAddOnColour : defaultOffColour));
    g.fillRect (button.getLocalBounds());
}

void EditableComboBox::LookAndFeelMethods::drawEditablePopupMenuDeleteButton (juce::Graphics& g, juce::Button& button)
{
    g.setColour (juce::Colour (button.getToggleState() ? defaultDeleteColour : defaultOffColour));
    g.fillRect (button.getLocalBounds());
}

void EditableComboBox::LookAndFeelMethods::drawEditablePopupMenuItemDeleteButton (juce::Graphics& g, juce::Button& button)
{
    // Unlike the other two buttons, a row's delete button ignores its toggle state.
    g.setColour (juce::Colour (defaultDeleteColour));
    g.fillRect (button.getLocalBounds());
}

//==============================================================================
/** Opens the drop-down of a combo box that still exists when the message arrives. */
struct EditableComboBox::ShowPopupMessage final : public juce::MessageManager::MessageBase
{
    explicit ShowPopupMessage (EditableComboBox& boxToOpen) : box (&boxToOpen) {}

    void messageCallback() override
    {
        // The SafePointer is null when the box was deleted after posting, so a late message does
        // nothing.
        if (auto* b = box.getComponent())
            b->openPopup();
    }

    juce::Component::SafePointer<EditableComboBox> box;
};

EditableComboBox::EditableComboBox (const juce::String& componentName)
    : juce::ComboBox (componentName)
{
}

EditableComboBox::~EditableComboBox()
{
    // The drop-down refers to this box; it goes first.
    popup.reset();
}

void EditableComboBox::showPopup()
{
    // popupPending is cleared only when the posted message is delivered, in openPopup.
    if (popup != nullptr || popupPending)
        return;

    popupPending = true;
    (new ShowPopupMessage (*this))->post();
}

int EditableComboBox::computePopupHeight (int popupHeightSetting, int comboBoxHeight, int numItems,
                                          int rowHeight, int buttonHeight) noexcept
{
    // With the default -1, 4 items, 20-pixel rows and 24-pixel buttons: 4 * 20 + 24 + 5 = 109.
    // With a setting of 200 and a 24-pixel box: 176, the box's own height taken off because the
    // setting covers both.
    const auto height = popupHeightSetting < 0 ? numItems * rowHeight + buttonHeight + 5
                                               : popupHeightSetting - comboBoxHeight;
    // A setting below the box's height would give a negative height, so it is clamped to 0.
    return juce::jmax (0, height);
}

void EditableComboBox::openPopup()
{
    popupPending = false;

    // Listeners are told before the menu is built, and the menu reads the box's items as it is
    // constructed, so items a listener adds here get rows.
    listeners.call ([this] (Listener& l) { l.popupWillOpen (*this); });

    // Any old menu is destroyed before its successor is made; the serial check in onPopupClosed
    // keeps its late close from touching the new one.
    popup.reset();
    popup = std::make_unique<EditablePopupMenu> (*this, listeners);
    // The serial captured here travels in the close callback and is compared there with the box's
    // current count.
    const auto serial = ++popupSerial;

    auto& lookAndFeel = getLookAndFeel();
    // The menu itself takes no keyboard focus, neither on opening nor on a click; only the add
    // editor grabs focus, on purpose.
    popup->setWantsKeyboardFocus (false);
    popup->setMouseClickGrabsKeyboardFocus (false);
    popup->setAlwaysOnTop (true);
    popup->setLookAndFeel (&lookAndFeel);

    const auto backgroundId = juce::PopupMenu::backgroundColourId;
    // Opaque unless the look-and-feel specifies a popup background colour that is not opaque; an
    // unspecified colour counts as opaque.
    popup->setOpaque (! lookAndFeel.isColourSpecified (backgroundId) || lookAndFeel.findColour (backgroundId).isOpaque());

    const auto height = computePopupHeight (popupHeight, getHeight(), getNumItems(),
                                            popup->getRowHeight(), popup->getButtonHeight());
    const auto position = getScreenPosition();
    // Placed directly below the box in screen coordinates, as wide as the box.
    popup->setBounds (position.x, position.y + getHeight(), getWidth(), height);

    // windowIsTemporary is added to the look-and-feel's menu window flags for the menu's own
    // desktop window.
    popup->addToDesktop (lookAndFeel.getMenuWindowFlags() | juce::ComponentPeer::windowIsTemporary);
    popup->setVisible (true);
    // enterModalState returns at once: no focus taken, the callback receives the value given to
    // exitModalState, and the final false keeps the modal manager from deleting the menu, which
    // popup owns.
    popup->enterModalState (false,
                            juce::ModalCallbackFunction::create ([box = juce::Component::SafePointer<EditableComboBox> (this), serial] (int result)
                                                                 {
                                                                     onPopupClosed (result, box, serial);
                                                                 }),
                            false);
    popup->toFront (false);
    popup->toFront (true);
}

void EditableComboBox::onPopupClosed (int result, juce::Component::SafePointer<EditableComboBox> box, int serial)
{
    // A drop-down that was replaced reports its end too, after its successor has opened.
    if (box == nullptr || serial != box->popupSerial)
        return;

    box->popup.reset();
    box->hidePopup();

    // -1 means dismissed; any other index is turned into that item's ID because setSelectedId
    // works by ID, e.g. index 2 selects whatever ID the third item carries.
    if (result >= 0)
        box->setSelectedId (box->getItemId (result), juce::sendNotificationAsync);
}

} // namespace tavrel
