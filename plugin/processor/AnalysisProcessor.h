#pragma once

#include <atomic>
#include <memory>

#include <juce_audio_processors/juce_audio_processors.h>

#include "plugin/processor/AnalysisResult.h"
#include "plugin/processor/AnalysisWorker.h"
#include "plugin/processor/GraphNode.h"
#include "plugin/processor/Prosil.h"

/**
    The graph node that listens to the plug-in's input and drives the key-detection engine through
    its Prosil adapter. It passes its input on untouched and clears its extra output channels.

    Real-time mode (the plug-in's node): each block reaches the engine only while analysing, not
    paused and prepared (an engine exists), and the adapter's latest result is then published for
    the message thread. Non-real-time mode (setNonRealtime (true); the file-analysis thread's
    private node): every block reaches the engine and nothing is published until the owner calls
    publishResult.

    Analysis thread (useAnalysisThread; the plug-in's node): prepareToPlay makes an
    AnalysisWorker, to which each real-time block is handed over; it queues the block for its
    worker thread, which feeds the queued blocks to the adapter and publishes what changed, or, as
    AnalysisWorker says, has the block analysed on the audio thread after those queued (a host
    ahead of real time or rendering offline, a block longer than the queue). The published result
    lags the audio by the worker's interval (10 ms) and the analysis of the waiting blocks;
    getResult first analyses whatever is still queued, so it always reflects every block processed
    before the call. A worker that has had no block for a second sleeps until the next comes.

    Locks (private): the engine lock guards the adapter, its engine, its current result and the
    queue's reading side; the result lock guards the published result. When both are needed the
    result lock is taken first, and no thread waits for the result lock while it holds the engine
    lock. The audio thread only tries them, except where AnalysisWorker says it waits for the
    engine lock: a busy engine lock skips the block's analysis (or, with the analysis thread,
    queues it), a busy lock when publishing publishes on a later block. Adapters are replaced and
    destroyed only under the engine lock. A result is copied into the published one only when the
    adapter's has changed since.

    Threads: processBlock and publishResult on the audio thread (or the file-analysis thread that
    owns the node); getResult, setAnalysing, prepareEngine and resetAnalysis on the message thread;
    prepareToPlay and releaseResources as the host or graph calls them (message thread); the
    analysis thread runs only the node's own work.
*/
class AnalysisProcessor : public GraphNode,
                          private AnalysisWorker::Client
{
public:
    /** The factory makes the engines (the real one unless a test injects another). */
    explicit AnalysisProcessor (EngineFactory engineFactory = {});
    ~AnalysisProcessor() override;

    const juce::String getName() const override;

    /** Replaces the adapter with a new one holding an engine for the rate and the node's input
        channel count; prepared tells whether that engine exists. */
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;

    /** Destroys the adapter and its engine; the node is no longer prepared. */
    void releaseResources() override;

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;

    /** Mono or stereo, with the input equal to the output. */
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** A copy of the published result; waits for the result lock. With the analysis thread it
        first analyses and publishes the blocks still queued (waiting for the engine lock too).
        Message thread or the thread that owns a non-real-time node. */
    AnalysisResult getResult() const;

    /** Hands the real-time analysis to a worker thread from the next prepareToPlay on. Message
        thread, before the node is first prepared. */
    void useAnalysisThread (bool shouldUseThread);

    /** The host renders offline (no deadline): the audio thread analyses its blocks itself instead
        of queueing them, so that a render faster than real time loses none. Audio thread, between
        blocks, or while no block is processed. */
    void setRenderingOffline (bool isRenderingOffline) noexcept     { renderingOffline = isRenderingOffline; }

    /** Blocks waiting for the analysis thread. Any thread. */
    int getNumQueuedBlocks() const noexcept;

    /** Blocks that found the queue full and the engine busy and were not analysed, since
        prepareToPlay. Any thread. */
    int getNumDroppedBlocks() const noexcept;

    /** Copies the adapter's current result into the published result when both locks are free;
        otherwise nothing (the next block tries again). Never waits. */
    void publishResult();

    /** Starts or stops the analysis. Starting creates an engine when the node is not prepared (at
        the rate and channel count that prepareToPlay was given) and clears paused. The same value
        again does nothing. Stopping keeps what the engine has accumulated. Message thread. */
    void setAnalysing (bool shouldAnalyse);

    /** Stops the analysis, clears the engine's accumulated analysis and every copy of the result
        (the adapter's and the published one), and marks the node unprepared and paused, so that
        the next setAnalysing (true) starts from a new engine. Message thread. */
    void resetAnalysis();

    /** When not prepared and an adapter exists, creates a new engine under the engine lock. */
    void prepareEngine();

    /** Reads the host's tempo and time signature from the play head and updates the bar length
        when the whole tempo changed; a tempo that is not a positive number below 10,000 or a
        numerator below 1 changes nothing. Called by processBlock. */
    void updateBarLength();

    /** The length of one bar at the host's tempo in ms; 0 until a tempo other than 120 was read. */
    double getBarMilliseconds() const noexcept          { return barMilliseconds.load(); }

    bool isAnalysing() const noexcept                   { return analysing.load(); }
    bool isPaused() const noexcept                      { return paused.load(); }
    bool isPrepared() const noexcept                    { return prepared.load(); }

private:
    // AnalysisWorker::Client
    void analyseQueuedBlocks() override;
    bool analyseHere (juce::AudioBuffer<float>& buffer, bool waitForTheEngine) override;

    void analyseQueuedBlocksLocked() const;
    void publishLocked() const;

    std::atomic<bool> prepared { false };
    std::atomic<bool> paused { false };
    std::atomic<bool> analysing { true };
    std::atomic<double> barMilliseconds { 0.0 };
    int lastTempo = 120;                    // audio thread only
    EngineFactory factory;
    std::unique_ptr<Prosil> adapter;        // guarded by engineLock
    std::atomic<double> engineSampleRate { 0.0 };   // as prepareToPlay was given them
    std::atomic<int> engineChannels { 0 };
    juce::SpinLock resultLock;
    // Guarded by resultLock; getResult brings them up to date, hence mutable.
    mutable AnalysisResult publishedResult;
    mutable juce::uint32 publishedSerial = 0;   // the adapter's result serial that was published,
    mutable bool publishedIsCurrent = false;    // and whether that still holds
    juce::SpinLock engineLock;

    bool analysisThreadWanted = false;
    std::atomic<bool> renderingOffline { false };
    // Replaced only while no block is processed and its thread is stopped, under the engine lock.
    std::unique_ptr<AnalysisWorker> worker;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AnalysisProcessor)
};
