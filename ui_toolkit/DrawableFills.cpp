/*
 * Builds and restyles drawables: parses SVG text into a drawable, recolours its shapes, and puts
 * shadow-only BlurredPath children behind its paths. Both restyling functions find their targets
 * through findPathsBelow, a ComponentSelector query for juce::DrawablePath components below the
 * root.
 */
#include "ui_toolkit/DrawableFills.h"

#include "ui_toolkit/ComponentSelector.h"

namespace tavrel
{

namespace
{
    juce::Array<juce::Component*> findPathsBelow (juce::Drawable& root)
    {
        return ComponentSelector ({ "**", typeToken (typeid (juce::DrawablePath)) }).select (&root);
    }

    juce::Path movedToOrigin (const juce::Path& path)
    {
        // The translation uses the rounded top-left, so the copy moves by whole pixels: bounds
        // starting at (12.6, 3.2) move by (-13, -3), leaving the top-left at (-0.4, 0.2) rather
        // than exactly at the origin.
        const auto bounds = path.getBounds();
        auto moved = path;
        moved.applyTransform (juce::AffineTransform::translation ((float) -juce::roundToInt (bounds.getX()),
                                                                  (float) -juce::roundToInt (bounds.getY())));
        return moved;
    }
} // namespace

std::unique_ptr<juce::Drawable> createDrawableFromSvg (const char* data, int size)
{
    // Null data or a size of 0 or less gives an empty pointer without any parsing.
    if (data == nullptr || size <= 0)
        return {};

    // The bytes are read as UTF-8; text that is not well-formed XML gives a null element, caught
    // below.
    const auto xml = juce::XmlDocument::parse (juce::String::fromUTF8 (data, size));

    if (xml == nullptr)
        return {};

    return juce::Drawable::createFromSVG (*xml);
}

void setDrawableFill (juce::Drawable& root, juce::Colour colour)
{
    juce::Array<juce::Component*> shapes;

    // The root is checked on its own because findPathsBelow is used to reach the shapes beneath
    // it.
    if (dynamic_cast<juce::DrawableShape*> (&root) != nullptr)
        shapes.add (&root);

    shapes.addArray (findPathsBelow (root));

    for (auto* component : shapes)
    {
        // The selector hands back plain components, so each one is cast again; anything that is
        // not a shape is skipped.
        if (auto* shape = dynamic_cast<juce::DrawableShape*> (component))
        {
            if (! shape->getFill().isInvisible())
                shape->setFill (juce::FillType (colour));

            if (! shape->getStrokeFill().isInvisible())
                shape->setStrokeFill (juce::FillType (colour));
        }
    }
}

void addBlurredShadows (juce::Drawable& root, const juce::DropShadow& shadow)
{
    // A shadow with zero alpha would paint nothing, so no children are added for it.
    if (shadow.colour.getAlpha() == 0)
        return;

    if (dynamic_cast<juce::DrawableComposite*> (&root) == nullptr)
        return;

    // The path list is taken once before the loop, and a BlurredPath is not a DrawablePath, so the
    // shadows added here never get shadows of their own.
    for (auto* component : findPathsBelow (root))
    {
        if (auto* drawablePath = dynamic_cast<juce::DrawablePath*> (component))
        {
            auto blurred = std::make_unique<BlurredPath> (drawablePath->getPath(), shadow);
            // addChildComponent leaves a child hidden, hence the explicit setVisible; index 0 puts
            // it behind the root's existing children, and release passes ownership to the root.
            blurred->setVisible (true);
            root.addChildComponent (blurred.release(), 0);
        }
    }
}

//==============================================================================
BlurredPath::BlurredPath (const juce::Path& outline, const juce::DropShadow& shadowToUse)
    : BlurredPath (outline, movedToOrigin (outline), shadowToUse)
{
}

// Both paths are stored as given, which lets createCopy reproduce the shadow's offset without
// moving the path again.
BlurredPath::BlurredPath (const juce::Path& outline, const juce::Path& shadowOutline, const juce::DropShadow& shadowToUse)
    : path (outline),
      shadowPath (shadowOutline),
      shadow (shadowToUse)
{
}

BlurredPath::~BlurredPath() = default;

void BlurredPath::paint (juce::Graphics& g)
{
    // Only the shadow is painted; the path itself is never filled or stroked.
    shadow.drawForPath (g, shadowPath);
}

std::unique_ptr<juce::Drawable> BlurredPath::createCopy() const
{
    return std::make_unique<BlurredPath> (path, shadowPath, shadow);
}

juce::Path BlurredPath::getOutlineAsPath() const
{
    // The outline is the original path, not the moved shadow path.
    return path;
}

juce::Rectangle<float> BlurredPath::getDrawableBounds() const
{
    // Bounds come from the original path, so fitDrawable places a BlurredPath by its shape rather
    // than by its shadow.
    return path.getBounds();
}

} // namespace tavrel
