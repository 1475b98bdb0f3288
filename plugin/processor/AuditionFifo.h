#pragma once

#include <atomic>
#include <vector>

#include <juce_audio_basics/juce_audio_basics.h>

/** The queue of MIDI messages that the window's keyboards send to the audio thread.

    One producer (the message thread, through push) and one consumer (the audio thread, through
    readAll, discardAll and takeOverflow); the juce::AbstractFifo indices and the overflow flag are
    the only shared state and no lock is taken. The slots are allocated with the queue, and short
    MIDI messages are copied without allocating, so neither side allocates.

    A juce::AbstractFifo keeps one slot free: a queue of 128 slots holds at most 127 messages.
*/
class AuditionFifo
{
public:
    static constexpr int bufferSize = 128;

    /** A queue of bufferSizeToUse slots (at least 2), holding one message fewer. */
    explicit AuditionFifo (int bufferSizeToUse = bufferSize);

    /** Copies the message into the next free slot and publishes it. Returns the number of messages
        written: 1, or 0 when the queue is full; a dropped message raises the overflow flag.
        Message thread only.
    */
    int push (const juce::MidiMessage& message);

    /** Hands every message waiting at the call, oldest first, to the callback (which takes a
        juce::MidiMessage&), each copied out of its slot before the slot is given back to the
        producer. Messages pushed meanwhile wait for the next call, so a producer that keeps
        pushing cannot hold the audio thread here. Audio thread only.
    */
    template <typename Callback>
    void readAll (Callback&& callback)
    {
        for (auto remaining = fifo.getNumReady(); remaining > 0; --remaining)
        {
            juce::MidiMessage message;
            {
                const auto scope = fifo.read (1);

                if (scope.blockSize1 > 0)
                    message = slots[(size_t) scope.startIndex1];
                else if (scope.blockSize2 > 0)
                    message = slots[(size_t) scope.startIndex2];
                else
                    return;
            }

            callback (message);
        }
    }

    /** Throws away every message waiting now. Only the consumer's index moves, so a push that runs
        at the same time is either discarded with the rest or kept whole. Audio thread only.
    */
    void discardAll() noexcept;

    /** True when some push has dropped a message since the last call, and lowers the flag.
        Everything pushed before the dropped message is waiting or has been read by then. Audio
        thread only.
    */
    bool takeOverflow() noexcept    { return overflowed.exchange (false, std::memory_order_acq_rel); }

    /** True when no slot is free. Any thread; the answer may be stale. */
    bool isFull() const noexcept { return fifo.getFreeSpace() == 0; }

    /** The number of waiting messages. Any thread; the answer may be stale. */
    int getNumReady() const noexcept { return fifo.getNumReady(); }

private:
    juce::AbstractFifo fifo;
    std::vector<juce::MidiMessage> slots;
    std::atomic<bool> overflowed { false };

    JUCE_DECLARE_NON_COPYABLE (AuditionFifo)
};

/** Queues the change from the held audition notes to the wanted ones: a note-off for each held note
    that is not wanted (in held order), then a note-on for each wanted note that is not held (in
    wanted order), all on channel 1 with the velocity (0 to 1) as a MIDI velocity and the note
    numbers masked to 7 bits. held then becomes wanted. Messages that find the queue full are
    dropped. Message thread only.
*/
void pushAuditionChanges (AuditionFifo& fifo, std::vector<int>& held, const std::vector<int>& wanted, float velocity);

/** Adds every waiting message to the block's MIDI at sample position 0, in order. A full queue,
    or one that has dropped a message since the last drain, means the audio thread has fallen
    behind the keyboards: what waits is dropped and one all-notes-off controller on channel 1
    (B0 7B 00) is added instead. The dropped message may have been a note-off whose note-on was
    already played, even when the queue has room again by now, so no auditioned note can hang.
    Audio thread only.
*/
void drainAuditionQueue (AuditionFifo& fifo, juce::MidiBuffer& midi);
