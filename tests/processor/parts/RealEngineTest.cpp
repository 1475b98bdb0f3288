/*
 * Runs the real key-detection engine inside AnalysisProcessor on synthesized stereo audio. Silence
 * yields a result the real-time controller refuses to store. A C major triad is recognized at the
 * first query and again at the end, with the tuning near 440 Hz.
 */
#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "music_theory/KeyHelpers.h"
#include "plugin/processor/AnalysisProcessor.h"
#include "plugin/processor/PluginProcessor.h"
#include "tests/processor/parts/ScopedConfigHome.h"

// The analysis node with the real key-detection engine.

namespace
{
// Both the node's preparation and the feed loop use this size, so the block count for the first
// query depends on it.
constexpr int blockSize = 512;

/** Runs seconds of audio from a generator through a prepared real-time node in blocks of 512 and
    returns the published result after the first block whose query has happened. */
template <typename Generator>
AnalysisResult analyse (AnalysisProcessor& node, double sampleRate, double seconds, Generator&& generator,
                        AnalysisResult* firstQueryResult = nullptr)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    const auto totalSamples = (juce::int64) (seconds * sampleRate);
    // The first block ending past four seconds. At 44100 Hz, 4 × 44100 / 512 = 344.5, floored to
    // 344, plus 1 gives 345. At 48000 Hz the division is exactly 375, giving 376.
    const auto firstQueryBlock = (juce::int64) std::floor (4.0 * sampleRate / blockSize) + 1;
    juce::int64 block = 0;

    // Whole blocks are fed, so the last one may run past totalSamples and call the generator
    // beyond it.
    for (juce::int64 start = 0; start < totalSamples; start += blockSize, ++block)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            // The same sample goes to both channels.
            const auto value = generator (start + i);
            buffer.setSample (0, i, value);
            buffer.setSample (1, i, value);
        }

        node.processBlock (buffer, midi);

        if (block + 1 == firstQueryBlock && firstQueryResult != nullptr)
            *firstQueryResult = node.getResult();
    }

    return node.getResult();
}
} // namespace

TEST (RealEngine, SilenceGivesAWeakResultThatTheControllerDrops)
{
    // Keeps any settings the processor writes inside a temporary folder.
    const brelt::test::ScopedConfigHome configHome;

    {
        AnalysisProcessor node;
        node.setPlayConfigDetails (2, 2, 48000.0, blockSize);
        node.prepareToPlay (48000.0, blockSize);
        ASSERT_TRUE (node.isPrepared());

        const auto result = analyse (node, 48000.0, 5.0, [] (juce::int64) { return 0.0f; });
        EXPECT_GT (result.tuningFrequency, 0.0f); // a query has happened
        EXPECT_TRUE (isWeakResult (result));

        PluginProcessor processor;
        processor.stopTimer();
        // The silence result is weak, so the controller keeps its empty default.
        processor.getRealtimeController().setResult (result);
        EXPECT_EQ (processor.getRealtimeController().getResult(), AnalysisResult());
    }
}

TEST (RealEngine, ACMajorChordIsDetectedByTheFirstQuery)
{
    constexpr double sampleRate = 44100.0;
    AnalysisProcessor node;
    node.setPlayConfigDetails (2, 2, sampleRate, blockSize);
    node.prepareToPlay (sampleRate, blockSize);
    ASSERT_TRUE (node.isPrepared());

    // C4, E4 and G4 with a few decaying harmonics, at A = 440 Hz.
    const double frequencies[] = { 261.6256, 329.6276, 391.9954 };
    // Each note has four harmonics at amplitude 0.08 / h, so the peak is at most 3 × 0.08 × (1 +
    // 1/2 + 1/3 + 1/4) = 0.5 and never clips.
    const auto chord = [&] (juce::int64 n)
    {
        double value = 0.0;
        for (const auto f : frequencies)
            for (int h = 1; h <= 4; ++h)
                value += 0.08 / h * std::sin (juce::MathConstants<double>::twoPi * f * h * (double) n / sampleRate);
        return (float) value;
    };

    AnalysisResult first;
    const auto last = analyse (node, sampleRate, 10.0, chord, &first);
    const auto cMajor = tavrel::MusicTheory::parseKeyText ("C:maj");

    // The first query's top key in the full profile must already be C major.
    EXPECT_EQ (first.fullProfileKeys[0].key, cMajor) << first.fullProfileKeys[0].key.getName();
    EXPECT_FALSE (isWeakResult (first));
    EXPECT_NEAR (first.tuningFrequency, 440.0f, 3.0f);
    // Ten seconds in, the latest result still ranks C major first.
    EXPECT_EQ (last.fullProfileKeys[0].key, cMajor) << last.fullProfileKeys[0].key.getName();
}
