/*
 * Tests for the look and feels of buttons, text editors and sliders. Most tests attach a look and
 * feel to a real component through `WithLookAndFeel`, after `usePlainBoxes` has made its style
 * flat grey, and then check pixels in rendered images or snapshots. Static helpers for slider
 * layout, bar geometry and icon placement are checked against worked numbers. The bar slider tests
 * also check how a `ValueFormatter` turns the slider value into the text the look and feel stores
 * in its properties.
 */
#include <cstdio>

#include <gtest/gtest.h>

#include "tests/harness/UiTestSupport.h"
#include "ui_toolkit/LabelWithoutTextEditorPopup.h"
#include "ui_toolkit/drawing/ButtonLookAndFeels.h"
#include "ui_toolkit/drawing/SliderLookAndFeels.h"

namespace
{
namespace dh = tavrel::DrawHelpers;
using tavrel::test::countPixelsNear;
using tavrel::test::inkBounds;
using tavrel::test::renderImage;
using tavrel::test::snapshot;

// Opaque grey boxes without shades, so colours drawn over them are easy to find.
void usePlainBoxes (tavrel::tvlLookAndFeel& lf)
{
    // Edits the style at the top of the configuration stack in place, so later drawing uses these
    // values.
    auto& style = dh::current (lf.getConfigurations());

    // Both the enabled and disabled variants are set, so the results do not depend on the
    // component's enabled state.
    for (auto* s : { &style.enabled, &style.disabled })
    {
        s->fillColour = juce::Colour (0xff404040);
        s->topShadeColour = s->sideShadeColour = juce::Colours::transparentBlack;
        s->outlineColour = juce::Colour (0xff808080);
        s->outlineHighlightedColour = juce::Colour (0xff909090);
        s->outlineOnColour = juce::Colour (0xffa0a0a0);
        s->cornerRadius = 6.0f;
        s->outlineThickness = 1.0f;
    }
}

template <typename ComponentType>
struct WithLookAndFeel
{
    // Forwards extra arguments to the component's constructor, for example a slider's style and
    // text box position.
    template <typename... Args>
    WithLookAndFeel (juce::LookAndFeel& lf, int w, int h, Args&&... args) : component (std::forward<Args> (args)...)
    {
        component.setLookAndFeel (&lf);
        component.setSize (w, h);
    }

    // Detaches the look and feel first, so the component drops its reference before either is
    // destroyed.
    ~WithLookAndFeel() { component.setLookAndFeel (nullptr); }

