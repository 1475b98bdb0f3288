/*
 * Paints the plug-in's buttons. Each class overrides paintButton (or paint, for the tick box) and
 * draws from its toggle state alone, while the free helpers and static geometry functions turn a
 * size into text areas, rounded outlines, bars and shapes. The colours, font heights and hover
 * opacity in the anonymous namespace are shared by all painters. drawButtonText routes centred
 * button text through getButtonTextArea, so text insets match across classes. Icon buttons fill
 * their own background and then hand over to tavrel::IconButton::paintButton for the symbol. The
 * static geometry functions depend only on their arguments, so they can be called without a
 * button.
 */
#include "plugin/editor/Buttons.h"

#include "plugin/editor/KeyNameDrawing.h"
#include "ui_toolkit/DrawableFills.h"
#include "ui_toolkit/HoverEffect.h"

namespace
{
    // Shared by each addHoverAndDisableStateEffect call below, so every button given the effect
    // fades to the same opacity.
    constexpr float hoverAndDisabledOpacity = 0.7f;

    constexpr float smallTextHeight = 14.0f;
    constexpr float wideTextHeight = 16.0f;

    const juce::Colour brightText (Palette::brightText);
    const juce::Colour dimButtonText (Palette::Buttons::dimText);
    const juce::Colour dimText (Palette::dimText);
    const juce::Colour darkBackground (Palette::darkControl);
    const juce::Colour pressedBackground (Palette::pressed);

    // Leaves the first member of the properties at its default and passes the two SVG documents in
    // order, so the icon constructors below differ only in which documents they pass.
    tavrel::IconButton::Properties iconProperties (const char* svg, const char* svgOn)
    {
        return { {}, svg, svgOn };
    }

    // Draws nothing when getButtonTextArea leaves no width, so a button about as narrow as one
    // font height shows no text. drawFittedText limits the text to one line and may squeeze or
    // shorten it to fit the area.
    void drawButtonText (juce::Graphics& g, juce::Button& button, float fontHeight, juce::Colour colour,
                         juce::Justification justification)
    {
        const auto area = getButtonTextArea (button.getWidth(), button.getHeight(), fontHeight);

        if (area.isEmpty())
            return;

        g.setFont (juce::Font (fontHeight));
        g.setColour (colour);
        g.drawFittedText (button.getButtonText(), area, justification, 1);
    }

    void fillOneSidedRound (juce::Graphics& g, juce::Component& c, bool rightRounded, bool leftRounded, juce::Colour colour)
    {
        g.setColour (colour);
        g.fillPath (createOneSidedRoundPath ((float) c.getWidth(), (float) c.getHeight(), rightRounded, leftRounded));
    }
} // namespace

// Example: a 100 x 30 button with 14 px text gets yIndent min (4, 9) = 4 and leftIndent 7, so the
// area is (7, 4, 86, 22). A 10 px tall one gets yIndent 3 instead.
juce::Rectangle<int> getButtonTextArea (int width, int height, float fontHeight)
{
    const auto yIndent = juce::jmin (4, juce::roundToInt (0.3 * height));
    const auto leftIndent = juce::roundToInt (0.5f * fontHeight);
    const auto textWidth = width - 2 * leftIndent;

    if (textWidth <= 0)
        return {};

    return { leftIndent, yIndent, textWidth, height - 2 * yIndent };
}

