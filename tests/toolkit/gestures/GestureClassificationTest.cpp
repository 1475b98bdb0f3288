/*
 * Checks the pure classification step. classifyGesture takes the strokes of the pointers that are
 * down, the thresholds and the previous GestureClassification, and returns the next one, so the
 * tests feed each result back in as the recogniser does. Pixel cases are judged with
 * thresholdsAt300Dpi, where 236 px is about 20 mm. The tests also cover the time credited to each
 * kind, saturation of that credit, the swipe test on its own, and the rejection of bad thresholds
 * by validate, the recogniser's constructor and setThresholds.
 */
#include <limits>
#include <stdexcept>

#include <gtest/gtest.h>

#include "tests/toolkit/gestures/GestureTestSupport.h"

namespace
{
using tavrel::GestureClassification;
using tavrel::GestureKind;
using tavrel::Stroke;
using tavrel::TimedPoint;
using tavrel::test::makeStroke;
using tavrel::test::thresholdsAt300Dpi;
namespace Direction = tavrel::StrokeDirection;
namespace Axis = tavrel::StrokeAxis;

/** The state a gesture has once its first stroke has started, as the recogniser sets it. */
GestureClassification pressedAt (juce::int64 timeMs)
{
    GestureClassification state;
    state.kind = GestureKind::Press;
    // One millisecond of press credit, which CreditsTimeToTheKinds expects to drop to zero once a
    // swipe takes over.
    state.kindDurationsMs[(size_t) GestureKind::Press] = 1;
    state.lastTimeMs = timeMs;
    return state;
}

TEST (GestureClassification, KindsOfMovement)
{
    struct Case
    {
        const char* what;
        std::vector<Stroke> strokes;
        GestureKind kind;
        int direction;
        int axis;
        double scale;
    };

    // For the horizontal pinches, the scale is the end gap plus one over the start gap plus one.
    // For example, pointers at x 100 and 200 that move to 60 and 240 go from a 100 px gap to a 180
    // px gap, which gives 181 / 101. Reversing the movement gives 101 / 181. The 11 px stroke is
    // under the 1 mm tap distance of about 11.8 px. Each pointer that moves 20 px stays under the
    // 2 mm pinch distance of about 23.6 px.
    const Case cases[] = {
        { "pointers moving apart horizontally pinch",
          { makeStroke ({ { 0, 100, 100 }, { 50, 60, 100 } }), makeStroke ({ { 0, 200, 100 }, { 50, 240, 100 } }) },
          GestureKind::Pinch, Direction::none, Axis::horizontal, 181.0 / 101.0 },
        { "pointers moving together pinch with a scale below 1",
          { makeStroke ({ { 0, 60, 100 }, { 50, 100, 100 } }), makeStroke ({ { 0, 240, 100 }, { 50, 200, 100 } }) },
          GestureKind::Pinch, Direction::none, Axis::horizontal, 101.0 / 181.0 },
        { "pointers pinching along different axes have no common axis",
          { makeStroke ({ { 0, 100, 100 }, { 50, 60, 100 } }), makeStroke ({ { 0, 200, 100 }, { 50, 200, 160 } }) },
          GestureKind::Pinch, Direction::none, Axis::none, 153.0 / 101.0 },
        { "a slow horizontal stroke drags (score 0.4)",
          { makeStroke ({ { 0, 0, 0 }, { 333, 236, 0 } }) },
          GestureKind::Drag, Direction::right, Axis::none, 1.0 },
        { "a fast horizontal stroke swipes",
          { makeStroke ({ { 0, 0, 0 }, { 100, 236, 0 } }) },
          GestureKind::Swipe, Direction::right, Axis::none, 1.0 },
        { "a vertical stroke at the same slow speed swipes: half the speed reference",
          { makeStroke ({ { 0, 0, 0 }, { 333, 0, 236 } }) },
          GestureKind::Swipe, Direction::down, Axis::none, 1.0 },
        { "two pointers moving fast the same way swipe that way",
          { makeStroke ({ { 0, 100, 100 }, { 100, 100, -136 } }), makeStroke ({ { 0, 200, 100 }, { 100, 200, -136 } }) },
          GestureKind::Swipe, Direction::up, Axis::none, 1.0 },
        { "two pointers moving the same way, one of them slowly, drag",
          { makeStroke ({ { 0, 100, 100 }, { 100, 336, 100 } }), makeStroke ({ { 0, 100, 200 }, { 333, 336, 200 } }) },
          GestureKind::Drag, Direction::right, Axis::none, 1.0 },
        { "a short fast stroke is still a press",
          { makeStroke ({ { 0, 0, 0 }, { 10, 11, 0 } }) },
          GestureKind::Press, Direction::none, Axis::none, 1.0 },
        { "pointers that spread by less than the pinch distance are nothing",
          { makeStroke ({ { 0, 100, 100 }, { 50, 80, 100 } }), makeStroke ({ { 0, 200, 100 }, { 50, 220, 100 } }) },
          GestureKind::None, Direction::none, Axis::horizontal, 1.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Every case starts from pressedAt (0), so the result is the first classification after
        // the press.
        const auto state = tavrel::classifyGesture (c.strokes, false, thresholdsAt300Dpi(), pressedAt (0));

        EXPECT_EQ (state.kind, c.kind);
        EXPECT_EQ (state.direction, c.direction);
        EXPECT_EQ (state.axis, c.axis);
        EXPECT_DOUBLE_EQ (state.scale, c.scale);
    }
}

TEST (GestureClassification, CreditsTimeToTheKinds)
{
    const auto thresholds = thresholdsAt300Dpi();
    auto stroke = makeStroke ({ { 1000, 0, 0 }, { 1100, 236, 0 } });
    auto state = tavrel::classifyGesture ({ stroke }, false, thresholds, pressedAt (1000));

    // Index 3 is Swipe, in the order None, Press, Drag, Swipe, Pinch, Reserved, the same order
    // nameOf uses in the recogniser tests.
    EXPECT_EQ (state.kindDurationsMs, (std::array<juce::int64, 6> { 0, 0, 0, 200, 0, 0 }))
        << "a swipe doubles its 100 ms and the press credit goes";
    EXPECT_EQ (state.lastTimeMs, 1100);
    EXPECT_EQ (state.currentPosition, juce::Point<int> (236, 0));

    // A slow stretch hands the swipe's credit to the drag.
    stroke.addPoint ({ 1400, 256, 0 });
    state = tavrel::classifyGesture ({ stroke }, false, thresholds, state);
    EXPECT_EQ (state.kind, GestureKind::Drag);
    // 20 px over 300 ms is slow, so the kind becomes Drag. The drag's 500 ms is the swipe's 200 ms
    // plus the 300 ms since lastTimeMs.
    EXPECT_EQ (state.kindDurationsMs, (std::array<juce::int64, 6> { 0, 0, 500, 0, 0, 0 }));
}

TEST (GestureClassification, LongSwipeSaturatesInsteadOfOverflowing)
{
    // Seventy moves of 120 pixels, 16 ms apart: a swipe on every one of them.
    const auto thresholds = thresholdsAt300Dpi();
    // Each move is 120 px, about 10 mm, in 16 ms, which is roughly 635 mm/s. Since the credit
    // doubles on each swipe step, it passes this maximum long before 70 steps.
    constexpr auto largest = std::numeric_limits<juce::int64>::max();
    Stroke stroke ({ 0, 0, 0 }, false);
    auto state = pressedAt (0);

    for (int move = 1; move <= 70; ++move)
    {
        stroke.addPoint ({ 16 * move, 120 * move, 0 });
        state = tavrel::classifyGesture ({ stroke }, false, thresholds, state);
        ASSERT_EQ (state.kind, GestureKind::Swipe) << "move " << move;
        // Checking on every step catches a credit that went to zero or below at any point, not
        // only at the end.
        ASSERT_GT (state.kindDurationsMs[(size_t) GestureKind::Swipe], 0) << "move " << move;
    }

    EXPECT_EQ (state.kindDurationsMs[(size_t) GestureKind::Swipe], largest);
    EXPECT_EQ (state.getLongestKind(), GestureKind::Swipe);

    // The saturated credit moves to the drag whole.
    stroke.addPoint ({ 16 * 70 + 2000, 120 * 70 + 5, 0 });
    // 5 px over 2000 ms is far below the swipe speed, so this step turns the gesture into a Drag.
    state = tavrel::classifyGesture ({ stroke }, false, thresholds, state);
    EXPECT_EQ (state.kind, GestureKind::Drag);
    EXPECT_EQ (state.kindDurationsMs[(size_t) GestureKind::Drag], largest);
    EXPECT_EQ (state.kindDurationsMs[(size_t) GestureKind::Swipe], 0);
}

TEST (GestureClassification, SwipeTest)
{
    struct Case
    {
        const char* what;
        Stroke stroke;
        bool passes;
    };

    // 236 px takes 100 ms at 200 mm/s and 333 ms at about 60 mm/s. 60 mm/s is below the 100 mm/s
    // reference horizontally but passes vertically. 59 px is about 5 mm, under the 10 mm swipe
    // distance, so its speed does not matter.
    const Case cases[] = {
        { "20 mm at 200 mm/s", makeStroke ({ { 0, 0, 0 }, { 100, 236, 0 } }), true },
        { "20 mm at 60 mm/s horizontally", makeStroke ({ { 0, 0, 0 }, { 333, 236, 0 } }), false },
        { "20 mm at 60 mm/s vertically", makeStroke ({ { 0, 0, 0 }, { 333, 0, -236 } }), true },
        { "5 mm, however fast", makeStroke ({ { 0, 0, 0 }, { 10, 59, 0 } }), false },
        { "a resting stroke is judged by its average speed",
          makeStroke ({ { 0, 0, 0 }, { 100, 236, 0 }, { 400, 236, 0 } }), true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (tavrel::passesSwipeTest (c.stroke, thresholdsAt300Dpi()), c.passes) << c.what;
}

TEST (GestureClassification, ThresholdsMustBePositive)
{
    using Thresholds = tavrel::GestureThresholds;
    // Each breaker spoils one field of a default Thresholds, by setting it to zero, a negative
    // value or NaN.
    const std::pair<const char*, void (*) (Thresholds&)> breakers[] = {
        { "longPressMs", [] (Thresholds& t) { t.longPressMs[1] = 0; } },
        { "tapMaxDistanceMm", [] (Thresholds& t) { t.tapMaxDistanceMm = 0.0; } },
        { "swipeDistanceMm", [] (Thresholds& t) { t.swipeDistanceMm = -10.0; } },
        { "swipeSpeedMmPerSecond", [] (Thresholds& t) { t.swipeSpeedMmPerSecond = 0.0; } },
        { "pinchDistanceMm", [] (Thresholds& t) { t.pinchDistanceMm = std::numeric_limits<double>::quiet_NaN(); } },
        { "holdIntervalMs", [] (Thresholds& t) { t.holdIntervalMs = 0; } },
        { "maxClicks", [] (Thresholds& t) { t.maxClicks = 0; } },
        { "clickMaxDistanceMm", [] (Thresholds& t) { t.clickMaxDistanceMm = 0.0; } },
    };

    EXPECT_NO_THROW (Thresholds().validate());

    for (const auto& [name, breakIt] : breakers)
    {
        Thresholds t;
        breakIt (t);
        EXPECT_THROW (t.validate(), std::invalid_argument) << name;
        // The braces build a temporary from t, so the expected throw must come from the
        // constructor itself.
        EXPECT_THROW (tavrel::GestureRecogniser { t }, std::invalid_argument) << name;

        tavrel::GestureRecogniser recogniser;
        EXPECT_THROW (recogniser.setThresholds (t), std::invalid_argument) << name;
        // A rejected setThresholds must leave the recogniser's default thresholds in place, which
        // is checked here through swipeDistanceMm.
        EXPECT_DOUBLE_EQ (recogniser.getThresholds().swipeDistanceMm, Thresholds().swipeDistanceMm);
    }
}

} // namespace
