/*
 * Runs the analysis engine held by a Prosil adapter, either directly on the audio thread or
 * through an AnalysisWorker that queues blocks, and publishes the adapter's result as a copy for
 * other threads. prepareToPlay builds the adapter and the optional worker, setAnalysing and
 * prepareEngine make the engine ready, and resetAnalysis clears it. Every path that needs both
 * locks takes resultLock before engineLock. The audio-thread paths in this file only try-lock, and
 * they skip their work when a lock is busy.
 */
#include "plugin/processor/AnalysisProcessor.h"

#include <utility>

namespace
{
// Tempos at or above this limit leave the bar length unchanged.
constexpr double maximumTempo = 10000.0;    // beats per minute
}

AnalysisProcessor::AnalysisProcessor (EngineFactory engineFactory)
    : factory (engineFactory)
{
}

AnalysisProcessor::~AnalysisProcessor()
{
    releaseResources();
}

const juce::String AnalysisProcessor::getName() const     { return "BRELT"; }

void AnalysisProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // The old worker's thread is stopped before a new adapter and worker are swapped in.
    if (worker != nullptr)
        worker->stopThread();

    // The engine and the worker are built before taking the locks, so that they are held only for
    // the swap; the old ones are destroyed after the locks are released.
    const auto numChannels = getTotalNumInputChannels();
    auto fresh = std::make_unique<Prosil> (factory);
    fresh->prepareEngine ((float) sampleRate, numChannels);

    std::unique_ptr<AnalysisWorker> freshWorker;

    // Whether a worker exists is decided only here, so useAnalysisThread changes that at the next
    // prepareToPlay; getResult reads the flag at once.
    if (analysisThreadWanted)
    {
        AnalysisWorker::Client& client = *this;
        freshWorker = std::make_unique<AnalysisWorker> (client, numChannels, sampleRate, maximumExpectedSamplesPerBlock);
    }

    {
        const juce::SpinLock::ScopedLockType resultGuard (resultLock);
        const juce::SpinLock::ScopedLockType engineGuard (engineLock);
        std::swap (adapter, fresh);

        // A node without the analysis thread never touches the pointer that its blocks read.
        if (freshWorker != nullptr || worker != nullptr)
            std::swap (worker, freshWorker);

        // prepared follows whether the new adapter actually built an engine. Clearing
        // publishedIsCurrent makes the next publish copy from the new adapter, even if its serial
        // equals the old one's.
        prepared = adapter->hasEngine();
        engineSampleRate = sampleRate;
        engineChannels = numChannels;
        publishedIsCurrent = false;
    }

    if (worker != nullptr)
        worker->startThread();
}

void AnalysisProcessor::releaseResources()
{
    if (worker != nullptr)
        worker->stopThread();

    std::unique_ptr<Prosil> old;
    std::unique_ptr<AnalysisWorker> oldWorker;

    {
        const juce::SpinLock::ScopedLockType resultGuard (resultLock);
        const juce::SpinLock::ScopedLockType engineGuard (engineLock);
        // The adapter and worker are moved out under both locks so no block or publish reaches
        // them. The locals are destroyed at function end, after the guards are released.
        old = std::move (adapter);

        if (worker != nullptr)
            oldWorker = std::move (worker);

        prepared = false;
        publishedIsCurrent = false;
    }
}

void AnalysisProcessor::useAnalysisThread (bool shouldUseThread)
{
    analysisThreadWanted = shouldUseThread;
}

int AnalysisProcessor::getNumQueuedBlocks() const noexcept
{
    return worker != nullptr ? worker->getNumQueuedBlocks() : 0;
}

int AnalysisProcessor::getNumDroppedBlocks() const noexcept
{
    return worker != nullptr ? worker->getNumDroppedBlocks() : 0;
}

void AnalysisProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const auto numInputs = getTotalNumInputChannels();

    // Outputs beyond the inputs are silenced; for example, 1 input and 2 outputs clears channel 1.
    for (auto channel = numInputs; channel < juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels()); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());

    updateBarLength();

    // Offline rendering analyses in place, regardless of the analysing, paused or prepared flags
    // and without the worker. It skips the block only if the engine lock is busy, and publishes
    // nothing here.
    if (isNonRealtime())
    {
        const juce::SpinLock::ScopedTryLockType lock (engineLock);

        if (lock.isLocked() && adapter != nullptr)
            adapter->analyseBlock (buffer);

        return;
    }

    if (! analysing.load() || paused.load() || ! prepared.load())
        return;

    // With no worker, a block that finds the engine busy is dropped, and a publish is still
    // attempted on its own.
    if (worker != nullptr)
        worker->handOff (buffer, renderingOffline.load());
    else if (! analyseHere (buffer, false))
        publishResult();
}

bool AnalysisProcessor::analyseHere (juce::AudioBuffer<float>& buffer, bool waitForTheEngine)
{
    // The blocks queued before come first.
    const auto analyse = [&]
    {
        if (adapter != nullptr)
        {
            analyseQueuedBlocksLocked();
            adapter->analyseBlock (buffer);
        }
    };

    // processBlock passes false, so the audio thread gives up rather than waiting on the engine
    // lock.
    if (waitForTheEngine)
    {
        const juce::SpinLock::ScopedLockType lock (engineLock);
        analyse();
    }
    else
    {
        const juce::SpinLock::ScopedTryLockType lock (engineLock);

        if (! lock.isLocked())
            return false;

        analyse();
    }

    // Only once the engine lock is released: publishing takes the result lock first.
    publishResult();
    return true;
}

