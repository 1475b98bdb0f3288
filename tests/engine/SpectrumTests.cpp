/*
 * Checks the log-frequency spectrum that maps a 4096-point FFT frame at 11025 Hz into 256 bands,
 * three per semitone, from the engine's minimum frequency. Also covers spectral whitening, which
 * takes a local mean and deviation over a sliding kernel, and the engine's sliding dot product.
 * Band designs are shared between spectra of one configuration and one CPU dispatch level. Several
 * tests run at both the generic and the best level and require bit-identical results, which holds
 * only while each sum keeps a single fixed order.
 */
#include "analysis/dsp/Dispatch.h"
#include "analysis/engine/LogFreqSpectrum.h"
#include "analysis/engine/Pipeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace
{
    LogFreqSpectrum::Config engineConfig()
    {
        LogFreqSpectrum::Config config;
        config.sampleRate = 11025.0f;
        config.minFrequency = PipelineConstants::minFrequency();
        // 7.111111 octaves at 36 bands per octave is about 256, the band count checked below.
        config.numOctaves = 7.111111f;
        config.binsPerSemitone = 3;
        config.fftSize = 4096;
        return config;
    }

    // 4096 samples at 11025 Hz, matching the configured fftSize and sampleRate.
    Vector<float> sineFrame (double frequency, float amplitude = 0.5f)
    {
        Vector<float> frame (4096);

        for (int i = 0; i < frame.size; ++i)
            frame[i] = amplitude * (float) std::sin (6.283185307179586 * frequency * i / 11025.0);

        return frame;
    }

    // Index of the first largest entry; a tie goes to the lower index.
    int argMax (const Vector<float>& v)
    {
        int best = 0;

        for (int i = 1; i < v.size; ++i)
            if (v[i] > v[best])
                best = i;

        return best;
    }
}

TEST (LogFreqSpectrum, EngineBandLayout)
{
    LogFreqSpectrum spectrum;
    ASSERT_TRUE (spectrum.init (engineConfig()));
    ASSERT_EQ (spectrum.getNumBands(), 256);

    struct Case { int band, firstBin, lastBin; };

    // Bands widen with frequency: band 0 spans FFT bins 9–10, while band 255 spans 1282–1334.
    for (const auto& c : { Case { 0, 9, 10 }, Case { 147, 160, 167 }, Case { 255, 1282, 1334 } })
    {
        SCOPED_TRACE (c.band);
        const auto& band = spectrum.getBand (c.band);
        EXPECT_EQ (band.firstBin, c.firstBin);
        EXPECT_EQ (band.firstBin + band.numBins - 1, c.lastBin);
        EXPECT_EQ (band.weights.size, band.numBins);
    }

    // Band 147 is A4 at 440 Hz and band 255 is three octaves higher, since 255 − 147 = 108 = 3 ×
    // 36.
    EXPECT_NEAR (PipelineConstants::binFrequency (147), 440.0f, 1.0e-3f);
    EXPECT_NEAR (PipelineConstants::binFrequency (255), 3520.0f, 5.0e-3f);
}

