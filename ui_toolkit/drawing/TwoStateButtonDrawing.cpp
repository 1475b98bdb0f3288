/*
 * Draws two kinds of two-state button, a vertical switch and a text toggle, from the button's
 * properties and colours. Each draw function reads corner radius, shadow width, font and captions
 * from the button's property set through Appearance, gets each part's colour from
 * findTwoStateButtonColour, and places the parts with computeSwitchButtonLayout or the button's
 * bounds before handing boxes to DrawHelpers. Colours are looked up through an ordered list of
 * colour ids for each role and toggle state, fall back to a fixed default per role, and are drawn
 * at half brightness while the button is disabled.
 */
#include "ui_toolkit/drawing/TwoStateButtonDrawing.h"

#include "ui_toolkit/ComponentProperties.h"
#include "ui_toolkit/drawing/DrawHelpers.h"

namespace tavrel
{

// Ids are listed in lookup order: the state's own id, then for the off state the on id, then the
// role's generic id. An off button with only the fill-on colour set therefore uses it. The knob
// has no generic id.
juce::Array<int> getTwoStateButtonColourIds (TwoStateButtonRole role, bool on)
{
    switch (role)
    {
        case TwoStateButtonRole::fill:
            return on ? juce::Array<int> { twoStateFillOnColourId, twoStateFillColourId }
                      : juce::Array<int> { twoStateFillOffColourId, twoStateFillOnColourId, twoStateFillColourId };
        case TwoStateButtonRole::outline:
            return on ? juce::Array<int> { twoStateOutlineOnColourId, twoStateOutlineColourId }
                      : juce::Array<int> { twoStateOutlineOffColourId, twoStateOutlineOnColourId, twoStateOutlineColourId };
        case TwoStateButtonRole::outlineMouseOver:
            // The mouse-over outline falls back to the plain outline ids of the same state.
            return on ? juce::Array<int> { twoStateOutlineOverOnColourId, twoStateOutlineOnColourId, twoStateOutlineColourId }
                      : juce::Array<int> { twoStateOutlineOverOffColourId, twoStateOutlineOffColourId,
                                           twoStateOutlineOnColourId, twoStateOutlineColourId };
        case TwoStateButtonRole::shadow:
            return on ? juce::Array<int> { twoStateShadowOnColourId, twoStateShadowColourId }
                      : juce::Array<int> { twoStateShadowOffColourId, twoStateShadowOnColourId, twoStateShadowColourId };
        case TwoStateButtonRole::knob:
            return on ? juce::Array<int> { twoStateKnobOnColourId }
                      : juce::Array<int> { twoStateKnobOffColourId, twoStateKnobOnColourId };
        case TwoStateButtonRole::text:
            return on ? juce::Array<int> { twoStateTextOnColourId, twoStateTextColourId }
                      : juce::Array<int> { twoStateTextOffColourId, twoStateTextOnColourId, twoStateTextColourId };
    }

    // Reached only for a value outside the enumerators; the empty list leaves the role default.
    return {};
}

namespace
{
    juce::Colour getDefaultColour (TwoStateButtonRole role)
    {
        switch (role)
        {
            // Alpha 0, so by default a button has no visible fill.
            case TwoStateButtonRole::fill:             return juce::Colour (0x00ffffff);
            case TwoStateButtonRole::outline:
            case TwoStateButtonRole::outlineMouseOver: return juce::Colour (0xff9c9c9c);
            case TwoStateButtonRole::shadow:           return juce::Colour (0xff171817);
            case TwoStateButtonRole::knob:
            case TwoStateButtonRole::text:             return juce::Colours::white;
        }

        return {};
    }

    // What the button's properties say about its look.
    struct Appearance
    {
        explicit Appearance (juce::Button& button)
        {
            const auto& properties = button.getProperties();
            // The property is converted through int, so a fractional radius is truncated and a
            // missing one gives 0.
            cornerRadius = (float) (int) properties[tvl::roundedOutlineCornerRadiusInPx];
            shadowWidth = (float) (int) properties[tvl::ShadowWidthInPxId];
            typefaceName = properties[tvl::FontNameId].toString();
            typefaceStyle = properties[tvl::FontTypefaceNameId].toString();
            onText = properties[TwoStateButtonKeys::onText].toString();
            offText = properties[TwoStateButtonKeys::offText].toString();
        }

        juce::Font font (float height) const { return juce::Font (typefaceName, typefaceStyle, height); }

        float cornerRadius = 0.0f, shadowWidth = 0.0f;
        juce::String typefaceName, typefaceStyle, onText, offText;
    };

