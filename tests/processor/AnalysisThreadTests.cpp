// The plug-in's analysis runs on a worker thread fed through a lock-free queue: it must reach the
// results the analysis reaches on the calling thread, whatever the block sizes, while the host
// renders offline, and while the message thread stops, resets and polls it.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <random>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "music_theory/KeyHelpers.h"
#include "plugin/processor/AnalysisProcessor.h"
#include "plugin/processor/AnalysisWorker.h"
#include "plugin/processor/PluginProcessor.h"
#include "tests/harness/TestHelpers.h"

// Readable failures: the tuning and the six keys with their scores.
void PrintTo (const AnalysisResult& result, std::ostream* out)
{
    *out << result.tuningFrequency << " Hz";

    for (const auto* list : { &result.fullProfileKeys, &result.scaleProfileKeys })
        for (const auto& estimate : *list)
            *out << " " << estimate.key.getName() << " " << estimate.score;
}

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int preparedBlockSize = 512;

/** Stereo chords of harmonic tones in A minor, a new chord every 1.5 s. */
juce::AudioBuffer<float> makeChordMusic (double rate, double seconds)
{
    static const int chords[][3] = { { 57, 60, 64 }, { 62, 65, 69 }, { 64, 68, 71 }, { 57, 60, 64 } };
    const auto numSamples = (int) (seconds * rate);
    juce::AudioBuffer<float> music (2, numSamples);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto t = (double) i / rate;
        const auto& chord = chords[(int) (t / 1.5) % 4];
        double value = 0.0;

        for (auto note : chord)
            for (int harmonic = 1; harmonic <= 4; ++harmonic)
                value += std::sin (juce::MathConstants<double>::twoPi * harmonic * 440.0 * std::pow (2.0, (note - 69) / 12.0) * t)
                         / (harmonic * 8.0);

        music.setSample (0, i, (float) value);
        music.setSample (1, i, (float) (0.8 * value));
    }

    return music;
}

/** Forwards to a real engine while hiding its type, so that the adapter queries it through the
    engine's public ranked lists and key texts. */
class OpaqueEngine final : public pROSiLIf
{
public:
    OpaqueEngine (float rate, int numChannels)
    {
        if (pROSiLIf::create (inner, rate, numChannels) != success)
            inner = nullptr;
    }

    ~OpaqueEngine() override                  { pROSiLIf::destroy (inner); }

    int getMaximumNumberOfInputFrames() override                  { return inner->getMaximumNumberOfInputFrames(); }
    int process (float** channels, int numFrames) override        { return inner->process (channels, numFrames); }
    void reset() override                                         { inner->reset(); }

    pROSiLResultIf& getResult (pROSiLResultIf& result, int templateIndex, int* status) override
    {
        return inner->getResult (result, templateIndex, status);
    }

    pROSiLIf* inner = nullptr;
};

EngineFactory opaqueEngineFactory()
{
    EngineFactory factory;
    factory.create = [] (pROSiLIf*& instance, float rate, int numChannels)
    {
        instance = new OpaqueEngine (rate, numChannels);
        return (int) pROSiLIf::success;
    };
    factory.destroy = [] (pROSiLIf*& instance)
    {
        delete instance;
        instance = nullptr;
    };
    return factory;
}

/** The block sizes a host might use over the music: fixed, or at random from 0 to maxSize. */
std::vector<int> blockSizes (int numSamples, int fixedSize, int maxSize = 0)
{
    std::minstd_rand random (11);
    std::vector<int> sizes;

    for (int total = 0; total < numSamples;)
    {
        const auto size = std::min (maxSize > 0 ? (int) (random() % (unsigned) (maxSize + 1)) : fixedSize, numSamples - total);
        sizes.push_back (size);
        total += size;
    }

    return sizes;
}

/** Plays the music in blocks of the given sizes and takes the node's result after every block
    that ends a second of audio, and at the end. */