TEST (LogFreqSpectrum, SpectraShareTheBandsOfOneConfigurationAndLevel)
{
    // Bands made at one level are summed in that level's order, so another level gets its own;
    // a spectrum made after every user of a design is gone still gives the same values.
    const auto frame = sineFrame (440.0);
    Vector<float> expected (256), out (256);

    for (int level : { (int) tvlfLevelGeneric, tvlfGetBestCpuLevel() })
    {
        TvlfScopedCpuLevel scoped (level);
        auto first = std::make_unique<LogFreqSpectrum>();
        LogFreqSpectrum second;
        ASSERT_TRUE (first->init (engineConfig()));
        ASSERT_TRUE (second.init (engineConfig()));
        // Two spectra with the same configuration at the same level point to one band object, so
        // the design is shared; a different minFrequency gets its own.
        EXPECT_EQ (&first->getBand (100), &second.getBand (100));
        first->process (expected, frame);

        auto other = engineConfig();
        other.minFrequency *= 2.0f;
        LogFreqSpectrum different;
        ASSERT_TRUE (different.init (other));
        EXPECT_NE (&different.getBand (100), &second.getBand (100));

        // Destroying the first user must leave the shared design alive for second, which must
        // reproduce the first output bit for bit.
        first.reset();
        second.process (out, frame);
        EXPECT_TRUE (std::equal (out.data, out.data + out.size, expected.data));

        // Building and dropping spectra of the other configuration must not disturb a later design
        // of the engine configuration.
        for (int i = 0; i < 10; ++i)
        {
            LogFreqSpectrum later;
            ASSERT_TRUE (later.init (other));
            later.process (out, frame);
        }

        LogFreqSpectrum again;
        ASSERT_TRUE (again.init (engineConfig()));
        again.process (out, frame);
        EXPECT_TRUE (std::equal (out.data, out.data + out.size, expected.data));
    }

    LogFreqSpectrum plain, best;
    {
        TvlfScopedCpuLevel scoped (tvlfLevelGeneric);
        ASSERT_TRUE (plain.init (engineConfig()));
    }
    {
        TvlfScopedCpuLevel scoped (tvlfGetBestCpuLevel());
        ASSERT_TRUE (best.init (engineConfig()));
    }

    // When the best level is the generic one, both spectra share a single design, so distinct
    // bands are expected only when the levels differ.
    if (tvlfGetBestCpuLevel() != tvlfLevelGeneric)
    {
        EXPECT_NE (&plain.getBand (100), &best.getBand (100));
    }
}

// The band design written out for one band at a time, straight from its formulas: the weights
// must come out with the same bits however the design shares work between bands.
TEST (LogFreqSpectrum, BandWeightsMatchTheirDesign)
{
    const auto config = engineConfig();
    LogFreqSpectrum spectrum;
    ASSERT_TRUE (spectrum.init (config));

    // B is 36 bands per octave, and L = 80 × 4096 is the length of a fine grid with 80 points per
    // FFT bin.
    const float B = 36.0f, L = 80.0f * 4096.0f, fs = config.sampleRate;
    const float lnTwo = std::log (2.0f);
    const auto log2Of = [] (float v) { return std::log (v) / 0.6931472f; };

    std::vector<float> kernel (159);

    // A 159-point Hann window of period 160 spreads each FFT bin over its neighbours: bin k covers
    // fine points (k − 1)·80 + 1 to (k + 1)·80.
    for (int i = 0; i < 159; ++i)
        kernel[(size_t) i] = 0.5f * std::cos (((float) (i + 1) - 160.0f * 0.5f) * 6.2831855f / 160.0f) + 0.5f;

    for (int n : { 0, 1, 100, 147, 254, 255 })
    {
        const float fc = std::pow (2.0f, (float) n / B) * config.minFrequency;
        // lo..hi are the fine points within one band step (1/36 octave) on either side of the band
        // centre fc.
        const int lo = (int) std::ceil (L * (std::pow (2.0f, -1.0f / B) * fc) / fs);
        const int hi = (int) std::floor (L * (std::pow (2.0f, 1.0f / B) * fc) / fs);
        std::vector<float> fine;

        for (int x = lo; x <= hi; ++x)
        {
            const float m = (float) x * fs / L;
            // A raised cosine in log frequency, zero at ±1/B octave from fc, multiplied by
            // B/(m·ln2), the rate at which B·log2(m) grows with m.
            fine.push_back ((0.5f * std::cos ((log2Of (m) - log2Of (fc)) * B * 6.2831855f * 0.5f) + 0.5f) / (m * lnTwo / B));
        }

        const auto& band = spectrum.getBand (n);

        for (int j = 0; j < band.numBins; ++j)
        {
            const int k = band.firstBin + j;
            // s and count give the overlap of bin k's fine span with lo..hi; the kernel is read
            // from s's offset within that span.
            const int s = std::max (lo, (k - 1) * 80 + 1);
            const int count = std::min ((k + 1) * 80, hi + 1) - s;
            float expected = 0.0f;

            // Summed with vecDot so the expected value gets the same rounding as the design; no
            // overlap leaves 0.
            if (count > 0)
                vecDot (kernel.data() + (s - ((k - 1) * 80 + 1)), fine.data() + (s - lo), &expected, count);

            EXPECT_EQ (band.weights[j], expected) << "band " << n << ", FFT bin " << k;
        }
    }
}

