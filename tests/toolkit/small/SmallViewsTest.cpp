/*
 * Tests several small toolkit pieces. It checks how a labelled cycling button row splits its width
 * between main component and button, and how a drawable component scales and centres its drawable.
 * It also covers the text and shading of a minimum sample rate notice, the copy kept by a text
 * layout component, and helpers for logging, toggle buttons and millimetre-pixel conversion. Most
 * cases are tables run in a loop. Drawing is checked through the harness's snapshots, pixel tests
 * and ink bounds, and several tests also save a picture.
 */
#include <iostream>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/harness/UiTestSupport.h"
#include "ui_toolkit/DrawableComponent.h"
#include "ui_toolkit/LabelledCyclingButtonRow.h"
#include "ui_toolkit/MinimumSampleRateNotice.h"
#include "ui_toolkit/TextLayoutComponent.h"
#include "ui_toolkit/ToolkitHelpers.h"
#include "ui_toolkit/drawing/TvlLookAndFeel.h"
#include "ui_toolkit/gestures/ScreenMouseEvent.h"

namespace
{
using tavrel::test::pixelIs;
using tavrel::test::snapshot;

//==============================================================================
TEST (LabelledCyclingButtonRow, ButtonTakesWhatItAsksForUpToTheRowsWidth)
{
    using R = juce::Rectangle<int>;

    struct Case
    {
        int width, height, buttonWidth;
        R main, button;
    };

    // Each row gives the row width, the height and the requested button width, then the expected
    // main and button rectangles. For example, width 200 asking 40 puts the button at x 160, 40
    // wide, and leaves main the left 160. Widths at or below zero clamp to zero, and a negative
    // request gives a zero-width button at the right edge.
    const Case cases[] = {
        { 200, 24, 40, { 0, 0, 160, 24 }, { 160, 0, 40, 24 } },
        { 100, 20, 120, { 0, 0, 0, 20 }, { 0, 0, 100, 20 } }, // too narrow: the button gets it all
        { 100, 20, 100, { 0, 0, 0, 20 }, { 0, 0, 100, 20 } },
        { 0, 20, 16, { 0, 0, 0, 20 }, { 0, 0, 0, 20 } },
        { -5, 20, 16, { 0, 0, 0, 20 }, { 0, 0, 0, 20 } },      // never a negative width
        { 50, 20, -3, { 0, 0, 50, 20 }, { 50, 0, 0, 20 } },
    };

    for (const auto& c : cases)
    {
        const auto bounds = tavrel::LabelledCyclingButtonRow::computeBounds (c.width, c.height, c.buttonWidth);
        EXPECT_EQ (bounds.main, c.main) << c.width << " " << c.buttonWidth;
        EXPECT_EQ (bounds.button, c.button) << c.width << " " << c.buttonWidth;
    }
}

TEST (LabelledCyclingButtonRow, LaysOutByTheFixedWidthElseTheWidestText)
{
    tavrel::test::ScopedRobotoDefault roboto;

    // A fixed button width of 120 exceeds the row's 100, so the button takes the whole row and
    // main is left zero wide.
    tavrel::LabelledCyclingButtonRow fixed (std::make_unique<juce::Label> ("", "Mode"), { "a", "b" }, 120);
    fixed.setSize (100, 20);
    EXPECT_EQ (fixed.getMainComponent()->getBounds(), juce::Rectangle<int> (0, 0, 0, 20));
    EXPECT_EQ (fixed.getButton().getBounds(), juce::Rectangle<int> (0, 0, 100, 20));

    tavrel::LabelledCyclingButtonRow fitted (std::make_unique<juce::Label> ("", "Mode"), { "Short", "Much longer" });
    fitted.setSize (300, 24);
    // The expected width is measured with the same look-and-feel font the row uses at height 24,
    // not hard-coded.
    const auto font = fitted.getLookAndFeel().getTextButtonFont (fitted.getButton(), 24);
    // The wider of the two texts plus 16 pixels. The button sits at the right end and main gets
    // the rest.
    const auto expected = (int) font.getStringWidthFloat ("Much longer") + 16;

    EXPECT_EQ (fitted.getButton().getBounds(), juce::Rectangle<int> (300 - expected, 0, expected, 24));
    EXPECT_EQ (fitted.getMainComponent()->getBounds(), juce::Rectangle<int> (0, 0, 300 - expected, 24));
    tavrel::test::savePicture (fitted, "labelled-cycling-button-row", 2.0f, juce::Colours::darkgrey);

    // With no main component, no texts and a zero width, the button falls back to 16 pixels and is
    // right-aligned at x 50 - 16 = 34.
    tavrel::LabelledCyclingButtonRow buttonOnly (nullptr, {}, 0);
    buttonOnly.setSize (50, 10);
    EXPECT_EQ (buttonOnly.getButton().getBounds(), juce::Rectangle<int> (34, 0, 16, 10)) << "no texts: 16 pixels";
}

//==============================================================================
std::unique_ptr<juce::Drawable> makeRectangle (juce::Rectangle<float> area)
{
    // Builds a red rectangle path whose bounds equal area, so a test can map area through the
    // drawable's transform to see where it landed.
    auto path = std::make_unique<juce::DrawablePath>();
    juce::Path p;
    p.addRectangle (area);
    path->setPath (p);
    path->setFill (juce::Colours::red);
    return path;
}

TEST (DrawableComponent, FitsItsDrawableUniformlyAndCentred)
{
    struct Case
    {
        juce::Rectangle<float> drawable;
        int width, height;
        juce::Rectangle<float> expected;
    };

    // Scale fits the whole drawable and centres the spare axis. 100 by 50 into 200 by 200 scales
    // by 2 to 200 by 100 at y 50. 20 by 40 into 100 by 40 keeps scale 1 and sits at x 40. The
    // offset drawable at -50 is moved to the origin.
    const Case cases[] = {
        { { 0, 0, 100, 50 }, 200, 200, { 0, 50, 200, 100 } },
        { { 10, 10, 20, 40 }, 100, 40, { 40, 0, 20, 40 } },
        { { -50, -50, 100, 100 }, 30, 30, { 0, 0, 30, 30 } },
    };

    for (const auto& c : cases)
    {
        tavrel::DrawableComponent component (makeRectangle (c.drawable));
        component.setSize (c.width, c.height);

        auto* drawable = component.getDrawable();
        ASSERT_NE (drawable, nullptr);
        EXPECT_EQ (drawable->getParentComponent(), &component);
        const auto placed = c.drawable.transformedBy (drawable->getTransform());
        // Rounding to whole pixels before comparing keeps floating error in the transform from
        // failing the case.
        EXPECT_TRUE (placed.toNearestInt() == c.expected.toNearestInt()) << placed.toString() << " for " << c.drawable.toString();
    }
}

TEST (DrawableComponent, KeepsItsPlacementAtZeroSizeAndReplacesItsDrawable)
{
    tavrel::DrawableComponent component (makeRectangle ({ 0, 0, 10, 10 }));
    component.setSize (40, 20);
    const auto fitted = component.getDrawable()->getTransform();

    // A zero width is expected to keep the last transform instead of recomputing it.
    component.setSize (0, 20);
    EXPECT_TRUE (component.getDrawable()->getTransform() == fitted);

    component.setSize (40, 20);
    juce::Component::SafePointer<juce::Drawable> old (component.getDrawable());
    component.setDrawable (makeRectangle ({ 0, 0, 40, 10 }));
    EXPECT_EQ (old.getComponent(), nullptr) << "the old drawable is deleted";
    EXPECT_EQ (component.getNumChildComponents(), 1);
    // 40 by 10 placed into 40 by 20 keeps scale 1 and is centred vertically at y 5.
    EXPECT_TRUE (juce::Rectangle<float> (0, 0, 40, 10).transformedBy (component.getDrawable()->getTransform())
                 == juce::Rectangle<float> (0, 5, 40, 10));

    component.setDrawable (nullptr);
    EXPECT_EQ (component.getNumChildComponents(), 0);
    // With no drawable and no children nothing is painted, so the ink bounds are empty.
    EXPECT_TRUE (tavrel::test::inkBounds (snapshot (component)).isEmpty());
}

//==============================================================================
TEST (MinimumSampleRateNotice, WritesTheRateAsAStreamPrintsIt)
{
    struct Case
    {
        double rate;
        const char* number;
    };

    // Expected texts follow default stream formatting with six significant digits: 1e6 prints in
    // exponent form and 123456.7 rounds to 123457.
    const Case cases[] = {
        { 44100.0, "44100" }, { 22050.5, "22050.5" }, { 1.0e6, "1e+06" }, { 96000.0, "96000" }, { 123456.7, "123457" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (tavrel::MinimumSampleRateNotice::createText (c.rate),
                   juce::String ("Please choose \n a sampling frequency \nabove ") + c.number + "Hz\n");
}

TEST (MinimumSampleRateNotice, ShadesItselfOnlyUnderTheToolkitExtension)
{
    tavrel::MinimumSampleRateNotice notice (44100.0);
    notice.setSize (240, 120);

    // Any other look-and-feel: only the text.
    const auto plain = snapshot (notice);
    // With the default look-and-feel the corner stays fully transparent, so no background was
    // painted.
    EXPECT_EQ (plain.getPixelAt (1, 1).getAlpha(), 0);
    const auto ink = tavrel::test::inkBounds (plain, 100);
    ASSERT_FALSE (ink.isEmpty());
    // The text must be centred within 3 pixels of the centre of the 240 by 120 notice.
    EXPECT_NEAR (ink.getCentreX(), 120, 3);
    EXPECT_NEAR (ink.getCentreY(), 60, 3);

    // The extension without a background colour of its own: black, and no assertion.
    tavrel::tvlLookAndFeel lf;
    notice.setLookAndFeel (&lf);
    // No background colour is set yet, so the expected corner is partly transparent black.
    EXPECT_TRUE (pixelIs (snapshot (notice), 1, 1, juce::Colour (0xd9000000)));

    lf.setColour (tavrel::MinimumSampleRateNotice::backgroundColourId, juce::Colour (0xff2040a0));
    lf.setColour (juce::Label::textColourId, juce::Colours::white);
    const auto shaded = snapshot (notice);
    tavrel::test::savePicture (notice, "minimum-sample-rate-notice");

    // The chosen colour appears at two opposite corners with the same alpha as the black fallback,
    // within a tolerance of 1.
    EXPECT_TRUE (pixelIs (shaded, 1, 1, juce::Colour (0xd92040a0), 1));
    EXPECT_TRUE (pixelIs (shaded, 239, 119, juce::Colour (0xd92040a0), 1));
    EXPECT_GT (tavrel::test::countPixelsNear (shaded, juce::Colours::white, 40), 100) << "white text";

    // lf is declared after notice and so is destroyed first; detaching here keeps notice from
    // holding it after it is gone.
    notice.setLookAndFeel (nullptr);
}

//==============================================================================
TEST (TextLayoutComponent, KeepsAnIndependentCopyOfTheLayout)
{
    juce::AttributedString text ("One line\nand another");
    text.setJustification (juce::Justification::bottomRight);
    juce::TextLayout layout;
    layout.createLayout (text, 200.0f);

    const auto draw = [] (const juce::TextLayout& l)
    {
        return tavrel::test::renderImage (300, 100, [&l] (juce::Graphics& g) { l.draw (g, { 0.0f, 0.0f, 300.0f, 100.0f }); });
    };

    const auto original = draw (layout);
    const auto width = layout.getWidth();
    const auto height = layout.getHeight();

    tavrel::TextLayoutComponent component;
    component.setTextLayout (layout);

    // The checks below pass only if the component kept a copy, since the layout it was given now
    // holds different text.
    layout.createLayout (juce::AttributedString ("x"), 10.0f); // the original changes afterwards

    const auto& kept = component.getTextLayout();
    EXPECT_EQ (kept.getWidth(), width);
    EXPECT_EQ (kept.getHeight(), height);
    EXPECT_EQ (kept.getNumLines(), 2);

    // Drawn in a larger area, the copy sits where the original did: bottom right.
    const auto ink = tavrel::test::inkBounds (draw (kept));
    // Equal ink bounds in the same 300 by 100 area mean the copy kept its justification. The
    // offsets past 100 and 50 place it in the bottom-right region.
    EXPECT_EQ (ink, tavrel::test::inkBounds (original));
    EXPECT_GT (ink.getX(), 100);
    EXPECT_GT (ink.getY(), 50);
}

//==============================================================================
/** Sets a logger for its lifetime (null for none) and restores the previous one. */
class ScopedLogger
{
public:
    // The current logger is captured before it is replaced, so nested scopes restore in reverse
    // order.
    explicit ScopedLogger (juce::Logger* logger) : previous (juce::Logger::getCurrentLogger())
    {
        juce::Logger::setCurrentLogger (logger);
    }
    ~ScopedLogger() { juce::Logger::setCurrentLogger (previous); }

private:
    juce::Logger* previous;
};

struct RecordingLogger : juce::Logger
{
    void logMessage (const juce::String& message) override { messages.add (message); }
    juce::StringArray messages;
};

TEST (ToolkitHelpers, WriteToLogUsesTheLoggerElseTheDebuggerOutput)
{
    std::ostringstream captured;
    // std::cerr is sent into a string for this test and put back before the final check.
    auto* previousBuffer = std::cerr.rdbuf (captured.rdbuf());

    {
        RecordingLogger logger;
        ScopedLogger scope (&logger);
        tavrel::writeToLog ("to the logger");
        EXPECT_EQ (logger.messages, juce::StringArray ("to the logger"));
    }
    // While a logger is set, nothing reaches std::cerr.
    EXPECT_EQ (captured.str(), "");

    {
        ScopedLogger scope (nullptr);
        tavrel::writeToLog ("to the debugger");
    }

    std::cerr.rdbuf (previousBuffer);
    // With no logger, the message reaches std::cerr with a trailing newline.
    EXPECT_EQ (captured.str(), "to the debugger\n");
}

TEST (ToolkitHelpers, CreateToggleButtonGivesADefaultButton)
{
    const auto button = tavrel::createToggleButton();
    ASSERT_NE (button, nullptr);

    // The button is compared against a freshly built juce::ToggleButton, so the test follows the
    // library's defaults rather than fixed values.
    const juce::ToggleButton reference;
    EXPECT_EQ (button->getToggleState(), reference.getToggleState());
    EXPECT_EQ (button->getButtonText(), reference.getButtonText());
    EXPECT_EQ (button->getClickingTogglesState(), reference.getClickingTogglesState());
}

TEST (ToolkitHelpers, MillimetresToPixelsInvertsPixelsToMillimetres)
{
    // Without a display (as here, headless) 300 dpi at scale 1 apply.
    EXPECT_EQ (tavrel::millimetresToPixels (25.4, {}), 300);
    EXPECT_EQ (tavrel::millimetresToPixels (0.0, {}), 0);

    // Round trips from 1 to 1234 pixels must come back exactly. At 300 dpi, 118 pixels is about
    // 9.99 mm, so any rounding error in either direction would show.
    for (const auto pixels : { 1, 7, 118, 300, 1234 })
        EXPECT_EQ (tavrel::millimetresToPixels (tavrel::pixelsToMillimetres (pixels, {}), {}), pixels) << pixels;
}

} // namespace
