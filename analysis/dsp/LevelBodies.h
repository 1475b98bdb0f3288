#pragma once

// The bodies of the operation table, each written once over an instruction-set description
// (SimdPlain.h, SimdSse.h, SimdAvx.h) and instantiated in one file per level (Level*.cpp), which is
// compiled for that level's processor. Include only from those files.
//
// Element-wise bodies give the plain bits at every level: the same IEEE operations per element and
// no fused multiply-adds. Reductions keep one accumulator per lane and sum the lanes pairwise, so
// a level's sums depend on its width only. The tail beyond the last full vector runs the same body
// over the plain description.

#include "analysis/dsp/Dispatch.h"
#include "analysis/dsp/LevelKernels.h"
#include "analysis/dsp/Memory.h"
#include "analysis/dsp/OpBodies.h"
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

namespace
{
template <typename Isa>
struct TvlfLevelKernelBodies
{
    static void butterflyStage (float* z, const float* w, int half, int m, bool inverseDirection) noexcept
    {
        if constexpr (Isa::width >= 4)
        {
            constexpr int pairs = Isa::width / 2;

            if (half < pairs)
            {
                TvlfLevelKernelBodies<typename Isa::Narrower>::butterflyStage (z, w, half, m, inverseDirection);
                return;
            }

            {
                // The inverse uses the conjugate twiddles: flip the sign of every imaginary part.
                const auto flip = inverseDirection ? Isa::imagSigns() : Isa::zero();

                for (int start = 0; start < m; start += 2 * half)
                {
                    for (int j = 0; j < half; j += pairs)
                    {
                        float* a = z + 2 * (start + j);
                        float* b = a + 2 * half;
                        const auto tw = Isa::flipSigns (Isa::load (w + 2 * j), flip);
                        const auto bv = Isa::load (b);
                        const auto t = Isa::subAdd (Isa::mul (bv, Isa::duplicateReal (tw)),
                                                    Isa::mul (Isa::swapPairs (bv), Isa::duplicateImag (tw)));
                        const auto av = Isa::load (a);
                        Isa::store (b, Isa::sub (av, t));
                        Isa::store (a, Isa::add (av, t));
                    }
                }

                return;
            }
        }

        // The two halves of a block never overlap, which lets the compiler run the plain loop
        // several butterflies at a time.
        const float conjugate = inverseDirection ? -1.0f : 1.0f;

        for (int start = 0; start < m; start += 2 * half)
        {
            float* __restrict a = z + 2 * start;
            float* __restrict b = a + 2 * half;

            for (int j = 0; j < half; ++j)
            {
                const float wr = w[2 * j];
                const float wi = conjugate * w[2 * j + 1];
                const float br = b[2 * j], bi = b[2 * j + 1];
                const float ar = a[2 * j], ai = a[2 * j + 1];
                const float tr = br * wr - bi * wi;
                const float ti = br * wi + bi * wr;
                b[2 * j] = ar - tr;
                b[2 * j + 1] = ai - ti;
                a[2 * j] = ar + tr;
                a[2 * j + 1] = ai + ti;
            }
        }
    }

    static void butterflyStagePair (float* z, const float* w, const float* w2, int half, int m, bool inverseDirection) noexcept
    {
        if constexpr (Isa::width >= 4)
        {
            constexpr int pairs = Isa::width / 2;

            if (half >= pairs)
            {
                const auto flip = inverseDirection ? Isa::imagSigns() : Isa::zero();

                // t = b × w, then (a, b) = (a + t, a − t), as in butterflyStage.
                auto butterfly = [] (typename Isa::Vec& a, typename Isa::Vec& b, typename Isa::Vec tw)
                {
                    const auto t = Isa::subAdd (Isa::mul (b, Isa::duplicateReal (tw)), Isa::mul (Isa::swapPairs (b), Isa::duplicateImag (tw)));
                    b = Isa::sub (a, t);
                    a = Isa::add (a, t);
                };

                for (int start = 0; start < m; start += 4 * half)
                {
                    for (int j = 0; j < half; j += pairs)
                    {
                        // The four quarters of a block of the second stage.
                        float* q0 = z + 2 * (start + j);
                        float* q1 = q0 + 2 * half;
                        float* q2 = q0 + 4 * half;
                        float* q3 = q0 + 6 * half;
                        auto a0 = Isa::load (q0), a1 = Isa::load (q1), a2 = Isa::load (q2), a3 = Isa::load (q3);

                        const auto tw = Isa::flipSigns (Isa::load (w + 2 * j), flip);
                        butterfly (a0, a1, tw);
                        butterfly (a2, a3, tw);
                        butterfly (a0, a2, Isa::flipSigns (Isa::load (w2 + 2 * j), flip));
                        butterfly (a1, a3, Isa::flipSigns (Isa::load (w2 + 2 * (j + half)), flip));

                        Isa::store (q0, a0);
                        Isa::store (q1, a1);
                        Isa::store (q2, a2);
                        Isa::store (q3, a3);
                    }
                }

                return;
            }
        }

        butterflyStage (z, w, half, m, inverseDirection);
        butterflyStage (z, w2, 2 * half, m, inverseDirection);
    }

