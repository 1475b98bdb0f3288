#include "plugin/processor/AnalysisProcessor.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <utility>

namespace
{
constexpr double maximumTempo = 10000.0;    // beats per minute
constexpr double queueSeconds = 2.0;        // the audio the queue holds
constexpr double catchUpSeconds = 0.5;      // queued audio that shows a host ahead of real time
constexpr double realTimeShare = 0.9;       // a host this close to real time is taken to be there
constexpr int queueBlocks = 2048;
}

//==============================================================================
/** The audio thread's blocks on their way to the worker: a ring of samples and a ring of block
    lengths, both single-producer single-consumer. Allocates only when made. */
class AnalysisProcessor::BlockQueue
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
class AnalysisProcessor::AnalysisThread : public juce::Thread
{
public:
    explicit AnalysisThread (AnalysisProcessor& ownerToServe)
        : juce::Thread ("BRELT analysis"), owner (ownerToServe) {}

    void run() override
    {
        while (! threadShouldExit())
        {
            owner.analyseQueuedBlocks();
            wait (analysisThreadIntervalMilliseconds);
        }
    }

private:
    AnalysisProcessor& owner;

    JUCE_DECLARE_NON_COPYABLE (AnalysisThread)
};

AnalysisProcessor::AnalysisProcessor (EngineFactory engineFactory)
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      factory (engineFactory)
{
}

AnalysisProcessor::~AnalysisProcessor()
{
    stopAnalysisThread();

    std::unique_ptr<Prosil> old;

    {
        const juce::SpinLock::ScopedLockType lock (engineLock);
        old = std::move (adapter);
    }
}

const juce::String AnalysisProcessor::getName() const     { return "BRELT"; }

void AnalysisProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    stopAnalysisThread();

    // The engine and the queue are built before taking the locks, so that they are held only for
    // the swap; the old ones are destroyed after the locks are released.
    const auto numChannels = getTotalNumInputChannels();
    auto fresh = std::make_unique<Prosil> (factory);
    fresh->prepareEngine ((float) sampleRate, numChannels);

    std::unique_ptr<BlockQueue> freshQueue;

    if (analysisThreadWanted)
        freshQueue = std::make_unique<BlockQueue> (numChannels,
                                                   std::max (4 * maximumExpectedSamplesPerBlock,
                                                             (int) (queueSeconds * sampleRate)));

    {
        const juce::SpinLock::ScopedLockType resultGuard (resultLock);
        const juce::SpinLock::ScopedLockType engineGuard (engineLock);
        std::swap (adapter, fresh);

        // A node without the analysis thread never touches the pointer that its blocks read.
        if (freshQueue != nullptr || queue != nullptr)
            std::swap (queue, freshQueue);

        prepared = adapter->hasEngine();
        engineSampleRate = sampleRate;
        engineChannels = numChannels;
        publishedIsCurrent = false;
        droppedBlocks = 0;
        analysingHere = false;
    }

    if (queue != nullptr)
    {
        analysisThread = std::make_unique<AnalysisThread> (*this);
        analysisThread->startThread();
    }
}

void AnalysisProcessor::releaseResources()
{
    stopAnalysisThread();

    std::unique_ptr<Prosil> old;
    std::unique_ptr<BlockQueue> oldQueue;

    {
        const juce::SpinLock::ScopedLockType resultGuard (resultLock);
        const juce::SpinLock::ScopedLockType engineGuard (engineLock);
        old = std::move (adapter);

        if (queue != nullptr)
            oldQueue = std::move (queue);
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
    return queue != nullptr ? queue->getNumBlocks() : 0;
}

void AnalysisProcessor::stopAnalysisThread()
{
    if (analysisThread == nullptr)
        return;

    analysisThread->signalThreadShouldExit();
    analysisThread->notify();
    analysisThread->stopThread (-1);
    analysisThread.reset();
}

void AnalysisProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const auto numInputs = getTotalNumInputChannels();

    for (auto channel = numInputs; channel < juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels()); ++channel)
        buffer.clear (channel, 0, buffer.getNumSamples());

    updateBarLength();

    if (isNonRealtime())
    {
        const juce::SpinLock::ScopedTryLockType lock (engineLock);

        if (lock.isLocked() && adapter != nullptr)
            adapter->analyseBlock (buffer);

        return;
    }

    if (! analysing.load() || paused.load() || ! prepared.load())
        return;

    if (queue != nullptr && ! renderingOffline.load())
    {
        handOff (buffer);
        return;
    }

    // A render that finds the worker busy queues the block, or waits if the queue could never
    // hold it.
    const auto numFrames = buffer.getNumSamples();
    const auto tooLongToQueue = queue != nullptr && numFrames > queue->getCapacityFrames();

    if (! analyseHere (buffer, tooLongToQueue))
    {
        if (queue != nullptr && numFrames > 0 && ! queue->push (buffer))
            ++droppedBlocks;

        publishResult();
    }
}

