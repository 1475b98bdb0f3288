/*
 * Pairs a second std::thread with the test's own thread on one analysis node or plugin processor:
 * one side loops processBlock or snapshot reads, the other changes settings, restarts analysis or
 * re-prepares. Each test stops the worker through an atomic flag and joins it before checking its
 * atomic counters, so no shared local is read after the threads part. Loops run for a minimum
 * number of steps and until the other side has done enough work, bounded by a 30-second Deadline.
 * The fake engine script is one shared object, cleared at the start of the test that uses it.
 */
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "music_theory/KeyHelpers.h"
#include "plugin/processor/AnalysisProcessor.h"
#include "plugin/processor/PluginProcessor.h"
#include "tests/harness/TestHelpers.h"
#include "tests/processor/parts/ScopedConfigHome.h"
#include "tests/processor/parts/FakeEngine.h"

// The audio thread and the message thread working on the same parts at once. Run under
// ThreadSanitizer, these show that the parts hand state over without data races.

TEST (PartsThreads, TheAnalysisNodeRunsWhileTheMessageThreadStartsStopsResetsAndPrepares)
{
    // The script is shared between tests, so clearing it drops callbacks and counts left by
    // earlier ones.
    auto& script = brelt::test::FakeEngineScript::get();
    script.clear();

    // Counted on the audio thread as the engine is called, and read here meanwhile.
    std::atomic<int> engineCalls { 0 };
    script.onProcess = [&engineCalls] { ++engineCalls; };

    // The node makes its engines through the fake factory, so each engine call reaches the
    // script's onProcess.
    AnalysisProcessor node (brelt::test::makeFakeEngineFactory());
    node.setPlayConfigDetails (2, 2, 48000.0, 512);
    node.prepareToPlay (48000.0, 512);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };

    // Captures by reference; the join below keeps node, stop, blocks and engineCalls alive for as
    // long as this thread runs.
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 4096);
        juce::MidiBuffer midi;

        while (! stop.load())
        {
            // Writes one sample per channel at a position that moves with the block count, so the
            // input is not the same in every block.
            for (int c = 0; c < 2; ++c)
                buffer.setSample (c, blocks.load() % 4096, 0.1f);

            node.processBlock (buffer, midi);
            ++blocks;
        }
    });

    // On until the audio thread's blocks have reached the engine between the changes, which a
    // busy machine may take long to schedule; a node that never lets them through fails below.
    const brelt::test::Deadline deadline (30000);

    // At least 400 changes, 200 audio blocks and one engine call, unless the deadline runs out
    // first, in which case the checks after the loop fail.
    for (int i = 0; (i < 400 || blocks.load() < 200 || engineCalls.load() == 0) && ! deadline.hasPassed(); ++i)
    {
        const auto result = node.getResult();
        // Only 0 and 442 are accepted, so a result read while half-written would fail here.
        EXPECT_TRUE (result.tuningFrequency == 0.0f || result.tuningFrequency == 442.0f);

        // A cycle of five: stop, start, reset, start again and re-prepare, all while processBlock
        // runs.
        switch (i % 5)
        {
            case 0: node.setAnalysing (false); break;
            case 1: node.setAnalysing (true); break;
            case 2: node.resetAnalysis(); break;
            case 3: node.setAnalysing (true); break;
            case 4: node.prepareToPlay (48000.0, 512); break;
            default: break;
        }

        // Yielding gives the audio thread turns on a machine with few cores.
        std::this_thread::yield();
    }

    // The audio thread must stop and be joined before the counters and the script are checked, or
    // it could still be writing them.
    stop = true;
    audio.join();
    EXPECT_GE (blocks.load(), 200);
    EXPECT_GT (engineCalls.load(), 0) << "no block reached the engine";
    EXPECT_GT (script.framesProcessed, 0);
}

