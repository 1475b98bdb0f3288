#pragma once

// The engine's own vector kernels: the sliding dot product of the spectral whitening and the
// harmonic summation's passes. Include only from the engine's sources that run them.
//
// They are written once with GCC's vector extensions over vectors of 4 and 8 floats (Lanes4,
// Lanes8) and instantiated twice: for any x86-64 processor, and in functions marked
// target ("avx") for processors with AVX (never with FMA, and the build turns contraction off,
// so no multiply and add fuse). The rule that keeps their bits: lane-wise arithmetic has the bits
// of the scalar arithmetic, and each lane is one output (a correlation output, a bin's salience)
// summing its terms in the scalar loop's order. Widths and steps only place independent sums
// side by side, so the result is the same at either width and matches a one-by-one loop.

#include "analysis/engine/EngineOps.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace eops
{
    // Vectors of 4 and 8 floats, and the masks their comparisons give.
    using Lanes4 = float __attribute__ ((vector_size (4 * sizeof (float))));
    using Lanes8 = float __attribute__ ((vector_size (8 * sizeof (float))));
    using Mask4 = int __attribute__ ((vector_size (4 * sizeof (int))));
    using Mask8 = int __attribute__ ((vector_size (8 * sizeof (int))));
}

namespace
{
    using eops::Lanes4;
    using eops::Lanes8;
    using eops::Mask4;
    using eops::Mask8;

    //==============================================================================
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

    //==============================================================================
    // One pass's salience and arg-max, a step of bins at a time. Each lane is one bin summing its
    // harmonics in order of h, exactly as a bin-by-bin loop would, so neither the vector width nor
    // the steps change the result.
    constexpr int binsPerBlock = 32;   // the granularity of the count tables
    constexpr int widestStep = 128;    // the tables and buffers cover whole steps of any width
    constexpr int binsPerCell = 8;     // the unit of the later passes' bookkeeping
    constexpr int cellsPerWord = 32;   // cell flags per (unsigned) int

    struct PassTables
    {
        const float* residual;      // padded: every block's harmonics may be loaded
        const float* weights;
        const int* offsets;
        const float* countLimits;   // per bin, 0 beyond the last bin
        const int* blockMinCounts;  // the smallest count of each block's bins
        const int* blockMaxCounts;  // the largest
        const int* cellMinCounts;   // the same per cell of binsPerCell bins
        const int* cellMaxCounts;
        int numBins;
        float* salience;            // padded to whole steps
        float* cellPeaks;           // the largest salience of each cell (pruned passes only)
    };

    /*  Arg-max over values fed a vector at a time in index order, resolving ties as the table's
        vecMaxIndex does: the plain level reports the last of equal maxima and starts below -1e37,
        the vector levels report the first. NaN never wins. result() is -1 when no value could
        win (every value NaN, or below the plain level's start), which the caller leaves to
        vecMaxIndex itself.
    */
    template <typename Lanes, bool lastOfEqualMaxima>
    struct LaneArgMax
    {
        static constexpr int width = (int) (sizeof (Lanes) / sizeof (float));
        static constexpr float start = lastOfEqualMaxima ? -1e37f : -HUGE_VALF;

        __attribute__ ((always_inline)) LaneArgMax()
        {
            for (int i = 0; i < width; ++i)
            {
                best[i] = start;
                bestIndex[i] = -1.0f;
                index[i] = (float) i;
            }
        }

        /** The next width values; lanes at or past numBins (when limited) never win. */
        __attribute__ ((always_inline)) void add (Lanes values, bool limited, float numBins)
        {
            const Lanes v = limited ? (index < numBins ? values : (Lanes {} + NAN)) : values;
            const auto better = lastOfEqualMaxima ? (v >= best) : (v > best);
            best = better ? v : best;
            bestIndex = better ? index : bestIndex;
            index += (float) width;
        }

        /** Skips width values. */
        __attribute__ ((always_inline)) void skip()     { index += (float) width; }

        __attribute__ ((always_inline)) int result() const
        {
            float max = start;
            int at = -1;

            for (int i = 0; i < width; ++i)
            {
                if (bestIndex[i] < 0.0f)
                    continue;

                const int candidate = (int) bestIndex[i];

                if (best[i] > max || (best[i] == max && (at < 0 || (lastOfEqualMaxima ? candidate > at : candidate < at))))
                {
                    max = best[i];
                    at = candidate;
                }
            }

            return at;
        }

