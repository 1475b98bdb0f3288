/*
 * Google Test checks of the analysis engine through its public interface, and of the
 * ChromaAccumulator and Downmix pieces on their own. Interface tests pin down the result codes of
 * create, process and getResult, the fixed no-audio answer and how a result holder behaves.
 * Analysis tests feed synthetic chords and sines and compare key rankings and tuning across
 * templates, sample rates, block sizes, processor levels, resets and bad samples. Pipeline tests
 * check frame counting and the silence gate, and that Downmix averages channels bit for bit.
 */
#include "analysis/dsp/Dispatch.h"
#include "analysis/engine/pROSiL.h"
#include "EngineTestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

using namespace EngineTestSignals;

namespace
{
    // Eight seconds gives 352800 frames at 44.1 kHz, enough to hold the bad-sample positions
    // 100000 and 200000 used below.
    constexpr double seconds = 8.0;

    // MIDI notes 60, 64, 67 and 57, 60, 64; each triad shares two notes with the key the triad
    // test expects in second place.
    std::vector<double> cMajorTriad()     { return { midiToHz (60), midiToHz (64), midiToHz (67) }; }
    std::vector<double> aMinorTriad()     { return { midiToHz (57), midiToHz (60), midiToHz (64) }; }

    std::vector<std::vector<float>> stereo (const std::vector<float>& mono)
    {
        return { mono, mono };
    }

    // The answer for no usable audio: tuning 440 Hz, the twelve minor keys first with equal scores
    // of 1/12, then the twelve major keys in tonic order with score 0, so the scores still sum to
    // 1.
    void expectNoAudioResult (const Outcome& outcome)
    {
        EXPECT_EQ (outcome.tuning, 440.0f);
        ASSERT_EQ (outcome.keys.size(), 24u);

        for (int i = 0; i < 12; ++i)
        {
            // The order of the equal minor keys is not fixed (their scores differ in the last bit).
            EXPECT_EQ (outcome.keys[(size_t) i].key.substr (outcome.keys[(size_t) i].key.size() - 3), "min");
            EXPECT_NEAR (outcome.keys[(size_t) i].score, 1.0f / 12.0f, 1.0e-5f);
            EXPECT_EQ (outcome.keys[(size_t) (12 + i)].key, keyTonicName (i) + ":maj");
            EXPECT_EQ (outcome.keys[(size_t) (12 + i)].score, 0.0f);
        }
    }

    // Compares tuning and every ranked key and score bit for bit.
    void expectSameOutcome (const Outcome& a, const Outcome& b)
    {
        EXPECT_EQ (a.tuning, b.tuning);
        ASSERT_EQ (a.keys.size(), b.keys.size());

        for (size_t i = 0; i < a.keys.size(); ++i)
        {
            EXPECT_EQ (a.keys[i].key, b.keys[i].key) << i;
            EXPECT_EQ (a.keys[i].score, b.keys[i].score) << i;
        }
    }

    // Lets unique_ptr release engines through the engine's own destroy call rather than delete.
    struct EngineDeleter
    {
        void operator() (pROSiLIf* engine) const    { pROSiLIf::destroy (engine); }
    };

    using EnginePtr = std::unique_ptr<pROSiLIf, EngineDeleter>;

    EnginePtr makeEngine (float sampleRate, int numChannels)
    {
        pROSiLIf* engine = nullptr;
        // A failed create is reported here, but the pointer is still wrapped, possibly null.
        EXPECT_EQ (pROSiLIf::create (engine, sampleRate, numChannels), 0);
        return EnginePtr (engine);
    }
}

