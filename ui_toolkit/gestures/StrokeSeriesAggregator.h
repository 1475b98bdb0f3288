#pragma once

#include "listeners/ListenerArray.h"
#include "ui_toolkit/gestures/ConsecutiveClickAggregator.h"
#include "ui_toolkit/gestures/StrokeTracker.h"

namespace tavrel
{

/**
    Collects the strokes of one series of presses: the mouse events pass through a click
    aggregator into a stroke tracker, and this object keeps the running mean of the strokes that
    started and of those that ended.

    - holdIntervalMs after the first stroke of a series starts, listeners hear seriesHeld with the
      number of strokes started so far and their mean; if no stroke is still down then, the series
      ends there.
    - When the last stroke ends, listeners hear seriesEnded with the number of strokes started and
      the mean of those that ended; the counts and means then start afresh.

    Attach it to a component with addMouseListener. Message thread only; the hold interval is this
    object's timer, so calling timerCallback ends the interval at once. Listeners are not owned and
    are called from the last added to the first.

    From a callback a listener may pass events to this object and delete components, as the click
    aggregator and the stroke tracker allow; every listener of one notification hears the same
    count and mean. The counts and means are reset before seriesEnded is called, so a press from
    that callback starts the next series; a series that a callback of seriesHeld ends is not ended
    again. A listener may add or remove listeners, and must not delete this object from a
    callback nor throw (an exception raises a debug assertion and ends at that listener: see
    callGuarded).
*/
class StrokeSeriesAggregator : public juce::MouseListener,
                               public StrokeTracker::Listener,
                               public juce::Timer
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;

        virtual void seriesHeld (StrokeSeriesAggregator&, int startedCount, const Stroke& startedMean) = 0;
        virtual void seriesEnded (StrokeSeriesAggregator&, int startedCount, const Stroke& endedMean) = 0;
    };

    /** holdIntervalMs below 1 acts as 1 ms; the click aggregator's parameters are as
        ConsecutiveClickAggregator takes them. */
    StrokeSeriesAggregator (int holdIntervalMs = 300, int clickTimeWindowMs = 400, int maxClicks = 2,
                            double maxClickDistanceMm = 2.0);
    ~StrokeSeriesAggregator() override;

    /** Adding a null listener or one already present does nothing. */
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** The click window of series opened from now on. */
    void setClickTimeWindow (int milliseconds) noexcept { clicks.setTimeWindow (milliseconds); }
    void setHoldInterval (int milliseconds) noexcept { holdIntervalMs = milliseconds; }
    int getHoldInterval() const noexcept { return holdIntervalMs; }

    ConsecutiveClickAggregator& getClickAggregator() noexcept { return clicks; }
    const StrokeTracker& getTracker() const noexcept { return tracker; }
    int getStartedCount() const noexcept { return startedCount; }
    int getEndedCount() const noexcept { return endedCount; }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    void strokeStarted (StrokeTracker&, const Stroke& stroke) override;
    void strokeMoved (StrokeTracker&, const Stroke&) override {}
    void strokeEnded (StrokeTracker&, const Stroke& stroke) override;
    void allStrokesEnded (StrokeTracker&) override;

    void timerCallback() override;

private:
    void finishSeries();

    ConsecutiveClickAggregator clicks;
    StrokeTracker tracker;
    ListenerArray<Listener> listeners;
    int startedCount = 0;
    int endedCount = 0;
    Stroke startedMean;
    Stroke endedMean;
    int holdIntervalMs;
    juce::uint64 numFinishedSeries = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StrokeSeriesAggregator)
};

} // namespace tavrel
