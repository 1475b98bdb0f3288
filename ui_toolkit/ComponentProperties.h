#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Keys of a component's property set (juce::Component::getProperties()) with which a single
    component can change how the toolkit's drawing code draws it, without a look-and-feel of its
    own. The drawing code reads them with defaults: an absent text is empty, an absent number 0.
*/
namespace tvl
{
    /** Text: the typeface name of the component's text. */
    extern const juce::Identifier FontNameId;
    /** Text: the typeface style of the component's text. */
    extern const juce::Identifier FontTypefaceNameId;
    /** Number: the corner radius of the component's outline, in pixels. */
    extern const juce::Identifier roundedOutlineCornerRadiusInPx;
    /** Number: the width of the component's shadow, in pixels. */
    extern const juce::Identifier ShadowWidthInPxId;
    /** Text: what a two-state button shows while it is on. */
    extern const juce::Identifier OnTextId;
    /** Text: what a two-state button shows while it is off. */
    extern const juce::Identifier OffTextId;
}

namespace tavrel
{

/** The two-state button drawing's own copies of the on and off text keys. They are defined next to
    the keys they copy, so they are always initialised after them. */
namespace TwoStateButtonKeys
{
    extern const juce::Identifier onText;
    extern const juce::Identifier offText;
}

/** The first colour that a component or its look-and-feel defines among a list of colour IDs.

    The IDs are tried in order; for each, a colour set on the component itself wins (parents are not
    consulted), then a colour registered under that ID in the look-and-feel in effect for the
    component. When no ID is defined anywhere, or the component no longer exists, the result is
    the fallback. Message thread only.
*/
juce::Colour findFirstDefinedColour (const juce::Component::SafePointer<juce::Component>& component,
                                     const juce::Array<int>& colourIds, juce::Colour fallback);

} // namespace tavrel
