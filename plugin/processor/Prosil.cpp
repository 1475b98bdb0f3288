#include "plugin/processor/Prosil.h"

#include <algorithm>

#include "analysis/engine/pROSiL.h"

namespace
{
/** The key of an engine key id, by the same text conversion as toKeyEstimates. */
tavrel::MusicTheory::Key toKey (const KeyId& id)
{
    return tavrel::MusicTheory::parseKeyText (id.toString());
}

/** Fills estimates with the best three of scores (dictionary order), ranked as the engine ranks
    its lists: descending, equal scores in dictionary order. */
template <size_t numKeys>
void bestThree (const float* scores, const std::vector<tavrel::MusicTheory::Key>& keys,
                std::array<KeyEstimate, 3>& estimates)
{
    std::array<int, numKeys> order {};

    for (size_t i = 0; i < numKeys; ++i)
    {
        const auto moving = (int) i;
        auto j = i;

        while (j > 0 && scores[order[j - 1]] < scores[moving])
        {
            order[j] = order[j - 1];
            --j;
        }

        order[j] = moving;
    }

    for (size_t i = 0; i < estimates.size(); ++i)
    {
        estimates[i].key = keys[(size_t) order[i]];
        estimates[i].score = scores[order[i]];
    }
}
} // namespace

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
    scoringEngine = dynamic_cast<pROSiL*> (engine);

    // The query's storage and key table, made here so that a query builds no keys of its own.
    if (scoringEngine != nullptr && scoringEngine->getDictionary().getNumKeys() == numKeys)
    {
        fullScores = Vector<float> (numKeys);
        scaleScores = Vector<float> (numKeys);
        dictionaryKeys.clear();

        for (int i = 0; i < numKeys; ++i)
            dictionaryKeys.push_back (toKey (scoringEngine->getDictionary().getKeyId (i)));
    }
    else
    {
        scoringEngine = nullptr;
    }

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
    feedSamples (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), buffer.getNumSamples());
    endBlock (buffer.getNumSamples());
}

void Prosil::feedSamples (float* const* channels, int numChannels, int numFrames)
{
    if (engine != nullptr)
        feedEngine (channels, numChannels, numFrames);
}

void Prosil::endBlock (int numFrames)
{
    if (engine == nullptr)
        return;

    samplesSinceQuery += numFrames;

    if ((float) samplesSinceQuery / sampleRate > queryIntervalSeconds)
        query();
}

void Prosil::query()
{
    if (engine == nullptr)
        return;

    samplesSinceQuery = 0;

    // May run where a host is waiting: nothing may escape, and a failure of any kind keeps the
    // result we had. The new result is built in storage of the same shape as the current one,
    // so that copying it over allocates nothing.
    try
    {
        if (! (scoringEngine != nullptr ? queryScores (queried) : queryRankedLists (queried)))
            return;

        current = queried;
        ++resultSerial;
    }
    catch (...)
    {
    }
}

bool Prosil::queryScores (AnalysisResult& result)
{
    result.tuningFrequency = scoringEngine->scoreKeys (fullScores, scaleScores);
    bestThree<numKeys> (fullScores.data, dictionaryKeys, result.fullProfileKeys);
    bestThree<numKeys> (scaleScores.data, dictionaryKeys, result.scaleProfileKeys);
    return true;
}

bool Prosil::queryRankedLists (AnalysisResult& result)
{
    pROSiLResultIf fullProfile, scaleProfile;
    int fullStatus = pROSiLIf::success, scaleStatus = pROSiLIf::success;

    engine->getResult (fullProfile, 1, &fullStatus);
    engine->getResult (scaleProfile, 0, &scaleStatus);

    if (fullStatus != pROSiLIf::success || scaleStatus != pROSiLIf::success
        || ! fullProfile.hasResult() || ! scaleProfile.hasResult())
        return false;

    // Estimates beyond a short list keep their defaults.
    result = AnalysisResult();
    result.tuningFrequency = fullProfile.getTuningFrequency();
    toKeyEstimates (fullProfile.getKeys(), result.fullProfileKeys);
    toKeyEstimates (scaleProfile.getKeys(), result.scaleProfileKeys);
    return true;
}

void Prosil::resetEngine()
{
    if (engine != nullptr)
        engine->reset();
}

void Prosil::clearResult()
{
    current = AnalysisResult();
    ++resultSerial;
    samplesSinceQuery = 0;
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
