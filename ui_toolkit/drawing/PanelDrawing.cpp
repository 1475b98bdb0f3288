/*
 * Draws the toolkit's panel and control chrome: a flat rounded background with an outline graded
 * from top to bottom for whole panels, a state-coloured outline and soft inner shadows for single
 * controls, and a text layout in two font weights. Outlines are stroked on
 * DrawHelpers::getOutlineBounds, so a thin line lands half a pixel in from the edge. The functions
 * share no state. Each sets the context's fill or colour before drawing and leaves it changed, and
 * the drawing functions draw nothing for an empty size.
 */
#include "ui_toolkit/drawing/PanelDrawing.h"

namespace tavrel
{

namespace
{
    // The background, the panel outline and the one-argument createRoundedRectanglePath share this
    // radius, so their corners line up.
    constexpr float panelCornerSize = 6.0f;
    constexpr float componentCornerSize = 4.0f;
}

void drawPanelBackground (juce::Graphics& g, int width, int height)
{
    if (width <= 0 || height <= 0)
        return;

    const juce::Colour colour (PanelColours::panel);
    // Both ends of the gradient are the same colour, so the fill comes out flat.
    g.setGradientFill (juce::ColourGradient (colour, 0.0f, 0.0f, colour, 0.0f, (float) height, false));
    g.fillPath (createRoundedRectanglePath (juce::Rectangle<int> (width, height).toFloat(), panelCornerSize));
}

void drawPanelOutline (juce::Graphics& g, int width, int height)
{
    if (width <= 0 || height <= 0)
        return;

    const juce::Colour colour (PanelColours::panel);
    g.setGradientFill (juce::ColourGradient (colour.withBrightness (0.1f), 0.0f, 0.0f,
                                             colour.withBrightness (0.5f), 0.0f, (float) height, false));

    // For a 200 by 100 panel the stroke runs on (0.5, 0.5, 199, 99), inside the pixels the
    // background filled.
    const auto bounds = DrawHelpers::getOutlineBounds (juce::Rectangle<int> (width, height).toFloat());
    g.strokePath (createRoundedRectanglePath (bounds, panelCornerSize),
                  juce::PathStrokeType (0.5f, juce::PathStrokeType::curved));
}

void drawPanel (juce::Graphics& g, int width, int height)
{
    drawPanelBackground (g, width, height);
    drawPanelOutline (g, width, height);
}

void drawPanel (juce::Graphics& g, const juce::Component& component)
{
    drawPanel (g, component.getWidth(), component.getHeight());
}

juce::Colour getComponentOutlineColour (bool down, bool highlighted)
{
    if (down)
        return juce::Colour (PanelColours::outlineDown);

    return juce::Colour (highlighted ? PanelColours::outlineHighlighted : PanelColours::outline);
}

void drawComponentOutline (juce::Graphics& g, const juce::Component& component, bool highlighted, bool down)
{
    if (component.getLocalBounds().isEmpty())
        return;

    g.setColour (getComponentOutlineColour (down, highlighted));
    g.strokePath (createRoundedRectanglePath (DrawHelpers::getOutlineBounds (component.getLocalBounds().toFloat()),
                                              componentCornerSize),
                  juce::PathStrokeType (1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void drawInnerShadow (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius)
{
    constexpr float topDepth = 5.0f;
    constexpr float sideDepth = 3.0f;

    const auto r = DrawHelpers::getOutlineBounds (area);

    if (r.isEmpty())
        return;

    const juce::Colour shadow (PanelColours::shadow);
    const auto left = r.getX();
    const auto top = r.getY();
    const auto right = left + r.getWidth();
    // This equals top + height - 1. For an area (0, 0, 20, 10), r is (0.5, 0.5, 19, 9) and this is
    // 8.5, so the side strips stop one pixel above the bottom of r.
    const auto sideBottom = top + 1.0f + (r.getHeight() - 2.0f);

    // Each strip is an open polyline whose inner corners are rounded, then closed with a straight
    // line. Only the corners along the area's edge get rounded. The list must not be empty,
    // because its first element is read unchecked; every call passes four points.
    const auto strip = [cornerRadius] (std::initializer_list<juce::Point<float>> points)
    {
        juce::Path open;
        auto it = points.begin();
        open.startNewSubPath (*it);

        while (++it != points.end())
            open.lineTo (*it);

        auto rounded = open.createPathWithRoundedCorners (cornerRadius);
        rounded.closeSubPath();
        return rounded;
    };

    g.setGradientFill (juce::ColourGradient (shadow.withAlpha ((juce::uint8) 0x99), left, top,
                                             juce::Colours::transparentBlack, left, top + topDepth, false));
    g.fillPath (strip ({ { left, top + topDepth }, { left, top }, { right, top }, { right, top + topDepth } }));

    const auto sideShadow = shadow.withAlpha ((juce::uint8) 0x33);

    // The side gradients run horizontally, transparent sideDepth pixels in and strongest at the
    // edge. The side strips start one pixel below the top, so from there to topDepth their shade
    // adds to the top strip's.
    g.setGradientFill (juce::ColourGradient (juce::Colours::transparentBlack, right - sideDepth, top,
                                             sideShadow, right, top, false));
    g.fillPath (strip ({ { right - sideDepth, top + 1.0f }, { right - sideDepth, sideBottom },
                         { right, sideBottom }, { right, top + 1.0f } }));

    g.setGradientFill (juce::ColourGradient (juce::Colours::transparentBlack, left + sideDepth, top,
                                             sideShadow, left, top, false));
    g.fillPath (strip ({ { left + sideDepth, top + 1.0f }, { left + sideDepth, sideBottom },
                         { left, sideBottom }, { left, top + 1.0f } }));
}

juce::Path createRoundedRectanglePath (juce::Rectangle<float> area)
{
    return createRoundedRectanglePath (area, panelCornerSize);
}

juce::TextLayout createTwoWeightTextLayout (const juce::String& first, const juce::String& second)
{
    const juce::Font light ("Roboto", "Light", 17.0f);
    const juce::Font medium ("Roboto", "Medium", 17.0f);
    const juce::Colour grey (PanelColours::secondaryText);

    // Only the ASCII capitals count, as the C library's isupper does in the "C" locale.
    int split = 0;

    // split ends as the index of the first capital, or as the length of second when it has none;
    // in that case all of second is light.
    for (auto p = second.getCharPointer(); ! p.isEmpty(); ++p, ++split)
        if (*p >= 'A' && *p <= 'Z')
            break;

    juce::AttributedString text;
    text.setJustification (juce::Justification::topLeft);
    text.append (first, medium);
    // The separating space belongs to the light grey run, so an empty second still appends that
    // space.
    text.append (" " + second.substring (0, split), light, grey);
    text.append (second.substring (split), medium, grey);

    juce::TextLayout layout;
    layout.createLayout (text, 1000.0f, 10000000.0f);
    return layout;
}

} // namespace tavrel