TEST (PartsThreads, TheHostPreparesWhileTheMessageThreadRestartsTheAnalysis)
{
    // The host's thread changes the rate while a restart makes a new engine: the engine takes the
    // rate that prepareToPlay was given, never the processor's own, which is being written. The
    // engines record nothing, so that only the node's own state is shared.
    struct IdleEngine final : public pROSiLIf
    {
        int getMaximumNumberOfInputFrames() override                  { return 16384; }
        // Accepts every block and does nothing with it, so the only state in play is the node's
        // own.
        int process (float**, int) override                           { return success; }
        void reset() override                                         {}

        pROSiLResultIf& getResult (pROSiLResultIf& result, int, int* status) override
        {
            // Answers every result request with invalidArgument, so the node never gets a tuning
            // from these engines.
            if (status != nullptr)
                *status = invalidArgument;

            return result;
        }
    };

    EngineFactory idleEngines;
    // Ignores the rate and the other argument and always succeeds.
    idleEngines.create = [] (pROSiLIf*& instance, float, int) { instance = new IdleEngine(); return (int) pROSiLIf::success; };
    // Nulls the pointer after deleting it, so the node's handle to the engine does not dangle.
    idleEngines.destroy = [] (pROSiLIf*& instance) { delete instance; instance = nullptr; };

    AnalysisProcessor node (idleEngines);
    node.setPlayConfigDetails (2, 2, 48000.0, 512);
    node.prepareToPlay (48000.0, 512);

    std::atomic<bool> done { false };

    std::thread host ([&]
    {
        // 300 changes that alternate between 44100 and 96000, each setting the layout before
        // prepareToPlay as a host would.
        for (int i = 0; i < 300; ++i)
        {
            const auto rate = i % 2 == 0 ? 44100.0 : 96000.0;
            node.setPlayConfigDetails (2, 2, rate, 512);
            node.prepareToPlay (rate, 512);
        }

        done = true;
    });

    // Keeps restarting until the host thread is done, and does at least 50 restarts even if the
    // host finishes first.
    for (int restarts = 0; ! done.load() || restarts < 50; ++restarts)
    {
        node.resetAnalysis();
        node.setAnalysing (true);
    }

    host.join();
    EXPECT_TRUE (node.isPrepared());
}

TEST (PartsThreads, TheAudioThreadAlwaysSeesAWholeSnapshot)
{
    // The inner braces destroy the processor before configHome goes out of scope.
    const brelt::test::ScopedConfigHome configHome;

    {
        PluginProcessor processor;
        // Stops the processor's juce::Timer so its timer callback does not run during the test.
        processor.stopTimer();
        auto& controller = processor.getRealtimeController();

        // Twelve keys in turn, so serial n maps to texts[(n - 1) % 12]; serial 13, for instance,
        // is "C:maj" again.
        static const char* const texts[] = { "C:maj", "Db:min", "D:maj", "Eb:min", "E:maj", "F:min",
                                             "Gb:maj", "G:min", "Ab:maj", "A:min", "Bb:maj", "B:min" };

        std::atomic<bool> stop { false };
        std::atomic<int> mismatches { 0 }, reads { 0 };

        std::thread audio ([&]
        {
            while (! stop.load())
            {
                // A serial of zero means no key has been set yet, and such snapshots are skipped.
                const auto& snapshot = controller.acquireAudioSnapshot();

                // The key, its serial and the tables built from it are published together: a
                // snapshot taken apart would pair them wrongly. Keys are set in a cycle, one
                // serial per key.
                if (snapshot.keySerial > 0)
                {
                    const auto expected = tavrel::MusicTheory::parseKeyText (texts[(snapshot.keySerial - 1) % 12]);
                    const auto tonic = expected.getTonic().getNumSemitones();

                    // Any one of these mismatches shows fields from two different publishes: the
                    // wrong key, a scale without seven notes or not starting on its tonic, a tonic
                    // missing from semitoneInKey, or a gain outside 0 to 1.
                    if (snapshot.key != expected || snapshot.keyPitchClasses.size() != 7
                        || snapshot.keyPitchClasses.front().getNumSemitones() != tonic
                        || ! snapshot.semitoneInKey[(size_t) tonic]
                        || snapshot.gain < 0.0f || snapshot.gain > 1.0f)
                        ++mismatches;
                }

                ++reads;
            }
        });

        const brelt::test::Deadline deadline (30000);

        for (int i = 0; (i < 3000 || reads.load() < 1000) && ! deadline.hasPassed(); ++i)
        {
            const auto index = i % 12;
            controller.setSelectedKey (tavrel::MusicTheory::parseKeyText (texts[index]));
            // Gains run from 0 to 11/16, so a whole snapshot always has a gain inside 0 to 1.
            controller.setGain ((float) index / 16.0f);
            controller.setChords (index % 2 == 1);
        }

        stop = true;
        audio.join();
        EXPECT_GE (reads.load(), 1000);
        EXPECT_EQ (mismatches.load(), 0);
    }
}