//==============================================================================
TEST (EngineInterface, CreateResultCodes)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    struct Case { float sampleRate; int numChannels; int code; };

    // Accepted ranges as these cases set them: 1 to 64 channels and sample rates from 1000 Hz to 1
    // MHz; 999 Hz, 1e9 Hz, zero, negative, NaN and infinite rates give code 2.
    const Case cases[] = {
        { 44100.0f, 1, 0 }, { 44100.0f, 2, 0 }, { 48000.0f, 1, 0 }, { 48000.0f, 2, 0 },
        { 8000.0f, 2, 0 }, { 192000.0f, 6, 0 }, { 1000.0f, 64, 0 }, { 1000000.0f, 1, 0 },
        { 44100.0f, 0, 2 }, { 44100.0f, -1, 2 }, { 44100.0f, 65, 2 },
        { 0.0f, 2, 2 }, { -44100.0f, 2, 2 }, { nan, 2, 2 }, { inf, 2, 2 }, { 999.0f, 2, 2 }, { 1.0e9f, 2, 2 }, { 1.0e-3f, 2, 2 },
    };

    for (const auto& c : cases)
    {
        // Failing cases start from a non-null pointer that is never dereferenced, so the test can
        // see that create leaves its out-parameter untouched on failure.
        auto* const sentinel = reinterpret_cast<pROSiLIf*> (0x1);
        pROSiLIf* engine = c.code == 0 ? nullptr : sentinel;
        EXPECT_EQ (pROSiLIf::create (engine, c.sampleRate, c.numChannels), c.code) << c.sampleRate << " Hz, " << c.numChannels;

        if (c.code == 0)
        {
            ASSERT_NE (engine, nullptr);
            // 16384 is also the largest frame count process accepts, as ProcessResultCodes checks.
            EXPECT_EQ (engine->getMaximumNumberOfInputFrames(), 16384);
            pROSiLIf::destroy (engine);
            // destroy is expected to null the caller's pointer, and below to accept a null one.
            EXPECT_EQ (engine, nullptr);
        }
        else
        {
            EXPECT_EQ (engine, sentinel);   // left as it was
        }
    }

    pROSiLIf* none = nullptr;
    pROSiLIf::destroy (none);
    EXPECT_EQ (none, nullptr);
}

