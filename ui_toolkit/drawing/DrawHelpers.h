#pragma once

#include <deque>

#include <juce_gui_basics/juce_gui_basics.h>

/** The toolkit's kit for drawing controls as boxes: a rounded rectangle that is filled, shaded from
    its top and side edges and outlined. Each control state takes its colours from a box style;
    edges that touch a neighbouring control (connected edges) stay square and unshaded. The styles
    live on a stack, so a drawing routine can change one value for one control and restore the rest
    afterwards.

    All functions draw into the given context in its own coordinates and leave its colour or fill
    changed. Areas that are empty draw nothing. Message thread only (like all drawing).
*/
namespace tavrel::DrawHelpers
{

/** The colours and sizes of one kind of box (a value type). Sizes are in pixels. */
struct BoxStyle
{
    juce::Colour fillColour;
    /** The shade along the top edge. */
    juce::Colour topShadeColour;
    /** The shade along the left and right edges. */
    juce::Colour sideShadeColour;
    /** The outline in the normal state. */
    juce::Colour outlineColour;
    /** The outline while highlighted (the mouse is over the control). */
    juce::Colour outlineHighlightedColour;
    /** The outline while on (toggled or pressed). */
    juce::Colour outlineOnColour;
    float cornerRadius = 0.0f;
    /** How deep the edge shades reach. */
    float shadeSize = 0.0f;
    float outlineThickness = 0.0f;
};

/** The styles of an enabled and of a disabled control. */
struct Configuration
{
    BoxStyle enabled;
    BoxStyle disabled;
};

/** The configuration a stack starts with: dark grey boxes with the grey outlines of the toolkit's
    panels (0xff666666, highlighted 0xffa5a5a5, on 0xfff1f1f1), corner radius 4, shades 5 pixels
    deep and outlines 1 pixel thick; disabled boxes darker and dimmer. */
Configuration makeDefaultConfiguration();

/** A stack of configurations whose last element is the current one. It always holds at least one:
    it starts with one, and pop never removes the last. */
class ConfigurationStack
{
public:
    explicit ConfigurationStack (const Configuration& first = makeDefaultConfiguration());

    size_t size() const noexcept { return configurations.size(); }

private:
    friend void push (ConfigurationStack&);
    friend void pop (ConfigurationStack&);
    friend Configuration& current (ConfigurationStack&);
    friend const Configuration& current (const ConfigurationStack&);

    std::deque<Configuration> configurations;
};

/** Appends a copy of the current configuration. */
void push (ConfigurationStack& stack);
/** Removes the current configuration, unless it is the only one. */
void pop (ConfigurationStack& stack);
Configuration& current (ConfigurationStack& stack);
const Configuration& current (const ConfigurationStack& stack);
/** A copy of the current configuration's style for an enabled or a disabled control. */
BoxStyle currentStyle (const ConfigurationStack& stack, bool enabled);

/** Pushes a copy of the current configuration for its lifetime; a routine changes values for one
    control through get() and the previous configuration returns when the guard ends. */
class ScopedConfiguration
{
public:
    explicit ScopedConfiguration (ConfigurationStack& stackToUse);
    virtual ~ScopedConfiguration();

    Configuration& get();

private:
    ConfigurationStack& stack;

