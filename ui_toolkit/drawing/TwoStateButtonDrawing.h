#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Drawing for two-state buttons whose whole look comes from the button itself, so any button can be
    styled per instance without a look-and-feel of its own:

    - colours by the IDs below, each looked up on the button and then on its look-and-feel with
      findFirstDefinedColour: an off-state ID falls back to the on-state ID and then to the general
      ID; every colour is drawn at half its brightness while the button (or a parent) is disabled;
    - corner radius, shadow width, font and the texts of the two states from the button's component
      properties (tvl::roundedOutlineCornerRadiusInPx, tvl::ShadowWidthInPxId, tvl::FontNameId,
      tvl::FontTypefaceNameId, tvl::OnTextId, tvl::OffTextId).

    Both functions draw into the button's local coordinates. Message thread only.
*/
namespace tavrel
{

enum TwoStateButtonColourIds
{
    twoStateTextColourId              = 0x200000,
    twoStateFillColourId              = 0x200001,
    twoStateOutlineColourId           = 0x200002,
    twoStateShadowColourId            = 0x200003,

    twoStateTextOnColourId            = 0x200100,
    twoStateFillOnColourId            = 0x200101,
    twoStateOutlineOnColourId         = 0x200102,
    twoStateOutlineOverOnColourId     = 0x200103,
    twoStateShadowOnColourId          = 0x200104,

    twoStateTextOffColourId           = 0x200105,
    twoStateFillOffColourId           = 0x200106,
    twoStateOutlineOffColourId        = 0x200107,
    twoStateOutlineOverOffColourId    = 0x200108,
    twoStateShadowOffColourId         = 0x200109,

    twoStateKnobOnColourId            = 0x200201,
    twoStateKnobOffColourId           = 0x200202
};

/** What a colour of a two-state button is for. */
enum class TwoStateButtonRole
{
    fill,             // default transparent white
    outline,          // default 0xff9c9c9c
    outlineMouseOver, // the outline while the mouse is over the button; default 0xff9c9c9c
    shadow,           // default 0xff171817
    knob,             // the switch's knob; default white
    text              // default white
};

/** The colour IDs tried for a role, in order, for a button that is on or off. */
juce::Array<int> getTwoStateButtonColourIds (TwoStateButtonRole role, bool on);

/** The colour a button draws a role in, for its toggle state and enablement. */
juce::Colour findTwoStateButtonColour (juce::Button& button, TwoStateButtonRole role);

/** The parts of a vertical switch of the given size. */
struct SwitchButtonLayout
{
    /** The track at the left, 0.4 times as wide as the switch is high (at most the whole width). */
    juce::Rectangle<float> track;
    /** The knob inside the track: at the top when on, at the bottom when off. */
    juce::Rectangle<float> knob;
    /** Whether the space right of the track is wider than the switch is high. */
    bool showsCaptions = false;
    /** The on-state caption's box (top) and the off-state caption's box (bottom). */
    juce::Rectangle<float> onCaption, offCaption;
};

SwitchButtonLayout computeSwitchButtonLayout (float width, float height, bool on);

/** A vertical switch: the track as a rounded box (corner radius, 1-pixel outline, shadow from the
    properties), the knob in the knob colour (corners 2 pixels tighter, not below 0), and, when
    there is room, both states' texts beside it as paths in the properties' font at half the
    switch's height. */
void drawSwitchButton (juce::Graphics& g, juce::Button& button);

/** A rounded box (outline in the mouse-over colour while the mouse is over the button itself) with
    the current state's text fitted on one line in the properties' font at half the button's height.
    Without a text for the current state only the box is drawn. */
void drawTextToggleButton (juce::Graphics& g, juce::Button& button);

} // namespace tavrel
