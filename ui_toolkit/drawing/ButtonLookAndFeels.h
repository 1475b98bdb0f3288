#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui_toolkit/drawing/TvlLookAndFeel.h"

/** The toolkit's look-and-feel variants for buttons and text editors. Each draws its controls as
    boxes (DrawHelpers::drawBox) in the styles of the base's configuration stack, over the control's
    whole area, so one stack of styles gives a set of controls a common look. A control's colours
    are its own where it sets them, else its look-and-feel's. Message thread only.
*/
namespace tavrel
{

/** Toggle buttons as boxes (on while toggled) with the text of the current state centred on one
    line; the text dims to 30 % opacity while the button is disabled. */
class ToggleButtonLookAndFeel : public tvlLookAndFeel
{
public:
    ToggleButtonLookAndFeel();
    ~ToggleButtonLookAndFeel() override;

    /** The texts shown while the button is on and off; with both empty only the box is drawn. */
    void setTexts (const juce::String& onTextToUse, const juce::String& offTextToUse);

    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                           bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    /** The button's text colour, its alpha multiplied by 0.3 (rounded, a half to even) while the
        button or a parent is disabled. */
    static juce::Colour getTextColour (const juce::ToggleButton& button);

private:
    juce::String onText, offText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToggleButtonLookAndFeel)
};

/** A text editor with a button glued to its right: the button's box is connected on its left, the
    editor's on its right. The editor's box is drawn without its fill, which would cover the text. */
class EditorWithButtonLookAndFeel : public tvlLookAndFeel
{
public:
    EditorWithButtonLookAndFeel();
    ~EditorWithButtonLookAndFeel() override;

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    /** Highlighted while the mouse is over the enabled editor or one of its children. */
    void drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorWithButtonLookAndFeel)
};

/** Text editors as boxes (without their fill, which would cover the text) with a caption in the
    editor's text colour at the top left, 4 pixels in and 5 down. */
class CaptionTextEditorLookAndFeel : public tvlLookAndFeel
{
public:
    CaptionTextEditorLookAndFeel();
    ~CaptionTextEditorLookAndFeel() override;

    void setCaptionText (const juce::String& text)        { captionText = text; }
    const juce::String& getCaptionText() const noexcept   { return captionText; }

    void drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;

private:
    juce::String captionText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CaptionTextEditorLookAndFeel)
};

/** Buttons as boxes filled with the button's background colour (or, with useConfigurationFill, the
    style's own fill), on while toggled, square on their connected edges. */
class ColouredButtonLookAndFeel : public tvlLookAndFeel
{
public:
    explicit ColouredButtonLookAndFeel (bool useConfigurationFill = false);
    ~ColouredButtonLookAndFeel() override;

    void setUseConfigurationFill (bool shouldUse) noexcept { useConfigurationFill = shouldUse; }

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    bool useConfigurationFill = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ColouredButtonLookAndFeel)
};

/** Buttons as boxes with an icon drawn as a mask in the outline colour of their state: the left
    image for a button free on its left, the right image for one connected on its left only, none
    for one connected on both sides (so a row of two glued buttons shows both images). */
class ImageButtonLookAndFeel : public tvlLookAndFeel
{
public:
    ImageButtonLookAndFeel();
    ~ImageButtonLookAndFeel() override;

    void setImages (const juce::Image& left, const juce::Image& right);

    /** The image for a button with the given connected-edge flags (an invalid image for none). */
    juce::Image getImageForEdges (int connectedEdges) const;

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    juce::Image leftImage, rightImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImageButtonLookAndFeel)
};

} // namespace tavrel
