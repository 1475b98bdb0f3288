#include "ui_toolkit/gestures/StrokeSeriesAggregator.h"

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
    listeners.call ([this] (Listener& l) { l.seriesHeld (*this, startedCount, startedMean); });

    if (tracker.getNumActiveStrokes() == 0)
        finishSeries();
}

void StrokeSeriesAggregator::finishSeries()
{
    stopTimer();
    listeners.call ([this] (Listener& l) { l.seriesEnded (*this, startedCount, endedMean); });
    startedCount = 0;
    endedCount = 0;
    startedMean = Stroke();
    endedMean = Stroke();
}

} // namespace tavrel
