#include "analysis/engine/IterativeHSS.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
    constexpr float largestFloat = 3.4028235e38f;

    float log2Of (float v)
    {
        return std::log (v) / 0.6931472f;
    }

    // log2 of a ratio whose numerator may be 0: stands for minus infinity without producing it.
    float binPosition (float frequency, float minFrequency, float binsPerOctave)
    {
        if (frequency == 0.0f)
            return -largestFloat;

        return binsPerOctave * log2Of (frequency / minFrequency);
    }

    float defaultWeight (int h)         { return 1.0f / (float) (h + 1); }
    float defaultAttenuation (int)      { return 0.5f; }

    //==============================================================================
    // One pass's salience and arg-max, a step of bins at a time. Each lane is one bin summing its
    // harmonics in order of h, exactly as a bin-by-bin loop would, so neither the vector width nor
    // the steps change the result.
    constexpr int binsPerBlock = 32;   // the granularity of the count tables
    constexpr int widestStep = 128;    // the tables and buffers cover whole steps of any width
    constexpr int binsPerCell = 8;     // the unit of the later passes' bookkeeping
    constexpr int cellsPerWord = 32;   // cell flags per (unsigned) int

    using eops::Lanes4;
    using eops::Lanes8;
    using eops::Mask4;
    using eops::Mask8;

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

    template <bool lastOfEqualMaxima>
    int prunedArgMaxBaseline (const PassTables& t, unsigned* dirty)
    {
        return prunedArgMax<Lanes4, Mask4, 4, lastOfEqualMaxima> (t, dirty);
    }


    template <bool lastOfEqualMaxima>
    int salienceArgMaxBaseline (const PassTables& t)
    {
        return salienceArgMax<Lanes4, Mask4, 8, lastOfEqualMaxima> (t);
    }

    template <bool lastOfEqualMaxima>
    __attribute__ ((target ("avx"))) int salienceArgMaxAvx (const PassTables& t)
    {
        return salienceArgMax<Lanes8, Mask8, 8, lastOfEqualMaxima> (t);
    }
}

//==============================================================================
int CtvlFeatureBase::process (const Vector<float>&)     { return notProvided; }
int CtvlFeatureBase::getOutput (Vector<float>&)         { return ok; }

//==============================================================================
IterativeHSS::IterativeHSS()
{
    tvlfSetCpuLevel (-1);
}

int IterativeHSS::init (const Config& newConfig)
{
    const auto& c = newConfig;

    if (! (c.minFrequency > 0.0f) || c.binsPerSemitone < 1 || c.numBins < 1
        || ! (c.lowestFrequency >= 0.0f) || ! (c.highestFrequency >= 0.0f)
        || ! (c.lowestFrequency <= c.highestFrequency) || ! (c.highestHarmonicFrequency > 0.0f)
        || ! (c.highestFrequency <= c.highestHarmonicFrequency) || c.numHarmonics < 1
        || ! (c.stopRatio > 0.0f) || c.maxIterations < 1)
        return invalidConfiguration;

    config = c;

    if (config.harmonicWeight == nullptr)
        config.harmonicWeight = defaultWeight;

    if (config.attenuation == nullptr)
        config.attenuation = defaultAttenuation;

    residual = Vector<float> (config.numBins);
    output = Vector<float> (config.numBins);

    findBinRange();
    makeHarmonicTables();
    countHarmonics();
    makePassTables();
    findCellsChangedByPicks();
    return ok;
}

void IterativeHSS::findBinRange()
{
    const float bpo = (float) (12 * config.binsPerSemitone);
    const float lastBin = (float) (config.numBins - 1);

    // Below bin 0 every position means "no bin": -1 keeps the conversion to int defined.
    const auto upperBin = [&] (float frequency)
    {
        return (int) std::floor (std::max (-1.0f, std::min (lastBin, binPosition (frequency, config.minFrequency, bpo))));
    };

    lowBin = (int) std::ceil (std::max (0.0f, binPosition (config.lowestFrequency, config.minFrequency, bpo)));
    highBin = upperBin (config.highestFrequency);
    highestHarmonicBin = upperBin (config.highestHarmonicFrequency);
}

