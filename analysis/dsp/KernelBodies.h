#pragma once

// The kernels of the FFT and the resampler (LevelKernels.h), each written once over an
// instruction-set description (SimdPlain.h, SimdSse.h, SimdAvx.h) and instantiated in one file per
// level (Level*.cpp), which is compiled for that level's processor. Include only from those files.
//
// Every level's kernels give the plain level's bits: the SIMD ones only run several independent
// butterflies or outputs side by side, with the same operations per element and no fused
// multiply-adds.

#include "analysis/dsp/LevelKernels.h"
#include "analysis/dsp/SimdPlain.h"

#include <algorithm>
#include <cstddef>

namespace
{
using Plain = TvlfIsaPlain;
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

        // Per lane: the first coefficient of each wing's row, the frame of the left wing's first tap
        // less 3 (it runs backwards through four-tap blocks; the right wing's first tap is 4 frames
        // on, so one pointer serves both wings), the taps.
        const float* leftRow[groups][lanes];
        const float* rightRow[groups][lanes];
        const float* leftFrame[groups][lanes];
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
        never reaches its sum, whatever its value). The frames of tap n are at frame[j] + direction × n
        + shift. */
    template <typename I, int direction, int shift>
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
            I::loadColumns (frame, direction * n0 + shift, v);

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
                I::loadColumns (lanes.leftFrame[g], n0 + 4, v);

                for (int m = 0; m < 4; ++m)
                    total[g] = I::add (total[g], I::mul (c[m], v[m]));
            }
        }

        for (int g = 0; g < groups; ++g)
        {
            sum[g] = finishWing<I, -1, 0> (sum[g], n0, lanes.leftRow[g], lanes.leftFrame[g], lanes.leftTaps[g]);
            total[g] = finishWing<I, 1, 4> (total[g], n0, lanes.rightRow[g], lanes.leftFrame[g], lanes.rightTaps[g]);
            I::store (out + g * I::width, I::mul (I::add (total[g], sum[g]), I::broadcast (gain)));
        }
    }

    static void resamplePhases (const float* x, float* out, int numOutputs, const int* frames, const int* leftRows,
                                const int* rightRows, const TvlfPhaseRows& rows, float gain) noexcept
    {
        // Vectors: one group at a time (a second spills the lanes' row pointers); plain: two, so
        // one output's adds need not wait on the other's (more measured slower).
        constexpr int groups = Isa::width > 1 ? 1 : 2;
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
