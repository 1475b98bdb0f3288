/*
 * Scalar bodies of float vector operations: allocation, in-place element-wise arithmetic,
 * reductions, and work on a packed real spectrum. In the packed layout, slot 0 holds the real DC
 * term and slot 1 the real Nyquist term. Slots 2i and 2i+1 hold the real and imaginary parts of
 * bin i. permFromSplit and permToSplit convert between this layout and separate real and imaginary
 * arrays. The other perm functions read and write it directly.
 */
#include "analysis/dsp/OpBodies.h"

#include "analysis/dsp/Memory.h"

#include <cmath>
#include <cstring>

namespace tvlfPlain
{
float* vecAlloc (int n)
{
    // Release with vecFree, which frees through tvlfFree and nulls the caller's pointer, so a
    // second vecFree does nothing.
    return static_cast<float*> (tvlfAllocate (tvlfFloatBytes (n), 8));
}

void vecFree (float*& p)
{
    if (p != nullptr)
        tvlfFree (p);

    p = nullptr;
}

void vecZero (float* dst, int n)
{
    if (n > 0)
        std::memset (dst, 0, sizeof (float) * (std::size_t) n);
}

void vecMaxIndex (const float* src, float* max, int* index, int n)
{
    // x >= max: of equal maxima the last one wins.
    float m = -1e37f;
    // With n ≤ 0 the result is -1e37 at index 0. NaN entries never compare >= and are skipped.
    int at = 0;

    for (int i = 0; i < n; ++i)
    {
        if (src[i] >= m)
        {
            m = src[i];
            at = i;
        }
    }

    *max = m;
    *index = at;
}

void vecMinIndex (const float* src, float* min, int* index, int n)
{
    // The strict < keeps the first of equal minima, unlike vecMaxIndex: {2, 1, 1} gives index 1.
    float m = 1e37f;
    int at = 0;

    for (int i = 0; i < n; ++i)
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

void vecMean (const float* src, float* mean, int n)
{
    if (n <= 0)
    {
        *mean = 0.0f;
        return;
    }

    float sum = 0.0f;

    for (int i = 0; i < n; ++i)
        sum += src[i];

    *mean = sum / (float) n;
}

void vecStdDev (const float* src, float* out, int n)
{
    // One sample has no spread; the unbiased formula would divide by zero.
    if (n <= 1)
    {
        *out = 0.0f;
        return;
    }

    float mean = 0.0f;
    vecMean (src, &mean, n);

    // Divides by n − 1 (the sample deviation). For example, {1, 3} has mean 2 and squared sum 2,
    // giving sqrt(2 / 1) ≈ 1.414.
    float sum = 0.0f;

    for (int i = 0; i < n; ++i)
    {
        const float d = src[i] - mean;
        sum += d * d;
    }

    *out = std::sqrt (sum / (float) (n - 1));
}

void vecRms (const float* src, float* out, int n)
{
    if (n <= 0)
    {
        *out = 0.0f;
        return;
    }

    float sum = 0.0f;

    for (int i = 0; i < n; ++i)
        sum += src[i] * src[i];

    *out = std::sqrt (sum / (float) n);
}

void vecMaxEvery (float* dst, const float* src, int n)
{
    for (int i = 0; i < n; ++i)
        if (src[i] > dst[i])
            dst[i] = src[i];
}

void vecAdd (float* dst, const float* src, int n)
{
    for (int i = 0; i < n; ++i)
        dst[i] += src[i];
}

void vecAddConst (float* dst, float c, int n)
{
    for (int i = 0; i < n; ++i)
        dst[i] += c;
}

void vecSub (float* dst, const float* src, int n)
{
    for (int i = 0; i < n; ++i)
        dst[i] -= src[i];
}

void vecMul (float* dst, const float* src, int n)
{
    for (int i = 0; i < n; ++i)
        dst[i] *= src[i];
}

void vecMulConst (float* dst, float c, int n)
{
    for (int i = 0; i < n; ++i)
        dst[i] *= c;
}

void vecDiv (float* dst, const float* src, int n)
{
    for (int i = 0; i < n; ++i)
        dst[i] /= src[i];
}

void vecMulAdd (float* dst, const float* a, const float* b, int n)
{
    for (int i = 0; i < n; ++i)
        dst[i] += a[i] * b[i];
}

void vecAbs (float* dst, int n)
{
    for (int i = 0; i < n; ++i)
        dst[i] = std::fabs (dst[i]);
}

void vecExp (float* dst, int n)
{
    for (int i = 0; i < n; ++i)
        dst[i] = std::exp (dst[i]);
}

void vecSqrt (float* dst, int n)
{
    for (int i = 0; i < n; ++i)
        dst[i] = std::sqrt (dst[i]);
}

void vecLogFloor (float* dst, float level, float value, int n)
{
    // Entries below level are replaced by value before the log. With level and value both 1e-6, a
    // zero entry yields log(1e-6) rather than -inf.
    for (int i = 0; i < n; ++i)
        dst[i] = std::log (dst[i] < level ? value : dst[i]);
}

void vecDot (const float* a, const float* b, float* out, int n)
{
    float sum = 0.0f;

    for (int i = 0; i < n; ++i)
        sum += a[i] * b[i];

    *out = sum;
}

void vecThresholdBelow (float* dst, float level, float value, int n)
{
    for (int i = 0; i < n; ++i)
        if (dst[i] < level)
            dst[i] = value;
}

void vecThresholdAbove (float* dst, float level, float value, int n)
{
    for (int i = 0; i < n; ++i)
        if (dst[i] > level)
            dst[i] = value;
}

void permFromSplit (float* perm, const float* re, const float* im, int n)
{
    // For n < 2 there are no bins to move, and the output is left untouched.
    if (n < 2)
        return;

    perm[0] = re[0];
    // The imaginary parts of DC and Nyquist are not stored, so n floats in perm carry a length-n
    // transform. With n = 8, bins 1 to 3 fill slots 2 to 7.
    perm[1] = re[n / 2];

    for (int i = 1; i < n / 2; ++i)
    {
        perm[2 * i] = re[i];
        perm[2 * i + 1] = im[i];
    }
}

void permToSplit (float* re, float* im, const float* perm, int n)
{
    if (n < 2)
        return;

    re[0] = perm[0];
    re[n / 2] = perm[1];

    for (int i = 1; i < n / 2; ++i)
    {
        re[i] = perm[2 * i];
        im[i] = perm[2 * i + 1];
    }
}

void permAdd (float* dst, const float* src, int n)
{
    // Here n counts pairs, so 2n floats are added, matching the 2i and 2i + 1 indexing of permMul.
    vecAdd (dst, src, 2 * n);
}

void permMul (float* dst, const float* src, int n)
{
    if (n <= 0)
        return;

    // Slots 0 and 1 are real terms and multiply as reals. Later pairs form the complex product (a
    // + bi)(c + di).
    dst[0] *= src[0];
    dst[1] *= src[1];

    for (int i = 1; i < n; ++i)
    {
        const float a = dst[2 * i], b = dst[2 * i + 1];
        const float c = src[2 * i], d = src[2 * i + 1];
        dst[2 * i] = a * c - b * d;
        dst[2 * i + 1] = a * d + b * c;
    }
}

void noOperation()
{
}

void permPhase (float* dst, const float* src, int n)
{
    if (n <= 0)
        return;

    for (int i = 1; i < n; ++i)
    {
        const float x = src[2 * i], y = src[2 * i + 1];

        // This body reports +pi/2 for a zero real part whatever the sign of y.
        dst[i] = (x == 0.0f && y != 0.0f) ? 1.5707964f : std::atan2 (y, x);
    }

    // Written after the loop because dst may alias src. Slot 0 gets pi whatever src[0] holds, and
    // no phase is produced for the Nyquist term.
    dst[0] = 3.1415927f;
}

void permMulAdd (float* dst, const float* a, const float* b, int n)
{
    if (n <= 0)
        return;

    dst[0] += a[0] * b[0];
    // Same split as permMul: real DC and Nyquist terms first, then complex multiply-accumulate per
    // pair.
    dst[1] += a[1] * b[1];

    for (int i = 1; i < n; ++i)
    {
        const float ar = a[2 * i], ai = a[2 * i + 1];
        const float br = b[2 * i], bi = b[2 * i + 1];
        dst[2 * i] += ar * br - ai * bi;
        dst[2 * i + 1] += ar * bi + ai * br;
    }
}

void permMagnitude (float* dst, const float* src, int n)
{
    if (n <= 0)
        return;

    // In place, dst[i] only overwrites src entries that have been read already.
    const float dc = std::fabs (src[0]);

    for (int i = 1; i < n; ++i)
    {
        const float x = src[2 * i], y = src[2 * i + 1];
        dst[i] = std::sqrt (x * x + y * y);
    }

    // Written last because, in place, dst[0] would otherwise be clobbered before the loop reads
    // slot 1. No Nyquist magnitude is output.
    dst[0] = dc;
}

void permConj (float* perm, int n)
{
    // Here n is the transform length, unlike permMul. Only bins 1 to n/2 − 1 are negated, and the
    // real slots 0 and 1 are unchanged.
    for (int k = 1; k < n / 2; ++k)
        perm[2 * k + 1] = -perm[2 * k + 1];
}

void vecWrapPhase (float* dst, const float* src, int n)
{
    for (int i = 0; i < n; ++i)
    {
        const float x = src[i] + 3.1415927f;
        // For example, 4 gives x ≈ 7.14, the floor becomes −2, and the result is ≈ −2.28, which is
        // 4 − 2π. Inputs of 0 stay 0.
        dst[i] = std::floor (x * -0.15915494f) * 6.2831855f + x + 3.1415927f;
    }
}

void vecSinCos (float* sinOut, float* cosOut, const float* src, int n)
{
    for (int i = 0; i < n; ++i)
    {
        const float x = src[i];
        sinOut[i] = std::sin (x);
        cosOut[i] = std::cos (x);
    }
}

int sizeTwice (int n)
{
    return 2 * n;
}

int sizeTwicePlusOne (int n)
{
    return 2 * n + 1;
}
} // namespace tvlfPlain
