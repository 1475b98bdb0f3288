/*
 * Implements the key engine behind pROSiLIf. create checks the rate and channel count and turns
 * construction exceptions into result codes. process checks its arguments, downmixes into a
 * preallocated mono buffer and feeds the chroma accumulator. getResult and scoreKeys turn the
 * accumulated chroma into a tuning and key scores through the key dictionary. The engine and its
 * result records are allocated and freed through the library's aligned hooks by class-level
 * operator new and delete, so a plain delete or std::unique_ptr returns them to the same
 * allocator.
 */
#include "analysis/engine/pROSiL.h"

#include <cmath>
#include <new>
#include <stdexcept>

namespace
{
    constexpr int recordAlignment = 8;

    void* allocateRecord (std::size_t size)
    {
        return tvlfAllocate ((int) size, recordAlignment);
    }

    constexpr float lowestSampleRate = 1000.0f;
    constexpr float highestSampleRate = 1000000.0f;
    constexpr int maximumNumberOfChannels = 64;
}

//==============================================================================
void* KeyId::operator new (std::size_t size)            { return allocateRecord (size); }
void KeyId::operator delete (void* p) noexcept          { tvlfFree (p); }
void* KeyCandidate::operator new (std::size_t size)     { return allocateRecord (size); }
void KeyCandidate::operator delete (void* p) noexcept   { tvlfFree (p); }
void* KeyResult::operator new (std::size_t size)        { return allocateRecord (size); }
void KeyResult::operator delete (void* p) noexcept      { tvlfFree (p); }
void* pROSiL::operator new (std::size_t size)           { return allocateRecord (size); }
void pROSiL::operator delete (void* p) noexcept         { tvlfFree (p); }

std::string keyTonicName (int tonic)
{
    static const char* const names[] = { "C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B" };
    return (tonic >= 0 && tonic < 12) ? names[tonic] : "B";
}

std::string KeyId::toString() const
{
    return keyTonicName (tonic) + ":" + (minor != 0 ? "min" : "maj");
}

std::string keyIdToString (const std::unique_ptr<KeyId>& key)
{
    return key != nullptr ? key->toString() : std::string();
}

std::unique_ptr<KeyId> KeyCandidate::getKey() const
{
    // A candidate without a key yields a default KeyId (tonic 0, major), so callers never get
    // null.
    return key != nullptr ? std::make_unique<KeyId> (*key) : std::make_unique<KeyId>();
}

//==============================================================================
pROSiLResultIf::~pROSiLResultIf()
{
    setResult (nullptr);
}

void pROSiLResultIf::setResult (KeyResult* newResult)
{
    // Installing the pointer already held must not free it; this check makes that case a no-op.
    if (result != newResult)
        delete result;

    result = newResult;
}

float pROSiLResultIf::getTuningFrequency() const
{
    return result != nullptr ? result->tuningFrequency : 0.0f;
}

KeyCandidateList pROSiLResultIf::getKeys() const
{
    KeyCandidateList copy;

    if (result == nullptr)
        return copy;

    copy.reserve (result->keys.size());

    // Each candidate and each key is newly allocated, so the copy outlives any later setResult on
    // this holder.
    for (const auto& candidate : result->keys)
        copy.push_back (std::make_unique<KeyCandidate> (candidate->getKey(), candidate->score));

    return copy;
}

//==============================================================================
int pROSiLIf::create (pROSiLIf*& instance, float sampleRate, int numChannels)
{
    if (! (std::isfinite (sampleRate) && sampleRate >= lowestSampleRate && sampleRate <= highestSampleRate))
        return invalidArgument;

    // A count of zero or less passes here; the Downmix constructor rejects it, and its
    // std::invalid_argument is caught below.
    if (numChannels > maximumNumberOfChannels)
        return invalidArgument;

    // If the constructor throws, the language frees the storage through pROSiL's operator delete,
    // and instance is left untouched.
    try
    {
        instance = new pROSiL (sampleRate, numChannels);
        return success;
    }
    catch (const std::bad_alloc&)
    {
        return outOfMemory;
    }
    catch (const std::invalid_argument&)
    {
        return invalidArgument;
    }
}

void pROSiLIf::destroy (pROSiLIf*& instance)
{
    delete instance;
    instance = nullptr;
}

//==============================================================================
pROSiL::pROSiL (float sampleRate, int numChannels)
    : downmix (numChannels),
      monoBuffer (maximumNumberOfInputFrames),
      accumulator (sampleRate, maximumNumberOfInputFrames),
      chroma (12)
{
    tvlfSetCpuLevel (-1);
}

int pROSiL::getMaximumNumberOfInputFrames()
{
    return maximumNumberOfInputFrames;
}

int pROSiL::process (float** channels, int numFrames)
{
    // The size check comes first, so an empty block succeeds even with null channel arrays, while
    // an oversized block fails before any pointer is read.
    if (numFrames < 0 || numFrames > maximumNumberOfInputFrames)
        return invalidArgument;

    if (numFrames == 0)
        return success;

    if (channels == nullptr)
        return invalidArgument;

    // Every channel is checked before any work, so a bad array leaves the accumulator untouched.
    for (int c = 0; c < downmix.getNumChannels(); ++c)
        if (channels[c] == nullptr)
            return invalidArgument;

    downmix.process (channels, numFrames, monoBuffer.data);
    accumulator.process (Vector<float>::Section (monoBuffer.data, numFrames));
    return success;
}

pROSiLResultIf& pROSiL::getResult (pROSiLResultIf& result, int templateIndex, int* status)
{
    if (templateIndex != 0 && templateIndex != 1)
    {
        if (status != nullptr)
            *status = invalidArgument;

        return result;
    }

    const float tuning = accumulator.getChroma (chroma);

    // The result stays in a unique_ptr while it is filled, so if reserve or match throws, the
    // partial result is freed and the holder keeps its previous one.
    std::unique_ptr<KeyResult> keyResult (new KeyResult());
    keyResult->tuningFrequency = tuning;
    keyResult->keys.reserve ((size_t) dictionary.getNumKeys());
    dictionary.match (keyResult->keys, chroma, templateIndex);

    result.setResult (keyResult.release());

    if (status != nullptr)
        *status = success;

    return result;
}

float pROSiL::scoreKeys (Vector<float>& fullScores, Vector<float>& scaleScores)
{
    // One chroma feeds both templates, so the two score sets describe the same analysed audio.
    const float tuning = accumulator.getChroma (chroma);
    dictionary.score (chroma, 1, fullScores);
    dictionary.score (chroma, 0, scaleScores);
    return tuning;
}

void pROSiL::reset()
{
    // Only the accumulator is cleared; Downmix holds nothing but its channel count.
    accumulator.reset();
}
