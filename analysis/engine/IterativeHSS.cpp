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
        int numBins;
        float* salience;            // padded to whole steps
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

        const float start = lastOfEqualMaxima ? -1e37f : -HUGE_VALF;
        Lanes best, bestIndex, index;

        for (int i = 0; i < width; ++i)
        {
            best[i] = start;
            bestIndex[i] = -1.0f;
            index[i] = (float) i;
        }

        const float numBins = (float) t.numBins;

        const int numSteps = (t.numBins + binsPerStep - 1) / binsPerStep;

        for (int step = 0; step < numSteps; ++step)
        {
            const int first = step * binsPerStep;
            int allHarmonics = t.blockMinCounts[first / binsPerBlock];
            int someHarmonics = t.blockMaxCounts[first / binsPerBlock];

            for (int block = first / binsPerBlock + 1; block < (first + binsPerStep) / binsPerBlock; ++block)
            {
                allHarmonics = std::min (allHarmonics, t.blockMinCounts[block]);
                someHarmonics = std::max (someHarmonics, t.blockMaxCounts[block]);
            }

            const float* r = t.residual + first;
            Lanes sums[numVectors] {};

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
            // (a -0 sum becomes +0, which compares the same) and keeps NaN out of it.
            for (int h = allHarmonics; h < someHarmonics; ++h)
            {
                const float* harmonic = r + t.offsets[h];
                const float weight = t.weights[h];
                const float harmonicIndex = (float) h;

                for (int k = 0; k < numVectors; ++k)
                {
                    Lanes v, limits;
                    std::memcpy (&v, harmonic + k * width, sizeof (v));
                    std::memcpy (&limits, t.countLimits + first + k * width, sizeof (limits));
                    const Mask product = (Mask) (v * weight);
                    sums[k] += (Lanes) (product & (limits > harmonicIndex));
                }
            }

            std::memcpy (t.salience + first, sums, sizeof (sums));

            // Lanes past the last bin can never win.
            const bool partial = first + binsPerStep > t.numBins;

            for (int k = 0; k < numVectors; ++k)
            {
                const Lanes sum = partial ? (index < numBins ? sums[k] : (Lanes {} + NAN)) : sums[k];

                const auto better = lastOfEqualMaxima ? (sum >= best) : (sum > best);
                best = better ? sum : best;
                bestIndex = better ? index : bestIndex;
                index += (float) width;
            }
        }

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

    if (config.harmonicWeight == nullptr)
        config.harmonicWeight = defaultWeight;

    if (config.attenuation == nullptr)
        config.attenuation = defaultAttenuation;

    residual = Vector<float> (config.numBins);
    output = Vector<float> (config.numBins);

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

    counts.assign (config.numBins, 0);

    for (int i = std::max (0, lowBin); i <= highBin; ++i)
    {
        const int d = highestHarmonicBin - i;
        const float x = std::pow (2.0f, (float) d / bpo) - 1.0f;
        int count = (int) std::ceil (x);

        if ((int) (bpo * log2Of ((float) (count + 1)) + 0.5f) != d)
            count = (int) std::floor (x);

        // Offsets grow with h, so this also keeps every harmonic inside the spectrum.
        counts[i] = std::max (0, std::min (count + 1, H));
    }

    const int paddedBins = (config.numBins + widestStep - 1) / widestStep * widestStep;
    const int numBlocks = paddedBins / binsPerBlock;
    salience = Vector<float> (paddedBins);
    paddedResidual = Vector<float> (paddedBins + offsets[H - 1]);
    countLimits = Vector<float> (paddedBins);
    blockMinCounts.assign (numBlocks, H);
    blockMaxCounts.assign (numBlocks, 0);

    for (int i = 0; i < config.numBins; ++i)
    {
        const int block = i / binsPerBlock;
        countLimits.data[i] = (float) counts[i];
        blockMinCounts[block] = std::min (blockMinCounts[block], counts[i]);
        blockMaxCounts[block] = std::max (blockMaxCounts[block], counts[i]);
    }

    // Blocks past the last bin sum nothing.
    for (int block = (config.numBins + binsPerBlock - 1) / binsPerBlock; block < numBlocks; ++block)
        blockMinCounts[block] = 0;

    return ok;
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
                              N, salience.data };

    // Equal saliences are resolved as the selected level's vecMaxIndex resolves them.
    const int level = tvlfGetCpuLevel();
    const bool lastOfEqualMaxima = level == tvlfLevelGeneric;
    const bool wide = level >= tvlfLevelAVX;
    int (*const findPeak) (const PassTables&) = wide ? (lastOfEqualMaxima ? salienceArgMaxAvx<true> : salienceArgMaxAvx<false>)
                                                     : (lastOfEqualMaxima ? salienceArgMaxBaseline<true> : salienceArgMaxBaseline<false>);

    for (int pass = 0; pass < config.maxIterations && energy > target; ++pass)
    {
        int picked = findPeak (tables);

        if (picked < 0)
        {
            float maxValue = 0.0f;
            eops::maxIndex (salience.data, &maxValue, &picked, N);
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
