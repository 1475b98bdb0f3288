#include "analysis/engine/EngineOps.h"

namespace
{
    // A step sums numVectors vectors of outputs side by side: each output's sum waits on its
    // previous term, so independent outputs keep the adder busy.
    template <typename Lanes, int numVectors>
    __attribute__ ((always_inline)) inline int slidingDotSteps (const float* in, const float* kernel, int kernelLength,
                                                                float* out, int numOutputs, float scale)
    {
        constexpr int width = (int) (sizeof (Lanes) / sizeof (float));
        constexpr int step = width * numVectors;
        int j = 0;

        for (; j + step <= numOutputs; j += step)
        {
            Lanes sums[numVectors] {};

            for (int k = 0; k < kernelLength; ++k)
            {
                const float weight = kernel[k];

                for (int v = 0; v < numVectors; ++v)
                {
                    Lanes x;
                    std::memcpy (&x, in + j + v * width + k, sizeof (x));
                    sums[v] += x * weight;
                }
            }

            for (int v = 0; v < numVectors; ++v)
            {
                const Lanes scaled = sums[v] * scale;
                std::memcpy (out + j + v * width, &scaled, sizeof (scaled));
            }
        }

        return j;
    }

    template <typename Lanes>
    __attribute__ ((always_inline)) inline void slidingDotAll (const float* in, const float* kernel, int kernelLength,
                                                               float* out, int numOutputs, float scale)
    {
        int j = slidingDotSteps<Lanes, 8> (in, kernel, kernelLength, out, numOutputs, scale);
        j += slidingDotSteps<Lanes, 1> (in + j, kernel, kernelLength, out + j, numOutputs - j, scale);

        for (; j < numOutputs; ++j)
            out[j] = eops::sequentialDot (in + j, kernel, kernelLength) * scale;
    }

    void slidingDotBaseline (const float* in, const float* kernel, int kernelLength, float* out, int numOutputs, float scale)
    {
        slidingDotAll<eops::Lanes4> (in, kernel, kernelLength, out, numOutputs, scale);
    }

    __attribute__ ((target ("avx")))
    void slidingDotAvx (const float* in, const float* kernel, int kernelLength, float* out, int numOutputs, float scale)
    {
        slidingDotAll<eops::Lanes8> (in, kernel, kernelLength, out, numOutputs, scale);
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

        for (; i + numVectors * width <= n; i += numVectors * width)
        {
            for (int k = 0; k < numVectors; ++k)
            {
                Lanes4 v;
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
