/*
 * Implements the toolkit's look-and-feel extension and the information panel's background
 * component. Setters store faces, product texts, dialog icons and panel text layouts, which the
 * drawing overrides read later. Layout math lives in static compute functions that take only
 * sizes; drawDialogIconAndTitle and drawInformationsPanel measure text and images, pass those
 * sizes in, and draw into the rectangles they get back. getTvlLookAndFeel lets a component reach
 * the extension through whatever look-and-feel is in effect for it.
 */
#include "ui_toolkit/drawing/TvlLookAndFeel.h"

#include "ui_toolkit/RobotoTypefaceLookAndFeel.h"

namespace tavrel
{

InformationsPanelBackground::InformationsPanelBackground() = default;
InformationsPanelBackground::~InformationsPanelBackground() = default;

void InformationsPanelBackground::setUpperText (const juce::TextLayout& layout)
{
    // The layout is copied into the member, so the caller's instance may go away; repaint() marks
    // the component dirty so the new text gets painted.
    upperText = layout;
    repaint();
}

void InformationsPanelBackground::setLowerText (const juce::TextLayout& layout)
{
    lowerText = layout;
    repaint();
}

//==============================================================================
tvlLookAndFeel::tvlLookAndFeel() = default;

tvlLookAndFeel::~tvlLookAndFeel()
{
    // Drops this object's references to the five faces in the destructor body, before the base
    // classes are destroyed.
    thin = light = regular = medium = bold = nullptr;
}

void tvlLookAndFeel::setTypefaces (juce::Typeface::Ptr thinFace, juce::Typeface::Ptr lightFace,
                                   juce::Typeface::Ptr regularFace, juce::Typeface::Ptr mediumFace,
                                   juce::Typeface::Ptr boldFace)
{
    // Moving the smart pointers takes over the passed references without extra reference-count
    // changes; any of them may be null.
    thin = std::move (thinFace);
    light = std::move (lightFace);
    regular = std::move (regularFace);
    medium = std::move (mediumFace);
    bold = std::move (boldFace);
}

void tvlLookAndFeel::setProductTexts (const juce::String& manualPathToUse, const juce::String& webPageUrlToUse)
{
    manualPath = manualPathToUse;
    webPageUrl = webPageUrlToUse;
}

// Only types 0, 1, 2 and 4 have a slot; an icon for type 3 or any other value is silently ignored,
// and getDialogIcon then returns an invalid image.
void tvlLookAndFeel::setDialogIcon (int dialogType, const juce::Image& icon)
{
    switch (dialogType)
    {
        case 0: dialogIcon0 = icon; break;
        case 1: dialogIcon1 = icon; break;
        case 2: dialogIcon2 = icon; break;
        case 4: dialogIcon4 = icon; break;
        default: break;
    }
}

// Returns the owning pointer by reference, so callers can set or replace the logo in place.
std::unique_ptr<juce::Drawable>& tvlLookAndFeel::getInformationsPanelLogo()
{
    return informationsPanelLogo;
}

ImageSequence& tvlLookAndFeel::getInformationsPanelImages()
{
    return informationsPanelImages;
}

//==============================================================================
juce::Typeface::Ptr tvlLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    // Unset faces must not reach JUCE's text measurement, which dereferences what it gets.
    if (auto face = chooseRobotoFace (font, thin, light, regular, medium, bold))
        return face;

    // Reached when chooseRobotoFace returns null, including for a Roboto style whose face was
    // never set.
    return juce::LookAndFeel::getTypefaceForFont (font);
}

void tvlLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    drawComponentOutline (g, button, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
    // reduced (1) keeps the shadow one pixel inside the edge: a 100 x 30 button gets a 98 x 28
    // area at (1, 1).
    drawInnerShadow (g, button.getLocalBounds().reduced (1).toFloat(), 4.0f);
}

void tvlLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int, int, juce::TextEditor& editor)
{
    // isMouseOver (false) ignores the editor's child components; the down state is always false
    // for an editor.
    drawComponentOutline (g, editor, editor.isMouseOver (false), false);
    drawInnerShadow (g, editor.getLocalBounds().reduced (1).toFloat(), 4.0f);
}

