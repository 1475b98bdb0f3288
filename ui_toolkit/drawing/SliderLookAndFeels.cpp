/*
 * Draws the toolkit's slider variants from the slider's own colour ids and from the current styles
 * of the base class's configuration stack. The rotary variant fits a ring into a square dial box
 * and paints it in layers: the background, value and thumb segments, two radial shades, an open
 * outline and the slider's "unit" property. The bar variant derives its rectangles in the static
 * computeBarGeometry and computeIconBox, so layouts can be checked without a slider. It then
 * paints in a fixed order in which later layers and clip reductions depend on earlier ones.
 */
#include "ui_toolkit/drawing/SliderLookAndFeels.h"

#include "ui_toolkit/LabelWithoutTextEditorPopup.h"

namespace tavrel
{

//==============================================================================
RotarySliderLookAndFeel::RotarySliderLookAndFeel() = default;
RotarySliderLookAndFeel::~RotarySliderLookAndFeel() = default;

// For a 100 by 60 slider the dial square is 60 pixels. The insets are 12 and 13 (0.23 * 60 = 13.8,
// truncated), so the text box is (12, 13, 36, 34). The insets follow the height even when the
// width is smaller, and jmax stops the size from going negative.
juce::Slider::SliderLayout RotarySliderLookAndFeel::computeSliderLayout (int width, int height)
{
    const auto side = juce::jmin (width, height);
    const auto insetX = (int) (0.2 * height);
    const auto insetY = (int) (0.23 * height);

    juce::Slider::SliderLayout layout;
    layout.sliderBounds = { 0, 0, side, side };
    layout.textBoxBounds = { insetX, insetY, juce::jmax (0, side - 2 * insetX), juce::jmax (0, side - 2 * insetY) };
    return layout;
}

juce::Slider::SliderLayout RotarySliderLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    return computeSliderLayout (slider.getWidth(), slider.getHeight());
}

juce::Label* RotarySliderLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    auto* label = new LabelWithoutTextEditorPopup();
    label->setBorderSize ({});
    label->setColour (juce::Label::textColourId, slider.findColour (juce::Slider::textBoxTextColourId));
    label->setJustificationType (juce::Justification::centred);
    label->setInterceptsMouseClicks (false, true);
    return label;
}

juce::Rectangle<float> RotarySliderLookAndFeel::getDialBox (int x, int y, int width, int height)
{
    // The box is one pixel smaller than the shorter side and moved half a pixel in, so an outline
    // on its edge stays inside the area. An area of 50 by 40 at the origin gives (0.5, 0.5, 39,
    // 39).
    const auto side = (float) juce::jmax (0, juce::jmin (width, height) - 1);
    return { (float) x + 0.5f, (float) y + 0.5f, side, side };
}

void RotarySliderLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                                float position, float startAngle, float endAngle, juce::Slider& slider)
{
    constexpr float innerProportion = 0.7f;

    const auto dial = getDialBox (x, y, width, height);

    // Rings and radial gradients of no size are all division.
    if (dial.isEmpty())
        return;

    const auto radius = dial.getWidth() * 0.5f;
    const auto centre = dial.getCentre();
    const auto enabledStyle = DrawHelpers::currentStyle (getConfigurations(), true);
    const auto valueAngle = startAngle + position * (endAngle - startAngle);

    const auto ring = [&dial] (float from, float to)
    {
        juce::Path path;
        path.addPieSegment (dial, from, to, innerProportion);
        return path;
    };

    const auto background = ring (startAngle, endAngle);
    g.setColour (slider.findColour (juce::Slider::backgroundColourId));
    g.fillPath (background);

    g.setColour (slider.findColour (juce::Slider::trackColourId));
    g.fillPath (ring (startAngle, valueAngle));

    g.setColour (slider.findColour (juce::Slider::thumbColourId));
    // The thumb is a sliver 0.05 radians past the value, cut off at endAngle, so it narrows as the
    // value nears the end.
    g.fillPath (ring (valueAngle, juce::jmin (endAngle, valueAngle + 0.05f)));

    const auto shade = enabledStyle.topShadeColour;

    // Full shade out to 0.7 of the radius (the ring's inner edge), transparent by 0.757. With a
    // radius of 20 the band runs from 14 to about 15.1 pixels, and only the part inside the ring
    // path shows.
    juce::ColourGradient inner (shade, centre, juce::Colours::transparentBlack, centre.translated (radius, 0.0f), true);
    inner.addColour (0.7, shade);
    inner.addColour (0.757, juce::Colours::transparentBlack);
    g.setGradientFill (inner);
    g.fillPath (background);

    // The centre is 2 pixels lower and the radius one larger, with no shade up to 0.886. With a
    // radius of 20, the shade starts 18.6 from this centre. The ring's top edge lies 22 away and
    // gets full shade; its bottom edge lies 18 away and stays clear.
    const auto outerCentre = centre.translated (0.0f, 2.0f);
    juce::ColourGradient outer (juce::Colours::transparentBlack, outerCentre,
                                shade, outerCentre.translated ((dial.getWidth() + 2.0f) * 0.5f, 0.0f), true);
    outer.addColour (0.886, juce::Colours::transparentBlack);
    g.setGradientFill (outer);
    g.fillPath (background);

    const auto innerPoint = [&centre, radius] (float angle)
    {
        return centre + juce::Point<float> (std::sin (angle), -std::cos (angle)) * (innerProportion * radius);
    };

    // The path runs from the inner start point along the outer arc to the inner end point and
    // stays open, so the inner arc is never stroked. addCentredArc joins the arc to the current
    // point because it does not start a new subpath.
    juce::Path outline;
    outline.startNewSubPath (innerPoint (startAngle));
    outline.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, startAngle, endAngle, false);
    outline.lineTo (innerPoint (endAngle));

    const auto style = DrawHelpers::currentStyle (getConfigurations(), slider.isEnabled());
    // The colour comes from the current state's style: the on colour while the mouse is directly
    // over an enabled slider, otherwise the highlighted colour. The thickness always comes from
    // the enabled style.
    g.setColour (slider.isMouseOver (false) && slider.isEnabled() ? style.outlineOnColour : style.outlineHighlightedColour);
    g.strokePath (outline, juce::PathStrokeType (enabledStyle.outlineThickness, juce::PathStrokeType::mitered,
                                                 juce::PathStrokeType::butt));

    g.setColour (slider.findColour (juce::Slider::textBoxTextColourId));
    g.drawText (slider.getProperties()["unit"].toString(),
                juce::Rectangle<float> (0.5f, 0.0f, (float) slider.getWidth(), (float) slider.getHeight()),
                juce::Justification::centredBottom, true);
}