std::vector<AnalysisResult> play (juce::AudioProcessor& processor, AnalysisProcessor& node,
                                  const juce::AudioBuffer<float>& music, const std::vector<int>& sizes)
{
    std::vector<AnalysisResult> results;
    juce::AudioBuffer<float> buffer (2, 1 + *std::max_element (sizes.begin(), sizes.end()));
    juce::MidiBuffer midi;
    const auto second = (int) sampleRate;
    int start = 0;

    for (auto numSamples : sizes)
    {
        buffer.setSize (2, numSamples, false, false, true);

        for (int channel = 0; channel < 2; ++channel)
            buffer.copyFrom (channel, 0, music, channel, start, numSamples);

        midi.clear();
        processor.processBlock (buffer, midi);

        if ((start + numSamples) / second != start / second)
            results.push_back (node.getResult());

        start += numSamples;
    }

    results.push_back (node.getResult());
    return results;
}

std::vector<AnalysisResult> analyseOnTheCallingThread (const juce::AudioBuffer<float>& music,
                                                       const std::vector<int>& sizes, EngineFactory factory = {})
{
    AnalysisProcessor node (factory);
    node.setPlayConfigDetails (2, 2, sampleRate, preparedBlockSize);
    node.prepareToPlay (sampleRate, preparedBlockSize);
    return play (node, node, music, sizes);
}
} // namespace

TEST (AnalysisThread, ScoringQueryGivesTheResultsOfTheEnginesRankedLists)
{
    const auto music = makeChordMusic (sampleRate, 21.0);
    const auto sizes = blockSizes (music.getNumSamples(), preparedBlockSize);
    const auto direct = analyseOnTheCallingThread (music, sizes);
    const auto throughLists = analyseOnTheCallingThread (music, sizes, opaqueEngineFactory());

    ASSERT_EQ (direct.size(), 22u);
    ASSERT_GT (direct.back().tuningFrequency, 0.0f);
    EXPECT_EQ (direct, throughLists);
}