TEST (LogFreqSpectrum, SinePeaksAtItsBand)
{
    LogFreqSpectrum spectrum;
    ASSERT_TRUE (spectrum.init (engineConfig()));
    Vector<float> out (256);

    struct Case { double frequency; int band; };

    // 432 Hz is about 32 cents below A4, one band lower; C4 is 27 bands (9 semitones) below; 3000
    // Hz is 36·log2(3000/440) ≈ 99.7 bands above 147, so 247.
    for (const auto& c : { Case { 440.0, 147 }, Case { 432.0, 146 }, Case { 261.6256, 120 }, Case { 3000.0, 247 } })
    {
        SCOPED_TRACE (c.frequency);
        spectrum.process (out, sineFrame (c.frequency));
        EXPECT_EQ (argMax (out), c.band);
    }

    // Magnitudes scale with the input: half the amplitude gives half the band value.
    spectrum.process (out, sineFrame (440.0, 0.5f));
    const float full = out[147];
    spectrum.process (out, sineFrame (440.0, 0.25f));
    // Band values are linear in amplitude rather than in power.
    EXPECT_NEAR (out[147], full * 0.5f, full * 1.0e-5f);
}

TEST (SpectralWhitening, KernelAndEdges)
{
    SpectralWhitening whitening;
    ASSERT_TRUE (whitening.init (256, 0.5f, 3));
    // With these arguments the kernel has half-length 9, spanning 19 entries, and its weights sum
    // to 9.8.
    EXPECT_EQ (whitening.getHalfLength(), 9);
    EXPECT_NEAR (whitening.getKernelSum(), 9.8f, 1.0e-5f);

    Vector<float> x (256);

    for (int i = 0; i < 256; ++i)
        x[i] = 1.0f + 0.5f * (float) std::sin (i * 0.3) + 0.01f * (float) i;

    whitening.analyse (x);
    const auto& mean = whitening.getMean();
    const auto& stdDev = whitening.getStdDev();

    // The first and last 9 entries are held at entries 9 and 247 (256 − 9) rather than computed
    // from a clipped kernel.
    for (int i = 0; i < 9; ++i)
    {
        EXPECT_EQ (mean[i], mean[9]);
        EXPECT_EQ (stdDev[i], stdDev[9]);
        EXPECT_EQ (mean[255 - i], mean[247]);
        EXPECT_EQ (stdDev[255 - i], stdDev[247]);
    }

    // Inside the edges each entry is computed on its own, so on this varying input entry 246
    // differs from 247.
    EXPECT_NE (mean[246], mean[247]);
}

// The right edge takes its values from entry 247, which the kernel covers only partly, so a
// constant spectrum does not whiten to 0 there.
TEST (SpectralWhitening, ConstantSpectrum)
{
    SpectralWhitening whitening;
    whitening.init (256, 0.5f, 3);

    struct Case { float level; float rightEdge; };

    for (const auto& c : { Case { 1.0f, 0.0832f }, Case { 0.01f, 0.0f } })
    {
        SCOPED_TRACE (c.level);
        Vector<float> x (256);

        for (auto& v : x)
            v = c.level;

        // Processing in place, with the same vector as input and output, must work.
        whitening.process (x, x, 1.0e-4f);

        for (int i = 0; i < 247; ++i)
            EXPECT_EQ (x[i], 0.0f) << i;

        for (int i = 247; i < 256; ++i)
            EXPECT_NEAR (x[i], c.rightEdge, 1.0e-4f) << i;
    }
}