void IterativeHSS::makeHarmonicTables()
{
    const float bpo = (float) (12 * config.binsPerSemitone);
    const int H = config.numHarmonics;
    weights = Vector<float> (H);
    attenuations = Vector<float> (H);
    offsets.assign (H, 0);

    for (int h = 0; h < H; ++h)
    {
        weights.data[h] = std::max (0.0f, config.harmonicWeight (h));
        offsets[h] = (int) (bpo * log2Of ((float) (h + 1)) + 0.5f);
        attenuations.data[h] = std::max (0.0f, config.attenuation (h));
    }

    // With these, a residual without negative values only shrinks from pass to pass.
    residualOnlyShrinks = true;

    for (int h = 0; h < H; ++h)
        if (! (attenuations.data[h] <= 1.0f) || ! std::isfinite (weights.data[h]))
            residualOnlyShrinks = false;
}

void IterativeHSS::countHarmonics()
{
    const float bpo = (float) (12 * config.binsPerSemitone);
    counts.assign (config.numBins, 0);

    for (int i = std::max (0, lowBin); i <= highBin; ++i)
    {
        const int d = highestHarmonicBin - i;
        const float x = std::pow (2.0f, (float) d / bpo) - 1.0f;
        int count = (int) std::ceil (x);

        if ((int) (bpo * log2Of ((float) (count + 1)) + 0.5f) != d)
            count = (int) std::floor (x);

        // Offsets grow with h, so this also keeps every harmonic inside the spectrum.
        counts[i] = std::max (0, std::min (count + 1, config.numHarmonics));
    }
}

int IterativeHSS::getPaddedBins() const noexcept
{
    return (config.numBins + widestStep - 1) / widestStep * widestStep;
}

void IterativeHSS::makePassTables()
{
    const int H = config.numHarmonics;
    const int paddedBins = getPaddedBins();
    salience = Vector<float> (paddedBins);
    paddedResidual = Vector<float> (paddedBins + offsets[H - 1]);
    countLimits = Vector<float> (paddedBins);

    const auto makeCountRanges = [&] (int binsPerGroup, EngineIntArray& minCounts, EngineIntArray& maxCounts)
    {
        const int numGroups = paddedBins / binsPerGroup;
        minCounts.assign (numGroups, H);
        maxCounts.assign (numGroups, 0);

        for (int i = 0; i < config.numBins; ++i)
        {
            const int group = i / binsPerGroup;
            minCounts[group] = std::min (minCounts[group], counts[i]);
            maxCounts[group] = std::max (maxCounts[group], counts[i]);
        }

        // Groups past the last bin sum nothing.
        for (int group = (config.numBins + binsPerGroup - 1) / binsPerGroup; group < numGroups; ++group)
            minCounts[group] = 0;
    };

    makeCountRanges (binsPerBlock, blockMinCounts, blockMaxCounts);
    makeCountRanges (binsPerCell, cellMinCounts, cellMaxCounts);

    // When each bin's harmonics are exactly those inside the spectrum, the harmonics beyond a
    // bin's count fall on the zeroed padding and add +0 (finite weights), just as a left-out lane
    // does: the passes then sum every harmonic of a block without masking. Whole steps keep lanes
    // past the last bin out of the cells.
    bool countsEndAtPadding = lowBin == 0 && config.numBins % widestStep == 0;

    for (int h = 0; h < H; ++h)
        countsEndAtPadding = countsEndAtPadding && std::isfinite (weights.data[h]);

    for (int i = 0; i < config.numBins && countsEndAtPadding; ++i)
    {
        int inside = 0;

        while (inside < H && i + offsets[inside] < config.numBins)
            ++inside;

        countsEndAtPadding = counts[i] == inside;
    }

    if (countsEndAtPadding)
    {
        for (int block = 0; block < blockMinCounts.size(); ++block)
            blockMinCounts[block] = blockMaxCounts[block];

        for (int cell = 0; cell < cellMinCounts.size(); ++cell)
            cellMinCounts[cell] = cellMaxCounts[cell];
    }

    for (int i = 0; i < config.numBins; ++i)
        countLimits.data[i] = (float) counts[i];
}

