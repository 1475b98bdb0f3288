#include "ui_toolkit/ComponentProperties.h"

namespace tvl
{
    const juce::Identifier FontNameId ("tvl::FontNameId");
    const juce::Identifier FontTypefaceNameId ("tvl::FontTypefaceNameId");
    const juce::Identifier roundedOutlineCornerRadiusInPx ("tvl::roundedOutlineCornerRadiusInPx");
    const juce::Identifier ShadowWidthInPxId ("tvl::ShadowWidthInPxId");
    const juce::Identifier OnTextId ("tvl::OnTextId");
    const juce::Identifier OffTextId ("tvl::OffTextId");
}

namespace tavrel
{

// Copies of constants in another translation unit could be initialised before their sources;
// here the order of definition is the order of initialisation.
namespace TwoStateButtonKeys
{
    const juce::Identifier onText (tvl::OnTextId);
    const juce::Identifier offText (tvl::OffTextId);
}

juce::Colour findFirstDefinedColour (const juce::Component::SafePointer<juce::Component>& component,
                                     const juce::Array<int>& colourIds, juce::Colour fallback)
{
    auto* c = component.getComponent();

    if (c == nullptr)
        return fallback;

    for (const auto id : colourIds)
    {
        if (c->isColourSpecified (id))
            return c->findColour (id, false);

        auto& lookAndFeel = c->getLookAndFeel();

        if (lookAndFeel.isColourSpecified (id))
            return lookAndFeel.findColour (id);
    }

    return fallback;
}

} // namespace tavrel
