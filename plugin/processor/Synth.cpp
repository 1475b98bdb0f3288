/*
 * Renders the preview instrument. Synth builds its two parameters, a channel set of MIDI channels
 * 1 to 16, one Sound and PreviewSynthesiser::maxVoices Voices, then hands each block and its MIDI
 * to the PreviewSynthesiser. That synthesiser asks the Sound whether a channel plays, starts and
 * stops Voices, and calls findVoiceToSteal when every voice is busy. Each Voice reads the tuning
 * from its Synth when a note starts and the harmonics drive on every block, and adds its samples
 * to every channel of the buffer.
 */
#include "plugin/processor/Synth.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
    // Used by a Voice that has no owning Synth.
    constexpr double defaultTuning = 440.0;
    constexpr double defaultHarmonics = 0.5;
}

//==============================================================================
Sound::Sound (Synth* owner) : synth (owner) {}

bool Sound::appliesToNote (int)
{
    return true;
}

bool Sound::appliesToChannel (int midiChannel)
{
    // Channels below 1 have no bit; channel 17 and above read bits beyond the 0 to 15 that the
    // constructor sets.
    if (synth == nullptr || midiChannel < 1)
        return false;

    return synth->getMidiChannels()[midiChannel - 1];
}

//==============================================================================
Voice::Voice (Synth* ownerToUse) : owner (ownerToUse) {}

bool Voice::canPlaySound (juce::SynthesiserSound* sound)
{
    return dynamic_cast<Sound*> (sound) != nullptr;
}

void Voice::startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int)
{
    const auto sampleRate = getSampleRate();

    // Without a sample rate the phase increment would be infinite and the output NaN.
    if (sampleRate <= 0.0)
    {
        clearCurrentNote();
        phaseIncrement = 0.0;
        return;
    }

    // Read once per note, so retuning affects only later notes.
    const double tuning = owner != nullptr ? (double) owner->getTuningParameter().get() : defaultTuning;

    envelopeParameters = { 0.06f, 0.5f, 0.8f, 0.08f };
    envelope.setSampleRate ((float) sampleRate);
    envelope.setParameters (envelopeParameters);

    phase = 0.0;
    tail = 0.0;
    // Velocity 1.0 gives a peak of 0.15 before the envelope.
    level = (double) velocity * 0.15;

    // Equal temperament around note 69: note 81 at 440 Hz gives 880 Hz, which at 44100 Hz makes a
    // phase increment of about 0.125 radians.
    frequency = tuning * std::pow (2.0, (midiNoteNumber - 69) / 12.0);
    phaseIncrement = frequency / sampleRate * 2.0 * juce::MathConstants<double>::pi;

    envelope.noteOn();
}

void Voice::stopNote (float, bool allowTailOff)
{
    // The envelope is released in both cases; without tail-off the note is also cleared at once.
    envelope.noteOff();

    if (allowTailOff)
    {
        // A second stop must not restart a fade that is already running.
        if (tail == 0.0)
            tail = 1.0;
    }
    else
    {
        clearCurrentNote();
        phaseIncrement = 0.0;
    }
}

void Voice::pitchWheelMoved (int) {}

void Voice::controllerMoved (int, int) {}

void Voice::renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples)
{
    const double harmonics = owner != nullptr ? (double) owner->getHarmonicsParameter().get() : defaultHarmonics;

    // The drive falls with pitch so that high notes are not much brighter than low ones.
    double depth = 0.0;

    if (frequency > 0.0)
    {
        // At 440 Hz n is 390 / 1950 = 0.2, so depth is about 11.1 and, with harmonics 0.5, the
        // sine is driven by about 5.5. From about 1805 Hz n stays at 0.9, which gives a depth of
        // about 1.03.
        const auto n = juce::jlimit (0.0, 0.9, (frequency - 50.0) / (2000.0 - 50.0));
        depth = 20.0 * (1.0 - std::sqrt (n));
    }

    // A zero increment means no note is sounding, so the buffer is left untouched.
    if (phaseIncrement == 0.0)
        return;

    const auto numChannels = outputBuffer.getNumChannels();
    constexpr auto twoPi = juce::MathConstants<double>::twoPi;

    for (int i = startSample; i < startSample + numSamples; ++i)
    {
        const auto shaped = std::atan ((float) (harmonics * depth * std::sin (phase)));
        const auto envelopeValue = envelope.getNextSample();
        // The arctangent stays within plus or minus pi/2, so dividing by 1.57 keeps the shaped
        // wave within about plus or minus 1 before level and envelope.
        auto value = (double) shaped / 1.57 * level * (double) envelopeValue;

        if (tail > 0.0)
            value *= tail;

        for (int channel = 0; channel < numChannels; ++channel)
            outputBuffer.addSample (channel, i, (float) value);

        phase += phaseIncrement;

        // A single subtraction is enough while the increment is below 2 pi, that is, while the
        // frequency is below the sample rate.
        if (phase >= twoPi)
            phase -= twoPi;

        if (tail > 0.0)
        {
            tail *= 0.99;

            if (tail <= 0.005)
            {
                clearCurrentNote();
                phaseIncrement = 0.0;
                // The rest of the block is left silent once the note is cleared.
                break;
            }
        }
    }
}

