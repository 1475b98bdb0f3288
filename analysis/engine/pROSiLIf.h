#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

/*  The key-detection engine's public interface.

    An engine is made for one sample rate and channel count with pROSiLIf::create, fed blocks of at
    most getMaximumNumberOfInputFrames() frames with process, asked at any time for the tuning and
    the 24 ranked keys with getResult, cleared with reset and released with pROSiLIf::destroy.

    Threads: an engine has no locks; one engine must be used by one thread at a time. process
    never allocates and never throws, so it may run on the audio thread. getResult allocates the
    result records (and may throw std::bad_alloc).

    The records below are allocated through the DSP library's aligned hooks (tvlfAllocate and
    tvlfFree), so the default deleters of std::unique_ptr release them correctly.
*/

/** A key: tonic pitch class 0 (C) to 11 (B) and a minor flag (0 major, 1 minor). */
struct KeyId
{
    int tonic = 0;
    int minor = 0;

    KeyId() = default;
    KeyId (int tonicIndex, int isMinor) : tonic (tonicIndex), minor (isMinor) {}

    /** The key text, e.g. "C:maj", "Eb:min". */
    std::string toString() const;

    static void* operator new (std::size_t size);
    static void operator delete (void* p) noexcept;
};

/** One ranked key and its score (the scores of one list are >= 0 and sum to 1). */
class KeyCandidate
{
public:
    KeyCandidate (std::unique_ptr<KeyId> keyToOwn, float scoreValue)
        : key (std::move (keyToOwn)), score (scoreValue) {}

    /** A new copy of the candidate's key (never null). */
    std::unique_ptr<KeyId> getKey() const;
    float getScore() const noexcept       { return score; }

    static void* operator new (std::size_t size);
    static void operator delete (void* p) noexcept;

    std::unique_ptr<KeyId> key;
    float score = 0.0f;
};

using KeyCandidateList = std::vector<std::unique_ptr<KeyCandidate>>;

/** The engine's answer: the tuning in Hz and all 24 keys, best first. */
struct KeyResult
{
    float tuningFrequency = 440.0f;
    KeyCandidateList keys;

    static void* operator new (std::size_t size);
    static void operator delete (void* p) noexcept;
};

/** The caller-owned holder of one KeyResult. Empty until pROSiLIf::getResult fills it. */
class pROSiLResultIf
{
public:
    pROSiLResultIf() = default;
    virtual ~pROSiLResultIf();

    pROSiLResultIf (const pROSiLResultIf&) = delete;
    pROSiLResultIf& operator= (const pROSiLResultIf&) = delete;

    /** The tuning in Hz; 0 when the holder is empty. */
    float getTuningFrequency() const;

    /** A deep copy of the ranked list, best first; empty when the holder is empty. */
    KeyCandidateList getKeys() const;

    bool hasResult() const noexcept     { return result != nullptr; }

    /** Takes ownership of a new result, releasing whatever was held before. */
    void setResult (KeyResult* newResult);

private:
    KeyResult* result = nullptr;
};

/** The key-detection engine. */
class pROSiLIf
{
public:
    enum ResultCode
    {
        success         = 0,
        outOfMemory     = 1,
        invalidArgument = 2
    };

    /** Builds an engine. sampleRate must be finite and within 1000 to 1000000 Hz, numChannels
        within 1 to 64. Returns success with instance set, or outOfMemory / invalidArgument with
        instance unchanged and nothing leaked. Any thread.
    */
    static int create (pROSiLIf*& instance, float sampleRate, int numChannels);

    /** Deletes the engine (when not null) and sets instance to null. */
    static void destroy (pROSiLIf*& instance);

    /** The largest block process accepts: 16384 frames. */
    virtual int getMaximumNumberOfInputFrames() = 0;

    /** Analyses numFrames frames of the channel arrays (as many as given to create).
        Returns invalidArgument and does nothing when numFrames is outside 0 to 16384, or when
        frames are given with a null channel array; otherwise success. Never allocates.
    */
    virtual int process (float** channels, int numFrames) = 0;

    /** Scores the audio analysed since creation or the last reset against template 0 (profile
        without non-scale degrees) or 1 (full profile) and stores a new KeyResult into result,
        which owns it (its previous result is released). A template index other than 0 or 1 leaves
        the holder unchanged and sets *status to invalidArgument; otherwise *status is success.
        The analysis is not changed. Returns result.
    */
    virtual pROSiLResultIf& getResult (pROSiLResultIf& result, int templateIndex, int* status = nullptr) = 0;

    /** Clears the accumulated analysis; the sample stream itself continues seamlessly. */
    virtual void reset() = 0;

    virtual ~pROSiLIf() = default;

protected:
    pROSiLIf() = default;
};

/** "C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B"; any other value gives "B". */
std::string keyTonicName (int tonic);

/** The key text of a key, e.g. "Db:min"; "" for null. */
std::string keyIdToString (const std::unique_ptr<KeyId>& key);
