// The audio thread's promise: once running, processBlock allocates nothing and never waits for a
// lock that another thread holds, counted by the allocator and mutex of AudioThreadChecks.

#include <atomic>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "music_theory/KeyHelpers.h"
#include "plugin/processor/AnalysisProcessor.h"
#include "plugin/processor/PluginProcessor.h"
#include "instrumentation/AudioThreadChecks.h"
#include "tests/harness/TestHelpers.h"

using brelt::test::getAllocationCount;
using brelt::test::getContendedLockCount;
using brelt::test::resetAudioThreadCounts;
using ScopedCounting = brelt::test::ScopedAudioThreadChecks;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr int auditionNote = 100;   // above every chord below, so it never shares a voice's note

/** Host MIDI for one block: every fourth block a note pressed and released, with a controller.
    With chords on that is three voices, released early enough to fall silent before the next
    note; with one auditioned note, at most four voices sound. */
void fillHostMidi (juce::MidiBuffer& midi, int block)
{
    midi.clear();

    if (block % 4 != 0)
        return;

    const auto note = 48 + (block * 5) % 36;
    midi.addEvent (juce::MidiMessage::noteOn (2, note, (juce::uint8) 90), 10);
    midi.addEvent (juce::MidiMessage::controllerEvent (2, 1, block % 128), 20);
    midi.addEvent (juce::MidiMessage::noteOff (2, note), 200);
}

class RealtimeSafety : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto& controller = processor.getRealtimeController();
        controller.setSelectedKey (tavrel::MusicTheory::parseKeyText ("G:maj"));
        controller.setChords (true);
        controller.setFoldKeys (true);

        processor.prepareToPlay (sampleRate, blockSize);
        buffer.setSize (2, blockSize);
        midi.ensureSize (4096);

        // Warm up: the first blocks take the key and size what grows once.
        for (int block = 0; block < 20; ++block)
            runBlock (block);
    }

    void runBlock (int block)
    {
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (channel, i, 0.25f * (float) std::sin (0.05 * (block * blockSize + i)));

        fillHostMidi (midi, block);
        processor.processBlock (buffer, midi);
    }

    PluginProcessor processor;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};
} // namespace

TEST_F (RealtimeSafety, BlocksWithMidiAndAuditionsAllocateNothing)
{
    // 400 blocks of 256 samples stay within the four seconds between two engine queries, which
    // build their result texts by design.
    resetAudioThreadCounts();

    for (int block = 20; block < 420; ++block)
    {
        if (block % 50 == 0)
            processor.setAuditionNotes (block % 100 == 0 ? std::vector<int> { auditionNote } : std::vector<int> {}, 0.5f);

        const ScopedCounting counting;
        runBlock (block);
    }

    EXPECT_EQ (getAllocationCount(), 0);
}

TEST_F (RealtimeSafety, BlocksOfEverySizeUpToTwiceThePreparedOneAllocateNothing)
{
    // Hosts change the block size from one block to the next, empty blocks and blocks longer
    // than prepared included.
    std::minstd_rand random (3);
    juce::AudioBuffer<float> varying (2, 2 * blockSize);
    resetAudioThreadCounts();

    for (int block = 20; block < 420; ++block)
    {
        const auto numSamples = (int) (random() % (2 * blockSize + 1));
        varying.setSize (2, numSamples, false, false, true);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < numSamples; ++i)
                varying.setSample (channel, i, 0.25f * (float) std::sin (0.05 * (block * blockSize + i)));

        fillHostMidi (midi, block);

        if (block % 50 == 0)
            processor.setAuditionNotes (block % 100 == 0 ? std::vector<int> { auditionNote } : std::vector<int> {}, 0.5f);

        const ScopedCounting counting;
        processor.processBlock (varying, midi);
    }

    EXPECT_EQ (getAllocationCount(), 0);
}

TEST_F (RealtimeSafety, BypassedBlocksAndResetsAllocateNothing)
{
    resetAudioThreadCounts();

    for (int block = 20; block < 220; ++block)
    {
        if (block % 10 == 0)
            processor.setAuditionNotes (block % 20 == 0 ? std::vector<int> { auditionNote } : std::vector<int> {}, 0.5f);

        if (block % 7 == 3)
            processor.reset();

        const ScopedCounting counting;

        if (block % 5 == 1)
        {
            fillHostMidi (midi, block);
            processor.processBlockBypassed (buffer, midi);
        }
        else
        {
            runBlock (block);
        }
    }

    EXPECT_EQ (getAllocationCount(), 0);
}

TEST_F (RealtimeSafety, StealingVoicesAllocatesNothing)
{
    // Chords of three over held chords: every block wants more voices than the synth has.
    resetAudioThreadCounts();

    for (int block = 20; block < 60; ++block)
    {
        midi.clear();
        midi.addEvent (juce::MidiMessage::noteOn (1, 40 + (block * 7) % 40, (juce::uint8) 90), 0);
        midi.addEvent (juce::MidiMessage::noteOn (1, 41 + (block * 11) % 40, (juce::uint8) 90), 64);

        const ScopedCounting counting;
        processor.processBlock (buffer, midi);
    }

    EXPECT_EQ (getAllocationCount(), 0);
}

TEST_F (RealtimeSafety, TheMessageThreadsChangesNeverMakeTheAudioThreadWait)
{
    resetAudioThreadCounts();
    std::atomic<bool> done { false };
    std::atomic<int> steps { 0 };

    std::thread audio ([&] {
        // The blocks start once the message thread is at work, however late a busy machine
        // schedules it.
        EXPECT_TRUE (brelt::test::waitUntil ([&] { return steps.load() > 0; }, 30000));

        for (int block = 20; block < 420; ++block)
        {
            const ScopedCounting counting;
            runBlock (block);
        }

        done = true;
    });

    // Everything the window does while audio runs, as fast as it can: options, gain, key,
    // auditions, result polling.
    auto& controller = processor.getRealtimeController();
    const auto keyA = tavrel::MusicTheory::parseKeyText ("G:maj");
    const auto keyB = tavrel::MusicTheory::parseKeyText ("Eb:min");

    while (! done)
    {
        const auto step = steps.load();
        controller.setGain ((float) (step % 10) / 10.0f);
        controller.setFoldKeys (step % 2 == 0);
        controller.setChords (step % 3 == 0);
        controller.setSelectedKey (step % 5 == 0 ? keyB : keyA);
        processor.setAuditionNotes (step % 2 == 0 ? std::vector<int> { 62, 66 } : std::vector<int> { 67 }, 0.7f);

        if (auto* analysis = processor.getAnalysisProcessor())
            controller.setResult (analysis->getResult());

        ++steps;
    }

    audio.join();

    EXPECT_EQ (getContendedLockCount(), 0);
    EXPECT_GT (steps.load(), 0);
}