juce::Label* tvlLookAndFeel::createComboBoxTextBox (juce::ComboBox&)
{
    auto* label = new juce::Label();
    // An empty border lets the text start at the label's left edge instead of inside Label's
    // default border.
    label->setBorderSize ({});
    return label;
}

void tvlLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // For a 100 x 25 box: height 24, arrow width (int) 19.2 = 19, so the label gets { 0, 1, 81, 24
    // }.
    label.setBounds (getComboBoxTextBounds (box.getWidth(), box.getHeight()));
    label.setFont (getComboBoxFont (box));
    // The colour comes from this look-and-feel, not from the combo box's own colours.
    label.setColour (juce::Label::textColourId, findColour (juce::Label::textColourId));
}

juce::Rectangle<int> tvlLookAndFeel::getComboBoxTextBounds (int boxWidth, int boxHeight)
{
    // jmax keeps a zero-height box at height 0 rather than -1; jmin stops the arrow from exceeding
    // the box, so the label width never goes negative.
    const auto height = juce::jmax (0, boxHeight - 1);
    const auto arrowWidth = juce::jmin (boxWidth, (int) ((float) height * 0.8f));
    return { 0, 1, juce::jmax (0, boxWidth - arrowWidth), height };
}

void tvlLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                        bool isSeparator, bool, bool isHighlighted, bool isTicked, bool,
                                        const juce::String& text, const juce::String&,
                                        const juce::Drawable* icon, const juce::Colour*)
{
    constexpr int inset = 4;
    constexpr int iconGap = 4;

    // A 200 x 24 item gives r = 192 x 16 at (4, 4).
    auto r = area.reduced (inset);

    // Ticked items share the highlighted colour, so a ticked item shows no separate tick mark
    // here.
    g.setColour (findColour (isHighlighted || isTicked ? juce::PopupMenu::highlightedTextColourId
                                                       : juce::PopupMenu::textColourId));

    if (icon != nullptr)
    {
        // The icon takes a square as tall as r (16 x 16 in the example); then 16 + min (4, 176) =
        // 20 pixels are removed, so text starts at x 24. The jmin stops the removal from exceeding
        // what is left.
        const auto side = juce::jmin (r.getWidth(), r.getHeight());
        icon->drawWithin (g, r.withSize (side, side).toFloat(),
                          juce::RectanglePlacement::onlyReduceInSize | juce::RectanglePlacement::centred, 1.0f);
        r.removeFromLeft (side + juce::jmin (iconGap, r.getWidth() - side));
    }

    // Checked after the icon step, so an icon on a separator item shortens the line from the left.
    if (isSeparator)
    {
        // Across the inset area at the item's centre: a separator's area is only a few pixels high.
        if (r.getWidth() > 0)
            g.drawHorizontalLine (area.getCentreY(), (float) r.getX(), (float) r.getRight());

        // Separators draw no text.
        return;
    }

    g.setFont (getPopupMenuFont());
    // false turns off ellipses, so text too long for r is clipped.
    g.drawText (text, r, juce::Justification::centredLeft, false);
}

//==============================================================================
juce::Image tvlLookAndFeel::getDialogIcon (int dialogType) const
{
    // Other types return a default juce::Image, whose isValid() is false and whose size is 0 x 0.
    switch (dialogType)
    {
        case 0: return dialogIcon0;
        case 1: return dialogIcon1;
        case 2: return dialogIcon2;
        case 4: return dialogIcon4;
        default: return {};
    }
}

namespace
{
    // The size of an icon drawn at half scale, in whole pixels (rounded up).
    juce::Point<int> halfIconSize (int iconWidth, int iconHeight)
    {
        // getSmallestIntegerContainer rounds up: a 33 x 21 icon gives 16.5 x 10.5, hence 17 x 11.
        const auto r = juce::Rectangle<float> ((float) iconWidth * 0.5f, (float) iconHeight * 0.5f).getSmallestIntegerContainer();
        // An invalid icon gives 0 x 0, so titles and text then start at the left margins.
        return { juce::jmax (0, r.getWidth()), juce::jmax (0, r.getHeight()) };
    }