TEST (SpectralWhitening, PeakIsScaledAndDivisionIsSafe)
{
    SpectralWhitening whitening;
    whitening.init (256, 0.5f, 3);

    Vector<float> x (256);
    x[100] = 1.0f;
    Vector<float> y (256);
    whitening.process (y, x, 1.0e-4f);

    // A single unit peak comes out near 3.036, and every other entry comes out exactly 0.
    EXPECT_NEAR (y[100], 3.036f, 2.0e-3f);

    for (int i = 0; i < 256; ++i)
    {
        if (i != 100)
        {
            EXPECT_EQ (y[i], 0.0f) << i;
        }
    }

    // A zero spectrum has zero deviation: the divisor is floored, never 0.
    Vector<float> zeros (256);
    whitening.process (y, zeros, 1.0e-4f);

    for (int i = 0; i < 256; ++i)
    {
        // 1.17549435e-38 is FLT_MIN, the smallest normal float, used as the floor for the
        // deviation.
        EXPECT_GE (whitening.getStdDev()[i], 1.17549435e-38f);
        EXPECT_EQ (y[i], 0.0f);
    }
}

// The whitening's correlation runs several outputs per vector; each output must still have the
// bits of its own dot product summed in order, for every split into vector steps and tail.
TEST (EngineOps, SlidingDotSumsEachOutputInOrder)
{
    // Fixed seed, so every run uses the same data.
    std::mt19937 random (5);
    std::uniform_real_distribution<float> exponents (-8.0f, 8.0f);
    std::vector<float> in (300), kernel (19);

    // Values of very different sizes, so that another summation order would show.
    for (auto* values : { &in, &kernel })
        for (auto& v : *values)
            v = std::exp2 (exponents (random)) * (exponents (random) > 0.0f ? 1.0f : -1.0f);

    for (int level : { tvlfLevelGeneric, tvlfGetBestCpuLevel() })
    {
        TvlfScopedCpuLevel scoped (level);

        for (int kernelLength : { 1, 5, 19 })
        {
            // Counts just below, at and above multiples of 32 cover the boundaries between vector
            // steps and tail; 238 = 256 − 19 + 1 is the whitening's output count for a 19-tap
            // kernel.
            for (int numOutputs : { 0, 1, 3, 8, 31, 32, 63, 64, 65, 100, 238 })
            {
                // The extra slot, preset to 7, catches any write past numOutputs.
                std::vector<float> out ((size_t) numOutputs + 1, 7.0f);
                eops::slidingDot (in.data(), kernel.data(), kernelLength, out.data(), numOutputs, 0.3f);

                for (int j = 0; j < numOutputs; ++j)
                    ASSERT_EQ (out[(size_t) j], eops::sequentialDot (in.data() + j, kernel.data(), kernelLength) * 0.3f)
                        << "level " << level << ", kernel " << kernelLength << ", outputs " << numOutputs << ", j " << j;

                EXPECT_EQ (out[(size_t) numOutputs], 7.0f);     // nothing past the outputs
            }
        }
    }
}

TEST (SpectralWhitening, SameBitsAtEveryLevel)
{
    std::mt19937 random (9);
    std::uniform_real_distribution<float> values (0.0f, 2.0f);
    Vector<float> spectrum (256);

    // A product of two uniforms gives an uneven, non-negative spectrum.
    for (auto& v : spectrum)
        v = values (random) * values (random);

    const auto whiten = [&] (int level)
    {
        TvlfScopedCpuLevel scoped (level);
        SpectralWhitening whitening;
        whitening.init (256, 0.5f, 3);
        Vector<float> out (256);
        whitening.process (out, spectrum, 1.0e-4f);
        return std::vector<float> (out.begin(), out.end());
    };

    // The whole whitened output must match exactly across levels.
    EXPECT_EQ (whiten (tvlfLevelGeneric), whiten (tvlfGetBestCpuLevel()));
}
