/*
 * Turns each press into a Stroke and routes later drags and releases to the stroke they belong to,
 * telling the listeners after each change. Strokes and their numbers live in two parallel vectors
 * of equal length. A listener callback may feed events back in, which can move strokes in memory
 * or drop them, so callbacks find a stroke again by its number before each listener. When a
 * release leaves no unfinished stroke, listeners hear allStrokesEnded and the finished strokes are
 * compacted away.
 */
#include "ui_toolkit/gestures/StrokeTracker.h"

#include <algorithm>

#include "ui_toolkit/gestures/GuardedCall.h"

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
    // The number, not the index or a reference, identifies the stroke from here on, because a
    // nested press appended by a listener may reallocate strokes.
    const auto number = nextNumber++;
    strokeNumbers.push_back (number);
    callAbout (number, [this] (Listener& l, const Stroke& s) { l.strokeStarted (*this, s); });
}

void StrokeTracker::mouseDrag (const ScreenMouseEvent& e)
{
    const auto index = findStroke (e);

    if (index < 0)
        return;

    strokes[(size_t) index].addPoint ({ e.event.eventTime.toMilliseconds(), e.screenPosition.x, e.screenPosition.y });
    callAbout (strokeNumbers[(size_t) index], [this] (Listener& l, const Stroke& s) { l.strokeMoved (*this, s); });
}

void StrokeTracker::mouseUp (const ScreenMouseEvent& e)
{
    const auto index = findStroke (e);

    if (index < 0)
        return;

    auto& stroke = strokes[(size_t) index];
    stroke.addPoint ({ e.event.eventTime.toMilliseconds(), e.screenPosition.x, e.screenPosition.y });
    // Marked before the listeners run, so that findStroke no longer matches it (a repeated release
    // is ignored) and getNumActiveStrokes in their callbacks no longer counts it.
    stroke.finished = true;

    const auto number = strokeNumbers[(size_t) index];
    callAbout (number, [this] (Listener& l, const Stroke& s) { l.strokeEnded (*this, s); });

    // A release from one of those callbacks may have ended every stroke already (and told the
    // listeners), and a press from one keeps the series going.
    if (strokeNumbered (number) != nullptr && getNumActiveStrokes() == 0)
    {
        callEachGuarded (listeners, [this] (Listener& l) { l.allStrokesEnded (*this); });
        // Only finished strokes are removed, so strokes pressed from an allStrokesEnded callback
        // survive as the start of the next set.
        dropEndedStrokes();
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

int StrokeTracker::findStroke (const ScreenMouseEvent& e) const
{
    const auto pressTime = e.event.mouseDownTime.toMilliseconds();

    for (size_t i = 0; i < strokes.size(); ++i)
    {
        const auto& stroke = strokes[i];
        const auto first = stroke.getFirstPoint();

        // A stroke pressed at time 5000 at (100, 50) matches a drag whose press time is 5000 and
        // press position is (102, 51): the distance is about 2.24, which truncates to 2 and
        // passes. Because of the truncation, anything under 3 pixels matches.
        if (! stroke.finished
            && first.timeMs == pressTime
            && static_cast<int> (e.screenMouseDownPosition.getDistanceFrom ({ first.x, first.y })) <= 2
            && stroke.inputType == e.inputType)
            return static_cast<int> (i);
    }

    return -1;
}

template <typename Callback>
void StrokeTracker::callAbout (juce::uint64 number, Callback&& callback)
{
    callEachGuarded (listeners, [&] (Listener& l)
    {
        if (const auto* stroke = strokeNumbered (number))
            callback (l, *stroke);
    });
}

Stroke* StrokeTracker::strokeNumbered (juce::uint64 number)
{
    const auto found = std::find (strokeNumbers.begin(), strokeNumbers.end(), number);
    return found != strokeNumbers.end() ? &strokes[(size_t) (found - strokeNumbers.begin())] : nullptr;
}

// A stable in-place compaction: unfinished strokes keep their start order, and each number moves
// together with its stroke.
void StrokeTracker::dropEndedStrokes()
{
    size_t kept = 0;

    for (size_t i = 0; i < strokes.size(); ++i)
    {
        if (strokes[i].finished)
            continue;

        if (kept != i)
        {
            strokes[kept] = std::move (strokes[i]);
            strokeNumbers[kept] = strokeNumbers[i];
        }

        ++kept;
    }

    strokes.resize (kept);
    strokeNumbers.resize (kept);
}

} // namespace tavrel
