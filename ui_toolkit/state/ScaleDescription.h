#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tavrel
{

/** A piecewise-linear map between a parameter's value and its normalised position 0 to 1.

    The scale is a list of points (value, position), non-decreasing in both; the minimum is the
    first point's value, the maximum the last point's. A point that does not exist reads as (0, -1).
    The scale also carries a free text (such as a unit), copied with it.

    An immutable value type: any thread may read it.
*/
class ScaleDescription
{
public:
    using Point = std::pair<float, float>; // value, position

    /** An empty scale: every value maps to 0 or 1, every position to 0. */
    ScaleDescription() = default;

    /** Throws std::invalid_argument when a value or position is not finite, or when the values or
        the positions decrease from one point to the next. */
    explicit ScaleDescription (std::vector<Point> points, std::string text = {});

    ScaleDescription (const ScaleDescription&) = default;
    ScaleDescription& operator= (const ScaleDescription&) = default;
    virtual ~ScaleDescription() = default;

    /** 0 at or below the first value, 1 at or above the last; between, linear along the first
        segment that holds the value (a segment of one value gives its first position). */
    float valueToPosition (float value) const noexcept;

    /** The position is clamped to 0 to 1 and mapped linearly along the first segment that holds it
        (a segment of one position gives its first value); a position outside every segment gives
        the value of the nearest end, and a scale of fewer than two points gives 0. */
    float positionToValue (float position) const noexcept;

    float getMinimum() const noexcept;
    float getMaximum() const noexcept;

    int getNumPoints() const noexcept { return (int) points.size(); }

    /** The point at the index, or (0, -1) when there is none. */
    Point getPoint (int index) const noexcept;

    const std::string& getText() const noexcept { return text; }

private:
    std::vector<Point> points;
    std::string text;
};

} // namespace tavrel