        Lanes best, bestIndex, index;
    };

    /*  The bin the table's vecMaxIndex would report for the salience, or -1 when no value can win
        (every value NaN, or below the plain level's starting maximum), which the caller leaves to
        vecMaxIndex itself. The plain level reports the last of equal maxima and starts below
        -1e37; the vector levels report the first.

        A step sums numVectors vectors side by side: enough independent sums to keep the adder
        busy while each bin's own sum waits on its previous term.
    */
    template <typename Lanes, typename Mask, int numVectors, bool lastOfEqualMaxima>
    __attribute__ ((always_inline)) inline int salienceArgMax (const PassTables& t)
    {
        constexpr int width = (int) (sizeof (Lanes) / sizeof (float));
        constexpr int binsPerStep = width * numVectors;
        static_assert (binsPerStep % binsPerBlock == 0 && widestStep % binsPerStep == 0, "steps are whole blocks");

        LaneArgMax<Lanes, lastOfEqualMaxima> peak;
        const float numBins = (float) t.numBins;

        const int numSteps = (t.numBins + binsPerStep - 1) / binsPerStep;

        for (int step = 0; step < numSteps; ++step)
        {
            const int first = step * binsPerStep;
            constexpr int blocksPerStep = binsPerStep / binsPerBlock;
            int allHarmonics = t.blockMinCounts[first / binsPerBlock];
            int someHarmonics = t.blockMaxCounts[first / binsPerBlock];
            int blockMost[blocksPerStep];

            for (int b = 0; b < blocksPerStep; ++b)
            {
                const int block = first / binsPerBlock + b;
                allHarmonics = std::min (allHarmonics, t.blockMinCounts[block]);
                someHarmonics = std::max (someHarmonics, t.blockMaxCounts[block]);
                blockMost[b] = t.blockMaxCounts[block];
            }

            const float* r = t.residual + first;

            // The sums start from +0 one by one (as register values: zeroing the array as a
            // whole made a memory clear of every step).
            Lanes sums[numVectors];

            for (int k = 0; k < numVectors; ++k)
                sums[k] = Lanes {};

            // Harmonics every bin of the step has.
            for (int h = 0; h < allHarmonics; ++h)
            {
                const float* harmonic = r + t.offsets[h];
                const float weight = t.weights[h];

                for (int k = 0; k < numVectors; ++k)
                {
                    Lanes v;
                    std::memcpy (&v, harmonic + k * width, sizeof (v));
                    sums[k] += v * weight;
                }
            }

            // Harmonics only some bins have: the others add +0, which leaves a sum as it is
            // (a -0 sum becomes +0, which compares the same) and keeps NaN out of it. A block
            // stops once its own bins have no more (the next block's bins have fewer).
            for (int h = allHarmonics; h < someHarmonics; ++h)
            {
                const float* harmonic = r + t.offsets[h];
                const float weight = t.weights[h];
                const float harmonicIndex = (float) h;

                for (int k = 0; k < numVectors; ++k)
                {
                    if (h >= blockMost[k * width / binsPerBlock])
                        continue;

                    Lanes v, limits;
                    std::memcpy (&v, harmonic + k * width, sizeof (v));
                    std::memcpy (&limits, t.countLimits + first + k * width, sizeof (limits));
                    const Mask product = (Mask) (v * weight);
                    sums[k] += (Lanes) (product & (limits > harmonicIndex));
                }
            }

            for (int k = 0; k < numVectors; ++k)
                std::memcpy (t.salience + first + k * width, sums + k, sizeof (Lanes));

            const bool partial = first + binsPerStep > t.numBins;

            for (int k = 0; k < numVectors; ++k)
                peak.add (sums[k], partial, numBins);
        }

        return peak.result();
    }

    /** The largest salience of a cell. */
    inline float cellPeak (const float* salience, int cell)
    {
        float peak = salience[cell * binsPerCell];

        for (int i = 1; i < binsPerCell; ++i)
            peak = std::max (peak, salience[cell * binsPerCell + i]);

        return peak;
    }

