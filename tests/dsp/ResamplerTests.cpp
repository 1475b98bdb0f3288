/*
 * Tests the resampler built through CResampleBase::create: argument checks, per-block output
 * counts, filter gain, bit-identical output for any block partition, prepared versus scalar
 * conversion, reset, multichannel, the 16-bit kind, refused blocks and a failing allocation.
 * makeResampler gives an owning pointer released through destroy. convert feeds a mono stream
 * block by block through the static process, checking each count against getOutputLength asked
 * just before. Resamplers keep state between calls, so blocks must go in stream order. Partition
 * tests make the first block exactly getHistoryFrames long.
 */
#include "analysis/dsp/Dispatch.h"
#include "analysis/dsp/Resampler.h"
#include "analysis/dsp/Status.h"

#include "DspTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

using dspTest::levelName;
using dspTest::randomFloats;
using dspTest::supportedLevels;

namespace
{
struct ResamplerDeleter
{
    // Releases through destroy, so the unique_ptr never deletes the object itself.
    void operator() (CResampleBase* r) const { CResampleBase::destroy (r); }
};

using ResamplerPtr = std::unique_ptr<CResampleBase, ResamplerDeleter>;

// Defaults are the float kind (type 0), capacity 16384 frames, mono and filter length 6. A failed
// create is recorded by EXPECT but still returns the pointer, possibly null.
ResamplerPtr makeResampler (int type = 0, int maxFrames = 16384, int channels = 1, int filterLength = 6)
{
    CResampleBase* r = nullptr;
    EXPECT_EQ (CResampleBase::create (r, filterLength, maxFrames, channels, type, true), 0);
    return ResamplerPtr (r);
}

/** Converts a mono stream block by block and returns the concatenated output. */
std::vector<float> convert (CResampleBase& resampler, const std::vector<float>& in, const std::vector<int>& blocks,
                            float inRate, float outRate, std::vector<int>* counts = nullptr)
{
    // 40000 floats must hold one block's output; the largest blocks here are 16384 input frames.
    std::vector<float> out, scratch (40000);
    size_t position = 0;

    for (int n : blocks)
    {
        // Asked before process, because process moves the stream on and the prediction is meant
        // for this block.
        const int predicted = resampler.getOutputLength (n, inRate, outRate);
        const int produced = CResampleBase::process (&resampler, in.data() + position, scratch.data(), inRate, outRate, 1, n);
        EXPECT_EQ (produced, predicted) << "block of " << n << " at " << position;
        out.insert (out.end(), scratch.begin(), scratch.begin() + produced);

        if (counts != nullptr)
            counts->push_back (produced);

        // Advances by input frames; this is right only for one channel.
        position += (size_t) n;
    }

    return out;
}

std::vector<int> evenBlocks (int total, int size)
{
    // The remainder is dropped: evenBlocks (100000, 16384) gives six blocks and leaves out 1696
    // frames.
    return std::vector<int> ((size_t) (total / size), size);
}

std::vector<float> sine (int n, double frequency, double rate, double amplitude = 1.0)
{
    std::vector<float> x ((size_t) n);

    for (int i = 0; i < n; ++i)
        x[(size_t) i] = (float) (amplitude * std::sin (2.0 * M_PI * frequency * i / rate));

    return x;
}

/** Amplitude of the component at frequency in y (least squares over a whole number of samples). */
double amplitudeAt (const std::vector<float>& y, size_t from, size_t to, double frequency, double rate)
{
    // Fits y ≈ a·sin + b·cos by least squares. The sums form the 2×2 normal equations, solved
    // below by Cramer's rule, and hypot turns a and b into an amplitude that does not depend on
    // phase.
    double ss = 0.0, sc = 0.0, cc = 0.0, ys = 0.0, yc = 0.0;

    for (size_t i = from; i < to; ++i)
    {
        const double s = std::sin (2.0 * M_PI * frequency * (double) i / rate);
        const double c = std::cos (2.0 * M_PI * frequency * (double) i / rate);
        ss += s * s;
        sc += s * c;
        cc += c * c;
        ys += y[i] * s;
        yc += y[i] * c;
    }

    const double det = ss * cc - sc * sc;
    const double a = (ys * cc - yc * sc) / det;
    const double b = (yc * ss - ys * sc) / det;
    return std::hypot (a, b);
}
} // namespace