    ComponentType component;
};

TEST (ToggleButtonLookAndFeel, DisabledTextAtThirtyPercentAlpha)
{
    tavrel::ToggleButtonLookAndFeel lf;
    juce::ToggleButton button;
    button.setColour (juce::ToggleButton::textColourId, juce::Colour (0xff000000));

    // An enabled button keeps its text colour unchanged.
    EXPECT_EQ (tavrel::ToggleButtonLookAndFeel::getTextColour (button).getARGB(), 0xff000000u);

    button.setEnabled (false);
    // A disabled button multiplies the alpha by 0.3: 255 × 0.3 = 76.5, which gives 76.
    EXPECT_EQ (tavrel::ToggleButtonLookAndFeel::getTextColour (button).getAlpha(), 76);

    button.setColour (juce::ToggleButton::textColourId, juce::Colour (0x80ff0000));
    // The factor applies to the colour's own alpha: 0x80 = 128, and 128 × 0.3 = 38.4 gives 38 =
    // 0x26, with the RGB kept.
    EXPECT_EQ (tavrel::ToggleButtonLookAndFeel::getTextColour (button).getARGB(), 0x26ff0000u);
}

TEST (ToggleButtonLookAndFeel, BoxWithTheTextOfTheCurrentState)
{
    tavrel::ToggleButtonLookAndFeel lf;
    usePlainBoxes (lf);
    WithLookAndFeel<juce::ToggleButton> b (lf, 80, 24);
    b.component.setColour (juce::ToggleButton::textColourId, juce::Colours::red);

    const auto boxOnly = snapshot (b.component);
    EXPECT_EQ (boxOnly.getPixelAt (40, 12), juce::Colour (0xff404040));
    EXPECT_EQ (countPixelsNear (boxOnly, juce::Colours::red, 60), 0) << "both texts empty: only the box";

    // The first text is shown when on and the second when off. Here the off text is empty.
    lf.setTexts ("On", {});
    EXPECT_EQ (countPixelsNear (snapshot (b.component), juce::Colours::red, 60), 0) << "off shows the empty off text";

    b.component.setToggleState (true, juce::dontSendNotification);
    const auto on = snapshot (b.component);
    EXPECT_GT (countPixelsNear (on, juce::Colours::red, 60), 5);
    // The top row of a toggled-on button shows the style's on-outline colour.
    EXPECT_EQ (on.getPixelAt (40, 0), juce::Colour (0xffa0a0a0)) << "on outline";
}

TEST (EditorWithButtonLookAndFeel, ButtonGluedToTheEditorsRight)
{
    tavrel::EditorWithButtonLookAndFeel lf;
    usePlainBoxes (lf);

    WithLookAndFeel<juce::TextButton> button (lf, 30, 20);
    const auto buttonImage = snapshot (button.component);
    // The button's left edge, where it joins the editor, is square. Its free right end is rounded.
    EXPECT_EQ (buttonImage.getPixelAt (0, 0).getAlpha(), 255) << "square where it touches the editor";
    EXPECT_EQ (buttonImage.getPixelAt (29, 0).getAlpha(), 0) << "rounded at the free end";

    WithLookAndFeel<juce::TextEditor> editor (lf, 80, 20);
    // The editor outline is the mirror image of the button: square on the right and rounded on the
    // left.
    const auto editorImage = renderImage (80, 20, [&] (juce::Graphics& g) { lf.drawTextEditorOutline (g, 80, 20, editor.component); });
    EXPECT_GT (editorImage.getPixelAt (79, 0).getAlpha(), 240) << "square where it touches the button";
    EXPECT_EQ (editorImage.getPixelAt (0, 0).getAlpha(), 0);
    EXPECT_EQ (editorImage.getPixelAt (40, 10).getAlpha(), 0) << "no fill over the text";
}

TEST (EditorWithButtonLookAndFeel, TheEditorsTextStaysVisible)
{
    tavrel::EditorWithButtonLookAndFeel lf;
    usePlainBoxes (lf);
    WithLookAndFeel<juce::TextEditor> editor (lf, 120, 24);
    editor.component.setColour (juce::TextEditor::textColourId, juce::Colours::red);
    editor.component.setColour (juce::TextEditor::backgroundColourId, juce::Colours::black);
    editor.component.setText ("visible text");

    // Drawing the outline must not cover the editor's own text.
    EXPECT_GT (countPixelsNear (snapshot (editor.component), juce::Colours::red, 60), 10);
}

TEST (CaptionTextEditorLookAndFeel, CaptionAtTheTopLeftInTheTextColour)
{
    tavrel::CaptionTextEditorLookAndFeel lf;
    usePlainBoxes (lf);
    WithLookAndFeel<juce::TextEditor> editor (lf, 120, 40);
    editor.component.setColour (juce::TextEditor::textColourId, juce::Colours::lime);

    const auto draw = [&] { return renderImage (120, 40, [&] (juce::Graphics& g) { lf.drawTextEditorOutline (g, 120, 40, editor.component); }); };

    // With no caption set, nothing is drawn in the text colour.
    EXPECT_EQ (countPixelsNear (draw(), juce::Colours::lime, 60), 0);

    lf.setCaptionText ("Name");
    const auto image = draw();
    // Builds a mask of the pixels that look lime (green over 200, red under 60), so the ink bounds
    // cover only the caption.
    juce::Image lime (juce::Image::ARGB, 120, 40, true);

    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x)
            if (image.getPixelAt (x, y).getGreen() > 200 && image.getPixelAt (x, y).getRed() < 60)
                lime.setPixelAt (x, y, juce::Colours::lime);

    const auto caption = inkBounds (lime);
    EXPECT_FALSE (caption.isEmpty());
    // The caption sits inside the outline, at least 4 pixels from the left and starting between
    // rows 5 and 11.
    EXPECT_GE (caption.getX(), 4);
    EXPECT_GE (caption.getY(), 5);
    EXPECT_LT (caption.getY(), 12);
    EXPECT_EQ (image.getPixelAt (60, 30).getAlpha(), 0) << "no fill";
}

