#pragma once

#include <atomic>
#include <chrono>
#include <memory>

#include <juce_audio_basics/juce_audio_basics.h>

class Prosil;

/**
    Carries a real-time analysis off the audio thread: the audio thread hands each block over
    (handOff), which copies it into a preallocated lock-free queue, and a worker thread feeds the
    queued blocks to the analysis, in order and with the same block lengths, so that the engine
    sees the same stream and reaches the same results.

    The worker looks for queued blocks every 10 ms while audio comes; after a while without any
    (a second unless a test says otherwise) it sleeps until the next block is queued, so that idle
    instances cost nothing. A host that runs ahead of real time
    (half a second of audio waiting: a render that does not say so, or a worker that gets no time)
    has its blocks analysed on the audio thread again, after those queued, until the host's pace
    is back to real time (a block that then finds the engine busy is queued); while the host is
    clearly ahead of the clock (it has fed half a second more audio than time has passed since),
    with no deadline to miss, the audio thread waits for the engine rather than lose a block that
    finds the queue full. While the host renders offline the audio thread analyses its blocks
    itself, after the queued ones. A block longer than the queue can hold is analysed by the audio
    thread, after the queued ones, waiting for the engine: it lasts far longer than the worker ever
    holds it. Any other block that finds the queue full and the engine busy is not analysed.

    The analysis itself, its engine lock and its publishing belong to the client.

    Threads: handOff on the audio thread; drainInto under the client's engine lock (worker thread,
    audio thread or message thread); the counts on any thread; construction, startThread, stopThread
    and destruction on the thread that prepares the client, while no block is handed over. Allocates
    only when made.
*/
class AnalysisWorker
{
public:
    /** The analysis that the worker serves, with the lock that guards its engine. */
    class Client
    {
    public:
        virtual ~Client() = default;

        /** Worker thread: takes the engine lock, feeds it the queued blocks (drainInto) and
            publishes what changed. */
        virtual void analyseQueuedBlocks() = 0;

        /** Audio thread: under the engine lock, feeds it the queued blocks and then this one, and
            publishes; waits for the lock, or only tries it. False when the lock was busy and
            nothing was analysed. */
        virtual bool analyseHere (juce::AudioBuffer<float>& block, bool waitForTheEngine) = 0;
    };

    /** A queue for numChannels channels (1 to Prosil::maximumChannels; fewer channels in a block
        are queued as silence) holding at least two seconds at the rate and four blocks of the
        size. The worker is not started. */
    AnalysisWorker (Client& client, int numChannels, double sampleRate, int maximumBlockSize,
                    int idleMillisecondsBeforeSleeping = 1000);

    /** Stops the worker. */
    ~AnalysisWorker();

    void startThread();
    void stopThread();

    /** Audio thread: queues the block or has the client analyse it here (see the class); a host
        that renders offline has every block analysed here. */
    void handOff (juce::AudioBuffer<float>& block, bool renderingOffline);

    /** Under the client's engine lock: feeds the blocks queued so far to the adapter as
        Prosil::analyseBlock would have; those that arrive meanwhile wait for the next call. */
    void drainInto (Prosil& adapter) noexcept;

    /** Blocks waiting for the worker. Any thread. */
    int getNumQueuedBlocks() const noexcept;

    /** Blocks that found the queue full and the engine busy and were not analysed. Any thread. */
    int getNumDroppedBlocks() const noexcept                { return droppedBlocks.load(); }

    /** Whether the worker sleeps until a block is queued. Any thread. */
    bool isAsleep() const noexcept                          { return asleep.load(); }

    /** How often the worker looks for queued blocks while audio comes. */
    static constexpr int intervalMilliseconds = 10;

private:
    class BlockQueue;
    class Thread;

    bool queueBlock (const juce::AudioBuffer<float>& block) noexcept;
    void followQueueLength();
    void followHostPace (int numFrames);
    bool isHostAheadOfTheClock() const;

    Client& client;
    const double sampleRate;
    std::unique_ptr<BlockQueue> queue;
    std::unique_ptr<Thread> thread;
    std::atomic<int> droppedBlocks { 0 };
    std::atomic<bool> asleep { false };

    // Audio thread only.
    bool analysingHere = false;             // the host runs ahead of real time
    std::chrono::steady_clock::time_point paceStart, aheadStart;
    juce::int64 paceFrames = 0, aheadFrames = 0;

    JUCE_DECLARE_NON_COPYABLE (AnalysisWorker)
};
