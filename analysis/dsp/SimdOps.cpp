#include "analysis/dsp/OpBodies.h"

#include "analysis/dsp/Memory.h"

#include <cmath>
#include <immintrin.h>

// Every load and store is unaligned: a vector made at one level may be processed at another.
// Element-wise bodies give the same bits as the plain ones (no fused multiply-add); reductions
// sum in lanes and so differ from the plain bodies within float rounding.

namespace tvlfSse
{
float* vecAlloc (int n)
{
    return static_cast<float*> (tvlfAllocate (tvlfFloatBytes (n), 16));
}

void vecMaxIndex (const float* src, float* max, int* index, int n)
{
    // Of equal maxima the first one wins, and the maximum is the array's own. One pass finds the
    // maximum four lanes at a time (NaN never wins a comparison), a second finds where it first is.
    if (n <= 0)
    {
        *max = -1e37f;
        *index = 0;
        return;
    }

    float m = -HUGE_VALF;
    int i = 0;

    if (n >= 8)
    {
        __m128 acc = _mm_set1_ps (-HUGE_VALF);

        for (; i + 4 <= n; i += 4)
            acc = _mm_max_ps (_mm_loadu_ps (src + i), acc);

        alignas (16) float lanes[4];
        _mm_store_ps (lanes, acc);

        for (float lane : lanes)
            if (lane > m)
                m = lane;
    }

    for (; i < n; ++i)
        if (src[i] > m)
            m = src[i];

    for (int at = 0; at < n; ++at)
    {
        if (src[at] == m)
        {
            *max = m;
            *index = at;
            return;
        }
    }

    // Only NaN: report the first element, as a plain scan would.
    *max = src[0];
    *index = 0;
}

void vecMinIndex (const float* src, float* min, int* index, int n)
{
    if (n <= 0)
    {
        *min = 1e37f;
        *index = 0;
        return;
    }

    float m = src[0];
    int at = 0;

    for (int i = 1; i < n; ++i)
    {
        if (src[i] < m)
        {
            m = src[i];
            at = i;
        }
    }

    *min = m;
    *index = at;
}

static float horizontalSum (__m128 v) noexcept
{
    alignas (16) float lanes[4];
    _mm_store_ps (lanes, v);
    return (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
}

void vecRms (const float* src, float* out, int n)
{
    if (n <= 0)
    {
        *out = 0.0f;
        return;
    }

    __m128 acc = _mm_setzero_ps();
    int i = 0;

    for (; i + 4 <= n; i += 4)
    {
        const __m128 x = _mm_loadu_ps (src + i);
        acc = _mm_add_ps (acc, _mm_mul_ps (x, x));
    }

    float sum = horizontalSum (acc);

    for (; i < n; ++i)
        sum += src[i] * src[i];

    *out = std::sqrt (sum / (float) n);
}

void vecDot (const float* a, const float* b, float* out, int n)
{
    __m128 acc = _mm_setzero_ps();
    int i = 0;

    for (; i + 4 <= n; i += 4)
        acc = _mm_add_ps (acc, _mm_mul_ps (_mm_loadu_ps (a + i), _mm_loadu_ps (b + i)));

    float sum = horizontalSum (acc);

    for (; i < n; ++i)
        sum += a[i] * b[i];

    *out = sum;
}

#define TVLF_SSE_BINARY(name, op, scalarExpr)                                   \
    void name (float* dst, const float* src, int n)                             \
    {                                                                           \
        int i = 0;                                                              \
        for (; i + 4 <= n; i += 4)                                              \
            _mm_storeu_ps (dst + i, op (_mm_loadu_ps (dst + i), _mm_loadu_ps (src + i))); \
        for (; i < n; ++i)                                                      \
            scalarExpr;                                                         \
    }

TVLF_SSE_BINARY (vecAdd, _mm_add_ps, dst[i] += src[i])
TVLF_SSE_BINARY (vecSub, _mm_sub_ps, dst[i] -= src[i])
TVLF_SSE_BINARY (vecMul, _mm_mul_ps, dst[i] *= src[i])
TVLF_SSE_BINARY (vecMaxEvery, _mm_max_ps, dst[i] = src[i] > dst[i] ? src[i] : dst[i])

#undef TVLF_SSE_BINARY

void vecAddConst (float* dst, float c, int n)
{
    const __m128 k = _mm_set1_ps (c);
    int i = 0;

    for (; i + 4 <= n; i += 4)
        _mm_storeu_ps (dst + i, _mm_add_ps (_mm_loadu_ps (dst + i), k));

    for (; i < n; ++i)
        dst[i] += c;
}

void vecMulConst (float* dst, float c, int n)
{
    const __m128 k = _mm_set1_ps (c);
    int i = 0;

    for (; i + 4 <= n; i += 4)
        _mm_storeu_ps (dst + i, _mm_mul_ps (_mm_loadu_ps (dst + i), k));

    for (; i < n; ++i)
        dst[i] *= c;
}

void vecMulAdd (float* dst, const float* a, const float* b, int n)
{
    int i = 0;

    for (; i + 4 <= n; i += 4)
    {
        const __m128 p = _mm_mul_ps (_mm_loadu_ps (a + i), _mm_loadu_ps (b + i));
        _mm_storeu_ps (dst + i, _mm_add_ps (_mm_loadu_ps (dst + i), p));
    }

    for (; i < n; ++i)
        dst[i] += a[i] * b[i];
}

void permAdd (float* dst, const float* src, int n)
{
    vecAdd (dst, src, 2 * n);
}

void permPhase (float* dst, const float* src, int n)
{
    if (n <= 0)
        return;

    // Unlike the plain body, a zero real part with negative y gives -pi/2 here.
    for (int i = 1; i < n; ++i)
        dst[i] = std::atan2 (src[2 * i + 1], src[2 * i]);

    dst[0] = 3.1415927f;
}

void permMagnitude (float* dst, const float* src, int n)
{
    if (n <= 0)
        return;

    const float dc = std::fabs (src[0]);
    int i = 1;

    // Four pairs per step; in place the stores land below the pairs still to be read.
    for (; i + 4 <= n; i += 4)
    {
        const __m128 p0 = _mm_loadu_ps (src + 2 * i);       // x0 y0 x1 y1
        const __m128 p1 = _mm_loadu_ps (src + 2 * i + 4);   // x2 y2 x3 y3
        const __m128 x = _mm_shuffle_ps (p0, p1, _MM_SHUFFLE (2, 0, 2, 0));
        const __m128 y = _mm_shuffle_ps (p0, p1, _MM_SHUFFLE (3, 1, 3, 1));
        _mm_storeu_ps (dst + i, _mm_sqrt_ps (_mm_add_ps (_mm_mul_ps (x, x), _mm_mul_ps (y, y))));
    }

    for (; i < n; ++i)
    {
        const float x = src[2 * i], y = src[2 * i + 1];
        dst[i] = std::sqrt (x * x + y * y);
    }

    dst[0] = dc;
}

void vecWrapPhase (float* dst, const float* src, int n)
{
    const __m128 pi = _mm_set1_ps (3.1415927f);
    const __m128 twoPi = _mm_set1_ps (6.2831855f);
    const __m128 scale = _mm_set1_ps (-0.15915494f);
    const __m128 one = _mm_set1_ps (1.0f);
    const __m128 zero = _mm_setzero_ps();
    int i = 0;

    const __m128 wholeFrom = _mm_set1_ps (8388608.0f);
    const __m128 signBit = _mm_set1_ps (-0.0f);

    // The floor is truncation minus 1 below zero, so an exact negative whole number comes out one
    // lower than floorf would give (pi maps to -pi here). From 2^23 on every float is whole and is
    // its own truncation, which also keeps values beyond the integer conversion's range (and NaN)
    // out of it.
    for (; i + 4 <= n; i += 4)
    {
        const __m128 x = _mm_add_ps (_mm_loadu_ps (src + i), pi);
        const __m128 v = _mm_mul_ps (x, scale);
        const __m128 small = _mm_cmplt_ps (_mm_andnot_ps (signBit, v), wholeFrom);
        const __m128 truncated = _mm_cvtepi32_ps (_mm_cvttps_epi32 (v));
        __m128 f = _mm_or_ps (_mm_and_ps (small, truncated), _mm_andnot_ps (small, v));
        f = _mm_sub_ps (f, _mm_and_ps (_mm_cmplt_ps (v, zero), one));
        _mm_storeu_ps (dst + i, _mm_add_ps (_mm_add_ps (_mm_mul_ps (f, twoPi), x), pi));
    }

    for (; i < n; ++i)
    {
        const float x = src[i] + 3.1415927f;
        dst[i] = std::floor (x * -0.15915494f) * 6.2831855f + x + 3.1415927f;
    }
}
} // namespace tvlfSse

//==============================================================================
#define TVLF_AVX __attribute__ ((target ("avx")))

namespace tvlfAvx
{
float* vecAlloc (int n)
{
    return static_cast<float*> (tvlfAllocate (tvlfFloatBytes (n), 32));
}

TVLF_AVX static float horizontalSum (__m256 v) noexcept
{
    alignas (32) float lanes[8];
    _mm256_store_ps (lanes, v);
    return ((lanes[0] + lanes[1]) + (lanes[2] + lanes[3])) + ((lanes[4] + lanes[5]) + (lanes[6] + lanes[7]));
}

TVLF_AVX void vecRms (const float* src, float* out, int n)
{
    if (n <= 0)
    {
        *out = 0.0f;
        return;
    }

    __m256 acc = _mm256_setzero_ps();
    int i = 0;

    for (; i + 8 <= n; i += 8)
    {
        const __m256 x = _mm256_loadu_ps (src + i);
        acc = _mm256_add_ps (acc, _mm256_mul_ps (x, x));
    }

    float sum = horizontalSum (acc);

    for (; i < n; ++i)
        sum += src[i] * src[i];

    *out = std::sqrt (sum / (float) n);
}

TVLF_AVX void vecDot (const float* a, const float* b, float* out, int n)
{
    __m256 acc = _mm256_setzero_ps();
    int i = 0;

    for (; i + 8 <= n; i += 8)
        acc = _mm256_add_ps (acc, _mm256_mul_ps (_mm256_loadu_ps (a + i), _mm256_loadu_ps (b + i)));

    float sum = horizontalSum (acc);

    for (; i < n; ++i)
        sum += a[i] * b[i];

    *out = sum;
}

#define TVLF_AVX_BINARY(name, op, scalarExpr)                                   \
    TVLF_AVX void name (float* dst, const float* src, int n)                    \
    {                                                                           \
        int i = 0;                                                              \
        for (; i + 8 <= n; i += 8)                                              \
            _mm256_storeu_ps (dst + i, op (_mm256_loadu_ps (dst + i), _mm256_loadu_ps (src + i))); \
        for (; i < n; ++i)                                                      \
            scalarExpr;                                                         \
    }

TVLF_AVX_BINARY (vecAdd, _mm256_add_ps, dst[i] += src[i])
TVLF_AVX_BINARY (vecSub, _mm256_sub_ps, dst[i] -= src[i])
TVLF_AVX_BINARY (vecMul, _mm256_mul_ps, dst[i] *= src[i])
TVLF_AVX_BINARY (vecMaxEvery, _mm256_max_ps, dst[i] = src[i] > dst[i] ? src[i] : dst[i])

#undef TVLF_AVX_BINARY

TVLF_AVX void vecAddConst (float* dst, float c, int n)
{
    const __m256 k = _mm256_set1_ps (c);
    int i = 0;

    for (; i + 8 <= n; i += 8)
        _mm256_storeu_ps (dst + i, _mm256_add_ps (_mm256_loadu_ps (dst + i), k));

    for (; i < n; ++i)
        dst[i] += c;
}

TVLF_AVX void vecMulConst (float* dst, float c, int n)
{
    const __m256 k = _mm256_set1_ps (c);
    int i = 0;

    for (; i + 8 <= n; i += 8)
        _mm256_storeu_ps (dst + i, _mm256_mul_ps (_mm256_loadu_ps (dst + i), k));

    for (; i < n; ++i)
        dst[i] *= c;
}

TVLF_AVX void vecMulAdd (float* dst, const float* a, const float* b, int n)
{
    int i = 0;

    for (; i + 8 <= n; i += 8)
    {
        const __m256 p = _mm256_mul_ps (_mm256_loadu_ps (a + i), _mm256_loadu_ps (b + i));
        _mm256_storeu_ps (dst + i, _mm256_add_ps (_mm256_loadu_ps (dst + i), p));
    }

    for (; i < n; ++i)
        dst[i] += a[i] * b[i];
}

TVLF_AVX void permAdd (float* dst, const float* src, int n)
{
    vecAdd (dst, src, 2 * n);
}

TVLF_AVX void permMagnitude (float* dst, const float* src, int n)
{
    if (n <= 0)
        return;

    const float dc = std::fabs (src[0]);
    int i = 1;

    // Eight pairs per step: regroup the 128-bit halves first so the shuffles keep the pair order.
    for (; i + 8 <= n; i += 8)
    {
        const __m256 p0 = _mm256_loadu_ps (src + 2 * i);       // x0 y0 x1 y1 | x2 y2 x3 y3
        const __m256 p1 = _mm256_loadu_ps (src + 2 * i + 8);   // x4 y4 x5 y5 | x6 y6 x7 y7
        const __m256 lo = _mm256_permute2f128_ps (p0, p1, 0x20); // x0 y0 x1 y1 | x4 y4 x5 y5
        const __m256 hi = _mm256_permute2f128_ps (p0, p1, 0x31); // x2 y2 x3 y3 | x6 y6 x7 y7
        const __m256 x = _mm256_shuffle_ps (lo, hi, _MM_SHUFFLE (2, 0, 2, 0));
        const __m256 y = _mm256_shuffle_ps (lo, hi, _MM_SHUFFLE (3, 1, 3, 1));
        _mm256_storeu_ps (dst + i, _mm256_sqrt_ps (_mm256_add_ps (_mm256_mul_ps (x, x), _mm256_mul_ps (y, y))));
    }

    for (; i < n; ++i)
    {
        const float x = src[2 * i], y = src[2 * i + 1];
        dst[i] = std::sqrt (x * x + y * y);
    }

    dst[0] = dc;
}

TVLF_AVX void vecWrapPhase (float* dst, const float* src, int n)
{
    const __m256 pi = _mm256_set1_ps (3.1415927f);
    const __m256 twoPi = _mm256_set1_ps (6.2831855f);
    const __m256 scale = _mm256_set1_ps (-0.15915494f);
    const __m256 one = _mm256_set1_ps (1.0f);
    const __m256 zero = _mm256_setzero_ps();
    int i = 0;

    const __m256 wholeFrom = _mm256_set1_ps (8388608.0f);
    const __m256 signBit = _mm256_set1_ps (-0.0f);

    for (; i + 8 <= n; i += 8)
    {
        const __m256 x = _mm256_add_ps (_mm256_loadu_ps (src + i), pi);
        const __m256 v = _mm256_mul_ps (x, scale);
        const __m256 small = _mm256_cmp_ps (_mm256_andnot_ps (signBit, v), wholeFrom, _CMP_LT_OQ);
        __m256 f = _mm256_blendv_ps (v, _mm256_cvtepi32_ps (_mm256_cvttps_epi32 (v)), small);
        f = _mm256_sub_ps (f, _mm256_and_ps (_mm256_cmp_ps (v, zero, _CMP_LT_OQ), one));
        _mm256_storeu_ps (dst + i, _mm256_add_ps (_mm256_add_ps (_mm256_mul_ps (f, twoPi), x), pi));
    }

    for (; i < n; ++i)
    {
        const float x = src[i] + 3.1415927f;
        dst[i] = std::floor (x * -0.15915494f) * 6.2831855f + x + 3.1415927f;
    }
}
} // namespace tvlfAvx
