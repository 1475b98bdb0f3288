#pragma once

#include <array>
#include <vector>

#include "ui_toolkit/gestures/ScreenMouseEvent.h"

namespace tavrel
{

/** A pointer position in screen coordinates (JUCE's logical pixels) at an event time in
    milliseconds. */
struct TimedPoint
{
    juce::int64 timeMs = 0;
    int x = 0;
    int y = 0;
};

/** Direction codes of a movement. */
namespace StrokeDirection
{
    enum : int { none = 0, up, down, left, right };
    constexpr int numDirections = 5;
}

/** Axis codes of a movement. */
namespace StrokeAxis
{
    enum : int { none = 0, horizontal, vertical };
}

/**
    The path of one pressed pointer, measured in screen pixels and read back in millimetres.

    A plain value (copies are independent; the component is held weakly). With keepAllPoints
    false, points holds exactly two entries once the stroke has started: the first and the latest.
    Message thread only, like the events it is built from.
*/
struct Stroke
{
    /** An empty stroke: no points, nothing measured. */
    explicit Stroke (bool keepAllPoints = false);

    /** A stroke that starts at a point (twice, without keepAllPoints). */
    Stroke (TimedPoint first, bool keepAllPoints);

    /** A stroke that starts with a press: its pointer kind, clicks, modifiers and component, and
        the point { event time, press position on the screen }. */
    Stroke (const ScreenMouseEvent& press, bool keepAllPoints);

    /** Moves the stroke on to p. A point at the latest position is not stored; it only clears the
        speed when more than 0.2 s have passed since the latest point (the pointer rests). A stroke
        without points starts at p. */
    void addPoint (TimedPoint p);

    /** Folds s into this stroke as a running mean over strokes, where index is the number of
        strokes already folded in (0 makes this a copy of s). Only the first and latest points
        survive; strokes whose dominant directions differ leave a mean with no direction. */
    void merge (const Stroke& s, int index);

    /** The mean of the strokes, in order, starting from an empty stroke that is finished. */
    static Stroke meanOf (const std::vector<Stroke>& strokes, bool keepAllPoints);

    /** The direction code of a vector: vertical when |dy| > |dx| (equal magnitudes count as
        horizontal); none for the zero vector. */
    static int directionOf (juce::Point<int> delta) noexcept;

    /** The first and latest points; { 0, 0, 0 } for a stroke without points. */
    TimedPoint getFirstPoint() const noexcept;
    TimedPoint getLatestPoint() const noexcept;

    /** Path length in millimetres on the display of the latest point. */
    double getDistanceMm() const;
    /** Speed of the latest movement in millimetres per second. */
    double getSpeedMm() const;
    /** Path length over duration in millimetres per second; 0 for a stroke of no duration. */
    double getAverageSpeedMm() const;
    /** Latest time minus first time. */
    juce::int64 getDurationMs() const noexcept;
    /** The direction with the longest path (the lower code on ties; none when nothing moved). */
    int getDirection() const noexcept;
    /** horizontal for left or right, vertical for up or down, none otherwise. */
    int getAxis() const noexcept;

    /** 0 mouse, 1 touch, 2 pen (see InputType). */
    int inputType = InputType::mouse;
    int numberOfClicks = 0;
    /** juce::ModifierKeys flags of the press. */
    int modifiers = 0;
    juce::Component::SafePointer<juce::Component> component;
    /** Path length in pixels. */
    double totalDistance = 0.0;
    /** Path length in pixels per direction code. */
    std::array<double, StrokeDirection::numDirections> directionDistance {};
    /** Pixels per second of the latest movement. */
    double speed = 0.0;
    int lastDirection = StrokeDirection::none;
    std::vector<TimedPoint> points;
    bool finished = false;
    bool keepAllPoints = false;
};

} // namespace tavrel
