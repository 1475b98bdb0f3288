#pragma once

#include <array>

#include "music_theory/Key.h"
#include "music_theory/KeyHelpers.h"

/** One detected key and the engine's score for it (0 to 1). */
struct KeyEstimate
{
    /** Defaults to the no-key value. */
    tavrel::MusicTheory::Key key = tavrel::MusicTheory::noKey();
    float score = 0.0f;

    bool operator== (const KeyEstimate& other) const    { return key == other.key && score == other.score; }
    bool operator!= (const KeyEstimate& other) const    { return ! operator== (other); }
};

/**
    One analysis state: the detected tuning and the best three keys of each of the engine's two key
    templates, best first. Copied by value between threads (under the analysis node's result lock)
    and into the views. The default value (tuning 0, default estimates) means "no result yet".
*/
struct AnalysisResult
{
    /** The detected concert pitch in Hz; 0 when there is no result. */
    float tuningFrequency = 0.0f;

    /** Template 1, the full key profile: the list the pages show. */
    std::array<KeyEstimate, 3> fullProfileKeys;

    /** Template 0, the profile without non-scale degrees. */
    std::array<KeyEstimate, 3> scaleProfileKeys;

    bool operator== (const AnalysisResult& other) const
    {
        return tuningFrequency == other.tuningFrequency
            && fullProfileKeys == other.fullProfileKeys
            && scaleProfileKeys == other.scaleProfileKeys;
    }

    bool operator!= (const AnalysisResult& other) const  { return ! operator== (other); }
};

/** True when the three fullProfileKeys scores, summed in float in list order, are 0.25 or less:
    too little evidence for a key (near silence gives about 1/12 for each). Any thread. */
inline bool isWeakResult (const AnalysisResult& result)
{
    // Summed in float and in order: twelve equal minor keys after silence score 1/12 each, and
    // only the float sum of three of them lands on 0.25 exactly.
    float sum = 0.0f;

    for (const auto& estimate : result.fullProfileKeys)
        sum += estimate.score;

    return sum <= 0.25f;
}
