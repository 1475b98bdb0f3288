#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "plugin/processor/GraphNode.h"

class Synth;

/** The preview instrument's one sound: every note, on the channels in its synth's channel set.
    Asked by juce::Synthesiser on the audio thread. */
class Sound : public juce::SynthesiserSound
{
public:
    explicit Sound (Synth* owner);

    bool appliesToNote (int midiNoteNumber) override;

    /** True when MIDI channel (1 to 16) is in the synth's channel set. */
    bool appliesToChannel (int midiChannel) override;

private:
    Synth* synth;
};

/**
    One voice of the preview instrument: a sine through an arctangent waveshaper whose drive falls
    with pitch, under an ADSR envelope (attack 0.06 s, decay 0.5 s, sustain 0.8, release 0.08 s).

    The tuning parameter is read only when a note starts, so a sounding note keeps its pitch when
    the tuning changes. A release with tail-off fades the note out by a factor of 0.99 per sample
    and ends it within about 528 samples. Audio thread (through juce::Synthesiser).
*/
class Voice : public juce::SynthesiserVoice
{
public:
    explicit Voice (Synth* owner);

    bool canPlaySound (juce::SynthesiserSound* sound) override;
    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound* sound,
                    int currentPitchWheelPosition) override;
    void stopNote (float velocity, bool allowTailOff) override;
    void pitchWheelMoved (int newPitchWheelValue) override;
    void controllerMoved (int controllerNumber, int newControllerValue) override;
    void renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples) override;
    using juce::SynthesiserVoice::renderNextBlock;

    /** The frequency in Hz of the note last started (0 before the first note). */
    double getFrequency() const noexcept        { return frequency; }

private:
    Synth* owner;
    double phase = 0.0;             // radians, kept within 0 to 2 pi
    double level = 0.0;
    double tail = 0.0;              // 0 while playing; from 1 down to 0.005 while tailing off
    double frequency = 0.0;         // Hz
    double phaseIncrement = 0.0;    // radians per sample; 0 when no note sounds
    juce::ADSR envelope;
    juce::ADSR::Parameters envelopeParameters;
};

/**
    juce::Synthesiser with the same voice stealing, minus the allocation: JUCE 7.0.5 frees and
    regrows its list of candidate voices on every steal, on the audio thread. Holds at most
    maxVoices voices.
*/
class PreviewSynthesiser : public juce::Synthesiser
{
public:
    static constexpr int maxVoices = 4;

protected:
    /** Audio thread. Oldest note of the same pitch first, then the oldest released, the oldest
        without a key down, the oldest other; the lowest and highest held notes last. */
    juce::SynthesiserVoice* findVoiceToSteal (juce::SynthesiserSound* soundToPlay, int midiChannel,
                                              int midiNoteNumber) const override;
};

/**
    The graph node that renders the previews: four Voices of one Sound, played by the MIDI that
    reaches it, added to its output buffer.

    Its two parameters belong to this inner node; the host never sees them:
    - "TuningFreq": the concert pitch in Hz, 400 to 500, default 440. The controllers assign it on
      the message thread (assignment clamps to the range and notifies through
      setValueNotifyingHost); voices read it atomically at note start.
    - "Harmonics": the waveshaper's drive, 0.1 to 1.0, default 0.5.

    The graph prepares, runs (audio thread) and releases it like any node.
*/
class Synth : public GraphNode
{
public:
    Synth();
    ~Synth() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;

    /** Ends every voice at once, without a tail. Audio thread, or any thread while no block is
        rendered; allocates nothing. */
    void reset() override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** "TuningFreq" in Hz. Assign a value to it (message thread) to retune the next notes. */
    juce::AudioParameterFloat& getTuningParameter() noexcept        { return *tuningParameter; }

    /** "Harmonics", the waveshaper's drive. */
    juce::AudioParameterFloat& getHarmonicsParameter() noexcept     { return *harmonicsParameter; }

    /** A copy of the set of MIDI channels the sound plays: bit n is channel n + 1. Any thread: the
        set never changes after construction. */
    juce::BigInteger getMidiChannels() const                       { return midiChannels; }

    /** The voices and the sound, for inspection while no block is processed. */
    juce::Synthesiser& getSynthesiser() noexcept                    { return synthesiser; }

private:
    PreviewSynthesiser synthesiser;
    juce::AudioParameterFloat* tuningParameter = nullptr;
    juce::AudioParameterFloat* harmonicsParameter = nullptr;
    juce::BigInteger midiChannels;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Synth)
};
