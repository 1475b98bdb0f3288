/*
 * Tests ProbabilityCircle's static geometry helpers (segment angles, ring size, arc colours), then
 * hit testing, mouse handling and painting on a 400 x 300 instance showing typicalScores. pointAt
 * turns an angle and a distance from the ring's centre into component coordinates, so each case
 * can aim at a chosen segment, edge, hole or outside point. The mouse tests drive mouseDown,
 * mouseMove and mouseExit directly and read the results through onSegmentClicked and
 * getHoveredSegment. The paint tests render a snapshot through the harness and check single pixels
 * or count pixels near a colour.
 */
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "plugin/editor/ProbabilityCircle.h"
#include "tests/harness/UiTestSupport.h"

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();
// Two scores at this value overflow to infinity when summed as floats, so the "near the float
// maximum" case checks that the shares still come out as halves.
constexpr float fmax = std::numeric_limits<float>::max();

// These sum to 1, so the segments take pi, 0.6 pi and 0.4 pi of the ring, in that order.
const std::vector<float> typicalScores { 0.5f, 0.3f, 0.2f };

// A 400 x 300 circle: ring centre (200, 150), radius 140, edges at 131 and 149.
constexpr int width = 400;
constexpr int height = 300;
const juce::Point<float> centre (200.0f, 150.0f);
constexpr float radius = 140.0f;

// The colour the paint tests expect on the ring wherever no arc is drawn.
constexpr juce::uint32 ringBackground = 0xff212226;
// The expected colours of arcs 0, 1 and 2 when there are three scores.
const juce::uint32 arcColours[] = { 0xffaac6fa, 0xff5991f7, 0xff5b667e };

/** The point at this angle (clockwise from twelve o'clock) and distance from the ring's centre. */
juce::Point<float> pointAt (float angle, float distance)
{
    return centre.getPointOnCircumference (distance, angle);
}

/** The mid-angles of the segments of typicalScores. */
const float midAngles[] = { 0.0f, 0.8f * pi, 1.3f * pi };

// Gives each test a fresh circle showing typicalScores at the 400 x 300 size, so its ring matches
// centre and radius above.
struct TypicalCircle
{
    TypicalCircle()
    {
        circle.setBounds (0, 0, width, height);
        circle.setValues (typicalScores);
    }

    ProbabilityCircle circle;
};

/** The number of pixels near white in the 5 x 5 square around a point. */
int whitePixelsAround (const juce::Image& image, juce::Point<float> point)
{
    // The 5 x 5 square is centred on the rounded point and cut to the image, so a point near the
    // border only counts the pixels that exist.
    const auto square = juce::Rectangle<int> (5, 5).withCentre (point.roundToInt());
    return tavrel::test::countPixelsNear (image.getClippedImage (square), juce::Colours::white, 40);
}

