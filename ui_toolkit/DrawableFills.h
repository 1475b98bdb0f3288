#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavrel
{

/** Parses an SVG text of size bytes into a drawable; null when the text is not an SVG document. */
std::unique_ptr<juce::Drawable> createDrawableFromSvg (const char* data, int size);

/** Gives every visible fill and every visible stroke of a drawable one colour: the root itself if it
    is a shape, and every juce::DrawablePath at any depth below it (as juce::Drawable::createFromSVG
    builds them). Invisible fills and strokes stay invisible, so an outline-only icon stays
    outline-only; text, images and BlurredPath shadows are left alone. Message thread only.
*/
void setDrawableFill (juce::Drawable& root, juce::Colour colour);

/** Puts a blurred shadow behind every juce::DrawablePath below a composite root: one BlurredPath per
    path, inserted at z-order 0 (the last one made lies rearmost) and owned by the root. Does nothing
    when the shadow is fully transparent, or when the root is not a juce::DrawableComposite (only a
    composite owns its children). Message thread only.
*/
void addBlurredShadows (juce::Drawable& root, const juce::DropShadow& shadow);

/** A drawable that paints only the drop shadow of a path.

    The shadow is drawn for a copy of the path moved so that its bounding box's top-left corner
    (rounded) lies on the component's origin; the drawable's bounds are the path's own, so a shadow
    reaching outside them is clipped there.
*/
class BlurredPath : public juce::Drawable
{
public:
    BlurredPath (const juce::Path& path, const juce::DropShadow& shadow);
    BlurredPath (const juce::Path& path, const juce::Path& shadowPath, const juce::DropShadow& shadow);
    ~BlurredPath() override;

    void paint (juce::Graphics& g) override;
    std::unique_ptr<juce::Drawable> createCopy() const override;
    juce::Path getOutlineAsPath() const override;
    juce::Rectangle<float> getDrawableBounds() const override;

    const juce::Path& getShadowPath() const noexcept { return shadowPath; }
    const juce::DropShadow& getShadow() const noexcept { return shadow; }

private:
    juce::Path path;
    juce::Path shadowPath;
    juce::DropShadow shadow;

    JUCE_LEAK_DETECTOR (BlurredPath)
};

} // namespace tavrel