void AnalysisProcessor::handOff (juce::AudioBuffer<float>& buffer)
{
    const auto numFrames = buffer.getNumSamples();

    if (numFrames == 0)
        return;

    // A block that the queue could never hold lasts far longer than the worker ever holds the
    // engine lock: this thread analyses it, after the queued blocks, waiting for the lock.
    if (numFrames > queue->getCapacityFrames())
    {
        analyseHere (buffer, true);
        return;
    }

    if (! analysingHere)
    {
        if (! queue->push (buffer) && ! analyseHere (buffer, false))
            ++droppedBlocks;

        followQueueLength();
        return;
    }

    followHostPace (numFrames);

    // While the worker holds the engine lock the block waits in the queue; only a full queue
    // makes a host that is clearly ahead of the clock, with no deadline to miss, wait for the
    // lock rather than lose the block.
    if (analyseHere (buffer, false) || queue->push (buffer))
        return;

    if (isHostAheadOfTheClock())
        analyseHere (buffer, true);
    else
        ++droppedBlocks;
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

    const auto wholeTempo = juce::roundToInt (bpm);

    if (wholeTempo == 0)
        return;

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

    if (publishedIsCurrent && publishedSerial == adapter->getResultSerial())
        return;

    publishedResult = adapter->getCurrentResult();
    publishedSerial = adapter->getResultSerial();
    publishedIsCurrent = true;
}

void AnalysisProcessor::analyseQueuedBlocks()
{
    // Nothing queued, nothing to take the engine lock for (the audio thread may be analysing).
    if (queue == nullptr || queue->getNumBlocks() == 0)
        return;

    {
        const juce::SpinLock::ScopedLockType engineGuard (engineLock);

        if (adapter == nullptr || queue == nullptr)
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
    if (adapter != nullptr && queue != nullptr)
        queue->drainInto (*adapter);
}

void AnalysisProcessor::followQueueLength()
{
    // Half a second waiting: the host runs ahead of real time (a render that does not say so, a
    // test) and has no deadline to keep, or the worker gets no time. Either way this thread
    // analyses itself, as it would without the worker, until the host slows to real time.
    if (queue->getNumFrames() > (int) (catchUpSeconds * engineSampleRate.load()))
    {
        analysingHere = true;
        paceStart = aheadStart = std::chrono::steady_clock::now();
        paceFrames = aheadFrames = 0;
    }
}

bool AnalysisProcessor::isHostAheadOfTheClock() const
{
    const auto wallSeconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - aheadStart).count();
    return (double) aheadFrames / engineSampleRate.load() > wallSeconds + catchUpSeconds;
}

void AnalysisProcessor::followHostPace (int numFrames)
{
    paceFrames += numFrames;
    aheadFrames += numFrames;

    const auto sampleRate = engineSampleRate.load();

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

void AnalysisProcessor::setAnalysing (bool shouldAnalyse)
{
    if (shouldAnalyse == analysing.load())
        return;

    analysing = shouldAnalyse;

    if (! shouldAnalyse)
        return;

    prepareEngine();
    paused = false;
}

void AnalysisProcessor::prepareEngine()
{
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

        publishedResult = AnalysisResult();
        publishedIsCurrent = false;
    }

    prepared = false;
    paused = true;
}

double AnalysisProcessor::getTailLengthSeconds() const                      { return 0.0; }
bool AnalysisProcessor::acceptsMidi() const                                 { return true; }
bool AnalysisProcessor::producesMidi() const                                { return false; }
bool AnalysisProcessor::isMidiEffect() const                                { return false; }
juce::AudioProcessorEditor* AnalysisProcessor::createEditor()               { return nullptr; }
bool AnalysisProcessor::hasEditor() const                                   { return false; }
int AnalysisProcessor::getNumPrograms()                                     { return 1; }
int AnalysisProcessor::getCurrentProgram()                                  { return 0; }
void AnalysisProcessor::setCurrentProgram (int)                             {}
const juce::String AnalysisProcessor::getProgramName (int)                  { return {}; }
void AnalysisProcessor::changeProgramName (int, const juce::String&)        {}
void AnalysisProcessor::getStateInformation (juce::MemoryBlock&)            {}
void AnalysisProcessor::setStateInformation (const void*, int)              {}

bool AnalysisProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();

    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == output;
}
