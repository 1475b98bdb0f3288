/*
 * Builds a dictionary of 24 keys: 12 major, then 12 minor, with flat-spelled tonics. Each key
 * holds two 12-bin templates, made from the in-scale or the full profile with harmonics added,
 * rotated to the tonic and scaled to a magnitude sum of 1, and it also holds its triad's
 * semitones. score normalises a chroma and rates it against every key. It then blends each rating
 * with those of the dominant, subdominant and relative keys, shifts the ratings, sharpens them and
 * normalises them into a distribution. match appends one candidate per key and orders the new
 * entries by score.
 */
#include "analysis/engine/KeyDictionary.h"

#include <cmath>

namespace mt = tavrel::MusicTheory;

namespace
{
    int semitonesOf (const mt::PitchClass& pc)
    {
        return pc.getNumSemitones();
    }

    int dictionaryIndex (const mt::Key& key)
    {
        // Major keys take indexes 0 to 11 and minor keys 12 to 23 by tonic semitone, so a minor
        // key whose tonic has 9 semitones lands at 21.
        return (key.getQuality() == mt::Key::Quality::major ? 0 : 12) + semitonesOf (key.getTonic());
    }

    const mt::PitchClass& flatSpelledPitchClass (int index)
    {
        // Position i holds the pitch class i semitones above C, with every black key spelled flat.
        static const mt::PitchClass* const table[12] = {
            &mt::PitchClass::C, &mt::PitchClass::Dflat, &mt::PitchClass::D, &mt::PitchClass::Eflat,
            &mt::PitchClass::E, &mt::PitchClass::F, &mt::PitchClass::Gflat, &mt::PitchClass::G,
            &mt::PitchClass::Aflat, &mt::PitchClass::A, &mt::PitchClass::Bflat, &mt::PitchClass::B
        };

        return *table[index];
    }
}

//==============================================================================
KeyProfile::KeyProfile()
    : major (12), minor (12)
{
}

KeyProfile::KeyProfile (const float (&majorValues)[12], const float (&minorValues)[12])
    : major (12), minor (12)
{
    for (int i = 0; i < 12; ++i)
    {
        major.data[i] = majorValues[i];
        minor.data[i] = minorValues[i];
    }
}

// The additions leave 1.75 at unison, 1/3 + 1/6 = 0.5 at the perfect fifth, 0.2 at the major third
// and 0 everywhere else.
std::array<float, 12> makeHarmonicKernel()
{
    std::array<float, 12> kernel {};
    const int unison = mt::Interval::unison.getNumSemitones();
    const int fifth = mt::Interval::perfectFifth.getNumSemitones();
    const int third = mt::Interval::majorThird.getNumSemitones();

    kernel[(size_t) unison] += 1.0f;
    kernel[(size_t) unison] += 0.5f;
    kernel[(size_t) fifth] += 1.0f / 3.0f;
    kernel[(size_t) unison] += 0.25f;
    kernel[(size_t) third] += 0.2f;
    kernel[(size_t) fifth] += 1.0f / 6.0f;
    return kernel;
}

void KeyProfile::addHarmonics()
{
    const auto kernel = makeHarmonicKernel();

    for (Vector<float>* half : { &major, &minor })
    {
        // A copy is needed because half is overwritten as n advances, and later bins must still
        // read the original values.
        const Vector<float> before (*half);

        for (int n = 0; n < 12; ++n)
        {
            float value = before.data[n];

            for (int k = 0; k < 12; ++k)
                value += kernel[(size_t) k] * before.data[(n - k + 12) % 12];

            half->data[n] = value;
        }
    }
}

const KeyProfile& keyProfileKrumhansl()
{
    // Values are indexed by semitones above the tonic.
    static const float majorValues[12] = { 6.35f, 2.23f, 3.48f, 2.33f, 4.38f, 4.09f, 2.52f, 5.19f, 2.39f, 3.66f, 2.29f, 2.88f };
    static const float minorValues[12] = { 6.33f, 2.68f, 3.52f, 5.38f, 2.60f, 3.53f, 2.54f, 4.75f, 3.98f, 2.69f, 3.34f, 3.17f };
    static const KeyProfile profile (majorValues, minorValues);
    return profile;
}