TEST (ColouredButtonLookAndFeel, FillsWithTheButtonsBackgroundUnlessTold)
{
    tavrel::ColouredButtonLookAndFeel lf;
    usePlainBoxes (lf);
    WithLookAndFeel<juce::TextButton> button (lf, 60, 20);
    button.component.setConnectedEdges (juce::Button::ConnectedOnRight);

    // Passes yellow as the background colour. The look and feel fills with this colour rather than
    // the style's fill.
    const auto draw = [&] { return renderImage (60, 20, [&] (juce::Graphics& g) { lf.drawButtonBackground (g, button.component, juce::Colours::yellow, false, false); }); };

    const auto coloured = draw();
    EXPECT_EQ (coloured.getPixelAt (30, 10), juce::Colours::yellow);
    EXPECT_EQ (coloured.getPixelAt (59, 0).getAlpha(), 255) << "square on the connected edge";
    EXPECT_EQ (coloured.getPixelAt (0, 0).getAlpha(), 0);
    EXPECT_EQ (lf.getConfigurations().size(), 1u);
    // The fill is swapped into the style only for the call. Afterwards the stack holds one entry
    // with the grey fill again.
    EXPECT_EQ (dh::currentStyle (lf.getConfigurations(), true).fillColour, juce::Colour (0xff404040)) << "the style is restored";

    // Turns off the button colour, so the style's own fill is used.
    lf.setUseConfigurationFill (true);
    EXPECT_EQ (draw().getPixelAt (30, 10), juce::Colour (0xff404040));

    button.component.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (draw().getPixelAt (30, 0), juce::Colour (0xffa0a0a0)) << "on outline while toggled";
}

TEST (ImageButtonLookAndFeel, ImageByConnectedEdgesInTheOutlineColour)
{
    tavrel::ImageButtonLookAndFeel lf;
    usePlainBoxes (lf);

    // The two images differ only in size (8 and 4 wide), which shows which one is chosen.
    juce::Image left (juce::Image::ARGB, 8, 8, true), right (juce::Image::ARGB, 4, 4, true);
    left.clear (left.getBounds(), juce::Colours::white);
    right.clear (right.getBounds(), juce::Colours::white);
    lf.setImages (left, right);

    struct Case { int edges; int expectedWidth; };
    // Edges follow JUCE's flags: 1 is connected on the left and 2 on the right. No edges, or right
    // only, gives the left image. Left only gives the right image. Both give no image at all.
    for (const auto& c : { Case { 0, 8 }, Case { 2, 8 }, Case { 1, 4 }, Case { 3, 0 } })
        EXPECT_EQ (lf.getImageForEdges (c.edges).getWidth(), c.expectedWidth) << c.edges;

    WithLookAndFeel<juce::TextButton> button (lf, 40, 21);
    const auto draw = [&] (bool highlighted)
    {
        return renderImage (40, 21, [&] (juce::Graphics& g) { lf.drawButtonBackground (g, button.component, {}, highlighted, false); });
    };

    // An 8 x 8 image in (0, 1, 40, 20) is centred at (16, 7).
    EXPECT_EQ (draw (false).getPixelAt (20, 11), juce::Colour (0xff808080));
    // When highlighted, the image takes the highlighted outline colour.
    EXPECT_EQ (draw (true).getPixelAt (20, 11), juce::Colour (0xff909090));
    EXPECT_EQ (draw (false).getPixelAt (14, 11), juce::Colour (0xff404040)) << "outside the image";

    button.component.setConnectedEdges (3);
    // With no image chosen, the box fill shows at the point the image covered before.
    EXPECT_EQ (draw (false).getPixelAt (20, 11), juce::Colour (0xff404040)) << "connected on both sides: no image";
}

