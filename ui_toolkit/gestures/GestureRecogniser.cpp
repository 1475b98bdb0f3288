/*
 * Classifies pointer gestures as press, drag, swipe or pinch from strokes, and reports their
 * start, changes, long presses and end to listeners. Mouse events go to two aggregators: clicks,
 * whose listeners include a StrokeTracker, and series. The tracker's stroke callbacks drive
 * classifyGesture, which credits the time since the last classification to the kind seen now and
 * picks the kind with the most credit. A timer started with the first stroke reports a long press
 * if the gesture is still a press when it fires. The series aggregator's seriesEnded reports the
 * end and resets the per-gesture state.
 */
#include "ui_toolkit/gestures/GestureRecogniser.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "ui_toolkit/gestures/GuardedCall.h"

namespace tavrel
{
namespace
{
constexpr auto largestTime = std::numeric_limits<juce::int64>::max();
constexpr auto smallestTime = std::numeric_limits<juce::int64>::min();

// A swipe that keeps being classified doubles its credit on every movement and would overflow
// after about sixty of them; it stays at the largest value instead.
juce::int64 saturatingAdd (juce::int64 a, juce::int64 b) noexcept
{
    // Each test compares against the limit minus b, which cannot overflow for that sign of b. For
    // example, a = largest - 5 with b = 10 gives largest.
    if (b > 0 && a > largestTime - b)
        return largestTime;

    if (b < 0 && a < smallestTime - b)
        return smallestTime;

    return a + b;
}

juce::int64 saturatingSubtract (juce::int64 a, juce::int64 b) noexcept
{
    // Subtracting a negative b adds its size, so a > largest + b means a - b would pass the
    // largest value.
    if (b < 0 && a > largestTime + b)
        return largestTime;

    if (b > 0 && a < smallestTime + b)
        return smallestTime;

    return a - b;
}

juce::int64& creditOf (GestureClassification& c, GestureKind kind)
{
    // at() throws std::out_of_range for a kind outside the array instead of writing past its end.
    return c.kindDurationsMs.at (static_cast<size_t> (kind));
}

juce::Point<int> pointOf (TimedPoint p) noexcept
{
    return { p.x, p.y };
}

// How far a score lies between half the threshold (0) and the threshold (1).
double scoreAgainst (double value, double threshold) noexcept
{
    // Example with threshold 10: a value of 5 or less scores 0, 7.5 scores 0.5, and 10 or more
    // scores 1. Validation keeps the divisor above 0.
    return juce::jlimit (0.0, 1.0, (value - 0.5 * threshold) / (threshold - 0.5 * threshold));
}

void requirePositive (double value, const char* name)
{
    // The negated test rejects NaN and infinities as well as zero and negatives.
    if (! (value > 0.0 && std::isfinite (value)))
        throw std::invalid_argument (std::string ("GestureThresholds: ") + name + " must be above 0");
}

const GestureThresholds& validated (const GestureThresholds& t)
{
    // Lets the constructor's initialiser list reject bad thresholds with the same exception as
    // setThresholds.
    t.validate();
    return t;
}

struct PinchMeasure
{
    GestureKind kind = GestureKind::None;
    int axis = StrokeAxis::none;
    double scale = 1.0;
};

PinchMeasure measurePinch (const std::vector<Stroke>& strokes, const Stroke& mean, double pinchDistanceMm)
{
    PinchMeasure result;

    if (strokes.empty())
        return result;

    // Radial changes are measured from the mean stroke's first point.
    const auto centre = pointOf (mean.getFirstPoint());
    const auto firstOfFirst = pointOf (strokes.front().getFirstPoint());
    const auto latestOfFirst = pointOf (strokes.front().getLatestPoint());
    // Both sums start at 1, so the division below never divides by zero. The first stroke adds 0
    // to both, since it is measured against itself.
    int startSum = 1;
    int endSum = 1;
    bool anyCounted = false;
    result.axis = strokes.front().getAxis();

    for (const auto& stroke : strokes)
    {
        const auto first = pointOf (stroke.getFirstPoint());
        const auto latest = pointOf (stroke.getLatestPoint());
        const auto radialChange = latest.getDistanceFrom (centre) - first.getDistanceFrom (centre);

        // Only strokes that moved towards or away from the centre by more than pinchDistanceMm
        // count. With none counted, the kind stays None and the scale stays 1.
        if (std::abs (pixelsToMillimetres (radialChange, latest)) <= pinchDistanceMm)
            continue;

        anyCounted = true;
        startSum += first.getDistanceFrom (firstOfFirst);
        endSum += latest.getDistanceFrom (latestOfFirst);

        // The axis is the first stroke's only while every counted stroke shares it.
        if (stroke.getAxis() != result.axis)
            result.axis = StrokeAxis::none;
    }

    if (anyCounted)
    {
        result.kind = GestureKind::Pinch;
        // Example: two counted fingers 100 px apart at the start and 200 px apart at the end give
        // (1 + 200) / (1 + 100), about 1.99. Fingers moving together give a scale below 1.
        result.scale = static_cast<double> (endSum) / static_cast<double> (startSum);
    }

    return result;
}
} // namespace

void GestureThresholds::validate() const
{
    for (auto ms : longPressMs)
        requirePositive (ms, "longPressMs");

    requirePositive (tapMaxDistanceMm, "tapMaxDistanceMm");
    requirePositive (swipeDistanceMm, "swipeDistanceMm");
    requirePositive (swipeSpeedMmPerSecond, "swipeSpeedMmPerSecond");
    requirePositive (pinchDistanceMm, "pinchDistanceMm");
    requirePositive (holdIntervalMs, "holdIntervalMs");
    requirePositive (maxClicks, "maxClicks");
    requirePositive (clickMaxDistanceMm, "clickMaxDistanceMm");
}

//==============================================================================
GestureKind GestureClassification::getLongestKind() const noexcept
{
    // max_element returns the first of equal maxima, so a tie goes to the kind with the lowest
    // index.
    return static_cast<GestureKind> (std::max_element (kindDurationsMs.begin(), kindDurationsMs.end())
                                     - kindDurationsMs.begin());
}

void GestureClassification::addDuration (GestureKind kindToCredit, juce::int64 timeMs)
{
    auto& credit = creditOf (*this, kindToCredit);
    // Example: with Press credit 1 and lastTimeMs 1000, a Drag at 1030 gains 30 and leads, so
    // Press drops to 0 below.
    credit = saturatingAdd (credit, saturatingSubtract (timeMs, lastTimeMs));

    // Once another kind leads, the Press credit is cleared and stays 0 unless Press is credited
    // again.
    if (getLongestKind() != GestureKind::Press)
        kindDurationsMs[static_cast<size_t> (GestureKind::Press)] = 0;

    lastTimeMs = timeMs;
}

bool passesSwipeTest (const Stroke& stroke, const GestureThresholds& thresholds)
{
    auto speed = stroke.getSpeedMm();

    // When the current speed is 0, the stroke's average speed is used.
    if (speed == 0.0)
        speed = stroke.getAverageSpeedMm();

    const auto horizontal = stroke.lastDirection == StrokeDirection::left
                         || stroke.lastDirection == StrokeDirection::right;
    const auto distanceScore = scoreAgainst (stroke.getDistanceMm(), thresholds.swipeDistanceMm);
    // Vertical swipes need only half the speed of horizontal ones.
    const auto speedScore = scoreAgainst (speed, thresholds.swipeSpeedMmPerSecond * (horizontal ? 1.0 : 0.5));

    // Example: scores of 0.8 and 0.8 give 0.32 + 0.4 = 0.72 and pass. A distance score of 1 with a
    // speed score of 0.5 gives 0.25 + 0.375 = 0.625 and fails.
    return speedScore * distanceScore * 0.5 + (speedScore + distanceScore) * 0.25 > 0.66;
}

GestureClassification classifyGesture (const std::vector<Stroke>& strokes, bool keepAllPoints,
                                       const GestureThresholds& thresholds, GestureClassification previous)
{
    // While the press leads and every stroke stays within the tap distance, nothing changes,
    // lastTimeMs included. The next credited movement then gets all the time since.
    if (previous.getLongestKind() == GestureKind::Press
        && std::all_of (strokes.begin(), strokes.end(),
                        [&] (const Stroke& s) { return s.getDistanceMm() < thresholds.tapMaxDistanceMm; }))
        return previous;

    auto next = previous;
    const auto mean = Stroke::meanOf (strokes, keepAllPoints);
    GestureKind newKind;

    if (const auto dominant = mean.getDirection(); dominant != StrokeDirection::none)
    {
        next.direction = dominant;
        const auto allSwipe = std::all_of (strokes.begin(), strokes.end(),
                                           [&] (const Stroke& s) { return passesSwipeTest (s, thresholds); });
        // A single stroke failing the swipe test makes the whole gesture a drag.
        newKind = allSwipe ? GestureKind::Swipe : GestureKind::Drag;
    }
    else
    {
        // Without a dominant direction the strokes are tested as a pinch. direction keeps its
        // earlier value, while axis and scale are replaced.
        const auto pinch = measurePinch (strokes, mean, thresholds.pinchDistanceMm);
        newKind = pinch.kind;
        next.axis = pinch.axis;
        next.scale = pinch.scale;
    }

    // Time is credited up to the newest point of any stroke; with no strokes, no new time is
    // credited.
    auto latest = previous.lastTimeMs;

    if (! strokes.empty())
        latest = std::max_element (strokes.begin(), strokes.end(),
                                   [] (const Stroke& a, const Stroke& b)
                                   { return a.getLatestPoint().timeMs < b.getLatestPoint().timeMs; })
                     ->getLatestPoint().timeMs;

    next.addDuration (newKind, latest);

    auto& drag = creditOf (next, GestureKind::Drag);
    auto& swipe = creditOf (next, GestureKind::Swipe);

    // A drag absorbs all swipe credit, while a swipe doubles its own and clears the drag's.
    // Whichever of the two was seen last holds their credit, so a swipe credit of 40 becomes 80.
    if (newKind == GestureKind::Drag)
    {
        drag = saturatingAdd (drag, swipe);
        swipe = 0;
    }
    else if (newKind == GestureKind::Swipe)
    {
        swipe = saturatingAdd (swipe, swipe);
        drag = 0;
    }

    next.kind = next.getLongestKind();
    next.currentPosition = pointOf (mean.getLatestPoint());
    return next;
}

//==============================================================================
GestureRecogniser::GestureRecogniser (const GestureThresholds& t)
    : thresholds (validated (t)),
      clicks (t.longPressMs[0], t.maxClicks, t.clickMaxDistanceMm),
      series (t.holdIntervalMs, t.longPressMs[0], t.maxClicks, t.clickMaxDistanceMm)
{
    // clicks feeds both the tracker, which builds the strokes, and this recogniser, which hears
    // opening presses through mouseDownImmediate.
    clicks.addListener (&tracker);
    clicks.addListener (this);
    tracker.addListener (this);
    series.addListener (this);
}

GestureRecogniser::~GestureRecogniser()
{
    stopTimer();
}

void GestureRecogniser::addListener (Listener* listener)
{
    listeners.add (listener);
}

void GestureRecogniser::removeListener (Listener* listener)
{
    listeners.remove (listener);
}

void GestureRecogniser::setThresholds (const GestureThresholds& newThresholds)
{
    newThresholds.validate();
    thresholds = newThresholds;

    // Both aggregators get the new click limits; their windows are set instead on each press in
    // mouseDown.
    for (auto* aggregator : { &clicks, &series.getClickAggregator() })
    {
        aggregator->setMaxClicks (thresholds.maxClicks);
        aggregator->setMaxDistance (thresholds.clickMaxDistanceMm);
    }

    series.setHoldInterval (thresholds.holdIntervalMs);
}

void GestureRecogniser::setInputTypeFunction (InputTypeFunction function)
{
    clicks.setInputTypeFunction (function);
    // The first aggregator gets a copy, so the function can still be moved into the second.
    series.getClickAggregator().setInputTypeFunction (std::move (function));
}

void GestureRecogniser::addDuration (GestureKind kind)
{
    // This uses the wall clock, whereas classifyGesture credits time up to the strokes' own
    // timestamps.
    state.addDuration (kind, juce::Time::currentTimeMillis());
}

void GestureRecogniser::mouseDown (const juce::MouseEvent& e)
{
    if (! enabled)
        return;

    // The window is the long-press time of the press's pointer kind. It is set before the press
    // reaches the aggregators, because a series keeps the window it opened with.
    const auto window = getLongPressMs (clicks.getInputType (e));

    // Listeners may delete the event's component at every step below (a panel closed from its own
    // button is): each step gets the event as it then is.
    const ScreenMouseEvent held (e);

    // A gesture left open by a deleted component ends before the press starts the next one.
    clicks.endSeriesOfDeletedComponents();
    series.getClickAggregator().endSeriesOfDeletedComponents();

    clicks.setTimeWindow (window);
    series.setClickTimeWindow (window);
    clicks.mouseDown (held.getEventWithoutDeletedComponent());
    series.mouseDown (held.getEventWithoutDeletedComponent());
}

void GestureRecogniser::mouseDrag (const juce::MouseEvent& e)
{
    if (! enabled)
        return;

    const ScreenMouseEvent held (e);
    clicks.mouseDrag (held.getEventWithoutDeletedComponent());
    series.mouseDrag (held.getEventWithoutDeletedComponent());
}

void GestureRecogniser::mouseUp (const juce::MouseEvent& e)
{
    if (! enabled)
        return;

    const ScreenMouseEvent held (e);
    clicks.mouseUp (held.getEventWithoutDeletedComponent());
    series.mouseUp (held.getEventWithoutDeletedComponent());
}

void GestureRecogniser::mouseDownImmediate (const ScreenMouseEvent&)
{
    callEachGuarded (listeners, [this] (Listener& l) { l.gesturePressed (*this); });
}

void GestureRecogniser::strokeStarted (StrokeTracker& source, const Stroke& stroke)
{
    const auto numStrokes = static_cast<int> (source.getStrokes().size());
    // touchCount keeps the largest number of strokes seen at once during the gesture.
    touchCount = std::max (touchCount, numStrokes);

    // Only the gesture's first stroke sets up its state; later fingers only raise touchCount.
    if (numStrokes != 1)
        return;

    const auto first = stroke.getFirstPoint();
    state.kind = GestureKind::Press;
    numberOfClicks = stroke.numberOfClicks;
    inputType = stroke.inputType;
    component = stroke.component;
    modifiers = stroke.modifiers;
    startPosition = state.currentPosition = pointOf (first);
    // Press starts with a credit of 1, ahead of kinds with no credit.
    creditOf (state, GestureKind::Press) = 1;
    state.lastTimeMs = first.timeMs;

    // Running before the listeners hear of the press, so that a gesture they end from their
    // callbacks stops it.
    startTimer (getLongPressMs (inputType));
    callEachGuarded (listeners, [this] (Listener& l) { l.gestureChanged (*this); });
}

void GestureRecogniser::strokeMoved (StrokeTracker& source, const Stroke&)
{
    // The previous state is passed in, so credits accumulate across movements.
    state = classifyGesture (source.getStrokes(), source.getKeepAllPoints(), thresholds, state);

    // Movements that leave the gesture a press are not reported.
    if (state.kind != GestureKind::Press)
        callEachGuarded (listeners, [this] (Listener& l) { l.gestureChanged (*this); });
}

void GestureRecogniser::seriesHeld (StrokeSeriesAggregator&, int startedCount, const Stroke&)
{
    touchCount = startedCount;
}

void GestureRecogniser::seriesEnded (StrokeSeriesAggregator&, int, const Stroke&)
{
    stopTimer();
    callEachGuarded (listeners, [this] (Listener& l) { l.gestureEnded (*this); });
    // The reset comes after the listeners, so they can still read this gesture's properties in
    // gestureEnded.
    reset();
}

void GestureRecogniser::timerCallback()
{
    // The timer fires once per gesture.
    stopTimer();

    // A gesture that has become any other kind gets no long press.
    if (state.kind != GestureKind::Press)
        return;

    longPressed = true;
    callEachGuarded (listeners, [this] (Listener& l) { l.gestureLongPressed (*this); });
}

int GestureRecogniser::getLongPressMs (int type) const noexcept
{
    jassert (InputType::isKnown (type));
    // When assertions are off, an unknown kind falls back to the mouse's time instead of indexing
    // outside the array.
    return thresholds.longPressMs[static_cast<size_t> (InputType::isKnown (type) ? type : InputType::mouse)];
}

void GestureRecogniser::reset()
{
    // Only lastTimeMs survives, so later crediting continues from the last moment credited;
    // everything else returns to its default.
    const auto lastTimeMs = state.lastTimeMs;
    state = {};
    state.lastTimeMs = lastTimeMs;
    longPressed = false;
    numberOfClicks = 0;
    touchCount = 0;
    inputType = InputType::mouse;
    component = nullptr;
    startPosition = {};
    modifiers = 0;
}

} // namespace tavrel
