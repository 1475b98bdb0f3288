// Throughput of the key-detection engine on 60 s of stereo music-like audio at 44.1, 48 and 96 kHz,
// fed in host-sized blocks, per processor level of the DSP operation table. The "x_realtime"
// counter is seconds of audio analysed per second of compute.

#include "analysis/dsp/Dispatch.h"
#include "analysis/engine/Pipeline.h"
#include "analysis/engine/pROSiLIf.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <vector>

namespace
{
    // Also the rate of the audio that engineQuery and frameStage read, so frameStage's offset of
    // 44100 samples is one second in.
    constexpr double defaultSampleRate = 44100.0;
    // Length of the generated audio, and the audio credited to each engineThroughput iteration in
    // the x_realtime counter.
    constexpr double audioSeconds = 60.0;

    // Four-chord progression of harmonic tones with a bass line, note onsets, slight detuning
    // between the channels and some noise: busy enough that every frame passes the gate and the
    // harmonic summation runs its full number of passes.
    std::vector<std::vector<float>> makeMusicLikeAudio (double sampleRate)
    {
        // Samples per channel, e.g. 60 × 44100 = 2,646,000 at 44.1 kHz and 5,760,000 at 96 kHz.
        const size_t n = (size_t) (audioSeconds * sampleRate);
        std::vector<std::vector<float>> channels (2, std::vector<float> (n, 0.0f));
        // MIDI note numbers, turned into hertz below with 69 as 440 Hz; the first of each chord is
        // the bass.
        const int progression[4][4] = { { 48, 60, 64, 67 }, { 45, 57, 60, 64 }, { 41, 57, 60, 65 }, { 43, 55, 59, 62 } };
        // Each chord lasts two seconds (88,200 samples at 44.1 kHz), so the progression repeats
        // every eight seconds.
        const size_t chordLength = (size_t) (2.0 * sampleRate);
        // A fixed seed makes the noise, and so the audio, the same in every process.
        std::mt19937 random (11);
        std::normal_distribution<float> noise (0.0f, 0.01f);

        for (size_t i = 0; i < n; ++i)
        {
            const auto& chord = progression[(i / chordLength) % 4];
            // t restarts at each chord change, so the envelope falls from 1 to about exp(-3) ≈
            // 0.05 just before the next chord.
            const double t = (double) (i % chordLength) / sampleRate;
            const double envelope = std::exp (-1.5 * t);

            for (int c = 0; c < 2; ++c)
            {
                double sample = 0.0;

                for (int note : chord)
                {
                    // The right channel is 1.0007 times higher, e.g. note 69 is 440 Hz left and
                    // about 440.31 Hz right.
                    const double f = 440.0 * std::pow (2.0, (note - 69) / 12.0) * (c == 0 ? 1.0 : 1.0007);

                    // Harmonic h has amplitude 0.05/h and a phase offset of h radians; the highest
                    // note here, 67 (about 392 Hz), reaches about 3136 Hz at h = 8.
                    for (int h = 1; h <= 8 && f * h < 5000.0; ++h)
                        sample += 0.05 / h * std::sin (6.283185307179586 * f * h * (double) i / sampleRate + h);
                }

                // Left and right draw in turn from one generator, so their noise differs.
                channels[(size_t) c][i] = (float) (sample * envelope) + noise (random);
            }
        }

        return channels;
    }

    // Generates each rate's audio once and keeps it for the process. Later calls return a
    // reference into the map, which stays valid as other rates are added.
    const std::vector<std::vector<float>>& musicLikeAudio (double sampleRate = defaultSampleRate)
    {
        static std::map<double, std::vector<std::vector<float>>> audioByRate;
        auto& audio = audioByRate[sampleRate];

        // An empty entry is a rate not yet generated.
        if (audio.empty())
            audio = makeMusicLikeAudio (sampleRate);

        return audio;
    }

    void engineThroughput (benchmark::State& state)
    {
        TvlfScopedCpuLevel level ((int) state.range (0));
        const int blockSize = (int) state.range (1);
        const auto sampleRate = (double) state.range (2);

        // A level in force that differs from the requested one means this processor cannot run it;
        // the row is skipped rather than timed at another level.
        if (tvlfGetCpuLevel() != (int) state.range (0))
        {
            state.SkipWithError ("level not supported by this processor");
            return;
        }

        const auto& audio = musicLikeAudio (sampleRate);
        const int total = (int) audio[0].size();

        // Each iteration makes and destroys its own engine, so creation and the final query are
        // part of the time.
        for (auto _ : state)
        {
            pROSiLIf* engine = nullptr;
            pROSiLIf::create (engine, (float) sampleRate, 2);

            // The last block may be short: at 44.1 kHz and 4096, 645 full blocks leave 4080
            // samples.
            for (int start = 0; start < total; start += blockSize)
            {
                // Pointers into the cached audio at this block's start; process takes non-const
                // pointers, hence the cast.
                float* channels[] = { const_cast<float*> (audio[0].data()) + start, const_cast<float*> (audio[1].data()) + start };
                engine->process (channels, std::min (blockSize, total - start));
            }

            pROSiLResultIf holder;
            engine->getResult (holder, 1);
            benchmark::DoNotOptimize (holder.getTuningFrequency());
            pROSiLIf::destroy (engine);
        }

        // kIsRate divides by the measured real time, e.g. one iteration of 0.5 s gives 60 / 0.5 =
        // 120.
        state.counters["x_realtime"] = benchmark::Counter (audioSeconds * (double) state.iterations(), benchmark::Counter::kIsRate);
    }

