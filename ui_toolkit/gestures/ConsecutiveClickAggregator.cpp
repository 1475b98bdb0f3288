/*
 * Groups presses that land close together in time and on screen into click series, and delivers
 * each series' press and release once, late, with the final count. The aggregator owns a list of
 * open PendingMouseDown objects. Every incoming press, drag or release is matched to the nearest
 * fitting series with findSeries and handed to it; a press that matches none opens a new series.
 * Each series runs a one-shot timer for its window. The wait ends when that timer fires, on a
 * drag, or on a release at maxClicks. deliverRelease takes the series out of the list before the
 * listeners run and deletes it once they return. Weak references let the code notice a series that
 * was ended from inside a callback.
 */
#include "ui_toolkit/gestures/ConsecutiveClickAggregator.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "ui_toolkit/gestures/GuardedCall.h"

namespace tavrel
{

// Both setters run here, so an invalid click count or distance makes the constructor itself throw
// std::invalid_argument.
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
    // The negated test rejects NaN, since every comparison with NaN is false, and infinities, as
    // well as zero and negatives.
    if (! (millimetres > 0.0 && std::isfinite (millimetres)))
        throw std::invalid_argument ("ConsecutiveClickAggregator: the distance limit must be above 0 mm");

    maxDistanceMm = millimetres;
}

int ConsecutiveClickAggregator::getMaxDistancePixels (juce::Point<int> screenPoint) const
{
    // Example: a limit that converts to 0 pixels becomes 1, so a release at distance 0 still
    // passes the strict distance < 1 test in findSeries.
    return juce::jmax (1, millimetresToPixels (maxDistanceMm, screenPoint));
}

void ConsecutiveClickAggregator::setInputTypeFunction (InputTypeFunction function)
{
    inputTypeOf = std::move (function);
}

int ConsecutiveClickAggregator::getInputType (const juce::MouseEvent& e) const
{
    if (inputTypeOf != nullptr)
    {
        int type = InputType::mouse;

        // When callGuarded answers false the function threw. In that case, as for an unknown kind,
        // the event's source decides below.
        if (callGuarded ([&] { type = inputTypeOf (e); }))
        {
            if (InputType::isKnown (type))
                return type;

            jassertfalse; // the input-type function answered a kind outside 0-2
        }
    }

    return getSourceInputType (e);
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
        // Three kinds of series are skipped: those whose component is gone (they only wait to be
        // ended), those whose latest press is later than this event, and those of another pointer
        // kind.
        if (series->getComponent() == nullptr
            || e.eventTime < series->getDownEvent().eventTime
            || type != series->getInputType())
            continue;

        // The distance is measured to the series' first press, not its latest, and truncated to
        // whole pixels.
        const auto distance = static_cast<int> (press.getDistanceFrom (series->getDownScreenPosition()));

        // Both tests are strict, so on equal distances the earlier series in the list, the oldest,
        // is kept. With a limit of 8 px, two series both at 3 px give the first.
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
    const ScreenMouseEvent held (e);
    endSeriesOfDeletedComponents();

    // The releases just delivered may have deleted the event's component.
    const auto press = held.getEventWithoutDeletedComponent();

    if (auto* series = findSeries (press))
    {
        series->mouseDown (press);
        return;
    }

    // The new series starts its own timer. Only opening presses reach mouseDownImmediate; a
    // joining press stays silent until its series delivers.
    pending.add (new PendingMouseDown (*this, press));
    callListeners (&ScreenMouseListener::mouseDownImmediate, ScreenMouseEvent (press, getInputType (press)));
}

void ConsecutiveClickAggregator::mouseDrag (const juce::MouseEvent& e)
{
    if (auto* series = findSeries (e))
        series->mouseDrag (e);
}

void ConsecutiveClickAggregator::mouseUp (const juce::MouseEvent& e)
{
    // Without a matching series the release is passed on at once, with the event's own click count
    // and pointer kind.
    if (auto* series = findSeries (e))
        series->mouseUp (e);
    else
        callListeners (&ScreenMouseListener::mouseUp, ScreenMouseEvent (e, getInputType (e)));
}

void ConsecutiveClickAggregator::callListeners (void (ScreenMouseListener::*operation) (const ScreenMouseEvent&),
                                                const ScreenMouseEvent& record)
{
    // A listener may delete the event's component: those after it get the record without it.
    callEachGuarded (listeners, [&] (ScreenMouseListener& l) { (l.*operation) (record.withoutDeletedComponent()); });
}

std::unique_ptr<ConsecutiveClickAggregator::PendingMouseDown> ConsecutiveClickAggregator::takeSeries (PendingMouseDown* series)
{
    // removeAndReturn hands the series out of the OwnedArray without deleting it, so the returned
    // unique_ptr decides when it dies.
    return std::unique_ptr<PendingMouseDown> (pending.removeAndReturn (pending.indexOf (series)));
}

void ConsecutiveClickAggregator::endSeriesOfDeletedComponents()
{
    // Collected first: ending a series deletes it from the array. A listener called on the way
    // may end later ones itself.
    juce::Array<juce::WeakReference<PendingMouseDown>> orphans;

    // Only series whose window is over are ended here; one still inside its window is left for its
    // own timer.
    for (auto* series : pending)
        if (series->getComponent() == nullptr && series->isWaitingForRelease())
            orphans.add (series);

    // Checked again because the release callbacks of an earlier series may already have ended this
    // one; the weak reference is then null.
    for (auto& series : orphans)
        if (series != nullptr && series->getComponent() == nullptr && series->isWaitingForRelease())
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
    // The stored first press always carries numberOfClicks 1. The window is fixed here: neither
    // setTimeWindow nor later presses of the series restart it.
    startTimer (owner.timeWindowMs);
}

