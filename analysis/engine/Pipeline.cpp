/*
 * Turns multichannel audio into an accumulated pitch spectrum and then a chroma. Downmix averages
 * the channels into mono, Resample converts it to the analysis rate, and ChromaAccumulator cuts
 * the resampled stream into frames through frameSource. Frames that are not silent pass through
 * PitchExtraction (log-frequency spectrum, whitening, iterative harmonic summation, bin window)
 * and are summed twice: raw, and normalised per frame. getChroma estimates tuning from the raw sum
 * and folds the normalised sum into 12 values. Before any analysis, ChromaAccumulator buffers the
 * first samples until they cover the resampler's history.
 */
#include "analysis/engine/Pipeline.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>

namespace
{
    // Harmonic h (0 is the fundamental) weighs 1 / (h + 1)^2: 1, then 0.25, then 1/9.
    float harmonicWeight (int h)
    {
        const float n = (float) (h + 1);
        return 1.0f / (n * n);
    }

    // The complement of the weight: the fundamental is attenuated by 0 and harmonic 1 by 0.75.
    float harmonicAttenuation (int h)
    {
        return 1.0f - harmonicWeight (h);
    }

    // Used in ChromaAccumulator's initialiser list, where chromaFolding needs the frequencies
    // before the constructor body runs; pitchExtraction must already be constructed there, so it
    // has to be declared before chromaFolding.
    Vector<float> binFrequenciesOf (const PitchExtraction& extraction)
    {
        Vector<float> frequencies (PipelineConstants::numPitchBins);
        extraction.getBinFrequencies (frequencies);
        return frequencies;
    }
}

float PipelineConstants::minFrequency()
{
    // 440 Hz lowered by 4 octaves and one semitone: 27.5 Hz / 2^(1/12), about 25.96 Hz.
    return std::pow (2.0f, -4.0833335f) * 440.0f;
}

float PipelineConstants::binFrequency (int bin)
{
    // 36 bins per octave (three per semitone), so bin 36 lies one octave above minFrequency, about
    // 51.9 Hz.
    return std::pow (2.0f, (float) bin / 36.0f) * minFrequency();
}

//==============================================================================
Downmix::Downmix (int channels)
    : numChannels (channels)
{
    if (numChannels <= 0)
        throw std::invalid_argument ("iNumberOfChannels");

    tvlfSetCpuLevel (-1);
}

void Downmix::process (float** channels, int numFrames, float* out) const
{
    // Returning here keeps channels[0] from being read when there is nothing to mix.
    if (numFrames <= 0)
        return;

    // One pass per channel; the last also scales and counts the frames out of range. Each frame
    // is ((0 + x0) + x1 + ...) × (1 / numChannels), the sum and rounding of zeroing, adding each
    // channel and scaling.
    const float scale = 1.0f / (float) numChannels;
    constexpr float limit = PipelineConstants::maximumSampleMagnitude;
    const float* first = channels[0];
    int outOfRange = 0;

    // Adding 0 first keeps the mono path on the same rounding as the multichannel one.
    if (numChannels == 1)
    {
        for (int i = 0; i < numFrames; ++i)
        {
            const float mixed = (0.0f + first[i]) * scale;
            out[i] = mixed;
            // A NaN fails the <= test, so it is counted as out of range.
            outOfRange += std::fabs (mixed) <= limit ? 0 : 1;
        }
    }
    else
    {
        for (int i = 0; i < numFrames; ++i)
            out[i] = 0.0f + first[i];

        // With two channels this loop is skipped; the final pass adds the second channel and
        // scales.
        for (int c = 1; c < numChannels - 1; ++c)
        {
            const float* channel = channels[c];

            for (int i = 0; i < numFrames; ++i)
                out[i] += channel[i];
        }

        const float* last = channels[numChannels - 1];

        for (int i = 0; i < numFrames; ++i)
        {
            const float mixed = (out[i] + last[i]) * scale;
            out[i] = mixed;
            outOfRange += std::fabs (mixed) <= limit ? 0 : 1;
        }
    }

    // The usual case: every mixed value is within the limit and no repair pass is needed.
    if (outOfRange == 0)
        return;

    // Mixed values that are not finite or too large come from bad samples (or from a sum that
    // overflowed): mix those frames again from sanitised samples.
    for (int i = 0; i < numFrames; ++i)
    {
        // This test also sends NaN frames to be remixed, since NaN never compares <= limit.
        if (std::fabs (out[i]) <= limit)
            continue;

        float sum = 0.0f;

        for (int c = 0; c < numChannels; ++c)
        {
            const float x = channels[c][i];
            // Non-finite samples count as 0 and the others are clamped to ±limit before summing.
            sum += std::isfinite (x) ? std::clamp (x, -limit, limit) : 0.0f;
        }

        // The clamp bounds the result even if the sum of clamped samples overflowed to infinity.
        out[i] = std::clamp (sum / (float) numChannels, -limit, limit);
    }
}