TEST (Resampler, CreateValidatesFilterLengthAndType)
{
    // Filter lengths 1 to 120 and types 0 and 1 are accepted; anything outside either range gives
    // tvlfStatusInvalidArgument.
    const struct { int filterLength, type, status; } cases[] = {
        { 0, 0, tvlfStatusInvalidArgument }, { 121, 0, tvlfStatusInvalidArgument }, { -1, 0, tvlfStatusInvalidArgument },
        { 1, 0, 0 }, { 120, 0, 0 }, { 6, 1, 0 }, { 6, 2, tvlfStatusInvalidArgument }, { 6, -1, tvlfStatusInvalidArgument },
    };

    int marker = 0;

    for (const auto& c : cases)
    {
        // r starts as a non-null address, so the check below shows a failed create writes null
        // rather than leaving the old value.
        auto* r = reinterpret_cast<CResampleBase*> (&marker);   // must come back null on failure
        EXPECT_EQ (CResampleBase::create (r, c.filterLength, 4096, 1, c.type, false), c.status) << c.filterLength << ", type " << c.type;

        if (c.status == 0)
        {
            ASSERT_NE (r, nullptr);
            // Type 1 must give a CResampleInt and type 0 must not.
            EXPECT_EQ (dynamic_cast<CResampleInt*> (r) != nullptr, c.type == 1);
            EXPECT_EQ (CResampleBase::destroy (r), 0);
        }

        // On success destroy must also reset the caller's pointer to null.
        EXPECT_EQ (r, nullptr);
    }

    // With a null resampler, destroy returns 0 and process returns 0 frames.
    CResampleBase* none = nullptr;
    EXPECT_EQ (CResampleBase::destroy (none), 0);
    float sample = 0.0f;
    EXPECT_EQ (CResampleBase::process (none, &sample, &sample, 44100.0f, 11025.0f, 1, 1), 0);
}

TEST (Resampler, OutputCountsForTheEngineRates)
{
    // At 44100, steady 4096-frame blocks give 4096 / 4 = 1024 outputs and the first gives 7 fewer.
    // At 48000, 4096 × 11025 / 48000 = 940.8, so later blocks give 940 or 941. A history of 0 in
    // the table skips that check.
    const struct { float inRate; int first; int minLater; int maxLater; int history; } cases[] = {
        { 44100.0f, 1017, 1024, 1024, 29 },
        { 48000.0f, 934, 940, 941, 33 },
        { 96000.0f, 464, 470, 471, 0 },
    };

    for (const auto& c : cases)
    {
        auto resampler = makeResampler();

        if (c.history > 0)
        {
            EXPECT_EQ (resampler->getHistoryFrames (c.inRate, 11025.0f), c.history);
        }

        std::vector<int> counts;
        convert (*resampler, std::vector<float> (4096 * 40, 0.0f), evenBlocks (4096 * 40, 4096), c.inRate, 11025.0f, &counts);
        EXPECT_EQ (counts[0], c.first) << c.inRate;

        long long total = 0;

        for (size_t i = 1; i < counts.size(); ++i)
        {
            EXPECT_GE (counts[i], c.minLater) << c.inRate << ", block " << i;
            EXPECT_LE (counts[i], c.maxLater) << c.inRate << ", block " << i;
            total += counts[i];
        }

        // Over many blocks the count follows the rate ratio.
        EXPECT_NEAR ((double) total, 39.0 * 4096 * 11025.0 / c.inRate, 2.0) << c.inRate;
    }

    auto large = makeResampler();
    std::vector<int> counts;
    convert (*large, std::vector<float> (16384 * 3, 0.0f), evenBlocks (16384 * 3, 16384), 44100.0f, 11025.0f, &counts);
    // With 16384-frame blocks the first is again 7 short of 4096.
    EXPECT_EQ (counts, (std::vector<int> { 4089, 4096, 4096 }));
}

