#pragma once

#include <memory>

#include "listeners/ListenerArray.h"
#include "ui_toolkit/gestures/ScreenMouseEvent.h"

namespace tavrel
{

/**
    Turns the presses and releases of a component into click series. Presses that follow the
    first press of a series within its time window, and lie close to it on the screen, join the
    series; its press and release are then delivered once, late, with the final count as
    numberOfClicks.

    - A press that opens a series goes to mouseDownImmediate at once.
    - When the window ends, the press is delivered with the count reached so far, and the release
      straight after it if the button is already up. The window starts with the first press and
      is never extended.
    - A release that reaches maxClicks delivers the press and the release at once.
    - A release that comes after the window has ended is delivered at once.
    - A drag (a movement since the press) delivers the press early, ends the waiting and is passed
      on with the series' count.
    - A release that belongs to no series goes to mouseUp at once, with the event's own count.
    - A series whose component is deleted before its release (JUCE then sends none) ends with a
      release where the pointer was last seen once its window is over: when the window ends, or
      at the next press if the component went after that. Events delivered after the deletion
      name no component; their positions are screen positions.

    A press joins a series when the series' component still exists, its latest press is not later
    than the event, the pointer kind is the same (see setInputTypeFunction) and the screen
    distance between the press and the series' first press, in whole pixels, is below
    getMaxDistancePixels; the nearest series wins, the oldest on ties.

    Attach it to a component with addMouseListener (or call the mouse operations yourself). Message
    thread only. Listeners are not owned; they are called from the last added to the first, each
    with its own copy of the record.

    From a callback a listener may delete components (the event's own included: the listeners
    after it, and what the aggregator delivers later, get the event without it, at its screen
    positions), pass new events to the aggregator (they are handled at once, as if they had come
    then), call endSeriesOfDeletedComponents, and add or remove listeners. A series whose release
    is being delivered is no longer open: nothing done from that callback finds it again. A
    listener must not delete the aggregator from a callback, and must not throw: an exception
    from a listener raises a debug assertion and ends at that listener (see callGuarded), so that
    nothing throws out of JUCE's mouse and timer callbacks.

    Known limit of the design: with several touches, a press that joins a series whose press was
    already delivered is not delivered itself, so listeners may see one press and two releases.
*/
class ConsecutiveClickAggregator : public juce::MouseListener
{
public:
    class PendingMouseDown;

    /** timeWindowMs below 1 acts as 1 ms; maxClicks must be at least 1 and maxDistanceMm above 0
        (std::invalid_argument otherwise). */
    ConsecutiveClickAggregator (int timeWindowMs = 400, int maxClicks = 2, double maxDistanceMm = 2.0);
    ~ConsecutiveClickAggregator() override;

    /** Adding a null listener or one already present does nothing. */
    void addListener (ScreenMouseListener* listener);
    void removeListener (ScreenMouseListener* listener);

    /** The window of series opened from now on; open series keep theirs. */
    void setTimeWindow (int milliseconds) noexcept { timeWindowMs = milliseconds; }
    int getTimeWindow() const noexcept { return timeWindowMs; }

    /** Throws std::invalid_argument below 1. */
    void setMaxClicks (int clicks);
    int getMaxClicks() const noexcept { return maxClicks; }

    /** The largest screen distance from a series' first press, in millimetres; throws
        std::invalid_argument unless above 0. */
    void setMaxDistance (double millimetres);
    double getMaxDistance() const noexcept { return maxDistanceMm; }

    /** The distance limit in whole pixels at a screen point: never below 1, so that a series'
        own release (at distance 0) always finds it however small the limit. */
    int getMaxDistancePixels (juce::Point<int> screenPoint) const;

    /** Decides the pointer kind of each event (null: the event's source decides). */
    void setInputTypeFunction (InputTypeFunction function);

    /** The event's pointer kind: the input-type function's answer, else the event source's. An
        answer outside InputType's kinds, or an exception from the function, is the function's
        fault: it raises a debug assertion and the event's source decides, as without a function,
        so that every class fed by this one only ever sees a kind it knows. */
    int getInputType (const juce::MouseEvent& e) const;

    /** The open series, oldest first. The pointers stay valid until the series ends. */
    int getNumPendingSeries() const noexcept { return pending.size(); }
    PendingMouseDown* getPendingSeries (int index) const noexcept { return pending[index]; }

    /** The open series that the event belongs to (the rule above), or null. */
    PendingMouseDown* findSeries (const juce::MouseEvent& e) const;

    /** Ends each series whose component is gone and whose window is over, oldest first. A press
        does this first; a caller that feeds several aggregators can do it for all of them before
        the press. */
    void endSeriesOfDeletedComponents();

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    /**
        One open series. Owned by its aggregator, which deletes it once its release has been
        delivered. Its timer is the series' window: calling timerCallback ends the window at once.
    */
    class PendingMouseDown : public juce::Timer
    {
    public:
        /** Opens a series with the press e and starts its window. */
        PendingMouseDown (ConsecutiveClickAggregator& owner, const juce::MouseEvent& e);
        ~PendingMouseDown() override;

        /** Ends the window: delivers the press if it is not yet delivered, then the release if the
            button is up or the component is gone, which ends the series and deletes this object. */
        void timerCallback() override;

        /** Events of this series; a release or drag may end it and delete this object. */
        void mouseDown (const juce::MouseEvent& e);
        void mouseDrag (const juce::MouseEvent& e);
        void mouseUp (const juce::MouseEvent& e);

        int getClickCount() const noexcept { return clickCount; }
        bool isDownDelivered() const noexcept { return downDelivered; }
        bool hasRelease() const noexcept { return upEvent != nullptr; }
        int getInputType() const noexcept { return inputType; }
        /** The first press's screen position. */
        juce::Point<int> getDownScreenPosition() const noexcept { return downScreenPosition; }
        /** The latest press, with numberOfClicks the series count. */
        const juce::MouseEvent& getDownEvent() const noexcept { return *downEvent; }
        juce::Component* getComponent() const noexcept { return component.getComponent(); }
        /** The window has ended (or a drag ended it) and the release is still to come. */
        bool isWaitingForRelease() const noexcept { return downDelivered && ! isTimerRunning(); }

    private:
        void deliverPress();
        void deliverRelease();
        void releaseWhereLastSeen();

        ConsecutiveClickAggregator& owner;
        int clickCount = 1;
        std::unique_ptr<juce::MouseEvent> downEvent;
        juce::Component::SafePointer<juce::Component> component;
        juce::Point<int> downScreenPosition;
        bool downDelivered = false;
        std::unique_ptr<juce::MouseEvent> upEvent;
        juce::Component::SafePointer<juce::Component> upComponent; // upEvent's event component
        juce::Point<int> upScreenPosition;
        juce::Point<int> lastScreenPosition;
        juce::Time lastEventTime;
        bool draggedSincePress = false;
        int inputType;
        bool ending = false; // its release is being delivered

        JUCE_DECLARE_WEAK_REFERENCEABLE (PendingMouseDown)
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PendingMouseDown)
    };

private:
    void callListeners (void (ScreenMouseListener::*operation) (const ScreenMouseEvent&),
                        const ScreenMouseEvent& record);

    // Takes an open series out of the list; the caller owns it now.
    std::unique_ptr<PendingMouseDown> takeSeries (PendingMouseDown* series);

    int timeWindowMs;
    int maxClicks;
    ListenerArray<ScreenMouseListener> listeners;
    juce::OwnedArray<PendingMouseDown> pending;
    double maxDistanceMm;
    InputTypeFunction inputTypeOf;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConsecutiveClickAggregator)
};

} // namespace tavrel
