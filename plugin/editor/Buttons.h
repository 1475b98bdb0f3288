#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "plugin/editor/Palette.h"
#include "plugin/editor/ViewArtwork.h"
#include "ui_toolkit/IconButton.h"

/** The buttons of the plug-in window. Each class fixes its own colours, fonts and proportions;
    the pages give them texts, images, tooltips and actions. "On" is the button's toggle state.
    The colours below are named as in Palette.h (this file's own shades under Palette::Buttons).
    The buttons marked so turn 70 % opaque while hovered or disabled
    (tavrel::addHoverAndDisableStateEffect); so do the icon buttons, through tavrel::IconButton.
    Message thread only.
*/

//==============================================================================
/** Where a text button's text goes: inset vertically by min (4, 0.3 x height) and horizontally by
    half the font height, each rounded; empty when no width is left. */
juce::Rectangle<int> getButtonTextArea (int width, int height, float fontHeight);

/** The background of a button with one or both ends rounded into a half disc of the button's
    height; the other end is square. With neither end rounded the path is empty. */
juce::Path createOneSidedRoundPath (float width, float height, bool rightRounded, bool leftRounded);

//==============================================================================
/** A flat text button: blueGrey with text brightText when on, darkControl with the buttons' dimText
    when off, 14 px text centred. Hover and disable effect. */
class SmallRectangleButton : public juce::TextButton
{
public:
    SmallRectangleButton();
    ~SmallRectangleButton() override;

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SmallRectangleButton)
};

//==============================================================================
/** The file page's open button, which doubles as the analysis progress bar: a progressBar bar
    grows from the left while the progress is below 1. Its text sits at the top, the open-file
    symbol below it. On, the background is a vertical gradient of greys and blues. Hover and
    disable effect. */
class OpenFileButton : public juce::TextButton
{
public:
    OpenFileButton();
    ~OpenFileButton() override;

    /** Stores the progress (0 to 1; 1 and above show no bar) and repaints when it changed. */
    void setProgress (float newProgress);
    float getProgress() const noexcept { return progress; }

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    /** The progress bar: width x progress from the left, the full height; empty when the progress
        is 1 or more or not a number. A negative progress draws no width. */
    static juce::Rectangle<float> getProgressBarBounds (float progress, int width, int height);

private:
    float progress = 1.0f;
    std::unique_ptr<juce::Drawable> symbol;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OpenFileButton)
};

//==============================================================================
/** One half of a two-button pair: pressed when on, pairOff when off, with the given ends rounded
    (createOneSidedRoundPath); 14 px text, brightText on and the buttons' dimText off. Hover and
    disable effect. */
class OneSidedRoundButtonWithText : public juce::TextButton
{
public:
    OneSidedRoundButtonWithText (bool rightRounded, bool leftRounded);
    ~OneSidedRoundButtonWithText() override;

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    const bool leftRounded;
    const bool rightRounded;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OneSidedRoundButtonWithText)
};

//==============================================================================
/** The footer's wide bar: a shadowed panel-coloured bar 6 px in from both sides, a 16 px text in
    dimText and, near its top right, an up chevron (a down chevron when on) in brightText. A text
    short enough stays centred clear of the chevron; a longer one is laid out left of the chevron
    (getWideTextArea) and shortened keeping its end (fitKeepingEnd). */
class WideRectangleButton : public juce::TextButton
{
public:
    WideRectangleButton();
    ~WideRectangleButton() override;

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    /** Where the chevron is drawn: (width - 35, 10, 15, 10). */
    static juce::Rectangle<float> getChevronBounds (int width);

    /** Where a text too long to be centred goes: from 6 px inside the bar's left edge to 6 px
        before the chevron, the full height. */
    static juce::Rectangle<int> getWideTextArea (int width, int height);

    /** The text, or when it is wider than width in the font, its start shortened with an
        ellipsis in front of everything from its last dot on (a file's extension). */
    static juce::String fitKeepingEnd (const juce::String& text, const juce::Font& font, float width);

private:
    std::unique_ptr<juce::Drawable> upChevron;
    std::unique_ptr<juce::Drawable> downChevron;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WideRectangleButton)
};

//==============================================================================
/** A detected key: a shadowed rounded rectangle with the typeset key name (drawKeyName) of its
    button text. On, the shape is larger (selectedKey, text brightText); off, smaller (panel, text
    faint). Hover and disable effect. */
class RoundedRectangleKeyDetectionButton : public juce::TextButton
{
public:
    RoundedRectangleKeyDetectionButton();
    ~RoundedRectangleKeyDetectionButton() override;

    /** Stores the shape's corner size in px; takes effect at the next repaint. */
    void setCornerSize (float newCornerSize) noexcept { cornerSize = newCornerSize; }
    float getCornerSize() const noexcept { return cornerSize; }

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    /** The shape: (12, 6, width - 24, height - 16) when on, (6, 4, width - 12, height - 8) when
        off; sizes never below 0. */
    static juce::Rectangle<float> getShapeBounds (int width, int height, bool on);

private:
    float cornerSize = 0.0f;
    juce::SharedResourcePointer<AccidentalGlyphs> glyphs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RoundedRectangleKeyDetectionButton)
};

//==============================================================================
/** An icon button that paints no background: the help, settings and close buttons. Its images
    take the button's DrawableButton::textColourId and textColourOnId colours. */
class OptionsButton : public tavrel::IconButton
{
public:
    /** The close icon as both images. */
    OptionsButton();

    /** The two SVG documents (see tavrel::IconButton::Properties); svgOn may be null. */
    OptionsButton (const char* svg, const char* svgOn);
    ~OptionsButton() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OptionsButton)
};

//==============================================================================
/** An icon button on a rectangle of pressed when on and darkControl when off. */
class RectangleButtonWithSymbol : public tavrel::IconButton
{
public:
    /** The two SVG documents (see tavrel::IconButton::Properties); svgOn may be null. */
    RectangleButtonWithSymbol (const char* svg, const char* svgOn);
    ~RectangleButtonWithSymbol() override;

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RectangleButtonWithSymbol)
};

//==============================================================================
/** One half of a two-icon pair: the one SVG as both images, on a background of pressed when on
    and darkControl when off with the given ends rounded (createOneSidedRoundPath). */
class OneSidedRoundButtonWithSymbol : public tavrel::IconButton
{
public:
    OneSidedRoundButtonWithSymbol (const char* svg, bool rightRounded, bool leftRounded);
    ~OneSidedRoundButtonWithSymbol() override;

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    const bool leftRounded;
    const bool rightRounded;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OneSidedRoundButtonWithSymbol)
};

//==============================================================================
/** A tick box: a translucent square (tickBoxOutline, tickBoxFill) with an opaque lightText
    square inside when on, and the button text in lightText to its right, at half
    opacity while the box or a parent is disabled. */
class Checkbox : public juce::ToggleButton
{
public:
    Checkbox();
    ~Checkbox() override;

    void paint (juce::Graphics& g) override;

    /** The text's font height: 0.75 x height, at most 15. */
    static float getFontHeight (int height);

    /** The box: 1.1 x the font height square, 4 px from the left, centred vertically. */
    static juce::Rectangle<float> getBoxBounds (int height);

    /** The opaque square shown when on: the box less 0.22 of its side on every side. */
    static juce::Rectangle<float> getTickBounds (int height);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Checkbox)
};
