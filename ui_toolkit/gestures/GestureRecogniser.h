#pragma once

#include "listeners/ListenerArray.h"
#include "ui_toolkit/gestures/StrokeSeriesAggregator.h"

namespace tavrel
{

/** What the pointers do. Reserved has a duration counter of its own but is never classified. */
enum class GestureKind : int
{
    None = 0,
    Press,
    Drag,
    Swipe,
    Pinch,
    Reserved
};

constexpr int numGestureKinds = 6;

/** The limits a GestureRecogniser judges by, kept together. Every value must be above 0. */
struct GestureThresholds
{
    /** How long a pointer must rest before it counts as a long press, per pointer kind (mouse,
        touch, pen), in milliseconds. Also the click window of each press: see GestureRecogniser. */
    std::array<int, 3> longPressMs { 400, 500, 400 };
    /** Longest path, in millimetres, that still leaves a press a press. */
    double tapMaxDistanceMm = 1.0;
    /** Path length, in millimetres, at which a movement is fully a swipe by distance; half of it
        scores nothing. */
    double swipeDistanceMm = 10.0;
    /** Horizontal speed, in millimetres per second, at which a movement is fully a swipe by speed;
        vertical movements need half of it. */
    double swipeSpeedMmPerSecond = 100.0;
    /** Change of a pointer's distance from the pointers' centre, in millimetres, beyond which it
        takes part in a pinch. */
    double pinchDistanceMm = 2.0;
    /** Time after the first stroke of a series at which the series counts as held, in ms. */
    int holdIntervalMs = 300;
    /** Presses that end a click series at once. */
    int maxClicks = 2;
    /** Largest distance, in millimetres, between presses of one click series. */
    double clickMaxDistanceMm = 2.0;

    /** Throws std::invalid_argument naming the first value that is not above 0 (or not finite). */
    void validate() const;
};

/** The state that the classification reads and writes. */
struct GestureClassification
{
    GestureKind kind = GestureKind::None;
    /** StrokeDirection code of the latest Drag or Swipe. */
    int direction = StrokeDirection::none;
    /** StrokeAxis code shared by the pointers of a Pinch, none when they differ. */
    int axis = StrokeAxis::none;
    /** A Pinch's spread of the latest points over the spread of the first points. */
    double scale = 1.0;
    /** Event time up to which durations have been credited. */
    juce::int64 lastTimeMs = 0;
    /** Time credited to each kind; saturates at the largest int64 instead of overflowing. */
    std::array<juce::int64, numGestureKinds> kindDurationsMs {};
    /** Screen position of the mean of the pointers' latest points. */
    juce::Point<int> currentPosition;

    /** The kind with the largest credited time (the lower kind on ties). */
    GestureKind getLongestKind() const noexcept;

    /** Credits the time from lastTimeMs to timeMs to a kind, clears the Press credit once Press is
        no longer the longest, and moves lastTimeMs on to timeMs. A kind outside the enumeration
        throws std::out_of_range. */
    void addDuration (GestureKind kindToCredit, juce::int64 timeMs);
};

/** Whether a stroke moves far and fast enough to be a swipe: distance and speed (the latest
    speed, or the average when the pointer rests) each score 0 at half their threshold and 1 at the
    threshold, and the combined score must exceed 0.66. */
bool passesSwipeTest (const Stroke& stroke, const GestureThresholds& thresholds);

/**
    Classifies the strokes of a gesture after a movement and returns the new state.

    - While the longest-credited kind is Press and no stroke has moved tapMaxDistanceMm, nothing
      changes.
    - Strokes whose mean has a dominant direction are a Swipe when every stroke passes the swipe
      test, else a Drag; direction is set.
    - Otherwise the strokes are a Pinch when any of them changes its distance from the strokes'
      centre by more than pinchDistanceMm (axis and scale are set), else None.
    - The time since previous.lastTimeMs up to the latest point is credited to the new kind; Drag
      takes over the Swipe credit, a Swipe doubles its own credit (saturating) and clears Drag's.
      The resulting kind is the longest-credited one.

    Pure apart from the display density that turns pixels into millimetres.
*/
GestureClassification classifyGesture (const std::vector<Stroke>& strokes, bool keepAllPoints,
                                       const GestureThresholds& thresholds, GestureClassification previous);

/**
    Turns pointer input into gestures: press, long press, drag, swipe and pinch.

    Attach it to a component with addMouseListener. Each press goes to two click aggregators: one
    feeds a StrokeTracker whose movements are classified (classifyGesture), the other a
    StrokeSeriesAggregator that tells when the series of presses ends.

    - gesturePressed: a press that opens a click series, at once.
    - gestureChanged: the first stroke starts (kind Press), and every classified movement that is
      not a Press.
    - gestureLongPressed: once, when the first stroke has rested longPressMs while still a Press.
    - gestureEnded: once, when the last pointer of the series is up and its release has been
      delivered; the state is reset after the listeners return. A pointer whose component was
      deleted under it counts as up once its click window is over (see
      ConsecutiveClickAggregator).

    Timing of the long press: the click window of a press is longPressMs of its pointer kind, and
    the stroke (with the long-press timer) starts only when that window ends or the pointer moves.
    A pointer held still therefore reports gestureLongPressed about twice longPressMs after the
    press.

    Message thread only. Listeners are not owned and are called from the last added to the first.

    From a callback a listener may delete components, the pressed one included (closing a panel
    from its own button in gesturePressed does: the press then goes on without its component, and
    the gesture ends once its click window is over, as for any deleted component); pass new events
    to the recogniser (handled at once, as if they had come then); enable or disable it; and add
    or remove listeners. It must not delete the recogniser from a callback, and must not throw:
    an exception from a listener or from the input-type function raises a debug assertion and
    ends there (see callGuarded), since nothing may throw out of JUCE's mouse and timer callbacks.
*/
class GestureRecogniser : public juce::MouseListener,
                          public ScreenMouseListener,
                          public StrokeTracker::Listener,
                          public StrokeSeriesAggregator::Listener,
                          public juce::Timer
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;

