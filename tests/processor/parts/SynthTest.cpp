/*
 * Checks a Synth audio processor by driving it block by block through a fixture: each test feeds
 * MIDI at the start of a render, keeps channel 0, and judges it by a zero-crossing frequency
 * estimate or a peak level. The tests cover parameter defaults and range limits, pitch against the
 * tuning parameter, the level of one voice, release tails, all sixteen MIDI channels and stealing
 * among four voices. The synth keeps its state between render calls within a test, so a note
 * started in one render goes on sounding in the next until a note-off or all-notes-off is
 * rendered.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "plugin/processor/Synth.h"

namespace
{
constexpr double sampleRate = 48000.0;
// At 48 kHz one block is 10 ms, so 2 * blockSize is 20 ms and 4800 samples is exactly ten blocks.
constexpr int blockSize = 480;

class SynthTest : public ::testing::Test
{
protected:
    // The two-in, two-out layout and the rate are set before prepareToPlay, so the synth is
    // prepared with the same rate and block size that render uses.
    void SetUp() override
    {
        synth.setPlayConfigDetails (2, 2, sampleRate, blockSize);
        synth.prepareToPlay (sampleRate, blockSize);
    }

    /** Renders numSamples samples with the given MIDI at the start of the first block and returns
        channel 0. */
    std::vector<float> render (int numSamples, juce::MidiBuffer firstBlockMidi = {})
    {
        std::vector<float> out;
        juce::AudioBuffer<float> buffer (2, blockSize);

        // Always renders whole blocks and trims afterwards; 24000 samples is exactly 50 blocks,
        // while a count that is not a multiple of 480 renders one extra block whose surplus is cut
        // off below.
        for (int done = 0; done < numSamples; done += blockSize)
        {
            // The buffer is reused across iterations, so clearing it keeps samples from the
            // previous block out of this one.
            buffer.clear();
            juce::MidiBuffer midi;

            // Only the first block gets MIDI; swapping moves the events out and leaves later
            // blocks with an empty buffer.
            if (done == 0)
                midi.swapWith (firstBlockMidi);

            synth.processBlock (buffer, midi);
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
        }

        out.resize ((size_t) numSamples);
        return out;
    }

    static juce::MidiBuffer single (const juce::MidiMessage& message)
    {
        juce::MidiBuffer midi;
        midi.addEvent (message, 0);
        return midi;
    }

    /** The frequency from the upward zero crossings (linearly interpolated) of a signal. */
    static double measureFrequency (const std::vector<float>& signal)
    {
        double first = -1.0, last = -1.0;
        int crossings = 0;

        for (size_t i = 1; i < signal.size(); ++i)
        {
            if (signal[i - 1] < 0.0f && signal[i] >= 0.0f)
            {
                // Interpolates where the line between the two samples meets zero; for samples -0.2
                // then 0.6, t = (i - 1) + 0.25.
                const auto t = (double) (i - 1) + signal[i - 1] / (double) (signal[i - 1] - signal[i]);

                if (crossings == 0)
                    first = t;

                last = t;
                ++crossings;
            }
        }

        // Counts whole cycles between the first and last crossing, so 441 crossings spread over
        // 48000 samples give 440 Hz; fewer than two crossings give 0.
        return crossings < 2 ? 0.0 : (crossings - 1) * sampleRate / (last - first);
    }

    // from lets a caller skip the start of a signal; an empty range gives 0.
    static float peak (const std::vector<float>& signal, size_t from = 0)
    {
        float p = 0.0f;

        for (size_t i = from; i < signal.size(); ++i)
            p = std::max (p, std::abs (signal[i]));

        return p;
    }

    Synth synth;
};
} // namespace

TEST_F (SynthTest, ParametersAndChannels)
{
    EXPECT_EQ (synth.getTuningParameter().paramID, "TuningFreq");
    EXPECT_EQ (synth.getTuningParameter().name, "TuningFrequency");
    EXPECT_EQ (synth.getTuningParameter().get(), 440.0f);
    EXPECT_EQ (synth.getHarmonicsParameter().paramID, "Harmonics");
    EXPECT_EQ (synth.getHarmonicsParameter().get(), 0.5f);
    EXPECT_EQ (synth.getMidiChannels().toInteger(), 0xFFFF);
    EXPECT_EQ (synth.getSynthesiser().getNumVoices(), 4);
    EXPECT_EQ (synth.getName(), "Synth");

    struct Case { float assigned, expected; };
    // Assignments outside the range are expected to land on 400 and 500, while 432 is kept as it
    // is.
    for (const auto c : { Case { 380.0f, 400.0f }, Case { 520.0f, 500.0f }, Case { 432.0f, 432.0f } })
    {
        synth.getTuningParameter() = c.assigned;
        EXPECT_NEAR (synth.getTuningParameter().get(), c.expected, 1e-3f) << c.assigned;
    }
}

