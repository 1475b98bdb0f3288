/*
 * Drives AnalysisProcessor one processBlock at a time with a fake engine whose behaviour and
 * counts live in the shared FakeEngineScript. The tests check that engine queries fall due only
 * after more than 4 s of audio, what gets published to getResult, and how the engine and result
 * locks, long blocks, failures, reset and re-preparing are handled. The fixture makes a fresh node
 * per test, and TearDown checks that destroying it leaves no engine alive.
 */
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "music_theory/KeyHelpers.h"
#include "plugin/processor/AnalysisProcessor.h"
#include "tests/processor/parts/FakeEngine.h"

using brelt::test::FakeEngineScript;
using tavrel::MusicTheory::parseKeyText;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
// 4 s at 48000 Hz is 192000 samples, so the query falls due on block 376, at 192512 samples, the
// first block to pass 4 s.
constexpr int blocksInFourSeconds = 375; // 375 x 512 = 192000 samples = exactly 4.0 s

class AnalysisProcessorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Cleared before the node is made, so counts from an earlier test do not reach this one.
        script().clear();
        node = std::make_unique<AnalysisProcessor> (brelt::test::makeFakeEngineFactory());
        node->setPlayConfigDetails (2, 2, sampleRate, blockSize);
    }

    void TearDown() override
    {
        node.reset();
        // Fails if destroying the node left any engine it created alive.
        EXPECT_EQ (script().liveEngines, 0);
    }

    static FakeEngineScript& script()    { return FakeEngineScript::get(); }

    void prepare()    { node->prepareToPlay (sampleRate, blockSize); }

    // Each block holds a sine whose phase continues from block to block within one call, shifted
    // per channel, so the engine sees non-silent audio that differs between channels.
    void processBlocks (int count, int numSamples = blockSize)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        juce::MidiBuffer midi;

        for (int i = 0; i < count; ++i)
        {
            for (int c = 0; c < 2; ++c)
                for (int s = 0; s < numSamples; ++s)
                    buffer.setSample (c, s, 0.25f * (float) std::sin (0.01 * (s + i * numSamples) + c));

            node->processBlock (buffer, midi);
        }
    }

    std::unique_ptr<AnalysisProcessor> node;
};

// What the default script makes the fake engine report: template 1 fills fullProfileKeys, template
// 0 fills scaleProfileKeys, three estimates each.
AnalysisResult expectedFakeResult()
{
    AnalysisResult r;
    r.tuningFrequency = 442.0f;
    r.fullProfileKeys = { KeyEstimate { parseKeyText ("C:maj"), 0.6f }, KeyEstimate { parseKeyText ("A:min"), 0.2f },
                          KeyEstimate { parseKeyText ("F:maj"), 0.1f } };
    r.scaleProfileKeys = { KeyEstimate { parseKeyText ("A:min"), 0.5f }, KeyEstimate { parseKeyText ("C:maj"), 0.3f },
                           KeyEstimate { parseKeyText ("E:min"), 0.1f } };
    return r;
}
} // namespace

TEST_F (AnalysisProcessorTest, FirstQueryComesOnTheBlockThatPassesFourSecondsTemplateOneThenZero)
{
    prepare();
    ASSERT_TRUE (node->isPrepared());
    EXPECT_EQ (script().lastSampleRate, 48000.0f);
    EXPECT_EQ (script().lastNumChannels, 2);

    // 375 blocks reach exactly 4.0 s without passing it, so nothing is queried or published yet.
    processBlocks (blocksInFourSeconds);
    EXPECT_TRUE (script().templatesQueried.empty());
    EXPECT_EQ (node->getResult(), AnalysisResult());

    processBlocks (1);
    EXPECT_EQ (script().templatesQueried, (std::vector<int> { 1, 0 }));
    EXPECT_EQ (node->getResult(), expectedFakeResult());
    // 376 × 512 = 192512 frames: every block reached the engine.
    EXPECT_EQ (script().framesProcessed, (blocksInFourSeconds + 1) * blockSize);

    // The count starts again after a query.
    processBlocks (blocksInFourSeconds);
    EXPECT_EQ (script().templatesQueried.size(), 2u);
    processBlocks (1);
    // Only the 376th block after the last query adds the next pair of queries.
    EXPECT_EQ (script().templatesQueried.size(), 4u);
}