const KeyProfile& keyProfileKrumhanslInScale()
{
    // These are the same values with the degrees outside each scale set to 0.
    static const float majorValues[12] = { 6.35f, 0.0f, 3.48f, 0.0f, 4.38f, 4.09f, 0.0f, 5.19f, 0.0f, 3.66f, 0.0f, 2.88f };
    static const float minorValues[12] = { 6.33f, 0.0f, 3.52f, 5.38f, 0.0f, 3.53f, 0.0f, 4.75f, 3.98f, 0.0f, 3.34f, 3.17f };
    static const KeyProfile profile (majorValues, minorValues);
    return profile;
}

//==============================================================================
Key::Key (const mt::PitchClass& tonic, const mt::Key::Quality& quality)
    : mt::Key (tonic, quality)
{
    tvlfSetCpuLevel (-1);

    const bool major = isMajor();
    const int shift = semitonesOf (getTonic());

    for (int t = 0; t < 2; ++t)
    {
        // A local copy keeps addHarmonics from altering the shared static profiles; t = 0 uses the
        // in-scale profile and t = 1 the full one.
        KeyProfile profile (t == 0 ? keyProfileKrumhanslInScale() : keyProfileKrumhansl());
        profile.addHarmonics();
        const Vector<float>& half = major ? profile.major : profile.minor;

        templates[t] = Vector<float> (12);

        for (int k = 0; k < 12; ++k)
            templates[t].data[k] = half.data[((k - shift) % 12 + 12) % 12];

        // The profiles are positive, so the sum is non-zero, and the template ends up on the same
        // scale as a chroma normalised to a magnitude sum of 1.
        vecMulConst (templates[t].data, 1.0f / eops::absoluteSum (templates[t]), 12);
    }

    const mt::Chord chord (getTonic(), major ? mt::Chord::Type::major : mt::Chord::Type::minor);

    // The triad's semitones serve as chroma indexes in similarity.
    for (int i = 0; i < 3; ++i)
        triad[(size_t) i] = semitonesOf (chord.getPitchClass (i));
}

bool Key::isMajor() const
{
    return getQuality() == mt::Key::Quality::major;
}

// The result is the weighted chroma at the triad plus (1 − d)², where d is the Euclidean distance
// to the template; at d = 0 that term is 1 and at d = 1 it is 0. chroma must hold at least 12
// values, and templateIndex must be 0 or 1.
float Key::similarity (const Vector<float>& chroma, int templateIndex) const
{
    const Vector<float>& t = templates[templateIndex];
    float difference[12];

    for (int i = 0; i < 12; ++i)
        difference[i] = chroma.data[i];

    vecSub (difference, t.data, 12);
    float squaredDistance = 0.0f;
    vecDot (difference, difference, &squaredDistance, 12);
    const float distance = std::sqrt (squaredDistance);
    const float distanceTerm = (1.0f - distance) * (1.0f - distance);

    float triadTerm = 0.0f;
    triadTerm += 0.75f * chroma.data[triad[0]];
    triadTerm += 0.5f * chroma.data[triad[1]];
    triadTerm += 0.5f * chroma.data[triad[2]];

    return triadTerm + distanceTerm;
}

//==============================================================================
KeyDictionary::KeyDictionary()
    : chromaScratch (12)
{
    keys.reserve (24);

    // This order gives keys[i] the index that dictionaryIndex computes: the major key with tonic i
    // for i < 12, and the minor key with tonic i − 12 above that.
    for (const auto* quality : { &mt::Key::Quality::major, &mt::Key::Quality::minor })
        for (int i = 0; i < 12; ++i)
            keys.emplace_back (flatSpelledPitchClass (i), *quality);

    related.reserve (keys.size());
    ids.reserve (keys.size());

    for (const auto& key : keys)
    {
        const mt::Key dominant (key.getTonic() + mt::Interval::perfectFifth, key.getQuality());
        const mt::Key subdominant (key.getTonic() - mt::Interval::perfectFifth, key.getQuality());
        // Each entry holds the dictionary indexes of the dominant, the subdominant and the
        // relative key, in that order.
        related.push_back ({ dictionaryIndex (dominant), dictionaryIndex (subdominant), dictionaryIndex (key.getRelativeKey()) });

        // Unspelled tonics fall back to 11, as B does.
        int tonic = 11;

        // Only indexes 0 to 10 are tried, because 11 is the fallback value.
        for (int i = 0; i < 11; ++i)
        {
            if (key.getTonic().isEnharmonicTo (flatSpelledPitchClass (i)))
            {
                tonic = i;
                break;
            }
        }

        ids.emplace_back (tonic, key.isMajor() ? 0 : 1);
    }

    blendedScratch = Vector<float> (getNumKeys());
}

