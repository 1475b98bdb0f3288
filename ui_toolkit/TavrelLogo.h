#pragma once

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavrel
{

/** The maker's logo, scaled uniformly to fit the component and centred on its ink. Its word mark
    ("tavrel") and graphic mark ("bubbles") take the colours of the given fills (only the colour of
    each fill is used). Message thread only. */
class TavrelLogo : public juce::Component
{
public:
    TavrelLogo (juce::FillType bubblesFill, juce::FillType letteringFill);
    ~TavrelLogo() override;

    void resized() override;

    /** The parsed logo, or null if it failed to parse. */
    const juce::Drawable* getDrawable() const noexcept { return drawable.get(); }

private:
    std::unique_ptr<juce::Drawable> drawable;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TavrelLogo)
};

} // namespace tavrel
