#pragma once

#include "analysis/engine/EngineOps.h"
#include "analysis/engine/pROSiLIf.h"
#include "music_theory/Key.h"

#include <array>
#include <vector>

/*  A pair of 12-entry key profiles (major, minor), indexed by semitones above the tonic. */
struct KeyProfile
{
    KeyProfile();
    KeyProfile (const float (&majorValues)[12], const float (&minorValues)[12]);

    /** In place on both halves: P'[n] = P[n] + sum over k of kernel[k] * P[(n - k) mod 12], where
        the harmonic kernel credits a pitch class with its octaves, fifths and major third.
    */
    void addHarmonics();

    Vector<float> major;
    Vector<float> minor;
};

/** The Krumhansl-Kessler probe-tone profiles (read by template 1). */
const KeyProfile& keyProfileKrumhansl();

/** The same profiles with the non-scale degrees set to 0 (read by template 0). */
const KeyProfile& keyProfileKrumhanslInScale();

/** The 12-entry harmonic kernel used by KeyProfile::addHarmonics. */
std::array<float, 12> makeHarmonicKernel();

/*  A key with its two templates: the key profile with harmonics added, rotated onto the tonic and
    normalised to a sum of absolute values of 1. Template 0 comes from the in-scale profile,
    template 1 from the full profile.
*/
class Key : public tavrel::MusicTheory::Key
{
public:
    Key (const tavrel::MusicTheory::PitchClass& tonic, const tavrel::MusicTheory::Key::Quality& quality);
    ~Key() override = default;

    Key (const Key&) = default;
    Key& operator= (const Key&) = default;

    /** (1 - |chroma - template|)^2 plus the tonic triad's weighted chroma (root 0.75, third and
        fifth 0.5). chroma holds 12 values normalised by the caller; templateIndex must be 0 or 1.
    */
    float similarity (const Vector<float>& chroma, int templateIndex) const;

    const Vector<float>& getTemplate (int templateIndex) const   { return templates[templateIndex]; }

    bool isMajor() const;

    Vector<float> templates[2];

private:
    std::array<int, 3> triad {};    // semitone indexes of root, third and fifth
};

/*  The 24 keys (majors on C, Db, ..., B, then minors on the same tonics) and their scoring.
    Everything that does not depend on the chroma is computed in the constructor.
    Not thread-safe (score works in scratch storage made with the dictionary): score and
    blendRelatedKeys with 24 scores allocate nothing; match allocates its candidates.
*/
class KeyDictionary
{
public:
    KeyDictionary();
    virtual ~KeyDictionary() = default;

    int getNumKeys() const noexcept         { return (int) keys.size(); }
    Key getKey (int index) const            { return keys[(size_t) index]; }

    /** The tonic and mode of key index (0 to 23), as match reports them. */
    const KeyId& getKeyId (int index) const noexcept    { return ids[(size_t) index]; }

    /** Fills scores (24 entries, dictionary order, summing to 1) for a chroma. templateIndex 0 or 1. */
    void score (const Vector<float>& chroma, int templateIndex, Vector<float>& scores) const;

    /** Blends each key's score with those of its dominant, subdominant and relative keys, in place.
        scores holds the 24 entries in dictionary order; a vector of any other size is left as it is. */
    void blendRelatedKeys (Vector<float>& scores) const;

    /** Appends the 24 candidates ranked by descending score; equal scores keep dictionary order. */
    void match (KeyCandidateList& out, const Vector<float>& chroma, int templateIndex) const;

    /** The dictionary index of the dominant, subdominant and relative keys of key i. */
    const std::array<int, 3>& getRelatedKeys (int index) const  { return related[(size_t) index]; }

private:
    std::vector<Key> keys;
    std::vector<std::array<int, 3>> related;
    std::vector<KeyId> ids;
    mutable Vector<float> chromaScratch;        // 12 values
    mutable Vector<float> blendedScratch;       // one per key
};
