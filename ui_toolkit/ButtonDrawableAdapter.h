#pragma once

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui_toolkit/EditableComboBox.h"

namespace tavrel
{

/** A juce::Drawable that draws a button through one of EditableComboBox::LookAndFeelMethods of
    the look-and-feel in effect for the drawable (its own, else its nearest parent's, else the
    default one), so that a juce::DrawableButton can be drawn by its look-and-feel rather than by
    images. Under a look-and-feel without those methods their default bodies draw.

    The button is not owned: an adapter lives inside its button as one of the button's images,
    which the button deletes with itself. Message thread only.
*/
class ButtonDrawableAdapter : public juce::Drawable
{
public:
    enum class DrawMethod
    {
        addButton,        // drawEditablePopupMenuAddButton
        deleteButton,     // drawEditablePopupMenuDeleteButton
        itemDeleteButton  // drawEditablePopupMenuItemDeleteButton
    };

    ButtonDrawableAdapter (juce::Button& buttonToDraw, DrawMethod methodToUse);
    ~ButtonDrawableAdapter() override;

    juce::Button& getButton() const noexcept  { return button; }
    DrawMethod getDrawMethod() const noexcept { return drawMethod; }

    void paint (juce::Graphics& g) override;
    std::unique_ptr<juce::Drawable> createCopy() const override;
    /** Empty: the drawing has no outline of its own. */
    juce::Path getOutlineAsPath() const override;
    /** The button's local bounds, or (0, 0, 1, 1) while the button has no area. */
    juce::Rectangle<float> getDrawableBounds() const override;

    /** Follows the button's size: a drawable's area is fixed when it joins its parent, and the
        button may be sized afterwards. */
    void parentSizeChanged() override;

private:
    juce::Button& button;
    DrawMethod drawMethod;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ButtonDrawableAdapter)
};

/** Makes the button draw itself through drawMethod: an adapter becomes its normal, disabled and
    disabled-on image (the others are cleared), and its background colours become transparent. */
void setButtonDrawableAdapter (juce::DrawableButton& button, ButtonDrawableAdapter::DrawMethod drawMethod);

} // namespace tavrel
