/*
 * Tests the audition queue that carries MIDI messages from the keyboards to the audio thread: its
 * default capacity, its order across the wrap of its slots, byte-exact copies, and that readAll
 * stops at what was waiting when it began. drainAuditionQueue is tested putting the waiting
 * messages at position 0, ahead of the block's own events. It is also tested answering a full
 * queue, or one that dropped a message during the last read, with a single all-notes-off instead
 * of the messages. pushAuditionChanges feeds the last test, turning a set of held notes into
 * note-ons and note-offs.
 */
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "plugin/processor/AuditionFifo.h"

namespace
{
// Empties the queue through readAll and returns the note numbers in the order they were handed
// over.
std::vector<int> readNoteNumbers (AuditionFifo& fifo)
{
    std::vector<int> notes;
    fifo.readAll ([&notes] (juce::MidiMessage& message) { notes.push_back (message.getNoteNumber()); });
    return notes;
}
} // namespace

TEST (AuditionFifo, HoldsAtMost127MessagesAndDropsTheRest)
{
    AuditionFifo fifo;

    for (int i = 0; i < 127; ++i)
        ASSERT_EQ (fifo.push (juce::MidiMessage::noteOn (1, i, (juce::uint8) 64)), 1) << "push " << i;

    EXPECT_TRUE (fifo.isFull());
    // A push into a full queue returns 0 and changes nothing: the read below still finds only
    // notes 0 to 126, in pushing order.
    EXPECT_EQ (fifo.push (juce::MidiMessage::noteOn (1, 127, (juce::uint8) 64)), 0);

    const auto notes = readNoteNumbers (fifo);
    ASSERT_EQ (notes.size(), 127u);

    for (int i = 0; i < 127; ++i)
        EXPECT_EQ (notes[(size_t) i], i);

    EXPECT_EQ (fifo.getNumReady(), 0);
}

TEST (AuditionFifo, ReadsInOrderAcrossTheWrapOfItsSlots)
{
    AuditionFifo fifo;

    // Move the indices close to the end of the slots, so the next messages wrap around.
    for (int i = 0; i < 120; ++i)
        fifo.push (juce::MidiMessage::noteOn (1, 0, (juce::uint8) 1));

    // The 120 fillers are read and thrown away, so the queue is empty again, but both indices stay
    // 120 slots in. The order 40 to 59 then only holds if reading wraps the same way writing does.
    readNoteNumbers (fifo);

    for (int i = 0; i < 20; ++i)
        ASSERT_EQ (fifo.push (juce::MidiMessage::noteOff (1, 40 + i)), 1);

    std::vector<int> expected;
    for (int i = 0; i < 20; ++i)
        expected.push_back (40 + i);

    EXPECT_EQ (readNoteNumbers (fifo), expected);
}

TEST (AuditionFifo, DiscardAllEmptiesTheQueueAndItStaysUsable)
{
    AuditionFifo fifo;

    for (int i = 0; i < 127; ++i)
        fifo.push (juce::MidiMessage::noteOn (1, i, (juce::uint8) 64));

    // After emptying a full queue, it takes a push again and returns only that message, so none of
    // the 127 survives.
    fifo.discardAll();

    EXPECT_EQ (fifo.getNumReady(), 0);
    EXPECT_FALSE (fifo.isFull());
    EXPECT_EQ (fifo.push (juce::MidiMessage::noteOn (1, 64, (juce::uint8) 64)), 1);
    EXPECT_EQ (readNoteNumbers (fifo), std::vector<int> { 64 });
}

TEST (AuditionFifo, CopiesEveryByteOfAMessage)
{
    AuditionFifo fifo;
    // Status 0x80 on channel 1, note 60, release velocity 64: all three bytes must come out
    // unchanged.
    const auto sent = juce::MidiMessage::noteOff (1, 60, (juce::uint8) 64);
    fifo.push (sent);

    std::vector<juce::MidiMessage> received;
    fifo.readAll ([&received] (juce::MidiMessage& message) { received.push_back (message); });

    ASSERT_EQ (received.size(), 1u);
    ASSERT_EQ (received[0].getRawDataSize(), 3);
    EXPECT_EQ (received[0].getRawData()[0], 0x80);
    EXPECT_EQ (received[0].getRawData()[1], 60);
    EXPECT_EQ (received[0].getRawData()[2], 64);
}