TEST (RotarySliderLookAndFeel, LayoutOfDialAndTextBox)
{
    struct Case { int w, h; juce::Rectangle<int> slider, text; };
    // The dial is a square of the shorter side at the left. The text box geometry is what the
    // layout is expected to return. A 0 x 0 slider gives empty bounds.
    const Case cases[] = {
        { 100, 60, { 0, 0, 60, 60 }, { 12, 13, 36, 34 } },
        { 60, 100, { 0, 0, 60, 60 }, { 20, 23, 20, 14 } },
        { 0, 0, { 0, 0, 0, 0 }, { 0, 0, 0, 0 } },
        { 10, 100, { 0, 0, 10, 10 }, { 20, 23, 0, 0 } },
    };

    for (const auto& c : cases)
    {
        const auto layout = tavrel::RotarySliderLookAndFeel::computeSliderLayout (c.w, c.h);
        EXPECT_EQ (layout.sliderBounds, c.slider) << c.w << "x" << c.h;
        EXPECT_EQ (layout.textBoxBounds, c.text) << c.w << "x" << c.h;
    }

    // The dial box is a square one pixel smaller than the shorter side (60 - 1 = 59), offset by
    // half a pixel from (3, 4) so strokes land on whole pixels.
    EXPECT_EQ (tavrel::RotarySliderLookAndFeel::getDialBox (3, 4, 100, 60), juce::Rectangle<float> (3.5f, 4.5f, 59, 59));
    // A zero width gives an empty dial box.
    EXPECT_TRUE (tavrel::RotarySliderLookAndFeel::getDialBox (0, 0, 0, 60).isEmpty());
}

TEST (RotarySliderLookAndFeel, TextBoxWithoutPopupThatPassesClicksOn)
{
    tavrel::RotarySliderLookAndFeel lf;
    juce::Slider slider;
    slider.setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xff123456));

    // The caller owns the created label.
    const std::unique_ptr<juce::Label> label (lf.createSliderTextBox (slider));
    EXPECT_NE (dynamic_cast<tavrel::LabelWithoutTextEditorPopup*> (label.get()), nullptr);
    EXPECT_EQ (label->findColour (juce::Label::textColourId), juce::Colour (0xff123456));
    EXPECT_EQ (label->getJustificationType(), juce::Justification::centred);
    EXPECT_EQ (label->getBorderSize().getLeft() + label->getBorderSize().getTop(), 0);

    // The flags start opposite to their expected values, so both must be written by
    // `getInterceptsMouseClicks`.
    bool self = true, children = false;
    label->getInterceptsMouseClicks (self, children);
    // The label ignores clicks itself, so they reach the slider, while its children may still take
    // them.
    EXPECT_FALSE (self);
    EXPECT_TRUE (children);
}

TEST (RotarySliderLookAndFeel, RingsFromStartToValueAnEmptyThumbAtTheEndAndTheUnit)
{
    tavrel::RotarySliderLookAndFeel lf;
    juce::Slider slider;
    slider.setSize (100, 60);
    slider.setColour (juce::Slider::backgroundColourId, juce::Colours::blue);
    slider.setColour (juce::Slider::trackColourId, juce::Colours::red);
    slider.setColour (juce::Slider::thumbColourId, juce::Colours::lime);
    slider.setColour (juce::Slider::textBoxTextColourId, juce::Colours::yellow);
    // The unit text is read from the component property "unit".
    slider.getProperties().set ("unit", "dB");

    const auto pi = juce::MathConstants<float>::pi;
    const auto draw = [&] (float position)
    {
        // The ring sweeps from -0.75π to 0.75π. A position of 0.5 puts the value at the middle of
        // the sweep.
        return renderImage (100, 60, [&] (juce::Graphics& g) { lf.drawRotarySlider (g, 0, 0, 100, 60, position, -0.75f * pi, 0.75f * pi, slider); });
    };

    const auto half = draw (0.5f);
    // The track colour fills the ring from the start angle up to the value.
    EXPECT_GT (countPixelsNear (half, juce::Colours::red, 80), 20);
    EXPECT_GT (countPixelsNear (half, juce::Colours::lime, 80), 0);
    // The unit is drawn only in the lower middle of the dial, not in its top half.
    EXPECT_GT (countPixelsNear (half.getClippedImage ({ 30, 40, 40, 20 }), juce::Colours::yellow, 60), 5) << "unit at the bottom";
    EXPECT_EQ (countPixelsNear (half.getClippedImage ({ 0, 0, 100, 30 }), juce::Colours::yellow, 60), 0);
    // On a 100 x 60 slider, the dial is a 60 x 60 square at the left, so nothing in the track
    // colour falls at x 60 or beyond.
    EXPECT_EQ (countPixelsNear (half.getClippedImage ({ 60, 0, 40, 60 }), juce::Colours::red, 80), 0) << "the dial sits at the left in a square";

    const auto full = draw (1.0f);
    // At position 1, the thumb runs from the end angle to the end angle, so it has no length and
    // draws nothing.
    EXPECT_EQ (countPixelsNear (full, juce::Colours::lime, 80), 0) << "thumb from the end to the end";

    // A 1 x 0 area leaves no room for a dial, so nothing is drawn.
    const auto empty = renderImage (10, 10, [&] (juce::Graphics& g) { lf.drawRotarySlider (g, 0, 0, 1, 0, 0.5f, 0.0f, 1.0f, slider); });
    EXPECT_TRUE (inkBounds (empty).isEmpty());
}

