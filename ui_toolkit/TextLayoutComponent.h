#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavrel
{

/** A component that holds a text layout for whoever draws or measures it. It draws nothing itself.
    Message thread only. */
class TextLayoutComponent : public juce::Component
{
public:
    TextLayoutComponent();
    ~TextLayoutComponent() override;

    /** Keeps a copy of layout: its width, height, justification and all its lines. */
    void setTextLayout (const juce::TextLayout& layout);
    const juce::TextLayout& getTextLayout() const noexcept { return textLayout; }

private:
    juce::TextLayout textLayout;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextLayoutComponent)
};

} // namespace tavrel