//==============================================================================
Resample::Resample (float inRate, float outRate, int maxFrames)
    : inputSampleRate (inRate), outputSampleRate (outRate), maximumNumberOfInputFrames (maxFrames)
{
    tvlfSetCpuLevel (-1);

    // Written as a negated > test so that NaN rates are rejected as well.
    if (! (inputSampleRate > 0.0f))
        throw std::invalid_argument ("fInputSampleRate");

    if (! (outputSampleRate > 0.0f))
        throw std::invalid_argument ("fOutputSampleRate");

    if (maximumNumberOfInputFrames <= 0)
        throw std::invalid_argument ("iMaximumNumberOfInputFrames");

    if (CResampleBase::create (resampler, 6, maximumNumberOfInputFrames, 1, 0, true) != 0 || resampler == nullptr)
        throw std::bad_alloc();

    // A throwing constructor never runs the destructor, so the resampler made above is destroyed
    // here before rethrowing.
    try
    {
        resampler->prepare (inputSampleRate, outputSampleRate);
    }
    catch (...)
    {
        CResampleBase::destroy (resampler);
        throw;
    }
}

Resample::~Resample()
{
    CResampleBase::destroy (resampler);
}

int Resample::getMaximumNumberOfOutputFrames() const
{
    // Input frames scaled by the rate ratio, plus 256 spare frames; 1024 frames halved in rate
    // give 512 + 256 = 768.
    return (int) ((float) maximumNumberOfInputFrames * outputSampleRate / inputSampleRate) + 256;
}

int Resample::process (const Vector<float>& in, Vector<float>& out)
{
    // The return value is taken by analyseBlock as the number of resampled samples written to out.
    return CResampleBase::process (resampler, in.data, out.data, inputSampleRate, outputSampleRate, 1, in.size);
}

int Resample::getHistoryFrames() const
{
    // Sizes the priming buffer, capped at maxFrames, in ChromaAccumulator.
    return resampler->getHistoryFrames (inputSampleRate, outputSampleRate);
}

//==============================================================================
PitchExtraction::PitchExtraction()
{
    tvlfSetCpuLevel (-1);

    const float fmin = PipelineConstants::minFrequency();

    LogFreqSpectrum::Config config;
    config.sampleRate = sampleRate;
    config.minFrequency = fmin;
    // 7.111111 × 12 × 3 bins per semitone is 255.99999, which LogFreqSpectrum rounds to 256 bands.
    config.numOctaves = 7.111111f;
    config.binsPerSemitone = binsPerSemitone;
    config.fftSize = frameSize;
    logFreqSpectrum.init (config);

    const int numBins = logFreqSpectrum.getNumBands();
    spectrum = Vector<float> (numBins);

    // Half an octave at 36 bands per octave gives b = 18, so the smoothing kernel has halfLength 9
    // and length 19.
    whitening.init (numBins, 0.5f, binsPerSemitone);

    IterativeHSS::Config hssConfig (fmin, binsPerSemitone, numBins);
    hssConfig.lowestFrequency = 0.0f;
    hssConfig.highestFrequency = 3.4028235e38f;
    hssConfig.numHarmonics = 20;
    hssConfig.stopRatio = 0.01f;
    hssConfig.maxIterations = 30;
    hssConfig.harmonicWeight = harmonicWeight;
    hssConfig.attenuation = harmonicAttenuation;
    harmonicSummation.init (hssConfig);

    binFrequencies = Vector<float> (numBins);

    // Same formula as PipelineConstants::binFrequency, evaluated for each band.
    for (int i = 0; i < numBins; ++i)
        binFrequencies.data[i] = std::pow (2.0f, (float) i / 36.0f) * fmin;

    harmonicOutput = Vector<float> (numBins);
    harmonicResidual = Vector<float> (numBins);
    binWindow = Vector<float> (numBins);

    // A Hann window that would reach 0 one bin beyond each end, so every real bin gets a positive
    // weight, however small at the edges.
    for (int i = 0; i < numBins; ++i)
        binWindow.data[i] = (1.0f - std::cos ((float) (i + 1) * 6.2831855f / (float) (numBins + 1))) * 0.5f;
}

