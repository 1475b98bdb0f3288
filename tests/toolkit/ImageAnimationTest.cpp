/*
 * Tests ImageSequence, which steps through a list of frames with an area rectangle, and
 * ImageAnimationComponent, which paints one frame per paint and runs a timer at a rate derived
 * from its frames-per-second value. Frames are solid colours, so a single pixel maps back to a
 * frame index through indexOfColour. Drawing is checked by rendering into images and measuring
 * their ink. The timer table covers ordinary rates, very fast ones, zero, negative, NaN and a tiny
 * positive rate.
 */
#include <limits>

#include <gtest/gtest.h>

#include "tests/harness/UiTestSupport.h"
#include "ui_toolkit/ImageAnimation.h"

namespace
{
using tavrel::ImageSequence;
using tavrel::ImageAnimationComponent;

const juce::Colour frameColours[] = { juce::Colour (0xffff0000), juce::Colour (0xff00ff00), juce::Colour (0xff0000ff) };

// A fully filled image, so any pixel identifies its colour; the 4 x 4 default is enough because
// the tests only sample single pixels.
juce::Image solidImage (juce::Colour colour, int width = 4, int height = 4)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    image.clear (image.getBounds(), colour);
    return image;
}

ImageSequence threeFrames()
{
    juce::Array<juce::Image> frames;

    for (auto c : frameColours)
        frames.add (solidImage (c));

    // The area (10, 20, 30, 40) is checked as floats, and halved, in AreasAsFloatsAndAtHalfScale.
    return { frames, { 10, 20, 30, 40 } };
}

// Returns -1 for any colour that is not a frame colour, so a blank or mixed pixel fails the
// comparison visibly instead of matching frame 0.
int indexOfColour (juce::Colour c)
{
    for (int i = 0; i < 3; ++i)
        if (frameColours[i] == c)
            return i;

    return -1;
}

TEST (ImageSequence, StepsThroughItsFramesAndWrapsAround)
{
    auto sequence = threeFrames();

    std::vector<int> order;

    // getNextImage advances before it returns, so from a fresh sequence the first call gives frame
    // 1. After frame 2 it wraps to 0.
    for (int i = 0; i < 4; ++i)
        order.push_back (indexOfColour (sequence.getNextImage().getPixelAt (0, 0)));

    EXPECT_EQ (order, (std::vector<int> { 1, 2, 0, 1 }));
    // getFirstImage always returns frame 0, whatever the current position is.
    EXPECT_EQ (indexOfColour (sequence.getFirstImage().getPixelAt (0, 0)), 0);
}

TEST (ImageSequence, WithoutFramesGivesInvalidImagesAndDrawsNothing)
{
    ImageSequence empty;
    EXPECT_FALSE (empty.getFirstImage().isValid());
    EXPECT_FALSE (empty.getNextImage().isValid());
    // With no frames, stepping must not move the index or divide by a zero frame count.
    EXPECT_EQ (empty.getCurrentIndex(), 0);

    juce::Image target (juce::Image::ARGB, 10, 10, true);
    juce::Graphics g (target);
    empty.drawFirstImage (g, { 0.0f, 0.0f, 10.0f, 10.0f });
    EXPECT_TRUE (tavrel::test::inkBounds (target).isEmpty());
}

TEST (ImageSequence, AreasAsFloatsAndAtHalfScale)
{
    const auto sequence = threeFrames();
    EXPECT_EQ (sequence.getArea(), juce::Rectangle<float> (10.0f, 20.0f, 30.0f, 40.0f));
    // Every coordinate is halved: (10, 20, 30, 40) becomes (5, 10, 15, 20).
    EXPECT_EQ (sequence.getAreaAtHalfScale(), juce::Rectangle<float> (5.0f, 10.0f, 15.0f, 20.0f));
}