//==============================================================================
BarSliderLookAndFeel::BarSliderLookAndFeel() = default;
BarSliderLookAndFeel::~BarSliderLookAndFeel() = default;

juce::Slider::SliderLayout BarSliderLookAndFeel::computeSliderLayout (int width, int height, int markerThickness)
{
    juce::Slider::SliderLayout layout;
    // With a width of 100 and markers of 2, the track starts at x 2 and is 96 wide, leaving room
    // for the marker at either end of the range.
    layout.sliderBounds = { markerThickness, 0, juce::jmax (0, width - 2 * markerThickness), height };
    return layout;
}

juce::Slider::SliderLayout BarSliderLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    return computeSliderLayout (slider.getWidth(), slider.getHeight(), properties.markerThickness);
}

BarSliderLookAndFeel::BarGeometry BarSliderLookAndFeel::computeBarGeometry (int width, int height, float outlineThickness,
                                                                            float origin, bool textAwayFromValue,
                                                                            float position)
{
    const auto inset = (int) outlineThickness;

    BarGeometry geometry;
    geometry.innerArea = { inset, inset, juce::jmax (0, width - 2 * inset), juce::jmax (0, height - 2 * inset) };
    // Width 100, outline 1 and origin 0.5 give an inner area 98 wide from x 1, and originX = 98 *
    // 0.5 + 1 = 50.
    geometry.originX = (float) geometry.innerArea.getWidth() * juce::jlimit (0.0f, 1.0f, origin) + outlineThickness;

    geometry.textArea = geometry.innerArea;

    // In that example, position 70 puts the text from x 1 to 50, and position 30 puts it from 50
    // to the inner right edge at 99. jmin and jmax keep the rectangle from turning inside out.
    if (textAwayFromValue)
    {
        const auto split = (int) geometry.originX;

        if (position > geometry.originX)
            geometry.textArea.setRight (juce::jmax (geometry.textArea.getX(), split));
        else
            geometry.textArea.setLeft (juce::jmin (geometry.textArea.getRight(), split));
    }

    // The bar spans origin and position in either order, rounded: position 70 gives 50 to 70,
    // position 30 gives 30 to 50.
    const auto barStart = juce::roundToInt (juce::jmin (position, geometry.originX));
    const auto barEnd = juce::roundToInt (juce::jmax (position, geometry.originX));
    geometry.valueBar = { barStart, inset, juce::jmax (0, barEnd - barStart), geometry.innerArea.getHeight() };
    return geometry;
}

juce::Rectangle<float> BarSliderLookAndFeel::computeIconBox (int width, int height, const juce::Image& image, bool atLeft)
{
    // A bar height of 30 and a 32 by 16 image give an icon height of min (24, 16) = 16 and a width
    // of 32; at the right the icon starts at width - 37. An invalid image gives an empty box.
    const auto iconHeight = image.isValid() ? juce::jmin (0.8f * (float) height, (float) image.getHeight()) : 0.0f;
    const auto iconWidth = image.isValid() ? (float) image.getWidth() * iconHeight / (float) image.getHeight() : 0.0f;
    const auto x = atLeft ? 5.0f : (float) width - iconWidth - 5.0f;
    return { x, (float) height * 0.5f - iconHeight * 0.5f, iconWidth, iconHeight };
}