// JUCE measures arc angles clockwise from twelve o'clock. So the left arc, from pi to 2 pi, sweeps
// from the bottom through the left to the top, and the right arc, from 0 to pi, sweeps from the
// top through the right to the bottom. With both flags set, the two subpaths overlap and the fill
// covers both.
juce::Path createOneSidedRoundPath (float w, float h, bool rightRounded, bool leftRounded)
{
    constexpr auto pi = juce::MathConstants<float>::pi;
    juce::Path path;

    // Each shape runs on past the square end, where the button's bounds clip it.
    if (leftRounded)
    {
        path.startNewSubPath (h, 0.0f);
        path.lineTo (w + h, 0.0f);
        path.lineTo (w + h, h);
        path.lineTo (h, h);
        path.addCentredArc (h / 2, h / 2, h / 2, h / 2, 0.0f, pi, 2 * pi);
        path.closeSubPath();
    }

    if (rightRounded)
    {
        path.startNewSubPath (0.0f, 0.0f);
        path.lineTo (w - h, 0.0f);
        // Example, width 100 and height 30: the top edge runs to x 70, a line continues to the
        // arc's start at x 85, and the half disc centred at (85, 15) reaches x 100.
        path.addCentredArc (w - h / 2, h / 2, h / 2, h / 2, 0.0f, 0.0f, pi);
        path.lineTo (0.0f, h);
        path.closeSubPath();
    }

    return path;
}

//==============================================================================
SmallRectangleButton::SmallRectangleButton()
{
    // paintButton ignores its highlighted and down flags; hover and disabled states show only
    // through this effect.
    tavrel::addHoverAndDisableStateEffect (*this, hoverAndDisabledOpacity);
}

SmallRectangleButton::~SmallRectangleButton() = default;

void SmallRectangleButton::paintButton (juce::Graphics& g, bool, bool)
{
    const auto on = getToggleState();
    g.fillAll (on ? juce::Colour (Palette::Buttons::blueGrey) : darkBackground);
    drawButtonText (g, *this, smallTextHeight, on ? brightText : dimButtonText, juce::Justification::centred);
}

//==============================================================================
OpenFileButton::OpenFileButton()
    : symbol (ViewArtwork::createDrawable (ViewArtwork::Icon::openFile))
{
    tavrel::addHoverAndDisableStateEffect (*this, hoverAndDisabledOpacity);
}

OpenFileButton::~OpenFileButton() = default;

void OpenFileButton::setProgress (float newProgress)
{
    // An unchanged value skips the repaint, so a caller may pass the same progress repeatedly
    // without causing redraws.
    if (progress == newProgress)
        return;

    progress = newProgress;
    repaint();
}

juce::Rectangle<float> OpenFileButton::getProgressBarBounds (float progressToShow, int width, int height)
{
    // The comparison is negated so that a NaN, which fails every comparison, ends up here along
    // with 1 and above. Example: width 200, height 40 and progress 0.25 give (0, 0, 50, 40). A
    // negative progress is clamped to zero width, which paintButton skips as empty.
    if (! (progressToShow < 1.0f))
        return {};

    return { 0.0f, 0.0f, (float) width * juce::jmax (0.0f, progressToShow), (float) height };
}

void OpenFileButton::paintButton (juce::Graphics& g, bool, bool)
{
    const auto on = getToggleState();
    const auto w = getWidth();
    const auto h = getHeight();

    if (on)
    {
        // The stops put the top-edge shade at the top, blend to blueGrey by 7.82 % of the height,
        // hold it to 94.77 %, then darken to the pressed shade at the bottom.
        const juce::Colour blueGrey (Palette::Buttons::blueGrey);
        juce::ColourGradient gradient (blueGrey, 0.0f, 0.0f, blueGrey, 0.0f, (float) h, false);
        gradient.addColour (0.0, juce::Colour (Palette::Buttons::openTopEdge));
        gradient.addColour (0.0782, blueGrey);
        gradient.addColour (0.9477, blueGrey);
        gradient.addColour (1.0, pressedBackground);
        g.setGradientFill (gradient);
    }
    else
    {
        g.setColour (darkBackground);
    }

    // Background first, then the bar, then the symbol and text, so the progress bar never hides
    // the label or the icon.
    g.fillRect (0, 0, w, h);

    const auto bar = getProgressBarBounds (progress, w, h);

    if (! bar.isEmpty())
    {
        g.setColour (juce::Colour (Palette::Buttons::progressBar));
        g.fillRect (bar);
    }

    const auto foreground = on ? brightText : dimText;

    // The fill is set on every paint so the symbol follows the toggle state. It is fitted 23 px in
    // from each side, 33 px from the top and 13 px from the bottom, e.g. (23, 33, 74, 64) on a 120
    // x 110 button; jmax keeps the sizes at zero on small buttons.
    if (symbol != nullptr)
    {
        tavrel::setDrawableFill (*symbol, foreground);
        symbol->drawWithin (g, { 23.0f, 33.0f, (float) juce::jmax (0, w - 46), (float) juce::jmax (0, h - 46) },
                            juce::RectanglePlacement::centred, 1.0f);
    }

    drawButtonText (g, *this, smallTextHeight, foreground, juce::Justification::centredTop);
}