// Each score's share of the total becomes a share of 2 pi, and the first segment is centred on
// angle 0. Typical: 0.5 gives a width of pi, so -0.5 to 0.5; then 0.3 gives 0.6, so 0.5 to 1.1;
// then 0.2 gives 0.4, so 1.1 to 1.5. A zero first score leaves an empty range at 0, and the next
// segment starts there.
TEST (ProbabilityCircleGeometry, SegmentAnglesCentreTheFirstScoreOnTwelveOClock)
{
    struct Case
    {
        const char* name;
        std::vector<float> scores;
        // Start and end per segment in units of pi; an empty segment has start == end.
        std::vector<std::pair<float, float>> expected;
    };

    const Case cases[] = {
        { "typical", typicalScores, { { -0.5f, 0.5f }, { 0.5f, 1.1f }, { 1.1f, 1.5f } } },
        { "one key only", { 1.0f, 0.0f, 0.0f }, { { -1.0f, 1.0f }, { 1.0f, 1.0f }, { 1.0f, 1.0f } } },
        { "no best key", { 0.0f, 0.6f, 0.4f }, { { 0.0f, 0.0f }, { 0.0f, 1.2f }, { 1.2f, 2.0f } } },
        { "two segments", { 0.25f, 0.75f }, { { -0.25f, 0.25f }, { 0.25f, 1.75f } } },
        { "unnormalised", { 5.0f, 3.0f, 2.0f }, { { -0.5f, 0.5f }, { 0.5f, 1.1f }, { 1.1f, 1.5f } } },
        // Scores that are not positive finite numbers take no part of the ring.
        { "NaN first", { nan, 0.5f, 0.5f }, { { 0.0f, 0.0f }, { 0.0f, 1.0f }, { 1.0f, 2.0f } } },
        { "negative", { 0.5f, -0.3f, 0.5f }, { { -0.5f, 0.5f }, { 0.5f, 0.5f }, { 0.5f, 1.5f } } },
        { "infinite", { 0.5f, inf, 0.5f }, { { -0.5f, 0.5f }, { 0.5f, 0.5f }, { 0.5f, 1.5f } } },
        { "near the float maximum", { fmax, fmax, 0.0f }, { { -0.5f, 0.5f }, { 0.5f, 1.5f }, { 1.5f, 1.5f } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto angles = ProbabilityCircle::getSegmentAngles (c.scores);
        ASSERT_EQ (angles.size(), c.expected.size());

        for (size_t i = 0; i < angles.size(); ++i)
        {
            EXPECT_NEAR (angles[i].getStart(), c.expected[i].first * pi, 1.0e-5f) << "segment " << i;
            EXPECT_NEAR (angles[i].getEnd(), c.expected[i].second * pi, 1.0e-5f) << "segment " << i;
            // Each range counts as empty exactly when the expected start and end are equal, so a
            // score that takes no part of the ring gives no segment.
            EXPECT_EQ (angles[i].isEmpty(), c.expected[i].first == c.expected[i].second) << "segment " << i;
        }
    }
}

// When no score is a positive finite number, the total cannot be divided by. The result must still
// hold one range per score, including none for an empty vector, and every range must be empty with
// finite ends.
TEST (ProbabilityCircleGeometry, ScoresWithoutAPositiveTotalGiveEmptySegmentsWithoutNaN)
{
    const std::vector<float> cases[] = {
        { 0.0f, 0.0f, 0.0f },
        { nan, nan, nan },
        { -1.0f, 0.0f, -inf },
        {},
    };

    for (const auto& scores : cases)
    {
        const auto angles = ProbabilityCircle::getSegmentAngles (scores);
        ASSERT_EQ (angles.size(), scores.size());

        for (const auto& range : angles)
        {
            EXPECT_TRUE (range.isEmpty());
            EXPECT_TRUE (std::isfinite (range.getStart()));
            EXPECT_TRUE (std::isfinite (range.getEnd()));
        }
    }
}

// In every case the expected outerRadius is one pixel inside half the smaller side. The radius is
// 9 px further in, and innerRadius is 9 px in from that, clamped at 0. For 30 x 30 this gives 14,
// 5 and 0. At 20 x 40 the radius would be 0, so all three values are 0.
TEST (ProbabilityCircleGeometry, RingFollowsTheSmallerSide)
{
    struct Case
    {
        int width, height;
        juce::Point<float> centre;
        float radius, inner, outer;
    };

    const Case cases[] = {
        { 400, 300, { 200, 150 }, 140.0f, 131.0f, 149.0f },
        { 561, 300, { 280, 150 }, 140.0f, 131.0f, 149.0f },    // whole-pixel halves
        { 300, 401, { 150, 200 }, 140.0f, 131.0f, 149.0f },
        { 301, 301, { 150, 150 }, 140.5f, 131.5f, 149.5f },
        { 30, 30, { 15, 15 }, 5.0f, 0.0f, 14.0f },             // no hole left
        { 20, 40, { 10, 20 }, 0.0f, 0.0f, 0.0f },              // too small for a ring
        { 0, 0, { 0, 0 }, 0.0f, 0.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        const auto ring = ProbabilityCircle::getRing (c.width, c.height);
        SCOPED_TRACE (juce::String (c.width) + "x" + juce::String (c.height));
        EXPECT_EQ (ring.centre, c.centre);
        EXPECT_FLOAT_EQ (ring.radius, c.radius);
        EXPECT_FLOAT_EQ (ring.innerRadius, c.inner);
        EXPECT_FLOAT_EQ (ring.outerRadius, c.outer);
    }
}

// The second argument is the number of arcs. With two arcs, arc 1 takes the colour of the third of
// three, and a single arc takes the first. The last arc therefore always gets the last colour.
TEST (ProbabilityCircleGeometry, ArcColoursRunFromLightBlueToGreyBlue)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (ProbabilityCircle::getArcColour (i, 3).getARGB(), arcColours[i]) << "arc " << i;

    EXPECT_EQ (ProbabilityCircle::getArcColour (1, 2).getARGB(), arcColours[2]);
    EXPECT_EQ (ProbabilityCircle::getArcColour (0, 1).getARGB(), arcColours[0]);
}

//==============================================================================
TEST (ProbabilityCircleHitTest, FindsEachSegmentOnTheRingAndNothingElsewhere)
{
    TypicalCircle fixture;
    auto& circle = fixture.circle;

    struct Case
    {
        const char* where;
        juce::Point<float> point;
        int expected;
    };

    // The ring spans distances 131 to 149, so 132 and 148 lie just inside its edges. The distance
    // 100 lies in the hole and 165 lies outside the ring.
    const Case cases[] = {
        { "segment 0, mid", pointAt (midAngles[0], radius), 0 },
        { "segment 1, mid", pointAt (midAngles[1], radius), 1 },
        { "segment 2, mid", pointAt (midAngles[2], radius), 2 },
        { "segment 0, inner edge", pointAt (0.1f * pi, 132.0f), 0 },
        { "segment 0, outer edge", pointAt (-0.4f * pi, 148.0f), 0 },
        { "segment 1, just after its start", pointAt (0.55f * pi, radius), 1 },
        { "segment 2, just before its end", pointAt (1.45f * pi, radius), 2 },
        { "centre", centre, -1 },
        { "inside the hole", pointAt (1.0f * pi, 100.0f), -1 },
        { "outside the ring", pointAt (0.8f * pi, 165.0f), -1 },
        { "corner", { 2.0f, 2.0f }, -1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (circle.getSegmentAt (c.point), c.expected) << c.where;

    // The event's mouse-down position counts, rounded to whole pixels.
    const auto event = tavrel::test::makeMouseEvent (circle, pointAt (midAngles[1], radius), {}, false);
    // This overload takes the mouse event rather than a point and must find the same segment as
    // the point does.
    EXPECT_EQ (circle.getSegmentAt (event), 1);
}

TEST (ProbabilityCircleHitTest, EmptyScoresHaveNoSegments)
{
    ProbabilityCircle circle;
    circle.setBounds (0, 0, width, height);

    for (const auto& scores : { std::vector<float> { 0.0f, 0.0f, 0.0f }, std::vector<float> { nan, inf, -1.0f } })
    {
        circle.setValues (scores);

        for (auto angle : midAngles)
            EXPECT_EQ (circle.getSegmentAt (pointAt (angle, radius)), -1);
    }
}

// A single positive score spans -pi to pi. The angle 1.99 pi equals -0.01 pi, so it must wrap back
// into segment 0.
TEST (ProbabilityCircleHitTest, AFullRingIsOneSegmentAroundAHole)
{
    ProbabilityCircle circle;
    circle.setBounds (0, 0, width, height);
    circle.setValues ({ 1.0f, 0.0f, 0.0f });

    for (auto angle : { 0.0f, 0.5f * pi, pi, 1.5f * pi, 1.99f * pi })
        EXPECT_EQ (circle.getSegmentAt (pointAt (angle, radius)), 0) << angle;

    EXPECT_EQ (circle.getSegmentAt (centre), -1);
}

//==============================================================================
TEST (ProbabilityCircleMouse, ClicksReportTheSegmentAndHoverFollowsTheMouse)
{
    TypicalCircle fixture;
    auto& circle = fixture.circle;
    std::vector<int> clicked;
    circle.onSegmentClicked = [&clicked] (int index) { clicked.push_back (index); };

    const auto at = [&circle] (juce::Point<float> p) { return tavrel::test::makeMouseEvent (circle, p, {}, false); };

    circle.mouseDown (at (pointAt (midAngles[1], radius)));
    // The centre hits no segment, so no index is recorded for this click and the list stays { 1, 2
    // }.
    circle.mouseDown (at (centre));
    circle.mouseDown (at (pointAt (midAngles[2], radius)));
    EXPECT_EQ (clicked, (std::vector<int> { 1, 2 }));

    circle.mouseMove (at (pointAt (midAngles[2], radius)));
    EXPECT_EQ (circle.getHoveredSegment(), 2);

    // The same values keep the hovered segment; new ones forget it.
    circle.setValues (typicalScores);
    EXPECT_EQ (circle.getHoveredSegment(), 2);
    circle.setValues ({ 0.6f, 0.3f, 0.1f });
    EXPECT_EQ (circle.getHoveredSegment(), -1);

    circle.mouseMove (at (pointAt (midAngles[0], radius)));
    EXPECT_EQ (circle.getHoveredSegment(), 0);
    circle.mouseMove (at (centre));
    EXPECT_EQ (circle.getHoveredSegment(), -1);

    circle.mouseMove (at (pointAt (midAngles[0], radius)));
    // mouseExit clears the hover even though the last move was over segment 0.
    circle.mouseExit (at ({ 0.0f, 0.0f }));
    EXPECT_EQ (circle.getHoveredSegment(), -1);

    // Without a callback a click does nothing.
    circle.onSegmentClicked = nullptr;
    circle.mouseDown (at (pointAt (midAngles[1], radius)));
    // The count stays at the two earlier clicks.
    EXPECT_EQ (clicked.size(), 2u);
}

//==============================================================================
TEST (ProbabilityCirclePaint, DrawsOneArcPerScoreInItsColour)
{
    TypicalCircle fixture;
    const auto image = tavrel::test::snapshot (fixture.circle);

    for (int i = 0; i < 3; ++i)
    {
        // Across the ring's width at the segment's middle: the arc's colour throughout.
        for (auto distance : { 133.0f, radius, 147.0f })
        {
            // The distances 133 and 147 stay 2 px inside the ring's edges, so no blended edge
            // pixel is sampled.
            const auto p = pointAt (midAngles[i], distance).roundToInt();
            EXPECT_EQ (image.getPixelAt (p.x, p.y).getARGB(), arcColours[i])
                << "segment " << i << " at distance " << distance;
        }
    }

    // Nothing inside or outside the ring.
    EXPECT_EQ (image.getPixelAt (200, 150).getAlpha(), 0);
    // (200, 40) is 110 px from the centre, in the hole. (380, 150) is 180 px away, outside the
    // ring.
    EXPECT_EQ (image.getPixelAt (200, 40).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (380, 150).getAlpha(), 0);
    // A ring of outer radius 149 around (200, 150) reaches x 51 to 349 and y 1 to 299, which is a
    // 298 x 298 box.
    EXPECT_EQ (tavrel::test::inkBounds (image), juce::Rectangle<int> (51, 1, 298, 298));
}

TEST (ProbabilityCirclePaint, ScoresWithoutAPositiveTotalShowOnlyTheBackgroundRing)
{
    ProbabilityCircle circle;
    circle.setBounds (0, 0, width, height);
    // The segment is selected before any values are set, so the test checks that a selected index
    // with an empty segment draws no outline.
    circle.setSelectedSegment (0);

    for (const auto& scores : { std::vector<float> { 0.0f, 0.0f, 0.0f }, std::vector<float> { nan, nan, nan } })
    {
        circle.setValues (scores);
        const auto image = tavrel::test::snapshot (circle);

        for (auto arcColour : arcColours)
            EXPECT_EQ (tavrel::test::countPixelsNear (image, juce::Colour (arcColour), 8), 0);

        EXPECT_EQ (tavrel::test::countPixelsNear (image, juce::Colours::white, 40), 0) << "no outline";

        for (auto angle : midAngles)
        {
            const auto p = pointAt (angle, radius).roundToInt();
            EXPECT_EQ (image.getPixelAt (p.x, p.y).getARGB(), ringBackground);
        }
    }
}

TEST (ProbabilityCirclePaint, OutlinesTheSelectedSegmentOpaqueAndTheHoveredTranslucent)
{
    TypicalCircle fixture;
    auto& circle = fixture.circle;

    // Samples the ring's outer edge, distance 149, at each segment's middle. A segment counts as
    // outlined when white appears there.
    const auto outlinedSegments = [&circle]
    {
        const auto image = tavrel::test::snapshot (circle);
        std::vector<int> outlined;

        for (int i = 0; i < 3; ++i)
            if (whitePixelsAround (image, pointAt (midAngles[i], 149.0f)) > 0)
                outlined.push_back (i);

        return outlined;
    };

    EXPECT_TRUE (outlinedSegments().empty());

    circle.setSelectedSegment (1);
    EXPECT_EQ (outlinedSegments(), std::vector<int> { 1 });

    circle.setSelectedSegment (0);
    EXPECT_EQ (outlinedSegments(), std::vector<int> { 0 });

    // At twelve o'clock the outline covers pixel row 1, the arc's outermost row: white over the
    // arc when selected, 70 % white over it when hovered (within the renderer's rounding).
    EXPECT_EQ (tavrel::test::snapshot (circle).getPixelAt (200, 1).getARGB(), 0xffffffff);

    circle.setSelectedSegment (-1);
    circle.mouseMove (tavrel::test::makeMouseEvent (circle, pointAt (midAngles[0], radius), {}, false));
    const auto hovered = tavrel::test::snapshot (circle).getPixelAt (200, 1);
    // 0xb2 is 178 of 255, about 70 % white, blended over arc 0's colour.
    const auto expected = juce::Colour (arcColours[0]).overlaidWith (juce::Colours::white.withAlpha ((juce::uint8) 0xb2));
    EXPECT_EQ (hovered.getAlpha(), 0xff);
    EXPECT_NEAR (hovered.getRed(), expected.getRed(), 5);
    EXPECT_NEAR (hovered.getGreen(), expected.getGreen(), 5);
    EXPECT_NEAR (hovered.getBlue(), expected.getBlue(), 5);
    EXPECT_EQ (outlinedSegments(), std::vector<int> { 0 });

    // Index 3 names no segment among three, and mouseExit clears the hover, so nothing should be
    // outlined.
    circle.setSelectedSegment (3);
    circle.mouseExit (tavrel::test::makeMouseEvent (circle, centre, {}, false));
    EXPECT_TRUE (outlinedSegments().empty()) << "an index that is no segment outlines none";
}
} // namespace