        virtual void gesturePressed (GestureRecogniser&) = 0;
        virtual void gestureLongPressed (GestureRecogniser&) = 0;
        virtual void gestureChanged (GestureRecogniser&) = 0;
        virtual void gestureEnded (GestureRecogniser&) = 0;
    };

    /** Throws std::invalid_argument for invalid thresholds. */
    explicit GestureRecogniser (const GestureThresholds& thresholds = {});
    ~GestureRecogniser() override;

    /** Adding a null listener or one already present does nothing. */
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** A disabled recogniser ignores mouse events. */
    void setEnabled (bool shouldBeEnabled) noexcept { enabled = shouldBeEnabled; }
    bool isEnabled() const noexcept { return enabled; }

    /** Throws std::invalid_argument for invalid thresholds and keeps the old ones. */
    void setThresholds (const GestureThresholds& newThresholds);
    const GestureThresholds& getThresholds() const noexcept { return thresholds; }

    /** Decides the pointer kind of each event (null: the event's source decides).

        The kind picks the long-press time and the click window, so it must be one of InputType's
        three. Any other answer (3, -1, ...) or an exception is the function's fault: it raises a
        debug assertion, and the event's source decides its kind, as without a function (see
        ConsecutiveClickAggregator::getInputType). The event is kept rather than ignored: a
        press dropped in a release build, where the assertion is silent, would leave that pointer
        without any gesture, while the source's kind is what JUCE itself knows of the pointer. */
    void setInputTypeFunction (InputTypeFunction function);

    GestureKind getKind() const noexcept { return state.kind; }
    /** The longest-credited kind. */
    GestureKind getCurrentKind() const noexcept { return state.getLongestKind(); }
    const GestureClassification& getClassification() const noexcept { return state; }
    bool isLongPressed() const noexcept { return longPressed; }
    int getNumberOfClicks() const noexcept { return numberOfClicks; }
    /** The most pointers down at once in this gesture. */
    int getTouchCount() const noexcept { return touchCount; }
    int getInputType() const noexcept { return inputType; }
    juce::Component* getComponent() const noexcept { return component.getComponent(); }
    juce::Point<int> getStartPosition() const noexcept { return startPosition; }
    juce::Point<int> getCurrentPosition() const noexcept { return state.currentPosition; }
    int getModifiers() const noexcept { return modifiers; }
    int getDirection() const noexcept { return state.direction; }
    int getAxis() const noexcept { return state.axis; }
    double getScale() const noexcept { return state.scale; }

    /** Credits the time since the last credit, up to now, to a kind (as a classification does). */
    void addDuration (GestureKind kind);

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    void mouseDownImmediate (const ScreenMouseEvent&) override;
    void mouseDown (const ScreenMouseEvent&) override {}
    void mouseDrag (const ScreenMouseEvent&) override {}
    void mouseUp (const ScreenMouseEvent&) override {}

    void strokeStarted (StrokeTracker& source, const Stroke& stroke) override;
    void strokeMoved (StrokeTracker& source, const Stroke& stroke) override;
    void strokeEnded (StrokeTracker&, const Stroke&) override {}
    void allStrokesEnded (StrokeTracker&) override {}

    void seriesHeld (StrokeSeriesAggregator&, int startedCount, const Stroke&) override;
    void seriesEnded (StrokeSeriesAggregator&, int startedCount, const Stroke&) override;

    /** The long-press timer. */
    void timerCallback() override;

private:
    void reset();

    /** The long-press time of a pointer kind, which the click aggregators only give known. */
    int getLongPressMs (int type) const noexcept;

    bool enabled = true;
    ListenerArray<Listener> listeners;
    GestureThresholds thresholds;
    ConsecutiveClickAggregator clicks;
    StrokeTracker tracker;
    StrokeSeriesAggregator series;
    GestureClassification state;
    bool longPressed = false;
    int numberOfClicks = 0;
    int touchCount = 0;
    int inputType = InputType::mouse;
    juce::Component::SafePointer<juce::Component> component;
    juce::Point<int> startPosition;
    int modifiers = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GestureRecogniser)
};

} // namespace tavrel