TEST (Resampler, OutputCountsFollowTheRoundingRuleAtEveryLength)
{
    // When downsampling, a run of n input frames gives the first count k from 1 whose rounded
    // position lrintf (k × (1 / factor) × 100) reaches 100 × n, as a literal search finds it.
    const auto literalCount = [] (int n, float factor)
    {
        // At 44100, dt is 4, so the loop stops at the first k with 400k ≥ 100n, i.e. k = ceil(n /
        // 4); n = 5 gives 2.
        const float dt = 1.0f / factor;
        int k = 0;

        do
            ++k;
        while (std::lrintf ((float) k * dt * 100.0f) < 100L * n);

        return k;
    };

    for (float inRate : { 48000.0f, 96000.0f, 44100.0f, 32000.0f, 192000.0f, 11026.0f, 22050.0f })
    {
        // A capacity of 1 << 20 frames lets the longest run, near 70000 frames plus history, fit.
        auto resampler = makeResampler (0, 1 << 20);
        const int history = resampler->getHistoryFrames (inRate, 11025.0f);
        const float factor = 11025.0f / inRate;

        // n steps by 1 up to 3000, then by 97. History frames are added in front, because they
        // yield no output of their own.
        for (int n = 1; n < 70000; n += (n < 3000 ? 1 : 97))
            ASSERT_EQ (resampler->getOutputLength (n + history, inRate, 11025.0f), literalCount (n, factor)) << inRate << ", " << n;

        // Exactly the history frames yield zero outputs.
        EXPECT_EQ (resampler->getOutputLength (history, inRate, 11025.0f), 0) << inRate;
    }
}

TEST (Resampler, DcSettlesAtTheGain)
{
    for (int level : supportedLevels())
    {
        const TvlfScopedCpuLevel selected (level);
        auto resampler = makeResampler();
        // One second of constant 1.0 at 44100 in ten blocks; every output except 100 at each end
        // must be within 0.0005 of 0.99.
        const auto out = convert (*resampler, std::vector<float> (44100, 1.0f), evenBlocks (44100, 4410), 44100.0f, 11025.0f);

        for (size_t i = 100; i < out.size() - 100; ++i)
            ASSERT_NEAR (out[i], 0.99f, 0.0005f) << i << ", " << levelName (level);
    }
}

TEST (Resampler, PassBandGainAndStopBandAttenuation)
{
    const struct { float inRate; double frequency; double minGain; double maxGain; } cases[] = {
        { 44100.0f, 100.0, 0.98, 1.0 },
        { 44100.0f, 440.0, 0.98, 1.0 },
        { 44100.0f, 1000.0, 0.98, 1.0 },
        { 44100.0f, 3000.0, 0.97, 1.0 },
        { 48000.0f, 440.0, 0.98, 1.0 },
        { 48000.0f, 2000.0, 0.98, 1.0 },
        { 44100.0f, 7000.0, 0.0, 0.01 },    // at least 40 dB down, folded to 4025 Hz
        { 44100.0f, 9000.0, 0.0, 0.0032 },  // 50 dB
        { 48000.0f, 12000.0, 0.0, 0.0032 },
    };

    for (const auto& c : cases)
    {
        // One second of input at each rate.
        const int n = (int) c.inRate;
        auto resampler = makeResampler();
        const auto out = convert (*resampler, sine (n, c.frequency, c.inRate), evenBlocks (n, 4096), c.inRate, 11025.0f);

        // An alias lands at |f - k x 11025|; measure there.
        double folded = std::fmod (c.frequency, 11025.0);
        // 7000 Hz from 44100 folds to 11025 − 7000 = 4025 Hz, and 12000 Hz folds to 975 Hz.
        folded = std::min (folded, 11025.0 - folded);

        // Skips 200 outputs at each end, where the filter has not settled.
        const double gain = amplitudeAt (out, 200, out.size() - 200, folded, 11025.0);
        EXPECT_GE (gain, c.minGain) << c.frequency << " Hz from " << c.inRate;
        EXPECT_LE (gain, c.maxGain) << c.frequency << " Hz from " << c.inRate;
    }
}