TEST (EngineInterface, ProcessResultCodes)
{
    auto engine = makeEngine (44100.0f, 2);
    // Buffers hold 16385 frames so the over-limit case still points at real memory.
    std::vector<float> left (16385, 0.1f), right (16385, -0.05f);
    float* channels[] = { left.data(), right.data() };
    float* withNull[] = { left.data(), nullptr };

    struct Case { float** channels; int numFrames; int code; };

    // A null channel array, a null channel, or a frame count outside 0 to 16384 gives 2, but a
    // null array with zero frames is accepted as an empty call.
    const Case cases[] = {
        { channels, 16384, 0 }, { channels, 0, 0 }, { channels, 1, 0 }, { channels, 16385, 2 }, { channels, -1, 2 },
        { nullptr, 512, 2 }, { withNull, 512, 2 }, { nullptr, 0, 0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (engine->process (c.channels, c.numFrames), c.code) << c.numFrames;
}

TEST (EngineInterface, NoAudioResult)
{
    auto engine = makeEngine (44100.0f, 2);

    for (int t = 0; t < 2; ++t)
    {
        SCOPED_TRACE (t);
        // Before any audio, both templates give the no-audio result.
        expectNoAudioResult (query (*engine, t));
    }
}

TEST (EngineInterface, ResultHolder)
{
    auto engine = makeEngine (44100.0f, 1);
    auto audio = std::vector<std::vector<float>> { makeChord (cMajorTriad(), 44100.0, 3.0, 0.2f, 6) };
    feed (*engine, audio, 4096);

    pROSiLResultIf holder;
    // A default holder reports no result, tuning 0 and no keys.
    EXPECT_FALSE (holder.hasResult());
    EXPECT_EQ (holder.getTuningFrequency(), 0.0f);
    EXPECT_TRUE (holder.getKeys().empty());

    int status = -1;
    engine->getResult (holder, 1, &status);
    EXPECT_EQ (status, 0);
    ASSERT_TRUE (holder.hasResult());
    const float tuning = holder.getTuningFrequency();
    const auto ranked = toRanked (holder);

    // An invalid template leaves the holder as it was.
    for (int bad : { -1, 2, 100 })
    {
        // Template indices -1, 2 and 100 give status 2, so only 0 and 1 are valid.
        engine->getResult (holder, bad, &status);
        EXPECT_EQ (status, 2);
        EXPECT_EQ (holder.getTuningFrequency(), tuning);
        EXPECT_EQ (toRanked (holder)[0].key, ranked[0].key);
    }

    // Asking again into a full holder replaces its result (the old one is released, as the
    // sanitizer build checks); the analysis itself is unchanged.
    engine->getResult (holder, 1);
    EXPECT_EQ (holder.getTuningFrequency(), tuning);

    auto first = holder.getKeys();
    auto second = holder.getKeys();
    ASSERT_EQ (first.size(), 24u);
    ASSERT_EQ (second.size(), 24u);
    // Each getKeys call returns new candidate objects with their own key objects, so clearing one
    // copy leaves the other copy and the holder readable.
    EXPECT_NE (first[0].get(), second[0].get());
    EXPECT_NE (first[0]->key.get(), second[0]->key.get());
    first.clear();
    EXPECT_EQ (keyIdToString (second[0]->key), ranked[0].key);
    EXPECT_EQ (toRanked (holder)[0].key, ranked[0].key);
}

//==============================================================================
TEST (EngineAnalysis, MajorAndMinorTriads)
{
    struct Case { std::vector<double> notes; const char* first; const char* second; };

    // For template 1 the second place is checked too: E:min after C:maj, and C:maj after A:min;
    // template 0 is checked only on its top key and a score above 0.5.
    for (const auto& c : { Case { cMajorTriad(), "C:maj", "E:min" }, Case { aMinorTriad(), "A:min", "C:maj" } })
    {
        for (int t = 0; t < 2; ++t)
        {
            SCOPED_TRACE (std::string (c.first) + " template " + std::to_string (t));
            const auto outcome = analyse (stereo (makeChord (c.notes, 44100.0, seconds, 0.2f, 6)), 44100.0f, 4096, t);
            ASSERT_EQ (outcome.keys.size(), 24u);
            EXPECT_EQ (outcome.keys[0].key, c.first);
            EXPECT_GT (outcome.keys[0].score, 0.5f);

            if (t == 1)
            {
                EXPECT_EQ (outcome.keys[1].key, c.second);
            }

            EXPECT_NEAR (outcome.tuning, 440.0f, 0.5f);
        }
    }
}

TEST (EngineAnalysis, TuningOfDetunedSines)
{
    for (double frequency : { 432.0, 446.0, 440.0 })
    {
        SCOPED_TRACE (frequency);
        // One pure sine per frequency: the tuning must land within 1.5 Hz of it and the top key
        // must have A as its tonic.
        const auto outcome = analyse (stereo (makeChord ({ frequency }, 44100.0, seconds, 0.3f, 1)), 44100.0f, 4096);
        EXPECT_NEAR (outcome.tuning, frequency, 1.5);
        EXPECT_EQ (outcome.keys[0].key.substr (0, 2), "A:");
    }
}

TEST (EngineAnalysis, SampleRateDoesNotChangeTheResult)
{
    const auto at44 = analyse (stereo (makeChord ({ 432.0 }, 44100.0, seconds, 0.3f, 1)), 44100.0f, 4096);
    const auto at48 = analyse (stereo (makeChord ({ 432.0 }, 48000.0, seconds, 0.3f, 1)), 48000.0f, 4096);
    // The same 432 Hz tone at two sample rates must give tunings within 0.01 Hz of each other and
    // the same top three keys.
    EXPECT_NEAR (at44.tuning, at48.tuning, 0.01f);

    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ (at44.keys[i].key, at48.keys[i].key);
}

TEST (EngineAnalysis, BlockSizeDoesNotChangeTheResult)
{
    const auto audio = stereo (makeChord (cMajorTriad(), 44100.0, seconds, 0.2f, 6));
    const auto reference = analyse (audio, 44100.0f, 4096);

    // Sizes below and above the reference 4096 must give bit-identical results; they include the
    // largest allowed block and sizes that leave a short last block.
    for (int blockSize : { 512, 16384, 1000, 4095 })
    {
        SCOPED_TRACE (blockSize);
        expectSameOutcome (analyse (audio, 44100.0f, blockSize), reference);
    }

    // Hosts also send empty and tiny blocks, the first ones included.
    auto engine = makeEngine (44100.0f, 2);
    auto channels = audio;
    // Cycling through this pattern gives blocks of 0 to 16384 frames; each block is cut to the
    // frames that remain, and the loop ends once all frames are sent.
    const int pattern[] = { 0, 1, 7, 0, 13, 2, 1, 300, 16384, 5, 64, 3000 };
    int position = 0;

    for (int i = 0; position < (int) channels[0].size(); ++i)
    {
        const int n = std::min (pattern[i % 12], (int) channels[0].size() - position);
        float* pointers[] = { channels[0].data() + position, channels[1].data() + position };
        EXPECT_EQ (engine->process (pointers, n), 0);
        position += n;
    }

    expectSameOutcome (query (*engine, 1), reference);
}

// Levels may break exact ties between bins differently, so they agree closely, not bit for bit.
TEST (EngineAnalysis, ProcessorLevelsAgree)
{
    const auto audio = stereo (makeChord (aMinorTriad(), 44100.0, seconds, 0.2f, 6));
    Outcome plain;
    {
        // The braces bound the level object's lifetime, so only this analysis is made under level
        // 0; the next one runs at whatever level is otherwise in force.
        TvlfScopedCpuLevel level (0);
        plain = analyse (audio, 44100.0f, 4096);
    }

    const auto best = analyse (audio, 44100.0f, 4096);
    // The tolerances are 0.01 Hz for tuning and 1e-3 for each of the top three scores.
    EXPECT_NEAR (plain.tuning, best.tuning, 0.01f);

    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ (plain.keys[i].key, best.keys[i].key);
        EXPECT_NEAR (plain.keys[i].score, best.keys[i].score, 1.0e-3f);
    }
}

TEST (EngineAnalysis, SilenceGivesTheNoAudioResult)
{
    const auto tone = makeChord ({ 440.0 }, 44100.0, seconds, 0.5f, 3);
    std::vector<float> inverted (tone);

    for (auto& x : inverted)
        x = -x;

    // RMS of about 1.4e-5, below the gate of 2^-15.
    const auto quiet = makeChord ({ 440.0 }, 44100.0, seconds, 2.0e-5f, 1);

    struct Case { const char* name; std::vector<std::vector<float>> audio; };

    const Case cases[] = {
        { "silence", stereo (std::vector<float> ((size_t) (seconds * 44100.0), 0.0f)) },
        { "x and -x", { tone, inverted } },
        { "below the gate", stereo (quiet) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        for (int t = 0; t < 2; ++t)
            expectNoAudioResult (analyse (c.audio, 44100.0f, 4096, t));
    }
}

TEST (EngineAnalysis, ResetReproducesAFreshEngine)
{
    auto audio = stereo (makeChord (aMinorTriad(), 44100.0, seconds, 0.2f, 6));
    // A different four-second chord fills the engine before the reset; the checks below show
    // whether it leaves any trace.
    auto other = stereo (makeChord ({ 466.16, 587.33, 698.46 }, 44100.0, 4.0, 0.2f, 6));

    auto engine = makeEngine (44100.0f, 2);
    feed (*engine, other, 4096);
    // Right after reset, both templates must return the no-audio answer.
    engine->reset();

    for (int t = 0; t < 2; ++t)
        expectNoAudioResult (query (*engine, t));

    // The sample stream continues through a reset (less than one frame of the old audio is
    // still buffered), so the answer matches a fresh engine's closely rather than bit for bit.
    feed (*engine, audio, 4096);
    auto fresh = makeEngine (44100.0f, 2);
    feed (*fresh, audio, 4096);

    for (int t = 0; t < 2; ++t)
    {
        const auto afterReset = query (*engine, t);
        const auto fromFresh = query (*fresh, t);
        EXPECT_NEAR (afterReset.tuning, fromFresh.tuning, 0.05f);

        for (size_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ (afterReset.keys[i].key, fromFresh.keys[i].key);
            EXPECT_NEAR (afterReset.keys[i].score, fromFresh.keys[i].score, 0.02f);
        }
    }

    // The reset engine must still rank A minor first with template 1.
    EXPECT_EQ (query (*engine, 1).keys[0].key, "A:min");
}

TEST (EngineAnalysis, RepeatedQueriesAreEqual)
{
    auto engine = makeEngine (48000.0f, 2);
    auto audio = stereo (makeChord (cMajorTriad(), 48000.0, 3.0, 0.2f, 6));
    feed (*engine, audio, 2048);
    // Querying twice must not change the engine's result.
    expectSameOutcome (query (*engine, 0), query (*engine, 0));
    expectSameOutcome (query (*engine, 1), query (*engine, 1));
}

// One bad sample must neither crash the engine nor change its answer.
TEST (EngineAnalysis, NonFiniteAndHugeSamples)
{
    const auto clean = stereo (makeChord ({ 440.0 }, 44100.0, seconds, 0.3f, 4));
    const auto reference = analyse (clean, 44100.0f, 4096);

    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity(), 1.0e30f };

    for (float value : bad)
    {
        SCOPED_TRACE (value);
        auto audio = clean;
        // One bad sample per channel, at frames 100000 and 200000, both inside the 352800-frame
        // signal.
        audio[0][100000] = value;
        audio[1][200000] = value;
        const auto outcome = analyse (audio, 44100.0f, 4096);

        ASSERT_TRUE (std::isfinite (outcome.tuning));
        // A clamped 1e30 is still a loud click; a non-finite sample is dropped altogether.
        EXPECT_NEAR (outcome.tuning, reference.tuning, std::isfinite (value) ? 0.5f : 0.01f);

        float total = 0.0f;

        for (const auto& k : outcome.keys)
        {
            ASSERT_TRUE (std::isfinite (k.score));
            total += k.score;
        }

        // Scores must stay finite and still sum to 1 within 1e-5.
        EXPECT_NEAR (total, 1.0f, 1.0e-5f);

        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ (outcome.keys[i].key, reference.keys[i].key);
    }
}

//==============================================================================
TEST (EnginePipeline, BlockAndFrameCounts)
{
    // The maximum frame counts the accumulator reports for a 16384-frame input at two sample
    // rates.
    EXPECT_EQ (ChromaAccumulator (44100.0f, 16384).getMaximumNumberOfOutputFrames(), 4352);
    EXPECT_EQ (ChromaAccumulator (48000.0f, 16384).getMaximumNumberOfOutputFrames(), 4019);

    // 16384 frames at 44.1 kHz give 4089 and then 4096 samples at 11025 Hz: with 2048 zeros
    // first, frames start every 512 samples while 4096 are there.
    ChromaAccumulator accumulator (44100.0f, 16384);
    Vector<float> block (16384);

    for (int i = 0; i < block.size; ++i)
        block[i] = 0.1f * (float) std::sin (i * 0.05);

    accumulator.process (Vector<float>::Section (block.data, block.size));
    // With the numbers above: 1 + (2048 + 4089 − 4096) / 512 = 1 + 2041 / 512 = 4 frames in
    // integer division.
    EXPECT_EQ (accumulator.getNumFramesSeen(), 1 + (2048 + 4089 - 4096) / 512);
    const int afterFirst = accumulator.getNumFramesSeen();
    accumulator.process (Vector<float>::Section (block.data, block.size));
    // The second block brings 4096 more samples, and 4096 / 512 = 8 more frames.
    EXPECT_EQ (accumulator.getNumFramesSeen() - afterFirst, 8);
}

TEST (EnginePipeline, SilenceGateAtTheThreshold)
{
    ChromaAccumulator accumulator (44100.0f, 16384);
    const float threshold = std::pow (2.0f, -15.0f);

    // A square wave of amplitude a has an RMS of exactly a.
    Vector<float> frame (4096);

    for (int i = 0; i < frame.size; ++i)
        frame[i] = (i / 7) % 2 == 0 ? threshold : -threshold;

    accumulator.analyseFrame (frame);
    // A frame exactly at the threshold is analysed.
    EXPECT_EQ (accumulator.getNumAnalysedFrames(), 1);

    for (auto& x : frame)
        x = std::nextafter (std::fabs (x), 0.0f) * (x < 0.0f ? -1.0f : 1.0f);

    accumulator.analyseFrame (frame);
    EXPECT_EQ (accumulator.getNumAnalysedFrames(), 1);

    // Frames clearly away from the threshold and frames within a rounding margin of it are gated
    // alike (the first are decided by a quick sum, the others by vecRms itself).
    struct Case { float factor; bool analysed; };

    // The generic level and the best available level must gate alike.
    for (int level : { tvlfLevelGeneric, tvlfGetBestCpuLevel() })
    {
        TvlfScopedCpuLevel scoped (level);

        // The factors scale the RMS: from 1.00001 upward frames are analysed, and from 0.99999
        // downward they are gated.
        for (const auto& c : { Case { 1.01f, true }, Case { 1.002f, true }, Case { 1.0002f, true }, Case { 1.00001f, true },
                               Case { 0.99999f, false }, Case { 0.9998f, false }, Case { 0.998f, false }, Case { 0.5f, false } })
        {
            for (int i = 0; i < frame.size; ++i)
                frame[i] = ((i / 7) % 2 == 0 ? threshold : -threshold) * c.factor;

            const int before = accumulator.getNumAnalysedFrames();
            accumulator.analyseFrame (frame);
            EXPECT_EQ (accumulator.getNumAnalysedFrames() - before, c.analysed ? 1 : 0) << "level " << level << ", RMS × " << c.factor;
        }
    }
}

TEST (EnginePipeline, DownmixIsTheMeanOfSaneSamples)
{
    const Downmix downmix (2);
    float left[] = { 1.0f, 0.5f, std::numeric_limits<float>::quiet_NaN(), 1.0e30f, -1.0e30f, 3.0e38f, -std::numeric_limits<float>::infinity() };
    float right[] = { -1.0f, 0.25f, 0.5f, 0.0f, 0.0f, 3.0e38f, 0.5f };
    float* channels[] = { left, right };
    float out[7] = {};
    downmix.process (channels, 7, out);

    // Worked means: (1 − 1) / 2 = 0 and (0.5 + 0.25) / 2 = 0.375.
    EXPECT_EQ (out[0], 0.0f);
    EXPECT_EQ (out[1], 0.375f);
    EXPECT_EQ (out[2], 0.25f);      // a bad sample counts as 0
    // These values imply sample magnitudes are limited to 1e6: 1e30 with 0 averages to 5e5, and
    // two limited 3e38 samples average to 1e6.
    EXPECT_EQ (out[3], 5.0e5f);
    EXPECT_EQ (out[4], -5.0e5f);
    EXPECT_EQ (out[5], 1.0e6f);     // the sum overflowed, the samples did not
    EXPECT_EQ (out[6], 0.25f);

    // A Downmix of zero channels is rejected at construction with std::invalid_argument.
    EXPECT_THROW (Downmix (0), std::invalid_argument);
}

// One, two and several channels, long enough for the vector loops and their tails, with a bad
// sample late in the block: every frame has the bits of zeroing, adding each channel in order and
// scaling by 1 / channels.
TEST (EnginePipeline, DownmixSumsChannelsInOrder)
{
    std::mt19937 random (4);
    std::uniform_real_distribution<float> values (-1.0f, 1.0f);
    constexpr int numFrames = 1031;

    for (int numChannels : { 1, 2, 3, 5 })
    {
        std::vector<std::vector<float>> samples ((size_t) numChannels, std::vector<float> (numFrames));
        std::vector<float*> channels;

        for (auto& channel : samples)
        {
            for (auto& v : channel)
                v = values (random) * std::exp2 (values (random) * 10.0f);

            channels.push_back (channel.data());
        }

        // A single infinite sample in channel 0 at frame 1000, late in the 1031-frame block; it
        // must count as 0.
        samples[0][1000] = std::numeric_limits<float>::infinity();

        std::vector<float> out (numFrames);
        Downmix (numChannels).process (channels.data(), numFrames, out.data());

        for (int i = 0; i < numFrames; ++i)
        {
            float sum = 0.0f;

            for (int c = 0; c < numChannels; ++c)
                sum += i == 1000 && c == 0 ? 0.0f : samples[(size_t) c][(size_t) i];

            // The frame with the bad sample is mixed again from sanitised samples.
            const float expected = i == 1000 ? sum / (float) numChannels : sum * (1.0f / (float) numChannels);
            ASSERT_EQ (out[(size_t) i], expected) << numChannels << " channels, frame " << i;
        }
    }
}
