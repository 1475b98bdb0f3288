#pragma once

#include "analysis/engine/KeyDictionary.h"
#include "analysis/engine/Pipeline.h"
#include "analysis/engine/pROSiLIf.h"

/*  The one implementation of pROSiLIf. Made only by pROSiLIf::create, released only by
    pROSiLIf::destroy; its storage comes from the DSP library's hooks. One thread at a time.
*/
class pROSiL final : public pROSiLIf
{
public:
    /** Throws std::invalid_argument for numChannels <= 0 or sampleRate <= 0, std::bad_alloc when
        storage cannot be had. */
    pROSiL (float sampleRate, int numChannels);
    ~pROSiL() override = default;

    int getMaximumNumberOfInputFrames() override;
    int process (float** channels, int numFrames) override;
    pROSiLResultIf& getResult (pROSiLResultIf& result, int templateIndex, int* status = nullptr) override;
    void reset() override;

    /** Analysis and test access. */
    const ChromaAccumulator& getAccumulator() const noexcept    { return accumulator; }

    /** What getResult gives for both templates, from one chroma and without key records: returns
        the tuning in Hz and fills fullScores (template 1) and scaleScores (template 0) with the 24
        scores in dictionary order (getDictionary().getKeyId (i) is key i); getResult ranks the
        same scores best first, equal scores in dictionary order. Both vectors must hold 24 values.
        For the plug-in's periodic query, which may run on an audio thread: allocates nothing when
        both vectors already hold 24 values.
    */
    float scoreKeys (Vector<float>& fullScores, Vector<float>& scaleScores);

    const KeyDictionary& getDictionary() const noexcept         { return dictionary; }

    static void* operator new (std::size_t size);
    static void operator delete (void* p) noexcept;

private:
    static constexpr int maximumNumberOfInputFrames = 16384;

    Downmix downmix;
    Vector<float> monoBuffer;
    ChromaAccumulator accumulator;
    KeyDictionary dictionary;
    Vector<float> chroma;
};