TEST (AnalysisThread, PluginResultsEqualTheCallingThreadsForAnyBlockSizes)
{
    const auto music = makeChordMusic (sampleRate, 21.0);

    struct Case
    {
        const char* name;
        std::vector<int> sizes;
    };

    // Random sizes wrap the queue's ring at all sorts of offsets, and include empty blocks and
    // blocks longer than prepared.
    const Case cases[] = {
        { "prepared size", blockSizes (music.getNumSamples(), preparedBlockSize) },
        { "64 frames", blockSizes (music.getNumSamples(), 64) },
        { "varying", blockSizes (music.getNumSamples(), 0, 3000) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto direct = analyseOnTheCallingThread (music, c.sizes);

        PluginProcessor processor;
        processor.prepareToPlay (sampleRate, preparedBlockSize);
        auto& node = *processor.getAnalysisProcessor();
        ASSERT_TRUE (node.isPrepared());

        const auto results = play (processor, node, music, c.sizes);
        ASSERT_EQ (direct.size(), 22u);
        ASSERT_GT (direct.back().tuningFrequency, 0.0f);
        EXPECT_EQ (results, direct);
        EXPECT_EQ (node.getNumDroppedBlocks(), 0);
    }
}

TEST (AnalysisThread, BlocksLongerThanTheQueueAreAnalysedPacedAndAheadOfTime)
{
    // Prepared for 512 frames, the queue holds two seconds: blocks of 2.5 and 3 s never fit.
    const auto music = makeChordMusic (sampleRate, 6.0);
    const auto aMinor = tavrel::MusicTheory::parseKeyText ("A:min");

    for (const auto blockSeconds : { 2.5, 3.0 })
    {
        const auto sizes = blockSizes (music.getNumSamples(), (int) (blockSeconds * sampleRate));
        const auto direct = analyseOnTheCallingThread (music, sizes);
        ASSERT_EQ (direct.back().fullProfileKeys[0].key, aMinor);

        for (const auto paced : { false, true })
        {
            SCOPED_TRACE (juce::String (blockSeconds) + " s blocks, " + (paced ? "paced" : "ahead of time"));

            PluginProcessor processor;
            processor.prepareToPlay (sampleRate, preparedBlockSize);
            auto& node = *processor.getAnalysisProcessor();
            juce::MidiBuffer midi;
            const auto startTime = std::chrono::steady_clock::now();
            int start = 0;

            for (auto numSamples : sizes)
            {
                if (paced)
                    std::this_thread::sleep_until (startTime + std::chrono::duration<double> (start / sampleRate));

                juce::AudioBuffer<float> block (2, numSamples);

                for (int channel = 0; channel < 2; ++channel)
                    block.copyFrom (channel, 0, music, channel, start, numSamples);

                processor.processBlock (block, midi);
                start += numSamples;
            }

            EXPECT_EQ (node.getNumDroppedBlocks(), 0);
            EXPECT_EQ (node.getResult(), direct.back());
        }
    }
}

TEST (AnalysisThread, TheWorkerAnalysesAndPublishesWithoutBeingAsked)
{
    const auto music = makeChordMusic (sampleRate, 4.5);
    const auto sizes = blockSizes (music.getNumSamples(), preparedBlockSize);
    const auto direct = analyseOnTheCallingThread (music, sizes);

    // Fed without taking results on the way, and no faster than the worker can follow (a host
    // in real time is far slower).
    PluginProcessor processor;
    processor.prepareToPlay (sampleRate, preparedBlockSize);
    auto& node = *processor.getAnalysisProcessor();
    juce::MidiBuffer midi;
    int start = 0;

    for (auto numSamples : sizes)
    {
        juce::AudioBuffer<float> block (2, numSamples);

        for (int channel = 0; channel < 2; ++channel)
            block.copyFrom (channel, 0, music, channel, start, numSamples);

        processor.processBlock (block, midi);
        start += numSamples;

        ASSERT_TRUE (brelt::test::waitUntil ([&node] { return node.getNumQueuedBlocks() <= 20; }, 30000))
            << "the worker does not follow";
    }

    // getResult would analyse what is still queued itself; wait for the worker to do it.
    EXPECT_TRUE (brelt::test::waitUntil ([&node] { return node.getNumQueuedBlocks() == 0; }, 30000));
    EXPECT_EQ (node.getNumDroppedBlocks(), 0);
    ASSERT_GT (direct.back().tuningFrequency, 0.0f);
    EXPECT_EQ (node.getResult(), direct.back());
}

TEST (AnalysisThread, AnOfflineRenderAnalysesOnTheRendersThreadAndLosesNoBlock)
{
    // Three minutes rendered as fast as possible would overflow a one-second queue.
    const auto music = makeChordMusic (sampleRate, 180.0);
    const auto sizes = blockSizes (music.getNumSamples(), preparedBlockSize);
    const auto direct = analyseOnTheCallingThread (music, sizes);

    PluginProcessor processor;
    processor.prepareToPlay (sampleRate, preparedBlockSize);
    processor.setNonRealtime (true);
    auto& node = *processor.getAnalysisProcessor();
    EXPECT_FALSE (node.isNonRealtime());

    const auto results = play (processor, node, music, sizes);

    EXPECT_EQ (node.getNumQueuedBlocks(), 0);
    EXPECT_EQ (node.getNumDroppedBlocks(), 0);
    EXPECT_EQ (results, direct);

    // Back to real time, blocks go to the worker again.
    processor.setNonRealtime (false);
    EXPECT_FALSE (node.isNonRealtime());
}

TEST (AnalysisThread, ResetStopAndPrepareWhileTheAudioThreadRuns)
{
    const auto music = makeChordMusic (sampleRate, 12.0);

    PluginProcessor processor;
    processor.prepareToPlay (sampleRate, 64);
    auto& node = *processor.getAnalysisProcessor();
    std::atomic<bool> done { false };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 64);
        juce::MidiBuffer midi;

        for (int round = 0; round < 2; ++round)
        {
            for (int start = 0; start + 64 <= music.getNumSamples(); start += 64)
            {
                for (int channel = 0; channel < 2; ++channel)
                    buffer.copyFrom (channel, 0, music, channel, start, 64);

                // A host switching to an offline render and back between blocks.
                if (start % (64 * 500) == 0)
                    processor.setNonRealtime ((start / (64 * 500)) % 2 == 1);

                processor.processBlock (buffer, midi);
            }
        }

        done = true;
    });

    for (int step = 0; ! done; ++step)
    {
        node.getResult();

        if (step % 50 == 10)
            node.setAnalysing (false);
        else if (step % 50 == 20)
            node.setAnalysing (true);
        else if (step % 50 == 30)
            node.resetAnalysis();
        else if (step % 50 == 40)
            node.setAnalysing (true);

        std::this_thread::sleep_for (std::chrono::microseconds (500));
    }

    audio.join();

    // The stream starts again after a reset; what matters is that the analysis still works.
    node.setAnalysing (true);
    processor.setNonRealtime (false);
    const auto more = makeChordMusic (sampleRate, 5.0);
    play (processor, node, more, blockSizes (more.getNumSamples(), 256));
    EXPECT_GT (node.getResult().tuningFrequency, 0.0f);

    // A new prepare starts from a new engine and result, with the worker running again.
    processor.releaseResources();
    processor.prepareToPlay (sampleRate, 128);
    EXPECT_TRUE (node.isPrepared());
    EXPECT_EQ (node.getResult(), AnalysisResult());
}

