/*
 * Checks that every dispatch level fills its tables, then that each supported level's resampling,
 * butterfly, first-stage and split kernels give exactly the bits of scalar formulas written out in
 * the tests. The table test runs at every level, while the kernel tests loop only over
 * supportedLevels(). References come from direct loops, or from the generic level's butterflyStage
 * once that stage has been checked against its own formula. Results are compared with == or
 * memcmp, never a tolerance, so a kernel that sums in another order fails.
 */
#include "analysis/dsp/Dispatch.h"
#include "analysis/dsp/LevelKernels.h"

#include "DspTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <random>
#include <vector>

using dspTest::levelName;
using dspTest::randomFloats;
using dspTest::supportedLevels;

//==============================================================================
TEST (LevelTables, EveryLevelFillsEverySlot)
{
    // Checked at every level, whether or not this processor can run it: a table is complete data.
    for (int level : { tvlfLevelGeneric, tvlfLevelSSE2, tvlfLevelSSE3, tvlfLevelSSE42, tvlfLevelAVX })
    {
        // The table returned for a level must carry that level in its own level field.
        const TvlfDispatchTable& t = tvlfDispatchForLevel (level);
        EXPECT_EQ (t.level, level);

// Pairs each slot's name with whether its pointer is set, so a failure message names the empty
// slot.
#define TVLF_SLOT(name) { #name, t.name != nullptr }
        const struct { const char* name; bool filled; } slots[] = {
            TVLF_SLOT (vecAlloc), TVLF_SLOT (vecFree), TVLF_SLOT (vecZero), TVLF_SLOT (vecMaxIndex),
            TVLF_SLOT (vecMinIndex), TVLF_SLOT (vecMean), TVLF_SLOT (vecStdDev), TVLF_SLOT (vecRms),
            TVLF_SLOT (vecMaxEvery), TVLF_SLOT (vecAdd), TVLF_SLOT (vecAddConst), TVLF_SLOT (vecSub),
            TVLF_SLOT (vecMul), TVLF_SLOT (vecMulConst), TVLF_SLOT (vecDiv), TVLF_SLOT (vecMulAdd),
            TVLF_SLOT (vecAbs), TVLF_SLOT (vecExp), TVLF_SLOT (vecSqrt), TVLF_SLOT (vecLogFloor),
            TVLF_SLOT (vecDot), TVLF_SLOT (vecThresholdBelow), TVLF_SLOT (vecThresholdAbove),
            TVLF_SLOT (permFromSplit), TVLF_SLOT (permToSplit), TVLF_SLOT (permAdd), TVLF_SLOT (permMul),
            TVLF_SLOT (noOperation), TVLF_SLOT (permPhase), TVLF_SLOT (permMulAdd), TVLF_SLOT (permMagnitude),
            TVLF_SLOT (permConj), TVLF_SLOT (vecWrapPhase), TVLF_SLOT (vecSinCos), TVLF_SLOT (sizeTwice),
            TVLF_SLOT (sizeTwicePlusOne), TVLF_SLOT (fftCreate), TVLF_SLOT (fftDestroy),
        };
#undef TVLF_SLOT

        // A slot added to the table but not to this list would go unchecked.
        const auto slotBytes = sizeof (TvlfDispatchTable) - offsetof (TvlfDispatchTable, vecAlloc);
        // Counts the slots as the bytes from vecAlloc to the end of the table divided by one
        // pointer's size. This assumes every member from vecAlloc on is such a pointer with no
        // padding: 38 slots at 8 bytes each give 304 bytes. ASSERT ends this test before the
        // per-slot checks if the counts differ.
        ASSERT_EQ (std::size (slots), slotBytes / sizeof (t.noOperation));

        for (const auto& slot : slots)
            EXPECT_TRUE (slot.filled) << slot.name << ", " << levelName (level);

        // The level-kernel table is checked member by member, since it has no slot list.
        const TvlfLevelKernels& k = tvlfKernelsForLevel (level);
        EXPECT_EQ (k.level, level);
        EXPECT_NE (k.butterflyStage, nullptr) << levelName (level);
        EXPECT_NE (k.resampleWholeStep, nullptr) << levelName (level);
        EXPECT_NE (k.resamplePhases, nullptr) << levelName (level);
        EXPECT_NE (k.butterflyStagePair, nullptr) << levelName (level);
        EXPECT_NE (k.firstStage, nullptr) << levelName (level);
        EXPECT_NE (k.forwardSplit, nullptr) << levelName (level);
        EXPECT_NE (k.inverseSplit, nullptr) << levelName (level);
    }
}

