/*
 * Checks the 24-entry key dictionary: 12 majors then 12 minors, tonic equal to the index mod 12,
 * with per-key templates, a harmonic kernel, related-key blending, and match/score ranking. The
 * helpers build binary chroma vectors and Euclidean norms. Ranked scores are checked to act as a
 * distribution: non-negative, in descending order, summing to 1. Edge inputs (a zero chroma, a NaN
 * chroma, vectors of the wrong length) and transposition are also covered, along with the text
 * forms of tonics and keys.
 */
#include "analysis/engine/KeyDictionary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <string>

namespace mt = tavrel::MusicTheory;

namespace
{
    // Sets 1.0 at each listed pitch class and leaves the rest as Vector<float>(12) starts, which
    // these tests take to be zero; a repeated class just sets the same bin again.
    Vector<float> chromaOf (std::initializer_list<int> pitchClasses)
    {
        Vector<float> chroma (12);

        for (int pc : pitchClasses)
            chroma[pc] = 1.0f;

        return chroma;
    }

    // Euclidean (L2) norm, summed in float in element order.
    float norm (const Vector<float>& v)
    {
        float s = 0.0f;

        for (float x : v)
            s += x * x;

        return std::sqrt (s);
    }
}

TEST (KeyTemplates, ValuesAndNorms)
{
    const KeyDictionary dictionary;
    ASSERT_EQ (dictionary.getNumKeys(), 24);

    const auto cMajor = dictionary.getKey (0);
    const auto& t1 = cMajor.getTemplate (1);
    // In template 1 of C major the tonic (0) is the largest entry and the fifth (7) the second
    // largest; the loop below checks that ordering against every other degree.
    EXPECT_NEAR (t1[0], 0.1386f, 1.0e-4f);
    EXPECT_NEAR (t1[7], 0.1242f, 1.0e-4f);

    for (int i = 1; i < 12; ++i)
    {
        EXPECT_LT (t1[i], t1[0]) << i;

        if (i != 7)
        {
            EXPECT_LT (t1[i], t1[7]) << i;
        }
    }

    const auto cMinor = dictionary.getKey (12);
    const auto& t0 = cMinor.getTemplate (0);

    for (int i = 0; i < 12; ++i)
    {
        // In template 0 of C minor only pitch class 1 is exactly zero; every other degree has some
        // weight.
        if (i == 1)
            EXPECT_EQ (t0[i], 0.0f);
        else
            EXPECT_GT (t0[i], 0.0f) << i;
    }

    // max_element returns the first maximum, so this passes as long as the tonic holds the largest
    // value, even if a later entry ties it.
    EXPECT_EQ (std::max_element (t0.begin(), t0.end()) - t0.begin(), 0);

    // Every template sums to 1, and its norm depends only on the quality.
    struct Case { int templateIndex; float majorNorm, minorNorm; };

    // The expected norm depends on template index and quality only: for example template 0 gives
    // 0.3712 for every major (keys 0..11) and 0.3474 for every minor.
    for (const auto& c : { Case { 0, 0.3712f, 0.3474f }, Case { 1, 0.3031f, 0.2988f } })
    {
        for (int k = 0; k < 24; ++k)
        {
            const auto key = dictionary.getKey (k);
            const auto& t = key.getTemplate (c.templateIndex);
            EXPECT_NEAR (eops::sum (t), 1.0f, 1.0e-6f);
            EXPECT_NEAR (norm (t), k < 12 ? c.majorNorm : c.minorNorm, 1.0e-4f) << k;
        }
    }

    // A key's template is C's rotated onto its tonic.
    const auto aMinorKey = dictionary.getKey (21);
    const auto& aMinor = aMinorKey.getTemplate (1);
    const auto& cMinorT1 = cMinor.getTemplate (1);

    // A minor is key 21 = 12 + 9, so its entry at (i + 9) % 12 must equal C minor's at i; for
    // example A minor's slot 9 equals C minor's tonic slot 0.
    for (int i = 0; i < 12; ++i)
        EXPECT_FLOAT_EQ (aMinor[(i + 9) % 12], cMinorT1[i]);
}

