/*
 * Checks how a Stroke turns timed points into distance, direction, speed and millimetre measures,
 * and how several strokes merge into a mean. It also checks how StrokeTracker turns pointer
 * presses, drags and releases into strokes and listener callbacks. Stroke tests build strokes from
 * {time in ms, x, y} points, either directly or through makeStroke. Tracker tests drive
 * StrokeTracker with PointerScript events on a component and write what listeners hear as words.
 * The last test passes events back into the tracker from inside its own callbacks, so the order in
 * which listeners are added matters there.
 */
#include <functional>
#include <utility>

#include <gtest/gtest.h>

#include "tests/toolkit/gestures/GestureTestSupport.h"
#include "ui_toolkit/gestures/StrokeTracker.h"

namespace
{
using tavrel::ScreenMouseEvent;
using tavrel::Stroke;
using tavrel::StrokeTracker;
using tavrel::TimedPoint;
using tavrel::test::makeStroke;
using tavrel::test::PointerScript;
namespace Direction = tavrel::StrokeDirection;

// Each row gives its first point to the constructor and the rest to addPoint. For example, (0,0,0)
// then (100,3,3) moves sqrt(18) ≈ 4.24 px in 100 ms, so the expected speed is sqrt(18) × 10 px per
// second.
TEST (Stroke, AddPointTable)
{
    struct Case
    {
        const char* what;
        std::vector<TimedPoint> points;
        bool keepAllPoints;
        double totalDistance;
        int lastDirection;
        double speed;
        size_t numPoints;
        // Distance per direction, indexed by the Direction values: the rows put up at 1, down at
        // 2, left at 3 and right at 4.
        std::array<double, 5> directionDistance;
    };

    // Length of a (3, 3) move, used by the two rows whose horizontal and vertical magnitudes tie.
    const auto diagonal = std::sqrt (18.0);

    // The speed comes from the latest segment: 10 px in 100 ms gives 100. A point at the latest
    // position is not stored; after 201 ms at rest the speed is 0, after 150 ms it stays 100. A
    // move at an unchanged time (100 ms) still adds its 20 px and is stored, but the speed stays
    // 100.
    const Case cases[] = {
        { "equal magnitudes count as horizontal (right)", { { 0, 0, 0 }, { 100, 3, 3 } }, false,
          diagonal, Direction::right, diagonal * 10.0, 2, { 0, 0, 0, 0, diagonal } },
        { "equal magnitudes count as horizontal (left)", { { 0, 0, 0 }, { 100, -3, 3 } }, false,
          diagonal, Direction::left, diagonal * 10.0, 2, { 0, 0, 0, diagonal, 0 } },
        { "a steeper movement is vertical", { { 0, 0, 0 }, { 100, 1, -5 } }, false,
          std::sqrt (26.0), Direction::up, std::sqrt (26.0) * 10.0, 2, { 0, std::sqrt (26.0), 0, 0, 0 } },
        { "without keepAllPoints only the first and latest points stay",
          { { 0, 0, 0 }, { 100, 0, 5 }, { 200, 0, 15 } }, false,
          15.0, Direction::down, 100.0, 2, { 0, 0, 15.0, 0, 0 } },
        { "with keepAllPoints every moving point stays",
          { { 0, 0, 0 }, { 100, 0, 5 }, { 200, 0, 15 } }, true,
          15.0, Direction::down, 100.0, 3, { 0, 0, 15.0, 0, 0 } },
        { "a point at the latest position is not stored; a rest over 0.2 s clears the speed",
          { { 0, 0, 0 }, { 100, 10, 0 }, { 301, 10, 0 } }, true,
          10.0, Direction::right, 0.0, 2, { 0, 0, 0, 0, 10.0 } },
        { "a shorter rest keeps the speed",
          { { 0, 0, 0 }, { 100, 10, 0 }, { 250, 10, 0 } }, true,
          10.0, Direction::right, 100.0, 2, { 0, 0, 0, 0, 10.0 } },
        { "a movement without elapsed time keeps the previous speed",
          { { 0, 0, 0 }, { 100, 10, 0 }, { 100, 30, 0 } }, true,
          30.0, Direction::right, 100.0, 3, { 0, 0, 0, 0, 30.0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Stroke stroke (c.points.front(), c.keepAllPoints);

        for (size_t i = 1; i < c.points.size(); ++i)
            stroke.addPoint (c.points[i]);

        EXPECT_DOUBLE_EQ (stroke.totalDistance, c.totalDistance);
        EXPECT_EQ (stroke.lastDirection, c.lastDirection);
        EXPECT_NEAR (stroke.speed, c.speed, 1e-9);
        ASSERT_EQ (stroke.points.size(), c.numPoints);
        // Whether or not middle points are kept, the first point stays at the front.
        EXPECT_EQ (stroke.points.front().x, c.points.front().x);

        for (size_t i = 0; i < 5; ++i)
            EXPECT_DOUBLE_EQ (stroke.directionDistance[i], c.directionDistance[i]) << "direction " << i;
    }
}

// directionOf picks the larger magnitude, gives ties to the horizontal axis and reads negative y
// as up; a zero delta has no direction.
TEST (Stroke, DirectionAndAxisOfVectors)
{
    struct Case
    {
        juce::Point<int> delta;
        int direction;
    };

    const Case cases[] = {
        { { 0, 0 }, Direction::none }, { { 0, -1 }, Direction::up }, { { 2, 3 }, Direction::down },
        { { -4, 4 }, Direction::left }, { { 4, -4 }, Direction::right }, { { 5, 0 }, Direction::right },
    };

    for (const auto& c : cases)
        EXPECT_EQ (Stroke::directionOf (c.delta), c.direction) << c.delta.toString();

    // getAxis follows the dominant movement; a one-point stroke has none.
    EXPECT_EQ (makeStroke ({ { 0, 0, 0 }, { 10, 0, 9 } }).getAxis(), tavrel::StrokeAxis::vertical);
    EXPECT_EQ (makeStroke ({ { 0, 0, 0 }, { 10, -9, 0 } }).getAxis(), tavrel::StrokeAxis::horizontal);
    EXPECT_EQ (makeStroke ({ { 0, 0, 0 } }).getAxis(), tavrel::StrokeAxis::none);
}

// The stroke rests at x=100 from 1100 to 1500 ms. That point is not stored, so the duration stays
// 100 ms, and after 400 ms at rest the current speed is 0. The average speed is 100 px / 0.1 s =
// 1000 px/s, scaled to millimetres.
TEST (Stroke, MeasuresInMillimetres)
{
    const auto mmPerPixel = tavrel::test::millimetresPerPixel();
    const auto stroke = makeStroke ({ { 1000, 0, 0 }, { 1100, 100, 0 }, { 1500, 100, 0 } });

    EXPECT_EQ (stroke.getDurationMs(), 100) << "the resting point is not stored";
    EXPECT_DOUBLE_EQ (stroke.getDistanceMm(), 100.0 * mmPerPixel);
    EXPECT_DOUBLE_EQ (stroke.getSpeedMm(), 0.0);
    EXPECT_DOUBLE_EQ (stroke.getAverageSpeedMm(), 1000.0 * mmPerPixel);
    // A single point has zero duration, and its expected average speed is 0.
    EXPECT_DOUBLE_EQ (makeStroke ({ { 5, 0, 0 } }).getAverageSpeedMm(), 0.0) << "no duration";

    // Only without displays: 300 px converts to 25.4 mm, one inch, i.e. 300 pixels per inch.
    if (juce::Desktop::getInstance().getDisplays().displays.isEmpty())
    {
        EXPECT_DOUBLE_EQ (tavrel::pixelsToMillimetres (300.0, {}), 25.4);
    }
}

// right moves 100 px in 100 ms (1000 px/s); slowerRight moves 50 px in 200 ms (250 px/s); left
// moves 60 px leftward.
TEST (Stroke, MergeIsARunningMean)
{
    auto right = makeStroke ({ { 0, 0, 0 }, { 100, 100, 0 } });
    right.numberOfClicks = 2;
    right.modifiers = juce::ModifierKeys::shiftModifier;
    right.finished = true;
    auto slowerRight = makeStroke ({ { 10, 0, 10 }, { 210, 50, 10 } });
    slowerRight.modifiers = juce::ModifierKeys::ctrlModifier;
    const auto left = makeStroke ({ { 0, 200, 0 }, { 50, 140, 0 } });

    {
        SCOPED_TRACE ("two strokes in the same direction");
        // Distance (100 + 50) / 2 = 75 and speed (1000 + 250) / 2 = 625. Coordinates are averaged:
        // first y (0 + 10) / 2 = 5, latest x (100 + 50) / 2 = 75. Times take the earliest start
        // (0) and the latest end (210). Modifiers are combined, and the mean is not finished while
        // slowerRight is not.
        auto mean = Stroke::meanOf ({ right, slowerRight }, false);
        EXPECT_DOUBLE_EQ (mean.totalDistance, 75.0);
        EXPECT_DOUBLE_EQ (mean.speed, (1000.0 + 250.0) / 2.0);
        EXPECT_EQ (mean.getDirection(), Direction::right);
        EXPECT_DOUBLE_EQ (mean.directionDistance[Direction::right], 75.0);
        EXPECT_EQ (mean.numberOfClicks, 2);
        EXPECT_EQ (mean.modifiers, juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier);
        EXPECT_FALSE (mean.finished) << "one stroke is still down";
        ASSERT_EQ (mean.points.size(), 2u);
        EXPECT_EQ (mean.getFirstPoint().timeMs, 0);
        EXPECT_EQ (mean.getFirstPoint().x, 0);
        EXPECT_EQ (mean.getFirstPoint().y, 5);
        EXPECT_EQ (mean.getLatestPoint().timeMs, 210);
        EXPECT_EQ (mean.getLatestPoint().x, 75);
        EXPECT_EQ (mean.getLatestPoint().y, 5);
    }
    {
        SCOPED_TRACE ("three strokes: the mean of all three");
        auto third = makeStroke ({ { 0, 0, 60 }, { 100, 300, 60 } });
        // A third stroke of 300 px gives (100 + 50 + 300) / 3 = 150, so each stroke weighs one
        // third.
        auto mean = Stroke::meanOf ({ right, slowerRight, third }, false);
        EXPECT_NEAR (mean.totalDistance, (100.0 + 50.0 + 300.0) / 3.0, 1e-9);
        EXPECT_EQ (mean.getDirection(), Direction::right);
    }
    {
        SCOPED_TRACE ("opposite directions leave no dominant direction");
        // right (100 px) and left (60 px) average to 80 in total. The expected per-direction
        // entries are 0 apart from index 0, so getDirection reports none.
        auto mean = Stroke::meanOf ({ right, left }, false);
        EXPECT_EQ (mean.directionDistance, (std::array<double, 5> { 1.0, 0.0, 0.0, 0.0, 0.0 }));
        EXPECT_EQ (mean.getDirection(), Direction::none);
        EXPECT_DOUBLE_EQ (mean.totalDistance, 80.0);
    }
    {
        SCOPED_TRACE ("index 0 copies");
        // Merging at index 0 takes over the merged stroke's distance, points and last direction.
        Stroke mean (true);
        mean.merge (left, 0);
        EXPECT_DOUBLE_EQ (mean.totalDistance, left.totalDistance);
        EXPECT_EQ (mean.points.size(), left.points.size());
        EXPECT_EQ (mean.lastDirection, Direction::left);
    }
}

/** Writes what a tracker's listeners hear into one line of words. */
class TrackerLog : public StrokeTracker::Listener
{
public:
    void strokeStarted (StrokeTracker& t, const Stroke&) override { add ("started", t); }
    void strokeMoved (StrokeTracker& t, const Stroke&) override { add ("moved", t); }
    void strokeEnded (StrokeTracker& t, const Stroke&) override { add ("ended", t); }
    void allStrokesEnded (StrokeTracker& t) override { add ("all", t); }

    juce::String text() const { return words.joinIntoString (" "); }

private:
    void add (const char* what, StrokeTracker& t)
    {
        // Each word pairs the callback with the active stroke count at that moment. started:1 on
        // the first press and ended:0 on the last release show the count already updated.
        words.add (juce::String (what) + ":" + juce::String (t.getNumActiveStrokes()));
    }

    juce::StringArray words;
};

// The surface sits at (20, 10), so a press at local x 100 has screen x 120 and a drag to 60 gives
// 80. Both strokes move 40 px, so the mean distance is 40.
TEST (StrokeTracker, FollowsEachPointerFromPressToRelease)
{
    juce::Component surface;
    surface.setBounds (20, 10, 400, 400);
    StrokeTracker tracker;
    TrackerLog log;
    tracker.addListener (&log);

    const PointerScript a (surface, { 100, 100 }, 1000), b (surface, { 200, 100 }, 1010);
    tracker.mouseDown (a.press());
    tracker.mouseDown (b.press());
    tracker.mouseDrag (a.drag ({ 60, 100 }, 1050));
    tracker.mouseDrag (b.drag ({ 240, 100 }, 1060));

    ASSERT_EQ (tracker.getStrokes().size(), 2u);
    const auto& strokeA = tracker.getStrokes()[0];
    EXPECT_EQ (strokeA.getFirstPoint().x, 120) << "screen coordinates";
    EXPECT_EQ (strokeA.getLatestPoint().x, 80);
    EXPECT_EQ (strokeA.getLatestPoint().timeMs, 1050);
    EXPECT_EQ (strokeA.component.getComponent(), &surface);
    EXPECT_DOUBLE_EQ (tracker.getMeanStroke().totalDistance, 40.0);

    tracker.mouseUp (a.release ({ 60, 100 }, 1070));
    tracker.mouseUp (b.release ({ 250, 100 }, 1080));

    // allStrokesEnded follows the release that leaves no stroke active.
    EXPECT_EQ (log.text(), "started:1 started:2 moved:2 moved:2 ended:1 ended:0 all:0");
    EXPECT_TRUE (tracker.getStrokes().empty());
}

// A drag or release reaches a stroke only with the same press time, a press position within 2
// pixels and the same input type. Otherwise nothing is heard after the start.
TEST (StrokeTracker, IgnoresEventsOfNoStroke)
{
    struct Case
    {
        const char* what;
        juce::int64 pressTimeMs;
        juce::Point<int> pressPosition;
        int inputType;
        bool moves;
    };

    const Case cases[] = {
        { "the stroke's own events", 1000, { 100, 100 }, tavrel::InputType::mouse, true },
        { "a press 2 pixels away still matches", 1000, { 102, 100 }, tavrel::InputType::mouse, true },
        { "a press 3 pixels away", 1000, { 103, 100 }, tavrel::InputType::mouse, false },
        { "another press time", 1001, { 100, 100 }, tavrel::InputType::mouse, false },
        { "another pointer kind", 1000, { 100, 100 }, tavrel::InputType::touch, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::Component surface;
        surface.setBounds (0, 0, 400, 400);
        StrokeTracker tracker;
        TrackerLog log;
        tracker.addListener (&log);

        tracker.mouseDown (PointerScript (surface, { 100, 100 }, 1000).press());
        const PointerScript other (surface, c.pressPosition, c.pressTimeMs);
        // The ScreenMouseEvent wrapper sets the input type the tracker compares.
        tracker.mouseDrag (ScreenMouseEvent (other.drag ({ 150, 150 }, 1100), c.inputType));
        tracker.mouseUp (ScreenMouseEvent (other.release ({ 150, 150 }, 1200), c.inputType));

        EXPECT_EQ (log.text(), c.moves ? "started:1 moved:1 ended:0 all:0" : "started:1");
    }
}

TEST (StrokeTracker, ListenersMayPassEventsFromTheirCallbacks)
{
    // The listener added last hears each event first and passes an event of its own to the
    // tracker from the callback named. The listener added first must then hear about the right
    // stroke (a press moves the strokes in memory), or not at all once a nested release has
    // ended and dropped it; and a stroke started from allStrokesEnded is kept.
    enum class Act { pressB, releaseA };

    struct Case
    {
        const char* what;
        const char* when;
        Act act;
        bool releaseA; // the script releases A itself, after its press
        const char* heard;
        size_t strokesLeft;
    };

    // pressB at started: the actor presses B during A's start, so the observer hears B (x 200)
    // before A (x 100). releaseA at started: A ends and is dropped first, so only ended and all
    // reach the observer. pressB at all: B, pressed while allStrokesEnded is delivered, is the one
    // stroke left.
    const Case cases[] = {
        { "a press while a stroke starts", "started", Act::pressB, false, "started:200 started:100", 2 },
        { "a release of the stroke while it starts", "started", Act::releaseA, false, "ended:100 all", 0 },
        { "a press when all strokes have ended", "all", Act::pressB, true, "started:100 ended:100 started:200 all", 1 },
    };

    /** Words with the screen x of the stroke's first point. */
    class Observer : public StrokeTracker::Listener
    {
    public:
        void strokeStarted (StrokeTracker&, const Stroke& s) override { add ("started", s); }
        void strokeMoved (StrokeTracker&, const Stroke& s) override { add ("moved", s); }
        void strokeEnded (StrokeTracker&, const Stroke& s) override { add ("ended", s); }
        void allStrokesEnded (StrokeTracker&) override { words.add ("all"); }

        juce::StringArray words;

    private:
        void add (const char* what, const Stroke& s) { words.add (juce::String (what) + ":" + juce::String (s.getFirstPoint().x)); }
    };

    /** Runs its action once, from the callback named. */
    class Actor : public StrokeTracker::Listener
    {
    public:
        Actor (const char* when, std::function<void()> action) : once (when, std::move (action)) {}

        void strokeStarted (StrokeTracker&, const Stroke&) override { once.reached ("started"); }
        void strokeMoved (StrokeTracker&, const Stroke&) override { once.reached ("moved"); }
        void strokeEnded (StrokeTracker&, const Stroke&) override { once.reached ("ended"); }
        void allStrokesEnded (StrokeTracker&) override { once.reached ("all"); }

    private:
        tavrel::test::ActOnce once;
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::Component surface;
        surface.setBounds (0, 0, 400, 400);
        StrokeTracker tracker;
        const PointerScript a (surface, { 100, 100 }, 1000), b (surface, { 200, 100 }, 1010);

        Observer observer;
        // Captures the tracker and scripts by reference and re-enters the tracker from inside its
        // callback.
        Actor actor (c.when, [&]
        {
            if (c.act == Act::pressB)
                tracker.mouseDown (b.press());
            else
                tracker.mouseUp (a.release ({ 100, 100 }, 1020));
        });

        tracker.addListener (&observer);
        tracker.addListener (&actor);

        tracker.mouseDown (a.press());

        if (c.releaseA)
            tracker.mouseUp (a.release ({ 100, 100 }, 1020));

        EXPECT_EQ (observer.words.joinIntoString (" "), c.heard);
        EXPECT_EQ (tracker.getStrokes().size(), c.strokesLeft);
    }
}

} // namespace