//==============================================================================
OneSidedRoundButtonWithText::OneSidedRoundButtonWithText (bool rightRoundedToUse, bool leftRoundedToUse)
    : leftRounded (leftRoundedToUse),
      rightRounded (rightRoundedToUse)
{
    tavrel::addHoverAndDisableStateEffect (*this, hoverAndDisabledOpacity);
}

OneSidedRoundButtonWithText::~OneSidedRoundButtonWithText() = default;

void OneSidedRoundButtonWithText::paintButton (juce::Graphics& g, bool, bool)
{
    const auto on = getToggleState();
    fillOneSidedRound (g, *this, rightRounded, leftRounded, on ? pressedBackground : juce::Colour (Palette::Buttons::pairOff));
    drawButtonText (g, *this, smallTextHeight, on ? brightText : dimButtonText, juce::Justification::centred);
}

//==============================================================================
WideRectangleButton::WideRectangleButton()
    : upChevron (ViewArtwork::createDrawable (ViewArtwork::Icon::chevronUp)),
      downChevron (ViewArtwork::createDrawable (ViewArtwork::Icon::chevronDown))
{
}

WideRectangleButton::~WideRectangleButton() = default;

juce::Rectangle<float> WideRectangleButton::getChevronBounds (int width)
{
    return { (float) width - 35.0f, 10.0f, 15.0f, 10.0f };
}

void WideRectangleButton::paintButton (juce::Graphics& g, bool, bool)
{
    const auto w = getWidth();
    const auto h = getHeight();

    // The shadow's rectangle is inset 6 px and shifted 3 px down. The bar drawn next covers it
    // from x 6 to width - 6 at full height, so only its spread into the 6 px side margins stays
    // visible.
    juce::DropShadow (juce::Colours::black.withAlpha ((juce::uint8) 0x33), 6, { 0, 3 })
        .drawForRectangle (g, { 6, 6, juce::jmax (0, w - 12), juce::jmax (0, h - 12) });

    g.setColour (juce::Colour (Palette::panel));
    g.fillRect (6, 0, juce::jmax (0, w - 12), h);

    // Only the chevron matching the toggle state is tinted and drawn; a null drawable is skipped.
    if (auto* chevron = getToggleState() ? downChevron.get() : upChevron.get())
    {
        tavrel::setDrawableFill (*chevron, brightText);
        chevron->drawWithin (g, getChevronBounds (w), juce::RectanglePlacement::centred, 1.0f);
    }

    // A text that fits between the chevron and its mirror image stays centred on the bar; a longer
    // one (a file's name) runs from the bar's left margin to the chevron, shortened if need be.
    const auto text = getButtonText();
    const juce::Font font (wideTextHeight);
    const auto area = getWideTextArea (w, h);

    // The room compared is the text area's right edge less the same gap mirrored on the left. With
    // the area ending at width - 41, that is width - 82, e.g. 318 px on a 400 px bar, which keeps
    // a centred text clear of the chevron.
    if (font.getStringWidthFloat (text) <= (float) (area.getRight() - (w - area.getRight())))
    {
        drawButtonText (g, *this, wideTextHeight, dimText, juce::Justification::centred);
        return;
    }

    g.setFont (font);
    g.setColour (dimText);
    // Ellipsis is turned off here because fitKeepingEnd has already shortened the text to the
    // area's width.
    g.drawText (fitKeepingEnd (text, font, (float) area.getWidth()), area, juce::Justification::centredLeft, false);
}