juce::SynthesiserVoice* PreviewSynthesiser::findVoiceToSteal (juce::SynthesiserSound* soundToPlay, int,
                                                              int midiNoteNumber) const
{
    // Candidates from oldest to youngest, in storage that lives on the stack.
    std::array<juce::SynthesiserVoice*, maxVoices> candidates {};
    // Voices beyond maxVoices are skipped, so the array can never overflow.
    size_t numCandidates = 0;

    // The lowest and highest notes still held (not releasing) are stolen only when nothing else is left.
    juce::SynthesiserVoice* low = nullptr;
    juce::SynthesiserVoice* top = nullptr;

    for (auto* voice : voices)
    {
        if (numCandidates == candidates.size() || ! voice->canPlaySound (soundToPlay))
            continue;

        auto position = numCandidates++;

        // Insertion sort keeps the candidates ordered oldest first.
        while (position > 0 && voice->wasStartedBefore (*candidates[position - 1]))
        {
            candidates[position] = candidates[position - 1];
            --position;
        }

        candidates[position] = voice;

        if (! voice->isPlayingButReleased())
        {
            const auto note = voice->getCurrentlyPlayingNote();

            if (low == nullptr || note < low->getCurrentlyPlayingNote())
                low = voice;

            if (top == nullptr || note > top->getCurrentlyPlayingNote())
                top = voice;
        }
    }

    // With a single held note (or none) only low is protected, so that voice is not counted twice.
    if (top == low)
        top = nullptr;

    const auto begin = candidates.begin();
    const auto end = begin + (std::ptrdiff_t) numCandidates;
    const auto unprotected = [low, top] (const juce::SynthesiserVoice* v) { return v != low && v != top; };

    const auto firstWhere = [begin, end] (auto predicate) -> juce::SynthesiserVoice*
    {
        const auto found = std::find_if (begin, end, predicate);
        return found != end ? *found : nullptr;
    };

    // A voice already playing the same pitch is taken even if it is protected.
    if (auto* v = firstWhere ([midiNoteNumber] (const juce::SynthesiserVoice* c) { return c->getCurrentlyPlayingNote() == midiNoteNumber; }))
        return v;

    if (auto* v = firstWhere ([&] (const juce::SynthesiserVoice* c) { return unprotected (c) && c->isPlayingButReleased(); }))
        return v;

    if (auto* v = firstWhere ([&] (const juce::SynthesiserVoice* c) { return unprotected (c) && ! c->isKeyDown(); }))
        return v;

    if (auto* v = firstWhere (unprotected))
        return v;

    // The highest held note is given up before the lowest; with no candidates this is null.
    return top != nullptr ? top : low;
}

//==============================================================================
//==============================================================================
Synth::Synth()
{
    auto tuning = std::make_unique<juce::AudioParameterFloat> ("TuningFreq", "TuningFrequency",
                                                               juce::NormalisableRange<float> (400.0f, 500.0f), 440.0f);
    auto harmonics = std::make_unique<juce::AudioParameterFloat> ("Harmonics", "Harmonics",
                                                                  juce::NormalisableRange<float> (0.1f, 1.0f), 0.5f);
    // The raw pointers are kept before addParameter takes ownership of the parameters.
    tuningParameter = tuning.get();
    harmonicsParameter = harmonics.get();
    addParameter (tuning.release());
    addParameter (harmonics.release());

    // Bits 0 to 15 stand for MIDI channels 1 to 16.
    midiChannels.setRange (0, 16, true);

    synthesiser.addSound (new Sound (this));

    for (int i = 0; i < PreviewSynthesiser::maxVoices; ++i)
    {
        auto voice = std::make_unique<Voice> (this);
        // Before prepareToPlay this rate may be zero, which startNote checks for.
        voice->setCurrentPlaybackSampleRate (synthesiser.getSampleRate());
        synthesiser.addVoice (voice.release());
    }
}

Synth::~Synth() = default;

const juce::String Synth::getName() const                { return "Synth"; }

void Synth::prepareToPlay (double sampleRate, int)
{
    synthesiser.setCurrentPlaybackSampleRate (sampleRate);
}

void Synth::releaseResources() {}

void Synth::reset()
{
    // Channel 0 covers all channels, and without tail-off each voice is cleared at once.
    synthesiser.allNotesOff (0, false);
}

void Synth::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    synthesiser.renderNextBlock (buffer, midiMessages, 0, buffer.getNumSamples());
}

// Any layout is accepted, because voices write to however many channels the buffer has.
bool Synth::isBusesLayoutSupported (const BusesLayout&) const { return true; }
