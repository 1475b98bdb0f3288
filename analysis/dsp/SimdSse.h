#pragma once

// Levels 3 to 5: four floats per vector. SSE2 is the base; the SSE3 and SSE4.1 instructions a
// level may use replace SSE2 sequences that give the same bits. Include only from a file compiled
// for the level (see SimdPlain.h).

#include "analysis/dsp/Dispatch.h"
#include "analysis/dsp/SimdPlain.h"

#include <climits>
#include <cstdint>
#include <immintrin.h>

namespace
{
template <int levelOfDescription>
struct TvlfIsaSse
{
    using Vec = __m128;
    using Mask = __m128;

    static constexpr int level = levelOfDescription;
    static constexpr int width = 4;
    static constexpr int alignment = 16;
    static constexpr bool plainConventions = false;
    static constexpr bool hasSse3 = level >= tvlfLevelSSE3;
    static constexpr bool hasSse41 = level >= tvlfLevelSSE42;

    /** A narrower description, for loops too short for this one. */
    using Narrower = TvlfIsaPlain;

    // Unaligned throughout: a vector made at one level may be processed at another.
    static Vec load (const float* p) noexcept                   { return _mm_loadu_ps (p); }
    static void store (float* p, Vec v) noexcept                { _mm_storeu_ps (p, v); }
    static Vec broadcast (float x) noexcept                     { return _mm_set1_ps (x); }
    static Vec zero() noexcept                                  { return _mm_setzero_ps(); }

    static Vec add (Vec a, Vec b) noexcept                      { return _mm_add_ps (a, b); }
    static Vec sub (Vec a, Vec b) noexcept                      { return _mm_sub_ps (a, b); }
    static Vec mul (Vec a, Vec b) noexcept                      { return _mm_mul_ps (a, b); }
    static Vec div (Vec a, Vec b) noexcept                      { return _mm_div_ps (a, b); }
    static Vec sqrt (Vec a) noexcept                            { return _mm_sqrt_ps (a); }
    static Vec abs (Vec a) noexcept                             { return _mm_andnot_ps (_mm_set1_ps (-0.0f), a); }
    static Vec maxOf (Vec a, Vec b) noexcept                    { return _mm_max_ps (a, b); }

    static Mask lessThan (Vec a, Vec b) noexcept                { return _mm_cmplt_ps (a, b); }
    static Mask greaterThan (Vec a, Vec b) noexcept             { return _mm_cmpgt_ps (a, b); }
    static Mask equal (Vec a, Vec b) noexcept                   { return _mm_cmpeq_ps (a, b); }

    static Vec select (Mask m, Vec ifTrue, Vec ifFalse) noexcept
    {
        if constexpr (hasSse41)
            return _mm_blendv_ps (ifFalse, ifTrue, m);
        else
            return _mm_or_ps (_mm_and_ps (m, ifTrue), _mm_andnot_ps (m, ifFalse));
    }

    static int maskBits (Mask m) noexcept                       { return _mm_movemask_ps (m); }

    static float sumLanes (Vec v) noexcept
    {
        alignas (16) float lanes[4];
        _mm_store_ps (lanes, v);
        return (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
    }

    /** Truncation minus 1 below zero: an exact negative whole number comes out one lower than
        floorf would give. From 2^23 on every float is whole and its own truncation, which also
        keeps values beyond the integer conversion's range (and NaN) out of it. */
    static Vec wrapFloor (Vec v) noexcept
    {
        const Vec negative = _mm_and_ps (_mm_cmplt_ps (v, _mm_setzero_ps()), _mm_set1_ps (1.0f));

        if constexpr (hasSse41)
            return _mm_sub_ps (_mm_round_ps (v, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC), negative);

        const Mask small = _mm_cmplt_ps (abs (v), _mm_set1_ps (8388608.0f));
        const Vec truncated = _mm_cvtepi32_ps (_mm_cvttps_epi32 (v));
        return _mm_sub_ps (select (small, truncated, v), negative);
    }

    static void deinterleave (Vec p0, Vec p1, Vec& re, Vec& im) noexcept
    {
        re = _mm_shuffle_ps (p0, p1, _MM_SHUFFLE (2, 0, 2, 0));
        im = _mm_shuffle_ps (p0, p1, _MM_SHUFFLE (3, 1, 3, 1));
    }

    /** The reverse of deinterleave. */
    static void interleave (Vec re, Vec im, Vec& p0, Vec& p1) noexcept
    {
        p0 = _mm_unpacklo_ps (re, im);
        p1 = _mm_unpackhi_ps (re, im);
    }

    /** rows[i] lane j becomes rows[j] lane i. */
    static void transpose (Vec* rows) noexcept
    {
        _MM_TRANSPOSE4_PS (rows[0], rows[1], rows[2], rows[3]);
    }

    /** The lanes in reverse order. */
    static Vec reverse (Vec v) noexcept                         { return _mm_shuffle_ps (v, v, _MM_SHUFFLE (0, 1, 2, 3)); }

    /** Four columns of four rows from offset on: columns[m] lane j is rows[j][offset + m]. */
    static void loadColumns (const float* const* rows, std::ptrdiff_t offset, Vec* columns) noexcept
    {
        for (int j = 0; j < 4; ++j)
            columns[j] = _mm_loadu_ps (rows[j] + offset);

        transpose (columns);
    }

    // Complex pairs (re, im) in adjacent lanes, for the FFT.

    /** Each pair of pairs (a, b) as (a, a) and (b, b). */
    static Vec duplicateFirstPairs (Vec v) noexcept             { return _mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 0, 1, 0)); }
    static Vec duplicateSecondPairs (Vec v) noexcept            { return _mm_shuffle_ps (v, v, _MM_SHUFFLE (3, 2, 3, 2)); }
    static Vec secondPairSigns() noexcept                       { return _mm_castsi128_ps (_mm_set_epi32 (INT32_MIN, INT32_MIN, 0, 0)); }

    static Vec duplicateReal (Vec v) noexcept
    {
        if constexpr (hasSse3)
            return _mm_moveldup_ps (v);
        else
            return _mm_shuffle_ps (v, v, _MM_SHUFFLE (2, 2, 0, 0));
    }

    static Vec duplicateImag (Vec v) noexcept
    {
        if constexpr (hasSse3)
            return _mm_movehdup_ps (v);
        else
            return _mm_shuffle_ps (v, v, _MM_SHUFFLE (3, 3, 1, 1));
    }

    static Vec swapPairs (Vec v) noexcept                       { return _mm_shuffle_ps (v, v, _MM_SHUFFLE (2, 3, 0, 1)); }
    static Vec imagSigns() noexcept                             { return _mm_castsi128_ps (_mm_set1_epi64x ((long long) 0x8000000000000000ull)); }
    static Vec flipSigns (Vec v, Vec signs) noexcept            { return _mm_xor_ps (v, signs); }

    /** a - b in the real lanes, a + b in the imaginary ones (a + (-b) is a - b to the bit). */
    static Vec subAdd (Vec a, Vec b) noexcept
    {
        if constexpr (hasSse3)
            return _mm_addsub_ps (a, b);
        else
            return _mm_add_ps (a, _mm_xor_ps (b, _mm_castsi128_ps (_mm_set1_epi64x (0x80000000ll))));
    }
};
} // namespace
