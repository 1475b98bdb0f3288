/*
 * Builds synthetic test audio from summed sine partials and drives the engine the way a host
 * would. The audio is cut into blocks and passed to process, then a result is fetched into a
 * result holder and copied into plain Outcome values that tests can compare. analyse wraps the
 * whole create, feed, query and destroy cycle for one-shot checks, while feed and query also work
 * on an engine a test keeps itself.
 */
#pragma once

#include "analysis/engine/pROSiLIf.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

/*  Synthesised test audio and a host-like driver for the engine. */
namespace EngineTestSignals
{
    constexpr double twoPi = 6.283185307179586;

    /** A tone of numHarmonics partials (partial h at amplitude / h) with phases offset per partial. */
    inline void addTone (std::vector<float>& out, double frequency, double sampleRate, float amplitude, int numHarmonics)
    {
        /* Partials stop at the first one at or above 0.45 of the sample rate: 440 Hz with 6
           harmonics at 44.1 kHz tops out at 2640 Hz, well under 19845 Hz, so all six are added. */
        for (int h = 1; h <= numHarmonics; ++h)
        {
            const double f = frequency * h;

            if (f >= sampleRate * 0.45)
                break;

            const double step = twoPi * f / sampleRate;
            const double phase = 0.37 * h;
            const float a = amplitude / (float) h;

            for (size_t i = 0; i < out.size(); ++i)
                out[i] += a * (float) std::sin (step * (double) i + phase);
        }
    }

    inline std::vector<float> makeChord (const std::vector<double>& frequencies, double sampleRate, double seconds,
                                         float amplitude, int numHarmonics)
    {
        /* The length truncates toward zero: 8 s at 44.1 kHz gives 352800 samples. */
        std::vector<float> out ((size_t) (seconds * sampleRate), 0.0f);

        for (double f : frequencies)
            addTone (out, f, sampleRate, amplitude, numHarmonics);

        return out;
    }

    inline double midiToHz (int note, double tuning = 440.0)
    {
        /* Equal temperament with note 69 at the tuning: note 60 gives 440 × 2^(−9/12) ≈ 261.63 Hz. */
        return tuning * std::pow (2.0, (note - 69) / 12.0);
    }

    struct Ranked
    {
        std::string key;
        float score;
    };

    struct Outcome
    {
        /* Stays -1 when no create was attempted; query sets 0 because it creates nothing. */
        int createCode = -1;
        float tuning = 0.0f;
        std::vector<Ranked> keys;
    };

    inline std::vector<Ranked> toRanked (const pROSiLResultIf& holder)
    {
        std::vector<Ranked> ranked;

        for (const auto& candidate : holder.getKeys())
            ranked.push_back ({ keyIdToString (candidate->key), candidate->getScore() });

        return ranked;
    }

    inline Outcome query (pROSiLIf& engine, int templateIndex)
    {
        pROSiLResultIf holder;
        engine.getResult (holder, templateIndex);

        Outcome outcome;
        outcome.createCode = 0;
        outcome.tuning = holder.getTuningFrequency();
        outcome.keys = toRanked (holder);
        return outcome;
    }

    /** Feeds the channels to the engine in blocks of blockSize frames, as a host would. */
    inline void feed (pROSiLIf& engine, std::vector<std::vector<float>>& channels, int blockSize)
    {
        /* The frame count comes from channel 0 and is used for every channel. */
        const int total = (int) channels[0].size();
        std::vector<float*> pointers (channels.size());

        for (int start = 0; start < total; start += blockSize)
        {
            /* The last block may be short: 352800 frames in blocks of 4096 end with 86 full blocks
               and one of 544. */
            const int n = std::min (blockSize, total - start);

            for (size_t c = 0; c < channels.size(); ++c)
                pointers[c] = channels[c].data() + start;

            engine.process (pointers.data(), n);
        }
    }

    /** A new engine for the audio, fed in blocks, then asked for templateIndex. */
    inline Outcome analyse (std::vector<std::vector<float>> channels, float sampleRate, int blockSize, int templateIndex = 1)
    {
        Outcome outcome;
        pROSiLIf* engine = nullptr;
        /* The create code is kept even on failure; with no engine the outcome comes back with no
           keys and tuning 0. */
        outcome.createCode = pROSiLIf::create (engine, sampleRate, (int) channels.size());

        if (engine == nullptr)
            return outcome;

        feed (*engine, channels, blockSize);
        const auto queried = query (*engine, templateIndex);
        outcome.tuning = queried.tuning;
        outcome.keys = queried.keys;
        pROSiLIf::destroy (engine);
        return outcome;
    }
}