    static void firstStage (float* z, int m) noexcept
    {
        int start = 0;

        if constexpr (Isa::width >= 4)
        {
            // width / 4 butterflies per vector; a + (-b) is a - b to the bit.
            const auto signs = Isa::secondPairSigns();

            for (; start + Isa::width / 2 <= m; start += Isa::width / 2)
            {
                const auto v = Isa::load (z + 2 * start);
                Isa::store (z + 2 * start, Isa::add (Isa::duplicateFirstPairs (v), Isa::flipSigns (Isa::duplicateSecondPairs (v), signs)));
            }
        }

        for (; start < m; start += 2)
        {
            float* a = z + 2 * start;
            float* b = a + 2;
            const float tr = b[0], ti = b[1];
            b[0] = a[0] - tr;
            b[1] = a[1] - ti;
            a[0] = a[0] + tr;
            a[1] = a[1] + ti;
        }
    }

    /** The split passes for k = 1 to m / 2: step gets the lanes (ar, ai) of a = x_k, (br, bi) of
        b = x_(m - k) and the twiddles (c, s) of k, each as a vector of consecutive k, and returns the
        new a and b. The vector loops stop where the a and b ranges would meet; the plain tail ends
        with k = m / 2, where a is b and only a is written. */
    template <typename Step>
    static void splitPass (float* x, const float* w, int m, Step step) noexcept
    {
        int k = 1;

        auto run = [&] (auto isa)
        {
            using I = decltype (isa);
            constexpr int lanes = I::width;

            for (; 2 * (k + lanes - 1) < m; k += lanes)
            {
                float* a = x + 2 * k;
                float* b = x + 2 * (m - k - lanes + 1);
                typename I::Vec ar, ai, br, bi, c, s, p0, p1;
                I::deinterleave (I::load (a), I::load (a + lanes), ar, ai);
                I::deinterleave (I::load (b), I::load (b + lanes), br, bi);
                I::deinterleave (I::load (w + 2 * k), I::load (w + 2 * k + lanes), c, s);

                typename I::Vec newAr, newAi, newBr, newBi;
                step (isa, ar, ai, I::reverse (br), I::reverse (bi), c, s, newAr, newAi, newBr, newBi);

                I::interleave (newAr, newAi, p0, p1);
                I::store (a, p0);
                I::store (a + lanes, p1);
                I::interleave (I::reverse (newBr), I::reverse (newBi), p0, p1);
                I::store (b, p0);
                I::store (b + lanes, p1);
            }
        };

        if constexpr (Isa::width > 1)
        {
            run (Isa());
            run (typename Isa::Narrower());
        }

        for (; k <= m / 2; ++k)
        {
            float* a = x + 2 * k;
            float* b = x + 2 * (m - k);
            float newAr, newAi, newBr, newBi;
            step (Plain(), a[0], a[1], b[0], b[1], w[2 * k], w[2 * k + 1], newAr, newAi, newBr, newBi);
            a[0] = newAr;
            a[1] = newAi;

            if (a != b)
            {
                b[0] = newBr;
                b[1] = newBi;
            }
        }
    }

