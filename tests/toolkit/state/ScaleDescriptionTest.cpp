/*
 * Checks ScaleDescription, a list of (value, position) points whose segments map a value to a
 * position and back by straight-line interpolation. Table-driven cases cover segment ends and
 * middles, flat runs where two points share a value or a position, clamping outside the range,
 * not-a-number input, and scales with no points or one point. Further tests check point access,
 * limits, copying, and the constructor's refusal of badly ordered or non-finite points.
 */
#include <cmath>
#include <limits>
#include <stdexcept>

#include <gtest/gtest.h>

#include "ui_toolkit/state/ScaleDescription.h"

namespace
{
using tavrel::ScaleDescription;

const float notANumber = std::numeric_limits<float>::quiet_NaN();

TEST (ScaleDescription, MapsValuesAndPositionsAlongItsSegments)
{
    struct Case
    {
        const char* what;
        ScaleDescription scale;
        float value;
        float position;
    };

    // A bent scale: the first tenth of the values fills half the positions, so 55 lies half way
    // along the second segment, at 0.5 + 0.5 × (55 − 10) / 90 = 0.75.
    const ScaleDescription bent ({ { 0.0f, 0.0f }, { 10.0f, 0.5f }, { 100.0f, 1.0f } });
    // Two points share the value 10; the table expects the first one's position, 0.5, at 10 and
    // the later one's beyond it, so 15 gives 0.7 + 0.5 × 0.3 = 0.85.
    const ScaleDescription valuePlateau ({ { 0.0f, 0.0f }, { 10.0f, 0.5f }, { 10.0f, 0.7f }, { 20.0f, 1.0f } });
    const ScaleDescription negative ({ { -60.0f, 0.0f }, { 0.0f, 0.75f }, { 6.0f, 1.0f } });

    // Values outside the points clamp to the end positions; an empty scale splits at 0 into 0 and
    // 1, and with one point a value above it also gives 1.
    const Case valueCases[] = {
        { "below the first value",          bent, -5.0f,  0.0f },
        { "first value",                    bent, 0.0f,   0.0f },
        { "inside the first segment",       bent, 5.0f,   0.25f },
        { "inner point",                    bent, 10.0f,  0.5f },
        { "inside the second segment",      bent, 55.0f,  0.75f },
        { "last value",                     bent, 100.0f, 1.0f },
        { "above the last value",           bent, 200.0f, 1.0f },
        { "plateau value",                  valuePlateau, 10.0f, 0.5f },
        { "beyond the plateau",             valuePlateau, 15.0f, 0.85f },
        { "negative range",                 negative, -30.0f, 0.375f },
        { "not a number",                   bent, notANumber, 0.0f },
        { "empty scale, below 0",           ScaleDescription(), -1.0f, 0.0f },
        { "empty scale, above 0",           ScaleDescription(), 5.0f, 1.0f },
        { "one point, above it",            ScaleDescription ({ { 3.0f, 0.2f } }), 4.0f, 1.0f },
    };

    for (const auto& c : valueCases)
        EXPECT_FLOAT_EQ (c.scale.valueToPosition (c.value), c.position) << c.what;

    // Two points share the position 0.5; the table expects the first one's value, 10, there.
    const ScaleDescription positionPlateau ({ { 0.0f, 0.0f }, { 10.0f, 0.5f }, { 20.0f, 0.5f }, { 30.0f, 1.0f } });
    const ScaleDescription partial ({ { 0.0f, 0.2f }, { 10.0f, 0.8f } });

    // Each Case lists the expected value before the position it is read from; positions outside
    // 0.2 to 0.8 of the partial scale clamp to its first or last value.
    const Case positionCases[] = {
        { "below 0 is clamped",             bent, 0.0f,   -1.0f },
        { "0",                              bent, 0.0f,   0.0f },
        { "inside the first segment",       bent, 5.0f,   0.25f },
        { "inner point",                    bent, 10.0f,  0.5f },
        { "inside the second segment",      bent, 55.0f,  0.75f },
        { "1",                              bent, 100.0f, 1.0f },
        { "above 1 is clamped",             bent, 100.0f, 2.0f },
        { "plateau position",               positionPlateau, 10.0f, 0.5f },
        { "not a number reads as 0",        bent, 0.0f, notANumber },
        { "before the first position",      partial, 0.0f, 0.1f },
        { "after the last position",        partial, 10.0f, 0.9f },
        { "empty scale",                    ScaleDescription(), 0.0f, 0.3f },
        { "one point",                      ScaleDescription ({ { 3.0f, 0.2f } }), 0.0f, 0.2f },
    };

    for (const auto& c : positionCases)
        EXPECT_FLOAT_EQ (c.scale.positionToValue (c.position), c.value) << c.what;
}

TEST (ScaleDescription, PointsLimitsAndCopies)
{
    // getPoint answers (0, −1) for an index outside 0 to getNumPoints() − 1, and the copy maps 6
    // half way along 0..12, to 0.5 + 0.25 = 0.75.
    const ScaleDescription scale ({ { -6.0f, 0.0f }, { 0.0f, 0.5f }, { 12.0f, 1.0f } }, "dB");

    EXPECT_EQ (scale.getNumPoints(), 3);
    EXPECT_FLOAT_EQ (scale.getMinimum(), -6.0f);
    EXPECT_FLOAT_EQ (scale.getMaximum(), 12.0f);
    EXPECT_EQ (scale.getPoint (1), ScaleDescription::Point (0.0f, 0.5f));
    EXPECT_EQ (scale.getPoint (3), ScaleDescription::Point (0.0f, -1.0f));
    EXPECT_EQ (scale.getPoint (-1), ScaleDescription::Point (0.0f, -1.0f));

    const ScaleDescription empty;
    EXPECT_FLOAT_EQ (empty.getMinimum(), 0.0f);
    EXPECT_FLOAT_EQ (empty.getMaximum(), 0.0f);

    const auto copy = scale;
    EXPECT_EQ (copy.getText(), "dB");
    EXPECT_EQ (copy.getNumPoints(), 3);
    EXPECT_FLOAT_EQ (copy.valueToPosition (6.0f), 0.75f);
}

TEST (ScaleDescription, RefusesPointsOutOfOrderOrNotFinite)
{
    using Points = std::vector<ScaleDescription::Point>;

    // Each list is refused for one reason: values going down, positions going down, a value that
    // is not a number, or an infinite value.
    const Points refused[] = {
        { { 10.0f, 0.0f }, { 5.0f, 1.0f } },
        { { 0.0f, 0.6f }, { 5.0f, 0.4f } },
        { { 0.0f, 0.0f }, { notANumber, 1.0f } },
        { { 0.0f, 0.0f }, { std::numeric_limits<float>::infinity(), 1.0f } },
    };

    for (const auto& points : refused)
        EXPECT_THROW (ScaleDescription { points }, std::invalid_argument);
}
} // namespace
