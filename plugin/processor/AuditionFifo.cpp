#include "plugin/processor/AuditionFifo.h"

int AuditionFifo::push (const juce::MidiMessage& message)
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

    return 0;
}

void AuditionFifo::discardAll() noexcept
{
    // Never AbstractFifo::reset: it also moves the producer's index, which the message thread may
    // be writing at this very moment.
    fifo.finishedRead (fifo.getNumReady());
}