bool PitchExtraction::process (const Vector<float>& frame, Vector<float>& pitchSpectrum)
{
    logFreqSpectrum.process (spectrum, frame);

    // An all-zero spectrum skips whitening and reaches the harmonic summation as it is.
    if (eops::sum (spectrum) > 0.0f)
        whitening.process (spectrum, spectrum, 1.0e-4f);

    harmonicSummation.process (spectrum);
    harmonicSummation.getOutput (harmonicOutput);
    harmonicSummation.getResidual (harmonicResidual);

    const int n = harmonicOutput.size;
    // Output and residual are summed before windowing, so energy the summation did not assign to a
    // pitch is kept.
    vecAdd (harmonicOutput.data, harmonicResidual.data, n);
    vecMul (harmonicOutput.data, binWindow.data, n);

    // At most pitchSpectrum.size values are written; any further entries of pitchSpectrum are left
    // untouched.
    eops::copy (pitchSpectrum.data, harmonicOutput.data, std::min (pitchSpectrum.size, n));
    return true;
}

void PitchExtraction::getBinFrequencies (Vector<float>& out) const
{
    if (out.size > 0)
        eops::copy (out.data, binFrequencies.data, std::min (out.size, binFrequencies.size));
}

//==============================================================================
ChromaAccumulator::ChromaAccumulator (float inputSampleRate, int maxFrames)
    : maximumNumberOfInputFrames (maxFrames),
      binFrequencies (PipelineConstants::numPitchBins),
      lastPitchSpectrum (PipelineConstants::numPitchBins),
      rawAccumulator (PipelineConstants::numPitchBins),
      normalisedAccumulator (PipelineConstants::numPitchBins),
      frame (PipelineConstants::frameSize),
      silenceThreshold (std::pow (2.0f, -15.0f)),
      resample (inputSampleRate, PipelineConstants::analysisSampleRate, maxFrames),
      resampledBlock (resample.getMaximumNumberOfOutputFrames()),
      tuningEstimation (PipelineConstants::minFrequency(), PipelineConstants::binsPerSemitone, PipelineConstants::numPitchBins),
      chromaFolding (binFrequenciesOf (pitchExtraction), 440.0f),
      primingBuffer (std::min (resample.getHistoryFrames(), maxFrames))
{
    tvlfSetCpuLevel (-1);
    pitchExtraction.getBinFrequencies (binFrequencies);
    frameSource.init (1, PipelineConstants::frameSize, PipelineConstants::frameSize / 2, true);
}

bool ChromaAccumulator::process (const Vector<float>::Section& monoBlock)
{
    // The resampler's first call sets up the stream's history from that block alone: an empty or
    // short first block would lose look-ahead and make the result depend on the host's block
    // sizes. So the first samples are gathered until they fill that history.
    if (primed)
        return analyseBlock (monoBlock);

    // If the history is 0 frames, take is 0, priming finishes at once and the whole block goes to
    // analyseBlock below.
    const int take = std::min (monoBlock.size, primingBuffer.size - numPrimingSamples);

    if (take > 0)
    {
        eops::copy (primingBuffer.data + numPrimingSamples, monoBlock.data, take);
        numPrimingSamples += take;
    }

    // Still gathering: nothing is analysed yet and the call reports success.
    if (numPrimingSamples < primingBuffer.size)
        return true;

    primed = true;
    const bool flushed = analyseBlock (Vector<float>::Section (primingBuffer.data, numPrimingSamples));

    // The whole block went into the priming buffer, so only the flush result of that buffer is
    // returned.
    if (take >= monoBlock.size)
        return flushed;

    // Samples beyond those the priming buffer took are analysed as a block of their own.
    return analyseBlock (Vector<float>::Section (monoBlock.data + take, monoBlock.size - take));
}

