/*
 * Box styles are kept on a stack of configurations, each an enabled and a disabled BoxStyle, and
 * are drawn from the top entry. Callers push a copy of the top entry, directly or through
 * ScopedConfiguration, change it, draw and pop; pop keeps the bottom entry. drawBox builds a
 * rounded path whose corners next to connected edges stay square. It then fills it, shades the
 * unconnected top and sides with fading gradients, and strokes an outline fitted half a pixel
 * inside the path so a 1-pixel stroke lands on whole pixels. Standalone helpers also draw arrows,
 * text paths, images fitted by halving, and lighter or darker colours.
 */
#include "ui_toolkit/drawing/DrawHelpers.h"

namespace tavrel::DrawHelpers
{

Configuration makeDefaultConfiguration()
{
    BoxStyle enabled;
    enabled.fillColour = juce::Colour (0xff333333);
    enabled.topShadeColour = juce::Colour (0x99171817);
    enabled.sideShadeColour = juce::Colour (0x33171817);
    enabled.outlineColour = juce::Colour (0xff666666);
    enabled.outlineHighlightedColour = juce::Colour (0xffa5a5a5);
    enabled.outlineOnColour = juce::Colour (0xfff1f1f1);
    enabled.cornerRadius = 4.0f;
    enabled.shadeSize = 5.0f;
    enabled.outlineThickness = 1.0f;

    // The disabled style is copied from the enabled one, so shades, corner radius and thickness
    // stay the same and only the fill and outlines differ.
    auto disabled = enabled;
    disabled.fillColour = juce::Colour (0xff2a2a2a);
    disabled.outlineColour = juce::Colour (0xff4d4d4d);
    disabled.outlineHighlightedColour = juce::Colour (0xff4d4d4d);
    disabled.outlineOnColour = juce::Colour (0xff808080);

    return { enabled, disabled };
}

ConfigurationStack::ConfigurationStack (const Configuration& first)
    : configurations { first }
{
}

void push (ConfigurationStack& stack)
{
    // Duplicating the top entry means a pushed configuration starts from the current values.
    stack.configurations.push_back (stack.configurations.back());
}

void pop (ConfigurationStack& stack)
{
    // The last entry is never removed, so an unmatched pop does nothing.
    if (stack.configurations.size() > 1)
        stack.configurations.pop_back();
}

Configuration& current (ConfigurationStack& stack)
{
    return stack.configurations.back();
}

const Configuration& current (const ConfigurationStack& stack)
{
    return stack.configurations.back();
}

BoxStyle currentStyle (const ConfigurationStack& stack, bool enabled)
{
    const auto& configuration = current (stack);
    // The style is returned by value; changing the result does not change the stack.
    return enabled ? configuration.enabled : configuration.disabled;
}

ScopedConfiguration::ScopedConfiguration (ConfigurationStack& stackToUse)
    : stack (stackToUse)
{
    // Pushes on construction and pops on destruction, so nested scopes unwind in reverse order.
    push (stack);
}

ScopedConfiguration::~ScopedConfiguration()
{
    pop (stack);
}

Configuration& ScopedConfiguration::get()
{
    return current (stack);
}

//==============================================================================
juce::Path createBoxPath (const ConfigurationStack& stack, juce::Rectangle<int> area, int connectedEdges, bool enabled)
{
    // Negative radii are clamped to square corners.
    const auto radius = juce::jmax (0.0f, currentStyle (stack, enabled).cornerRadius);
    const auto isConnected = [connectedEdges] (int edge) { return (connectedEdges & edge) != 0; };

    juce::Path path;
    // A corner stays rounded only when neither of its two edges is connected; e.g. connectedTop
    // squares both top corners.
    path.addRoundedRectangle ((float) area.getX(), (float) area.getY(), (float) area.getWidth(), (float) area.getHeight(),
                              radius, radius,
                              ! isConnected (connectedLeft) && ! isConnected (connectedTop),
                              ! isConnected (connectedRight) && ! isConnected (connectedTop),
                              ! isConnected (connectedLeft) && ! isConnected (connectedBottom),
                              ! isConnected (connectedRight) && ! isConnected (connectedBottom));
    return path;
}

void drawBox (const ConfigurationStack& stack, juce::Graphics& g, juce::Rectangle<int> area,
              bool on, bool highlighted, bool enabled, int connectedEdges)
{
    if (area.isEmpty())
        return;

    const auto path = createBoxPath (stack, area, connectedEdges, enabled);

    // Fill, then shades, then outline, so the outline is drawn over the shading.
    fillBox (stack, g, path, enabled);

    // There is no bottom shade; the top and sides are each shaded only when not connected.
    if ((connectedEdges & connectedTop) == 0)
        fillEdgeShade (stack, g, path, topEdge, enabled);

    if ((connectedEdges & connectedLeft) == 0)
        fillEdgeShade (stack, g, path, leftEdge, enabled);

    if ((connectedEdges & connectedRight) == 0)
        fillEdgeShade (stack, g, path, rightEdge, enabled);

    strokeBoxOutline (stack, g, path, on, highlighted, enabled);
}

void drawBox (const ConfigurationStack& stack, juce::Graphics& g, juce::Rectangle<int> area,
              bool on, bool highlighted, int connectedEdges)
{
    drawBox (stack, g, area, on, highlighted, true, connectedEdges);
}

void fillBox (const ConfigurationStack& stack, juce::Graphics& g, const juce::Path& path, bool enabled)
{
    g.setColour (currentStyle (stack, enabled).fillColour);
    g.fillPath (path);
}

void fillTopShade (const ConfigurationStack& stack, juce::Graphics& g, const juce::Path& path, bool enabled)
{
    // Unlike drawBox, this shades the top and both sides regardless of connected edges.
    fillEdgeShade (stack, g, path, topEdge, enabled);
    fillEdgeShade (stack, g, path, leftEdge, enabled);
    fillEdgeShade (stack, g, path, rightEdge, enabled);
}

void fillEdgeShade (const ConfigurationStack& stack, juce::Graphics& g, const juce::Path& path, int edge, bool enabled)
{
    const auto style = currentStyle (stack, enabled);
    const auto isSide = edge == leftEdge || edge == rightEdge;
    // The left and right edges use the side colour; the top and bottom use the top colour.
    fillEdgeShade (g, path, edge, style.shadeSize, isSide ? style.sideShadeColour : style.topShadeColour);
}

// Fills the whole path with a linear gradient from colour at the edge to transparent size pixels
// inward. A NaN size also fails the check below.
void fillEdgeShade (juce::Graphics& g, const juce::Path& path, int edge, float size, juce::Colour colour)
{
    // A gradient whose two points coincide paints its second (transparent) colour everywhere,
    // which is to say nothing.
    if (! (size > 0.0f))
        return;

    const auto bounds = path.getBounds();
    juce::Point<float> from, to;

    switch (edge)
    {
        // E.g. bounds 0..100 wide with size 5: the left fade runs x 0→5 and the right fade 100→95.
        case leftEdge:   from = { 0.0f, 0.0f };               to = { bounds.getX() + size, 0.0f };               break;
        case rightEdge:  from = { bounds.getWidth(), 0.0f };  to = { bounds.getWidth() - size, 0.0f };           break;
        case topEdge:    from = { 0.0f, 0.0f };               to = { 0.0f, bounds.getY() + size };               break;
        case bottomEdge: from = { 0.0f, bounds.getHeight() }; to = { 0.0f, bounds.getHeight() - size };          break;
        // An unrecognised edge draws nothing.
        default:         return;
    }

    g.setGradientFill (juce::ColourGradient (colour, from, juce::Colours::transparentBlack, to, false));
    g.fillPath (path);
}

juce::Colour getOutlineColour (const ConfigurationStack& stack, bool on, bool highlighted, bool enabled)
{
    const auto style = currentStyle (stack, enabled);

    if (on)
        return style.outlineOnColour;

    // on takes precedence over highlighted.
    return highlighted ? style.outlineHighlightedColour : style.outlineColour;
}

void strokeBoxOutline (const ConfigurationStack& stack, juce::Graphics& g, juce::Path path,
                       bool on, bool highlighted, bool enabled)
{
    strokeFittedPath (g, std::move (path), getOutlineColour (stack, on, highlighted, enabled),
                      currentStyle (stack, enabled).outlineThickness);
}

void strokeFittedPath (juce::Graphics& g, juce::Path path, const juce::FillType& fill, float thickness)
{
    if (path.getBounds().isEmpty())
        return;

    g.setFillType (fill);
    // Mitered joins and butt caps keep open ends, such as the popup background's, from growing
    // past their end points.
    g.strokePath (fitPathForOutline (std::move (path)),
                  juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

juce::Rectangle<float> getOutlineBounds (juce::Rectangle<float> pathBounds)
{
    // E.g. bounds (0,0,100,20) give (0.5,0.5,99,19), centring a 1-pixel stroke on the outermost
    // pixel rows and columns.
    return { pathBounds.getX() + 0.5f, pathBounds.getY() + 0.5f,
             juce::jmax (0.0f, pathBounds.getWidth() - 1.0f), juce::jmax (0.0f, pathBounds.getHeight() - 1.0f) };
}

juce::Path fitPathForOutline (juce::Path path)
{
    const auto bounds = path.getBounds();

    // Scaling a path without width or height to fit divides by that size.
    if (bounds.isEmpty())
        return path;

    // Non-proportional scaling, so width and height shrink independently.
    path.applyTransform (path.getTransformToScaleToFit (getOutlineBounds (bounds), false));
    return path;
}

//==============================================================================
void drawRoundedBox (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius, float outlineThickness,
                     const juce::FillType& fill, const juce::FillType& outline,
                     float shadowSize, juce::Colour shadowColour)
{
    if (area.isEmpty())
        return;

    const auto path = createRoundedRectanglePath (area, cornerRadius);

    // An invisible fill is skipped.
    if (! fill.isInvisible())
    {
        g.setFillType (fill);
        g.fillPath (path);
    }

    if (shadowSize > 0.0f && ! shadowColour.isTransparent())
    {
        fillEdgeShade (g, path, topEdge, shadowSize, shadowColour);
        fillEdgeShade (g, path, leftEdge, shadowSize, getSideShadowColour (shadowColour));
        fillEdgeShade (g, path, rightEdge, shadowSize, getSideShadowColour (shadowColour));
    }

    // The outline is skipped when it is the same fill type as the body.
    if (outlineThickness > 0.0f && outline != fill)
        strokeFittedPath (g, path, outline, outlineThickness);
}

juce::Colour getSideShadowColour (juce::Colour shadowColour)
{
    // The side shadow has half the alpha; e.g. alpha 200 gives 100.
    return shadowColour.withAlpha ((juce::uint8) juce::jmin (255, juce::roundToInt (shadowColour.getAlpha() * 0.5)));
}

juce::Path createRoundedRectanglePath (juce::Rectangle<float> area, float cornerSize)
{
    juce::Path path;
    path.addRoundedRectangle (area, juce::jmax (0.0f, cornerSize));
    return path;
}

void drawArrow (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour,
                float scale, float heightRatio, bool pointDown)
{
    g.setColour (colour);
    g.fillPath (createArrowPath (area, scale, heightRatio, pointDown));
}

juce::Path createArrowPath (juce::Rectangle<float> area, float scale, float heightRatio, bool pointDown)
{
    juce::Path arrow;

    if (area.isEmpty())
        return arrow;

    // A unit triangle with its apex at the top; heightRatio sets its height relative to its width.
    arrow.addTriangle (0.5f, 0.0f, 0.0f, heightRatio, 1.0f, heightRatio);

    // Negating y moves the apex below the base, so the arrow points down.
    if (pointDown)
        arrow.applyTransform (juce::AffineTransform::scale (1.0f, -1.0f));

    // heightRatio 0 gives a flat triangle, and fitting it would divide by its zero height.
    if (arrow.getBounds().isEmpty())
        return {};

    // Proportional fit, centred; then the arrow is scaled about its own centre so it stays
    // centred, e.g. 0.4 gives 40% of the fitted size.
    arrow.applyTransform (arrow.getTransformToScaleToFit (area, true, juce::Justification::centred));

    const auto centre = arrow.getBounds().getCentre();
    arrow.applyTransform (juce::AffineTransform::scale (scale, scale, centre.x, centre.y));
    return arrow;
}

juce::Path createTextPath (const char* text, const juce::Font& font, juce::Rectangle<float> area, int justification)
{
    if (text == nullptr || ! (area.getWidth() > 0.0f && area.getHeight() > 0.0f))
        return {};

    juce::GlyphArrangement glyphs;
    // The text is laid out on a baseline at the origin, so the path's bounds are moved into place
    // later.
    glyphs.addLineOfText (font, juce::String::fromUTF8 (text), 0.0f, 0.0f);

    juce::Path path;
    glyphs.createPath (path);

    if (path.isEmpty())
        return {};

    auto bounds = path.getBounds();
    // Only shrinks, never enlarges; e.g. text 50 wide in a 25-wide area gives shrink 2 and halves
    // the path.
    const auto shrink = juce::jmax (bounds.getHeight() / area.getHeight(), bounds.getWidth() / area.getWidth());

    if (shrink > 1.0f)
    {
        path.applyTransform (juce::AffineTransform::scale (1.0f / shrink));
        bounds = path.getBounds();
    }

    const juce::Justification j (justification);

    // right wins over left; with neither set the text is centred. top and bottom follow the same
    // rule.
    const auto dx = j.testFlags (juce::Justification::right) ? area.getRight() - bounds.getRight()
                  : j.testFlags (juce::Justification::left)  ? area.getX() - bounds.getX()
                                                              : area.getCentreX() - bounds.getCentreX();

    const auto dy = j.testFlags (juce::Justification::bottom) ? area.getBottom() - bounds.getBottom()
                  : j.testFlags (juce::Justification::top)    ? area.getY() - bounds.getY()
                                                               : area.getCentreY() - bounds.getCentreY();

    path.applyTransform (juce::AffineTransform::translation (dx, dy));
    return path;
}

void drawImageFitted (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> area)
{
    const auto bounds = getFittedImageBounds (image.getWidth(), image.getHeight(), area);

    if (! image.isValid() || bounds.isEmpty())
        return;

    // High-quality resampling because the fitted bounds may be a halved size of the image.
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    drawImageWithin (g, image, bounds, juce::RectanglePlacement::centred);
}

juce::Rectangle<int> getFittedImageBounds (int imageWidth, int imageHeight, juce::Rectangle<int> area)
{
    // Negative sizes would never fit and halving would never end.
    const auto areaWidth = juce::jmax (0, area.getWidth());
    const auto areaHeight = juce::jmax (0, area.getHeight());
    auto width = juce::jmax (0, imageWidth);
    auto height = juce::jmax (0, imageHeight);

    // Both sides are halved until both fit, e.g. 300×200 into 100×100 becomes 150×100, then 75×50;
    // a zero-sized area ends at 0×0.
    while (width > areaWidth || height > areaHeight)
    {
        width /= 2;
        height /= 2;
    }

    // E.g. area (0,0,100,100) with 75×50 gives (13,25,75,50).
    return { area.getX() + areaWidth / 2 - width / 2, area.getY() + areaHeight / 2 - height / 2, width, height };
}

void drawImageWithin (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> area,
                      juce::RectanglePlacement placement)
{
    if (! image.isValid() || area.isEmpty())
        return;

    // The true argument tells JUCE to fill an alpha-only image's opaque parts with the current
    // brush.
    g.drawImageWithin (image, area.getX(), area.getY(), area.getWidth(), area.getHeight(), placement, true);
}

//==============================================================================
namespace
{
    // Five sevenths, used for both lightened and darkened.
    constexpr float fiveSevenths = 0.71428573f;

    juce::Colour mapChannels (juce::Colour colour, float (*channel) (float))
    {
        // The int cast truncates, e.g. darkening 100 gives 71.43 → 71; alpha is kept.
        const auto apply = [channel] (juce::uint8 c) { return (juce::uint8) (int) channel ((float) c); };
        return juce::Colour (apply (colour.getRed()), apply (colour.getGreen()), apply (colour.getBlue()), colour.getAlpha());
    }
}

juce::Colour lightened (juce::Colour colour)
{
    // Each channel moves two sevenths of the way towards 255, e.g. 51 → 109.29 → 109.
    return mapChannels (colour, [] (float c) { return 255.0f - (255.0f - c) * fiveSevenths; });
}

juce::Colour darkened (juce::Colour colour)
{
    // Each channel is scaled to five sevenths, e.g. 255 → 182.
    return mapChannels (colour, [] (float c) { return c * fiveSevenths; });
}

} // namespace tavrel::DrawHelpers
