/*
 * Describes AVX as one level of a shared vector interface, for eight floats per vector. It holds
 * no state: each member is a static wrapper over 256-bit intrinsics, so the struct serves as a
 * compile-time description passed by type. Constants give its level, width and alignment, and
 * Narrower names the SSE4.2 description for shorter loops. Besides arithmetic, compares and
 * selects, it carries the lane shuffles that kernels need: pair deinterleaving for complex data,
 * an 8×8 transpose, column gathers from eight rows, and sign masks for complex products.
 */
#pragma once

// Level 6: eight floats per vector, AVX without FMA (a fused multiply-add would round
// differently from the other levels). Include only from a file compiled for AVX (see SimdPlain.h).

#include "analysis/dsp/Dispatch.h"
#include "analysis/dsp/SimdPlain.h"
#include "analysis/dsp/SimdSse.h"

#include <climits>
#include <cstdint>

#include <immintrin.h>

namespace
{
struct TvlfIsaAvx
{
    using Vec = __m256;
    using Mask = __m256;

    static constexpr int level = tvlfLevelAVX;
    static constexpr int width = 8;
    static constexpr int alignment = 32;
    static constexpr bool plainConventions = false;

    /** A narrower description (AVX includes SSE4.2), for loops too short for this one. */
    using Narrower = TvlfIsaSse<tvlfLevelSSE42>;

    // Loads and stores are unaligned, so pointers need no 32-byte alignment.
    static Vec load (const float* p) noexcept                   { return _mm256_loadu_ps (p); }
    static void store (float* p, Vec v) noexcept                { _mm256_storeu_ps (p, v); }
    static Vec broadcast (float x) noexcept                     { return _mm256_set1_ps (x); }
    static Vec zero() noexcept                                  { return _mm256_setzero_ps(); }

    static Vec add (Vec a, Vec b) noexcept                      { return _mm256_add_ps (a, b); }
    static Vec sub (Vec a, Vec b) noexcept                      { return _mm256_sub_ps (a, b); }
    static Vec mul (Vec a, Vec b) noexcept                      { return _mm256_mul_ps (a, b); }
    static Vec div (Vec a, Vec b) noexcept                      { return _mm256_div_ps (a, b); }
    static Vec sqrt (Vec a) noexcept                            { return _mm256_sqrt_ps (a); }
    // Clears only the sign bit, so -0.0 becomes 0.0 and a NaN stays NaN.
    static Vec abs (Vec a) noexcept                             { return _mm256_andnot_ps (_mm256_set1_ps (-0.0f), a); }
    static Vec maxOf (Vec a, Vec b) noexcept                    { return _mm256_max_ps (a, b); }

    // Ordered, quiet compares: a NaN operand makes the lane false without raising an exception.
    static Mask lessThan (Vec a, Vec b) noexcept                { return _mm256_cmp_ps (a, b, _CMP_LT_OQ); }
    static Mask greaterThan (Vec a, Vec b) noexcept             { return _mm256_cmp_ps (a, b, _CMP_GT_OQ); }
    static Mask equal (Vec a, Vec b) noexcept                   { return _mm256_cmp_ps (a, b, _CMP_EQ_OQ); }
    // blendv takes ifTrue where a mask lane's top bit is set; the compares give all-ones or
    // all-zeros lanes.
    static Vec select (Mask m, Vec ifTrue, Vec ifFalse) noexcept { return _mm256_blendv_ps (ifFalse, ifTrue, m); }
    // Bit j of the result is lane j's sign bit, so a mask true in every lane gives 0xff.
    static int maskBits (Mask m) noexcept                       { return _mm256_movemask_ps (m); }

    static float sumLanes (Vec v) noexcept
    {
        alignas (32) float lanes[8];
        _mm256_store_ps (lanes, v);
        // Fixed pairwise order, so the total rounds the same way on every call.
        return ((lanes[0] + lanes[1]) + (lanes[2] + lanes[3])) + ((lanes[4] + lanes[5]) + (lanes[6] + lanes[7]));
    }

    /** As the SSE levels' wrapFloor, eight lanes at a time. */
    static Vec wrapFloor (Vec v) noexcept
    {
        // Truncation toward zero, minus 1 for negative lanes: -2.5 gives -2 - 1 = -3, as floor
        // does, but an exact -2.0 gives -3, one below floor. -0.0 is not below zero and stays.
        const Vec negative = _mm256_and_ps (_mm256_cmp_ps (v, _mm256_setzero_ps(), _CMP_LT_OQ), _mm256_set1_ps (1.0f));
        return _mm256_sub_ps (_mm256_round_ps (v, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC), negative);
    }

    static void deinterleave (Vec p0, Vec p1, Vec& re, Vec& im) noexcept
    {
        // Regroup the 128-bit halves first so the shuffles keep the pair order.
        const Vec lo = _mm256_permute2f128_ps (p0, p1, 0x20);
        const Vec hi = _mm256_permute2f128_ps (p0, p1, 0x31);
        re = _mm256_shuffle_ps (lo, hi, _MM_SHUFFLE (2, 0, 2, 0));
        im = _mm256_shuffle_ps (lo, hi, _MM_SHUFFLE (3, 1, 3, 1));
    }

    static void interleave (Vec re, Vec im, Vec& p0, Vec& p1) noexcept
    {
        // Per 128-bit half, lo is pairs 0,1 | 4,5 and hi is pairs 2,3 | 6,7; the permutes put
        // pairs 0–3 in p0 and 4–7 in p1, undoing deinterleave.
        const Vec lo = _mm256_unpacklo_ps (re, im);
        const Vec hi = _mm256_unpackhi_ps (re, im);
        p0 = _mm256_permute2f128_ps (lo, hi, 0x20);
        p1 = _mm256_permute2f128_ps (lo, hi, 0x31);
    }