    constexpr int dialogMarginX = 20;
    constexpr int dialogMarginY = 10;
}

float tvlLookAndFeel::computeDialogTitleWidth (int dialogWidth, int iconWidth, int iconHeight)
{
    const auto half = halfIconSize (iconWidth, iconHeight);
    // The content area's right edge: a 300-wide dialog gives 260 + 20 = 280; any width under 40
    // gives 20.
    const auto contentRight = juce::jmax (0, dialogWidth - 2 * dialogMarginX) + dialogMarginX;
    // With a 64 x 64 icon: 280 - (32 + 30) = 218, ten pixels narrower than the 228 that
    // computeDialogHeader gives titleArea.
    return (float) juce::jmax (0, contentRight - (half.x + 30));
}

tvlLookAndFeel::DialogHeader tvlLookAndFeel::computeDialogHeader (int dialogWidth, int dialogHeight,
                                                                 int iconWidth, int iconHeight, float titleHeight)
{
    const auto half = halfIconSize (iconWidth, iconHeight);
    const auto contentRight = (float) (juce::jmax (0, dialogWidth - 2 * dialogMarginX) + dialogMarginX);
    const auto contentHeight = (float) juce::jmax (0, dialogHeight - 2 * dialogMarginY);
    // Half the height difference, rounded: icon half-height 32 and title 20 give |16 - 10| = 6.
    const auto offset = (float) juce::roundToInt (std::abs ((float) half.y * 0.5f - titleHeight * 0.5f));

    const auto titleX = (float) (half.x + dialogMarginX);
    const auto titleWidth = juce::jmax (0.0f, contentRight - titleX);

    // A taller title stays at the top margin and the icon moves down by offset; otherwise the
    // title moves down. With 32 vs 20 the icon sits at y 10 and the title at y 16.
    if (titleHeight > (float) half.y)
        return { { (float) dialogMarginX, offset + dialogMarginY },
                 { titleX, (float) dialogMarginY, titleWidth, juce::jmin (contentHeight, titleHeight) } };

    // The title's height is capped by what remains of the content height below its shifted top.
    return { { (float) dialogMarginX, (float) dialogMarginY },
             { titleX, offset + dialogMarginY, titleWidth, juce::jmin (juce::jmax (0.0f, contentHeight - offset), titleHeight) } };
}

juce::Rectangle<int> tvlLookAndFeel::computeDialogTextArea (int dialogWidth, int dialogHeight, int iconWidth)
{
    // Integer halving: a 33-wide icon gives x = 23 + 16 = 39. A 300 x 150 dialog with a 64-wide
    // icon gives { 55, 10, 225, 130 }.
    const auto x = 23 + iconWidth / 2;
    return { x, dialogMarginY,
             juce::jmax (0, juce::jmax (0, dialogWidth - 2 * dialogMarginX) - x + dialogMarginX),
             juce::jmax (0, dialogHeight - 2 * dialogMarginY) };
}

juce::Rectangle<float> tvlLookAndFeel::drawDialogIconAndTitle (juce::Graphics& g, const juce::Component& dialog,
                                                               int dialogType, const juce::AttributedString& title)
{
    const auto icon = getDialogIcon (dialogType);

    juce::TextLayout layout;
    // The huge maximum height leaves only the width to limit the layout, so lines wrap and the
    // measured height is the full text's.
    layout.createLayout (title, computeDialogTitleWidth (dialog.getWidth(), icon.getWidth(), icon.getHeight()), 10000000.0f);

    // The measured height decides whether the icon or the title is moved down.
    const auto header = computeDialogHeader (dialog.getWidth(), dialog.getHeight(), icon.getWidth(), icon.getHeight(),
                                             layout.getHeight());

    // Skipped when there is no icon or nothing of the graphics context is visible.
    if (icon.isValid() && ! g.isClipEmpty())
        g.drawImageTransformed (icon, juce::AffineTransform::scale (0.5f).translated (header.iconPosition));

    layout.draw (g, header.titleArea);
    return header.titleArea;
}

juce::Rectangle<int> tvlLookAndFeel::getDialogTextArea (const juce::Component& dialog, int dialogType) const
{
    // Only the icon's width affects the message area.
    return computeDialogTextArea (dialog.getWidth(), dialog.getHeight(), getDialogIcon (dialogType).getWidth());
}