TEST (Resampler, AnyPartitionWithALargeEnoughFirstBlockGivesTheSameBits)
{
    for (float inRate : { 44100.0f, 48000.0f, 32000.0f, 22050.0f, 88200.0f, 96000.0f, 192000.0f, 8000.0f })
    {
        const int length = 100000;
        const auto in = randomFloats (length, -1.0f, 1.0f, 21);

        auto whole = makeResampler();
        std::vector<int> wholeBlocks = evenBlocks (length, 16384);
        // Adds the remainder, so the reference covers all 100000 frames.
        wholeBlocks.push_back (length % 16384);
        const auto expected = convert (*whole, in, wholeBlocks, inRate, 11025.0f);

        std::mt19937 engine (31);

        for (int maxBlock : { 40, 700, 16384 })
        {
            // Zero-length blocks are drawn too, so empty calls must leave the stream unchanged.
            std::uniform_int_distribution<int> sizes (0, maxBlock);
            const int history = whole->getHistoryFrames (inRate, 11025.0f);
            std::vector<int> blocks { history };   // the first block covers the history
            int total = history;

            while (total < length)
            {
                // The last block is cut so the blocks add up to exactly length.
                const int n = std::min (sizes (engine), length - total);
                blocks.push_back (n);
                total += n;
            }

            auto split = makeResampler();
            const auto out = convert (*split, in, blocks, inRate, 11025.0f);
            // The streams end at different points inside the last block, so their lengths may differ
            // by the last frame.
            ASSERT_LE (std::max (out.size(), expected.size()) - std::min (out.size(), expected.size()), 1u);
            const size_t common = std::min (out.size(), expected.size());
            const auto mismatch = std::mismatch (out.begin(), out.begin() + (std::ptrdiff_t) common, expected.begin());
            // The mismatch must lie at the end of the common prefix, i.e. nowhere inside it.
            ASSERT_EQ (mismatch.first - out.begin(), (std::ptrdiff_t) common) << inRate << ", blocks up to " << maxBlock;
        }
    }
}

TEST (Resampler, PreparedConversionsGiveTheBitsOfTheScalarLoopAtEveryLevel)
{
    // A prepared resampler converts with the level kernel over its per-phase table; an unprepared
    // one runs the scalar loop. Both streams are cut into the same ragged blocks, and the input
    // holds a full-scale stretch, silence and a step.
    struct Conversion { float inRate, outRate; };
    const int length = 60000;
    auto in = randomFloats (length, -1.0f, 1.0f, 43);
    // Silence at frames 20000–20999 and a run of 1.0 at 30000–30999; the conversions include
    // upsampling from 8000 and 44100 to 48000.
    std::fill (in.begin() + 20000, in.begin() + 21000, 0.0f);
    std::fill (in.begin() + 30000, in.begin() + 31000, 1.0f);

    for (const Conversion c : { Conversion { 48000.0f, 11025.0f }, Conversion { 96000.0f, 11025.0f }, Conversion { 32000.0f, 11025.0f },
                                Conversion { 88200.0f, 11025.0f }, Conversion { 8000.0f, 11025.0f }, Conversion { 44100.0f, 48000.0f } })
    {
        auto reference = makeResampler();
        // The first block is the history; later blocks of 0 to 4999 frames come from a fixed seed,
        // so every level sees the same partition.
        std::vector<int> blocks { reference->getHistoryFrames (c.inRate, c.outRate) };
        std::mt19937 random (3);

        for (int total = blocks[0]; total < length;)
        {
            blocks.push_back (std::min ((int) (random() % 5000), length - total));
            total += blocks.back();
        }

        std::vector<int> expectedCounts;
        const auto expected = convert (*reference, in, blocks, c.inRate, c.outRate, &expectedCounts);

        for (int level : supportedLevels())
        {
            TvlfScopedCpuLevel scoped (level);
            auto prepared = makeResampler();
            // prepare takes the same rates the stream then uses and returns 0.
            EXPECT_EQ (prepared->prepare (c.inRate, c.outRate), 0);
            std::vector<int> counts;
            const auto out = convert (*prepared, in, blocks, c.inRate, c.outRate, &counts);
            EXPECT_EQ (counts, expectedCounts);
            ASSERT_EQ (out.size(), expected.size());
            // memcmp compares the outputs bit for bit, so +0 and −0 count as different.
            ASSERT_TRUE (std::memcmp (out.data(), expected.data(), sizeof (float) * out.size()) == 0)
                << c.inRate << " to " << c.outRate << ", " << levelName (level);
        }
    }
}

