/*
 * Owns an ordered list of states, one of them current, and moves between them either at once or
 * after the current state's leaving animation. The timer runs at the current state's frame rate
 * and repaints on each tick. While a transition is pending, the timer completes it once the
 * leaving state reports progress of 1 or more. Clicks record their modifiers, may advance to the
 * next state with animation, and then notify listeners.
 */
#include "ui_toolkit/MultiStateButton.h"

namespace tavrel
{

MultiStateButton::MultiStateButton() = default;

MultiStateButton::~MultiStateButton()
{
    stopTimer();
}

void MultiStateButton::addState (std::unique_ptr<State> state)
{
    if (state == nullptr)
        return;

    // The array takes ownership from the unique_ptr.
    states.add (state.release());

    // Without this the first state would never be entered, and an animated one would never get
    // the timer that ends its transitions.
    if (states.size() == 1)
    {
        currentIndex = 0;
        states.getFirst()->entered();
        updateTimer();
        repaint();
    }
}

void MultiStateButton::setState (int index, bool animate)
{
    if (index < 0 || index >= states.size() || index == currentIndex)
        return;

    auto* old = getCurrentState();

    // Only a state with a frame rate above 0 has a timer to end its leaving animation, so a still
    // state is left at once even when animate is asked.
    if (animate && old != nullptr && getTimerIntervalForRate (old->getFramesPerSecond()) > 0)
    {
        old->startLeaving();
        // The current index stays put until the timer completes the transition. Another animated
        // call before then restarts the leaving animation and replaces the target.
        transitionPending = true;
        pendingIndex = index;
        return;
    }

    // Listeners hear of the change only after the new state is entered and the timer is set for
    // its rate.
    transitionPending = false;
    currentIndex = index;

    if (old != nullptr)
        old->left();

    states.getUnchecked (index)->entered();
    updateTimer();
    repaint();
    listeners.call ([this] (Listener& l) { l.stateChanged (*this); });
}

void MultiStateButton::addListener (Listener* listener)
{
    listeners.add (listener);
}

void MultiStateButton::removeListener (Listener* listener)
{
    listeners.remove (listener);
}

int MultiStateButton::getTimerIntervalForRate (int framesPerSecond)
{
    // Integer division: 30 frames per second gives 33 ms; above 1000 the quotient is 0 and is
    // raised to 1.
    return framesPerSecond > 0 ? juce::jmax (1, 1000 / framesPerSecond) : 0;
}

void MultiStateButton::mouseUp (const juce::MouseEvent& event)
{
    if (states.isEmpty())
        return;

    // Modifiers are recorded even for a click that a pending transition then ignores.
    lastClickModifiers = event.mods;

    if (transitionPending)
        return;

    // With three states, a click on state 2 asks for state 0.
    if (advanceOnClick)
        setState ((currentIndex + 1) % states.size(), true);

    // Listeners are told of every accepted click, whether it advanced the state or not.
    listeners.call ([this] (Listener& l) { l.clicked (*this); });
}

void MultiStateButton::paint (juce::Graphics& g)
{
    if (auto* state = getCurrentState())
        state->paint (g, getLocalBounds().toFloat(), isMouseButtonDown(), isMouseOver());
}

void MultiStateButton::timerCallback()
{
    repaint();

    auto* state = getCurrentState();

    // A leaving animation may overshoot 1 or never land on it exactly; either way it has ended.
    if (transitionPending && state != nullptr && state->getTransitionProgress() >= 1.0f)
    {
        transitionPending = false;
        // With animate off the change happens at once, entering the pending state and notifying
        // listeners.
        setState (pendingIndex, false);
    }
}

MultiStateButton::State* MultiStateButton::getCurrentState() const
{
    // OwnedArray's operator[] gives null for an out-of-range index, so this is null while there
    // are no states.
    return states[currentIndex];
}

void MultiStateButton::updateTimer()
{
    auto* state = getCurrentState();
    const auto interval = state != nullptr ? getTimerIntervalForRate (state->getFramesPerSecond()) : 0;

    if (interval > 0)
        startTimer (interval);
    else
        stopTimer();
}

} // namespace tavrel