    constexpr float outlineThickness = 1.0f;
}

juce::Colour findTwoStateButtonColour (juce::Button& button, TwoStateButtonRole role)
{
    // The ordered id list and the role's default go to findFirstDefinedColour, which picks the
    // colour.
    const auto colour = findFirstDefinedColour (&button, getTwoStateButtonColourIds (role, button.getToggleState()),
                                                getDefaultColour (role));
    // A disabled button keeps its hues but is drawn at half brightness.
    return colour.withMultipliedBrightness (button.isEnabled() ? 1.0f : 0.5f);
}

SwitchButtonLayout computeSwitchButtonLayout (float width, float height, bool on)
{
    SwitchButtonLayout layout;

    // For a 100 x 30 button: the track is 12 wide, leaving 88 for the captions.
    const auto trackWidth = juce::jmin (width, 0.4f * height);
    const auto restWidth = width - trackWidth;
    layout.track = { 0.0f, 0.0f, trackWidth, height };

    // The knob sits 2 pixels inside the track. In the example: inner 26, knob 8 x round (10.4) =
    // 10, at y 2 when on and y 26 + 2 - 10 = 18 when off.
    const auto inner = juce::jmax (0.0f, height - 4.0f);
    const auto knobWidth = juce::jmax (0.0f, trackWidth - 4.0f);
    const auto knobHeight = juce::jmin (inner, (float) juce::roundToInt (inner * 0.4f));
    layout.knob = { 2.0f, on ? 2.0f : inner + 2.0f - knobHeight, knobWidth, knobHeight };

    // Captions are shown only when the remaining width exceeds the height: 88 > 30 here.
    layout.showsCaptions = restWidth > height;

    if (layout.showsCaptions)
    {
        // The gap is at most 5, so the example gives captions { 17, 0, 83, 12 } and { 17, 18, 83,
        // 12 }: the top and bottom 40% of the height.
        const auto gap = juce::jmin (restWidth, 5.0f);
        layout.onCaption = { trackWidth + gap, 0.0f, restWidth - gap, 0.4f * height };
        layout.offCaption = { trackWidth + gap, 0.6f * height, restWidth - gap, 0.4f * height };
    }

    return layout;
}

void drawSwitchButton (juce::Graphics& g, juce::Button& button)
{
    const Appearance appearance (button);
    const auto layout = computeSwitchButtonLayout ((float) button.getWidth(), (float) button.getHeight(),
                                                   button.getToggleState());

    DrawHelpers::drawRoundedBox (g, layout.track, appearance.cornerRadius, outlineThickness,
                                 findTwoStateButtonColour (button, TwoStateButtonRole::fill),
                                 findTwoStateButtonColour (button, TwoStateButtonRole::outline),
                                 appearance.shadowWidth, findTwoStateButtonColour (button, TwoStateButtonRole::shadow));

    // A negative corner would make the knob's path bulge outside its box.
    const auto knobColour = findTwoStateButtonColour (button, TwoStateButtonRole::knob);
    // The knob is inset by 2, so its corner is 2 smaller; fill and outline share one colour and no
    // shadow is drawn.
    DrawHelpers::drawRoundedBox (g, layout.knob, juce::jmax (0.0f, appearance.cornerRadius - 2.0f), outlineThickness,
                                 knobColour, knobColour, 0.0f, juce::Colours::transparentBlack);

    if (! layout.showsCaptions)
        return;

    // Text half the button's height; top-left and bottom-left justification keep each caption
    // level with the knob's on and off positions.
    const auto font = appearance.font (0.5f * (float) button.getHeight());
    g.setColour (findTwoStateButtonColour (button, TwoStateButtonRole::text));
    g.fillPath (DrawHelpers::createTextPath (appearance.onText.toRawUTF8(), font, layout.onCaption,
                                             juce::Justification::topLeft));
    g.fillPath (DrawHelpers::createTextPath (appearance.offText.toRawUTF8(), font, layout.offCaption,
                                             juce::Justification::bottomLeft));
}

void drawTextToggleButton (juce::Graphics& g, juce::Button& button)
{
    const Appearance appearance (button);
    const auto bounds = button.getLocalBounds().toFloat();

    // The outline changes only while the mouse is over the button itself, not its child
    // components.
    const auto outlineRole = button.isMouseOver (false) ? TwoStateButtonRole::outlineMouseOver : TwoStateButtonRole::outline;
    DrawHelpers::drawRoundedBox (g, bounds, appearance.cornerRadius, outlineThickness,
                                 findTwoStateButtonColour (button, TwoStateButtonRole::fill),
                                 findTwoStateButtonColour (button, outlineRole),
                                 appearance.shadowWidth, findTwoStateButtonColour (button, TwoStateButtonRole::shadow));

    const auto& text = button.getToggleState() ? appearance.onText : appearance.offText;

    // An empty caption for the current state leaves just the box.
    if (text.isEmpty())
        return;

    g.setFont (appearance.font (0.5f * bounds.getHeight()));
    g.setColour (findTwoStateButtonColour (button, TwoStateButtonRole::text));
    // The text is fitted on a single line within the bounds rounded outward to whole pixels.
    g.drawFittedText (text, bounds.getSmallestIntegerContainer(), juce::Justification::centred, 1, 0.0f);
}

} // namespace tavrel