TEST (Resampler, ResetStartsAStreamLikeANewResampler)
{
    const auto in = randomFloats (30000, -1.0f, 1.0f, 41);
    const auto blocks = evenBlocks (30000, 3000);

    auto fresh = makeResampler();
    const auto expected = convert (*fresh, in, blocks, 48000.0f, 11025.0f);

    auto reused = makeResampler();
    // Leaves reused holding state from another rate and another input before the resets.
    convert (*reused, randomFloats (30000, -1.0f, 1.0f, 42), blocks, 44100.0f, 11025.0f);

    // Many streams in a row: every reset brings back the same starting state.
    for (int i = 0; i < 600; ++i)
    {
        // 600 resets, each followed by a 100-frame call whose output is ignored.
        EXPECT_EQ (reused->reset(), 0);
        std::vector<float> out (2000);
        CResampleBase::process (reused.get(), in.data(), out.data(), 44100.0f, 11025.0f, 1, 100);
    }

    EXPECT_EQ (reused->reset(), 0);
    EXPECT_TRUE (convert (*reused, in, blocks, 48000.0f, 11025.0f) == expected);

    // Another whole-number ratio after 44100 Hz: nothing of the earlier phase may carry over.
    auto freshDouble = makeResampler();
    const auto expectedDouble = convert (*freshDouble, in, blocks, 88200.0f, 11025.0f);
    EXPECT_EQ (reused->reset(), 0);
    // A full 44100 stream runs between two resets, so the 88200 stream can only match the fresh
    // one if reset clears everything that stream left.
    convert (*reused, in, blocks, 44100.0f, 11025.0f);
    EXPECT_EQ (reused->reset(), 0);
    EXPECT_TRUE (convert (*reused, in, blocks, 88200.0f, 11025.0f) == expectedDouble);
}

