#include "analysis/engine/IterativeHSS.h"

#include <algorithm>
#include <cmath>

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
    salience = Vector<float> (config.numBins);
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

    // Counts do not grow with the bin, so the bins that have harmonic h form one run from lowBin.
    lastBinWithHarmonic.assign (H, lowBin - 1);

    for (int i = std::max (0, lowBin); i <= highBin; ++i)
        for (int h = 0; h < counts[i]; ++h)
            lastBinWithHarmonic[h] = i;

    return ok;
}

int IterativeHSS::process (const Vector<float>& spectrum)
{
    const int N = config.numBins;
    lastNumPasses = 0;

    float energy = eops::sum (spectrum);

    if (energy == 0.0f)
    {
        eops::zero (output.data, N);
        eops::zero (residual.data, N);
        return ok;
    }

    eops::copy (residual.data, spectrum.data, std::min (N, spectrum.size));
    eops::zero (output.data, N);

    const float target = energy * config.stopRatio;
    const float* w = weights.data;
    const float* a = attenuations.data;
    float* r = residual.data;

    for (int pass = 0; pass < config.maxIterations && energy > target; ++pass)
    {
        // Harmonic by harmonic over the bins that have it: each bin still sums its harmonics in
        // order of h, so this equals the per-bin sum exactly, and the inner loop vectorises.
        eops::zero (salience.data, N);
        float* sal = salience.data;

        for (int h = 0; h < config.numHarmonics; ++h)
        {
            const float weight = w[h];
            const float* shifted = r + offsets[h];

            for (int b = lowBin; b <= lastBinWithHarmonic[h]; ++b)
                sal[b] += shifted[b] * weight;
        }

        float maxValue = 0.0f;
        int picked = 0;
        eops::maxIndex (salience.data, &maxValue, &picked, N);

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
