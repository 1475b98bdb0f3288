#pragma once

#include "analysis/engine/EngineOps.h"

#include <memory>
#include <vector>

/*  Magnitude spectrum of one frame on a logarithmic frequency axis with a fixed number of bands
    per semitone. Each band is a raised-cosine filter on the log axis (one band spacing wide on
    either side, normalised by its width in Hz), designed on a fine frequency grid and integrated
    against the interpolation kernel of every FFT bin it touches, so a band costs one short dot
    product over the FFT magnitudes.

    init builds everything (allocates), or shares the bands and the FFT of another spectrum made
    with the same configuration at the same processor level (they are read only); process
    allocates nothing. One thread at a time per object.
*/
class LogFreqSpectrum
{
public:
    struct Config
    {
        float sampleRate = -1.0f;      // Hz
        float minFrequency = 110.0f;   // Hz, centre of band 0
        float numOctaves = 3.0f;
        int binsPerSemitone = 3;
        int fftSize = 16384;           // also the frame length read by process
        int fineGridFactor = 80;       // fine-grid points per FFT bin
    };

    struct Band
    {
        int firstBin = 0;              // first FFT bin used
        int numBins = 0;
        Vector<float> weights;         // one weight per FFT bin from firstBin
    };

    LogFreqSpectrum();
    virtual ~LogFreqSpectrum();

    LogFreqSpectrum (const LogFreqSpectrum&) = delete;
    LogFreqSpectrum& operator= (const LogFreqSpectrum&) = delete;

    /** Builds the bands and the FFT for config; false when the FFT cannot be made for it. */
    bool init (const Config& config);

    /** out[0..numBands-1] = the band values of frame (fftSize samples are read). */
    void process (Vector<float>& out, const Vector<float>& frame);

    int getNumBands() const noexcept                { return design != nullptr ? design->numBands : 0; }
    const Band& getBand (int index) const           { return *design->bands[(size_t) index]; }

private:
    /** What init builds for a configuration: read only once made, shared between spectra (the
        FFT's forward transform writes only to its output). */
    struct Design
    {
        ~Design();

        int numBands = 0;
        std::vector<std::unique_ptr<Band>> bands;
        CtvlfFFT_If* fft = nullptr;
        int usedBins = 0;       // the FFT bins below this are read by some band
    };

    static std::shared_ptr<const Design> makeDesign (const Config& config);

    std::shared_ptr<const Design> design;
    Vector<float> fftBuffer;
    int fftSize = 0;
};

/*  Removes the slowly varying envelope of a log-frequency spectrum: subtracts a local mean, drops
    what lies below a floor and divides by the local standard deviation, both smoothed with a
    Hamming kernel spanning a given number of octaves. The first and last halfLength entries of
    mean and deviation take the values at halfLength and at numBins - halfLength.

    init allocates; analyse and process allocate nothing. One thread at a time.
*/
class SpectralWhitening
{
public:
    SpectralWhitening();
    virtual ~SpectralWhitening() = default;

    bool init (int numBins, float numOctaves, int binsPerSemitone);

    /** Computes the local mean and standard deviation of in (numBins values). */
    void analyse (const Vector<float>& in);

    /** The whitened spectrum of in; out may be in. Values whose deviation from the mean is below
        floor become 0; the deviation divided by is at least the smallest normal float.
    */
    void process (Vector<float>& out, const Vector<float>& in, float floor);

    const Vector<float>& getMean() const noexcept           { return mean; }
    const Vector<float>& getStdDev() const noexcept         { return stdDev; }
    int getHalfLength() const noexcept                      { return halfLength; }
    float getKernelSum() const noexcept                     { return kernelSum; }

private:
    void smooth (Vector<float>& out, const Vector<float>& in) const;

    int numBins = 0;
    Vector<float> kernel;
    int halfLength = 0;
    int kernelLength = 0;
    float kernelSum = 0.0f;
    Vector<float> mean;
    Vector<float> stdDev;
    Vector<float> work;
};
