#include "plugin/processor/AuditionFifo.h"

#include <algorithm>

#include "plugin/processor/MidiReshaper.h"

AuditionFifo::AuditionFifo (int bufferSizeToUse)
    : fifo (juce::jmax (2, bufferSizeToUse)),
      slots ((size_t) fifo.getTotalSize())
{
}

int AuditionFifo::push (const juce::MidiMessage& message)
{
    {
        const auto scope = fifo.write (1);

        if (scope.blockSize1 > 0)
        {
            slots[(size_t) scope.startIndex1] = message;
            return 1;
        }

        if (scope.blockSize2 > 0)
        {
            slots[(size_t) scope.startIndex2] = message;
            return 1;
        }
    }

    // Raised after everything pushed before it has been published, so the consumer that sees it
    // also sees those messages and drops them with the rest.
    overflowed.store (true, std::memory_order_release);
    return 0;
}

void AuditionFifo::discardAll() noexcept
{
    // Never AbstractFifo::reset: it also moves the producer's index, which the message thread may
    // be writing at this very moment.
    fifo.finishedRead (fifo.getNumReady());
}

void pushAuditionChanges (AuditionFifo& fifo, std::vector<int>& held, const std::vector<int>& wanted, float velocity)
{
    const auto velocityByte = MidiReshaper::toVelocityByte (velocity);
    const auto contains = [] (const std::vector<int>& list, int note)
    {
        return std::find (list.begin(), list.end(), note) != list.end();
    };

    for (const auto note : held)
        if (! contains (wanted, note))
            fifo.push (juce::MidiMessage::noteOff (1, note & 0x7f, velocityByte));

    for (const auto note : wanted)
        if (! contains (held, note))
            fifo.push (juce::MidiMessage::noteOn (1, note & 0x7f, velocityByte));

    held = wanted;
}

void drainAuditionQueue (AuditionFifo& fifo, juce::MidiBuffer& midi)
{
    // A message dropped while the last drain was reading leaves a queue with room in it; only the
    // flag tells of it.
    const auto overflowed = fifo.takeOverflow();

    if (overflowed || fifo.isFull())
    {
        fifo.discardAll();
        midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);
        return;
    }

    fifo.readAll ([&midi] (juce::MidiMessage& message) { midi.addEvent (message, 0); });
}