TEST (ImageSequence, DrawsTheFirstFrameStretchedOverTheTarget)
{
    // A 2 x 2 frame with four colours: each quarter of the target shows one of them.
    juce::Image frame (juce::Image::ARGB, 2, 2, true);
    frame.setPixelAt (0, 0, juce::Colours::red);
    frame.setPixelAt (1, 0, juce::Colours::lime);
    frame.setPixelAt (0, 1, juce::Colours::blue);
    frame.setPixelAt (1, 1, juce::Colours::white);
    // An empty area is enough here, because drawFirstImage takes its target rectangle as a
    // parameter.
    const ImageSequence sequence ({ frame }, {});

    juce::Image target (juce::Image::ARGB, 30, 40, true);
    {
        juce::Graphics g (target);
        // Low resampling keeps each source pixel a solid block, so the sampled points see pure
        // colours and not blends.
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        sequence.drawFirstImage (g, { 10.0f, 10.0f, 10.0f, 20.0f });
    }

    EXPECT_EQ (tavrel::test::inkBounds (target), juce::Rectangle<int> (10, 10, 10, 20));
    // Each of the 2 x 2 source pixels covers a 5 x 10 quarter of the target (10, 10, 10, 20). The
    // samples sit one pixel inside each quarter.
    EXPECT_EQ (target.getPixelAt (11, 11), juce::Colours::red);
    EXPECT_EQ (target.getPixelAt (18, 11), juce::Colours::lime);
    EXPECT_EQ (target.getPixelAt (11, 28), juce::Colours::blue);
    EXPECT_EQ (target.getPixelAt (18, 28), juce::Colours::white);
}

TEST (ImageAnimationComponent, TimerIntervalFollowsTheFrameRate)
{
    struct Case { float framesPerSecond; int expectedInterval; };
    // The interval is 1000 / rate cut toward zero: 24 gives 41.6, so 41, and 0.5 gives 2000. Rates
    // that give less than 1 ms, such as 5000, are raised to 1. Zero, negative and NaN rates give 0
    // and no timer. The smallest denormal would overflow, and it is held at 1000000000.
    const Case cases[] = {
        { 24.0f, 41 }, { 30.0f, 33 }, { 1.0f, 1000 }, { 0.5f, 2000 }, { 5000.0f, 1 },
        { 0.0f, 0 }, { -10.0f, 0 }, { std::numeric_limits<float>::quiet_NaN(), 0 },
        { std::numeric_limits<float>::denorm_min(), 1000000000 },
    };

    for (const auto& c : cases)
    {
        auto sequence = threeFrames();
        ImageAnimationComponent animation (&sequence, c.framesPerSecond);
        animation.start();

        EXPECT_EQ (animation.getTimerIntervalMs(), c.expectedInterval) << c.framesPerSecond;
        // The timer runs exactly when the interval is positive, so start() on an invalid rate
        // leaves it stopped.
        EXPECT_EQ (animation.isRunning(), c.expectedInterval > 0) << c.framesPerSecond;

        animation.stop();
        EXPECT_FALSE (animation.isRunning());
    }
}

TEST (ImageAnimationComponent, EveryPaintShowsTheNextFrame)
{
    auto sequence = threeFrames();
    ImageAnimationComponent animation (&sequence, 24.0f);
    animation.setSize (8, 6);

    std::vector<int> shown;

    // Each snapshot paints once, and each paint advances the sequence. So the four snapshots show
    // frames 1, 2, 0 and 1, and (4, 3) is the centre of the 8 x 6 component.
    for (int i = 0; i < 4; ++i)
    {
        const auto image = tavrel::test::snapshot (animation);
        EXPECT_EQ (tavrel::test::inkBounds (image), animation.getLocalBounds());
        shown.push_back (indexOfColour (image.getPixelAt (4, 3)));
    }

    EXPECT_EQ (shown, (std::vector<int> { 1, 2, 0, 1 }));
}

TEST (ImageAnimationComponent, WithoutASequenceDrawsNothing)
{
    // A null sequence must be tolerated by both start() and paint.
    ImageAnimationComponent animation (nullptr, 24.0f);
    animation.setSize (8, 6);
    animation.start();

    EXPECT_TRUE (tavrel::test::inkBounds (tavrel::test::snapshot (animation)).isEmpty());
}
} // namespace