TEST (PartsThreads, TheProcessorPlaysWhileThePagesChangeTheControllersAndPollResults)
{
    const brelt::test::ScopedConfigHome configHome;

    {
        PluginProcessor processor;
        processor.stopTimer();
        processor.setPlayConfigDetails (2, 2, 48000.0, 512);
        processor.prepareToPlay (48000.0, 512);

        auto& controller = processor.getRealtimeController();
        auto* node = processor.getAnalysisProcessor();
        ASSERT_NE (node, nullptr);

        std::atomic<bool> stop { false };
        std::atomic<int> blocks { 0 };

        std::thread audio ([&]
        {
            juce::AudioBuffer<float> buffer (2, 512);
            juce::MidiBuffer midi;
            double phase = 0.0;

            while (! stop.load())
            {
                // 0.0576 radians per sample at 48 kHz is about 440 Hz (0.0576 * 48000 / 2π ≈
                // 440.03), at amplitude 0.2.
                for (int i = 0; i < 512; ++i, phase += 0.0576)
                    for (int c = 0; c < 2; ++c)
                        buffer.setSample (c, i, 0.2f * (float) std::sin (phase));

                midi.clear();
                // Each block plays one note of a cycle from 60 to 71, switched on at sample 10 and
                // off at sample 400 of the same block.
                const auto note = 60 + blocks.load() % 12;
                midi.addEvent (juce::MidiMessage::noteOn (1, note, 0.8f), 10);
                midi.addEvent (juce::MidiMessage::noteOff (1, note), 400);

                processor.processBlock (buffer, midi);
                ++blocks;
            }
        });

        static const char* const texts[] = { "C:maj", "A:min", "Eb:maj", "F#:min" };

        const brelt::test::Deadline deadline (30000);

        // At least 200 rounds of changes and 500 audio blocks, within the deadline.
        for (int i = 0; (i < 200 || blocks.load() < 500) && ! deadline.hasPassed(); ++i)
        {
            controller.setSelectedKey (tavrel::MusicTheory::parseKeyText (texts[i % 4]));
            controller.setGain ((float) (i % 10) / 10.0f);
            controller.setChords (i % 3 == 0);
            controller.setFoldKeys (i % 5 == 0);
            // Passes the node's latest result to the controller, read on this thread while the
            // audio thread is processing.
            controller.setResult (node->getResult());

            // Every 50th round, starting at round 25, the analysis is reset, stopped and started
            // again.
            if (i % 50 == 25)
            {
                controller.resetAnalysis();
                controller.setAnalysing (false);
                controller.setAnalysing (true);
            }

            std::this_thread::sleep_for (std::chrono::microseconds (200));
        }

        stop = true;
        audio.join();
        EXPECT_GE (blocks.load(), 500);
        // Called only after the join, so no processBlock can overlap the release.
        processor.releaseResources();
    }
}