//==============================================================================
namespace
{
/** The whole-step filter as its contract states it, one output after the other. */
std::vector<float> referenceWholeStep (const float* x, int stride, int numOutputs, int step, const std::vector<float>& left,
                                       const std::vector<float>& right, float gain)
{
    // Only every stride-th float is written and the rest stay 0. Because the kernel's output
    // buffer also starts zeroed, the kernel must leave those gap slots alone to match.
    std::vector<float> out ((size_t) numOutputs * (size_t) stride, 0.0f);

    for (int k = 0; k < numOutputs; ++k)
    {
        // Output k is centred on frame k × step. With step 3, stride 2 and k = 4, the centre is 24
        // floats past x.
        const float* centre = x + (std::ptrdiff_t) k * step * stride;
        float sum = 0.0f, total = 0.0f;

        // Left tap n reads frame −n, counting the centre itself, so 24 left taps cover frames −23
        // to 0.
        for (size_t n = 0; n < left.size(); ++n)
            sum += left[n] * centre[-(std::ptrdiff_t) n * stride];

        // Right taps begin one frame after the centre: tap n reads frame n + 1.
        for (size_t n = 0; n < right.size(); ++n)
            total += right[n] * centre[(std::ptrdiff_t) (n + 1) * stride];

        // The two wings are summed separately, each in tap order, then added as total + sum before
        // the gain. A kernel has to keep this order to match the bits.
        out[(size_t) k * (size_t) stride] = (total + sum) * gain;
    }

    return out;
}
} // namespace

// Covers unequal wings and an empty right wing, steps 1 to 8, strides 1 and 2, and output counts
// on either side of 8, 16 and 32, at each supported level.
TEST (LevelKernels, WholeStepResamplingGivesTheBitsOfOneOutputAfterTheOther)
{
    struct Taps { int left, right; };
    unsigned int seed = 77;

    for (const Taps taps : { Taps { 24, 24 }, Taps { 25, 23 }, Taps { 3, 2 }, Taps { 1, 0 } })
    {
        const auto left = randomFloats (taps.left, -1.0f, 1.0f, ++seed);
        const auto right = randomFloats (taps.right, -1.0f, 1.0f, ++seed);

        for (int step = 1; step <= 8; ++step)
        {
            for (int stride : { 1, 2 })
            {
                for (int numOutputs : { 0, 1, 3, 7, 8, 9, 15, 16, 17, 31, 32, 33, 40, 100, 256 })
                {
                    // Frames -(left - 1) to (numOutputs - 1) * step + right, nothing beyond.
                    const int before = taps.left - 1;
                    // The input holds exactly the frames the outputs read. For taps 24/24, step 2
                    // and 3 outputs: 23 + 4 + 24 + 1 = 52 frames, and x points at frame 23, so the
                    // last right tap of output 2 reads frame 51, the final one.
                    const int frames = before + (numOutputs > 0 ? (numOutputs - 1) * step : 0) + taps.right + 1;
                    const auto input = randomFloats (frames * stride, -1.0f, 1.0f, ++seed);
                    const float* x = input.data() + (std::ptrdiff_t) before * stride;
                    const auto expected = referenceWholeStep (x, stride, numOutputs, step, left, right, 0.7f);

                    for (int level : supportedLevels())
                    {
                        std::vector<float> out (expected.size(), 0.0f);
                        // The scratch buffer is sized by resampleScratchFloats for this count,
                        // step and pair of tap counts.
                        std::vector<float> scratch ((size_t) resampleScratchFloats (numOutputs, step, taps.left, taps.right));
                        tvlfKernelsForLevel (level).resampleWholeStep (x, stride, out.data(), stride, numOutputs, step,
                                                                       left.data(), taps.left, right.data(), taps.right,
                                                                       0.7f, scratch.data());
                        // Vector equality needs every float, gap slots included, to be identical.
                        ASSERT_TRUE (out == expected) << levelName (level) << ", step " << step << ", stride " << stride
                                                      << ", " << numOutputs << " outputs, taps " << taps.left << "/" << taps.right;
                    }
                }
            }
        }
    }
}

