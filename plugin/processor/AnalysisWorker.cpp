#include "plugin/processor/AnalysisWorker.h"

#include <algorithm>
#include <array>
#include <vector>

#include <juce_core/juce_core.h>

#include "plugin/processor/Prosil.h"

namespace
{
constexpr double queueSeconds = 2.0;        // the audio the queue holds at least
constexpr double catchUpSeconds = 0.5;      // queued audio that shows a host ahead of real time
constexpr double realTimeShare = 0.9;       // a host this close to real time is taken to be there
constexpr int queueBlocks = 2048;
}

//==============================================================================
/** The audio thread's blocks on their way to the worker: a ring of samples and a ring of block
    lengths, both single-producer single-consumer. Allocates only when made. */
class AnalysisWorker::BlockQueue
{
public:
    BlockQueue (int numChannelsToUse, int capacityFrames)
        : numChannels (std::clamp (numChannelsToUse, 1, Prosil::maximumChannels)),
          samples (capacityFrames + 1),
          lengths (queueBlocks + 1),
          ring (numChannels, capacityFrames + 1),
          blockLengths ((size_t) queueBlocks + 1)
    {
        // Both threads use the samples through these: the buffer's own accessors would also write
        // its clear flag from both.
        for (int channel = 0; channel < numChannels; ++channel)
            channels[(size_t) channel] = ring.getWritePointer (channel);
    }

    /** Producer: copies the block (channels it lacks as silence); false when there is no room. */
    bool push (const juce::AudioBuffer<float>& block) noexcept
    {
        const auto numFrames = block.getNumSamples();

        if (lengths.getFreeSpace() < 1 || samples.getFreeSpace() < numFrames)
            return false;

        int start1, size1, start2, size2;
        samples.prepareToWrite (numFrames, start1, size1, start2, size2);

        for (int channel = 0; channel < numChannels; ++channel)
        {
            auto* ringChannel = channels[(size_t) channel];

            if (channel < block.getNumChannels())
            {
                const auto* source = block.getReadPointer (channel);
                juce::FloatVectorOperations::copy (ringChannel + start1, source, size1);
                juce::FloatVectorOperations::copy (ringChannel + start2, source + size1, size2);
            }
            else
            {
                juce::FloatVectorOperations::clear (ringChannel + start1, size1);
                juce::FloatVectorOperations::clear (ringChannel + start2, size2);
            }
        }

        samples.finishedWrite (size1 + size2);

        lengths.prepareToWrite (1, start1, size1, start2, size2);
        blockLengths[(size_t) start1] = numFrames;
        lengths.finishedWrite (1);
        return true;
    }

    int getNumBlocks() const noexcept       { return lengths.getNumReady(); }
    int getNumFrames() const noexcept       { return samples.getNumReady(); }

    /** The longest block that fits in the empty queue. */
    int getCapacityFrames() const noexcept  { return samples.getTotalSize() - 1; }

    /** Consumer: feeds the blocks queued so far to the adapter as analyseBlock would have; those
        that arrive meanwhile wait for the next call, so that a fast producer cannot keep the
        consumer here. */
    void drainInto (Prosil& adapter) noexcept
    {
        for (auto remaining = lengths.getNumReady(); remaining > 0; --remaining)
        {
            int start1, size1, start2, size2;
            lengths.prepareToRead (1, start1, size1, start2, size2);
            const auto numFrames = blockLengths[(size_t) start1];

            samples.prepareToRead (numFrames, start1, size1, start2, size2);
            feed (adapter, start1, size1);
            feed (adapter, start2, size2);
            adapter.endBlock (numFrames);

            samples.finishedRead (size1 + size2);
            lengths.finishedRead (1);
        }
    }

private:
    void feed (Prosil& adapter, int start, int numFrames) noexcept
    {
        if (numFrames <= 0)
            return;

        std::array<float*, Prosil::maximumChannels> parts {};

        for (int channel = 0; channel < numChannels; ++channel)
            parts[(size_t) channel] = channels[(size_t) channel] + start;

        adapter.feedSamples (parts.data(), numChannels, numFrames);
    }

    const int numChannels;
    juce::AbstractFifo samples, lengths;
    juce::AudioBuffer<float> ring;
    std::array<float*, Prosil::maximumChannels> channels {};
    std::vector<int> blockLengths;

    JUCE_DECLARE_NON_COPYABLE (BlockQueue)
};

//==============================================================================
class AnalysisWorker::Thread : public juce::Thread
{
public:
    Thread (AnalysisWorker& ownerToServe, int idleMilliseconds)
        : juce::Thread ("BRELT analysis"), owner (ownerToServe), idleBeforeSleeping (idleMilliseconds) {}