namespace
{
/** Serves a worker as the analysis node would, with an adapter without engine: the queue is
    drained, nothing is analysed. */
class DrainingClient final : public AnalysisWorker::Client
{
public:
    void analyseQueuedBlocks() override
    {
        const juce::SpinLock::ScopedLockType lock (engineLock);

        if (worker != nullptr)
            worker->drainInto (adapter);
    }

    bool analyseHere (juce::AudioBuffer<float>&, bool) override
    {
        return false;
    }

    AnalysisWorker* worker = nullptr;

private:
    juce::SpinLock engineLock;
    Prosil adapter;
};
} // namespace

TEST (AnalysisWorker, ABlockQueuedWhileTheWorkerFallsAsleepWakesIt)
{
    // The worker falls asleep as soon as it finds nothing queued; blocks are handed over at every
    // moment around that, after waits of varying length. A lost wake-up leaves a block queued.
    DrainingClient client;
    AnalysisWorker worker (client, 2, sampleRate, preparedBlockSize, 0);
    client.worker = &worker;
    worker.startThread();

    juce::AudioBuffer<float> block (2, preparedBlockSize);
    block.clear();
    std::minstd_rand random (5);
    int sleptBefore = 0;

    // Pauses up to a little more than the worker's interval land anywhere in its cycle of
    // draining, waiting and falling asleep.
    for (int round = 0; round < 600; ++round)
    {
        const auto pause = std::chrono::microseconds (random() % 12000);
        const auto until = std::chrono::steady_clock::now() + pause;

        while (std::chrono::steady_clock::now() < until)
            std::this_thread::yield();

        if (worker.isAsleep())
            ++sleptBefore;

        worker.handOff (block, false);
        ASSERT_TRUE (brelt::test::waitUntil ([&worker] { return worker.getNumQueuedBlocks() == 0; }, 5000)) << "round " << round;
    }

    // A busy machine may never have let the worker fall asleep within a pause: one block more,
    // handed over once it certainly has.
    if (sleptBefore == 0)
    {
        ASSERT_TRUE (brelt::test::waitUntil ([&worker] { return worker.isAsleep(); }, 30000)) << "the worker never sleeps";
        worker.handOff (block, false);
        EXPECT_TRUE (brelt::test::waitUntil ([&worker] { return worker.getNumQueuedBlocks() == 0; }, 5000));
    }

    worker.stopThread();
    EXPECT_EQ (worker.getNumDroppedBlocks(), 0);
}
