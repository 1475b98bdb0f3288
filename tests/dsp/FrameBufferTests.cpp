/*
 * Checks CBuffSrc, which cuts a stream of caller blocks into overlapping frames. put hands over a
 * block, getFrame copies out a frame without consuming it, and advance consumes a hop. flush moves
 * the block's unread rest into an internal ring so the caller can reuse the block. The tests
 * follow that call order and cover pre-roll zeros, frames spanning ring and block, a ring that
 * would fill exactly, arbitrary two-channel block partitions, re-init and an oversize ring.
 */
#include "analysis/dsp/FrameBuffer.h"

#include "DspTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using dspTest::randomFloats;

namespace
{
/** The engine's configuration: one channel, frames of 4096, 2048 zeros of pre-roll. */
struct EngineFrames : ::testing::Test
{
    // The capacity equals the frame size, and the 2048 pre-roll zeros count as buffered from the
    // start.
    void SetUp() override
    {
        ASSERT_TRUE (source.init (1, 4096, 2048, true));
    }

    // The block is passed by pointer, and until flush the buffer may still read from it, so the
    // vector must stay alive and unchanged until then.
    bool put (std::vector<float>& block)
    {
        channels[0] = block.data();
        return source.put (channels, (int) block.size());
    }

    bool getFrame()
    {
        framePointers[0] = frame.data();
        return source.getFrame (framePointers, 4096);
    }

    CBuffSrc source;
    float* channels[1] = {};
    float* framePointers[1] = {};
    // Prefilled with -1 so tests can tell whether getFrame wrote anything.
    std::vector<float> frame = std::vector<float> (4096, -1.0f);
};
} // namespace

// 2048 zeros plus 2048 samples make exactly one 4096-sample frame.
TEST_F (EngineFrames, PreRollMakesTheFirstFrameHalfZeros)
{
    auto block = randomFloats (2048, -1.0f, 1.0f, 1);
    ASSERT_TRUE (put (block));
    ASSERT_TRUE (getFrame());

    for (int i = 0; i < 2048; ++i)
        ASSERT_EQ (frame[(size_t) i], 0.0f) << i;

    for (int i = 0; i < 2048; ++i)
        ASSERT_EQ (frame[(size_t) (2048 + i)], block[(size_t) i]) << i;

    // Peeking does not consume: the same frame again.
    auto again = frame;
    std::fill (frame.begin(), frame.end(), -1.0f);
    ASSERT_TRUE (getFrame());
    EXPECT_EQ (frame, again);
}

TEST_F (EngineFrames, TooFewSamplesLeaveTheFrameUntouched)
{
    // 2048 zeros plus 2047 samples leave the frame one sample short, so getFrame fails and must
    // not write.
    auto block = randomFloats (2047, -1.0f, 1.0f, 2);
    ASSERT_TRUE (put (block));
    EXPECT_FALSE (getFrame());
    EXPECT_TRUE (std::all_of (frame.begin(), frame.end(), [] (float v) { return v == -1.0f; }));
}

TEST_F (EngineFrames, AdvanceBeyondTheRingContinuesIntoTheBlock)
{
    // 2048 zeros + 2148 samples; after advancing 4096 the ring holds 100 samples of the first block.
    auto first = randomFloats (2148, -1.0f, 1.0f, 3);
    ASSERT_TRUE (put (first));
    ASSERT_TRUE (source.advance (4096));
    ASSERT_TRUE (source.flush());
    ASSERT_EQ (source.getNumBuffered(), 100);

    auto second = randomFloats (5000, -1.0f, 1.0f, 4);
    ASSERT_TRUE (put (second));
    // The ring's 100 samples are consumed first and then 412 of the new block, so the frame starts
    // at second[412].
    ASSERT_TRUE (source.advance (512));
    ASSERT_TRUE (getFrame());

    for (int i = 0; i < 4096; ++i)
        ASSERT_EQ (frame[(size_t) i], second[(size_t) (412 + i)]) << i;
}

