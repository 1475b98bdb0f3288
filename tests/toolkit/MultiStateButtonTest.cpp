/*
 * Tests MultiStateButton, which cycles through owned State objects. A State with a positive frame
 * rate animates its exit before the change, and one with a rate of 0 or below changes at once.
 * FakeState and LoggingListener write every callback into a shared Log, so each test checks the
 * exact order of leave, enter, state-change and click events. The Fixture builds states from a
 * list of rates and clears the log after setup. Tests drive clicks through mouseUp, and they drive
 * animation through timerCallback with a scripted progress.
 */
#include <gtest/gtest.h>

#include "tests/harness/UiTestSupport.h"
#include "ui_toolkit/MultiStateButton.h"

namespace
{
using tavrel::MultiStateButton;
using Log = std::vector<std::string>;

// A state that logs what the button tells it and reports a scripted rate and progress.
class FakeState : public MultiStateButton::State
{
public:
    // The rate is returned as is by getFramesPerSecond; 0 or below makes the state still.
    FakeState (std::string nameToUse, Log& logToUse, int rate = 0)
        : name (std::move (nameToUse)), log (logToUse), framesPerSecond (rate) {}

    void paint (juce::Graphics& g, juce::Rectangle<float> bounds, bool, bool) override
    {
        log.push_back (name + " paint " + bounds.toString().toStdString());
        g.fillAll (juce::Colours::red);
    }

    int getFramesPerSecond() override    { return framesPerSecond; }
    // Tests set progress directly; the button ends a leaving transition once it reaches 1 or more.
    float getTransitionProgress() override { return progress; }
    void startLeaving() override { log.push_back (name + " startLeaving"); }
    void entered() override      { log.push_back (name + " entered"); }
    void left() override         { log.push_back (name + " left"); }

    std::string name;
    Log& log;
    int framesPerSecond;
    float progress = 0.0f;
};

class LoggingListener : public MultiStateButton::Listener
{
public:
    LoggingListener (std::string nameToUse, Log& logToUse) : name (std::move (nameToUse)), log (logToUse) {}
    void clicked (MultiStateButton& b) override      { log.push_back (name + " clicked " + std::to_string (b.getState())); }
    void stateChanged (MultiStateButton& b) override { log.push_back (name + " stateChanged " + std::to_string (b.getState())); }

    std::string name;
    Log& log;
};

struct Fixture
{
    // Adding the first state enters it, so the log is cleared at the end to start each test from
    // an empty log.
    explicit Fixture (std::vector<int> rates)
    {
        button.setSize (40, 20);

        for (size_t i = 0; i < rates.size(); ++i)
        {
            auto state = std::make_unique<FakeState> ("s" + std::to_string (i), log, rates[i]);
            states.push_back (state.get());
            button.addState (std::move (state));
        }

        button.addListener (&listener);
        log.clear();
    }

    void click (juce::ModifierKeys mods = {})
    {
        // Calls mouseUp directly at (5, 5) inside the 40 x 20 button; no mouse down is needed for
        // a click.
        button.mouseUp (tavrel::test::makeMouseEvent (button, { 5.0f, 5.0f }, mods, false));
    }