    /*  A later pass, when the residual only ever shrinks (no negative value, attenuations within
        [0, 1]): a cell whose residual inputs did not change keeps its exact salience, and a
        changed ("dirty") cell's old salience bounds its new one from above, since rounding is
        monotonic. So only dirty cells whose old value reaches the largest exact one need their
        sums again; the others cannot hold the peak nor tie with it. The result is the full
        pass's, bit for bit. dirty holds one flag per cell and comes back cleared for every cell
        summed again. Each cell's largest salience (cellPeaks) must be up to date.
    */
    template <typename Lanes, typename Mask, int cellsPerGroup, bool lastOfEqualMaxima>
    __attribute__ ((always_inline)) inline int prunedArgMax (const PassTables& t, unsigned* dirty)
    {
        constexpr int width = (int) (sizeof (Lanes) / sizeof (float));
        constexpr int vectorsPerCell = binsPerCell / width;
        constexpr int numVectors = vectorsPerCell * cellsPerGroup;
        const int numCells = (t.numBins + binsPerCell - 1) / binsPerCell;
        const float numBins = (float) t.numBins;

        const auto isDirty = [dirty] (int cell) { return (dirty[cell / cellsPerWord] >> (cell % cellsPerWord) & 1u) != 0; };

        // The largest exact value (every value is at least 0, and padding lanes are 0).
        float threshold = 0.0f;

        for (int cell = 0; cell < numCells; ++cell)
            if (! isDirty (cell))
                threshold = std::max (threshold, t.cellPeaks[cell]);

        // The changed cells that may reach it, summed again a group at a time (side by side, as
        // in a full pass); a short group repeats its last cell, which only sums it twice.
        int again[cellsPerGroup];
        int numAgain = 0;

        for (int cell = 0; cell <= numCells; ++cell)
        {
            if (cell < numCells)
            {
                if (! isDirty (cell))
                    continue;

                if (! (t.cellPeaks[cell] >= threshold))
                    continue;

                dirty[cell / cellsPerWord] &= ~(1u << (cell % cellsPerWord));
                again[numAgain++] = cell;

                if (numAgain < cellsPerGroup)
                    continue;
            }
            else if (numAgain == 0)
            {
                break;
            }

            for (int i = numAgain; i < cellsPerGroup; ++i)
                again[i] = again[numAgain - 1];

            numAgain = 0;

            int all = t.cellMinCounts[again[0]];
            int some = t.cellMaxCounts[again[0]];

            for (int i = 1; i < cellsPerGroup; ++i)
            {
                all = std::min (all, t.cellMinCounts[again[i]]);
                some = std::max (some, t.cellMaxCounts[again[i]]);
            }

            Lanes sums[numVectors];

            for (int k = 0; k < numVectors; ++k)
                sums[k] = Lanes {};

            for (int h = 0; h < all; ++h)
            {
                const float weight = t.weights[h];

                for (int k = 0; k < numVectors; ++k)
                {
                    Lanes v;
                    std::memcpy (&v, t.residual + again[k / vectorsPerCell] * binsPerCell + (k % vectorsPerCell) * width + t.offsets[h], sizeof (v));
                    sums[k] += v * weight;
                }
            }

            for (int h = all; h < some; ++h)
            {
                const float weight = t.weights[h];
                const float harmonicIndex = (float) h;

                for (int k = 0; k < numVectors; ++k)
                {
                    const int first = again[k / vectorsPerCell] * binsPerCell + (k % vectorsPerCell) * width;
                    Lanes v, limits;
                    std::memcpy (&v, t.residual + first + t.offsets[h], sizeof (v));
                    std::memcpy (&limits, t.countLimits + first, sizeof (limits));
                    const Mask product = (Mask) (v * weight);
                    sums[k] += (Lanes) (product & (limits > harmonicIndex));
                }
            }

            for (int k = 0; k < numVectors; ++k)
                std::memcpy (t.salience + again[k / vectorsPerCell] * binsPerCell + (k % vectorsPerCell) * width, sums + k, sizeof (Lanes));

            for (int i = 0; i < cellsPerGroup; ++i)
                t.cellPeaks[again[i]] = cellPeak (t.salience, again[i]);
        }

        LaneArgMax<Lanes, lastOfEqualMaxima> peak;

        for (int cell = 0; cell < numCells; ++cell)
        {
            const int first = cell * binsPerCell;

            for (int k = 0; k < vectorsPerCell; ++k)
            {
                if (isDirty (cell))
                {
                    peak.skip();
                    continue;
                }

                Lanes v;
                std::memcpy (&v, t.salience + first + k * width, sizeof (v));
                peak.add (v, first + binsPerCell > t.numBins, numBins);
            }
        }

        return peak.result();
    }
}