    void run() override
    {
        auto lastBlockTime = juce::Time::getMillisecondCounter();

        while (! threadShouldExit())
        {
            if (owner.queue->getNumBlocks() > 0)
            {
                owner.client.analyseQueuedBlocks();
                lastBlockTime = juce::Time::getMillisecondCounter();
            }
            else if (juce::Time::getMillisecondCounter() - lastBlockTime >= (juce::uint32) idleBeforeSleeping)
            {
                // Saying so before the last look at the queue: a block queued after that look
                // finds the flag set and wakes this thread, whose wait then returns at once (both
                // sides' accesses are sequentially consistent, so one of them sees the other's).
                owner.asleep = true;

                if (owner.queue->getNumBlocks() == 0)
                    wait (-1);

                owner.asleep = false;
                lastBlockTime = juce::Time::getMillisecondCounter();
                continue;
            }

            wait (intervalMilliseconds);
        }
    }

private:
    AnalysisWorker& owner;
    const int idleBeforeSleeping;

    JUCE_DECLARE_NON_COPYABLE (Thread)
};

//==============================================================================
AnalysisWorker::AnalysisWorker (Client& clientToServe, int numChannels, double rate, int maximumBlockSize,
                                int idleMillisecondsBeforeSleeping)
    : client (clientToServe),
      sampleRate (rate),
      queue (std::make_unique<BlockQueue> (numChannels, std::max (4 * maximumBlockSize, (int) (queueSeconds * rate)))),
      thread (std::make_unique<Thread> (*this, std::max (0, idleMillisecondsBeforeSleeping)))
{
}

AnalysisWorker::~AnalysisWorker()
{
    stopThread();
}

void AnalysisWorker::startThread()
{
    thread->startThread();
}

void AnalysisWorker::stopThread()
{
    thread->signalThreadShouldExit();
    thread->notify();
    thread->stopThread (-1);
    asleep = false;
}

bool AnalysisWorker::queueBlock (const juce::AudioBuffer<float>& block) noexcept
{
    if (! queue->push (block))
        return false;

    // Only a sleeping worker is woken, once: the wake-up takes the event's lock, which the worker
    // holds only while it falls asleep or wakes.
    if (asleep.load() && asleep.exchange (false))
        thread->notify();

    return true;
}

int AnalysisWorker::getNumQueuedBlocks() const noexcept
{
    return queue->getNumBlocks();
}

void AnalysisWorker::drainInto (Prosil& adapter) noexcept
{
    queue->drainInto (adapter);
}

void AnalysisWorker::handOff (juce::AudioBuffer<float>& block, bool renderingOffline)
{
    const auto numFrames = block.getNumSamples();

    // A block that the queue could never hold lasts far longer than the worker ever holds the
    // engine lock: this thread analyses it, after the queued blocks, waiting for the lock.
    const auto tooLongToQueue = numFrames > queue->getCapacityFrames();

    if (renderingOffline)
    {
        if (! client.analyseHere (block, tooLongToQueue) && numFrames > 0 && ! queueBlock (block))
            ++droppedBlocks;

        return;
    }

    if (numFrames == 0)
        return;

    if (tooLongToQueue)
    {
        client.analyseHere (block, true);
        return;
    }

    if (! analysingHere)
    {
        if (! queueBlock (block) && ! client.analyseHere (block, false))
            ++droppedBlocks;

        followQueueLength();
        return;
    }

    followHostPace (numFrames);

    // While the worker holds the engine lock the block waits in the queue; only a full queue
    // makes a host that is clearly ahead of the clock, with no deadline to miss, wait for the
    // lock rather than lose the block.
    if (client.analyseHere (block, false) || queueBlock (block))
        return;

    if (isHostAheadOfTheClock())
        client.analyseHere (block, true);
    else
        ++droppedBlocks;
}

void AnalysisWorker::followQueueLength()
{
    // Half a second waiting: the host runs ahead of real time (a render that does not say so, a
    // test) and has no deadline to keep, or the worker gets no time. Either way this thread
    // analyses itself, as it would without the worker, until the host slows to real time.
    if (queue->getNumFrames() > (int) (catchUpSeconds * sampleRate))
    {
        analysingHere = true;
        paceStart = aheadStart = std::chrono::steady_clock::now();
        paceFrames = aheadFrames = 0;
    }
}

bool AnalysisWorker::isHostAheadOfTheClock() const
{
    const auto wallSeconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - aheadStart).count();
    return (double) aheadFrames / sampleRate > wallSeconds + catchUpSeconds;
}

void AnalysisWorker::followHostPace (int numFrames)
{
    paceFrames += numFrames;
    aheadFrames += numFrames;

    if (paceFrames < (juce::int64) sampleRate)
        return;

    const auto now = std::chrono::steady_clock::now();
    const auto wallSeconds = std::chrono::duration<double> (now - paceStart).count();
    const auto audioSeconds = (double) paceFrames / sampleRate;

    if (wallSeconds > realTimeShare * audioSeconds)
        analysingHere = false;

    paceStart = now;
    paceFrames = 0;
}
