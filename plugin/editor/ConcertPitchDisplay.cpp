/*
 * Shows the detected concert pitch of A under a fixed caption, or a placeholder while no tuning is
 * known. While the processor reports a signal, the placeholder pulses towards white. The
 * processor's signal-presence notifications and a repeating timer both act on the same value
 * label, coordinated by the analysing flag, the signal flag and the blend amount.
 * setTuningFrequency and showAnalysing switch between the two states. The processor must outlive
 * the display, since the destructor unregisters from it.
 */
#include "plugin/editor/ConcertPitchDisplay.h"

#include <cmath>

#include "plugin/editor/TooltipTexts.h"

namespace
{
constexpr juce::uint32 backgroundColour = Palette::ConcertPitch::background;
constexpr float standardTuning = 440.0f;
constexpr float deviationThreshold = 5.0f;
constexpr double pulseStep = 0.2;

constexpr float captionFontHeight = 14.0f;
constexpr float valueFontHeight = 33.0f;
constexpr float analysingFontHeight = 20.0f;

// Column layout, top down.
constexpr float topGap = 8.0f;
constexpr float captionGap = 5.0f;

/** Limits before converting, so that no deviation (however large or infinite) overflows an int. */
juce::uint8 toColourChannel (float value)
{
    return (juce::uint8) (int) juce::jlimit (0.0f, 255.0f, value);
}
} // namespace

juce::Colour ConcertPitchDisplay::getTuningColour (float hz)
{
    // Example: 450 Hz deviates by 10, giving red 201, green 109 and blue 78. At 470 Hz, red is
    // clamped to 255 and blue (128 - 150) to 0. A deviation under 5 Hz, or exactly 0 Hz, keeps the
    // default text colour.
    const auto deviation = std::abs (standardTuning - hz);

    // A NaN deviation fails the comparison and keeps the default.
    if (! (deviation >= deviationThreshold) || hz == 0.0f)
        return juce::Colour (defaultTextColour);

    return juce::Colour (toColourChannel (101.0f + 10.0f * deviation),
                         (juce::uint8) 109,
                         toColourChannel (128.0f - 5.0f * deviation));
}

ConcertPitchDisplay::ConcertPitchDisplay (PluginProcessor& processorToListenTo)
    : processor (processorToListenTo),
      signalPresent (processorToListenTo.isSignalPresent())
{
    addAndMakeVisible (captionLabel);
    captionLabel.setColour (juce::Label::textColourId, juce::Colour (defaultTextColour));
    captionLabel.setFont (juce::Font (captionFontHeight));
    captionLabel.setText ("A (Hz)", juce::dontSendNotification);
    captionLabel.setJustificationType (juce::Justification::centred);

    addAndMakeVisible (valueLabel);
    valueLabel.setTooltip (TooltipTexts::detectedTuning);
    valueLabel.setJustificationType (juce::Justification::centred);
    showAnalysing();

    processor.addListener (this);
    startTimer (pulseIntervalMilliseconds);
}

ConcertPitchDisplay::~ConcertPitchDisplay()
{
    processor.removeListener (this);
}

void ConcertPitchDisplay::showAnalysing()
{
    analysing = true;
    // Resetting the blend makes the next pulse start again from 0.2.
    blend = 0.0f;
    valueLabel.setColour (juce::Label::textColourId, juce::Colour (defaultTextColour));
    valueLabel.setFont (juce::Font (analysingFontHeight));
    valueLabel.setText ("ANALYSING", juce::dontSendNotification);
}

void ConcertPitchDisplay::setTuningFrequency (float hz)
{
    analysing = false;
    tuning = hz;
    valueLabel.setColour (juce::Label::textColourId, getTuningColour (hz));
    valueLabel.setFont (juce::Font (valueFontHeight));
    // Shown with one decimal place.
    valueLabel.setText (juce::String (tuning, 1), juce::dontSendNotification);
}

void ConcertPitchDisplay::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (backgroundColour));
    g.fillRect (getLocalBounds());
}

void ConcertPitchDisplay::resized()
{
    juce::FlexBox column;
    column.flexDirection = juce::FlexBox::Direction::column;
    // The gaps and label heights add up to 8 + 14 + 5 + 33 = 60 px from the top; any height below
    // that is left empty.
    column.items.add (juce::FlexItem().withHeight (topGap));
    column.items.add (juce::FlexItem (captionLabel).withHeight (captionFontHeight));
    column.items.add (juce::FlexItem().withHeight (captionGap));
    column.items.add (juce::FlexItem (valueLabel).withHeight (valueFontHeight));
    column.performLayout (getLocalBounds().toFloat());
}

void ConcertPitchDisplay::timerCallback()
{
    if (! (signalPresent && analysing))
        return;

    // Stepped in double, so that the fifth step lands on 1 exactly.
    blend = (float) ((blend >= 1.0f ? 0.0 : (double) blend) + pulseStep);
    valueLabel.setColour (juce::Label::textColourId,
                          juce::Colour (defaultTextColour).interpolatedWith (juce::Colours::white, blend));
}

void ConcertPitchDisplay::signalPresenceChanged (bool isSignalPresent)
{
    signalPresent = isSignalPresent;

    // Once a tuning shows, its colour from getTuningColour stays, so only the analysing label is
    // reset. The reset keeps a pulse stopped midway from leaving the label partly white.
    if (! analysing)
        return;

    valueLabel.setColour (juce::Label::textColourId, juce::Colour (defaultTextColour));
    blend = 0.0f;
}
