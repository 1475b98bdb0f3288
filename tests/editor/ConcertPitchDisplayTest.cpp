#include <limits>
#include <memory>

#include <gtest/gtest.h>

#include "plugin/editor/ConcertPitchDisplay.h"
#include "plugin/editor/TooltipTexts.h"
#include "tests/harness/UiTestSupport.h"

namespace
{
constexpr juce::uint32 defaultColour = 0xff656d80;
constexpr juce::uint32 background = 0xff333740;
const juce::uint32 pulseColours[] = { 0xff838a99, 0xffa2a7b2, 0xffc1c4cb, 0xffdfe1e5, 0xffffffff };

// The size both pages give the display: caption at (0, 8, 137, 14), value at (0, 27, 137, 33).
constexpr int width = 137;
constexpr int height = 64;
const juce::Rectangle<int> captionArea (0, 8, 137, 14);
const juce::Rectangle<int> valueArea (0, 27, 137, 33);

/** A processor whose signal ticks come from the test only, reporting silence. */
std::unique_ptr<PluginProcessor> makeProcessor()
{
    auto processor = std::make_unique<PluginProcessor>();
    processor->stopTimer();
    processor->prepareToPlay (48000.0, 64);

    // The first tick counts the time before any block as signal; the second sees none.
    processor->timerCallback();
    processor->timerCallback();
    return processor;
}

/** Feeds a block with or without signal and lets the processor report it. */
void reportSignal (PluginProcessor& processor, bool present)
{
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();

    if (present)
        buffer.setSample (0, 10, 0.5f);

    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    processor.timerCallback();
    ASSERT_EQ (processor.isSignalPresent(), present);
}

struct Labels
{
    juce::Label* caption = nullptr;
    juce::Label* value = nullptr;
};

Labels findLabels (ConcertPitchDisplay& display)
{
    Labels labels;

    for (auto* child : display.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            (label->getText() == "A (Hz)" ? labels.caption : labels.value) = label;

    EXPECT_NE (labels.caption, nullptr);
    EXPECT_NE (labels.value, nullptr);
    return labels;
}

juce::uint32 valueColour (ConcertPitchDisplay& display)
{
    return findLabels (display).value->findColour (juce::Label::textColourId).getARGB();
}

juce::String valueText (ConcertPitchDisplay& display)
{
    return findLabels (display).value->getText();
}

/** Pixels of exactly this colour (the glyphs' solid insides) in the value area. */
int valuePixelsOf (ConcertPitchDisplay& display, juce::uint32 colour)
{
    const auto image = tavrel::test::snapshot (display).getClippedImage (valueArea);
    return tavrel::test::countPixelsNear (image, juce::Colour (colour), 0);
}

struct DisplayFixture : ::testing::Test
{
    DisplayFixture()
    {
        display = std::make_unique<ConcertPitchDisplay> (*processor);
        display->setSize (width, height);
    }

    std::unique_ptr<PluginProcessor> processor = makeProcessor();
    std::unique_ptr<ConcertPitchDisplay> display;
};

//==============================================================================
TEST (ConcertPitchDisplayColour, WarmsWithTheDeviationFrom440)
{
    const struct
    {
        float hz;
        juce::uint32 colour;
    } cases[] = {
        { 440.0f, defaultColour },
        { 435.1f, defaultColour },
        { 444.9f, defaultColour },
        { 434.9f, 0xff986d66 },     // deviation 5.1: R 152, B 102
        { 445.0f, 0xff976d67 },     // deviation 5: R 151, B 103
        { 420.0f, 0xffff6d1c },     // red limited to 255
        { 466.0f, 0xffff6d00 },     // blue limited to 0
        { 0.0f, defaultColour },    // no tuning
        { -5.0f, 0xffff6d00 },
        { std::numeric_limits<float>::infinity(), 0xffff6d00 },
        { -std::numeric_limits<float>::infinity(), 0xffff6d00 },
        { std::numeric_limits<float>::quiet_NaN(), defaultColour },
        { std::numeric_limits<float>::max(), 0xffff6d00 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ConcertPitchDisplay::getTuningColour (c.hz).getARGB(), c.colour) << c.hz << " Hz";
}

//==============================================================================
TEST_F (DisplayFixture, ShowsEachTuningWithOneDecimalInItsColour)
{
    const struct
    {
        float hz;
        const char* text;
        juce::uint32 colour;
    } cases[] = {
        { 440.0f, "440.0", defaultColour },
        { 434.9f, "434.9", 0xff986d66 },
        { 445.0f, "445.0", 0xff976d67 },
        { 420.0f, "420.0", 0xffff6d1c },
        { 432.74f, "432.7", 0xffad6d5b },
        { 0.0f, "0.0", defaultColour },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        display->setTuningFrequency (c.hz);

        EXPECT_FALSE (display->isAnalysing());
        EXPECT_EQ (valueText (*display), c.text);
        EXPECT_EQ (valueColour (*display), c.colour);
        EXPECT_GT (valuePixelsOf (*display, c.colour), 20) << "the digits are drawn in the colour";
    }
}

TEST_F (DisplayFixture, DrawsTheCaptionAboveTheValueOnItsBackground)
{
    display->setTuningFrequency (420.0f);
    const auto image = tavrel::test::snapshot (*display);

    EXPECT_EQ (image.getPixelAt (0, 0).getARGB(), background);
    EXPECT_EQ (image.getPixelAt (width - 1, height - 1).getARGB(), background);

    // The small caption has few solid pixels, but it has some, in the default colour.
    const auto captionInk = tavrel::test::countPixelsNear (image.getClippedImage (captionArea),
                                                          juce::Colour (defaultColour), 0);
    EXPECT_GT (captionInk, 0);

    const auto labels = findLabels (*display);
    EXPECT_EQ (labels.caption->getBounds(), captionArea);
    EXPECT_EQ (labels.value->getBounds(), valueArea);

    // Only the value is orange; nothing of it strays into the caption.
    EXPECT_EQ (tavrel::test::countPixelsNear (image.getClippedImage (captionArea), juce::Colour (0xffff6d1c), 0), 0);
}

TEST_F (DisplayFixture, StartsAnalysingInTheDefaultColour)
{
    EXPECT_TRUE (display->isAnalysing());
    EXPECT_EQ (valueText (*display), "ANALYSING");
    EXPECT_EQ (valueColour (*display), defaultColour);
    EXPECT_GT (valuePixelsOf (*display, defaultColour), 20);
    EXPECT_EQ (valuePixelsOf (*display, 0xffffffff), 0) << "not the look-and-feel's white";

    const auto labels = findLabels (*display);
    EXPECT_EQ (labels.value->getTooltip(), TooltipTexts::detectedTuning);
    EXPECT_TRUE (labels.caption->getTooltip().isEmpty());
}

TEST_F (DisplayFixture, PulsesAnalysingWhileThereIsSignal)
{
    reportSignal (*processor, true);

    for (int round = 0; round < 2; ++round)
    {
        for (auto expected : pulseColours)
        {
            display->timerCallback();
            EXPECT_EQ (valueColour (*display), expected) << "round " << round;
        }
    }

    // Losing the signal drops back to grey and stops the pulse.
    reportSignal (*processor, false);
    EXPECT_EQ (valueColour (*display), defaultColour);
    display->timerCallback();
    EXPECT_EQ (valueColour (*display), defaultColour);

    // Signal back: the pulse starts over.
    reportSignal (*processor, true);
    display->timerCallback();
    EXPECT_EQ (valueColour (*display), pulseColours[0]);
}

TEST_F (DisplayFixture, StartsFromTheProcessorsSignalState)
{
    // Built while the processor reports silence: no pulse, even though no change ever arrives.
    reportSignal (*processor, false);
    {
        ConcertPitchDisplay silent (*processor);
        silent.setSize (width, height);

        for (int i = 0; i < 3; ++i)
            silent.timerCallback();

        EXPECT_EQ (valueColour (silent), defaultColour);
    }

    // Built while there is signal: it pulses from the first tick without waiting for a change.
    reportSignal (*processor, true);
    ConcertPitchDisplay live (*processor);
    live.setSize (width, height);
    live.timerCallback();
    EXPECT_EQ (valueColour (live), pulseColours[0]);
}

TEST_F (DisplayFixture, ATuningStopsThePulseAndKeepsItsColourWhenTheSignalChanges)
{
    reportSignal (*processor, true);
    display->timerCallback();
    display->timerCallback();

    display->setTuningFrequency (434.9f);
    EXPECT_EQ (valueColour (*display), 0xff986d66u);

    reportSignal (*processor, false);
    EXPECT_EQ (valueColour (*display), 0xff986d66u);
    reportSignal (*processor, true);
    EXPECT_EQ (valueColour (*display), 0xff986d66u);

    for (int i = 0; i < 6; ++i)
        display->timerCallback();

    EXPECT_EQ (valueColour (*display), 0xff986d66u);
    EXPECT_EQ (valueText (*display), "434.9");
}

TEST_F (DisplayFixture, AnalysingAgainStartsGreyAndPulsesFromTheStart)
{
    reportSignal (*processor, true);
    display->timerCallback();
    display->timerCallback();
    display->timerCallback();
    display->setTuningFrequency (420.0f);

    display->showAnalysing();
    EXPECT_TRUE (display->isAnalysing());
    EXPECT_EQ (valueText (*display), "ANALYSING");
    EXPECT_EQ (valueColour (*display), defaultColour);

    display->timerCallback();
    EXPECT_EQ (valueColour (*display), pulseColours[0]);
}

TEST_F (DisplayFixture, StopsListeningWhenDestroyed)
{
    display.reset();

    // A signal change after the display went must not reach it.
    reportSignal (*processor, true);
    reportSignal (*processor, false);
}
} // namespace
