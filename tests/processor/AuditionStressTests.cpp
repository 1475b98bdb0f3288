// The keyboards and the audio thread at full speed through a queue far smaller than the plug-in's,
// with an audio thread that falls behind now and then: whatever is dropped, nothing may hang.

#include <atomic>
#include <bitset>
#include <chrono>
#include <random>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "plugin/processor/AuditionFifo.h"

namespace
{
/** The notes that a synthesiser fed with the drained MIDI would hold. */
class SoundingNotes
{
public:
    void apply (const juce::MidiBuffer& midi)
    {
        for (const auto metadata : midi)
        {
            const auto message = metadata.getMessage();

            if (message.isAllNotesOff())
                notes.reset();
            else if (message.isNoteOn())
                notes.set ((size_t) message.getNoteNumber());
            else if (message.isNoteOff())
                notes.reset ((size_t) message.getNoteNumber());
        }
    }

    bool anySounding() const    { return notes.any(); }

private:
    std::bitset<128> notes;
};
} // namespace

TEST (AuditionStress, ThousandsOfPressesThroughASmallQueueLeaveNothingSounding)
{
    constexpr int numPresses = 20000;

    for (const auto bufferSize : { 2, 3, 4, 8 })
    {
        SCOPED_TRACE ("queue of " + std::to_string (bufferSize));
        AuditionFifo fifo (bufferSize);
        std::atomic<bool> keyboardsDone { false };
        std::atomic<bool> audioRunning { true };
        SoundingNotes sounding;
        int drains = 0;

        std::thread audio ([&]
        {
            juce::MidiBuffer midi;
            midi.ensureSize (4096);
            std::minstd_rand random (17);

            for (;;)
            {
                const auto lastRound = keyboardsDone.load();
                drainAuditionQueue (fifo, midi);
                sounding.apply (midi);
                midi.clear();
                ++drains;

                if (lastRound)
                {
                    audioRunning = false;
                    return;
                }

                // A stalled block now and then, long enough for the keyboards to fill the queue.
                if (random() % 64 == 0)
                    std::this_thread::sleep_for (std::chrono::microseconds (50));
            }
        });

        // Single notes and two-note chords, each pressed and released.
        std::vector<int> held;
        std::minstd_rand random (5);

        for (int press = 0; press < numPresses; ++press)
        {
            const auto note = 36 + (int) (random() % 48);

            // Mostly a keyboard that waits for room, so that its messages meet the audio thread
            // in the middle of its reading; now and then one that runs into a full queue.
            if (random() % 8 != 0)
                while (fifo.isFull() && audioRunning.load())
                    std::this_thread::yield();

            if (press % 3 == 0)
                pushAuditionChanges (fifo, held, { note, note + 4 }, 0.8f);
            else
                pushAuditionChanges (fifo, held, { note }, 0.8f);

            pushAuditionChanges (fifo, held, {}, 0.8f);
        }

        keyboardsDone = true;
        audio.join();

        EXPECT_GT (drains, 0);
        EXPECT_FALSE (sounding.anySounding());
    }
}