TEST_F (EngineFrames, FlushKeepsTheUnreadRestForTheNextBlock)
{
    auto first = randomFloats (2500, -1.0f, 1.0f, 5);
    const auto firstCopy = first;
    ASSERT_TRUE (put (first));
    ASSERT_TRUE (getFrame());
    // After advancing 512, there remain 1536 zeros and all 2500 samples, 4036 in all, which is 60
    // short of a frame.
    ASSERT_TRUE (source.advance (512));
    EXPECT_FALSE (getFrame());
    ASSERT_TRUE (source.flush());
    EXPECT_EQ (source.getNumBuffered(), 2048 + 2500 - 512);

    // The caller may now reuse its block: the buffer no longer reads it.
    std::fill (first.begin(), first.end(), 99.0f);

    auto second = randomFloats (600, -1.0f, 1.0f, 6);
    ASSERT_TRUE (put (second));
    ASSERT_TRUE (getFrame());
    // Frame layout: zeros at 0..1535, first's 2500 samples from the ring at 1536..4035, then
    // second[0..59] at 4036..4095.
    EXPECT_EQ (frame[0], 0.0f);
    EXPECT_EQ (frame[1535], 0.0f);
    EXPECT_EQ (frame[1536], firstCopy[0]);
    EXPECT_EQ (frame[4035], firstCopy[2499]);
    EXPECT_EQ (frame[4036], second[0]);
    EXPECT_EQ (frame[4095], second[59]);
}

TEST_F (EngineFrames, RefusesANullBlock)
{
    // A refused put leaves only the pre-roll buffered.
    EXPECT_FALSE (source.put (nullptr, 10));
    EXPECT_EQ (source.getNumBuffered(), 2048);
}

TEST (FrameBuffer, AFullRingRefusesTheNextBlockInsteadOfLosingSamples)
{
    CBuffSrc source;
    ASSERT_TRUE (source.init (1, 4096, 0, true));

    // 4096 unread samples would fill the ring exactly, which it would read back as empty.
    std::vector<float> block (4096, 1.0f);
    float* channels[] = { block.data() };
    ASSERT_TRUE (source.put (channels, 4096));
    // Flush cannot move all 4096 unread samples into a ring of that size, so it fails and the
    // block stays current.
    EXPECT_FALSE (source.flush());

    std::vector<float> next (16, 2.0f);
    float* nextChannels[] = { next.data() };
    EXPECT_FALSE (source.put (nextChannels, 16));

    // The first block stays current and readable.
    std::vector<float> frame (4096);
    float* frameChannels[] = { frame.data() };
    ASSERT_TRUE (source.getFrame (frameChannels, 4096));
    EXPECT_EQ (frame[4095], 1.0f);

    // Once some of it is read, the rest fits.
    ASSERT_TRUE (source.advance (1));
    // The first block's 4095 unread samples now go into the ring; the count covers those, not the
    // 16 new samples.
    EXPECT_TRUE (source.put (nextChannels, 16));
    EXPECT_EQ (source.getNumBuffered(), 4095);
}

