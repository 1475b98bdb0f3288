#include "analysis/engine/IterativeHSS.h"

#include "analysis/engine/EngineKernels.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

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

    // The passes' kernels (EngineKernels.h) for any processor, and at 8 lanes for AVX.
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
    // The cells whose salience reads a residual bin that picking bin p changes: first, for each
    // residual bin, the cells that read it; then, for each p, those of the bins it changes.
    const int H = config.numHarmonics;
    const int N = config.numBins;
    const int numCells = getPaddedBins() / binsPerCell;
    numCellWords = (numCells + cellsPerWord - 1) / cellsPerWord;
    cellsChangedByPick.assign (N * numCellWords, 0);
    dirtyCells.assign (numCellWords, 0);
    cellPeaks = Vector<float> (numCells);

    std::vector<unsigned> readers ((std::size_t) (N + offsets[H - 1]) * (std::size_t) numCellWords, 0u);

    for (int b = 0; b < N; ++b)
        for (int h = 0; h < counts[b]; ++h)
            readers[(std::size_t) (b + offsets[h]) * (std::size_t) numCellWords + (std::size_t) (b / binsPerCell / cellsPerWord)]
                |= 1u << ((b / binsPerCell) % cellsPerWord);

    for (int p = 0; p < N; ++p)
    {
        int* row = &cellsChangedByPick[p * numCellWords];

        for (int h = 0; h < counts[p]; ++h)
        {
            const unsigned* read = &readers[(std::size_t) (p + offsets[h]) * (std::size_t) numCellWords];

            for (int w = 0; w < numCellWords; ++w)
                row[w] = (int) ((unsigned) row[w] | read[w]);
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
        vecZero (output.data, N);
        vecZero (r, N);
        vecZero (residual.data, N);
        return ok;
    }

    eops::copy (r, spectrum.data, std::min (N, spectrum.size));
    vecZero (output.data, N);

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
            vecMaxIndex (salience.data, &maxValue, &picked, N);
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
