#pragma once

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavrel
{

/** The frames of a frame-by-frame animation, a cursor into them and the area the animation is meant
    to occupy (frames are often drawn at double resolution, hence getAreaAtHalfScale). A value type;
    the images are shared, not copied. Message thread only.
*/
class ImageSequence
{
public:
    ImageSequence() = default;
    ImageSequence (juce::Array<juce::Image> frames, juce::Rectangle<int> area);

    /** The first frame; an invalid image when there are none. */
    juce::Image getFirstImage() const;

    /** Advances to the next frame (after the last comes the first) and returns it; an invalid image
        when there are no frames. The cursor starts at the first frame, so the first call gives the
        second. */
    juce::Image getNextImage();

    int getNumFrames() const noexcept   { return frames.size(); }
    int getCurrentIndex() const noexcept { return currentIndex; }

    juce::Rectangle<float> getArea() const;
    /** Every coordinate of the area halved. */
    juce::Rectangle<float> getAreaAtHalfScale() const;

    /** Draws the first frame stretched to fill the target; nothing without frames. */
    void drawFirstImage (juce::Graphics& g, juce::Rectangle<float> target) const;

    /** Draws an image stretched (proportions not kept) to fill the target. Nothing is drawn for an
        invalid image, an empty target or an empty clip region. */
    static void drawStretched (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> target);

private:
    juce::Array<juce::Image> frames;
    int currentIndex = 0;
    juce::Rectangle<int> area;

    JUCE_LEAK_DETECTOR (ImageSequence)
};

/** Shows an image sequence one frame per paint, stretched over the whole component, and repaints
    itself from a timer while started. Every paint advances the animation, whatever caused it.

    The sequence is not owned and must outlive the component (or be replaced first); without one
    nothing is drawn. A rate of 0 frames per second or less (or not a number) means a still
    component: start() then runs no timer. Message thread only.
*/
class ImageAnimationComponent : public juce::Component,
                                private juce::Timer
{
public:
    explicit ImageAnimationComponent (ImageSequence* sequence = nullptr, float framesPerSecond = 0.0f);
    ~ImageAnimationComponent() override;

    void setSequence (ImageSequence* newSequence);
    ImageSequence* getSequence() const noexcept { return sequence; }

    /** Takes effect at the next start(). */
    void setFramesPerSecond (float newFramesPerSecond) noexcept { framesPerSecond = newFramesPerSecond; }
    float getFramesPerSecond() const noexcept                   { return framesPerSecond; }

    /** Starts repainting every getTimerIntervalMs milliseconds, or stops when that is 0. */
    void start();
    void stop();
    bool isRunning() const noexcept { return isTimerRunning(); }
    int getTimerIntervalMs() const noexcept { return getTimerInterval(); }

    /** The interval for a rate: 1000 / frames per second, cut to whole milliseconds (at least 1);
        0 (no animation) for a rate of 0 or less, or not a number. */
    static int getIntervalForRate (float framesPerSecond);

    void paint (juce::Graphics& g) override;

private:
    void timerCallback() override;

    ImageSequence* sequence = nullptr;
    float framesPerSecond = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ImageAnimationComponent)
};

/** Owns one internal object of the animation group for as long as it lives. */
class RepaintAreaOptimizer
{
public:
    RepaintAreaOptimizer();
    virtual ~RepaintAreaOptimizer();

private:
    struct Pimpl;
    std::unique_ptr<Pimpl> pimpl;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RepaintAreaOptimizer)
};

} // namespace tavrel
