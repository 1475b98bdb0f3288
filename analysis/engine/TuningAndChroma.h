#pragma once

#include "analysis/engine/IterativeHSS.h"

/*  A small vector of complex floats, stored interleaved (re, im) in one owned buffer. */
class ComplexVector
{
public:
    ComplexVector() = default;
    virtual ~ComplexVector();

    ComplexVector (const ComplexVector&) = delete;
    ComplexVector& operator= (const ComplexVector&) = delete;

    /** Releases the storage and allocates n zeroed elements (none for n = 0). Throws
        std::bad_alloc for a negative n.
    */
    void resize (int n);

    int getSize() const noexcept     { return size; }

    float* re (int i) const noexcept { return storage + 2 * i; }
    float* im (int i) const noexcept { return storage + 2 * i + 1; }

    /** (sum x[i] re[i], sum x[i] im[i]) over the first min(x.size, size) entries, in index order. */
    void dot (const Vector<float>& x, float& outRe, float& outIm) const;

private:
    int size = 0;
    float* storage = nullptr;
};

/*  Concert-pitch estimate from a pitch spectrum with binsPerSemitone bins per semitone whose bin 0
    lies at referenceFrequency: the circular mean of the bin positions modulo one semitone. The
    result lies within half a semitone of 440 Hz; a spectrum without energy gives 440 Hz.
    Built once (allocates); estimate allocates nothing. Any thread, one at a time.
*/
class TuningFrequencyEstimation
{
public:
    TuningFrequencyEstimation (float referenceFrequency, int binsPerSemitone, int numBins);
    virtual ~TuningFrequencyEstimation() = default;

    /** The tuning in Hz. */
    float estimate (const Vector<float>& pitchSpectrum) const;

private:
    float referenceFrequency;
    int binsPerSemitone;
    int numBins;
    float phaseOffset = 0.0f;
    ComplexVector twiddles;
};

/*  Folds pitch bins into the twelve pitch classes (0 C .. 11 B) of the equal-tempered scale built
    on a tuning frequency. A tuning that is not finite counts as 440 Hz, and every index is kept
    within 0..11. The constructor allocates (it keeps a copy of the bin frequencies); setTuning,
    process and getOutput into a vector of 12 values allocate nothing, so that one folding can be
    made once and retuned for every query.
*/
class SimpleChroma : public CtvlFeatureBase
{
public:
    SimpleChroma (const Vector<float>& binFrequencies, float tuningFrequency);

    /** Folds the bins onto the scale built on this tuning from now on, exactly as a folding
        constructed with it would. Allocates nothing. */
    void setTuning (float tuningFrequency);

    /** chroma[index[i]] += pitchSpectrum[i] for every pitch bin; returns 0. */
    int process (const Vector<float>& pitchSpectrum) override;

    /** Copies the 12 chroma values into out (reallocated to 12 values when its size differs). */
    int getOutput (Vector<float>& out) override;

    int getChromaIndex (int bin) const      { return indices[bin]; }
    int getNumBins() const noexcept         { return numBins; }

private:
    Vector<float> binFrequencies;
    EngineIntArray indices;
    Vector<float> chroma;
    int numChroma = 12;
    int numBins = 0;
};