TEST_F (AnalysisProcessorTest, ShortListsFillOnlyTheirEstimatesAndEmptyListsKeepDefaults)
{
    script().template1 = { { "Eb:min", 0.9f }, { "Gb:maj", 0.1f } };
    script().template0 = {};
    prepare();
    processBlocks (blocksInFourSeconds + 1);

    const auto result = node->getResult();
    EXPECT_EQ (result.fullProfileKeys[0], (KeyEstimate { parseKeyText ("Eb:min"), 0.9f }));
    EXPECT_EQ (result.fullProfileKeys[1], (KeyEstimate { parseKeyText ("Gb:maj"), 0.1f }));
    // With two entries given, the third estimate keeps its default value.
    EXPECT_EQ (result.fullProfileKeys[2], KeyEstimate());
    EXPECT_EQ (result.scaleProfileKeys, AnalysisResult().scaleProfileKeys);
}

TEST_F (AnalysisProcessorTest, NoAnalysisWhileStoppedPausedUnpreparedOrWithTheEngineLockHeld)
{
    struct Case
    {
        const char* name;
        std::function<void (AnalysisProcessor&)> setUp;
    };

    const Case cases[] = {
        { "stopped", [] (AnalysisProcessor& n) { n.setAnalysing (false); } },
        { "paused after a reset", [] (AnalysisProcessor& n) { n.resetAnalysis(); } },
        { "released", [] (AnalysisProcessor& n) { n.releaseResources(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        script().clear();
        node = std::make_unique<AnalysisProcessor> (brelt::test::makeFakeEngineFactory());
        node->setPlayConfigDetails (2, 2, sampleRate, blockSize);
        prepare();
        c.setUp (*node);
        // One block more than a query needs, so any analysis that slipped through would show in
        // both counts.
        processBlocks (blocksInFourSeconds + 2);
        EXPECT_EQ (script().framesProcessed, 0);
        EXPECT_TRUE (script().templatesQueried.empty());
    }

    {
        SCOPED_TRACE ("never prepared");
        script().clear();
        node = std::make_unique<AnalysisProcessor> (brelt::test::makeFakeEngineFactory());
        node->setPlayConfigDetails (2, 2, sampleRate, blockSize);
        // Without prepareToPlay, processBlock must not create an engine.
        processBlocks (3);
        EXPECT_EQ (script().creates, 0);
        EXPECT_FALSE (node->isPrepared());
    }

    {
        // Another thread inside the engine (as a host might briefly have two threads in the node)
        // holds the engine lock: the blocks meanwhile are skipped, not waited for.
        SCOPED_TRACE ("engine busy");
        script().clear();
        node = std::make_unique<AnalysisProcessor> (brelt::test::makeFakeEngineFactory());
        node->setPlayConfigDetails (2, 2, sampleRate, blockSize);
        prepare();

        std::atomic<bool> holdFirst { true }, inEngine { false }, release { false };
        script().onProcess = [&]
        {
            // exchange lets only the first process call stall; later calls pass straight through.
            if (holdFirst.exchange (false))
            {
                inEngine = true;

                while (! release.load())
                    std::this_thread::yield();
            }
        };

        std::thread other ([&] { processBlocks (1); });

        // The main thread waits until the other thread is really inside the engine, so its own
        // blocks find the lock held.
        while (! inEngine.load())
            std::this_thread::yield();

        processBlocks (blocksInFourSeconds + 2);
        release = true;
        other.join();

        // Only the held block's frames arrived; all 377 blocks processed meanwhile were skipped.
        EXPECT_EQ (script().framesProcessed, blockSize);
        processBlocks (1);
        // Once the lock is free, blocks reach the engine again.
        EXPECT_EQ (script().framesProcessed, 2 * blockSize);
    }
}

TEST_F (AnalysisProcessorTest, AResultHeldBackByABusyResultLockIsPublishedByALaterBlock)
{
    // The message thread polls as fast as it can, so that the block whose query falls due often
    // finds the result lock busy; a later block publishes what it could not.
    prepare();
    // 374 blocks, so the query falls due in the second of the next two blocks, while the poller
    // runs.
    processBlocks (blocksInFourSeconds - 1);

    std::atomic<bool> stop { false };
    std::thread messageThread ([&]
    {
        while (! stop.load())
            node->getResult();
    });

    processBlocks (2);      // the query happens, publishing may not
    stop = true;
    messageThread.join();

    // Exactly one query pair happened, whether or not it was published.
    EXPECT_EQ (script().templatesQueried.size(), 2u);
    processBlocks (1);
    // A block after the query publishes the result the earlier block could not.
    EXPECT_EQ (node->getResult(), expectedFakeResult());
}

TEST_F (AnalysisProcessorTest, LongBlocksReachTheEngineInChunksTheEngineAccepts)
{
    prepare();
    processBlocks (1, 20000);
    EXPECT_EQ (script().framesProcessed, 20000);
    // 20000 frames arrive as chunks of at most 16384, here 16384 and 3616.
    EXPECT_EQ (script().largestChunk, 16384);

    // 9 x 20000 = 180000 samples (3.75 s): no query; the tenth block passes 4 s.
    processBlocks (8, 20000);
    EXPECT_TRUE (script().templatesQueried.empty());
    // Ten blocks make 200000 samples, about 4.17 s, passing the 4 s mark.
    processBlocks (1, 20000);
    EXPECT_EQ (script().templatesQueried.size(), 2u);
}

TEST_F (AnalysisProcessorTest, AFailedEngineCreationLeavesTheNodeHarmless)
{
    script().createResult = pROSiLIf::invalidArgument;
    prepare();
    EXPECT_FALSE (node->isPrepared());

    juce::AudioBuffer<float> buffer (2, blockSize);
    buffer.clear();
    // Two non-zero samples, so any change to the buffer would show in the comparison below.
    buffer.setSample (0, 10, 0.5f);
    buffer.setSample (1, 20, -0.25f);
    juce::AudioBuffer<float> original (buffer);
    juce::MidiBuffer midi;

    for (int i = 0; i < blocksInFourSeconds + 2; ++i)
        node->processBlock (buffer, midi);

    for (int c = 0; c < 2; ++c)
        for (int s = 0; s < blockSize; ++s)
            ASSERT_EQ (buffer.getSample (c, s), original.getSample (c, s));

    EXPECT_EQ (node->getResult(), AnalysisResult());

    // Starting again retries the creation, and succeeds once the engine can be made.
    node->setAnalysing (false);
    node->setAnalysing (true);
    EXPECT_FALSE (node->isPrepared());

    script().createResult = pROSiLIf::success;
    node->setAnalysing (false);
    node->setAnalysing (true);
    EXPECT_TRUE (node->isPrepared());
    processBlocks (1);
    EXPECT_EQ (script().framesProcessed, blockSize);
}

TEST_F (AnalysisProcessorTest, NonRealtimeBlocksAnalyseButPublishOnlyWhenAsked)
{
    node->setNonRealtime (true);
    node->setAnalysing (false); // the file thread's node analyses every block regardless
    prepare();
    processBlocks (blocksInFourSeconds + 1);

    EXPECT_EQ (script().templatesQueried, (std::vector<int> { 1, 0 }));
    // The query ran, but nothing is published until publishResult.
    EXPECT_EQ (node->getResult(), AnalysisResult());

    node->publishResult();
    EXPECT_EQ (node->getResult(), expectedFakeResult());
}

TEST_F (AnalysisProcessorTest, AFailedQueryKeepsThePreviousResult)
{
    prepare();
    processBlocks (blocksInFourSeconds + 1);
    ASSERT_EQ (node->getResult(), expectedFakeResult());

    script().resultStatus = pROSiLIf::invalidArgument;
    processBlocks (blocksInFourSeconds + 1);
    // The count confirms a second query ran even though its status reported failure.
    EXPECT_EQ (script().templatesQueried.size(), 4u);
    EXPECT_EQ (node->getResult(), expectedFakeResult());

    script().resultStatus = pROSiLIf::success;
    script().throwOnResult = true;
    // The test passes only if processBlock does not let the engine's exception out.
    processBlocks (blocksInFourSeconds + 1);
    EXPECT_EQ (node->getResult(), expectedFakeResult());

}

TEST_F (AnalysisProcessorTest, ResetClearsTheResultAndTheNextStartMakesANewEngine)
{
    prepare();
    processBlocks (blocksInFourSeconds + 1);
    ASSERT_EQ (node->getResult(), expectedFakeResult());

    node->resetAnalysis();
    EXPECT_EQ (node->getResult(), AnalysisResult());
    // One reset reached the engine, and the node ends paused and unprepared.
    EXPECT_EQ (script().resets, 1);
    EXPECT_FALSE (node->isAnalysing());
    EXPECT_TRUE (node->isPaused());
    EXPECT_FALSE (node->isPrepared());

    const auto createsBefore = script().creates;
    node->setAnalysing (true);
    EXPECT_EQ (script().creates, createsBefore + 1);
    // One live engine after the new creation means the reset destroyed the old one.
    EXPECT_EQ (script().liveEngines, 1);
    EXPECT_TRUE (node->isPrepared());
    EXPECT_FALSE (node->isPaused());

    // The 4-second count starts afresh, and the published result stays empty until then.
    processBlocks (blocksInFourSeconds);
    EXPECT_EQ (node->getResult(), AnalysisResult());
    processBlocks (1);
    EXPECT_EQ (node->getResult(), expectedFakeResult());

    // Starting while already analysing does nothing at all.
    node->setAnalysing (true);
    EXPECT_EQ (script().creates, createsBefore + 1);
}

// A second prepareToPlay destroys the first engine and creates one at the new rate, keeping
// exactly one alive.
TEST_F (AnalysisProcessorTest, PreparingAgainReplacesTheEngine)
{
    prepare();
    node->prepareToPlay (44100.0, 256);
    EXPECT_EQ (script().creates, 2);
    EXPECT_EQ (script().destroys, 1);
    EXPECT_EQ (script().liveEngines, 1);
    EXPECT_EQ (script().lastSampleRate, 44100.0f);

    node->releaseResources();
    EXPECT_EQ (script().liveEngines, 0);
    EXPECT_FALSE (node->isPrepared());
}

TEST_F (AnalysisProcessorTest, InputPassesUntouchedAndMissingChannelsAreFedSilence)
{
    node->setNonRealtime (true);
    prepare();

    juce::AudioBuffer<float> mono (1, 100);
    for (int s = 0; s < 100; ++s)
        mono.setSample (0, s, 0.01f);

    juce::MidiBuffer midi;
    node->processBlock (mono, midi);

    ASSERT_EQ (script().lastChannelSums.size(), 2u);
    EXPECT_NEAR (script().lastChannelSums[0], 1.0f, 1e-4f);
    // The second channel, absent from the mono buffer, is fed zeros.
    EXPECT_EQ (script().lastChannelSums[1], 0.0f);
    EXPECT_EQ (mono.getSample (0, 50), 0.01f);
}

namespace
{
// Reports whatever tempo and beats per bar the test last set, always over a quarter note.
class FakePlayHead final : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        info.setTimeSignature (TimeSignature { numerator, 4 });
        return info;
    }

    double bpm = 120.0;
    int numerator = 4;
};
} // namespace

// The bar length is beats per bar × 60000 / bpm: 3 × 60000 / 90 = 2000 ms, 4 × 60000 / 60 = 4000
// ms.
TEST_F (AnalysisProcessorTest, BarLengthFollowsTheHostTempo)
{
    FakePlayHead playHead;
    node->setPlayHead (&playHead);
    prepare();

    struct Step
    {
        double bpm;
        int numerator;
        double expectedMilliseconds;
    };

    const Step steps[] = {
        { 120.0, 4, 0.0 },      // the starting tempo: nothing to update
        { 90.0, 3, 2000.0 },
        { 90.0, 4, 2000.0 },    // a new time signature alone changes nothing
        { 60.0, 4, 4000.0 },
        { 0.4, 4, 4000.0 },     // rounds to 0: ignored
        { 90.4, 3, 2000.0 },    // whole beats per minute
        // What a confused host may send: ignored rather than turned into a bar of no or negative
        // length.
        { -120.0, 4, 2000.0 },
        { 100.0, 0, 2000.0 },
        { 100.0, -3, 2000.0 },
        { std::numeric_limits<double>::quiet_NaN(), 4, 2000.0 },
        { std::numeric_limits<double>::infinity(), 4, 2000.0 },
        { 1.0e12, 4, 2000.0 },
        { 30.0, 2, 4000.0 },
    };

    for (const auto& step : steps)
    {
        playHead.bpm = step.bpm;
        playHead.numerator = step.numerator;
        processBlocks (1);
        // The value streamed on failure shows which step failed.
        EXPECT_DOUBLE_EQ (node->getBarMilliseconds(), step.expectedMilliseconds) << step.bpm << " bpm";
    }

    // The play head is local to the test and dies before the node, which lives until TearDown.
    node->setPlayHead (nullptr);
}

TEST_F (AnalysisProcessorTest, ResultsCompareEveryField)
{
    const auto base = expectedFakeResult();
    auto other = base;
    EXPECT_EQ (other, base);

    // Changing any one field, even the last score, must make the results unequal.
    other.scaleProfileKeys[2].score += 0.01f;
    EXPECT_NE (other, base);

    other = base;
    other.tuningFrequency = 441.0f;
    EXPECT_NE (other, base);

    other = base;
    other.fullProfileKeys[1].key = parseKeyText ("Db:min");
    EXPECT_NE (other, base);
}