TEST (KeyTemplates, HarmonicKernel)
{
    const auto kernel = makeHarmonicKernel();
    // The three checked entries already add up to 2.45, the whole kernel total checked below.
    EXPECT_FLOAT_EQ (kernel[0], 1.75f);
    EXPECT_FLOAT_EQ (kernel[7], 0.5f);
    EXPECT_FLOAT_EQ (kernel[4], 0.2f);
    EXPECT_FLOAT_EQ (std::accumulate (kernel.begin(), kernel.end(), 0.0f), 2.45f);

    // A single degree spreads onto itself (2.75 in all), its fifth and its major third.
    const float unit[12] = { 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
    // Major and minor profiles start from the same unit impulse at degree 0.
    KeyProfile profile (unit, unit);
    profile.addHarmonics();
    // 2.75 is the original 1 plus the kernel's 1.75 at distance 0; the minor profile spreads the
    // same way, so its sum is 1 + 2.45 = 3.45.
    EXPECT_FLOAT_EQ (profile.major[0], 2.75f);
    EXPECT_FLOAT_EQ (profile.major[7], 0.5f);
    EXPECT_FLOAT_EQ (profile.major[4], 0.2f);
    EXPECT_FLOAT_EQ (eops::sum (profile.minor), 3.45f);
}

TEST (KeyDictionary, OrderAndRelatedKeys)
{
    const KeyDictionary dictionary;

    for (int i = 0; i < 24; ++i)
    {
        const auto key = dictionary.getKey (i);
        // Dictionary order: indices 0..11 are majors with tonics C..B and 12..23 are minors with
        // the same tonics, so key 22 is 12 + 10, Bb minor.
        EXPECT_EQ (key.getTonic().getNumSemitones(), i % 12);
        EXPECT_EQ (key.isMajor(), i < 12);
    }

    EXPECT_EQ (dictionary.getKey (1).getName(), "Db:maj");
    EXPECT_EQ (dictionary.getKey (22).getName(), "Bb:min");

    struct Case { int key, dominant, subdominant, relative; };

    // related holds dominant, subdominant and relative in that order. C major (0) gives G major 7,
    // F major 5 and A minor 21; Gb major (6) gives Db major 1, B major 11 and Eb minor 15; F#
    // minor (18) gives C# minor 13, B minor 23 and A major 9.
    for (const auto& c : { Case { 0, 7, 5, 21 }, Case { 21, 16, 14, 0 }, Case { 6, 1, 11, 15 }, Case { 18, 13, 23, 9 } })
    {
        const auto& related = dictionary.getRelatedKeys (c.key);
        EXPECT_EQ (related[0], c.dominant) << c.key;
        EXPECT_EQ (related[1], c.subdominant) << c.key;
        EXPECT_EQ (related[2], c.relative) << c.key;
    }
}

TEST (KeyDictionary, BlendWeights)
{
    const KeyDictionary dictionary;
    Vector<float> scores (24);
    scores[0] = 1.0f;   // C:maj alone
    dictionary.blendRelatedKeys (scores);

    // A lone 1 on C major keeps 0.8 and spreads 0.08 + 0.08 + 0.04 to the keys that name it as
    // dominant, subdominant or relative, so 0.8 + 0.2 = 1 and the total is preserved.
    EXPECT_FLOAT_EQ (scores[0], 0.8f);
    EXPECT_FLOAT_EQ (scores[5], 0.08f);    // F:maj has C:maj as its dominant
    EXPECT_FLOAT_EQ (scores[7], 0.08f);    // G:maj has it as its subdominant
    EXPECT_FLOAT_EQ (scores[21], 0.04f);   // A:min has it as its relative
    EXPECT_NEAR (eops::sum (scores), 1.0f, 1.0e-6f);

    // Blending is defined on the 24 dictionary entries only; a vector of another size is left as it
    // is rather than read past its end for the related keys.
    for (int size : { 0, 12, 23, 25 })
    {
        // Sizes 0, 12, 23 and 25 sit on either side of 24; the values 1..size make any change
        // visible.
        Vector<float> other (size);

        for (int i = 0; i < size; ++i)
            other[i] = (float) (i + 1);

        dictionary.blendRelatedKeys (other);

        for (int i = 0; i < size; ++i)
            EXPECT_EQ (other[i], (float) (i + 1)) << size << ", " << i;
    }
}

TEST (KeyDictionary, ScoresOfTriads)
{
    const KeyDictionary dictionary;

    struct Case
    {
        std::initializer_list<int> chroma;
        int templateIndex;
        const char* first;
        float firstScore;
        const char* second;
    };

    // Each case gives the expected top key, its approximate score and the runner-up; a C major
    // triad ranks C major over E minor, and a lone C still favours C major over C minor.
    const Case cases[] = {
        { { 0, 4, 7 }, 0, "C:maj", 0.839f, "E:min" },
        { { 0, 4, 7 }, 1, "C:maj", 0.843f, "E:min" },
        { { 9, 0, 4 }, 0, "A:min", 0.803f, "C:maj" },
        { { 9, 0, 4 }, 1, "A:min", 0.823f, "C:maj" },
        { { 0 }, 0, "C:maj", 0.513f, "C:min" },
        { { 0 }, 1, "C:maj", 0.510f, "C:min" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.first) + " template " + std::to_string (c.templateIndex));
        KeyCandidateList ranked;
        // match is expected to fill ranked with all 24 candidates, sorted by descending score.
        dictionary.match (ranked, chromaOf (c.chroma), c.templateIndex);

        ASSERT_EQ (ranked.size(), 24u);
        EXPECT_EQ (keyIdToString (ranked[0]->key), c.first);
        EXPECT_NEAR (ranked[0]->getScore(), c.firstScore, 0.002f);
        EXPECT_EQ (keyIdToString (ranked[1]->key), c.second);

        float total = 0.0f;

        for (size_t i = 0; i < ranked.size(); ++i)
        {
            EXPECT_GE (ranked[i]->getScore(), 0.0f);
            total += ranked[i]->getScore();

            if (i > 0)
            {
                EXPECT_LE (ranked[i]->getScore(), ranked[i - 1]->getScore());
            }
        }

        EXPECT_NEAR (total, 1.0f, 1.0e-5f);
    }
}