juce::Rectangle<int> WideRectangleButton::getWideTextArea (int width, int height)
{
    // Example: a 400 px wide button gives left 12 and right 400 - 35 - 6 = 359, so the area is
    // (12, 0, 347, height). jmax keeps the width at zero on narrow bars.
    constexpr int barInset = 6, margin = 6;
    const auto left = barInset + margin;
    const auto right = (int) getChevronBounds (width).getX() - margin;
    return { left, 0, juce::jmax (0, right - left), height };
}

juce::String WideRectangleButton::fitKeepingEnd (const juce::String& text, const juce::Font& font, float width)
{
    if (font.getStringWidthFloat (text) <= width)
        return text;

    // U+2026 is the single-character horizontal ellipsis.
    const auto ellipsis = juce::String::charToString ((juce::juce_wchar) 0x2026);
    // With no dot, or a dot only at index 0, nothing is kept as the end and the whole text is
    // shortened. Otherwise everything from the last dot on is kept, whatever follows it.
    const auto dot = text.lastIndexOfChar ('.');
    const auto end = dot > 0 ? text.substring (dot) : juce::String();
    auto start = dot > 0 ? text.substring (0, dot) : text;

    // Drops one character at a time from the part before the dot. trimEnd keeps a space from
    // sitting before the ellipsis. If the start runs out, the ellipsis and end are returned even
    // when they are still too wide.
    while (start.isNotEmpty() && font.getStringWidthFloat (start.trimEnd() + ellipsis + end) > width)
        start = start.dropLastCharacters (1);

    return start.trimEnd() + ellipsis + end;
}

//==============================================================================
RoundedRectangleKeyDetectionButton::RoundedRectangleKeyDetectionButton()
{
    tavrel::addHoverAndDisableStateEffect (*this, hoverAndDisabledOpacity);
}

RoundedRectangleKeyDetectionButton::~RoundedRectangleKeyDetectionButton() = default;

juce::Rectangle<float> RoundedRectangleKeyDetectionButton::getShapeBounds (int width, int height, bool on)
{
    // The selected key stands out: a wider inset and margin, and a shadow cast downwards.
    const auto r = on ? 12 : 6;
    // The cast truncates toward zero. On: r 12, m -8 (from -8.4) and b 2, so y is 6 and the height
    // shrinks by 16. Off: r 6, m -4 and b 0, so y is 4 and the height shrinks by 8.
    const auto m = (int) ((float) r * -0.7f);
    const auto b = on ? 2 : 0;

    return { (float) r, (float) -(m + b), (float) juce::jmax (0, width - 2 * r), (float) juce::jmax (0, height + 2 * m) };
}

void RoundedRectangleKeyDetectionButton::paintButton (juce::Graphics& g, bool, bool)
{
    const auto on = getToggleState();
    const auto shape = getShapeBounds (getWidth(), getHeight(), on);

    juce::Path path;
    path.addRoundedRectangle (shape.getX(), shape.getY(), shape.getWidth(), shape.getHeight(),
                              cornerSize, cornerSize, true, true, true, true);

    // The shadow is drawn before the fill, so it shows only around the shape. Its radius and
    // downward offset grow with the on state, as the shape does.
    juce::DropShadow (juce::Colours::black.withAlpha ((juce::uint8) 0xb2), on ? 12 : 6, { 0, on ? 2 : 0 })
        .drawForPath (g, path);

    g.setColour (juce::Colour (on ? Palette::Buttons::selectedKey : Palette::panel));
    g.fillPath (path);

    // The name is laid out over the whole button, not the shape. The glyphs come from a shared
    // resource that all key buttons hold.
    drawKeyName (g, getButtonText(), getLocalBounds(), on ? brightText : juce::Colour (Palette::faint), *glyphs);
}

