/*
 * Maps a value to a position from 0 to 1, and back, along an ordered list of points that is
 * checked once at construction and then only read. Both directions clamp at the ends. Otherwise
 * each finds the first segment holding its input and interpolates linearly along it.
 */
#include "ui_toolkit/state/ScaleDescription.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace tavrel
{

namespace
{
    // Returned for an index out of range, so an empty scale reads 0 as both minimum and maximum.
    const ScaleDescription::Point missingPoint { 0.0f, -1.0f };

    float interpolate (float x, float x0, float x1, float y0, float y1) noexcept
    {
        return y0 + (x - x0) * (y1 - y0) / (x1 - x0);
    }
} // namespace

ScaleDescription::ScaleDescription (std::vector<Point> pointsToUse, std::string textToUse)
    : points (std::move (pointsToUse)),
      text (std::move (textToUse))
{
    for (size_t i = 0; i < points.size(); ++i)
    {
        if (! std::isfinite (points[i].first) || ! std::isfinite (points[i].second))
            throw std::invalid_argument ("ScaleDescription: point " + std::to_string (i) + " is not finite");

        // Equal neighbours pass and only a decrease throws, so flat segments are allowed.
        if (i > 0 && (points[i].first < points[i - 1].first || points[i].second < points[i - 1].second))
            throw std::invalid_argument ("ScaleDescription: point " + std::to_string (i) + " lies below its predecessor");
    }
}

float ScaleDescription::valueToPosition (float value) const noexcept
{
    if (value <= getMinimum())
        return 0.0f;

    if (value >= getMaximum())
        return 1.0f;

    for (size_t i = 0; i + 1 < points.size(); ++i)
    {
        const auto [v0, p0] = points[i];
        const auto [v1, p1] = points[i + 1];

        // With points (0, 0), (10, 0.5), (100, 1), the value 55 lies in the second segment and
        // gives 0.5 + 45 * 0.5 / 90 = 0.75. A segment of one value would divide by zero, so it
        // gives its first position instead.
        if (v0 <= value && value <= v1)
            return v0 == v1 ? p0 : interpolate (value, v0, v1, p0, p1);
    }

    return 0.0f; // not a number
}

float ScaleDescription::positionToValue (float position) const noexcept
{
    // A single point has no segment to interpolate along.
    if (points.size() < 2)
        return 0.0f;

    position = std::isnan (position) ? 0.0f : std::clamp (position, 0.0f, 1.0f);

    // Positions need not start at 0: with a first position of 0.2, any position below it gives the
    // first value.
    if (position < points.front().second)
        return points.front().first;

    if (position > points.back().second)
        return points.back().first;

    for (size_t i = 0; i + 1 < points.size(); ++i)
    {
        const auto [v0, p0] = points[i];
        const auto [v1, p1] = points[i + 1];

        // On the scale above, position 0.75 maps back to 55; a flat segment of positions gives its
        // first value instead of dividing by zero.
        if (p0 <= position && position <= p1)
            return p0 == p1 ? v0 : interpolate (position, p0, p1, v0, v1);
    }

    return points.back().first; // unreachable for ordered points
}

float ScaleDescription::getMinimum() const noexcept
{
    return getPoint (0).first;
}

float ScaleDescription::getMaximum() const noexcept
{
    return getPoint (getNumPoints() - 1).first;
}

ScaleDescription::Point ScaleDescription::getPoint (int index) const noexcept
{
    if (index < 0 || index >= getNumPoints())
        return missingPoint;

    return points[(size_t) index];
}

} // namespace tavrel