TEST (LevelKernels, PhaseResamplingGivesTheBitsOfOneOutputAfterTheOther)
{
    // Rows of random coefficients whose wings differ in length from row to row (as the resampler's
    // do, by one tap), centres 4 or 5 frames apart, and frames past every output's own wings made
    // NaN: a kernel that let a padded tap into a sum would turn it NaN.
    constexpr int rowLength = 28;
    constexpr int numRows = 61;
    unsigned int seed = 5;
    // 61 rows of 28 coefficients; each row has its own left and right tap counts, set below.
    const auto coefficients = randomFloats (numRows * rowLength, -1.0f, 1.0f, ++seed);
    std::vector<int> leftTaps (numRows), rightTaps (numRows);
    std::mt19937 random (17);

    for (int numTaps : { 26, 3, 1 })
    {
        for (int row = 0; row < numRows; ++row)
        {
            // With numTaps 26, rows divisible by 3 get 25 left taps and the others 26, and odd
            // rows get one right tap fewer. With numTaps 1 the right count would go to −1, so max
            // clamps it to 0.
            leftTaps[(size_t) row] = numTaps - (row % 3 == 0 ? 1 : 0);
            rightTaps[(size_t) row] = std::max (0, numTaps - 1 - (row % 2));
        }

        // Bundles the coefficient block, the row length and the per-row tap counts for the kernel.
        const TvlfPhaseRows rows { coefficients.data(), rowLength, leftTaps.data(), rightTaps.data() };

        for (int numOutputs : { 0, 1, 3, 4, 5, 7, 8, 9, 17, 100, 256 })
        {
            std::vector<int> frames, leftRows, rightRows;
            // The first centre sits at frame 32, so the longest left wing (26 taps, reaching back
            // 25 frames) stays inside the input. Each later centre is 4 or 5 frames on.
            int centre = rowLength + 4;

            for (int k = 0; k < numOutputs; ++k, centre += 4 + (int) (random() % 2))
            {
                frames.push_back (centre);
                // Left and right rows are drawn separately for each output, so one output may mix
                // wings of different lengths.
                leftRows.push_back ((int) (random() % numRows));
                rightRows.push_back ((int) (random() % numRows));
            }

            // After the loop, centre lies one step past the last output. rowLength + 8 more frames
            // covers the longest right wing from there.
            auto input = randomFloats (centre + rowLength + 8, -1.0f, 1.0f, ++seed);
            std::vector<bool> used (input.size(), false);
            std::vector<float> expected ((size_t) numOutputs);

            for (int k = 0; k < numOutputs; ++k)
            {
                const float* l = coefficients.data() + leftRows[(size_t) k] * rowLength;
                const float* r = coefficients.data() + rightRows[(size_t) k] * rowLength;
                const int c = frames[(size_t) k];
                float sum = 0.0f, total = 0.0f;

                // Same order as the whole-step reference: left tap n reads c − n and right tap n
                // reads c + 1 + n. Each wing is summed on its own, and total + sum is then scaled
                // by the gain.
                for (int n = 0; n < leftTaps[(size_t) leftRows[(size_t) k]]; ++n)
                {
                    sum += l[n] * input[(size_t) (c - n)];
                    used[(size_t) (c - n)] = true;
                }

                for (int n = 0; n < rightTaps[(size_t) rightRows[(size_t) k]]; ++n)
                {
                    total += r[n] * input[(size_t) (c + 1 + n)];
                    used[(size_t) (c + 1 + n)] = true;
                }

                expected[(size_t) k] = (total + sum) * 0.7f;
            }

            // Every frame that no output reads becomes NaN.
            for (size_t i = 0; i < input.size(); ++i)
                if (! used[i])
                    input[i] = std::nanf ("");

            for (int level : supportedLevels())
            {
                // Starting at −1 makes an output the kernel never writes show up as a mismatch.
                std::vector<float> out ((size_t) numOutputs, -1.0f);
                tvlfKernelsForLevel (level).resamplePhases (input.data(), out.data(), numOutputs, frames.data(), leftRows.data(),
                                                            rightRows.data(), rows, 0.7f);
                // memcmp compares bit patterns, so a NaN from a padded tap fails, and so does −0
                // against +0, which == would accept.
                ASSERT_TRUE (std::equal (out.begin(), out.end(), expected.begin(), [] (float a, float b) { return std::memcmp (&a, &b, sizeof a) == 0; }))
                    << levelName (level) << ", " << numOutputs << " outputs, " << numTaps << " taps";
            }
        }
    }
}