//==============================================================================
OptionsButton::OptionsButton()
    : OptionsButton (ViewArtwork::getSvg (ViewArtwork::Icon::close), ViewArtwork::getSvg (ViewArtwork::Icon::close))
{
}

OptionsButton::OptionsButton (const char* svg, const char* svgOn)
    : tavrel::IconButton (iconProperties (svg, svgOn))
{
}

OptionsButton::~OptionsButton() = default;

//==============================================================================
RectangleButtonWithSymbol::RectangleButtonWithSymbol (const char* svg, const char* svgOn)
    : tavrel::IconButton (iconProperties (svg, svgOn))
{
}

RectangleButtonWithSymbol::~RectangleButtonWithSymbol() = default;

void RectangleButtonWithSymbol::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // Background first, since the base paintButton draws the icon over it.
    g.fillAll (getToggleState() ? pressedBackground : darkBackground);
    tavrel::IconButton::paintButton (g, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
}

//==============================================================================
OneSidedRoundButtonWithSymbol::OneSidedRoundButtonWithSymbol (const char* svg, bool rightRoundedToUse, bool leftRoundedToUse)
    : tavrel::IconButton (iconProperties (svg, svg)),
      leftRounded (leftRoundedToUse),
      rightRounded (rightRoundedToUse)
{
}

OneSidedRoundButtonWithSymbol::~OneSidedRoundButtonWithSymbol() = default;

void OneSidedRoundButtonWithSymbol::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // Same order as above: the rounded background first, then the icon from the base class.
    fillOneSidedRound (g, *this, rightRounded, leftRounded, getToggleState() ? pressedBackground : darkBackground);
    tavrel::IconButton::paintButton (g, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
}

//==============================================================================
Checkbox::Checkbox() = default;
Checkbox::~Checkbox() = default;

float Checkbox::getFontHeight (int height)
{
    // Example: a 20 px tall box gives min (15, 15) = 15; a 16 px tall one gives 12.
    return juce::jmin (0.75f * (float) height, 15.0f);
}

juce::Rectangle<float> Checkbox::getBoxBounds (int height)
{
    // Example, 16 px tall: the side is 1.1 x 12 = 13.2 and y is (16 - 13.2) / 2 = 1.4.
    const auto side = 1.1f * getFontHeight (height);
    return { 4.0f, ((float) height - side) / 2.0f, side, side };
}

juce::Rectangle<float> Checkbox::getTickBounds (int height)
{
    const auto box = getBoxBounds (height);
    // Continuing the 16 px example: each side moves in by 2.904, leaving a 7.392 px square.
    return box.reduced (0.22f * box.getWidth());
}

void Checkbox::paint (juce::Graphics& g)
{
    const auto h = getHeight();
    const auto box = getBoxBounds (h);

    g.setColour (juce::Colour (Palette::Buttons::tickBoxOutline));
    g.drawRect (box, 1.0f);
    g.setColour (juce::Colour (Palette::Buttons::tickBoxFill));
    g.fillRect (box);

    const juce::Colour light (Palette::lightText);

    if (getToggleState())
    {
        g.setColour (light);
        g.fillRect (getTickBounds (h));
    }

    g.setColour (light);
    g.setFont (getFontHeight (h));

    // Set after the tick is painted, so while disabled only the text dims.
    if (! isEnabled())
        g.setOpacity (0.5f);

    // The text starts at the box's rounded width plus 10 from the left edge. Since the box starts
    // at x 4, that is 6 px past the box, e.g. x 23 for a 16 px tall box.
    const auto textX = juce::roundToInt (box.getWidth()) + 10;
    g.drawText (getButtonText(), textX, 0, juce::jmax (0, getWidth() - textX), h, juce::Justification::centredLeft, false);
}
