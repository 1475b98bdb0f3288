#pragma once

#include "analysis/dsp/FrameBuffer.h"
#include "analysis/dsp/Resampler.h"
#include "analysis/engine/IterativeHSS.h"
#include "analysis/engine/LogFreqSpectrum.h"
#include "analysis/engine/TuningAndChroma.h"

/*  The engine's signal path: caller blocks -> mono -> 11025 Hz -> frames of 4096 every 512 samples
    -> 256-bin pitch spectra (3 bins per semitone from 25.956539 Hz, bin 147 = 440 Hz) -> accumulated
    spectra -> tuning and chroma.

    Every class allocates in its constructor only; the process functions allocate nothing and may
    run on the audio thread. One thread at a time.
*/

namespace PipelineConstants
{
    constexpr float analysisSampleRate = 11025.0f;
    constexpr int frameSize = 4096;
    constexpr int hopSize = 512;
    constexpr int numPitchBins = 256;
    constexpr int binsPerSemitone = 3;

    /** Input magnitudes are clamped to this before anything else sees them. */
    constexpr float maximumSampleMagnitude = 1.0e6f;

    /** The frequency of pitch bin 0: 25.956539 Hz. */
    float minFrequency();

    /** The frequency of pitch bin i: 2^(i / 36) times minFrequency(). */
    float binFrequency (int bin);
}

/*  Mean of the channels. Samples that are not finite count as 0 and magnitudes are clamped to
    maximumSampleMagnitude, so one bad sample cannot poison the analysis.
*/
class Downmix
{
public:
    /** Throws std::invalid_argument("iNumberOfChannels") for numChannels <= 0. */
    explicit Downmix (int numChannels);
    virtual ~Downmix() = default;

    /** out[0..numFrames-1] = mean of channels[0..numChannels-1]; channels must hold numFrames each. */
    void process (float** channels, int numFrames, float* out) const;

    int getNumChannels() const noexcept     { return numChannels; }

private:
    int numChannels;
};

/*  Mono sample-rate converter of the engine (filter length 6) for blocks of at most
    maximumNumberOfInputFrames frames, prepared for its conversion when made.
*/
class Resample
{
public:
    /** Throws std::invalid_argument ("fInputSampleRate", "fOutputSampleRate",
        "iMaximumNumberOfInputFrames") for values <= 0, std::bad_alloc when the resampler cannot be made.
    */
    Resample (float inputSampleRate, float outputSampleRate, int maximumNumberOfInputFrames);
    virtual ~Resample();

    Resample (const Resample&) = delete;
    Resample& operator= (const Resample&) = delete;

    /** The room a block's output needs: (int) (maxFrames * out / in) + 256. */
    int getMaximumNumberOfOutputFrames() const;

    /** Converts in (at most the maximum frame count) into out; returns the samples written. */
    int process (const Vector<float>& in, Vector<float>& out);

    /** The frames the stream's first block must hold for the output not to depend on how the
        stream is split into blocks. */
    int getHistoryFrames() const;

private:
    float inputSampleRate;
    float outputSampleRate;
    int maximumNumberOfInputFrames;
    CResampleBase* resampler = nullptr;
};

/*  One frame of 4096 samples at 11025 Hz -> a 256-bin pitch spectrum: log-frequency spectrum,
    whitening, iterative harmonic summation (its output plus its residual) and a Hann window over
    the bins.
*/
class PitchExtraction
{
public:
    PitchExtraction();
    virtual ~PitchExtraction() = default;

    /** Always true. frame holds 4096 samples; the first pitchSpectrum.size bins are written. */
    bool process (const Vector<float>& frame, Vector<float>& pitchSpectrum);

    float getMinFrequency() const noexcept      { return binFrequencies.data[0]; }
    int getBinsPerSemitone() const noexcept     { return binsPerSemitone; }
    int getNumBins() const noexcept             { return binFrequencies.size; }
    int getFrameSize() const noexcept           { return frameSize; }
    float getSampleRate() const noexcept        { return sampleRate; }

    /** Copies out.size bin frequencies (Hz) into out. */
    void getBinFrequencies (Vector<float>& out) const;

    const Vector<float>& getBinWindow() const noexcept  { return binWindow; }

private:
    float sampleRate = PipelineConstants::analysisSampleRate;
    int frameSize = PipelineConstants::frameSize;
    LogFreqSpectrum logFreqSpectrum;
    Vector<float> spectrum;
    int binsPerSemitone = PipelineConstants::binsPerSemitone;
    SpectralWhitening whitening;
    IterativeHSS harmonicSummation;
    Vector<float> binFrequencies;
    Vector<float> harmonicOutput;
    Vector<float> harmonicResidual;
    Vector<float> binWindow;
};

/*  Accumulates the pitch spectra of all frames louder than the silence gate (RMS 2^-15): a raw sum
    (for the tuning) and a sum of L1-normalised spectra (for the chroma, so every frame counts the
    same). reset clears the sums; the frame buffer and the resampler keep the stream going.
*/
class ChromaAccumulator
{
public:
    ChromaAccumulator (float inputSampleRate, int maximumNumberOfInputFrames);

    ChromaAccumulator (const ChromaAccumulator&) = delete;
    ChromaAccumulator& operator= (const ChromaAccumulator&) = delete;

    /** Analyses one mono block (at most the maximum frame count); returns the frame buffer's
        flush result. The stream's first samples are held back until there are enough to set up the
        resampler's history, so the analysis never depends on how the stream is split into blocks.
        Allocates nothing.
    */
    bool process (const Vector<float>::Section& monoBlock);

    /** Fills chroma (12 values, L1-normalised unless zero) and returns the tuning in Hz. Allocates
        nothing when chroma already holds 12 values. */
    float getChroma (Vector<float>& chroma) const;

    void reset();

    /** Analysis and test access. */
    const Vector<float>& getRawAccumulator() const noexcept           { return rawAccumulator; }
    const Vector<float>& getNormalisedAccumulator() const noexcept    { return normalisedAccumulator; }
    const Vector<float>& getBinFrequencies() const noexcept           { return binFrequencies; }
    int getNumAnalysedFrames() const noexcept                         { return numAnalysedFrames; }
    int getNumFramesSeen() const noexcept                             { return numFramesSeen; }
    int getMaximumNumberOfOutputFrames() const noexcept               { return resampledBlock.size; }

    /** Runs one frame (4096 samples at 11025 Hz) through the gate and the accumulators. */
    void analyseFrame (const Vector<float>& frameToAnalyse);

private:
    bool analyseBlock (const Vector<float>::Section& monoBlock);
    bool isBelowSilenceThreshold (const Vector<float>& frameToAnalyse) const;

    int maximumNumberOfInputFrames;
    PitchExtraction pitchExtraction;
    Vector<float> binFrequencies;
    Vector<float> lastPitchSpectrum;
    Vector<float> rawAccumulator;
    Vector<float> normalisedAccumulator;
    CBuffSrc frameSource;
    Vector<float> frame;
    int hopSize = PipelineConstants::hopSize;
    float silenceThreshold;
    Resample resample;
    Vector<float> resampledBlock;
    TuningFrequencyEstimation tuningEstimation;
    mutable SimpleChroma chromaFolding;     // retuned by every getChroma, so that it allocates nothing
    int numAnalysedFrames = 0;
    int numFramesSeen = 0;
    Vector<float> primingBuffer;
    int numPrimingSamples = 0;
    bool primed = false;
};
