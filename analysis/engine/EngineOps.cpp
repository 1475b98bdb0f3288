/*
 * Implements the two out-of-line helpers declared in EngineOps.h. The sum of squares runs four
 * 4-lane accumulators over the input, then adds the leftover elements one at a time. The sliding
 * dot product builds one shared kernel template twice, once for 4 lanes and once for 8 lanes. It
 * picks the 8-lane AVX build whenever the reported processor level reaches AVX.
 */
#include "analysis/engine/EngineOps.h"

#include "analysis/engine/EngineKernels.h"

namespace
{
    void slidingDotBaseline (const float* in, const float* kernel, int kernelLength, float* out, int numOutputs, float scale)
    {
        slidingDotAll<Lanes4> (in, kernel, kernelLength, out, numOutputs, scale);
    }

    // The target attribute lets only this function use AVX instructions, so it may run only after
    // slidingDot has checked the processor level.
    __attribute__ ((target ("avx")))
    void slidingDotAvx (const float* in, const float* kernel, int kernelLength, float* out, int numOutputs, float scale)
    {
        slidingDotAll<Lanes8> (in, kernel, kernelLength, out, numOutputs, scale);
    }
}

namespace eops
{
    float sumOfSquaresAnyOrder (const float* x, int n)
    {
        constexpr int numVectors = 4;
        constexpr int width = 4;
        Lanes4 sums[numVectors] {};
        int i = 0;

        // Each round consumes 16 floats, for example n = 37 takes 32 here and leaves 5 for the
        // scalar tail loop.
        for (; i + numVectors * width <= n; i += numVectors * width)
        {
            for (int k = 0; k < numVectors; ++k)
            {
                Lanes4 v;
                // The memcpy load makes no alignment demand on x.
                std::memcpy (&v, x + i + k * width, sizeof (v));
                sums[k] += v * v;
            }
        }

        const Lanes4 all = (sums[0] + sums[1]) + (sums[2] + sums[3]);
        float total = (all[0] + all[1]) + (all[2] + all[3]);

        for (; i < n; ++i)
            total += x[i] * x[i];

        return total;
    }

    void slidingDot (const float* in, const float* kernel, int kernelLength, float* out, int numOutputs, float scale)
    {
        if (tvlfGetCpuLevel() >= tvlfLevelAVX)
            slidingDotAvx (in, kernel, kernelLength, out, numOutputs, scale);
        else
            slidingDotBaseline (in, kernel, kernelLength, out, numOutputs, scale);
    }
}