TEST (LevelKernels, ButterflyStagesAndStagePairsGiveThePlainBits)
{
    unsigned int seed = 5;

    for (int m : { 4, 8, 16, 64 })
    {
        // half runs through the powers of two from 2 to m / 2; m = 16 gives 2, 4 and 8.
        for (int half = 2; half <= m / 2; half <<= 1)
        {
            // half complex twiddles, interleaved as real and imaginary; the data z0 holds m
            // complex values.
            const auto twiddles = randomFloats (2 * half, -1.0f, 1.0f, ++seed);
            const auto z0 = randomFloats (2 * m, -1.0f, 1.0f, ++seed);

            for (bool inverse : { false, true })
            {
                auto expected = z0;
                // The generic stage works in place on a copy of z0; the loop below checks it
                // against the formula, computed from the untouched z0.
                tvlfKernelsForLevel (tvlfLevelGeneric).butterflyStage (expected.data(), twiddles.data(), half, m, inverse);

                // The plain stage as its contract states it.
                for (int start = 0; start < m; start += 2 * half)
                {
                    // In each group of 2 × half values, element j pairs with j + half. b is
                    // multiplied by twiddle j, conjugated when inverse, and a ± that product
                    // replaces the pair. With m 8 and half 2, the pairs are (0,2), (1,3), (4,6)
                    // and (5,7).
                    for (int j = 0; j < half; ++j)
                    {
                        const float* a = z0.data() + 2 * (start + j);
                        const float* b = a + 2 * half;
                        const float wr = twiddles[(size_t) (2 * j)];
                        const float wi = inverse ? -twiddles[(size_t) (2 * j + 1)] : twiddles[(size_t) (2 * j + 1)];
                        const float tr = b[0] * wr - b[1] * wi;
                        const float ti = b[0] * wi + b[1] * wr;
                        const size_t at = (size_t) (2 * (start + j));
                        ASSERT_EQ (expected[at], a[0] + tr);
                        ASSERT_EQ (expected[at + 1], a[1] + ti);
                        ASSERT_EQ (expected[at + (size_t) (2 * half)], a[0] - tr);
                        ASSERT_EQ (expected[at + (size_t) (2 * half) + 1], a[1] - ti);
                    }
                }

                for (int level : supportedLevels())
                {
                    auto z = z0;
                    tvlfKernelsForLevel (level).butterflyStage (z.data(), twiddles.data(), half, m, inverse);
                    ASSERT_TRUE (z == expected) << levelName (level) << ", m " << m << ", half " << half << ", inverse " << inverse;
                }

                // Two stages in one pass: the plain stages one after the other.
                if (4 * half <= m)
                {
                    // The second stage's span is twice as wide, so it needs 2 × half complex
                    // twiddles.
                    const auto next = randomFloats (4 * half, -1.0f, 1.0f, ++seed);
                    auto twoStages = expected;
                    // The expected pair result is the checked generic stage followed by a generic
                    // stage at 2 × half. The enclosing 4 × half ≤ m keeps that second span within
                    // the data.
                    tvlfKernelsForLevel (tvlfLevelGeneric).butterflyStage (twoStages.data(), next.data(), 2 * half, m, inverse);

                    for (int level : supportedLevels())
                    {
                        auto z = z0;
                        tvlfKernelsForLevel (level).butterflyStagePair (z.data(), twiddles.data(), next.data(), half, m, inverse);
                        ASSERT_TRUE (z == twoStages) << levelName (level) << ", pair from half " << half << ", m " << m << ", inverse " << inverse;
                    }
                }
            }
        }
    }
}