//==============================================================================
tvlLookAndFeel::InformationsPanelAreas tvlLookAndFeel::computeInformationsPanelAreas (int width, int height,
                                                                                     juce::Rectangle<float> sequenceArea,
                                                                                     float informationFontHeight,
                                                                                     float upperTextHeight,
                                                                                     float lowerTextHeight)
{
    // A 30-pixel side margin and a 20-pixel top and bottom margin: 400 x 300 gives 340 x 260
    // spanning x 30 to 370 and y 20 to 280.
    const auto contentWidth = (float) juce::jmax (0, width - 60);
    const auto contentHeight = (float) juce::jmax (0, height - 40);

    // A 200 x 120 sequence area gives a 100 x 60 picture at (270, 20), right-aligned to the
    // content.
    const auto pictureWidth = juce::jmin (contentWidth, sequenceArea.getWidth() * 0.5f);
    const auto pictureHeight = juce::jmax (0.0f, sequenceArea.getHeight() * 0.5f);

    const auto logoWidth = juce::jmin (contentWidth, 101.0f);
    // Text heights are also capped at the content height, so no area is taller than the content.
    const auto logoHeight = juce::jmin (contentHeight, 41.0f);

    const auto upper = juce::jmin (contentHeight, upperTextHeight);
    const auto lower = juce::jmin (contentHeight, lowerTextHeight);

    InformationsPanelAreas areas;
    areas.picture = { contentWidth + 30.0f - pictureWidth, 20.0f, pictureWidth, pictureHeight };
    // With a 15-high information font: y = 280 - 41 - 15 = 224 and x = 370 - 101 = 269.
    areas.logo = { contentWidth + 30.0f - logoWidth, contentHeight + 20.0f - logoHeight - informationFontHeight,
                   logoWidth, logoHeight };
    // The lower text is bottom-aligned to the content area; the upper text is top-aligned.
    areas.lowerText = { 30.0f, contentHeight + 20.0f - lower, contentWidth, lower };
    areas.upperText = { 30.0f, 20.0f, contentWidth, upper };
    // Fixed at y 75 and 25 pixels high, whatever the background's size.
    areas.informationText = { 30.0f, 75.0f, contentWidth, 25.0f };
    return areas;
}

void tvlLookAndFeel::drawInformationsPanel (juce::Graphics& g, juce::Component& background, bool drawInformationText)
{
    // Any component is accepted; for one that is not an InformationsPanelBackground both text
    // heights count as 0 and no layouts are drawn.
    auto* texts = dynamic_cast<InformationsPanelBackground*> (&background);

    auto& images = getInformationsPanelImages();
    const auto areas = computeInformationsPanelAreas (background.getWidth(), background.getHeight(), images.getArea(),
                                                      informationFont.getHeight(),
                                                      texts != nullptr ? texts->getUpperText().getHeight() : 0.0f,
                                                      texts != nullptr ? texts->getLowerText().getHeight() : 0.0f);

    // Drawn first, so the logo and texts paint over the picture.
    images.drawFirstImage (g, areas.picture);

    // Skipped when no logo is set or its area is empty, e.g. a background 60 or fewer pixels wide.
    if (auto& logo = getInformationsPanelLogo(); logo != nullptr && ! areas.logo.isEmpty())
        logo->drawWithin (g, areas.logo, juce::RectanglePlacement::centred, 1.0f);

    if (texts != nullptr)
    {
        // Lower text first, so the upper text is drawn on top where they overlap.
        texts->getLowerText().draw (g, areas.lowerText);
        texts->getUpperText().draw (g, areas.upperText);
    }

    if (drawInformationText)
        informationText.draw (g, areas.informationText);
}

//==============================================================================
tvlLookAndFeel* getTvlLookAndFeel (const juce::Component& component)
{
    // getLookAndFeel always yields a reference; the cast gives null when it is not a
    // tvlLookAndFeel.
    return dynamic_cast<tvlLookAndFeel*> (&component.getLookAndFeel());
}

} // namespace tavrel
