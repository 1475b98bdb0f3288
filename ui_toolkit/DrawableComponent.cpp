/*
 * Shows one owned drawable in a component, refitting it through fitDrawable, which maps the
 * drawable's own bounds onto the local area with a centred uniform placement, whenever the
 * component resizes or the drawable is replaced.
 */
#include "ui_toolkit/DrawableComponent.h"

namespace tavrel
{

void fitDrawable (juce::Drawable& drawable, int width, int height)
{
    if (width <= 0 || height <= 0)
        return;

    drawable.setTransform (juce::RectanglePlacement (juce::RectanglePlacement::centred)
                               .getTransformToFit (drawable.getDrawableBounds(),
                                                   juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height)));
}

DrawableComponent::DrawableComponent (std::unique_ptr<juce::Drawable> drawableToUse)
{
    setDrawable (std::move (drawableToUse));
}

DrawableComponent::~DrawableComponent() = default;

void DrawableComponent::setDrawable (std::unique_ptr<juce::Drawable> newDrawable)
{
    drawable = std::move (newDrawable);

    if (drawable != nullptr)
    {
        addAndMakeVisible (*drawable);
        // Fits the new drawable at once, because a component that already has its size gets no
        // further resized call just for a drawable swap.
        resized();
    }
}

void DrawableComponent::resized()
{
    if (drawable != nullptr)
        fitDrawable (*drawable, getWidth(), getHeight());
}

} // namespace tavrel
