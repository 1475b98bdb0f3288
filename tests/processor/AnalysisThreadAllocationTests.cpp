// With the analysis on its worker thread, the audio thread allocates nothing and never waits for
// a lock, the blocks in which the engine's frames and four-second queries fall due included; a
// host far ahead of real time, whose blocks the audio thread analyses itself, allocates nothing
// either.

#include <chrono>
#include <cmath>
#include <thread>

#include <gtest/gtest.h>

#include "plugin/processor/AnalysisProcessor.h"
#include "plugin/processor/PluginProcessor.h"
#include "instrumentation/AudioThreadChecks.h"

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
} // namespace

TEST (AnalysisThreadAllocations, TenSecondsOfSmallBlocksWithQueriesAllocateNothingOnTheAudioThread)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 64;
    constexpr int numBlocks = (int) (10.0 * sampleRate) / blockSize;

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

        // No faster than the worker follows: a host in real time is far slower.
        while (node.getNumQueuedBlocks() > 100)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    EXPECT_EQ (brelt::test::getAllocationCount(), 0);
    EXPECT_EQ (brelt::test::getContendedLockCount(), 0);
    EXPECT_GT (node.getResult().tuningFrequency, 0.0f);    // the queries did happen
}

TEST (AnalysisThreadAllocations, AHostAheadOfRealTimeAllocatesNothingOnTheAudioThread)
{
    // Blocks handed over as fast as the loop runs: after half a second of queued audio the audio
    // thread analyses them itself, four-second queries included.
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 128;
    constexpr int numBlocks = (int) (20.0 * sampleRate) / blockSize;

    PluginProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);
    auto& node = *processor.getAnalysisProcessor();
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    brelt::test::resetAudioThreadCounts();

    for (int block = 0; block < numBlocks; ++block)
    {
        fillWithTone (buffer, block);

        const brelt::test::ScopedAudioThreadChecks counting;
        processor.processBlock (buffer, midi);
    }

    EXPECT_EQ (brelt::test::getAllocationCount(), 0);
    EXPECT_EQ (brelt::test::getContendedLockCount(), 0);
    EXPECT_EQ (node.getNumDroppedBlocks(), 0);
    EXPECT_GT (node.getResult().tuningFrequency, 0.0f);
}
