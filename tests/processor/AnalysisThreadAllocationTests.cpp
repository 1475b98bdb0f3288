// With the analysis on its worker thread, the audio thread allocates nothing and never waits for
// a lock, the blocks in which the engine's frames and four-second queries fall due included; a
// host far ahead of real time, whose blocks the audio thread analyses itself, allocates nothing
// either.

#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "plugin/processor/AnalysisProcessor.h"
#include "plugin/processor/PluginProcessor.h"
#include "instrumentation/AudioThreadChecks.h"
#include "tests/harness/TestHelpers.h"

namespace
{
/** The block-th block of a steady tone, on both channels. */
void fillWithTone (juce::AudioBuffer<float>& buffer, int block)
{
    const auto blockSize = buffer.getNumSamples();

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample (channel, i, 0.25f * (float) std::sin (0.03 * (block * blockSize + i)));
}

/** Plays seconds of the tone at 48 kHz through a fresh processor in blocks of blockSize, counting
    the audio thread's allocations and contended locks. Paced, no faster than the worker follows
    (a host in real time is far slower); otherwise as fast as the loop runs. Calls onEnd with the
    analysis node before the processor goes. */
void playCounting (int blockSize, double seconds, bool paced, const std::function<void (AnalysisProcessor&)>& onEnd)
{
    constexpr double sampleRate = 48000.0;
    const auto numBlocks = (int) (seconds * sampleRate) / blockSize;

    PluginProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);
    auto& node = *processor.getAnalysisProcessor();
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    brelt::test::resetAudioThreadCounts();

    for (int block = 0; block < numBlocks; ++block)
    {
        fillWithTone (buffer, block);

        {
            const brelt::test::ScopedAudioThreadChecks counting;
            processor.processBlock (buffer, midi);
        }

        if (paced)
        {
            ASSERT_TRUE (brelt::test::waitUntil ([&node] { return node.getNumQueuedBlocks() <= 100; }, 30000))
                << "the worker does not follow";
        }
    }

    onEnd (node);
}
} // namespace

TEST (AnalysisThreadAllocations, TenSecondsOfSmallBlocksWithQueriesAllocateNothingOnTheAudioThread)
{
    playCounting (64, 10.0, true, [] (AnalysisProcessor& node)
    {
        EXPECT_EQ (brelt::test::getAllocationCount(), 0);
        EXPECT_EQ (brelt::test::getContendedLockCount(), 0);
        EXPECT_GT (node.getResult().tuningFrequency, 0.0f);    // the queries did happen
    });
}

TEST (AnalysisThreadAllocations, AHostAheadOfRealTimeAllocatesNothingOnTheAudioThread)
{
    // Blocks handed over as fast as the loop runs: after half a second of queued audio the audio
    // thread analyses them itself, four-second queries included.
    playCounting (128, 20.0, false, [] (AnalysisProcessor& node)
    {
        EXPECT_EQ (brelt::test::getAllocationCount(), 0);
        EXPECT_EQ (brelt::test::getContendedLockCount(), 0);
        EXPECT_EQ (node.getNumDroppedBlocks(), 0);
        EXPECT_GT (node.getResult().tuningFrequency, 0.0f);
    });
}
