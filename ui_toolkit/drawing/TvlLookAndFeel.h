#pragma once

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui_toolkit/ImageAnimation.h"
#include "ui_toolkit/drawing/DrawHelpers.h"
#include "ui_toolkit/drawing/PanelDrawing.h"

namespace tavrel
{

/** A font as typeface name, style and height, for the dialogs' fixed fonts. */
struct FontDescription
{
    const char* typeface;
    const char* style;
    float height;

    juce::Font toFont() const { return juce::Font (typeface, style, height); }
};

/** The dialog's message font and title font. */
constexpr FontDescription dialogMessageFont { "Roboto", "Light", 15.0f };
constexpr FontDescription dialogTitleFont { "Roboto", "Light", 18.0f };

/** The information panel's background: a component that fills the panel and carries the two text
    layouts that the look-and-feel draws on it, one at the top and one at the bottom. Message thread
    only. */
class InformationsPanelBackground : public juce::Component
{
public:
    InformationsPanelBackground();
    ~InformationsPanelBackground() override;

    void setUpperText (const juce::TextLayout& layout);
    void setLowerText (const juce::TextLayout& layout);
    const juce::TextLayout& getUpperText() const noexcept { return upperText; }
    const juce::TextLayout& getLowerText() const noexcept { return lowerText; }

private:
    juce::TextLayout upperText, lowerText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InformationsPanelBackground)
};

/** The information panel's drawing, as a look-and-feel offers it. */
class InformationsPanelLookAndFeelMethods
{
public:
    /** Draws the panel's picture, logo and texts over the background component; the background's
        text layouts are drawn when it is an InformationsPanelBackground. */
    virtual void drawInformationsPanel (juce::Graphics& g, juce::Component& background, bool drawInformationText) = 0;

protected:
    ~InformationsPanelLookAndFeelMethods() = default;
};