TEST (BarSliderLookAndFeel, LayoutAndBarGeometry)
{
    // The slider is inset by the margin of 2 on each side: 100 - 4 = 96. No text box is used.
    const auto layout = tavrel::BarSliderLookAndFeel::computeSliderLayout (100, 20, 2);
    EXPECT_EQ (layout.sliderBounds, juce::Rectangle<int> (2, 0, 96, 20));
    EXPECT_TRUE (layout.textBoxBounds.isEmpty());
    // Width 3 minus two margins of 2 would be negative, so the width is held at 0.
    EXPECT_EQ (tavrel::BarSliderLookAndFeel::computeSliderLayout (3, 20, 2).sliderBounds, juce::Rectangle<int> (2, 0, 0, 20));

    struct Case
    {
        const char* what;
        float origin;
        bool away;
        float position;
        float originX;
        juce::Rectangle<int> valueBar, textArea;
    };

    // For 202 x 20 with an outline of 1, the inner area is (1, 1, 200, 18), and originX = 1 +
    // origin × 200, giving 101 for 0.5. The origin is held between 0 and 1. The value bar spans
    // from the position to the origin. When `away` is set, the text goes on the side of the origin
    // away from the value. Otherwise it covers the whole inner area. Position 50.4 rounds to 50,
    // so the bar is 1 to 50.
    const Case cases[] = {
        { "value left of a centred origin", 0.5f, true, 50.0f, 101.0f, { 50, 1, 51, 18 }, { 101, 1, 100, 18 } },
        { "value right of it", 0.5f, true, 150.0f, 101.0f, { 101, 1, 49, 18 }, { 1, 1, 100, 18 } },
        { "text over the whole bar", 0.5f, false, 50.0f, 101.0f, { 50, 1, 51, 18 }, { 1, 1, 200, 18 } },
        { "origin past 1 counts as 1", 1.5f, false, 50.0f, 201.0f, { 50, 1, 151, 18 }, { 1, 1, 200, 18 } },
        { "origin below 0 counts as 0", -1.0f, true, 50.4f, 1.0f, { 1, 1, 49, 18 }, { 1, 1, 0, 18 } },
    };

    for (const auto& c : cases)
    {
        const auto g = tavrel::BarSliderLookAndFeel::computeBarGeometry (202, 20, 1.0f, c.origin, c.away, c.position);
        EXPECT_EQ (g.innerArea, juce::Rectangle<int> (1, 1, 200, 18)) << c.what;
        EXPECT_EQ (g.originX, c.originX) << c.what;
        EXPECT_EQ (g.valueBar, c.valueBar) << c.what;
        EXPECT_EQ (g.textArea, c.textArea) << c.what;
    }

    juce::Image icon (juce::Image::ARGB, 10, 10, true), wide (juce::Image::ARGB, 40, 20, true);
    // The icon keeps a 5-pixel margin at the chosen end and is centred vertically: (20 - 10) / 2 =
    // 5, and 100 - 5 - 10 = 85 for the right end.
    EXPECT_EQ (tavrel::BarSliderLookAndFeel::computeIconBox (100, 20, icon, true), juce::Rectangle<float> (5, 5, 10, 10));
    EXPECT_EQ (tavrel::BarSliderLookAndFeel::computeIconBox (100, 20, icon, false), juce::Rectangle<float> (85, 5, 10, 10));
    // A 40 x 20 icon is scaled to the 16-pixel height left by the margins (20 - 2 × 2), keeping
    // its 2:1 shape, so it becomes 32 x 16.
    EXPECT_EQ (tavrel::BarSliderLookAndFeel::computeIconBox (100, 20, wide, true), juce::Rectangle<float> (5, 2, 32, 16));
    // An empty image gives a zero-size box at the right margin (100 - 5) and at the vertical
    // centre.
    EXPECT_EQ (tavrel::BarSliderLookAndFeel::computeIconBox (100, 20, {}, false), juce::Rectangle<float> (95, 10, 0, 0));
}