    static void forwardSplit (float* x, const float* w, int m) noexcept
    {
        splitPass (x, w, m, [] (auto isa, auto ar, auto ai, auto br, auto bi, auto c, auto s,
                                auto& newAr, auto& newAi, auto& newBr, auto& newBi)
        {
            using I = decltype (isa);
            const auto half = I::broadcast (0.5f);
            const auto evenR = I::mul (I::add (ar, br), half);
            const auto evenI = I::mul (I::sub (ai, bi), half);
            const auto oddR = I::mul (I::add (ai, bi), half);
            const auto oddI = I::mul (I::sub (br, ar), half);
            const auto tr = I::add (I::mul (c, oddR), I::mul (s, oddI));
            const auto ti = I::sub (I::mul (c, oddI), I::mul (s, oddR));
            newAr = I::add (evenR, tr);
            newAi = I::add (evenI, ti);
            newBr = I::sub (evenR, tr);
            newBi = I::sub (ti, evenI);
        });
    }

    static void inverseSplit (float* x, const float* w, int m) noexcept
    {
        splitPass (x, w, m, [] (auto isa, auto ar, auto ai, auto br, auto bi, auto c, auto s,
                                auto& newAr, auto& newAi, auto& newBr, auto& newBi)
        {
            using I = decltype (isa);
            const auto evenR = I::add (ar, br);
            const auto evenI = I::sub (ai, bi);
            const auto dr = I::sub (ar, br);
            const auto di = I::add (ai, bi);
            const auto oddR = I::sub (I::mul (dr, c), I::mul (di, s));
            const auto oddI = I::add (I::mul (dr, s), I::mul (di, c));
            newAr = I::sub (evenR, oddI);
            newAi = I::add (evenI, oddR);
            newBr = I::add (evenR, oddI);
            newBi = I::sub (oddR, evenI);
        });
    }

    /** Outputs first to first + groups × I::width − 1, lane j of group g being output
        first + g × width + j; frame f of lane 0 is at frames + f × frameStride, and lane j reads
        frame f + j × step there. */
    template <typename I, int groups>
    static void resampleGroups (const float* frames, int frameStride, float* out, int outStride, int first, int step,
                                const float* left, int numLeft, const float* right, int numRight, float gain) noexcept
    {
        typename I::Vec sum[groups], total[groups];
        const float* centre[groups];

        for (int g = 0; g < groups; ++g)
        {
            sum[g] = total[g] = I::zero();
            centre[g] = frames + (std::ptrdiff_t) (first + g * I::width) * step * frameStride;
        }

        for (int n = 0; n < numLeft; ++n)
        {
            const auto c = I::broadcast (left[n]);

            for (int g = 0; g < groups; ++g)
                sum[g] = I::add (sum[g], I::mul (c, I::load (centre[g] - (std::ptrdiff_t) n * frameStride)));
        }

        for (int n = 0; n < numRight; ++n)
        {
            const auto c = I::broadcast (right[n]);

            for (int g = 0; g < groups; ++g)
                total[g] = I::add (total[g], I::mul (c, I::load (centre[g] + (std::ptrdiff_t) (n + 1) * frameStride)));
        }

        for (int g = 0; g < groups; ++g)
        {
            const auto y = I::mul (I::add (total[g], sum[g]), I::broadcast (gain));
            float* o = out + (std::ptrdiff_t) (first + g * I::width) * outStride;

            if (outStride == 1)
            {
                I::store (o, y);
            }
            else
            {
                alignas (32) float lanes[I::width];
                I::store (lanes, y);

                for (int j = 0; j < I::width; ++j)
                    o[(std::ptrdiff_t) j * outStride] = lanes[j];
            }
        }
    }