TEST_F (SynthTest, NoteSixtyNinePlaysAtTheTuningAndASoundingNoteKeepsItsPitch)
{
    // One second of audio gives about 440 upward crossings, enough for the 0.5 Hz tolerance.
    const auto at440 = render ((int) sampleRate, single (juce::MidiMessage::noteOn (1, 69, 1.0f)));
    EXPECT_NEAR (measureFrequency (at440), 440.0, 0.5);

    // Retuning while the note sounds leaves it alone.
    synth.getTuningParameter() = 432.0f;
    // This render sends no MIDI, so the note held from the first render is what gets measured.
    EXPECT_NEAR (measureFrequency (render ((int) sampleRate)), 440.0, 0.5);

    // Two blocks let the note-off take effect before the next note-on, which must pick up the new
    // tuning.
    render (2 * blockSize, single (juce::MidiMessage::noteOff (1, 69)));
    const auto at432 = render ((int) sampleRate, single (juce::MidiMessage::noteOn (1, 69, 1.0f)));
    EXPECT_NEAR (measureFrequency (at432), 432.0, 0.5);
}

TEST_F (SynthTest, OneVoiceStaysWithinItsLevel)
{
    for (const int note : { 24, 69, 100 })
    {
        const auto signal = render ((int) sampleRate / 2, single (juce::MidiMessage::noteOn (1, note, 1.0f)));
        const auto p = peak (signal);
        // 0.15 scaled by halfPi / 1.57 is just above 0.15 (about 0.1501), plus a small float
        // tolerance.
        EXPECT_LE (p, 0.15f * juce::MathConstants<float>::halfPi / 1.57f + 1e-5f) << note;
        EXPECT_GT (p, 0.03f) << note;
        // Releasing each note before the next makes every note measured alone.
        render (2 * blockSize, single (juce::MidiMessage::noteOff (1, note)));
    }
}

TEST_F (SynthTest, ReleasedNotesFallSilentWithinTheirTail)
{
    struct Case
    {
        const char* name;
        juce::MidiMessage release;
    };

    const Case cases[] = {
        { "note-off", juce::MidiMessage::noteOff (1, 60) },
        { "all notes off", juce::MidiMessage::allNotesOff (1) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::MidiBuffer chord;
        for (const int note : { 60, 64, 67, 72 })
            chord.addEvent (juce::MidiMessage::noteOn (1, note, 0.8f), 0);

        // A note-off only releases note 60, so that case plays note 60 alone, while all-notes-off
        // releases the full four-note chord.
        if (c.release.isNoteOff())
            chord.clear(), chord.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0);

        // ASSERT ends the whole test at once if the chord never sounded, since a silent tail would
        // then prove nothing.
        ASSERT_GT (peak (render (4800, chord)), 0.01f);

        const auto after = render (4800, single (c.release));
        // Sound right after the release shows the voice is not cut at once.
        EXPECT_GT (peak (after), 0.0f);
        // From sample 528 on, just past one 480-sample block, the output must be exactly zero, so
        // the tail has to end within 528 samples.
        EXPECT_EQ (peak (after, 528), 0.0f);

        for (int v = 0; v < synth.getSynthesiser().getNumVoices(); ++v)
            EXPECT_FALSE (synth.getSynthesiser().getVoice (v)->isVoiceActive());
    }
}

TEST_F (SynthTest, EveryMidiChannelPlays)
{
    for (int channel = 1; channel <= 16; ++channel)
    {
        // 960 samples are two blocks; all-notes-off on the same channel then clears the voice
        // before the next channel is tried.
        const auto signal = render (960, single (juce::MidiMessage::noteOn (channel, 60, 1.0f)));
        EXPECT_GT (peak (signal), 0.01f) << "channel " << channel;
        render (960, single (juce::MidiMessage::allNotesOff (channel)));
    }
}

TEST_F (SynthTest, AFifthNoteStealsAVoice)
{
    juce::MidiBuffer notes;
    int position = 0;
    for (const int note : { 60, 62, 64, 65, 67 })
        notes.addEvent (juce::MidiMessage::noteOn (1, note, 0.8f), position += 10);

    render (blockSize, notes);

    auto& synthesiser = synth.getSynthesiser();
    std::vector<int> playing;
    for (int v = 0; v < synthesiser.getNumVoices(); ++v)
        if (synthesiser.getVoice (v)->isVoiceActive())
            playing.push_back (synthesiser.getVoice (v)->getCurrentlyPlayingNote());

    // juce::Synthesiser keeps the lowest and the highest held notes and steals the oldest of the
    // others.
    std::sort (playing.begin(), playing.end());
    // Of 60, 62, 64 and 65, note 60 is the lowest and is kept, so 62, the oldest of the rest, is
    // the note that is dropped.
    EXPECT_EQ (playing, (std::vector<int> { 60, 64, 65, 67 }));
}
