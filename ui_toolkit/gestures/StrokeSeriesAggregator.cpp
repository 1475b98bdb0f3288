#include "ui_toolkit/gestures/StrokeSeriesAggregator.h"

#include <utility>

#include "ui_toolkit/gestures/GuardedCall.h"

namespace tavrel
{

StrokeSeriesAggregator::StrokeSeriesAggregator (int holdInterval, int clickTimeWindowMs, int maxClicks,
                                                double maxClickDistanceMm)
    : clicks (clickTimeWindowMs, maxClicks, maxClickDistanceMm),
      holdIntervalMs (holdInterval)
{
    clicks.addListener (&tracker);
    tracker.addListener (this);
}

StrokeSeriesAggregator::~StrokeSeriesAggregator()
{
    stopTimer();
}

void StrokeSeriesAggregator::addListener (Listener* listener)
{
    listeners.add (listener);
}

void StrokeSeriesAggregator::removeListener (Listener* listener)
{
    listeners.remove (listener);
}

void StrokeSeriesAggregator::mouseDown (const juce::MouseEvent& e)
{
    clicks.mouseDown (e);
}

void StrokeSeriesAggregator::mouseDrag (const juce::MouseEvent& e)
{
    clicks.mouseDrag (e);
}

void StrokeSeriesAggregator::mouseUp (const juce::MouseEvent& e)
{
    clicks.mouseUp (e);
}

void StrokeSeriesAggregator::strokeStarted (StrokeTracker&, const Stroke& stroke)
{
    startedMean.merge (stroke, startedCount++);

    if (! isTimerRunning())
        startTimer (holdIntervalMs);
}

void StrokeSeriesAggregator::strokeEnded (StrokeTracker&, const Stroke& stroke)
{
    endedMean.merge (stroke, endedCount++);
}

void StrokeSeriesAggregator::allStrokesEnded (StrokeTracker&)
{
    finishSeries();
}

void StrokeSeriesAggregator::timerCallback()
{
    stopTimer();

    // Copies, and the series noted: a listener may pass events on from its callback, which change
    // the running means and may end this series (and start another) before the others' turn.
    const auto series = numFinishedSeries;
    const auto count = startedCount;
    const auto mean = startedMean;
    callEachGuarded (listeners, [&] (Listener& l) { l.seriesHeld (*this, count, mean); });

    if (numFinishedSeries == series && tracker.getNumActiveStrokes() == 0)
        finishSeries();
}

void StrokeSeriesAggregator::finishSeries()
{
    stopTimer();

    // Reset before the listeners hear of it, so that a press from one of their callbacks starts
    // the next series.
    const auto count = std::exchange (startedCount, 0);
    const auto mean = std::exchange (endedMean, Stroke());
    endedCount = 0;
    startedMean = Stroke();
    ++numFinishedSeries;

    callEachGuarded (listeners, [&] (Listener& l) { l.seriesEnded (*this, count, mean); });
}

} // namespace tavrel
