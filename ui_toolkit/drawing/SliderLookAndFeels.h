#pragma once

#include <string>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui_toolkit/drawing/TvlLookAndFeel.h"
#include "ui_toolkit/state/ValueConverter.h"

/** The toolkit's look-and-feel variants for sliders, drawn in the styles of the base's
    configuration stack. A control's colours are its own where it sets them, else its
    look-and-feel's. Message thread only.
*/
namespace tavrel
{

/** Rotary sliders as a ring (background, value and thumb segments, shaded inside and out, outlined)
    in a square at the top left of the slider, with the value text inside the dial and the slider's
    "unit" property centred at the bottom. */
class RotarySliderLookAndFeel : public tvlLookAndFeel
{
public:
    RotarySliderLookAndFeel();
    ~RotarySliderLookAndFeel() override;

    /** computeSliderLayout for the slider's size. */
    juce::Slider::SliderLayout getSliderLayout (juce::Slider& slider) override;

    /** A LabelWithoutTextEditorPopup without border, centred, in the slider's text-box text colour,
        passing mouse clicks through to its children only. The caller owns it. */
    juce::Label* createSliderTextBox (juce::Slider& slider) override;

    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

    /** The dial in a square of the smaller side at the top left; the text box inset from it by
        0.2 and 0.23 of the slider's height (whole pixels). */
    static juce::Slider::SliderLayout computeSliderLayout (int width, int height);

    /** The square the dial is drawn in, for the area drawRotarySlider is given. */
    static juce::Rectangle<float> getDialBox (int x, int y, int width, int height);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RotarySliderLookAndFeel)
};

/** Horizontal sliders as a bar: a box with a value bar from an origin to the value, a marker line at
    the value, a text (fixed, or the value formatted) that shows in a contrasting colour over the
    value bar, and optional icons at both ends, dark left of the value and light right of it. */
class BarSliderLookAndFeel : public tvlLookAndFeel
{
public:
    struct Properties
    {
        /** The text shown on the bar (replaced by the formatted value while there is a formatter). */
        juce::String text;
        /** Put the text in the part of the bar beyond the origin, away from the value. */
        bool textAwayFromValue = false;
        /** Where the value bar starts, as a proportion 0 to 1 of the inner width (clamped). */
        float origin = 0.0f;
        /** Fill the bar between origin and value, and draw the icons in two shades. */
        bool drawValueBar = true;
        /** The marker line's thickness and the slider's horizontal inset, in pixels. */
        int markerThickness = 2;
        juce::Image leftImage, rightImage;
    };

    /** Formats a slider value as text (the converter's number-to-text direction). */
    using ValueFormatter = ValueConverter<std::string, double>;

    BarSliderLookAndFeel();
    ~BarSliderLookAndFeel() override;

    Properties getProperties() const { return properties; }
    void setProperties (const Properties& newProperties) { properties = newProperties; }

    /** Not owned; must outlive its use here, or be replaced first. Null for none. A value it cannot
        format shows no text. */
    void setValueFormatter (const ValueFormatter* formatter) noexcept { valueFormatter = formatter; }

    /** computeSliderLayout for the slider's size and the marker thickness. */
    juce::Slider::SliderLayout getSliderLayout (juce::Slider& slider) override;

    void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                           juce::Slider& slider) override;

    /** The slider track inset by the marker thickness on both sides; no text box. */
    static juce::Slider::SliderLayout computeSliderLayout (int width, int height, int markerThickness);

    struct BarGeometry
    {
        /** The box inside the outline. */
        juce::Rectangle<int> innerArea;
        /** Where the value bar starts. */
        float originX = 0.0f;
        /** Where the text is drawn. */
        juce::Rectangle<int> textArea;
        /** From the origin to the value, over the inner height. */
        juce::Rectangle<int> valueBar;
    };

    /** The bar's geometry for a slider of the given size and outline thickness, at a position (in
        the slider's coordinates). */
    static BarGeometry computeBarGeometry (int width, int height, float outlineThickness, float origin,
                                           bool textAwayFromValue, float position);

    /** The box of an icon of the given size at one end of a bar of the given size (the icon at most
        0.8 of the bar's height, proportions kept, 5 pixels from the end, centred vertically). */
    static juce::Rectangle<float> computeIconBox (int width, int height, const juce::Image& image, bool atLeft);

private:
    void drawIcons (juce::Graphics& g, int width, int height, juce::Colour colour) const;

    Properties properties;
    const ValueFormatter* valueFormatter = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BarSliderLookAndFeel)
};

} // namespace tavrel