TEST (KeyDictionary, ZeroChromaFavoursEveryMinorKeyEqually)
{
    const KeyDictionary dictionary;

    for (int t = 0; t < 2; ++t)
    {
        KeyCandidateList ranked;
        // With a zero chroma the twelve minors take the whole mass at 1/12 each, so they fill the
        // first twelve ranks.
        dictionary.match (ranked, Vector<float> (12), t);

        for (int i = 0; i < 12; ++i)
        {
            EXPECT_EQ (ranked[(size_t) i]->key->minor, 1);
            EXPECT_NEAR (ranked[(size_t) i]->getScore(), 1.0f / 12.0f, 1.0e-5f);
            // The majors underflow to exactly 0 and keep dictionary order.
            EXPECT_EQ (keyIdToString (ranked[(size_t) (12 + i)]->key), keyTonicName (i) + ":maj");
            EXPECT_EQ (ranked[(size_t) (12 + i)]->getScore(), 0.0f);
        }
    }
}

TEST (KeyDictionary, TransposingTheChromaTransposesTheRanking)
{
    const KeyDictionary dictionary;
    // An uneven chroma, so that mapping a key to the wrong transposed key shows up as a score
    // mismatch.
    const float base[12] = { 0.3f, 0.02f, 0.15f, 0.01f, 0.2f, 0.12f, 0.03f, 0.25f, 0.02f, 0.1f, 0.04f, 0.09f };

    Vector<float> reference (12);
    std::copy (base, base + 12, reference.begin());
    Vector<float> referenceScores;
    dictionary.score (reference, 1, referenceScores);

    for (int shift = 1; shift < 12; ++shift)
    {
        Vector<float> shifted (12);

        for (int i = 0; i < 12; ++i)
            shifted[(i + shift) % 12] = base[i];

        Vector<float> scores;
        dictionary.score (shifted, 1, scores);

        for (int k = 0; k < 24; ++k)
        {
            // A shift keeps the quality and raises the tonic: with shift 2, key 21 (A minor) moves
            // to 12 + (9 + 2) % 12 = 23 (B minor).
            const int moved = (k / 12) * 12 + (k % 12 + shift) % 12;
            EXPECT_NEAR (scores[moved], referenceScores[k], 1.0e-5f) << shift << ", key " << k;
        }
    }
}

TEST (KeyDictionary, EqualScoresShareEvenly)
{
    // Nothing to rank (here: a chroma of NaNs, which the pipeline never delivers) shares evenly
    // instead of dividing by a zero or NaN sum.
    const KeyDictionary dictionary;
    Vector<float> nanChroma (12);

    for (auto& v : nanChroma)
        v = std::numeric_limits<float>::quiet_NaN();

    Vector<float> scores;
    dictionary.score (nanChroma, 0, scores);

    // All 24 scores come out equal at 1/24 rather than NaN.
    for (float s : scores)
        EXPECT_FLOAT_EQ (s, 1.0f / 24.0f);
}

TEST (KeyRecords, TextsAndCopies)
{
    // Tonic names use flats only.
    const char* names[] = { "C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B" };

    for (int i = 0; i < 12; ++i)
        EXPECT_EQ (keyTonicName (i), names[i]);

    // Tonics outside 0..11, here 12 and -1, both give "B".
    EXPECT_EQ (keyTonicName (12), "B");
    EXPECT_EQ (keyTonicName (-1), "B");
    EXPECT_EQ (KeyId (3, 1).toString(), "Eb:min");
    EXPECT_EQ (keyIdToString (std::make_unique<KeyId> (10, 0)), "Bb:maj");
    // A null KeyId pointer gives the empty string.
    EXPECT_EQ (keyIdToString (nullptr), "");

    const KeyCandidate candidate (std::make_unique<KeyId> (7, 0), 0.25f);
    // getKey returns a separate KeyId: changing the copy's tonic to 2 leaves the candidate's tonic
    // at 7.
    auto copy = candidate.getKey();
    copy->tonic = 2;
    EXPECT_EQ (candidate.key->tonic, 7);
    EXPECT_EQ (candidate.getScore(), 0.25f);
}