    JUCE_DECLARE_NON_COPYABLE (ScopedConfiguration)
};

/** Connected-edge flags, as juce::Button::ConnectedEdgeFlags. */
enum ConnectedEdges
{
    connectedLeft = 1,
    connectedRight = 2,
    connectedTop = 4,
    connectedBottom = 8
};

/** Edge codes of the shade functions, as juce::Justification's flags. */
enum ShadeEdge
{
    leftEdge = 1,
    rightEdge = 2,
    topEdge = 8,
    bottomEdge = 16
};

//==============================================================================
/** The box outline: a rectangle with corners of the current style's radius, where a corner is
    rounded only when neither edge that meets there is connected. */
juce::Path createBoxPath (const ConfigurationStack& stack, juce::Rectangle<int> area, int connectedEdges, bool enabled);

/** Fills, shades (top, left and right, each unless connected there; never the bottom) and outlines
    a box in the current style for the enabled state. */
void drawBox (const ConfigurationStack& stack, juce::Graphics& g, juce::Rectangle<int> area,
              bool on, bool highlighted, bool enabled, int connectedEdges);
/** drawBox for an enabled control. */
void drawBox (const ConfigurationStack& stack, juce::Graphics& g, juce::Rectangle<int> area,
              bool on, bool highlighted, int connectedEdges);

void fillBox (const ConfigurationStack& stack, juce::Graphics& g, const juce::Path& path, bool enabled);

/** The top shade, then the left and right shades, in the current style. */
void fillTopShade (const ConfigurationStack& stack, juce::Graphics& g, const juce::Path& path, bool enabled);

/** One edge shade in the current style: left and right in sideShadeColour, top and bottom in
    topShadeColour, shadeSize deep. */
void fillEdgeShade (const ConfigurationStack& stack, juce::Graphics& g, const juce::Path& path, int edge, bool enabled);

/** Fills the path with a gradient from the colour at one edge to transparent, size pixels in.
    The gradient's points are measured from the origin with the path's own bounds (x, y, w, h):
    left (0, 0) to (x + size, 0); right (w, 0) to (w - size, 0); top (0, 0) to (0, y + size);
    bottom (0, h) to (0, h - size). So the right and bottom shades sit at the path's edges only for
    paths that start at 0. Another edge code, or a size of 0 or less, draws nothing. */
void fillEdgeShade (juce::Graphics& g, const juce::Path& path, int edge, float size, juce::Colour colour);

/** outlineOnColour when on, else outlineHighlightedColour when highlighted, else outlineColour. */
juce::Colour getOutlineColour (const ConfigurationStack& stack, bool on, bool highlighted, bool enabled);

/** Strokes the path, fitted by fitPathForOutline, in the current style's outline colour and
    thickness. */
void strokeBoxOutline (const ConfigurationStack& stack, juce::Graphics& g, juce::Path path,
                       bool on, bool highlighted, bool enabled);

/** Strokes the path fitted by fitPathForOutline with mitered joints and flat ends. A path with
    empty bounds draws nothing. */
void strokeFittedPath (juce::Graphics& g, juce::Path path, const juce::FillType& fill, float thickness);

/** The bounds an outline is drawn on for a path with the given bounds: half a pixel in on the top
    and left and the size one pixel smaller (not below 0), so a line of thickness 1 stays inside the
    pixels the path covered. */
juce::Rectangle<float> getOutlineBounds (juce::Rectangle<float> pathBounds);

/** The path scaled and moved so that its bounds become getOutlineBounds of its bounds; a path with
    empty bounds comes back unchanged. */
juce::Path fitPathForOutline (juce::Path path);

//==============================================================================
/** A free-standing rounded box: filled (unless the fill is invisible), shaded by a shadow of
    shadowSize pixels along its top (full shadowColour) and sides (getSideShadowColour), and
    outlined as strokeFittedPath does when the thickness is above 0 and the outline differs from the
    fill. An empty area draws nothing. */
void drawRoundedBox (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius, float outlineThickness,
                     const juce::FillType& fill, const juce::FillType& outline,
                     float shadowSize, juce::Colour shadowColour);

/** The shadow colour along a rounded box's sides: its alpha halved, a half rounding to the even
    neighbour. */
juce::Colour getSideShadowColour (juce::Colour shadowColour);

/** A rectangle with all four corners rounded by cornerSize (a negative size counts as 0). */
juce::Path createRoundedRectanglePath (juce::Rectangle<float> area, float cornerSize);

/** Fills createArrowPath in the colour. */
void drawArrow (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour,
                float scale, float heightRatio, bool pointDown);

/** A triangle pointing up (or down), heightRatio times as high as wide, fitted into the area with
    its proportions kept and centred, then scaled by scale about its centre. Empty for an empty area
    or a height ratio of 0. */
juce::Path createArrowPath (juce::Rectangle<float> area, float scale, float heightRatio, bool pointDown);

/** A UTF-8 text set as one line in the font and turned into a path; shrunk uniformly when it does
    not fit the area, then placed by the justification's flags (right wins over left, bottom over
    top; otherwise centred). Empty for a null or empty text and for an area without width or height. */
juce::Path createTextPath (const char* text, const juce::Font& font, juce::Rectangle<float> area, int justification);

/** Draws the image as a mask in the current colour at getFittedImageBounds, with high resampling
    quality. An invalid image or an area that leaves no room draws nothing. */
void drawImageFitted (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> area);

/** Where drawImageFitted puts an image of the given size: its size halved (whole pixels) until it
    fits inside the area (an area of negative size counts as empty), centred in the area with whole
    halves. So an image shows at its natural size or at a half, a quarter and so on of it. */
juce::Rectangle<int> getFittedImageBounds (int imageWidth, int imageHeight, juce::Rectangle<int> area);

/** juce::Graphics::drawImageWithin into the area with the placement, the image's alpha filled with
    the current colour. An invalid image or an empty area draws nothing. */
void drawImageWithin (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> area,
                      juce::RectanglePlacement placement);

//==============================================================================
/** The toolkit's lighter and darker variants of a colour: per channel c of red, green and blue,
    lightened = trunc (255 - (255 - c) * 5/7) and darkened = trunc (c * 5/7); alpha unchanged. */
juce::Colour lightened (juce::Colour colour);
juce::Colour darkened (juce::Colour colour);

} // namespace tavrel::DrawHelpers