    // Declared first so it outlives the button and the states that hold references to it, and so
    // it is already constructed when listener binds to it.
    Log log;
    MultiStateButton button;
    std::vector<FakeState*> states;
    LoggingListener listener { "L", log };
};

TEST (MultiStateButton, FirstStateIsEnteredAndDrivesTheTimer)
{
    Log log;
    MultiStateButton button;
    button.addState (std::make_unique<FakeState> ("a", log, 30));
    button.addState (std::make_unique<FakeState> ("b", log, 0));
    // A null state is ignored and not counted.
    button.addState (nullptr);

    EXPECT_EQ (log, (Log { "a entered" }));
    EXPECT_EQ (button.getNumStates(), 2);
    EXPECT_EQ (button.getState(), 0);
    // The timer follows the current state's rate: 1000 / 30 = 33.3, cut to 33.
    EXPECT_EQ (button.getTimerInterval(), 33);
}

TEST (MultiStateButton, TimerIntervalForRates)
{
    struct Case { int rate, interval; };
    // Rates above 1000 round down to 0 but are raised to 1; rates of 0 or below give 0.
    for (const auto& c : { Case { 30, 33 }, Case { 24, 41 }, Case { 1, 1000 }, Case { 2000, 1 }, Case { 0, 0 }, Case { -5, 0 } })
        EXPECT_EQ (MultiStateButton::getTimerIntervalForRate (c.rate), c.interval) << c.rate;
}

TEST (MultiStateButton, StillStatesChangeAtOnceOnClick)
{
    Fixture f ({ 0, 0, 0 });
    f.button.setAdvanceOnClick (true);

    f.click();
    // Order of a still change: the old state leaves, the new one enters, listeners get
    // stateChanged, and then clicked with the new index.
    EXPECT_EQ (f.log, (Log { "s0 left", "s1 entered", "L stateChanged 1", "L clicked 1" }));

    f.click();
    f.click();
    // Three clicks from 0 over three states: 1, 2, then back to 0.
    EXPECT_EQ (f.button.getState(), 0) << "after the last comes the first";
    EXPECT_FALSE (f.button.isTimerRunning());
}

TEST (MultiStateButton, WithoutAdvanceOnClickOnlyReportsTheClick)
{
    Fixture f ({ 0, 0 });
    // Without advance on click, the state stays at 0 and only the click and its modifiers are
    // recorded.
    f.click (juce::ModifierKeys::shiftModifier);

    EXPECT_EQ (f.log, (Log { "L clicked 0" }));
    EXPECT_TRUE (f.button.getLastClickModifiers().isShiftDown());
}

TEST (MultiStateButton, OneStateNeverChangesButStillReportsClicks)
{
    Fixture f ({ 0 });
    f.button.setAdvanceOnClick (true);
    f.click();

    // With a single state there is nowhere to go, so no leave or enter events happen, but the
    // click is still reported.
    EXPECT_EQ (f.log, (Log { "L clicked 0" }));
}

TEST (MultiStateButton, NoStatesIgnoreClicksAndPaintNothing)
{
    Fixture f ({});
    f.button.setAdvanceOnClick (true);

    f.click();
    // With no states, every entry point must do nothing, whatever index or flag it gets.
    f.button.setState (0, true);
    f.button.setState (0, false);
    f.button.timerCallback();

    EXPECT_TRUE (f.log.empty());
    EXPECT_EQ (f.button.getState(), 0);
    EXPECT_TRUE (tavrel::test::inkBounds (tavrel::test::snapshot (f.button)).isEmpty());
}

TEST (MultiStateButton, IgnoresTheCurrentIndexAndIndicesOutOfRange)
{
    Fixture f ({ 0, 0 });

    // Setting the current index, negative indexes and indexes past the end are all ignored,
    // whether animated or not.
    for (int index : { 0, -1, 2, 100 })
    {
        f.button.setState (index, false);
        f.button.setState (index, true);
    }

    EXPECT_TRUE (f.log.empty());
    EXPECT_EQ (f.button.getState(), 0);
}

TEST (MultiStateButton, AnimatedStateLeavesBeforeTheChangeAndIgnoresClicksMeanwhile)
{
    Fixture f ({ 30, 0 });
    f.button.setAdvanceOnClick (true);

    f.click();
    // An animated state only starts leaving; clicked reports the still unchanged index 0.
    EXPECT_EQ (f.log, (Log { "s0 startLeaving", "L clicked 0" }));
    EXPECT_TRUE (f.button.isTransitionPending());
    f.log.clear();

    // While a transition is pending, a click is dropped completely, not even reported.
    f.click();
    EXPECT_TRUE (f.log.empty()) << "a click during the transition is ignored";

    f.states[0]->progress = 0.5f;
    f.button.timerCallback();
    EXPECT_TRUE (f.log.empty());
    EXPECT_TRUE (f.button.isTransitionPending());

    // A leaving animation that overshoots still ends the transition.
    f.states[0]->progress = 1.0000001f;
    // Just over 1 must also finish, so the check cannot be an exact equality with 1.
    f.button.timerCallback();
    EXPECT_EQ (f.log, (Log { "s0 left", "s1 entered", "L stateChanged 1" }));
    EXPECT_FALSE (f.button.isTransitionPending());
    EXPECT_FALSE (f.button.isTimerRunning()) << "the new state is still";

    f.log.clear();
    f.click();
    // s1 is still, so it leaves at once; entering s0 restarts the timer at its 30 rate.
    EXPECT_EQ (f.log, (Log { "s1 left", "s0 entered", "L stateChanged 0", "L clicked 0" })) << "leaving a still state is immediate";
    EXPECT_EQ (f.button.getTimerInterval(), 33);
}

TEST (MultiStateButton, AnImmediateChangeCancelsAPendingTransition)
{
    Fixture f ({ 30, 0, 0 });
    // A true second argument starts a leaving transition because s0 animates; false changes at
    // once.
    f.button.setState (1, true);
    EXPECT_TRUE (f.button.isTransitionPending());

    f.button.setState (2, false);
    EXPECT_FALSE (f.button.isTransitionPending());
    EXPECT_EQ (f.button.getState(), 2);

    f.log.clear();
    // The cancelled transition must not complete later on a timer tick.
    f.button.timerCallback();
    EXPECT_TRUE (f.log.empty());
}

TEST (MultiStateButton, ANegativeRateCountsAsStill)
{
    Fixture f ({ -10, 0 });
    // A rate of -10 is treated like 0, so even an animated request changes at once.
    f.button.setState (1, true);

    EXPECT_FALSE (f.button.isTransitionPending());
    EXPECT_EQ (f.button.getState(), 1);
}

TEST (MultiStateButton, NotifiesListenersFromTheLastAddedToTheFirst)
{
    Fixture f ({ 0, 0 });
    LoggingListener second ("M", f.log);
    f.button.addListener (&second);
    // Null is ignored when adding, and again when removing.
    f.button.addListener (nullptr);

    f.button.setState (1, false);
    // The listener added last, M, hears first.
    EXPECT_EQ (f.log, (Log { "s0 left", "s1 entered", "M stateChanged 1", "L stateChanged 1" }));

    f.button.removeListener (&second);
    f.button.removeListener (nullptr);
    f.log.clear();
    f.click();
    EXPECT_EQ (f.log, (Log { "L clicked 1" }));
}

TEST (MultiStateButton, TheCurrentStatePaintsOverTheWholeButton)
{
    Fixture f ({ 0, 0 });
    f.button.setState (1, false);
    f.log.clear();

    const auto image = tavrel::test::snapshot (f.button);
    // The current state gets the whole local bounds, (0, 0, 40, 20), and its fill covers every
    // pixel of the button.
    EXPECT_EQ (f.log, (Log { "s1 paint 0 0 40 20" }));
    EXPECT_EQ (tavrel::test::inkBounds (image), f.button.getLocalBounds());
}
} // namespace
