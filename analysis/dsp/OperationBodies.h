#pragma once

// The bodies of the operation table, each written once over an instruction-set description
// (SimdPlain.h, SimdSse.h, SimdAvx.h) and instantiated in one file per level (Level*.cpp), which is
// compiled for that level's processor; the FFT's and the resampler's kernels are in
// KernelBodies.h. Include only from those files.
//
// Element-wise bodies give the plain bits at every level: the same IEEE operations per element and
// no fused multiply-adds. Reductions keep one accumulator per lane and sum the lanes pairwise, so
// a level's sums depend on its width only. The tail beyond the last full vector runs the same body
// over the plain description.

#include "analysis/dsp/Dispatch.h"
#include "analysis/dsp/Memory.h"
#include "analysis/dsp/LevelTables.h"
#include "analysis/dsp/SimdPlain.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace
{
using Plain = TvlfIsaPlain;

/** dst = step(dst, src), element by element; step takes the description as its first argument. */
template <typename Isa, typename Step>
inline void binaryInPlace (float* dst, const float* src, int n, Step step) noexcept
{
    int i = 0;

    for (; i + Isa::width <= n; i += Isa::width)
        Isa::store (dst + i, step (Isa(), Isa::load (dst + i), Isa::load (src + i)));

    for (; i < n; ++i)
        Plain::store (dst + i, step (Plain(), Plain::load (dst + i), Plain::load (src + i)));
}

/** dst = step(dst), element by element. */
template <typename Isa, typename Step>
inline void unaryInPlace (float* dst, int n, Step step) noexcept
{
    binaryInPlace<Isa> (dst, dst, n, [step] (auto isa, auto d, auto) { return step (isa, d); });
}

/** The sum of term(i) over i, one accumulator per lane, lanes summed pairwise, then the tail in
    index order. */
template <typename Isa, typename Term>
inline float laneSum (int n, Term term) noexcept
{
    auto acc = Isa::zero();
    int i = 0;

    for (; i + Isa::width <= n; i += Isa::width)
        acc = Isa::add (acc, term (Isa(), i));

    float sum = Isa::sumLanes (acc);

    for (; i < n; ++i)
        sum += term (Plain(), i);

    return sum;
}

template <typename Isa>
struct TvlfLevelBodies
{
    static float* vecAlloc (int n)
    {
        return static_cast<float*> (tvlfAllocate (tvlfFloatBytes (n), Isa::alignment));
    }

    static void vecFree (float*& p)
    {
        if (p != nullptr)
            tvlfFree (p);

        p = nullptr;
    }

    static void vecZero (float* dst, int n)
    {
        if (n > 0)
            std::memset (dst, 0, sizeof (float) * (std::size_t) n);
    }

    static void vecMaxIndex (const float* src, float* max, int* index, int n)
    {
        if constexpr (Isa::plainConventions)
        {
            // x >= max: of equal maxima the last one wins. (One branchy pass beats two here.)
            float m = -1e37f;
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
            return;
        }

        // Of equal maxima the first one wins, and the maximum is the array's own. One pass finds
        // the largest value (NaN never wins a comparison, and the maximum of a set does not depend
        // on the order), a second where it first is; the value reported is that element's own.
        if (n <= 0)
        {
            *max = -1e37f;
            *index = 0;
            return;
        }

        float m = -HUGE_VALF;
        int i = 0;
        constexpr int w = Isa::width;

        if (n >= 8)
        {
            // Four accumulators keep the comparisons independent of each other.
            auto acc0 = Isa::broadcast (-HUGE_VALF), acc1 = acc0, acc2 = acc0, acc3 = acc0;

            for (; i + 4 * w <= n; i += 4 * w)
            {
                acc0 = Isa::maxOf (Isa::load (src + i), acc0);
                acc1 = Isa::maxOf (Isa::load (src + i + w), acc1);
                acc2 = Isa::maxOf (Isa::load (src + i + 2 * w), acc2);
                acc3 = Isa::maxOf (Isa::load (src + i + 3 * w), acc3);
            }

            for (; i + w <= n; i += w)
                acc0 = Isa::maxOf (Isa::load (src + i), acc0);

            alignas (32) float lanes[w];
            Isa::store (lanes, Isa::maxOf (Isa::maxOf (acc0, acc1), Isa::maxOf (acc2, acc3)));

            for (float lane : lanes)
                if (lane > m)
                    m = lane;
        }

        for (; i < n; ++i)
            if (src[i] > m)
                m = src[i];

        const auto wanted = Isa::broadcast (m);
        int at = 0;

        for (; at + w <= n; at += w)
        {
            if (const int bits = Isa::maskBits (Isa::equal (Isa::load (src + at), wanted)); bits != 0)
            {
                at += __builtin_ctz ((unsigned int) bits);
                *max = src[at];
                *index = at;
                return;
            }
        }

        for (; at < n; ++at)
        {
            if (src[at] == m)
            {
                *max = src[at];
                *index = at;
                return;
            }
        }

        // Only NaN: report the first element, as a plain scan would.
        *max = src[0];
        *index = 0;
    }

    static void vecMinIndex (const float* src, float* min, int* index, int n)
    {
        float m = 1e37f;
        int at = 0;
        int i = 0;

        if constexpr (! Isa::plainConventions)
        {
            if (n <= 0)
            {
                *min = m;
                *index = 0;
                return;
            }

            // The SIMD levels report the array's own minimum, however large.
            m = src[0];
            i = 1;
        }

        for (; i < n; ++i)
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

    static void vecMean (const float* src, float* mean, int n)
    {
        // In index order at every level.
        if (n <= 0)
        {
            *mean = 0.0f;
            return;
        }

        *mean = laneSum<Plain> (n, [src] (auto, int i) { return src[i]; }) / (float) n;
    }

    static void vecStdDev (const float* src, float* out, int n)
    {
        // One sample has no spread; the unbiased formula would divide by zero.
        if (n <= 1)
        {
            *out = 0.0f;
            return;
        }

        float mean = 0.0f;
        vecMean (src, &mean, n);
        const float sum = laneSum<Plain> (n, [src, mean] (auto, int i) { const float d = src[i] - mean; return d * d; });
        *out = __builtin_sqrtf (sum / (float) (n - 1));
    }

    static void vecRms (const float* src, float* out, int n)
    {
        if (n <= 0)
        {
            *out = 0.0f;
            return;
        }

        const float sum = laneSum<Isa> (n, [src] (auto isa, int i)
        {
            using I = decltype (isa);
            const auto x = I::load (src + i);
            return I::mul (x, x);
        });

        *out = __builtin_sqrtf (sum / (float) n);
    }

    static void vecDot (const float* a, const float* b, float* out, int n)
    {
        *out = laneSum<Isa> (n, [a, b] (auto isa, int i)
        {
            using I = decltype (isa);
            return I::mul (I::load (a + i), I::load (b + i));
        });
    }

    static void vecMaxEvery (float* dst, const float* src, int n)
    {
        // src where src > dst, so dst stays where either is NaN, at every level.
        binaryInPlace<Isa> (dst, src, n, [] (auto isa, auto d, auto s) { return decltype (isa)::maxOf (s, d); });
    }

    static void vecAdd (float* dst, const float* src, int n)
    {
        binaryInPlace<Isa> (dst, src, n, [] (auto isa, auto d, auto s) { return decltype (isa)::add (d, s); });
    }

    static void vecSub (float* dst, const float* src, int n)
    {
        binaryInPlace<Isa> (dst, src, n, [] (auto isa, auto d, auto s) { return decltype (isa)::sub (d, s); });
    }

    static void vecMul (float* dst, const float* src, int n)
    {
        binaryInPlace<Isa> (dst, src, n, [] (auto isa, auto d, auto s) { return decltype (isa)::mul (d, s); });
    }

    static void vecDiv (float* dst, const float* src, int n)
    {
        binaryInPlace<Isa> (dst, src, n, [] (auto isa, auto d, auto s) { return decltype (isa)::div (d, s); });
    }

    static void vecAddConst (float* dst, float c, int n)
    {
        unaryInPlace<Isa> (dst, n, [c] (auto isa, auto d) { using I = decltype (isa); return I::add (d, I::broadcast (c)); });
    }

    static void vecMulConst (float* dst, float c, int n)
    {
        unaryInPlace<Isa> (dst, n, [c] (auto isa, auto d) { using I = decltype (isa); return I::mul (d, I::broadcast (c)); });
    }

    static void vecMulAdd (float* dst, const float* a, const float* b, int n)
    {
        int i = 0;

        for (; i + Isa::width <= n; i += Isa::width)
            Isa::store (dst + i, Isa::add (Isa::load (dst + i), Isa::mul (Isa::load (a + i), Isa::load (b + i))));

        for (; i < n; ++i)
            dst[i] += a[i] * b[i];
    }

    static void vecAbs (float* dst, int n)
    {
        unaryInPlace<Isa> (dst, n, [] (auto isa, auto d) { return decltype (isa)::abs (d); });
    }

    static void vecSqrt (float* dst, int n)
    {
        unaryInPlace<Isa> (dst, n, [] (auto isa, auto d) { return decltype (isa)::sqrt (d); });
    }

    static void vecExp (float* dst, int n)
    {
        for (int i = 0; i < n; ++i)
            dst[i] = ::expf (dst[i]);
    }

    static void vecLogFloor (float* dst, float level, float value, int n)
    {
        for (int i = 0; i < n; ++i)
            dst[i] = ::logf (dst[i] < level ? value : dst[i]);
    }

    static void vecThresholdBelow (float* dst, float level, float value, int n)
    {
        unaryInPlace<Isa> (dst, n, [level, value] (auto isa, auto d)
        {
            using I = decltype (isa);
            return I::select (I::lessThan (d, I::broadcast (level)), I::broadcast (value), d);
        });
    }

    static void vecThresholdAbove (float* dst, float level, float value, int n)
    {
        unaryInPlace<Isa> (dst, n, [level, value] (auto isa, auto d)
        {
            using I = decltype (isa);
            return I::select (I::greaterThan (d, I::broadcast (level)), I::broadcast (value), d);
        });
    }

    static void permFromSplit (float* perm, const float* re, const float* im, int n)
    {
        if (n < 2)
            return;

        perm[0] = re[0];
        perm[1] = re[n / 2];

        for (int i = 1; i < n / 2; ++i)
        {
            perm[2 * i] = re[i];
            perm[2 * i + 1] = im[i];
        }
    }

    static void permToSplit (float* re, float* im, const float* perm, int n)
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

    static void permAdd (float* dst, const float* src, int n)
    {
        vecAdd (dst, src, 2 * n);
    }

    static void permMul (float* dst, const float* src, int n)
    {
        if (n <= 0)
            return;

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

    static void noOperation()
    {
    }

    static void permPhase (float* dst, const float* src, int n)
    {
        if (n <= 0)
            return;

        for (int i = 1; i < n; ++i)
        {
            const float x = src[2 * i], y = src[2 * i + 1];

            // The plain level reports +pi/2 for a zero real part whatever the sign of y; the others
            // give atan2's -pi/2 for negative y.
            if (Isa::plainConventions && x == 0.0f && y != 0.0f)
                dst[i] = 1.5707964f;
            else
                dst[i] = ::atan2f (y, x);
        }

        dst[0] = 3.1415927f;
    }

    static void permMulAdd (float* dst, const float* a, const float* b, int n)
    {
        if (n <= 0)
            return;

        dst[0] += a[0] * b[0];
        dst[1] += a[1] * b[1];

        for (int i = 1; i < n; ++i)
        {
            const float ar = a[2 * i], ai = a[2 * i + 1];
            const float br = b[2 * i], bi = b[2 * i + 1];
            dst[2 * i] += ar * br - ai * bi;
            dst[2 * i + 1] += ar * bi + ai * br;
        }
    }

    static void permMagnitude (float* dst, const float* src, int n)
    {
        if (n <= 0)
            return;

        const float dc = __builtin_fabsf (src[0]);
        int i = 1;

        // In place, the stores land below the pairs still to be read.
        auto magnitudes = [&] (auto isa)
        {
            using I = decltype (isa);

            for (; i + I::width <= n; i += I::width)
            {
                typename I::Vec x, y;
                I::deinterleave (I::load (src + 2 * i), I::load (src + 2 * i + I::width), x, y);
                I::store (dst + i, I::sqrt (I::add (I::mul (x, x), I::mul (y, y))));
            }
        };

        magnitudes (Isa());
        magnitudes (Plain());
        dst[0] = dc;
    }

    static void permConj (float* perm, int n)
    {
        for (int k = 1; k < n / 2; ++k)
            perm[2 * k + 1] = -perm[2 * k + 1];
    }

    static void vecWrapPhase (float* dst, const float* src, int n)
    {
        // x = src + pi; floor(x / -2pi) * 2pi + x + pi, with the level's floor (see wrapFloor).
        auto wrap = [&] (auto isa, int i)
        {
            using I = decltype (isa);
            const auto pi = I::broadcast (3.1415927f);
            const auto x = I::add (I::load (src + i), pi);
            const auto f = I::wrapFloor (I::mul (x, I::broadcast (-0.15915494f)));
            I::store (dst + i, I::add (I::add (I::mul (f, I::broadcast (6.2831855f)), x), pi));
        };

        int i = 0;

        for (; i + Isa::width <= n; i += Isa::width)
            wrap (Isa(), i);

        for (; i < n; ++i)
            wrap (Plain(), i);
    }

    static void vecSinCos (float* sinOut, float* cosOut, const float* src, int n)
    {
        for (int i = 0; i < n; ++i)
        {
            const float x = src[i];
            sinOut[i] = ::sinf (x);
            cosOut[i] = ::cosf (x);
        }
    }

    static int sizeTwice (int n)
    {
        return 2 * n;
    }

    static int sizeTwicePlusOne (int n)
    {
        return 2 * n + 1;
    }
};

/** The table of one level, filled slot by slot by name. */
template <typename Isa>
constexpr TvlfDispatchTable tvlfMakeTable (int level, int (*fftCreate) (CtvlfFFT_If*&, int, int, int))
{
    using B = TvlfLevelBodies<Isa>;
    TvlfDispatchTable t {};

    t.level = level;
    t.vecAlloc = B::vecAlloc;
    t.vecFree = B::vecFree;
    t.vecZero = B::vecZero;
    t.vecMaxIndex = B::vecMaxIndex;
    t.vecMinIndex = B::vecMinIndex;
    t.vecMean = B::vecMean;
    t.vecStdDev = B::vecStdDev;
    t.vecRms = B::vecRms;
    t.vecMaxEvery = B::vecMaxEvery;
    t.vecAdd = B::vecAdd;
    t.vecAddConst = B::vecAddConst;
    t.vecSub = B::vecSub;
    t.vecMul = B::vecMul;
    t.vecMulConst = B::vecMulConst;
    t.vecDiv = B::vecDiv;
    t.vecMulAdd = B::vecMulAdd;
    t.vecAbs = B::vecAbs;
    t.vecExp = B::vecExp;
    t.vecSqrt = B::vecSqrt;
    t.vecLogFloor = B::vecLogFloor;
    t.vecDot = B::vecDot;
    t.vecThresholdBelow = B::vecThresholdBelow;
    t.vecThresholdAbove = B::vecThresholdAbove;
    t.permFromSplit = B::permFromSplit;
    t.permToSplit = B::permToSplit;
    t.permAdd = B::permAdd;
    t.permMul = B::permMul;
    t.noOperation = B::noOperation;
    t.permPhase = B::permPhase;
    t.permMulAdd = B::permMulAdd;
    t.permMagnitude = B::permMagnitude;
    t.permConj = B::permConj;
    t.vecWrapPhase = B::vecWrapPhase;
    t.vecSinCos = B::vecSinCos;
    t.sizeTwice = B::sizeTwice;
    t.sizeTwicePlusOne = B::sizeTwicePlusOne;
    t.fftCreate = fftCreate;
    t.fftDestroy = fftDestroyAny;
    return t;
}
} // namespace