TEST (AuditionFifo, ReadAllTakesOnlyWhatWaitedWhenItWasCalled)
{
    AuditionFifo fifo;

    for (int i = 0; i < 3; ++i)
        fifo.push (juce::MidiMessage::noteOn (1, i, (juce::uint8) 64));

    // A producer that pushes as fast as the consumer reads must not keep it reading for ever.
    std::vector<int> notes;
    // Each message read pushes a new one. readAll still delivers only 0, 1 and 2, and the three
    // new messages wait for the next read.
    fifo.readAll ([&] (juce::MidiMessage& message)
                  {
                      notes.push_back (message.getNoteNumber());
                      fifo.push (juce::MidiMessage::noteOn (1, 100 + message.getNoteNumber(), (juce::uint8) 64));
                  });

    EXPECT_EQ (notes, (std::vector<int> { 0, 1, 2 }));
    EXPECT_EQ (readNoteNumbers (fifo), (std::vector<int> { 100, 101, 102 }));
}

TEST (AuditionFifo, DrainingAddsTheWaitingMessagesAtTheBlocksStart)
{
    AuditionFifo fifo;
    fifo.push (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 64));
    fifo.push (juce::MidiMessage::noteOff (1, 64, (juce::uint8) 64));

    juce::MidiBuffer midi;
    // The host's event at 100 stays where it is; the two queued messages go in at position 0, in
    // the order they were pushed.
    midi.addEvent (juce::MidiMessage::noteOn (1, 40, (juce::uint8) 10), 100);
    drainAuditionQueue (fifo, midi);

    std::vector<std::pair<int, int>> events;   // (position, note)
    for (const auto metadata : midi)
        events.emplace_back (metadata.samplePosition, metadata.getMessage().getNoteNumber());

    EXPECT_EQ (events, (std::vector<std::pair<int, int>> { { 0, 60 }, { 0, 64 }, { 100, 40 } }));
    EXPECT_EQ (fifo.getNumReady(), 0);
}

TEST (AuditionFifo, DrainingAFullQueueGivesOneAllNotesOffAndAnEmptyQueue)
{
    AuditionFifo fifo;

    for (int i = 0; i < 127; ++i)
        fifo.push (juce::MidiMessage::noteOn (1, i, (juce::uint8) 64));

    juce::MidiBuffer midi;
    // The queue is full, so none of its 127 note-ons is emitted. Instead there is one control
    // change 0x7b with value 0 on channel 1 (the MIDI all-notes-off) at position 0, and the queue
    // is emptied.
    drainAuditionQueue (fifo, midi);

    ASSERT_EQ (midi.getNumEvents(), 1);
    const auto metadata = *midi.begin();
    EXPECT_EQ (metadata.samplePosition, 0);
    ASSERT_EQ (metadata.numBytes, 3);
    EXPECT_EQ (metadata.data[0], 0xb0);
    EXPECT_EQ (metadata.data[1], 0x7b);
    EXPECT_EQ (metadata.data[2], 0x00);
    EXPECT_EQ (fifo.getNumReady(), 0);
}

TEST (AuditionFifo, AMessageDroppedWhileTheLastDrainWasReadingBringsAnAllNotesOff)
{
    // Three messages fit. The audio thread starts reading two; while it holds the first, the
    // keyboards release 60, press 62 and release it again: the release of 62 finds the queue full.
    AuditionFifo fifo (4);
    std::vector<int> held;
    pushAuditionChanges (fifo, held, { 60, 61 }, 0.5f);

    bool pushedMeanwhile = false;
    fifo.readAll ([&] (juce::MidiMessage&)
                  {
                      // std::exchange lets the body run only for the first message read, so the
                      // keyboard changes happen once, while the read is still going on.
                      if (std::exchange (pushedMeanwhile, true))
                          return;

                      // held goes from {60, 61} to {61, 62}, then to {61}. That queues a note-off
                      // for 60 and a note-on for 62, and the note-off for 62 is dropped. held
                      // still ends as {61}, as the single note-off further down shows.
                      pushAuditionChanges (fifo, held, { 61, 62 }, 0.5f);
                      pushAuditionChanges (fifo, held, { 61 }, 0.5f);
                  });

    // The read has freed its places, so the queue is not full: the drop has to be remembered apart
    // from how full the queue is.
    ASSERT_FALSE (fifo.isFull());

    // The note-on of 62 waits, its note-off is lost: only an all-notes-off can end it.
    juce::MidiBuffer midi;
    // Note-off 60 and note-on 62 are still waiting, yet only the all-notes-off comes out and both
    // are discarded.
    drainAuditionQueue (fifo, midi);

    ASSERT_EQ (midi.getNumEvents(), 1);
    EXPECT_TRUE ((*midi.begin()).getMessage().isAllNotesOff());
    EXPECT_EQ (fifo.getNumReady(), 0);

    // Answered once: the queue works as before.
    midi.clear();
    // held goes from {61} to {}, which queues one note-off for 61. No second all-notes-off
    // follows, because the last drain cleared the memory of the drop.
    pushAuditionChanges (fifo, held, {}, 0.5f);
    drainAuditionQueue (fifo, midi);
    ASSERT_EQ (midi.getNumEvents(), 1);
    EXPECT_TRUE ((*midi.begin()).getMessage().isNoteOff());
}
