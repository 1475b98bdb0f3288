/*
 * Records the path of one pointer as timed screen points, keeping its total distance, latest
 * speed, the distance moved in each direction and its last direction. addPoint updates these with
 * each movement. merge and meanOf fold several strokes into a running mean that holds only a first
 * and a latest point. The queries turn pixel values into millimetres using the display under the
 * latest point, and take the direction as the one with the largest distance.
 */
#include "ui_toolkit/gestures/Stroke.h"

#include <algorithm>
#include <cmath>

namespace tavrel
{
namespace
{
juce::Point<int> screenPointOf (TimedPoint p) noexcept
{
    return { p.x, p.y };
}

// max_element returns the first maximum, so on a tie the lower index wins.
int largestIndex (const std::array<double, StrokeDirection::numDirections>& values) noexcept
{
    return static_cast<int> (std::max_element (values.begin(), values.end()) - values.begin());
}
} // namespace

Stroke::Stroke (bool keepAll)
    : keepAllPoints (keepAll)
{
}

Stroke::Stroke (TimedPoint first, bool keepAll)
    : keepAllPoints (keepAll)
{
    addPoint (first);
}

Stroke::Stroke (const ScreenMouseEvent& press, bool keepAll)
    : Stroke (TimedPoint { press.event.eventTime.toMilliseconds(),
                           press.screenMouseDownPosition.x, press.screenMouseDownPosition.y },
              keepAll)
{
    inputType = press.inputType;
    numberOfClicks = press.event.getNumberOfClicks();
    modifiers = press.event.mods.getRawFlags();
    component = press.component;
}

void Stroke::addPoint (TimedPoint p)
{
    if (points.empty())
    {
        // Without keepAllPoints, two copies are stored: the front stays the first point and the
        // back is overwritten by each later move. With keepAllPoints, one copy is stored and moves
        // are appended.
        points.assign (keepAllPoints ? 1 : 2, p);
        return;
    }

    const auto last = points.back();
    const auto dx = p.x - last.x;
    const auto dy = p.y - last.y;
    const auto d = std::hypot (static_cast<double> (dx), static_cast<double> (dy));
    // d is in pixels and dt in seconds, so speed comes out in pixels per second.
    const auto dt = static_cast<double> (p.timeMs - last.timeMs) * 0.001;

    totalDistance += d;

    // A zero-length move changes no point or direction. A rest counts from the last stored point,
    // so an unmoved pointer reported 250 ms after its last move resets speed to 0, while 150 ms
    // after it keeps the old speed.
    if (d > 0.0)
    {
        lastDirection = directionOf ({ dx, dy });
        directionDistance[(size_t) lastDirection] += d;

        // Two points with the same millisecond leave speed as it was instead of dividing by zero.
        if (dt > 0.0)
            speed = d / dt;

        if (keepAllPoints)
            points.push_back (p);
        else
            points.back() = p;
    }
    else if (dt > 0.2)
    {
        speed = 0.0;
    }
}

void Stroke::merge (const Stroke& s, int index)
{
    // Index 0 starts the mean as a copy of s.
    if (index < 1)
    {
        *this = s;
        return;
    }

    // This is a running mean: (M + s/k) × k/(k+1) = (kM + s)/(k+1). With index 2, the mean of two
    // strokes and a third s becomes (2M + s)/3.
    const auto r = 1.0 / index;
    const auto f = index / (index + 1.0);

    numberOfClicks = std::max (numberOfClicks, s.numberOfClicks);
    modifiers |= s.modifiers;
    totalDistance += r * s.totalDistance;
    speed += r * s.speed;
    finished = finished && s.finished;

    // A mean without points takes s's first time and zero coordinates, so the position sums start
    // from the origin.
    auto first = points.empty() ? TimedPoint { s.points.empty() ? 0 : s.getFirstPoint().timeMs, 0, 0 }
                                : getFirstPoint();
    auto latest = points.empty() ? TimedPoint {} : getLatestPoint();

    if (! s.points.empty())
    {
        const auto sFirst = s.getFirstPoint();
        const auto sLatest = s.getLatestPoint();
        first.x += static_cast<int> (sFirst.x * r);
        first.y += static_cast<int> (sFirst.y * r);
        // Times are not averaged: the mean spans from the earliest first time to the latest time
        // of any stroke.
        first.timeMs = std::min (first.timeMs, sFirst.timeMs);
        latest.x += static_cast<int> (sLatest.x * r);
        latest.y += static_cast<int> (sLatest.y * r);
        latest.timeMs = std::max (latest.timeMs, sLatest.timeMs);
    }

    const auto ownDirection = getDirection();
    const auto otherDirection = s.getDirection();

    for (size_t i = 0; i < directionDistance.size(); ++i)
        directionDistance[i] = (r * s.directionDistance[i] + directionDistance[i]) * f;

    lastDirection = getDirection();

    // When the two dominant directions differ, only slot 0 keeps a distance, so getDirection
    // answers index 0; lastDirection keeps the blended result computed just before.
    if (ownDirection != otherDirection)
        directionDistance = { 1.0, 0.0, 0.0, 0.0, 0.0 };

    totalDistance *= f;
    speed *= f;

    for (auto* p : { &first, &latest })
    {
        // The int casts truncate at each step, so a mean position can be a pixel off the exact
        // mean.
        p->x = static_cast<int> (p->x * f);
        p->y = static_cast<int> (p->y * f);
    }

    // However keepAllPoints was set, the mean keeps only these two points.
    points = { first, latest };
}

// With no strokes, the result has no points, so its points read as default TimedPoints.
Stroke Stroke::meanOf (const std::vector<Stroke>& strokes, bool keepAllPoints)
{
    Stroke mean (keepAllPoints);
    mean.finished = true;

    for (size_t i = 0; i < strokes.size(); ++i)
        mean.merge (strokes[i], static_cast<int> (i));

    return mean;
}

int Stroke::directionOf (juce::Point<int> delta) noexcept
{
    if (delta.isOrigin())
        return StrokeDirection::none;

    // Equal magnitudes count as horizontal: a delta of (3, -3) gives right.
    if (std::abs (delta.x) < std::abs (delta.y))
        return delta.y > 0 ? StrokeDirection::down : StrokeDirection::up;

    return delta.x > 0 ? StrokeDirection::right : StrokeDirection::left;
}

TimedPoint Stroke::getFirstPoint() const noexcept
{
    return points.empty() ? TimedPoint {} : points.front();
}

TimedPoint Stroke::getLatestPoint() const noexcept
{
    return points.empty() ? TimedPoint {} : points.back();
}

double Stroke::getDistanceMm() const
{
    return pixelsToMillimetres (totalDistance, screenPointOf (getLatestPoint()));
}

double Stroke::getSpeedMm() const
{
    return pixelsToMillimetres (speed, screenPointOf (getLatestPoint()));
}

double Stroke::getAverageSpeedMm() const
{
    const auto duration = getDurationMs();
    // A zero duration returns 0 instead of dividing by zero.
    return duration == 0 ? 0.0 : getDistanceMm() / (static_cast<double> (duration) * 0.001);
}

juce::int64 Stroke::getDurationMs() const noexcept
{
    return getLatestPoint().timeMs - getFirstPoint().timeMs;
}

int Stroke::getDirection() const noexcept
{
    return largestIndex (directionDistance);
}

int Stroke::getAxis() const noexcept
{
    switch (getDirection())
    {
        case StrokeDirection::left:
        case StrokeDirection::right: return StrokeAxis::horizontal;
        case StrokeDirection::up:
        case StrokeDirection::down:  return StrokeAxis::vertical;
        default:                     return StrokeAxis::none;
    }
}

} // namespace tavrel
