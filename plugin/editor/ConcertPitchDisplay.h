#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "plugin/editor/Palette.h"
#include "plugin/processor/PluginProcessor.h"

/**
    The detected tuning, the frequency of A in Hz, under the caption "A (Hz)". While no tuning is
    known it shows "ANALYSING", which pulses from grey to white (a step every 200 ms, white after a
    second, then grey again) as long as the processor reports input signal. A tuning 5 Hz or more
    away from 440 Hz is shown in a warmer colour that grows redder with the deviation.

    The display starts from the processor's current signal state and follows its changes; the
    pages call showAnalysing and setTuningFrequency. The processor must outlive the display.

    Message thread only.
*/
class ConcertPitchDisplay : public juce::Component,
                            public juce::Timer,
                            public PluginProcessor::Listener
{
public:
    static constexpr juce::uint32 defaultTextColour = Palette::defaultTuningText;
    static constexpr int pulseIntervalMilliseconds = 200;

    /** The colour a tuning (Hz) is shown in: the default colour within 5 Hz of 440 Hz and for 0
        (no tuning) or a value that is not a number, otherwise opaque red rising and blue falling
        with the deviation, each limited to 0 to 255. */
    static juce::Colour getTuningColour (float hz);

    explicit ConcertPitchDisplay (PluginProcessor& processorToListenTo);
    ~ConcertPitchDisplay() override;

    /** Shows "ANALYSING" in the default colour; it pulses while there is input signal. */
    void showAnalysing();

    /** Shows the tuning with one decimal ("440.0") in getTuningColour and stops the pulse. */
    void setTuningFrequency (float hz);

    bool isAnalysing() const noexcept                   { return analysing; }
    float getTuningFrequency() const noexcept           { return tuning; }

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** One pulse step of "ANALYSING", while it shows and there is input signal. */
    void timerCallback() override;

    /** A change of signal restarts the pulse of "ANALYSING" from grey; a tuning keeps its colour. */
    void signalPresenceChanged (bool signalPresent) override;

private:
    PluginProcessor& processor;
    float tuning = 0.0f;
    bool analysing = true;
    juce::Label valueLabel;
    juce::Label captionLabel;
    float blend = 0.0f;
    bool signalPresent = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConcertPitchDisplay)
};