void IterativeHSS::findCellsChangedByPicks()
{
    // The cells whose salience reads a residual bin that picking bin p changes.
    const int H = config.numHarmonics;
    const int numCells = getPaddedBins() / binsPerCell;
    numCellWords = (numCells + cellsPerWord - 1) / cellsPerWord;
    cellsChangedByPick.assign (config.numBins * numCellWords, 0);
    dirtyCells.assign (numCellWords, 0);
    cellPeaks = Vector<float> (numCells);

    for (int p = 0; p < config.numBins; ++p)
    {
        for (int h = 0; h < counts[p]; ++h)
        {
            const int changed = p + offsets[h];

            for (int reader = 0; reader < H; ++reader)
            {
                const int b = changed - offsets[reader];

                if (b >= 0 && b < config.numBins && reader < counts[b])
                {
                    int& word = cellsChangedByPick[p * numCellWords + (b / binsPerCell) / cellsPerWord];
                    word = (int) ((unsigned) word | 1u << ((b / binsPerCell) % cellsPerWord));
                }
            }
        }
    }
}

int IterativeHSS::process (const Vector<float>& spectrum)
{
    const int N = config.numBins;
    lastNumPasses = 0;

    float energy = eops::sum (spectrum);
    float* r = paddedResidual.data;

    if (energy == 0.0f)
    {
        eops::zero (output.data, N);
        eops::zero (r, N);
        eops::zero (residual.data, N);
        return ok;
    }

    eops::copy (r, spectrum.data, std::min (N, spectrum.size));
    eops::zero (output.data, N);

    const float target = energy * config.stopRatio;
    const float* a = attenuations.data;

    const PassTables tables { r, weights.data, &offsets[0], countLimits.data, &blockMinCounts[0], &blockMaxCounts[0],
                              &cellMinCounts[0], &cellMaxCounts[0], N, salience.data, cellPeaks.data };

    // Equal saliences are resolved as the selected level's vecMaxIndex resolves them.
    const int level = tvlfGetCpuLevel();
    const bool lastOfEqualMaxima = level == tvlfLevelGeneric;
    const bool wide = level >= tvlfLevelAVX;
    int (*const findPeak) (const PassTables&) = wide ? (lastOfEqualMaxima ? salienceArgMaxAvx<true> : salienceArgMaxAvx<false>)
                                                     : (lastOfEqualMaxima ? salienceArgMaxBaseline<true> : salienceArgMaxBaseline<false>);
    int (*const findPeakAgain) (const PassTables&, unsigned*) = lastOfEqualMaxima ? prunedArgMaxBaseline<true> : prunedArgMaxBaseline<false>;

    // Later passes sum again only what may hold the peak, when the residual can only shrink. With
    // AVX a full pass is as quick as the bookkeeping, so it stays with full passes.
    bool pruning = residualOnlyShrinks && ! wide;

    for (int i = 0; i < N && pruning; ++i)
        pruning = r[i] >= 0.0f && r[i] <= largestFloat;

    auto* dirty = reinterpret_cast<unsigned*> (&dirtyCells[0]);

    for (int pass = 0; pass < config.maxIterations && energy > target; ++pass)
    {
        int picked = pruning && pass > 0 ? findPeakAgain (tables, dirty) : findPeak (tables);

        if (picked < 0)
        {
            // Only a full pass leaves this to vecMaxIndex (a pruned one always finds a peak).
            float maxValue = 0.0f;
            eops::maxIndex (salience.data, &maxValue, &picked, N);
        }

        if (pruning)
        {
            if (pass == 0)
                for (int cell = 0; cell < cellPeaks.size; ++cell)
                    cellPeaks.data[cell] = cellPeak (salience.data, cell);

            const int* changed = &cellsChangedByPick[picked * numCellWords];

            for (int w = 0; w < numCellWords; ++w)
                dirty[w] = (pass == 0 ? 0u : dirty[w]) | (unsigned) changed[w];
        }

        float removed = 0.0f;

        for (int h = 0; h < counts[picked]; ++h)
        {
            const int index = picked + offsets[h];
            const float v = r[index];
            r[index] = v * a[h];
            removed += (1.0f - a[h]) * v;
        }

        energy -= removed;
        output.data[picked] += removed;
        lastNumPasses = pass + 1;
    }

    eops::copy (residual.data, r, N);
    return ok;
}

int IterativeHSS::copyInto (Vector<float>& out, const Vector<float>& source) const
{
    if (out.size != source.size || out.data == nullptr)
    {
        if (config.numBins <= 0)
        {
            out = Vector<float>();
            return ok;
        }

        out = Vector<float> (config.numBins);
    }

    eops::copy (out.data, source.data, std::min (out.size, source.size));
    return ok;
}

int IterativeHSS::getOutput (Vector<float>& out)     { return copyInto (out, output); }
int IterativeHSS::getResidual (Vector<float>& out)   { return copyInto (out, residual); }