/** The toolkit's look-and-feel extension: juce::LookAndFeel_V3 plus what the toolkit's own windows
    and controls ask for: Roboto faces of its own, the product's texts (user manual path and web
    page), dialog icons, the information panel's logo, picture and drawing, the drawing of a dialog's
    icon and title, and a stack of box styles with which its variants draw controls.

    Toolkit components use the extension when the look-and-feel in effect for them is one
    (getTvlLookAndFeel) and skip its drawing otherwise. Whoever creates one gives it its faces,
    texts, icons, logo and picture; until then a missing face falls back to the base class's
    lookup, texts are empty, icons, logo and picture absent, and the style stack holds one default
    configuration. Message thread only.
*/
class tvlLookAndFeel : public juce::LookAndFeel_V3,
                       public InformationsPanelLookAndFeelMethods
{
public:
    tvlLookAndFeel();
    ~tvlLookAndFeel() override;

    //==============================================================================
    /** The faces served for "Roboto" and the default sans-serif name, by style (as
        RobotoTypefaceLookAndFeel does). Any of them may be null. */
    void setTypefaces (juce::Typeface::Ptr thin, juce::Typeface::Ptr light, juce::Typeface::Ptr regular,
                       juce::Typeface::Ptr medium, juce::Typeface::Ptr bold);

    /** The font whose height lifts the information panel's logo above one line of text. */
    void setInformationFont (const juce::Font& font)      { informationFont = font; }
    const juce::Font& getInformationFont() const noexcept { return informationFont; }

    /** An extra line of the information panel. */
    void setInformationText (const juce::TextLayout& layout)  { informationText = layout; }
    const juce::TextLayout& getInformationText() const noexcept { return informationText; }

    /** The user manual's file path and the product web page's address. */
    void setProductTexts (const juce::String& manualPathToUse, const juce::String& webPageUrlToUse);
    const juce::String& getManualPath() const noexcept { return manualPath; }
    const juce::String& getWebPageUrl() const noexcept { return webPageUrl; }

    /** The icon of dialog type 0, 1, 2 or 4 (drawn at half its size); other types have none. */
    void setDialogIcon (int dialogType, const juce::Image& icon);

    /** The box styles that the variants draw with; always holds at least one configuration. */
    DrawHelpers::ConfigurationStack& getConfigurations() noexcept             { return configurations; }
    const DrawHelpers::ConfigurationStack& getConfigurations() const noexcept { return configurations; }

    /** The logo drawn on the information panel (may hold null). */
    virtual std::unique_ptr<juce::Drawable>& getInformationsPanelLogo();
    /** The picture of the information panel; its first frame is drawn at half the sequence's size. */
    virtual ImageSequence& getInformationsPanelImages();

    //==============================================================================
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;

    /** The control outline and its inner shadow; the background colour is not used. */
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    /** The control outline (highlighted while the mouse is over the editor itself) and its inner
        shadow. */
    void drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;

    /** A new label without name, text or border; the caller owns it. */
    juce::Label* createComboBoxTextBox (juce::ComboBox& box) override;
    /** Puts the label at getComboBoxTextBounds, in the combo box font and this look-and-feel's label
        text colour. */
    void positionComboBoxText (juce::ComboBox& box, juce::Label& label) override;

    /** An item inset by 4 on every side, with its icon in a square at the left and its text centred
        vertically; a separator is a one-pixel line across the inset area at the item's vertical
        centre. Text and separator take the menu's text colour, or its highlighted text colour while
        the item is highlighted or ticked. */
    void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                            bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;

    //==============================================================================
    /** The icon of a dialog type (an invalid image for types without one). */
    juce::Image getDialogIcon (int dialogType) const;

    /** Draws a dialog's icon (at half its size) and its title, placed by computeDialogHeader, and
        returns the area the title took. */
    juce::Rectangle<float> drawDialogIconAndTitle (juce::Graphics& g, const juce::Component& dialog, int dialogType,
                                                   const juce::AttributedString& title);

    /** Where a dialog's message goes: computeDialogTextArea with the width of the type's icon. */
    juce::Rectangle<int> getDialogTextArea (const juce::Component& dialog, int dialogType) const;

    void drawInformationsPanel (juce::Graphics& g, juce::Component& background, bool drawInformationText) override;

    //==============================================================================
    /** The label's bounds in a combo box of the given size: the left part, leaving 0.8 of the
        height (less one pixel) for the arrow button, one pixel down from the top. */
    static juce::Rectangle<int> getComboBoxTextBounds (int boxWidth, int boxHeight);

    /** A dialog's message area for an icon of the given width (0 without icon). */
    static juce::Rectangle<int> computeDialogTextArea (int dialogWidth, int dialogHeight, int iconWidth);

    /** The widest a dialog's title may be laid out beside an icon of the given size. */
    static float computeDialogTitleWidth (int dialogWidth, int iconWidth, int iconHeight);

    struct DialogHeader
    {
        /** Top-left corner of the half-size icon. */
        juce::Point<float> iconPosition;
        juce::Rectangle<float> titleArea;
    };

    /** Places a dialog's half-size icon and its title (laid out titleHeight pixels high) so that
        the shorter of the two is centred on the taller. */
    static DialogHeader computeDialogHeader (int dialogWidth, int dialogHeight, int iconWidth, int iconHeight,
                                             float titleHeight);

    struct InformationsPanelAreas
    {
        juce::Rectangle<float> picture, logo, lowerText, upperText, informationText;
    };

    /** The information panel's areas for a background of the given size: the picture at the top
        right at half the sequence's size, the logo (at most 101 x 41) at the bottom right above one
        line of the information font, the lower and upper texts across the content area, and the
        extra line at y = 75. */
    static InformationsPanelAreas computeInformationsPanelAreas (int width, int height, juce::Rectangle<float> sequenceArea,
                                                                 float informationFontHeight,
                                                                 float upperTextHeight, float lowerTextHeight);

private:
    juce::Typeface::Ptr thin, light, regular, medium, bold;
    juce::Font informationFont;
    juce::TextLayout informationText;
    juce::String manualPath, webPageUrl;
    juce::Image dialogIcon0, dialogIcon1, dialogIcon2, dialogIcon4;
    DrawHelpers::ConfigurationStack configurations;

    std::unique_ptr<juce::Drawable> informationsPanelLogo;
    ImageSequence informationsPanelImages;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (tvlLookAndFeel)
};

/** The look-and-feel in effect for a component (its own, else its nearest parent's, else the
    default) when that is a toolkit extension; null otherwise. */
tvlLookAndFeel* getTvlLookAndFeel (const juce::Component& component);

} // namespace tavrel