ConsecutiveClickAggregator::PendingMouseDown::~PendingMouseDown() = default;

void ConsecutiveClickAggregator::PendingMouseDown::timerCallback()
{
    // A series whose release is already being delivered must not deliver anything again when a
    // listener re-enters.
    if (ending)
        return;

    // Stopping first means a direct call, from a release at maxClicks or from
    // endSeriesOfDeletedComponents, also ends the window.
    stopTimer();

    if (! downDelivered && downEvent != nullptr)
    {
        // A listener may end the series from its callback: by a release, or by ending the series
        // of deleted components.
        const juce::WeakReference<PendingMouseDown> self (this);
        deliverPress();

        if (self == nullptr || ending)
            return;
    }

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
    if (ending)
        return;

    // The timer is not restarted. With a 400 ms window and presses at 0, 150 and 300 ms, the count
    // reaches 3 inside the one window.
    ++clickCount;
    downEvent = std::make_unique<juce::MouseEvent> (withNumberOfClicks (e, clickCount));
    component = e.eventComponent;
    lastScreenPosition = getScreenPosition (e);
    lastEventTime = e.eventTime;
    draggedSincePress = false;
    // Any stored release belonged to the previous press; the new press waits for its own.
    upEvent.reset();
}

void ConsecutiveClickAggregator::PendingMouseDown::mouseDrag (const juce::MouseEvent& e)
{
    // Movements within JUCE's drag threshold are ignored, so small jitter during a click leaves
    // the window running.
    if (ending || ! e.mouseWasDraggedSinceMouseDown())
        return;

    const ScreenMouseEvent held (e);
    // Stopping the timer ends the waiting, so a later release is delivered at once by mouseUp.
    stopTimer();
    lastScreenPosition = held.screenPosition;
    lastEventTime = e.eventTime;
    draggedSincePress = true;

    if (! downDelivered)
    {
        // Delivering the press may end the series or delete the event's component (see timerCallback).
        const juce::WeakReference<PendingMouseDown> self (this);
        deliverPress();

        if (self == nullptr || ending)
            return;
    }

    // Drags carry the series count and use the first press's screen position as their start.
    owner.callListeners (&ScreenMouseListener::mouseDrag,
                         ScreenMouseEvent (withNumberOfClicks (held.getEventWithoutDeletedComponent(), clickCount),
                                           component.getComponent(), downScreenPosition, held.screenPosition,
                                           inputType));
}

void ConsecutiveClickAggregator::PendingMouseDown::mouseUp (const juce::MouseEvent& e)
{
    if (ending)
        return;

    // Example with maxClicks 2: the first release (count 1) waits while the timer runs, and after
    // a second press the release at count 2 ends the series at once through timerCallback. A
    // release that comes after the window ended, or after a drag stopped the timer, is delivered
    // straight away.
    upEvent = std::make_unique<juce::MouseEvent> (withNumberOfClicks (e, clickCount));
    upComponent = e.eventComponent;
    upScreenPosition = getScreenPosition (e);

    // Each branch may delete this object, so nothing may follow them.
    if (clickCount >= owner.maxClicks)
        timerCallback();
    else if (! isTimerRunning())
        deliverRelease();
}

void ConsecutiveClickAggregator::PendingMouseDown::deliverPress()
{
    // This is set before the listeners run, so a callback that re-enters can never deliver the
    // press twice.
    downDelivered = true;
    // With the component deleted, the press is rebuilt without it at the first press's screen
    // position.
    const auto press = component != nullptr ? juce::MouseEvent (*downEvent)
                                             : withoutComponent (*downEvent, downScreenPosition, downScreenPosition,
                                                                 downEvent->mods, downEvent->eventTime, false);
    owner.callListeners (&ScreenMouseListener::mouseDown,
                         ScreenMouseEvent (press, component.getComponent(), downScreenPosition,
                                           downScreenPosition, inputType));
}

void ConsecutiveClickAggregator::PendingMouseDown::releaseWhereLastSeen()
{
    // The built release keeps the press's modifiers minus the mouse buttons, with the time and
    // position of the last event seen.
    upEvent = std::make_unique<juce::MouseEvent> (withoutComponent (*downEvent, lastScreenPosition, downScreenPosition,
                                                                    downEvent->mods.withoutMouseButtons(),
                                                                    lastEventTime, draggedSincePress));
    upComponent = nullptr;
    upScreenPosition = lastScreenPosition;
}

void ConsecutiveClickAggregator::PendingMouseDown::deliverRelease()
{
    if (upEvent == nullptr || ending)
        return;

    // Out of the open series before the listeners hear the release, so that nothing they do from
    // their callbacks finds it again; deleted when they are done.
    ending = true;
    stopTimer();
    // self owns the series from here on. It is deleted when this function returns, after every
    // listener has run.
    const auto self = owner.takeSeries (this);

    // The component counts as existing only if the series' component is alive and, when the
    // release named a component, that one is alive too. Otherwise the release is rebuilt without a
    // component, at screen positions.
    const auto componentExists = component != nullptr && (upEvent->eventComponent == nullptr || upComponent != nullptr);
    const auto release = componentExists ? juce::MouseEvent (*upEvent)
                                         : withoutComponent (*upEvent, upScreenPosition, downScreenPosition,
                                                             upEvent->mods, upEvent->eventTime,
                                                             upEvent->mouseWasDraggedSinceMouseDown());
    owner.callListeners (&ScreenMouseListener::mouseUp,
                         ScreenMouseEvent (release, componentExists ? component.getComponent() : nullptr,
                                           downScreenPosition, upScreenPosition, inputType));
}

} // namespace tavrel