    static void resampleWholeStep (const float* x, int stride, float* out, int outStride, int numOutputs, int step,
                                   const float* left, int numLeft, const float* right, int numRight, float gain,
                                   float* scratch) noexcept
    {
        constexpr int lanes = Isa::width;
        constexpr int groups = 4;   // independent sums in flight, so the adds need not wait on each other
        int k = 0;

        if (numOutputs >= lanes)
        {
            // Lane j of a vector must see frame f + j × step: lay the frames out so that one load
            // fetches them. One lane reads x in place.
            const float* frames = x;
            int frameStride = stride;

            if constexpr (lanes > 1)
            {
                const int lowest = -(numLeft - 1);
                const int count = (numOutputs - lanes) * step + numRight - lowest + 1;

                int m = 0;

                // Lane j runs along x from frame lowest + j × step: with contiguous frames, blocks
                // of lanes × lanes floats are transposed into place.
                if (stride == 1)
                {
                    for (; m + lanes <= count; m += lanes)
                    {
                        typename Isa::Vec rows[lanes];

                        for (int j = 0; j < lanes; ++j)
                            rows[j] = Isa::load (x + lowest + m + j * step);

                        Isa::transpose (rows);

                        for (int j = 0; j < lanes; ++j)
                            Isa::store (scratch + (m + j) * lanes, rows[j]);
                    }
                }

                for (; m < count; ++m)
                    for (int j = 0; j < lanes; ++j)
                        scratch[m * lanes + j] = x[(std::ptrdiff_t) (lowest + m + j * step) * stride];

                frames = scratch - (std::ptrdiff_t) lowest * lanes;
                frameStride = lanes;
            }

            for (; k + groups * lanes <= numOutputs; k += groups * lanes)
                resampleGroups<Isa, groups> (frames, frameStride, out, outStride, k, step, left, numLeft, right, numRight, gain);

            for (; k + lanes <= numOutputs; k += lanes)
                resampleGroups<Isa, 1> (frames, frameStride, out, outStride, k, step, left, numLeft, right, numRight, gain);
        }

        for (; k < numOutputs; ++k)
            resampleGroups<Plain, 1> (x, stride, out, outStride, k, step, left, numLeft, right, numRight, gain);
    }
    /** Outputs of a phase group: lane j of group g is output g × I::width + j. */
    template <typename I, int groups>
    struct PhaseLanes
    {
        static constexpr int lanes = I::width;

        // Per lane: the first coefficient of each wing's row, the frame of each wing's first tap
        // (the left one less 3, as the left wing runs backwards through four-tap blocks), the taps.
        const float* leftRow[groups][lanes];
        const float* rightRow[groups][lanes];
        const float* leftFrame[groups][lanes];
        const float* rightFrame[groups][lanes];
        int leftTaps[groups][lanes];
        int rightTaps[groups][lanes];
        int fewestLeft = 1 << 30, fewestRight = 1 << 30;

        PhaseLanes (const float* x, const int* frames, const int* leftRows, const int* rightRows, const TvlfPhaseRows& rows) noexcept
        {
            for (int g = 0; g < groups; ++g)
            {
                for (int j = 0; j < lanes; ++j)
                {
                    const int k = g * lanes + j;
                    leftRow[g][j] = rows.coefficients + (std::ptrdiff_t) leftRows[k] * rows.rowLength;
                    rightRow[g][j] = rows.coefficients + (std::ptrdiff_t) rightRows[k] * rows.rowLength;
                    leftFrame[g][j] = x + frames[k] - 3;
                    rightFrame[g][j] = x + frames[k] + 1;
                    leftTaps[g][j] = rows.leftTaps[leftRows[k]];
                    rightTaps[g][j] = rows.rightTaps[rightRows[k]];
                    fewestLeft = std::min (fewestLeft, leftTaps[g][j]);
                    fewestRight = std::min (fewestRight, rightTaps[g][j]);
                }
            }
        }
    };

    /** Taps n0 onwards of one wing of one group, where lanes may stop at different taps: a lane's
        sum takes no more terms once its taps end (by selection, so a frame past a lane's own wing
        never reaches its sum, whatever its value). */
    template <typename I, int direction>
    static typename I::Vec finishWing (typename I::Vec sum, int n0, const float* const* row, const float* const* frame, const int* taps) noexcept
    {
        constexpr int lanes = I::width;
        int fewest = taps[0], most = taps[0];
        alignas (32) float tapCounts[lanes];

        for (int j = 0; j < lanes; ++j)
        {
            fewest = std::min (fewest, taps[j]);
            most = std::max (most, taps[j]);
            tapCounts[j] = (float) taps[j];
        }

        const auto counts = I::load (tapCounts);

        for (; n0 < most; n0 += 4)
        {
            typename I::Vec c[4], v[4];
            I::loadColumns (row, n0, c);
            I::loadColumns (frame, direction * n0, v);

            for (int m = 0; m < 4 && n0 + m < most; ++m)
            {
                const auto term = I::mul (c[m], v[direction > 0 ? m : 3 - m]);

                if (n0 + m < fewest)
                    sum = I::add (sum, term);
                else
                    sum = I::select (I::lessThan (I::broadcast ((float) (n0 + m)), counts), I::add (sum, term), sum);
            }
        }

        return sum;
    }

