/*
 * Builds the logo from the embedded SVG, recolours its two named parts, and refits the drawable
 * each time the component is resized.
 */
#include "ui_toolkit/TavrelLogo.h"

#include "BreltResources.h"
#include "ui_toolkit/DrawableComponent.h"
#include "ui_toolkit/DrawableFills.h"

namespace tavrel
{

TavrelLogo::TavrelLogo (juce::FillType bubblesFill, juce::FillType letteringFill)
    : drawable (createDrawableFromSvg (BreltResources::TavrelLogo_svg, BreltResources::TavrelLogo_svgSize))
{
    // If parsing fails, the component stays empty; resized() checks for the same null.
    if (drawable == nullptr)
        return;

    // Only the drawable's direct children are searched by ID, and a part that is not found keeps
    // the SVG's own colour.
    if (auto* lettering = dynamic_cast<juce::Drawable*> (drawable->findChildWithID ("tavrel")))
        setDrawableFill (*lettering, letteringFill.colour);

    if (auto* bubbles = dynamic_cast<juce::Drawable*> (drawable->findChildWithID ("bubbles")))
        setDrawableFill (*bubbles, bubblesFill.colour);

    addAndMakeVisible (*drawable);
}

TavrelLogo::~TavrelLogo() = default;

void TavrelLogo::resized()
{
    if (drawable != nullptr)
        fitDrawable (*drawable, getWidth(), getHeight());
}

} // namespace tavrel