    void engineQuery (benchmark::State& state)
    {
        pROSiLIf* engine = nullptr;
        pROSiLIf::create (engine, (float) defaultSampleRate, 2);
        const auto& audio = musicLikeAudio();
        float* channels[] = { const_cast<float*> (audio[0].data()), const_cast<float*> (audio[1].data()) };
        // About 0.37 s of audio at 44.1 kHz is fed once, outside the timed loop, so that only
        // getResult is measured.
        engine->process (channels, 16384);

        for (auto _ : state)
        {
            pROSiLResultIf holder;
            engine->getResult (holder, (int) state.range (0));
            benchmark::DoNotOptimize (holder.getTuningFrequency());
        }

        pROSiLIf::destroy (engine);
    }

    // Making an engine: its band filters, FFT, resampler and buffers (included once in every
    // engineThroughput iteration).
    void engineCreate (benchmark::State& state)
    {
        for (auto _ : state)
        {
            pROSiLIf* engine = nullptr;
            pROSiLIf::create (engine, (float) state.range (0), 2);
            benchmark::DoNotOptimize (engine);
            pROSiLIf::destroy (engine);
        }
    }

    // The stages of one analysis frame (4096 samples at 11025 Hz, warm), per processor level. The
    // frame is a stretch of the music-like audio, busy enough for all harmonic-summation passes.
    enum class Stage { spectrum, whitening, harmonicSummation, pitchExtraction };

    void frameStage (benchmark::State& state, Stage stage)
    {
        TvlfScopedCpuLevel level ((int) state.range (0));

        if (tvlfGetCpuLevel() != (int) state.range (0))
        {
            state.SkipWithError ("level not supported by this processor");
            return;
        }

        Vector<float> frame (PipelineConstants::frameSize);
        // One frame from one second into the left channel, inside the first chord.
        std::copy_n (musicLikeAudio()[0].data() + 44100, frame.size, frame.data);

        PitchExtraction extraction;
        LogFreqSpectrum logFreqSpectrum;
        LogFreqSpectrum::Config config;
        config.sampleRate = PipelineConstants::analysisSampleRate;
        config.minFrequency = PipelineConstants::minFrequency();
        config.numOctaves = 7.111111f;
        config.binsPerSemitone = PipelineConstants::binsPerSemitone;
        config.fftSize = PipelineConstants::frameSize;
        logFreqSpectrum.init (config);

        SpectralWhitening whitening;
        whitening.init (PipelineConstants::numPitchBins, 0.5f, PipelineConstants::binsPerSemitone);

        IterativeHSS harmonicSummation;
        IterativeHSS::Config hssConfig (config.minFrequency, config.binsPerSemitone, PipelineConstants::numPitchBins);
        // Weight 1/(h+1)², e.g. 0.25 for h = 1 and 1/9 for h = 2; attenuation is one minus the
        // same value.
        hssConfig.harmonicWeight = [] (int h) { return 1.0f / (float) ((h + 1) * (h + 1)); };
        hssConfig.attenuation = [] (int h) { return 1.0f - 1.0f / (float) ((h + 1) * (h + 1)); };
        harmonicSummation.init (hssConfig);

        Vector<float> spectrum (PipelineConstants::numPitchBins), whitened (PipelineConstants::numPitchBins);
        // Running spectrum and whitening once before timing gives the whitening and
        // harmonic-summation stages real input, and makes the first timed calls warm.
        logFreqSpectrum.process (spectrum, frame);
        whitening.process (whitened, spectrum, 1.0e-4f);

        for (auto _ : state)
        {
            switch (stage)
            {
                case Stage::spectrum:           logFreqSpectrum.process (spectrum, frame); break;
                case Stage::whitening:          whitening.process (whitened, spectrum, 1.0e-4f); break;
                case Stage::harmonicSummation:  harmonicSummation.process (whitened); break;
                case Stage::pitchExtraction:    extraction.process (frame, spectrum); break;
            }

            // Keeps the stage's writes from being dropped as unused.
            benchmark::ClobberMemory();
        }

        if (stage == Stage::harmonicSummation)
            state.counters["passes"] = (double) harmonicSummation.getNumPasses();
    }
}

// 5 levels × 3 rates with 4096-sample blocks, plus 512 and 16384 at level 6 and 44.1 kHz: 17 rows,
// timed by wall clock for x_realtime.
BENCHMARK (engineThroughput)
    ->ArgNames ({ "level", "block", "rate" })
    ->ArgsProduct ({ { 0, 3, 4, 5, 6 }, { 4096 }, { 44100, 48000, 96000 } })
    ->Args ({ 6, 512, 44100 })
    ->Args ({ 6, 16384, 44100 })
    ->Unit (benchmark::kMillisecond)
    ->UseRealTime();

// Only levels 0 and 6 are compared per stage.
BENCHMARK_CAPTURE (frameStage, spectrum, Stage::spectrum)->ArgName ("level")->Arg (0)->Arg (6)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (frameStage, whitening, Stage::whitening)->ArgName ("level")->Arg (0)->Arg (6)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (frameStage, harmonicSummation, Stage::harmonicSummation)->ArgName ("level")->Arg (0)->Arg (6)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (frameStage, pitchExtraction, Stage::pitchExtraction)->ArgName ("level")->Arg (0)->Arg (6)->Unit (benchmark::kMicrosecond);

BENCHMARK (engineCreate)->ArgName ("rate")->Arg (44100)->Arg (48000)->Unit (benchmark::kMillisecond);
// DenseRange (0, 1) gives one row each for templates 0 and 1.
BENCHMARK (engineQuery)->ArgName ("template")->DenseRange (0, 1)->Unit (benchmark::kMicrosecond);
