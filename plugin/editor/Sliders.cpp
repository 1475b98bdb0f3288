/*
 * Draws the window's two slider kinds on top of juce::Slider's value and mouse handling. Each
 * paint strokes a full track line, then a value line from the track's start to the value's x, then
 * the thumb drawable centred on that x. The line style and the thumb box live in shared helpers,
 * so both sliders match. Each slider builds its thumbs once, in its constructor.
 */
#include "plugin/editor/Sliders.h"

#include "plugin/editor/Palette.h"
#include "plugin/editor/ViewArtwork.h"

namespace
{
    constexpr float lineThickness = 3.0f;
    constexpr float trackGap = 7.0f;
    const juce::Colour trackColour (Palette::slate);

    void strokeLine (juce::Graphics& g, float x0, float x1, float y, juce::Colour colour, juce::PathStrokeType::EndCapStyle ends)
    {
        juce::Path line;
        line.startNewSubPath (x0, y);
        line.lineTo (x1, y);
        g.setColour (colour);
        g.strokePath (line, juce::PathStrokeType (lineThickness, juce::PathStrokeType::curved, ends));
    }

    void drawThumb (juce::Graphics& g, juce::Drawable* thumb, float valueX, juce::Component& slider)
    {
        // A thumb drawable that could not be created is skipped, and only the lines are drawn.
        if (thumb != nullptr)
            thumb->drawWithin (g, getSliderThumbBounds (valueX, slider.getWidth(), slider.getHeight()),
                               juce::RectanglePlacement::centred, 1.0f);
    }
} // namespace

// Worked example: valueX 2 in a slider 200 x 30 gives a box at (-5.5, 1). Fitting it inside (-0.5,
// -0.5, 201, 31) moves it to x = -0.5.
juce::Rectangle<float> getSliderThumbBounds (float valueX, int width, int height)
{
    const auto y = (float) height / 2.0f;

    return juce::Rectangle<float> (valueX - 7.5f, y - 14.0f, 15.0f, 28.0f)
               .constrainedWithin (juce::Rectangle<float> ((float) width, (float) height).expanded (0.5f));
}

//==============================================================================
GainSlider::GainSlider()
    : thumb (ViewArtwork::createDrawable (ViewArtwork::Icon::gainThumb)),
      touchedThumb (ViewArtwork::createDrawable (ViewArtwork::Icon::gainThumbTouched))
{
}

GainSlider::~GainSlider() = default;

float GainSlider::getValueX (double value, int width)
{
    // This assumes the 0-to-1 range the owners set. For example, 0.25 on a 200 px slider gives x =
    // 50.
    return (float) (value * width);
}

void GainSlider::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto y = (float) getHeight() / 2.0f;
    const auto valueX = getValueX (getValue(), getWidth());

    strokeLine (g, 0.0f, w, y, trackColour, juce::PathStrokeType::rounded);
    strokeLine (g, 0.0f, valueX, y, juce::Colour (Palette::Sliders::gainValue), juce::PathStrokeType::rounded);
    // The touched thumb shows only while a button is held on this slider, and paint reads that
    // state on each repaint.
    drawThumb (g, isMouseButtonDown() ? touchedThumb.get() : thumb.get(), valueX, *this);
}

//==============================================================================
PreferenceSlider::PreferenceSlider()
    : thumb (ViewArtwork::createDrawable (ViewArtwork::Icon::preferenceThumb))
{
}

PreferenceSlider::~PreferenceSlider() = default;

juce::String PreferenceSlider::getTextFromValue (double value)
{
    // The slider's text box shows this text, so 0.8 reads "80%".
    return juce::String (value * 100.0, 0) + "%";
}

float PreferenceSlider::getValueX (double value, double minimum, int textBoxWidth, int width)
{
    // Worked example: minimum 0.5, value 1.0, a 38 px text box and width 268 give 0.5 * 230 + 38 +
    // 7 = 160.
    return (float) ((value - minimum) * (width - textBoxWidth)) + (float) textBoxWidth + trackGap;
}

void PreferenceSlider::paint (juce::Graphics& g)
{
    const auto t = getTextBoxWidth();
    const auto y = (float) getHeight() / 2.0f;
    const auto valueX = getValueX (getValue(), getMinimum(), t, getWidth());

    // The track ends flat at the right edge, while the value line gets rounded ends.
    strokeLine (g, (float) t + trackGap, (float) getWidth(), y, trackColour, juce::PathStrokeType::butt);
    strokeLine (g, (float) t + trackGap, valueX, y, juce::Colour (Palette::steelBlue), juce::PathStrokeType::rounded);
    drawThumb (g, thumb.get(), valueX, *this);
}