    // Transposes eight vectors in place: afterwards r[i] lane j is the old r[j] lane i. The
    // unpacks pair up 32-bit elements, the shuffles 64-bit ones, and the permutes swap 128-bit
    // halves.
    static void transpose (Vec* r) noexcept
    {
        Vec t[8], u[8];

        for (int i = 0; i < 8; i += 2)
        {
            t[i] = _mm256_unpacklo_ps (r[i], r[i + 1]);
            t[i + 1] = _mm256_unpackhi_ps (r[i], r[i + 1]);
        }

        for (int i = 0; i < 8; i += 4)
        {
            u[i] = _mm256_shuffle_ps (t[i], t[i + 2], _MM_SHUFFLE (1, 0, 1, 0));
            u[i + 1] = _mm256_shuffle_ps (t[i], t[i + 2], _MM_SHUFFLE (3, 2, 3, 2));
            u[i + 2] = _mm256_shuffle_ps (t[i + 1], t[i + 3], _MM_SHUFFLE (1, 0, 1, 0));
            u[i + 3] = _mm256_shuffle_ps (t[i + 1], t[i + 3], _MM_SHUFFLE (3, 2, 3, 2));
        }

        for (int i = 0; i < 4; ++i)
        {
            r[i] = _mm256_permute2f128_ps (u[i], u[i + 4], 0x20);
            r[i + 4] = _mm256_permute2f128_ps (u[i], u[i + 4], 0x31);
        }
    }

    // Swaps the 128-bit halves, then reverses each half's four lanes (0x1b), so lane i gets lane 7
    // − i.
    static Vec reverse (Vec v) noexcept                         { return _mm256_permute_ps (_mm256_permute2f128_ps (v, v, 0x01), 0x1b); }

    /** Four columns of eight rows from offset on: columns[m] lane j is rows[j][offset + m]. Rows j
        and j + 4 are loaded into the two halves of one vector, so in-lane shuffles finish the job
        (no cross-lane ones). */
    static void loadColumns (const float* const* rows, std::ptrdiff_t offset, Vec* columns) noexcept
    {
        Vec r[4];

        // Reads four floats from each of the eight rows, so each row needs offset + 4 readable
        // entries.
        for (int j = 0; j < 4; ++j)
            r[j] = _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_loadu_ps (rows[j] + offset)), _mm_loadu_ps (rows[j + 4] + offset), 1);

        // Within each half this is a 4×4 transpose: the low halves serve rows 0–3 and the high
        // halves rows 4–7.
        const Vec t0 = _mm256_unpacklo_ps (r[0], r[1]);
        const Vec t1 = _mm256_unpackhi_ps (r[0], r[1]);
        const Vec t2 = _mm256_unpacklo_ps (r[2], r[3]);
        const Vec t3 = _mm256_unpackhi_ps (r[2], r[3]);
        columns[0] = _mm256_shuffle_ps (t0, t2, _MM_SHUFFLE (1, 0, 1, 0));
        columns[1] = _mm256_shuffle_ps (t0, t2, _MM_SHUFFLE (3, 2, 3, 2));
        columns[2] = _mm256_shuffle_ps (t1, t3, _MM_SHUFFLE (1, 0, 1, 0));
        columns[3] = _mm256_shuffle_ps (t1, t3, _MM_SHUFFLE (3, 2, 3, 2));
    }

    // These work within each 128-bit half, giving lanes 0,1,0,1 or 2,3,2,3 of that half.
    static Vec duplicateFirstPairs (Vec v) noexcept             { return _mm256_shuffle_ps (v, v, _MM_SHUFFLE (1, 0, 1, 0)); }
    static Vec duplicateSecondPairs (Vec v) noexcept            { return _mm256_shuffle_ps (v, v, _MM_SHUFFLE (3, 2, 3, 2)); }
    // set_epi32 lists lanes from 7 down, so the sign bit is set in lanes 2, 3, 6 and 7, the second
    // pair of each half.
    static Vec secondPairSigns() noexcept                       { return _mm256_castsi256_ps (_mm256_set_epi32 (INT32_MIN, INT32_MIN, 0, 0, INT32_MIN, INT32_MIN, 0, 0)); }

    // For interleaved complex pairs: duplicateReal copies each even (real) lane over its odd
    // neighbour, duplicateImag copies the odd lane over the even one, and swapPairs (0xb1)
    // exchanges each pair's parts.
    static Vec duplicateReal (Vec v) noexcept                   { return _mm256_moveldup_ps (v); }
    static Vec duplicateImag (Vec v) noexcept                   { return _mm256_movehdup_ps (v); }
    static Vec swapPairs (Vec v) noexcept                       { return _mm256_permute_ps (v, 0xb1); }
    // Sets the top bit of each 64-bit element, which is the odd (imaginary) float lane; flipSigns
    // with it conjugates each pair.
    static Vec imagSigns() noexcept                             { return _mm256_castsi256_ps (_mm256_set1_epi64x ((long long) 0x8000000000000000ull)); }
    static Vec flipSigns (Vec v, Vec signs) noexcept            { return _mm256_xor_ps (v, signs); }
    // addsub subtracts in even lanes and adds in odd ones; applied to duplicateReal(a)·b and
    // duplicateImag(a)·swapPairs(b), it yields each pair's complex product.
    static Vec subAdd (Vec a, Vec b) noexcept                   { return _mm256_addsub_ps (a, b); }
};
} // namespace