void BarSliderLookAndFeel::drawIcons (juce::Graphics& g, int width, int height, juce::Colour colour) const
{
    g.setColour (colour);

    for (const auto atLeft : { true, false })
    {
        const auto& image = atLeft ? properties.leftImage : properties.rightImage;
        DrawHelpers::drawImageWithin (g, image, computeIconBox (width, height, image, atLeft).getSmallestIntegerContainer(),
                                      juce::RectanglePlacement::centred);
    }
}

void BarSliderLookAndFeel::drawLinearSlider (juce::Graphics& g, int, int, int, int height, float position,
                                             float, float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    auto& stack = getConfigurations();
    const auto enabled = slider.isEnabled();
    const auto style = DrawHelpers::currentStyle (stack, enabled);
    const auto enabledStyle = DrawHelpers::currentStyle (stack, true);
    const auto w = slider.getWidth();
    const auto h = slider.getHeight();

    const auto geometry = computeBarGeometry (w, h, style.outlineThickness, properties.origin,
                                              properties.textAwayFromValue, position);

    auto valueColour = slider.findColour (juce::Slider::trackColourId);
    auto markerColour = slider.findColour (juce::Slider::thumbColourId);

    if (! enabled)
    {
        valueColour = valueColour.withSaturation (0.1f).withAlpha ((juce::uint8) 0x33);
        markerColour = markerColour.withAlpha ((juce::uint8) 0x33);
    }

    // The background fill and corner radius always come from the enabled style, while the geometry
    // and outline follow the current state.
    const auto path = createRoundedRectanglePath (juce::Rectangle<int> (w, h).toFloat(), enabledStyle.cornerRadius);
    g.setColour (enabledStyle.fillColour);
    g.fillPath (path);

    if (valueFormatter != nullptr)
    {
        std::string formatted;
        // Each paint overwrites properties.text, so getProperties afterwards returns the last
        // formatted value. A failed conversion empties it, and no text is drawn.
        properties.text = valueFormatter->convertBack (slider.getValue(), formatted)
                              ? juce::String::fromUTF8 (formatted.c_str()) + slider.getTextValueSuffix()
                              : juce::String();
    }

    const auto& text = properties.text;

    // This first pass is partly covered by the value bar drawn next; the clipped second pass below
    // repaints that part in the contrasting colour.
    if (text.isNotEmpty())
    {
        g.setColour (slider.findColour (juce::Slider::textBoxTextColourId));
        g.drawFittedText (text, geometry.textArea, juce::Justification::centred, 1, 0.0f);
    }

    if (properties.drawValueBar)
    {
        g.setColour (valueColour);
        g.fillRect (geometry.valueBar);
    }

    // The marker sits at the truncated position. With a height of 30 and an outline of 1 it spans
    // y 1 to 29.
    const auto markerX = (float) (int) position;
    g.setColour (markerColour);
    g.drawLine (markerX, (float) geometry.innerArea.getY(), markerX, (float) (int) ((float) height - style.outlineThickness),
                (float) properties.markerThickness);

    // The shade and outline are drawn after the fill, text, bar and marker so they lie on top. The
    // outline is highlighted while the mouse is over the enabled slider or a child of it.
    DrawHelpers::fillTopShade (stack, g, path, enabled);
    DrawHelpers::strokeBoxOutline (stack, g, path, false, slider.isMouseOver (true) && enabled, enabled);

    // From here on the drawing is clipped to the value bar (and, for the dark icons, left of the
    // value): the contrasting text shows only over the bar.
    if (text.isNotEmpty())
    {
        const auto clip = g.getClipBounds();
        g.reduceClipRegion (geometry.valueBar.getX(), clip.getY(), geometry.valueBar.getWidth(), clip.getHeight());
        g.setColour (valueColour.contrasting (1.0f));
        g.drawFittedText (text, geometry.textArea, juce::Justification::centred, 1, 0.0f);
    }

    auto iconColour = style.fillColour;

    if (! enabled)
        iconColour = iconColour.withMultipliedAlpha (0.4f);

    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    drawIcons (g, w, h, DrawHelpers::lightened (iconColour));

    if (properties.drawValueBar)
    {
        const auto clip = g.getClipBounds();
        // This clip runs from the current clip's left edge to the truncated position, so the dark
        // icons end at the marker.
        g.reduceClipRegion (clip.getX(), clip.getY(), (int) position - clip.getX(), clip.getHeight());
        drawIcons (g, w, h, DrawHelpers::darkened (iconColour));
    }
}

} // namespace tavrel
