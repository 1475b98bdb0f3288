#include <gtest/gtest.h>

#include "plugin/editor/Sliders.h"
#include "tests/editor/WidgetTestSupport.h"

namespace
{
using brelt::test::Staged;
using tavrel::test::pixelIs;
using FloatRect = juce::Rectangle<float>;

const juce::Colour track (0xff3d424d);
const juce::Colour thumbBody (0xff7a8599);

TEST (SliderThumb, IsKeptInsideTheSlider)
{
    struct Case { float valueX; int width, height; FloatRect expected; };

    const Case cases[] = {
        // The footer's gain slider, 232 x 27: the thumb reaches 0.5 px past each edge.
        { 116.0f, 232, 27, { 108.5f, -0.5f, 15.0f, 28.0f } },
        { 0.0f,   232, 27, { -0.5f, -0.5f, 15.0f, 28.0f } },
        { 232.0f, 232, 27, { 217.5f, -0.5f, 15.0f, 28.0f } },
        { 239.0f, 232, 27, { 217.5f, -0.5f, 15.0f, 28.0f } },
        // Taller: centred vertically.
        { 50.0f,  100, 40, { 42.5f, 6.0f, 15.0f, 28.0f } },
        // Smaller than the thumb: the thumb shrinks to the slider's grown bounds.
        { 5.0f,   10, 10,  { -0.5f, -0.5f, 11.0f, 11.0f } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (getSliderThumbBounds (c.valueX, c.width, c.height), c.expected)
            << c.valueX << " in " << c.width << " x " << c.height << ": "
            << getSliderThumbBounds (c.valueX, c.width, c.height).toString();
}

TEST (SliderValueX, Table)
{
    EXPECT_FLOAT_EQ (GainSlider::getValueX (0.0, 232), 0.0f);
    EXPECT_FLOAT_EQ (GainSlider::getValueX (0.5, 232), 116.0f);
    EXPECT_FLOAT_EQ (GainSlider::getValueX (1.0, 232), 232.0f);

    // The zoom slider, 230 wide with a 38 px text box: the track starts at 45, and its value line
    // spans the 192 px right of the text box per unit of value.
    struct Case { double value, minimum; float expected; };

    for (const auto& c : { Case { 0.5, 0.5, 45.0f }, Case { 1.0, 0.5, 141.0f }, Case { 1.5, 0.5, 237.0f },
                           Case { 0.0, 0.0, 45.0f }, Case { 1.0, 0.0, 237.0f } })
        EXPECT_FLOAT_EQ (PreferenceSlider::getValueX (c.value, c.minimum, 38, 230), c.expected) << c.value;
}

//==============================================================================
struct GainStage : Staged<GainSlider>
{
    GainStage() : Staged<GainSlider> (232, 27)
    {
        widget.setSliderStyle (juce::Slider::LinearHorizontal);
        widget.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        widget.setRange (0.0, 1.0);
    }
};

TEST (GainSlider, DrawsTrackValueLineAndThumb)
{
    GainStage staged;
    staged.widget.setValue (0.5, juce::dontSendNotification);
    auto image = staged.render();

    // The lines are 3 px thick about y = 13.5.
    EXPECT_TRUE (pixelIs (image, 50, 13, juce::Colour (0xff467cea)));
    EXPECT_TRUE (pixelIs (image, 200, 13, track));
    EXPECT_TRUE (pixelIs (image, 200, 9, brelt::test::panel));
    // The cap over x 108.5 to 123.5, its centre line at the value.
    EXPECT_TRUE (pixelIs (image, 111, 4, thumbBody));
    EXPECT_TRUE (pixelIs (image, 121, 22, thumbBody));
    EXPECT_TRUE (pixelIs (image, 116, 13, track, 24));
    EXPECT_TRUE (pixelIs (image, 106, 4, brelt::test::panel));

    // At 0 there is no value line and the cap stops at the left edge.
    staged.widget.setValue (0.0, juce::dontSendNotification);
    image = staged.render();
    EXPECT_TRUE (pixelIs (image, 50, 13, track));
    EXPECT_TRUE (pixelIs (image, 2, 4, thumbBody));

    // At 1 the value line spans the track and the cap stops at the right edge.
    staged.widget.setValue (1.0, juce::dontSendNotification);
    image = staged.render();
    EXPECT_TRUE (pixelIs (image, 200, 13, juce::Colour (0xff467cea)));
    EXPECT_TRUE (pixelIs (image, 229, 4, thumbBody));
}

//==============================================================================
struct ZoomStage : Staged<PreferenceSlider>
{
    ZoomStage() : Staged<PreferenceSlider> (230, 30)
    {
        widget.setSliderStyle (juce::Slider::LinearHorizontal);
        widget.setRange (0.5, 1.5, 0.1);
        widget.setTextBoxStyle (juce::Slider::TextBoxLeft, true, 38, 30);
    }
};

TEST (PreferenceSlider, TextIsThePercentage)
{
    ZoomStage staged;

    struct Case { double value; const char* text; };

    for (const auto& c : { Case { 1.0, "100%" }, Case { 0.5, "50%" }, Case { 1.5, "150%" },
                           Case { 0.7, "70%" }, Case { 1.1, "110%" } })
    {
        EXPECT_EQ (staged.widget.getTextFromValue (c.value), c.text) << c.value;
        staged.widget.setValue (c.value, juce::dontSendNotification);
        EXPECT_EQ (staged.widget.getTextFromValue (staged.widget.getValue()), c.text) << c.value;
    }
}

TEST (PreferenceSlider, DrawsRightOfItsTextBox)
{
    ZoomStage staged;
    const juce::Colour valueLine (0xff3b5c78);

    // At the minimum the value line is only a dot at the track's start.
    staged.widget.setValue (0.5, juce::dontSendNotification);
    auto image = staged.render();
    EXPECT_TRUE (pixelIs (image, 100, 15, track));
    EXPECT_TRUE (pixelIs (image, 229, 15, track, 1)) << "the track reaches the right edge";
    EXPECT_TRUE (pixelIs (image, 46, 4, thumbBody));

    staged.widget.setValue (1.0, juce::dontSendNotification);
    image = staged.render();
    EXPECT_TRUE (pixelIs (image, 100, 15, valueLine));
    EXPECT_TRUE (pixelIs (image, 180, 15, track));
    EXPECT_TRUE (pixelIs (image, 136, 4, thumbBody));
    EXPECT_TRUE (pixelIs (image, 41, 15, brelt::test::panel)) << "a 7 px gap after the text box";
    EXPECT_TRUE (pixelIs (image, 46, 15, valueLine));

    // At the maximum the value line runs to the edge and the cap stops there.
    staged.widget.setValue (1.5, juce::dontSendNotification);
    image = staged.render();
    EXPECT_TRUE (pixelIs (image, 210, 15, valueLine));
    EXPECT_TRUE (pixelIs (image, 228, 4, thumbBody));
    EXPECT_TRUE (pixelIs (image, 213, 4, brelt::test::panel)) << "the cap is 15 px wide";
}
} // namespace