TEST (FrameBuffer, AnyPartitionGivesTheFramesOfTheWholeStream)
{
    // Frames of 4096 every 512 samples over 2048 zeros followed by the stream, in two channels.
    const int frameSize = 4096, hop = 512, preRoll = 2048;
    const int length = 60000;
    const std::vector<float> left = randomFloats (length, -1.0f, 1.0f, 7);
    const std::vector<float> right = randomFloats (length, -1.0f, 1.0f, 8);

    std::vector<std::vector<float>> expectedLeft, expectedRight;

    // Reference frames start every hop over the stream with the pre-roll zeros in front; 62048
    // samples give (62048 - 4096) / 512 + 1 = 114 frames.
    for (int start = 0; start + frameSize <= preRoll + length; start += hop)
    {
        std::vector<float> l ((size_t) frameSize, 0.0f), r ((size_t) frameSize, 0.0f);

        for (int i = 0; i < frameSize; ++i)
        {
            const int at = start + i - preRoll;

            if (at >= 0)
            {
                l[(size_t) i] = left[(size_t) at];
                r[(size_t) i] = right[(size_t) at];
            }
        }

        expectedLeft.push_back (l);
        expectedRight.push_back (r);
    }

    std::mt19937 engine (11);

    for (int maxBlock : { 1, 100, 3000, 20000 })
    {
        CBuffSrc source;
        ASSERT_TRUE (source.init (2, frameSize, preRoll, true));
        // Block sizes include 0, and maxBlock 1 feeds single samples, so frames are assembled
        // across many blocks as well as within one.
        std::uniform_int_distribution<int> sizes (0, maxBlock);

        std::vector<float> l ((size_t) frameSize), r ((size_t) frameSize);
        float* frame[] = { l.data(), r.data() };
        size_t framesSeen = 0;

        for (int position = 0; position < length;)
        {
            const int n = std::min (sizes (engine), length - position);

            // The block lives only until the next put, as a caller's scratch buffer would.
            std::vector<float> blockLeft (left.begin() + position, left.begin() + position + n);
            std::vector<float> blockRight (right.begin() + position, right.begin() + position + n);
            float* block[] = { blockLeft.data(), blockRight.data() };
            ASSERT_TRUE (source.put (block, n));

            while (source.getFrame (frame, frameSize))
            {
                ASSERT_LT (framesSeen, expectedLeft.size());
                ASSERT_EQ (l, expectedLeft[framesSeen]) << "frame " << framesSeen << ", blocks up to " << maxBlock;
                ASSERT_EQ (r, expectedRight[framesSeen]) << "frame " << framesSeen << ", blocks up to " << maxBlock;
                ++framesSeen;
                source.advance (hop);
            }

            // Flushing before the block vector goes out of scope must leave fewer than a frame
            // buffered, or the loop above would have read another frame.
            ASSERT_TRUE (source.flush());
            ASSERT_LT (source.getNumBuffered(), frameSize);
            position += n;
        }

        EXPECT_EQ (framesSeen, expectedLeft.size()) << "blocks up to " << maxBlock;
    }
}

TEST (FrameBuffer, InitAgainKeepsTheRingsOrRebuildsThem)
{
    CBuffSrc source;
    ASSERT_TRUE (source.init (1, 1000, 10, true));
    EXPECT_EQ (source.getNumBuffered(), 10);
    EXPECT_EQ (source.getCapacity(), 1000);

    // With false the rings are kept, and the expected count is 5000 modulo 1024, the ring's slot
    // count for a capacity of 1000.
    ASSERT_TRUE (source.init (1, 1000, 5000, false));
    EXPECT_EQ (source.getNumBuffered(), 5000 % 1024);

    // With true the rings are rebuilt for three channels and the pre-roll is set afresh.
    ASSERT_TRUE (source.init (3, 300, 7, true));
    EXPECT_EQ (source.getNumChannels(), 3);
    EXPECT_EQ (source.getNumBuffered(), 7);
}

TEST (FrameBuffer, ARingTooLargeForItsByteCountIsRefusedAndLeavesTheBufferUsable)
{
    // 2^30 floats: the ring's byte count does not fit an int and must not wrap to a tiny block.
    CBuffSrc source;
    // The failed init throws and leaves no channels, and a later init on the same object must
    // still work.
    EXPECT_THROW (source.init (1, (1 << 29) + 1, 0, true), std::bad_alloc);
    EXPECT_EQ (source.getNumChannels(), 0);

    ASSERT_TRUE (source.init (1, 4096, 2048, true));
    EXPECT_EQ (source.getNumBuffered(), 2048);
}
