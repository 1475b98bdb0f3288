#include "ui_toolkit/gestures/StrokeTracker.h"

#include <algorithm>

namespace tavrel
{

StrokeTracker::StrokeTracker (bool keepAll)
    : keepAllPoints (keepAll)
{
}

StrokeTracker::~StrokeTracker() = default;

void StrokeTracker::addListener (Listener* listener)
{
    listeners.add (listener);
}

void StrokeTracker::removeListener (Listener* listener)
{
    listeners.remove (listener);
}

void StrokeTracker::mouseDown (const juce::MouseEvent& e)
{
    mouseDown (ScreenMouseEvent (e));
}

void StrokeTracker::mouseDrag (const juce::MouseEvent& e)
{
    mouseDrag (ScreenMouseEvent (e));
}

void StrokeTracker::mouseUp (const juce::MouseEvent& e)
{
    mouseUp (ScreenMouseEvent (e));
}

void StrokeTracker::mouseDown (const ScreenMouseEvent& e)
{
    strokes.emplace_back (e, keepAllPoints);
    const auto& stroke = strokes.back();
    listeners.call ([&] (Listener& l) { l.strokeStarted (*this, stroke); });
}

void StrokeTracker::mouseDrag (const ScreenMouseEvent& e)
{
    if (auto* stroke = findStroke (e))
    {
        stroke->addPoint ({ e.event.eventTime.toMilliseconds(), e.screenPosition.x, e.screenPosition.y });
        listeners.call ([&] (Listener& l) { l.strokeMoved (*this, *stroke); });
    }
}

void StrokeTracker::mouseUp (const ScreenMouseEvent& e)
{
    auto* stroke = findStroke (e);

    if (stroke == nullptr)
        return;

    stroke->addPoint ({ e.event.eventTime.toMilliseconds(), e.screenPosition.x, e.screenPosition.y });
    stroke->finished = true;
    listeners.call ([&] (Listener& l) { l.strokeEnded (*this, *stroke); });

    if (getNumActiveStrokes() == 0)
    {
        listeners.call ([&] (Listener& l) { l.allStrokesEnded (*this); });
        strokes.clear();
    }
}

int StrokeTracker::getNumActiveStrokes() const noexcept
{
    return static_cast<int> (std::count_if (strokes.begin(), strokes.end(),
                                            [] (const Stroke& s) { return ! s.finished; }));
}

Stroke StrokeTracker::getMeanStroke() const
{
    return Stroke::meanOf (strokes, keepAllPoints);
}

Stroke* StrokeTracker::findStroke (const ScreenMouseEvent& e)
{
    const auto pressTime = e.event.mouseDownTime.toMilliseconds();

    for (auto& stroke : strokes)
    {
        const auto first = stroke.getFirstPoint();

        if (! stroke.finished
            && first.timeMs == pressTime
            && static_cast<int> (e.screenMouseDownPosition.getDistanceFrom ({ first.x, first.y })) <= 2
            && stroke.inputType == e.inputType)
            return &stroke;
    }

    return nullptr;
}

} // namespace tavrel