bool ChromaAccumulator::analyseBlock (const Vector<float>::Section& monoBlock)
{
    // An empty block never reaches the resampler.
    if (monoBlock.size <= 0)
        return true;

    const int n = resample.process (monoBlock, resampledBlock);

    float* channel = resampledBlock.data;
    frameSource.put (&channel, n);

    float* frameChannel = frame.data;

    // Each full frame is taken, the source is advanced by hopSize, and then the frame is analysed.
    while (frameSource.getFrame (&frameChannel, frame.size))
    {
        frameSource.advance (hopSize);
        analyseFrame (frame);
    }

    return frameSource.flush();
}

void ChromaAccumulator::analyseFrame (const Vector<float>& frameToAnalyse)
{
    // Silent frames still count here; numAnalysedFrames counts only the frames added to the sums.
    ++numFramesSeen;

    if (isBelowSilenceThreshold (frameToAnalyse))
        return;

    pitchExtraction.process (frameToAnalyse, lastPitchSpectrum);

    float total = 0.0f, magnitude = 0.0f;
    eops::sums (lastPitchSpectrum, total, magnitude);

    // Such a frame could only come from input the downmix did not catch; it must not poison the sums.
    if (! std::isfinite (total))
    {
        // The bad spectrum is cleared, so lastPitchSpectrum shows nothing for that frame.
        vecZero (lastPitchSpectrum.data, lastPitchSpectrum.size);
        return;
    }

    ++numAnalysedFrames;
    // The raw sum keeps the frames' levels and feeds the tuning estimate in getChroma.
    vecAdd (rawAccumulator.data, lastPitchSpectrum.data, rawAccumulator.size);

    // Normalising each frame before the second sum keeps loud frames from dominating the chroma.
    eops::normaliseUnlessZero (lastPitchSpectrum, total, magnitude);

    vecAdd (normalisedAccumulator.data, lastPitchSpectrum.data, normalisedAccumulator.size);
}

bool ChromaAccumulator::isBelowSilenceThreshold (const Vector<float>& frameToAnalyse) const
{
    // The gate compares vecRms with the threshold. A quick sum in any order decides every frame
    // whose RMS is clearly away from it (two orders differ by far less than the 0.1 % margin);
    // frames near the threshold, and frames with NaN, get vecRms itself.
    constexpr int longestQuickFrame = 16384;    // n × 2^-23 stays well inside the margin
    const int n = frameToAnalyse.size;

    // An empty frame, or one longer than the bound, goes straight to vecRms.
    if (n > 0 && n <= longestQuickFrame)
    {
        const float approximate = std::sqrt (eops::sumOfSquaresAnyOrder (frameToAnalyse.data, n) / (float) n);

        if (approximate > silenceThreshold * 1.001f)
            return false;

        if (approximate < silenceThreshold * 0.999f)
            return true;
    }

    float rms = 0.0f;
    vecRms (frameToAnalyse.data, &rms, n);
    // A NaN RMS makes this false, so the frame is analysed and then dropped by the finiteness
    // check in analyseFrame.
    return silenceThreshold > rms;
}

float ChromaAccumulator::getChroma (Vector<float>& chroma) const
{
    const float tuning = tuningEstimation.estimate (rawAccumulator);

    chromaFolding.setTuning (tuning);
    chromaFolding.process (normalisedAccumulator);
    chromaFolding.getOutput (chroma);

    eops::normaliseUnlessZero (chroma);

    // A non-finite tuning estimate is reported as 440 Hz, although the folding above used the
    // estimate as it came.
    return std::isfinite (tuning) ? tuning : 440.0f;
}

void ChromaAccumulator::reset()
{
    // Only the accumulators and counters are cleared; the priming state and the samples buffered
    // in frameSource are kept.
    for (Vector<float>* v : { &normalisedAccumulator, &rawAccumulator, &lastPitchSpectrum })
        if (v->data != nullptr && v->size > 0)
            vecZero (v->data, v->size);

    numAnalysedFrames = 0;
    numFramesSeen = 0;
}