TEST (Resampler, ChannelsAreConvertedIndependently)
{
    const int frames = 20000;
    const auto left = randomFloats (frames, -1.0f, 1.0f, 51);
    const auto right = sine (frames, 300.0, 44100.0);

    std::vector<float> interleaved ((size_t) (2 * frames));

    for (int i = 0; i < frames; ++i)
    {
        interleaved[(size_t) (2 * i)] = left[(size_t) i];
        interleaved[(size_t) (2 * i + 1)] = right[(size_t) i];
    }

    // Two interleaved channels with a capacity of 4096 frames.
    auto stereo = makeResampler (0, 4096, 2);
    std::vector<float> out;
    std::vector<float> scratch (4000);

    for (int position = 0; position < frames; position += 4000)
    {
        // process counts frames per channel, so 2 × n interleaved floats are kept; 4000 frames at
        // 4:1 fit well within 4000 floats.
        const int n = CResampleBase::process (stereo.get(), interleaved.data() + 2 * position, scratch.data(), 44100.0f, 11025.0f, 2, 4000);
        out.insert (out.end(), scratch.begin(), scratch.begin() + 2 * n);
    }

    for (const auto* mono : { &left, &right })
    {
        auto single = makeResampler (0, 4096, 1);
        const auto expected = convert (*single, *mono, evenBlocks (frames, 4000), 44100.0f, 11025.0f);
        // Each channel must match a mono resampler fed the same blocks, bit for bit.
        ASSERT_EQ (out.size(), 2 * expected.size());
        const size_t channel = mono == &left ? 0 : 1;

        for (size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ (out[2 * i + channel], expected[i]) << "channel " << channel << ", frame " << i;
    }
}

TEST (Resampler, UpsamplingKeepsTheSignal)
{
    auto resampler = makeResampler();
    const auto out = convert (*resampler, sine (11025, 440.0, 11025.0), evenBlocks (11025, 1225), 11025.0f, 44100.0f);
    // 11025 frames upsampled by 4 should give about 44100 − 56 outputs, within 8.
    EXPECT_NEAR ((double) out.size(), 44100.0 - 4.0 * 14, 8.0);
    EXPECT_NEAR (amplitudeAt (out, 400, out.size() - 400, 440.0, 44100.0), 0.99, 0.01);
}

TEST (Resampler, IntegerKindFollowsTheFloatKind)
{
    const int frames = 44100;
    const auto signal = sine (frames, 523.25, 44100.0, 0.9);
    std::vector<std::int16_t> in16 ((size_t) frames);

    // Quantises the 0.9-amplitude sine to 16 bits by scaling by 32767 and rounding.
    for (int i = 0; i < frames; ++i)
        in16[(size_t) i] = (std::int16_t) std::lrint (signal[(size_t) i] * 32767.0);

    auto intKind = makeResampler (1, 4096);
    auto floatKind = makeResampler (0, 4096);
    std::vector<std::int16_t> out16 (2000);
    std::vector<float> outFloat (2000);
    double worst = 0.0;

    // Only whole 4096-frame blocks run: 10 of them, leaving 3140 frames unused.
    for (int position = 0; position + 4096 <= frames; position += 4096)
    {
        std::vector<float> block (signal.begin() + position, signal.begin() + position + 4096);
        const int n = CResampleBase::process (intKind.get(), in16.data() + position, out16.data(), 44100.0f, 11025.0f, 1, 4096);
        // Both kinds must report the same count for each block.
        ASSERT_EQ (n, CResampleBase::process (floatKind.get(), block.data(), outFloat.data(), 44100.0f, 11025.0f, 1, 4096));

        for (int i = 0; i < n; ++i)
            worst = std::max (worst, std::fabs (out16[(size_t) i] - outFloat[(size_t) i] * 32767.0));
    }

    // Truncating fixed point: a handful of LSBs, never a wrap-around.
    EXPECT_LT (worst, 64.0);
}

TEST (Resampler, IntegerKindSaturatesInsteadOfWrapping)
{
    // A full-scale square wave overshoots at every edge after band-limiting; the 16-bit output must
    // clip there, as the float kind's output would when converted, instead of wrapping around.
    const int frames = 4096 * 4;
    std::vector<std::int16_t> in16 ((size_t) frames);
    std::vector<float> inFloat ((size_t) frames);

    for (int i = 0; i < frames; ++i)
    {
        // Square wave of period 200 frames at ±32767; dividing by 32767 makes the float input
        // exactly ±1.
        in16[(size_t) i] = (i / 100) % 2 == 0 ? 32767 : -32767;
        inFloat[(size_t) i] = in16[(size_t) i] / 32767.0f;
    }

    auto intKind = makeResampler (1, 4096);
    auto floatKind = makeResampler (0, 4096);
    std::vector<std::int16_t> out16 (2000);
    std::vector<float> outFloat (2000);
    double worst = 0.0;
    bool overshoots = false;

    for (int position = 0; position < frames; position += 4096)
    {
        const int n = CResampleBase::process (intKind.get(), in16.data() + position, out16.data(), 44100.0f, 11025.0f, 1, 4096);
        CResampleBase::process (floatKind.get(), inFloat.data() + position, outFloat.data(), 44100.0f, 11025.0f, 1, 4096);

        for (int i = 0; i < n; ++i)
        {
            // Scales the float output to 16-bit and clamps it to that range, as a saturating kind
            // would.
            const double expected = std::clamp (outFloat[(size_t) i] * 32767.0, -32768.0, 32767.0);
            worst = std::max (worst, std::fabs (out16[(size_t) i] - expected));
            overshoots = overshoots || std::fabs (outFloat[(size_t) i]) > 1.0f;
        }
    }

    // Guards the test itself: without an overshoot, no clipping would have been exercised.
    EXPECT_TRUE (overshoots) << "the input should drive the filter past full scale";
    EXPECT_LT (worst, 64.0);
}

TEST (Resampler, RefusesBlocksBeyondItsCapacity)
{
    auto resampler = makeResampler (0, 1024, 1);
    std::vector<float> in (2048, 0.5f), out (4096, -1.0f);
    // Refused in turn: 1025 frames over a capacity of 1024, two channels on a mono resampler, a
    // zero input rate and a negative output rate. Each call returns 0 and leaves out[0] at −1.
    EXPECT_EQ (CResampleBase::process (resampler.get(), in.data(), out.data(), 44100.0f, 11025.0f, 1, 1025), 0);
    EXPECT_EQ (CResampleBase::process (resampler.get(), in.data(), out.data(), 44100.0f, 11025.0f, 2, 100), 0);
    EXPECT_EQ (CResampleBase::process (resampler.get(), in.data(), out.data(), 0.0f, 11025.0f, 1, 100), 0);
    EXPECT_EQ (CResampleBase::process (resampler.get(), in.data(), out.data(), 44100.0f, -1.0f, 1, 100), 0);
    EXPECT_EQ (out[0], -1.0f);

    // A factor below about 1/500 would need more history than the buffer holds.
    EXPECT_EQ (CResampleBase::process (resampler.get(), in.data(), out.data(), 11025.0f * 600.0f, 11025.0f, 1, 1024), 0);

    // Still usable afterwards.
    EXPECT_EQ (CResampleBase::process (resampler.get(), in.data(), out.data(), 44100.0f, 11025.0f, 1, 1024), 249);
}

TEST (Resampler, AStreamBufferBeyondTheAllocatorsRangeRaisesBadAlloc)
{
    // The largest counts make accepts need more than 2^31 bytes of float stream buffer.
    CResampleBase* r = nullptr;
    // 2^24 frames × 64 channels is 2^30 samples. create is expected to throw std::bad_alloc
    // instead of returning a status, and r stays null.
    EXPECT_THROW (CResampleBase::create (r, 120, 1 << 24, 64, 0, true), std::bad_alloc);
    EXPECT_EQ (r, nullptr);
}
