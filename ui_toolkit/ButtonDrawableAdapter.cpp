/*
 * Draws a juce::DrawableButton through its look-and-feel. Each paint finds
 * EditableComboBox::LookAndFeelMethods on the look-and-feel in effect and calls, for the
 * referenced button, the drawing method chosen at construction. setButtonDrawableAdapter installs
 * copies of one adapter as the button's images.
 */
#include "ui_toolkit/ButtonDrawableAdapter.h"

namespace tavrel
{

namespace
{
    // Inherits every method's default body, for look-and-feels that do not implement the
    // interface.
    struct DefaultDrawing final : public EditableComboBox::LookAndFeelMethods {};
}

ButtonDrawableAdapter::ButtonDrawableAdapter (juce::Button& buttonToDraw, DrawMethod methodToUse)
    : button (buttonToDraw), drawMethod (methodToUse)
{
}

ButtonDrawableAdapter::~ButtonDrawableAdapter() = default;

void ButtonDrawableAdapter::paint (juce::Graphics& g)
{
    DefaultDrawing defaults;
    auto* methods = dynamic_cast<EditableComboBox::LookAndFeelMethods*> (&getLookAndFeel());

    if (methods == nullptr)
        methods = &defaults;

    switch (drawMethod)
    {
        case DrawMethod::addButton:        methods->drawEditablePopupMenuAddButton (g, button); break;
        case DrawMethod::deleteButton:     methods->drawEditablePopupMenuDeleteButton (g, button); break;
        case DrawMethod::itemDeleteButton: methods->drawEditablePopupMenuItemDeleteButton (g, button); break;
    }
}

std::unique_ptr<juce::Drawable> ButtonDrawableAdapter::createCopy() const
{
    return std::make_unique<ButtonDrawableAdapter> (button, drawMethod);
}

juce::Path ButtonDrawableAdapter::getOutlineAsPath() const
{
    return {};
}

juce::Rectangle<float> ButtonDrawableAdapter::getDrawableBounds() const
{
    // A zero-sized button still gets a 1 × 1 area, so the bounds are never empty.
    if (button.getWidth() > 0 && button.getHeight() > 0)
        return button.getLocalBounds().toFloat();

    return { 0.0f, 0.0f, 1.0f, 1.0f };
}

void ButtonDrawableAdapter::parentSizeChanged()
{
    setBoundsToEnclose (getDrawableBounds());
}

void setButtonDrawableAdapter (juce::DrawableButton& button, ButtonDrawableAdapter::DrawMethod drawMethod)
{
    // The local adapter serves only as a model: juce::DrawableButton::setImages stores copies made
    // with createCopy(), and these copies keep the same button and method.
    const ButtonDrawableAdapter adapter (button, drawMethod);
    button.setImages (&adapter, nullptr, nullptr, &adapter, nullptr, nullptr, nullptr, &adapter);
    button.setColour (juce::DrawableButton::backgroundColourId, juce::Colours::transparentBlack);
    button.setColour (juce::DrawableButton::backgroundOnColourId, juce::Colours::transparentBlack);
}

} // namespace tavrel
