#include "plugin/processor/Prosil.h"

#include <algorithm>

void toKeyEstimates (const KeyCandidateList& candidates, std::array<KeyEstimate, 3>& estimates)
{
    const auto count = std::min (candidates.size(), estimates.size());

    for (size_t i = 0; i < count; ++i)
    {
        const auto& candidate = candidates[i];

        if (candidate == nullptr)
            continue;

        estimates[i].key = tavrel::MusicTheory::parseKeyText (keyIdToString (candidate->getKey()));
        estimates[i].score = candidate->getScore();
    }
}

Prosil::Prosil (EngineFactory factoryToUse) : factory (factoryToUse) {}

Prosil::~Prosil()
{
    if (engine != nullptr)
        factory.destroy (engine);
}

void Prosil::prepareEngine (float newSampleRate, int numChannels)
{
    sampleRate = newSampleRate;

    pROSiLIf* fresh = nullptr;

    if (numChannels >= 1 && numChannels <= maximumChannels)
    {
        if (factory.create (fresh, newSampleRate, numChannels) != pROSiLIf::success)
            fresh = nullptr;
    }

    if (engine != nullptr)
        factory.destroy (engine);

    engine = fresh;
    numEngineChannels = engine != nullptr ? numChannels : 0;
    maxFramesPerCall = engine != nullptr ? std::max (1, engine->getMaximumNumberOfInputFrames()) : 0;

    // Silence for the channels a buffer lacks (a mono file fed to a stereo engine); made here so
    // that the audio thread never allocates.
    silence.assign ((size_t) maxFramesPerCall, 0.0f);
}

void Prosil::feedEngine (float* const* channels, int numBufferChannels, int numFrames)
{
    for (int offset = 0; offset < numFrames; offset += maxFramesPerCall)
    {
        const auto chunk = std::min (maxFramesPerCall, numFrames - offset);

        for (int channel = 0; channel < numEngineChannels; ++channel)
            chunkPointers[(size_t) channel] = channel < numBufferChannels ? channels[channel] + offset
                                                                          : silence.data();

        engine->process (chunkPointers.data(), chunk);
    }
}

void Prosil::analyseBlock (juce::AudioBuffer<float>& buffer)
{
    if (engine == nullptr)
        return;

    const auto numFrames = buffer.getNumSamples();
    samplesSinceQuery += numFrames;
    secondsSinceQuery = (float) samplesSinceQuery / sampleRate;

    feedEngine (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), numFrames);

    if (secondsSinceQuery > queryIntervalSeconds)
        query();
}

void Prosil::query()
{
    samplesSinceQuery = 0;
    secondsSinceQuery = 0.0f;

    // Runs on the audio thread once per four seconds: nothing may escape into the host, and a
    // failure of any kind keeps the result we had.
    try
    {
        pROSiLResultIf fullProfile, scaleProfile;
        int fullStatus = pROSiLIf::success, scaleStatus = pROSiLIf::success;

        engine->getResult (fullProfile, 1, &fullStatus);
        engine->getResult (scaleProfile, 0, &scaleStatus);

        if (fullStatus != pROSiLIf::success || scaleStatus != pROSiLIf::success
            || ! fullProfile.hasResult() || ! scaleProfile.hasResult())
            return;

        AnalysisResult fresh;
        fresh.tuningFrequency = fullProfile.getTuningFrequency();
        toKeyEstimates (fullProfile.getKeys(), fresh.fullProfileKeys);
        toKeyEstimates (scaleProfile.getKeys(), fresh.scaleProfileKeys);
        current = std::move (fresh);
    }
    catch (...)
    {
    }
}

void Prosil::resetEngine()
{
    if (engine != nullptr)
        engine->reset();
}

void Prosil::clearResult()
{
    current = AnalysisResult();
    samplesSinceQuery = 0;
    secondsSinceQuery = 0.0f;
}

void Prosil::prepare (const juce::dsp::ProcessSpec& spec)
{
    prepareEngine ((float) spec.sampleRate, (int) spec.numChannels);
}

void Prosil::process (const juce::dsp::ProcessContextReplacing<float>& context)
{
    if (engine == nullptr)
        return;

    auto& block = context.getOutputBlock();
    const auto numChannels = std::min ((int) block.getNumChannels(), maximumChannels);
    std::array<float*, maximumChannels> channels {};

    for (int channel = 0; channel < numChannels; ++channel)
        channels[(size_t) channel] = block.getChannelPointer ((size_t) channel);

    feedEngine (channels.data(), numChannels, (int) block.getNumSamples());
}

void Prosil::reset()
{
    resetEngine();
}
