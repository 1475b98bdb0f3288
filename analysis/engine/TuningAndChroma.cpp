/*
 * Estimates the tuning by treating each pitch bin as a phasor that turns once per semitone and
 * reading the angle of their spectrum-weighted sum, and folds pitch bins into the twelve pitch
 * classes of a given tuning. ComplexVector holds the phasors. All tables are built in the
 * constructors and in setTuning, so estimate, process and getOutput only walk them.
 */
#include "analysis/engine/TuningAndChroma.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace
{
    const float lnTwo = std::log (2.0f);

    constexpr float pi = 3.1415927f;
    constexpr float twoPi = 6.2831855f;
}

//==============================================================================
ComplexVector::~ComplexVector()
{
    resize (0);
}

void ComplexVector::resize (int n)
{
    if (storage != nullptr)
        tvlfFree (storage);

    storage = nullptr;
    size = 0;

    if (n < 0)
        throw std::bad_alloc();

    if (n > 0)
    {
        storage = vecAlloc (2 * n);
        vecZero (storage, 2 * n);
        size = n;
    }
}

void ComplexVector::dot (const Vector<float>& x, float& outRe, float& outIm) const
{
    const int count = std::min (x.size, size);
    float sumRe = 0.0f, sumIm = 0.0f;

    for (int i = 0; i < count; ++i)
    {
        sumRe += x.data[i] * storage[2 * i];
        sumIm += x.data[i] * storage[2 * i + 1];
    }

    outRe = sumRe;
    outIm = sumIm;
}

//==============================================================================
TuningFrequencyEstimation::TuningFrequencyEstimation (float reference, int bins, int count)
    : referenceFrequency (reference), binsPerSemitone (bins), numBins (count)
{
    tvlfSetCpuLevel (-1);

    const float s = (float) binsPerSemitone;
    const float position440 = std::log (440.0f / referenceFrequency) / lnTwo * 12.0f * s;
    // With position 147 and s = 3 this is fmod(-97π, -2π), about -π, so a spectrum centred on the
    // 440 Hz bin reads as an angle of zero.
    phaseOffset = std::fmod ((-twoPi / s) * position440 + pi, -twoPi);

    twiddles.resize (numBins);

    for (int i = 0; i < numBins; ++i)
    {
        const float a = (float) i * (twoPi / s * -1.0f);
        *twiddles.re (i) = std::cos (a);
        *twiddles.im (i) = std::sin (a);
    }
}

float TuningFrequencyEstimation::estimate (const Vector<float>& pitchSpectrum) const
{
    float re = 0.0f, im = 0.0f;
    twiddles.dot (pitchSpectrum, re, im);

    const float angle = std::atan2 (im, re);
    // All energy on bin 147 gives angle 0 and exponent 0, so 440 Hz. All energy on bin 148 gives
    // angle -2π/3 and exponent 1/36, about 448.5 Hz, one bin higher. A silent spectrum gives
    // atan2(0, 0) = 0, so 440 Hz.
    return 440.0f * std::pow (2.0f, std::fmod (phaseOffset - angle + pi, -twoPi) / 75.398224f);
}

//==============================================================================
SimpleChroma::SimpleChroma (const Vector<float>& frequencies, float tuningFrequency)
    : binFrequencies (frequencies)
{
    tvlfSetCpuLevel (-1);

    numBins = std::max (0, binFrequencies.size);
    chroma = Vector<float> (numChroma);
    indices.assign (numBins, 0);
    setTuning (tuningFrequency);
}

void SimpleChroma::setTuning (float tuningFrequency)
{
    const float tuning = std::isfinite (tuningFrequency) && tuningFrequency > 0.0f ? tuningFrequency : 440.0f;

    for (int i = 0; i < numBins; ++i)
    {
        // Pitch in semitones, 69 at the tuning frequency.
        const float p = std::log (binFrequencies.data[i] / tuning) * 12.0f / 0.6931472f + 69.0f;
        // Rounds to the nearest semitone and wraps: p = 69 gives fmod(69.5, 12) = 9.5 and index 9
        // (A); p = 11.6 gives 0.1 and index 0 (C).
        const float folded = (std::fmod (p + 0.5f, 12.0f) - 0.5f) + 0.5f;
        const int index = std::isfinite (folded) ? (int) folded : 0;
        indices[i] = std::clamp (index, 0, numChroma - 1);
    }
}

int SimpleChroma::process (const Vector<float>& pitchSpectrum)
{
    vecZero (chroma.data, numChroma);

    const int count = std::min (numBins, pitchSpectrum.size);

    for (int i = 0; i < count; ++i)
        chroma.data[indices[i]] += pitchSpectrum.data[i];

    return ok;
}

int SimpleChroma::getOutput (Vector<float>& out)
{
    if (out.size != numChroma || out.data == nullptr)
        out = Vector<float> (numChroma);

    eops::copy (out.data, chroma.data, numChroma);
    return ok;
}