// Sizes include 2 and values that are not powers of two (18, 34).
TEST (LevelKernels, FirstStageAndSplitPassesGiveTheBitsOfTheirFormulas)
{
    unsigned int seed = 9;

    for (int m : { 2, 4, 8, 16, 18, 34, 64, 2048 })
    {
        const auto z0 = randomFloats (2 * m, -1.0f, 1.0f, ++seed);
        // m / 2 + 1 complex twiddles; the split loop indexes entries 1 to m / 2.
        const auto w = randomFloats (2 * (m / 2 + 1), -1.0f, 1.0f, ++seed);

        // (a, b) = (a + b, a - b) for neighbouring complex values.
        auto first = z0;

        // Each even start pairs complex value start with start + 1, once for the real part and
        // once for the imaginary part; m = 4 gives (0,1) and (2,3).
        for (int start = 0; start < m; start += 2)
        {
            for (int part = 0; part < 2; ++part)
            {
                const size_t a = (size_t) (2 * start + part), b = a + 2;
                first[a] = z0[a] + z0[b];
                first[b] = z0[a] - z0[b];
            }
        }

        auto forward = z0, inverse = z0;

        // Pairs bin k with bin m − k for k from 1 to m / 2, so bin 0 keeps its z0 value in both
        // references. With m = 8 the pairs are (1,7), (2,6) and (3,5), then bin 4 alone.
        for (int k = 1; k <= m / 2; ++k)
        {
            const size_t a = (size_t) (2 * k), b = (size_t) (2 * (m - k));
            const float ar = z0[a], ai = z0[a + 1], br = z0[b], bi = z0[b + 1];
            const float c = w[a], s = w[a + 1];

            // Splits the pair into halved even and odd parts. The odd part is rotated by twiddle
            // (c, s) and added to the even part for bin k.
            const float evenR = (ar + br) * 0.5f, evenI = (ai - bi) * 0.5f;
            const float oddR = (ai + bi) * 0.5f, oddI = (br - ar) * 0.5f;
            const float tr = c * oddR + s * oddI, ti = c * oddI - s * oddR;
            forward[a] = evenR + tr;
            forward[a + 1] = evenI + ti;

            // The inverse pass works on unhalved sums and differences. It rotates the difference
            // by (c, s) and folds the result back into both bins.
            const float sumR = ar + br, differenceI = ai - bi, dr = ar - br, di = ai + bi;
            const float backR = dr * c - di * s, backI = dr * s + di * c;
            inverse[a] = sumR - backI;
            inverse[a + 1] = differenceI + backR;

            // When k = m / 2 both indices name the same bin, and writing the mirror would
            // overwrite the value just stored, so only the first formula counts.
            if (a != b)
            {
                forward[b] = evenR - tr;
                forward[b + 1] = ti - evenI;
                inverse[b] = sumR + backI;
                inverse[b + 1] = backR - differenceI;
            }
        }

        for (int level : supportedLevels())
        {
            const TvlfLevelKernels& k = tvlfKernelsForLevel (level);
            auto z = z0;
            // Each kernel works in place on a fresh copy of z0.
            k.firstStage (z.data(), m);
            ASSERT_TRUE (z == first) << levelName (level) << ", m " << m;

            z = z0;
            k.forwardSplit (z.data(), w.data(), m);
            ASSERT_TRUE (z == forward) << levelName (level) << ", m " << m;

            z = z0;
            k.inverseSplit (z.data(), w.data(), m);
            ASSERT_TRUE (z == inverse) << levelName (level) << ", m " << m;
        }
    }
}
