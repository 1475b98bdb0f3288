#pragma once

#include <functional>
#include <initializer_list>
#include <utility>

#include "ui_toolkit/gestures/GestureRecogniser.h"

namespace tavrel::test
{

/** Millimetres per pixel at the screen origin: 25.4 / 300 on a machine without displays. */
double millimetresPerPixel();

/** The millimetre length of a pixel length at the screen origin. */
double pixelsAsMillimetres (double pixels);

/** Thresholds that judge pixel movements as a 300-dpi screen does with tap 1 mm, swipe 10 mm at
    100 mm/s and pinch 2 mm (the values themselves without displays; scaled on a display of
    another density, so that the same pixel cases give the same results). */
GestureThresholds thresholdsAt300Dpi();

/** A stroke through the points (the first starts it). */
Stroke makeStroke (std::initializer_list<TimedPoint> points, bool keepAllPoints = false);

/** The events of one pointer on a component from one press: times in milliseconds, positions in
    the component's coordinates. */
class PointerScript
{
public:
    PointerScript (juce::Component& component, juce::Point<int> pressPosition, juce::int64 pressTimeMs);

    juce::MouseEvent press (int numberOfClicks = 1) const;
    juce::MouseEvent drag (juce::Point<int> position, juce::int64 timeMs) const;
    juce::MouseEvent release (juce::Point<int> position, juce::int64 timeMs, int numberOfClicks = 1) const;

private:
    juce::Component& component;
    juce::Point<float> pressPosition;
    juce::Time pressTime;
};

/** Takes the JUCE assertions raised during its lifetime, which would otherwise fail the running
    test, and counts them; other log lines go to standard error. A build that does not report
    assertions (a release build) counts none: see reportsAssertions. */
class ExpectedAssertions : private juce::Logger
{
public:
    ExpectedAssertions();
    ~ExpectedAssertions() override;

    int count() const noexcept { return numAssertions; }

    static constexpr bool reportsAssertions = JUCE_LOG_ASSERTIONS != 0;

private:
    void logMessage (const juce::String& message) override;

    juce::Logger* previous;
    int numAssertions = 0;
};

/** An action that a listener runs from inside one of its callbacks, the first time the callback
    named when is reached, and never again. */
class ActOnce
{
public:
    ActOnce (const char* callbackName, std::function<void()> actionToRun)
        : when (callbackName), action (std::move (actionToRun))
    {
    }

    /** Called by the listener from its callback named callback. */
    void reached (const juce::String& callback)
    {
        if (callback == when && action != nullptr)
            std::exchange (action, nullptr)();
    }

private:
    juce::String when;
    std::function<void()> action;
};

} // namespace tavrel::test