void KeyDictionary::blendRelatedKeys (Vector<float>& scores) const
{
    // The related keys are dictionary indexes: only a full list of scores holds them all.
    if (scores.size != getNumKeys())
        return;

    // Dividing by the magnitude sum 1.25 gives weights of 0.8, 0.08, 0.08 and 0.04.
    float weights[4] = { 1.0f, 0.1f, 0.1f, 0.05f };
    float weightSum = 0.0f;

    for (float w : weights)
        weightSum += std::fabs (w);

    for (float& w : weights)
        w *= 1.0f / weightSum;

    // Same size as the scores: the copy overwrites the scratch in place.
    auto& previous = blendedScratch;
    // previous keeps the unblended scores, because every entry reads up to three others while
    // scores is being rewritten.
    previous = scores;
    vecZero (scores.data, scores.size);

    for (size_t i = 0; i < related.size(); ++i)
    {
        float value = previous.data[i] * weights[0];
        value += previous.data[related[i][0]] * weights[1];
        value += previous.data[related[i][1]] * weights[2];
        value += previous.data[related[i][2]] * weights[3];
        scores.data[i] = value;
    }
}

void KeyDictionary::score (const Vector<float>& chroma, int templateIndex, Vector<float>& scores) const
{
    // This const method writes a member scratch buffer, so calls must not overlap.
    auto& c = chromaScratch;
    vecZero (c.data, 12);

    // A chroma shorter than 12 is padded with zeros, and a longer one is cut to 12.
    for (int i = 0; i < std::min (12, chroma.size); ++i)
        c.data[i] = chroma.data[i];

    eops::normaliseUnlessZero (c);

    const int n = getNumKeys();

    if (scores.size != n)
        scores = Vector<float> (n);

    for (int i = 0; i < n; ++i)
        scores.data[i] = keys[(size_t) i].similarity (c, templateIndex);

    blendRelatedKeys (scores);

    float minimum = 0.0f;
    int minimumIndex = 0;

    // The smallest score is moved to 0; with n = 0 the minimum stays 0.
    if (n > 0)
        vecMinIndex (scores.data, &minimum, &minimumIndex, n);

    vecAddConst (scores.data, -minimum, n);

    // Three squarings raise each score to the eighth power, so shifted scores 0.5 and 0.25 become
    // 0.0039 and 0.0000153, and a ratio of 2 grows to 256.
    for (int i = 0; i < 3; ++i)
        vecMul (scores.data, scores.data, n);

    const float total = eops::absoluteSum (scores);

    // Equal scores (or a sum that is not usable) leave nothing to rank: share evenly.
    if (! (total > 0.0f) || ! std::isfinite (total))
    {
        for (int i = 0; i < n; ++i)
            scores.data[i] = 1.0f / (float) n;

        return;
    }

    vecMulConst (scores.data, 1.0f / total, n);
}

void KeyDictionary::match (KeyCandidateList& out, const Vector<float>& chroma, int templateIndex) const
{
    Vector<float> scores (getNumKeys());
    score (chroma, templateIndex, scores);

    // Entries already in out are kept in place; only the ones appended from first onward are
    // sorted.
    const size_t first = out.size();

    for (int i = 0; i < getNumKeys(); ++i)
        out.push_back (std::make_unique<KeyCandidate> (std::make_unique<KeyId> (ids[(size_t) i]), scores.data[i]));

    // Insertion sort: an entry moves only past strictly smaller scores, so ties keep their order.
    for (size_t i = first + 1; i < out.size(); ++i)
    {
        auto moving = std::move (out[i]);
        size_t j = i;

        // The strict comparison orders scores from highest to lowest and keeps dictionary order
        // among equal scores.
        while (j > first && out[j - 1]->score < moving->score)
        {
            out[j] = std::move (out[j - 1]);
            --j;
        }

        out[j] = std::move (moving);
    }
}