void AnalysisProcessor::updateBarLength()
{
    auto* playHead = getPlayHead();

    if (playHead == nullptr)
        return;

    const auto position = playHead->getPosition();

    if (! position.hasValue())
        return;

    const auto bpm = position->getBpm().orFallback (120.0);
    const auto timeSignature = position->getTimeSignature().orFallback (juce::AudioPlayHead::TimeSignature {});

    // A host may claim any tempo and metre; a bar of no, negative or unbounded length is none.
    if (! (bpm > 0.0 && bpm < maximumTempo) || timeSignature.numerator < 1)
        return;

    // Rounding means 119.6 and 120.4 both give 120; a 4/4 bar at 120 is 60 / 120 * 4 = 2 s, or
    // 2000 ms. A tempo below 0.5 rounds to 0 and is rejected next, which keeps the division away
    // from zero.
    const auto wholeTempo = juce::roundToInt (bpm);

    if (wholeTempo == 0)
        return;

    // The bar length is recomputed only when the rounded tempo changes, so a metre change at the
    // same tempo keeps the previous bar length.
    if (wholeTempo != lastTempo)
    {
        const auto barSeconds = 60.0 / wholeTempo * timeSignature.numerator;
        barMilliseconds = barSeconds * 1000.0;
        lastTempo = wholeTempo;
    }
}

AnalysisResult AnalysisProcessor::getResult() const
{
    const juce::SpinLock::ScopedLockType lock (resultLock);

    // With the thread option on, queued blocks are analysed here on the caller's thread, under
    // both locks in the usual order, so the returned result includes them.
    if (analysisThreadWanted)
    {
        const juce::SpinLock::ScopedLockType engineGuard (engineLock);
        analyseQueuedBlocksLocked();
        publishLocked();
    }

    return publishedResult;
}

void AnalysisProcessor::publishResult()
{
    // Both locks are only try-locked: if either is busy, this publish is skipped and a later
    // publish or getResult catches up.
    const juce::SpinLock::ScopedTryLockType resultGuard (resultLock);

    if (! resultGuard.isLocked())
        return;

    const juce::SpinLock::ScopedTryLockType engineGuard (engineLock);

    if (engineGuard.isLocked())
        publishLocked();
}

void AnalysisProcessor::publishLocked() const
{
    if (adapter == nullptr)
        return;

    // An unchanged serial since the last copy means the engine produced nothing new, so the copy
    // is skipped.
    if (publishedIsCurrent && publishedSerial == adapter->getResultSerial())
        return;

    publishedResult = adapter->getCurrentResult();
    publishedSerial = adapter->getResultSerial();
    publishedIsCurrent = true;
}

// Drains under the engine lock alone and returns if the serial did not move (for example, 7 before
// and 7 after). Otherwise it releases that lock and takes the result lock and then the engine
// lock, keeping the usual order.
void AnalysisProcessor::analyseQueuedBlocks()
{
    {
        const juce::SpinLock::ScopedLockType engineGuard (engineLock);

        if (adapter == nullptr || worker == nullptr)
            return;

        const auto before = adapter->getResultSerial();
        analyseQueuedBlocksLocked();

        if (adapter->getResultSerial() == before)
            return;
    }

    // Result lock first, then the engine lock, as everywhere.
    const juce::SpinLock::ScopedLockType resultGuard (resultLock);
    const juce::SpinLock::ScopedLockType engineGuard (engineLock);
    publishLocked();
}

void AnalysisProcessor::analyseQueuedBlocksLocked() const
{
    // Callers must already hold the engine lock; without an adapter or a worker, nothing is
    // drained.
    if (adapter != nullptr && worker != nullptr)
        worker->drainInto (*adapter);
}

void AnalysisProcessor::setAnalysing (bool shouldAnalyse)
{
    if (shouldAnalyse == analysing.load())
        return;

    analysing = shouldAnalyse;

    // Turning analysis off only clears the flag; the engine and the published result stay as they
    // are.
    if (! shouldAnalyse)
        return;

    // The engine is prepared before unpausing, so processBlock, which needs analysing, not paused
    // and prepared, starts only once an engine exists.
    prepareEngine();
    paused = false;
}

void AnalysisProcessor::prepareEngine()
{
    // resetAnalysis clears prepared, so the next setAnalysing (true) prepares the engine again.
    if (prepared.load())
        return;

    const juce::SpinLock::ScopedLockType lock (engineLock);

    if (adapter != nullptr)
    {
        // Blocks still queued belong to the engine they were meant for.
        analyseQueuedBlocksLocked();
        // The rate and channels that prepareToPlay was given, not the processor's own, which the
        // host's thread may be changing right now.
        adapter->prepareEngine ((float) engineSampleRate.load(), engineChannels.load());
        prepared = adapter->hasEngine();
    }
}

void AnalysisProcessor::resetAnalysis()
{
    // Cleared first, so processBlock stops passing blocks on while the reset waits for the locks.
    analysing = false;

    {
        // Result lock first, then the engine lock, as everywhere.
        const juce::SpinLock::ScopedLockType resultGuard (resultLock);
        const juce::SpinLock::ScopedLockType engineGuard (engineLock);

        if (adapter != nullptr)
        {
            // The blocks still queued were processed before the reset, and are cleared with it.
            analyseQueuedBlocksLocked();
            adapter->resetEngine();
            adapter->clearResult();
        }

        // Clearing publishedIsCurrent forces the next publish to copy from the adapter, even if
        // its serial after clearResult matches the one already published.
        publishedResult = AnalysisResult();
        publishedIsCurrent = false;
    }

    // Together with paused, this keeps processBlock idle until setAnalysing (true) prepares the
    // engine again.
    prepared = false;
    paused = true;
}

bool AnalysisProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();

    // Only mono or stereo is accepted, with the input matching the output, so mono in with stereo
    // out is refused.
    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == output;
}
