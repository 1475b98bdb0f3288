#include "plugin/processor/AnalysisProcessor.h"

#include <utility>

namespace
{
constexpr double maximumTempo = 10000.0;    // beats per minute
}

AnalysisProcessor::AnalysisProcessor (EngineFactory engineFactory)
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      factory (engineFactory)
{
}

AnalysisProcessor::~AnalysisProcessor()
{
    std::unique_ptr<Prosil> old;

    {
        const juce::SpinLock::ScopedLockType lock (engineLock);
        old = std::move (adapter);
    }
}

const juce::String AnalysisProcessor::getName() const     { return "BRELT"; }

void AnalysisProcessor::prepareToPlay (double sampleRate, int)
{
    // The engine is built before taking the lock, so the audio thread is held off only for the
    // swap; the old adapter and its engine are destroyed after the lock is released.
    auto fresh = std::make_unique<Prosil> (factory);
    fresh->prepareEngine ((float) sampleRate, getTotalNumInputChannels());

    {
        const juce::SpinLock::ScopedLockType lock (engineLock);
        std::swap (adapter, fresh);
        prepared = adapter->hasEngine();
    }
}

void AnalysisProcessor::releaseResources()
{
    std::unique_ptr<Prosil> old;

    {
        const juce::SpinLock::ScopedLockType lock (engineLock);
        old = std::move (adapter);
        prepared = false;
    }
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

    {
        const juce::SpinLock::ScopedTryLockType lock (engineLock);

        if (lock.isLocked() && adapter != nullptr)
            adapter->analyseBlock (buffer);
    }

    publishResult();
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
    return publishedResult;
}

void AnalysisProcessor::publishResult()
{
    const juce::SpinLock::ScopedTryLockType resultGuard (resultLock);

    if (! resultGuard.isLocked())
        return;

    const juce::SpinLock::ScopedTryLockType engineGuard (engineLock);

    if (engineGuard.isLocked() && adapter != nullptr)
        publishedResult = adapter->getCurrentResult();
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
        adapter->prepareEngine ((float) getSampleRate(), getTotalNumInputChannels());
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
            adapter->resetEngine();
            adapter->clearResult();
        }

        publishedResult = AnalysisResult();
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
