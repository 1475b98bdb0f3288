/*
 * Checks tuning estimation from a 256-band spectrum with three bands per semitone, and
 * SimpleChroma, which folds those bands into 12 pitch classes under a tuning. The estimator is
 * driven by which of the three bands in each semitone carries energy. The chroma's band-to-class
 * table must come out the same whether it is built for a tuning or retuned later, and it falls
 * back to 440 Hz for non-finite or non-positive tunings. ComplexVector's resize and dot are
 * checked at the end.
 */
#include "analysis/engine/Pipeline.h"
#include "analysis/engine/TuningAndChroma.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <new>

namespace
{
    // Centre frequencies of all 256 bands.
    Vector<float> binFrequencies()
    {
        Vector<float> f (256);

        for (int i = 0; i < 256; ++i)
            f[i] = PipelineConstants::binFrequency (i);

        return f;
    }
}

TEST (TuningFrequencyEstimation, PhaseOfTheBinsGivesTheTuning)
{
    const TuningFrequencyEstimation estimator (PipelineConstants::minFrequency(), 3, 256);

    Vector<float> zeros (256);
    // A silent spectrum gives exactly 440 Hz.
    EXPECT_EQ (estimator.estimate (zeros), 440.0f);

    struct Case { int phase; float tuning; };

    for (const auto& c : { Case { 0, 440.0f }, Case { 1, 448.554f }, Case { 2, 431.609f } })
    {
        SCOPED_TRACE (c.phase);
        Vector<float> spectrum (256);

        // Energy only in bands of one index mod 3: phase 1 gives 440·2^(1/36) ≈ 448.55 Hz and
        // phase 2 gives 440·2^(−1/36) ≈ 431.61 Hz.
        for (int k = 0; 3 * k + c.phase < 256; k += 5)
            spectrum[3 * k + c.phase] = 1.0f + 0.1f * (float) k;

        EXPECT_NEAR (estimator.estimate (spectrum), c.tuning, 0.01f);
    }

    // Equal energy at 147 and 148 lands halfway between them, at 440·2^(1/72) ≈ 444.26 Hz.
    Vector<float> between (256);
    between[147] = 1.0f;
    between[148] = 1.0f;
    EXPECT_NEAR (estimator.estimate (between), 444.256f, 0.01f);
}

TEST (SimpleChroma, IndexTable)
{
    const auto frequencies = binFrequencies();

    struct Case { float tuning; int bin; int index; };

    // At 440 Hz bands 146–148 fold to A (9) and 149 to Bb (10), so 147 is the middle of its class;
    // band 0, 49 semitones below A4, folds to G# (8); at 428 and 452 Hz band 147 still folds to A.
    const Case cases[] = {
        { 440.0f, 146, 9 }, { 440.0f, 147, 9 }, { 440.0f, 148, 9 }, { 440.0f, 149, 10 },
        { 440.0f, 0, 8 }, { 440.0f, 255, 9 }, { 440.0f, 120, 0 },
        { 428.0f, 147, 9 }, { 452.0f, 147, 9 },
    };

    // A folding made for one tuning and retuned (as the accumulator's is for every query) folds
    // as one made for the new tuning.
    SimpleChroma retuned (frequencies, 400.0f);

    for (const auto& c : cases)
    {
        const SimpleChroma chroma (frequencies, c.tuning);
        retuned.setTuning (c.tuning);
        EXPECT_EQ (chroma.getChromaIndex (c.bin), c.index) << c.tuning << " Hz, bin " << c.bin;
        EXPECT_EQ (retuned.getChromaIndex (c.bin), c.index) << "retuned to " << c.tuning << " Hz, bin " << c.bin;
    }
}

TEST (SimpleChroma, FoldsBinsIntoPitchClasses)
{
    SimpleChroma chroma (binFrequencies(), 440.0f);
    Vector<float> spectrum (256);
    // A single band at A4 with value 2 shows up, unscaled, in class 9 only.
    spectrum[147] = 2.0f;
    EXPECT_EQ (chroma.process (spectrum), 0);

    Vector<float> out;
    EXPECT_EQ (chroma.getOutput (out), 0);
    ASSERT_EQ (out.size, 12);

    for (int i = 0; i < 12; ++i)
        EXPECT_EQ (out[i], i == 9 ? 2.0f : 0.0f) << i;
}

TEST (SimpleChroma, NonFiniteTuningFallsBackTo440)
{
    const auto frequencies = binFrequencies();
    const SimpleChroma reference (frequencies, 440.0f);

    SimpleChroma retuned (frequencies, 452.0f);

    // NaN, infinity, zero and a negative tuning all fold exactly as 440 Hz, both at construction
    // and through setTuning.
    for (float tuning : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 0.0f, -5.0f })
    {
        const SimpleChroma chroma (frequencies, tuning);
        retuned.setTuning (tuning);

        for (int i = 0; i < 256; ++i)
        {
            ASSERT_EQ (chroma.getChromaIndex (i), reference.getChromaIndex (i)) << tuning << ", bin " << i;
            ASSERT_EQ (retuned.getChromaIndex (i), reference.getChromaIndex (i)) << "retuned to " << tuning << ", bin " << i;
        }
    }
}

TEST (ComplexVector, ResizeAndDot)
{
    ComplexVector v;
    v.resize (3);
    EXPECT_EQ (v.getSize(), 3);
    *v.re (0) = 1.0f;
    *v.im (0) = 2.0f;
    *v.re (2) = 3.0f;
    *v.im (2) = -1.0f;

    Vector<float> x (5);
    x[0] = 2.0f;
    x[2] = 1.0f;
    x[4] = 100.0f;   // beyond the vector's size: not used

    float re = 0.0f, im = 0.0f;
    // dot uses only the vector's 3 entries: re = 1·2 + 3·1 = 5 and im = 2·2 + (−1)·1 = 3.
    v.dot (x, re, im);
    EXPECT_EQ (re, 5.0f);
    EXPECT_EQ (im, 3.0f);

    v.resize (0);
    v.dot (x, re, im);
    EXPECT_EQ (re, 0.0f);
    EXPECT_EQ (im, 0.0f);

    // A negative size throws bad_alloc.
    EXPECT_THROW (v.resize (-1), std::bad_alloc);
}
