/*
 * A label whose text editor, created when editing starts, has its context menu switched off.
 */
#include "ui_toolkit/LabelWithoutTextEditorPopup.h"

namespace tavrel
{

LabelWithoutTextEditorPopup::LabelWithoutTextEditorPopup (const juce::String& componentName, const juce::String& labelText)
    : juce::Label (componentName, labelText)
{
}

LabelWithoutTextEditorPopup::~LabelWithoutTextEditorPopup() = default;

juce::TextEditor* LabelWithoutTextEditorPopup::createEditorComponent()
{
    auto* editor = juce::Label::createEditorComponent();
    // The base class builds the editor; only its popup menu is changed before the label takes it.
    editor->setPopupMenuEnabled (false);
    return editor;
}

} // namespace tavrel