    /** groups × I::width outputs. Each four-tap block loads four coefficients of every lane's row
        and four of its frames, and turns them into one vector per tap. The taps every lane has run
        both wings of every group side by side, so several sums are in flight at once. */
    template <typename I, int groups>
    static void resamplePhaseGroups (const float* x, float* out, const int* frames, const int* leftRows,
                                     const int* rightRows, const TvlfPhaseRows& rows, float gain) noexcept
    {
        const PhaseLanes<I, groups> lanes (x, frames, leftRows, rightRows, rows);
        typename I::Vec sum[groups], total[groups];

        for (int g = 0; g < groups; ++g)
            sum[g] = total[g] = I::zero();

        const int common = std::min (lanes.fewestLeft, lanes.fewestRight) / 4 * 4;
        int n0 = 0;

        for (; n0 < common; n0 += 4)
        {
            for (int g = 0; g < groups; ++g)
            {
                typename I::Vec c[4], v[4];
                I::loadColumns (lanes.leftRow[g], n0, c);
                I::loadColumns (lanes.leftFrame[g], -n0, v);

                for (int m = 0; m < 4; ++m)
                    sum[g] = I::add (sum[g], I::mul (c[m], v[3 - m]));

                I::loadColumns (lanes.rightRow[g], n0, c);
                I::loadColumns (lanes.rightFrame[g], n0, v);

                for (int m = 0; m < 4; ++m)
                    total[g] = I::add (total[g], I::mul (c[m], v[m]));
            }
        }

        for (int g = 0; g < groups; ++g)
        {
            sum[g] = finishWing<I, -1> (sum[g], n0, lanes.leftRow[g], lanes.leftFrame[g], lanes.leftTaps[g]);
            total[g] = finishWing<I, 1> (total[g], n0, lanes.rightRow[g], lanes.rightFrame[g], lanes.rightTaps[g]);
            I::store (out + g * I::width, I::mul (I::add (total[g], sum[g]), I::broadcast (gain)));
        }
    }

    static void resamplePhases (const float* x, float* out, int numOutputs, const int* frames, const int* leftRows,
                                const int* rightRows, const TvlfPhaseRows& rows, float gain) noexcept
    {
        constexpr int groups = 2;
        int k = 0;

        for (; k + groups * Isa::width <= numOutputs; k += groups * Isa::width)
            resamplePhaseGroups<Isa, groups> (x, out + k, frames + k, leftRows + k, rightRows + k, rows, gain);

        for (; k + Isa::width <= numOutputs; k += Isa::width)
            resamplePhaseGroups<Isa, 1> (x, out + k, frames + k, leftRows + k, rightRows + k, rows, gain);

        for (; k < numOutputs; ++k)
            resamplePhaseGroups<Plain, 1> (x, out + k, frames + k, leftRows + k, rightRows + k, rows, gain);
    }
};

template <typename Isa>
constexpr TvlfLevelKernels tvlfMakeKernels (int level)
{
    using K = TvlfLevelKernelBodies<Isa>;
    TvlfLevelKernels k {};
    k.level = level;
    k.butterflyStage = K::butterflyStage;
    k.butterflyStagePair = K::butterflyStagePair;
    k.resampleWholeStep = K::resampleWholeStep;
    k.resamplePhases = K::resamplePhases;
    k.firstStage = K::firstStage;
    k.forwardSplit = K::forwardSplit;
    k.inverseSplit = K::inverseSplit;
    return k;
}
} // namespace
