#pragma once

#include "listeners/ListenerArray.h"
#include "ui_toolkit/gestures/Stroke.h"

namespace tavrel
{

/**
    Follows every pressed pointer as a Stroke, from its press to its release.

    It takes plain mouse events (as a juce::MouseListener) or screen records (as a
    ScreenMouseListener, for instance from a ConsecutiveClickAggregator). A press starts a stroke;
    a drag or release moves the stroke it belongs to: the first unfinished stroke that started at
    the event's press time, within 2 pixels of its press position, with the same pointer kind.
    Events that belong to no stroke are ignored. When the last unfinished stroke ends, listeners
    hear allStrokesEnded and the strokes are dropped.

    Message thread only. Listeners are not owned and are called from the last added to the first.

    From a callback a listener may pass events to the tracker (a press, a movement, a release):
    they are handled at once. The stroke a callback is given is valid during that callback only,
    since such events move the strokes in memory or drop them. Each later listener hears about the
    stroke as it is at its turn, and not at all once a nested release has ended every stroke and
    dropped them (it has heard those later events already); strokes started from a callback of
    allStrokesEnded are kept. A listener may add or remove listeners, and must not delete the
    tracker from a callback nor throw (an exception raises a debug assertion and ends at that
    listener: see callGuarded).
*/
class StrokeTracker : public juce::MouseListener,
                      public ScreenMouseListener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;

        virtual void strokeStarted (StrokeTracker&, const Stroke&) = 0;
        virtual void strokeMoved (StrokeTracker&, const Stroke&) = 0;
        virtual void strokeEnded (StrokeTracker&, const Stroke&) = 0;
        virtual void allStrokesEnded (StrokeTracker&) = 0;
    };

    /** keepAllPoints is given to every stroke this tracker starts. */
    explicit StrokeTracker (bool keepAllPoints = false);
    ~StrokeTracker() override;

    /** Adding a null listener or one already present does nothing. */
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    void mouseDownImmediate (const ScreenMouseEvent&) override {}
    void mouseDown (const ScreenMouseEvent& e) override;
    void mouseDrag (const ScreenMouseEvent& e) override;
    void mouseUp (const ScreenMouseEvent& e) override;

    /** The strokes since the last time all of them ended, in the order they started. */
    const std::vector<Stroke>& getStrokes() const noexcept { return strokes; }
    int getNumActiveStrokes() const noexcept;
    /** The mean of the strokes (Stroke::meanOf with this tracker's keepAllPoints). */
    Stroke getMeanStroke() const;
    bool getKeepAllPoints() const noexcept { return keepAllPoints; }

private:
    /** The index of the stroke an event belongs to, or -1. */
    int findStroke (const ScreenMouseEvent& e) const;

    /** Calls every listener about the stroke numbered id, found again before each of them. */
    template <typename Callback>
    void callAbout (juce::uint64 id, Callback&& callback);

    Stroke* strokeNumbered (juce::uint64 id);
    void dropEndedStrokes();

    bool keepAllPoints;
    ListenerArray<Listener> listeners;
    std::vector<Stroke> strokes;
    std::vector<juce::uint64> strokeNumbers; // one per stroke, never reused
    juce::uint64 nextNumber = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StrokeTracker)
};

} // namespace tavrel
