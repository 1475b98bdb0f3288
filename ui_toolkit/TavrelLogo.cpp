#include "ui_toolkit/TavrelLogo.h"

#include "BreltResources.h"
#include "ui_toolkit/DrawableFills.h"

namespace tavrel
{

TavrelLogo::TavrelLogo (juce::FillType bubblesFill, juce::FillType letteringFill)
    : drawable (createDrawableFromSvg (BreltResources::TavrelLogo_svg, BreltResources::TavrelLogo_svgSize))
{
    if (drawable == nullptr)
        return;

    if (auto* lettering = dynamic_cast<juce::Drawable*> (drawable->findChildWithID ("tavrel")))
        setDrawableFill (*lettering, letteringFill.colour);

    if (auto* bubbles = dynamic_cast<juce::Drawable*> (drawable->findChildWithID ("bubbles")))
        setDrawableFill (*bubbles, bubblesFill.colour);

    addAndMakeVisible (*drawable);
}

TavrelLogo::~TavrelLogo() = default;

void TavrelLogo::resized()
{
    if (drawable == nullptr || getWidth() <= 0 || getHeight() <= 0)
        return;

    drawable->setTransform (juce::RectanglePlacement (juce::RectanglePlacement::centred)
                                .getTransformToFit (drawable->getDrawableBounds(),
                                                    juce::Rectangle<float> (0.0f, 0.0f, (float) getWidth(), (float) getHeight())));
}

} // namespace tavrel
