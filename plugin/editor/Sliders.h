#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The sliders of the plug-in window: a track line, a value line from its start to the value and
    a fader cap (an SVG thumb, drawn 15 x 28 and kept inside the slider) at the value. Their range,
    style and text box are set by their owners; their colours are named as in Palette.h. Message
    thread only.

    The lines map the value over the whole track while the framework's mouse handling maps the
    pointer over the track less its thumb radius, so near the ends the cap and the pointer can be
    a few pixels apart.
*/

/** The thumb's box for a value drawn at valueX: 15 x 28 centred on (valueX, height / 2), moved
    inside the slider's bounds grown by 0.5 px on every side. */
juce::Rectangle<float> getSliderThumbBounds (float valueX, int width, int height);

//==============================================================================
/** The footers' preview gain, 0 to 1 across the full width: a slate track and a gainValue
    value line, both 3 px with rounded ends. The cap turns light while a mouse button is down on
    the slider. */
class GainSlider : public juce::Slider
{
public:
    GainSlider();
    ~GainSlider() override;

    void paint (juce::Graphics& g) override;

    /** The value's x: value x width. */
    static float getValueX (double value, int width);

private:
    std::unique_ptr<juce::Drawable> thumb;
    std::unique_ptr<juce::Drawable> touchedThumb;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GainSlider)
};

//==============================================================================
/** The preferences page's zoom slider, its text box on the left: a slate track and a
    steelBlue value line from 7 px right of the text box. The text shows the value in percent
    ("100%"). The value line spans the track only for a range of length 1; a longer range runs it
    past the right end, where it is clipped, with the cap held at the end. */
class PreferenceSlider : public juce::Slider
{
public:
    PreferenceSlider();
    ~PreferenceSlider() override;

    void paint (juce::Graphics& g) override;

    /** The value times 100 without decimals, then "%": 1.0 gives "100%". */
    juce::String getTextFromValue (double value) override;

    /** The value's x: (value - minimum) x (width - textBoxWidth) + textBoxWidth + 7. */
    static float getValueX (double value, double minimum, int textBoxWidth, int width);

private:
    std::unique_ptr<juce::Drawable> thumb;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PreferenceSlider)
};
