#include "ui_toolkit/gestures/ConsecutiveClickAggregator.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace tavrel
{
namespace
{
/** e for listeners once its component is deleted: no component, so that nobody reaches the
    deleted one through it, and the positions given on the screen. */
juce::MouseEvent withoutComponent (const juce::MouseEvent& e, juce::Point<int> screenPosition,
                                   juce::Point<int> screenDownPosition, juce::ModifierKeys mods,
                                   juce::Time eventTime, bool dragged)
{
    return juce::MouseEvent (e.source, screenPosition.toFloat(), mods, e.pressure, e.orientation, e.rotation,
                             e.tiltX, e.tiltY, nullptr, nullptr, eventTime, screenDownPosition.toFloat(),
                             e.mouseDownTime, e.getNumberOfClicks(), dragged);
}
} // namespace

ConsecutiveClickAggregator::ConsecutiveClickAggregator (int timeWindow, int clicks, double distanceMm)
    : timeWindowMs (timeWindow)
{
    setMaxClicks (clicks);
    setMaxDistance (distanceMm);
}

ConsecutiveClickAggregator::~ConsecutiveClickAggregator() = default;

void ConsecutiveClickAggregator::addListener (ScreenMouseListener* listener)
{
    listeners.add (listener);
}

void ConsecutiveClickAggregator::removeListener (ScreenMouseListener* listener)
{
    listeners.remove (listener);
}

void ConsecutiveClickAggregator::setMaxClicks (int clicks)
{
    if (clicks < 1)
        throw std::invalid_argument ("ConsecutiveClickAggregator: maxClicks must be at least 1");

    maxClicks = clicks;
}

void ConsecutiveClickAggregator::setMaxDistance (double millimetres)
{
    if (! (millimetres > 0.0 && std::isfinite (millimetres)))
        throw std::invalid_argument ("ConsecutiveClickAggregator: the distance limit must be above 0 mm");

    maxDistanceMm = millimetres;
}

int ConsecutiveClickAggregator::getMaxDistancePixels (juce::Point<int> screenPoint) const
{
    return juce::jmax (1, millimetresToPixels (maxDistanceMm, screenPoint));
}

void ConsecutiveClickAggregator::setInputTypeFunction (InputTypeFunction function)
{
    inputTypeOf = std::move (function);
}

int ConsecutiveClickAggregator::getInputType (const juce::MouseEvent& e) const
{
    return inputTypeOf != nullptr ? inputTypeOf (e) : getSourceInputType (e);
}

ConsecutiveClickAggregator::PendingMouseDown* ConsecutiveClickAggregator::findSeries (const juce::MouseEvent& e) const
{
    const auto press = getScreenMouseDownPosition (e);
    const auto maxPixels = getMaxDistancePixels (press);
    const auto type = getInputType (e);

    PendingMouseDown* nearest = nullptr;
    auto nearestDistance = std::numeric_limits<int>::max();

    for (auto* series : pending)
    {
        if (series->getComponent() == nullptr
            || e.eventTime < series->getDownEvent().eventTime
            || type != series->getInputType())
            continue;

        const auto distance = static_cast<int> (press.getDistanceFrom (series->getDownScreenPosition()));

        if (distance < maxPixels && distance < nearestDistance)
        {
            nearest = series;
            nearestDistance = distance;
        }
    }

    return nearest;
}

void ConsecutiveClickAggregator::mouseDown (const juce::MouseEvent& e)
{
    endSeriesOfDeletedComponents();

    if (auto* series = findSeries (e))
    {
        series->mouseDown (e);
        return;
    }

    pending.add (new PendingMouseDown (*this, e));
    callListeners (&ScreenMouseListener::mouseDownImmediate, ScreenMouseEvent (e, getInputType (e)));
}

void ConsecutiveClickAggregator::mouseDrag (const juce::MouseEvent& e)
{
    if (auto* series = findSeries (e))
        series->mouseDrag (e);
}

void ConsecutiveClickAggregator::mouseUp (const juce::MouseEvent& e)
{
    if (auto* series = findSeries (e))
        series->mouseUp (e);
    else
        callListeners (&ScreenMouseListener::mouseUp, ScreenMouseEvent (e, getInputType (e)));
}

void ConsecutiveClickAggregator::callListeners (void (ScreenMouseListener::*operation) (const ScreenMouseEvent&),
                                                const ScreenMouseEvent& record)
{
    listeners.call ([&] (ScreenMouseListener& l) { (l.*operation) (ScreenMouseEvent (record)); });
}

void ConsecutiveClickAggregator::removeSeries (PendingMouseDown* series)
{
    pending.removeObject (series);
}

void ConsecutiveClickAggregator::endSeriesOfDeletedComponents()
{
    // Collected first: ending a series deletes it from the array.
    juce::Array<PendingMouseDown*> orphans;

    for (auto* series : pending)
        if (series->getComponent() == nullptr && series->isWaitingForRelease())
            orphans.add (series);

    for (auto* series : orphans)
        series->timerCallback();
}

//==============================================================================
ConsecutiveClickAggregator::PendingMouseDown::PendingMouseDown (ConsecutiveClickAggregator& aggregator,
                                                                const juce::MouseEvent& e)
    : owner (aggregator),
      downEvent (std::make_unique<juce::MouseEvent> (withNumberOfClicks (e, 1))),
      component (e.eventComponent),
      downScreenPosition (getScreenPosition (e)),
      lastScreenPosition (downScreenPosition),
      lastEventTime (e.eventTime),
      inputType (aggregator.getInputType (e))
{
    startTimer (owner.timeWindowMs);
}

ConsecutiveClickAggregator::PendingMouseDown::~PendingMouseDown() = default;

void ConsecutiveClickAggregator::PendingMouseDown::timerCallback()
{
    stopTimer();

    if (! downDelivered && downEvent != nullptr)
        deliverPress();

    // A component deleted under a held button never sends its release; without one the series
    // and its stroke would stay open for good.
    if (upEvent == nullptr && component == nullptr)
        releaseWhereLastSeen();

    // Last: delivering the release deletes this object.
    if (upEvent != nullptr)
        deliverRelease();
}

void ConsecutiveClickAggregator::PendingMouseDown::mouseDown (const juce::MouseEvent& e)
{
    ++clickCount;
    downEvent = std::make_unique<juce::MouseEvent> (withNumberOfClicks (e, clickCount));
    component = e.eventComponent;
    lastScreenPosition = getScreenPosition (e);
    lastEventTime = e.eventTime;
    draggedSincePress = false;
    upEvent.reset();
}

void ConsecutiveClickAggregator::PendingMouseDown::mouseDrag (const juce::MouseEvent& e)
{
    if (! e.mouseWasDraggedSinceMouseDown())
        return;

    stopTimer();
    lastScreenPosition = getScreenPosition (e);
    lastEventTime = e.eventTime;
    draggedSincePress = true;

    if (! downDelivered)
        deliverPress();

    owner.callListeners (&ScreenMouseListener::mouseDrag,
                         ScreenMouseEvent (withNumberOfClicks (e, clickCount), component.getComponent(),
                                           downScreenPosition, getScreenPosition (e), inputType));
}

void ConsecutiveClickAggregator::PendingMouseDown::mouseUp (const juce::MouseEvent& e)
{
    upEvent = std::make_unique<juce::MouseEvent> (withNumberOfClicks (e, clickCount));
    upScreenPosition = getScreenPosition (e);

    // Each branch may delete this object, so nothing may follow them.
    if (clickCount >= owner.maxClicks)
        timerCallback();
    else if (! isTimerRunning())
        deliverRelease();
}

void ConsecutiveClickAggregator::PendingMouseDown::deliverPress()
{
    downDelivered = true;
    const auto press = component != nullptr ? juce::MouseEvent (*downEvent)
                                             : withoutComponent (*downEvent, downScreenPosition, downScreenPosition,
                                                                 downEvent->mods, downEvent->eventTime, false);
    owner.callListeners (&ScreenMouseListener::mouseDown,
                         ScreenMouseEvent (press, component.getComponent(), downScreenPosition,
                                           downScreenPosition, inputType));
}

void ConsecutiveClickAggregator::PendingMouseDown::releaseWhereLastSeen()
{
    upEvent = std::make_unique<juce::MouseEvent> (withoutComponent (*downEvent, lastScreenPosition, downScreenPosition,
                                                                    downEvent->mods.withoutMouseButtons(),
                                                                    lastEventTime, draggedSincePress));
    upScreenPosition = lastScreenPosition;
}

void ConsecutiveClickAggregator::PendingMouseDown::deliverRelease()
{
    if (upEvent == nullptr)
        return;

    const auto release = component != nullptr ? juce::MouseEvent (*upEvent)
                                               : withoutComponent (*upEvent, upScreenPosition, downScreenPosition,
                                                                   upEvent->mods, upEvent->eventTime,
                                                                   upEvent->mouseWasDraggedSinceMouseDown());
    owner.callListeners (&ScreenMouseListener::mouseUp,
                         ScreenMouseEvent (release, component.getComponent(), downScreenPosition,
                                           upScreenPosition, inputType));
    owner.removeSeries (this);
}

} // namespace tavrel
