#include "ui_toolkit/gestures/ConsecutiveClickAggregator.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace tavrel
{

ConsecutiveClickAggregator::ConsecutiveClickAggregator (int timeWindow, int clicks, double distanceMm)
    : timeWindowMs (timeWindow)
{
    setMaxClicks (clicks);
    setMaxDistance (distanceMm);
}

ConsecutiveClickAggregator::~ConsecutiveClickAggregator() = default;

void ConsecutiveClickAggregator::addListener (ScreenMouseListener* listener)
{
    if (listener != nullptr)
        listeners.add (listener);
}

void ConsecutiveClickAggregator::removeListener (ScreenMouseListener* listener)
{
    if (listener != nullptr)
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

//==============================================================================
ConsecutiveClickAggregator::PendingMouseDown::PendingMouseDown (ConsecutiveClickAggregator& aggregator,
                                                                const juce::MouseEvent& e)
    : owner (aggregator),
      downEvent (std::make_unique<juce::MouseEvent> (withNumberOfClicks (e, 1))),
      component (e.eventComponent),
      downScreenPosition (getScreenPosition (e)),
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

    // Last: delivering the release deletes this object.
    if (upEvent != nullptr)
        deliverRelease();
}

void ConsecutiveClickAggregator::PendingMouseDown::mouseDown (const juce::MouseEvent& e)
{
    ++clickCount;
    downEvent = std::make_unique<juce::MouseEvent> (withNumberOfClicks (e, clickCount));
    component = e.eventComponent;
    upEvent.reset();
}

void ConsecutiveClickAggregator::PendingMouseDown::mouseDrag (const juce::MouseEvent& e)
{
    if (! e.mouseWasDraggedSinceMouseDown())
        return;

    stopTimer();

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
    owner.callListeners (&ScreenMouseListener::mouseDown,
                         ScreenMouseEvent (*downEvent, component.getComponent(), downScreenPosition,
                                           downScreenPosition, inputType));
}

void ConsecutiveClickAggregator::PendingMouseDown::deliverRelease()
{
    if (upEvent == nullptr)
        return;

    owner.callListeners (&ScreenMouseListener::mouseUp,
                         ScreenMouseEvent (*upEvent, component.getComponent(), downScreenPosition,
                                           upScreenPosition, inputType));
    owner.removeSeries (this);
}

} // namespace tavrel
