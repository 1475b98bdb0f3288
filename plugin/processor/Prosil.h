#pragma once

#include <array>
#include <vector>

#include <juce_dsp/juce_dsp.h>

#include "analysis/dsp/Vector.h"
#include "analysis/engine/pROSiLIf.h"
#include "plugin/processor/AnalysisResult.h"

class pROSiL;

/**
    How an engine adapter makes and releases its engines: pROSiLIf::create and pROSiLIf::destroy,
    unless a test puts a stand-in engine in their place. Called on the message thread only (when an
    engine is prepared or replaced), never per block.
*/
struct EngineFactory
{
    int (*create) (pROSiLIf*& instance, float sampleRate, int numChannels) = &pROSiLIf::create;
    void (*destroy) (pROSiLIf*& instance) = &pROSiLIf::destroy;
};

/**
    The engine adapter: owns at most one pROSiLIf engine, feeds it every block it is given, and once
    more than 4 seconds of audio have passed since its last query asks the engine for template 1
    and then template 0 and keeps the tuning and the best three keys of each as its current result.

    Blocks of any length are fed to the engine in chunks of at most the engine's maximum input
    frame count. Without an engine (creation failed, or never prepared) every operation that would
    reach the engine does nothing. A query that fails (an engine error, an allocation failure, an
    unreadable key text) keeps the previous result.

    The real engine is queried through its own scoring (one chroma for both templates, keys taken
    from a table made when the engine is), which gives the same result as the text-based ranked
    lists of the public interface; a stand-in engine is queried through that interface.

    Not thread-safe: its owner serialises all calls (AnalysisProcessor's engine lock). Feeding
    and querying the real engine allocate nothing (a stand-in engine's ranked lists do).
*/
class Prosil : public juce::dsp::ProcessorBase
{
public:
    /** A channel count beyond this is refused (no engine). */
    static constexpr int maximumChannels = 64;

    explicit Prosil (EngineFactory factory = {});

    /** Destroys the engine through the factory. */
    ~Prosil() override;

    Prosil (const Prosil&) = delete;
    Prosil& operator= (const Prosil&) = delete;

    /** Makes an engine for the rate (Hz) and channel count, installs it and destroys the previous
        one. When creation fails the adapter is left with no engine. Message thread. */
    void prepareEngine (float sampleRate, int numChannels);

    /** Feeds the block to the engine, then queries it when more than 4 s have passed since the
        last query. Channels the engine expects beyond the buffer's are fed silence. */
    void analyseBlock (juce::AudioBuffer<float>& buffer);

    /** A block in parts, for blocks stored in a ring: feed each part with feedSamples (channels
        holds numChannels pointers to numFrames samples each), then call endBlock with the block's
        whole length, which counts it and queries when due. The same as analyseBlock on the whole. */
    void feedSamples (float* const* channels, int numChannels, int numFrames);
    void endBlock (int numFrames);

    /** Counts the successful queries and clearResult calls: the current result can only have
        changed when this has. */
    juce::uint32 getResultSerial() const noexcept               { return resultSerial; }

    /** A copy of the current result (default until the first successful query). */
    AnalysisResult getResult() const                             { return current; }

    /** The current result, without a copy. */
    const AnalysisResult& getCurrentResult() const noexcept      { return current; }

    /** Clears the engine's accumulated analysis (pROSiLIf::reset). */
    void resetEngine();

    /** Forgets the current result and restarts the 4-second count. */
    void clearResult();

    bool hasEngine() const noexcept                              { return engine != nullptr; }
    float getSampleRate() const noexcept                         { return sampleRate; }

    /** The audio fed since the last query, in samples. */
    juce::int64 getSamplesSinceQuery() const noexcept            { return samplesSinceQuery; }

    // juce::dsp::ProcessorBase; the plug-in itself uses the operations above.
    void prepare (const juce::dsp::ProcessSpec& spec) override;
    void process (const juce::dsp::ProcessContextReplacing<float>& context) override;
    void reset() override;

    /** The seconds of audio after which the engine is queried (strictly more than this). */
    static constexpr float queryIntervalSeconds = 4.0f;

    /** Queries the engine now and restarts the 4-second count; a failed query keeps the previous
        result. For an owner that has fed all it will (the end of a file). */
    void query();

private:
    void feedEngine (float* const* channels, int numBufferChannels, int numFrames);
    bool queryScores (AnalysisResult& fresh);
    bool queryRankedLists (AnalysisResult& fresh);

    static constexpr int numKeys = 24;

    EngineFactory factory;
    pROSiLIf* engine = nullptr;
    pROSiL* scoringEngine = nullptr;        // the engine, when it is the real one
    Vector<float> fullScores, scaleScores;
    std::vector<tavrel::MusicTheory::Key> dictionaryKeys;   // the engine's keys, in its order
    AnalysisResult current, queried;
    juce::uint32 resultSerial = 0;
    juce::int64 samplesSinceQuery = 0;
    float sampleRate = 0.0f;
    int numEngineChannels = 0;
    int maxFramesPerCall = 0;
    std::array<float*, maximumChannels> chunkPointers {};
    std::vector<float> silence;
};

/** Fills estimates from a ranked engine list: entry i (i < 3) becomes candidate i's key, parsed
    from its text, with its score. An empty list leaves all three as they were; entries beyond the
    list's length keep their values. May throw the music theory's exceptions on a bad key text.
    Any thread (it touches only its arguments). */
void toKeyEstimates (const KeyCandidateList& candidates, std::array<KeyEstimate, 3>& estimates);
