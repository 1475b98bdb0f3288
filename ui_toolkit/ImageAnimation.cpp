/*
 * Keeps an animation's frames with a cursor that wraps from the last frame to the first, and draws
 * any frame stretched over a target. ImageAnimationComponent takes the next frame from its unowned
 * sequence on each paint. A timer triggers those repaints, at an interval derived from the frame
 * rate only when start() runs. RepaintAreaOptimizer only owns an empty internal object.
 */
#include "ui_toolkit/ImageAnimation.h"

namespace tavrel
{

ImageSequence::ImageSequence (juce::Array<juce::Image> framesToUse, juce::Rectangle<int> areaToUse)
    : frames (std::move (framesToUse)), area (areaToUse)
{
}

juce::Image ImageSequence::getFirstImage() const
{
    return frames.isEmpty() ? juce::Image() : frames.getReference (0);
}

juce::Image ImageSequence::getNextImage()
{
    if (frames.isEmpty())
        return {};

    // With three frames the cursor goes 0, 1, 2, 0: from index 2, (2 + 1) % 3 gives 0.
    currentIndex = (currentIndex + 1) % frames.size();
    return frames.getReference (currentIndex);
}

juce::Rectangle<float> ImageSequence::getArea() const
{
    return area.toFloat();
}

juce::Rectangle<float> ImageSequence::getAreaAtHalfScale() const
{
    return area.toFloat() * 0.5f;
}

void ImageSequence::drawFirstImage (juce::Graphics& g, juce::Rectangle<float> target) const
{
    drawStretched (g, getFirstImage(), target);
}

void ImageSequence::drawStretched (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> target)
{
    if (! image.isValid() || target.isEmpty() || g.isClipEmpty())
        return;

    // stretchToFit maps the image's own bounds onto the target, scaling each axis separately, so
    // proportions may change.
    const auto transform = juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit)
                               .getTransformToFit (image.getBounds().toFloat(), target);
    g.drawImageTransformed (image, transform);
}

//==============================================================================
ImageAnimationComponent::ImageAnimationComponent (ImageSequence* sequenceToShow, float rate)
    : sequence (sequenceToShow), framesPerSecond (rate)
{
}

ImageAnimationComponent::~ImageAnimationComponent()
{
    stopTimer();
}

void ImageAnimationComponent::setSequence (ImageSequence* newSequence)
{
    sequence = newSequence;
    repaint();
}

int ImageAnimationComponent::getIntervalForRate (float rate)
{
    // Written as a negated comparison so that a NaN rate, for which every comparison is false,
    // also gives 0.
    if (! (rate > 0.0f))
        return 0;

    // Bounded both ways: a tiny rate must not overflow the int, and a timer cannot run faster than
    // once a millisecond.
    return juce::jmax (1, (int) juce::jmin (1.0e9f, 1000.0f / rate));
}

void ImageAnimationComponent::start()
{
    // For 30 frames per second the interval is 1000 / 30 = 33.3, cut to 33 ms; 2000 frames per
    // second gives 0.5, cut to 0 and raised to 1.
    const auto interval = getIntervalForRate (framesPerSecond);

    if (interval > 0)
        startTimer (interval);
    else
        stopTimer();
}

void ImageAnimationComponent::stop()
{
    stopTimer();
}

void ImageAnimationComponent::paint (juce::Graphics& g)
{
    if (sequence == nullptr)
        return;

    // Every paint advances the cursor, timer-driven or not, so extra repaints make the animation
    // run faster.
    ImageSequence::drawStretched (g, sequence->getNextImage(), getLocalBounds().toFloat());
}

void ImageAnimationComponent::timerCallback()
{
    repaint();
}

//==============================================================================
struct RepaintAreaOptimizer::Pimpl
{
};

RepaintAreaOptimizer::RepaintAreaOptimizer()
    : pimpl (std::make_unique<Pimpl>())
{
}

// Defaulted here, where Pimpl is a complete type, since unique_ptr needs the full type to delete
// it.
RepaintAreaOptimizer::~RepaintAreaOptimizer() = default;

} // namespace tavrel
