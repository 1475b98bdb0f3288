#pragma once

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavrel
{

/** Sets the drawable's transform so that its drawable bounds fit (0, 0, width, height), scaled
    uniformly and centred. Nothing changes when width or height is 0 or less, so a component that
    shrinks to nothing keeps the drawable's last placement. */
void fitDrawable (juce::Drawable& drawable, int width, int height);

/** A component that shows one drawable, scaled uniformly to fit it and centred. Owns the drawable.
    Message thread only. */
class DrawableComponent : public juce::Component
{
public:
    explicit DrawableComponent (std::unique_ptr<juce::Drawable> drawable = nullptr);
    ~DrawableComponent() override;

    /** Replaces the drawable (the old one is deleted); null leaves the component empty. */
    void setDrawable (std::unique_ptr<juce::Drawable> newDrawable);
    juce::Drawable* getDrawable() const noexcept { return drawable.get(); }

    void resized() override;

private:
    std::unique_ptr<juce::Drawable> drawable;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DrawableComponent)
};

} // namespace tavrel