class DecibelFormatter : public tavrel::BarSliderLookAndFeel::ValueFormatter
{
public:
    // Text-to-value conversion always fails. These tests only use value-to-text.
    bool convert (const std::string&, double&) const override { return false; }

    // Refuses negative values and formats others with one decimal place, for example 0.5 gives
    // "0.5".
    bool convertBack (const double& value, std::string& text) const override
    {
        if (value < 0.0)
            return false;

        char buffer[32];
        std::snprintf (buffer, sizeof (buffer), "%.1f", value);
        text = buffer;
        return true;
    }
};

TEST (BarSliderLookAndFeel, TextFromTheFormatterWithTheSuffix)
{
    tavrel::BarSliderLookAndFeel lf;
    WithLookAndFeel<juce::Slider> slider (lf, 200, 20, juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider.component.setRange (-1.0, 1.0);
    slider.component.setValue (0.5);
    slider.component.setTextValueSuffix (" dB");

    // Works on a copy of the properties and writes it back with `setProperties`.
    auto properties = lf.getProperties();
    properties.text = "fixed";
    lf.setProperties (properties);

    // Painting is what makes the look and feel fetch the text, so each snapshot refreshes it.
    snapshot (slider.component);
    EXPECT_EQ (lf.getProperties().text, "fixed") << "no formatter: the text stays";

    DecibelFormatter formatter;
    lf.setValueFormatter (&formatter);
    snapshot (slider.component);
    // The formatter's "0.5" gets the slider's suffix " dB" appended.
    EXPECT_EQ (lf.getProperties().text, "0.5 dB");

    slider.component.setValue (-0.5);
    snapshot (slider.component);
    // When the formatter fails, the text is cleared rather than left over from before.
    EXPECT_EQ (lf.getProperties().text, "") << "a value the formatter refuses shows no text";

    // Unhooks the formatter before it goes out of scope, ahead of the look and feel.
    lf.setValueFormatter (nullptr);
}

TEST (BarSliderLookAndFeel, ValueBarMarkerAndContrastingText)
{
    tavrel::BarSliderLookAndFeel lf;
    usePlainBoxes (lf);
    // With a width of 204, the inner bar is 200 wide once margins and outline are taken off.
    WithLookAndFeel<juce::Slider> slider (lf, 204, 20, juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider.component.setColour (juce::Slider::trackColourId, juce::Colours::white);
    slider.component.setColour (juce::Slider::thumbColourId, juce::Colours::red);
    slider.component.setColour (juce::Slider::textBoxTextColourId, juce::Colours::lime);

    auto properties = lf.getProperties();
    properties.text = "MMMMMMMMMMMMMMMMMMMMMMMM";
    // An origin of 0 makes the value bar start at the left end.
    properties.origin = 0.0f;
    properties.markerThickness = 2;
    lf.setProperties (properties);

    slider.component.setRange (0.0, 1.0);
    slider.component.setValue (0.5);

    const auto image = snapshot (slider.component);
    // Value 0.5 of 0 to 1 fills about the left half, so x 20 shows the track colour and x 180
    // shows the box fill.
    EXPECT_EQ (image.getPixelAt (20, 3), juce::Colours::white) << "value bar";
    EXPECT_EQ (image.getPixelAt (180, 3), juce::Colour (0xff404040)) << "beyond the value";
    // Text drawn over the white value bar switches to black for contrast. The same text beyond the
    // bar keeps the text colour.
    EXPECT_GT (countPixelsNear (image.getClippedImage ({ 0, 0, 90, 20 }), juce::Colours::black, 30), 5) << "text over the bar contrasts";
    EXPECT_EQ (countPixelsNear (image.getClippedImage ({ 0, 0, 90, 20 }), juce::Colours::lime, 30), 0);
    EXPECT_GT (countPixelsNear (image.getClippedImage ({ 120, 0, 84, 20 }), juce::Colours::lime, 30), 5);
    // The marker is drawn at the value in the thumb colour, 2 pixels thick.
    EXPECT_GT (countPixelsNear (image, juce::Colours::red, 30), 10) << "marker";

    slider.component.setEnabled (false);
    const auto disabled = snapshot (slider.component);
    // A disabled slider draws the white value colour faded, so its red drops below half.
    EXPECT_LT (disabled.getPixelAt (20, 3).getRed(), 0x80) << "the value colour is faint when disabled";
}
} // namespace
