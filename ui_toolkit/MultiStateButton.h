#pragma once

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "listeners/ListenerArray.h"

namespace tavrel
{

/** A button with any number of states, each drawn by a State object the button owns. A state may be
    animated: while it is current the button repaints at its frame rate, and an animated change away
    from it waits until its leaving animation reports its end.

    A click (mouse release) is remembered with its modifier keys; with advance-on-click it moves to
    the next state (after the last comes the first), animated; the listeners are then told
    `clicked`. A button without states, or in the middle of a transition, ignores clicks.

    The first state added becomes the current one and is told `entered`. Message thread only.
*/
class MultiStateButton : public juce::Component,
                         public juce::SettableTooltipClient,
                         public juce::Timer
{
public:
    /** One state of the button: how it draws and, when animated, its frame rate and its leaving
        animation. */
    class State
    {
    public:
        virtual ~State() = default;

        /** Draws the state over the button's bounds. */
        virtual void paint (juce::Graphics& g, juce::Rectangle<float> bounds, bool isMouseButtonDown, bool isMouseOver) = 0;
        /** Frames per second while current; 0 (or less) for a still state. */
        virtual int getFramesPerSecond() { return 0; }
        /** Progress of the leaving animation, 0 to 1; the transition ends once it reaches 1. */
        virtual float getTransitionProgress() { return 1.0f; }
        /** The button wants to leave this state: start the leaving animation. */
        virtual void startLeaving() {}
        /** This state has become the current one. */
        virtual void entered() {}
        /** This state is no longer the current one. */
        virtual void left() {}
    };

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void clicked (MultiStateButton&) {}
        virtual void stateChanged (MultiStateButton&) {}
    };

    MultiStateButton();
    ~MultiStateButton() override;

    /** Appends a state (ignored when null). The first one becomes current. */
    void addState (std::unique_ptr<State> state);

    /** Makes the state at index current. Ignored for an index out of range or equal to the current
        one. With animate, an animated current state first plays its leaving animation and the change
        happens when it ends; otherwise the change is immediate: the old state is told `left`, the
        new one `entered`, its frame rate drives the timer, the button repaints and the listeners are
        told `stateChanged`. An immediate change cancels a pending transition. */
    void setState (int index, bool animate);

    int getNumStates() const noexcept { return states.size(); }
    /** The index of the current state (0 without states). */
    int getState() const noexcept     { return currentIndex; }
    bool isTransitionPending() const noexcept { return transitionPending; }

    void setAdvanceOnClick (bool shouldAdvance) noexcept { advanceOnClick = shouldAdvance; }
    bool getAdvanceOnClick() const noexcept              { return advanceOnClick; }

    /** The modifier keys of the last click. */
    juce::ModifierKeys getLastClickModifiers() const noexcept { return lastClickModifiers; }

    /** Listeners are not owned; they are told from the last added to the first. Null is ignored. */
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** The repaint interval for a frame rate: 1000 / frames per second whole milliseconds (at least
        1), or 0 (no timer) for a rate of 0 or less. */
    static int getTimerIntervalForRate (int framesPerSecond);

    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    /** Repaints and, when the pending transition's leaving animation has ended, completes it. */
    void timerCallback() override;

private:
    State* getCurrentState() const;
    void updateTimer();

    int currentIndex = 0;
    bool advanceOnClick = false;
    juce::OwnedArray<State> states;
    ListenerArray<Listener> listeners;
    juce::ModifierKeys lastClickModifiers;
    bool transitionPending = false;
    int pendingIndex = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultiStateButton)
};

} // namespace tavrel
