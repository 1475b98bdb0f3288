/*
 * Builds an IconButton's images from its SVG texts, recolours them from the look-and-feel and adds
 * shadows. It then chooses which DrawableButton image slots the optional second image fills, and
 * places the image box by justification and scale. Images are rebuilt on every parent or
 * look-and-feel change. The first parent change also attaches the hover and disabled transparency
 * effect, which later calls leave as it is.
 */
#include "ui_toolkit/IconButton.h"

#include "ui_toolkit/DrawableFills.h"
#include "ui_toolkit/HoverEffect.h"

namespace tavrel
{

namespace
{
    constexpr float hoverAndDisabledOpacity = 0.7f;

    // Cuts toward zero: 7.5 becomes 7 and -7.5 becomes -7.
    float truncated (float value)
    {
        return (float) (int) value;
    }
} // namespace

IconButton::IconButton (const Properties& propertiesToUse)
    : juce::DrawableButton (propertiesToUse.name, juce::DrawableButton::ImageFitted),
      properties (propertiesToUse)
{
    // Transparent backgrounds, both off and toggled on, so that only the icon is drawn.
    setColour (juce::DrawableButton::backgroundColourId, juce::Colour (0x00000000));
    setColour (juce::DrawableButton::backgroundOnColourId, juce::Colour (0x00000000));
}

IconButton::~IconButton() = default;

void IconButton::parentHierarchyChanged()
{
    // findColour searches up through the parents, so rebuilding here picks up colours set on the
    // new parents.
    updateImages();
    addHoverAndDisableStateEffect (*this, hoverAndDisabledOpacity);

    // The base registers the button's keyboard shortcuts with its new top-level component.
    juce::DrawableButton::parentHierarchyChanged();
}

void IconButton::lookAndFeelChanged()
{
    updateImages();
}

std::unique_ptr<juce::Drawable> IconButton::createImage (const char* svg, int colourId) const
{
    if (svg == nullptr)
        return {};

    const auto xml = juce::XmlDocument::parse (juce::String::fromUTF8 (svg));

    if (xml == nullptr)
        return {};

    auto image = juce::Drawable::createFromSVG (*xml);

    if (image == nullptr)
        return {};

    if (colourId >= 0)
        setDrawableFill (*image, findColour (colourId, true));

    addBlurredShadows (*image, properties.shadow);
    return image;
}

void IconButton::updateImages()
{
    const auto normal = createImage (properties.svg, properties.colourId);

    if (normal == nullptr)
        return;

    const auto second = createImage (properties.svgOn, properties.colourIdOn);

    // setImages stores copies of the drawables, so the local images can be destroyed on return.
    if (second == nullptr)
        setImages (normal.get());
    else if (! properties.onImageIsHoverImage)
        setImages (normal.get(), nullptr, nullptr, nullptr, second.get());
    else
        setImages (normal.get(), second.get(), second.get());
}

juce::Rectangle<float> IconButton::getImageBounds() const
{
    auto* image = getCurrentImage();

    if (image == nullptr)
        return juce::DrawableButton::getImageBounds();

    return computeImageBounds (image->getDrawableBounds(), getWidth(), getHeight(), getEdgeIndent(),
                               properties.imageJustification, properties.imageScale);
}

juce::Rectangle<float> IconButton::computeImageBounds (juce::Rectangle<float> b, int width, int height, int edgeIndent,
                                                       juce::Justification justification, float imageScale)
{
    const auto i = (float) edgeIndent;
    const auto innerW = (float) juce::jmax (0, width - 2 * edgeIndent);
    const auto innerH = (float) juce::jmax (0, height - 2 * edgeIndent);
    // d is the growth on each side. For example, imageScale 1.5 gives d = 0.25, so a 20-wide box
    // at x 0 becomes 30 wide at x -5 with the same centre.
    const auto d = (imageScale - 1.0f) / 2.0f;

    const juce::Rectangle<float> s (b.getX() - b.getWidth() * d,
                                    b.getY() - b.getHeight() * d,
                                    juce::jmax (0.0f, b.getWidth() * imageScale),
                                    juce::jmax (0.0f, b.getHeight() * imageScale));

    // For example, width 40, indent 2 and a scaled box 30 wide at x -5 give innerW 36 and centreDx
    // = trunc(2 + 18 - 10) = 10. The box then spans 5 to 35.
    const auto centreDx = truncated (i + innerW / 2.0f - s.getCentreX());
    const auto centreDy = truncated (i + innerH / 2.0f - s.getCentreY());
    // The corner offsets align the unscaled box b and are not truncated, but they are still
    // applied to the scaled box s.
    const auto leftDx   = i - b.getX();
    const auto rightDx  = i + innerW - b.getRight();
    const auto topDy    = i - b.getY();
    const auto bottomDy = i + innerH - b.getBottom();

    float dx = 0.0f, dy = 0.0f;

    // Flags must match exactly. Any combination not listed, such as centredTop, leaves dx and dy
    // at 0.
    switch (justification.getFlags())
    {
        case juce::Justification::centred:      dx = centreDx; dy = centreDy; break;
        case juce::Justification::centredLeft:  dx = truncated (i - s.getX()); dy = centreDy; break;
        case juce::Justification::centredRight: dx = truncated (i + innerW - s.getRight()); dy = centreDy; break;
        case juce::Justification::topLeft:      dx = leftDx;  dy = topDy; break;
        case juce::Justification::topRight:     dx = rightDx; dy = topDy; break;
        case juce::Justification::bottomLeft:   dx = leftDx;  dy = bottomDy; break;
        case juce::Justification::bottomRight:  dx = rightDx; dy = bottomDy; break;
        default: break;
    }

    return s.translated (dx, dy);
}

} // namespace tavrel
