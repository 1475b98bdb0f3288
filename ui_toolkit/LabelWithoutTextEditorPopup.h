#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavrel
{

/** A label whose text editor has no context menu (used as a slider's value text box). Message
    thread only. */
class LabelWithoutTextEditorPopup : public juce::Label
{
public:
    explicit LabelWithoutTextEditorPopup (const juce::String& componentName = {}, const juce::String& labelText = {});
    ~LabelWithoutTextEditorPopup() override;

protected:
    juce::TextEditor* createEditorComponent() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LabelWithoutTextEditorPopup)
};

} // namespace tavrel
