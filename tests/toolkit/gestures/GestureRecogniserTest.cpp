/*
 * Drives a GestureRecogniser with scripted mouse events and checks the sequence of listener
 * callbacks, which GestureLog records as one line of words. Each test builds a Rig holding the
 * recogniser, the log and two surfaces, and the surface an event comes from decides its input
 * type. Movement tests carry their own event times and need no clock. Tests of the long-press
 * timer and the click window use the current time and pump the message loop until a callback
 * arrives. Further cases cover deleting the pressed component from outside or from a listener, a
 * disabled recogniser, and an input-type function that answers out of range or throws.
 */
#include <limits>
#include <memory>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "tests/harness/TestHelpers.h"
#include "tests/toolkit/gestures/GestureTestSupport.h"

namespace
{
using tavrel::GestureKind;
using tavrel::GestureRecogniser;
using tavrel::test::PointerScript;
using tavrel::test::thresholdsAt300Dpi;

juce::String nameOf (GestureKind kind)
{
    // The names are indexed by the kind's value, so their order must follow GestureKind.
    const char* names[] = { "None", "Press", "Drag", "Swipe", "Pinch", "Reserved" };
    return names[(size_t) kind];
}

/** Writes what a recogniser's listeners hear into one line of words (a run of identical changes
    as one word), and keeps the state it had when the gesture ended. */
class GestureLog : public GestureRecogniser::Listener
{
public:
    void gesturePressed (GestureRecogniser&) override { words.add ("pressed"); }
    void gestureLongPressed (GestureRecogniser&) override { words.add ("long"); }

    void gestureChanged (GestureRecogniser& r) override
    {
        const auto word = "changed:" + nameOf (r.getKind());

        // A change is added only when its word differs from the last word logged. Repeated
        // gestureChanged calls for one kind leave a single word, but returning to a kind after
        // another word logs it again.
        if (words.isEmpty() || words[words.size() - 1] != word)
            words.add (word);
    }

    void gestureEnded (GestureRecogniser& r) override
    {
        words.add ("ended:" + nameOf (r.getKind()));
        ++numEnded;
        // The state is copied inside the callback because the tests expect the recogniser to be
        // reset to None once gestureEnded has returned.
        endState = r.getClassification();
        endTouchCount = r.getTouchCount();
        endClicks = r.getNumberOfClicks();
        endInputType = r.getInputType();
    }

    juce::String text() const { return words.joinIntoString (" "); }
    bool has (const char* word) const { return words.contains (word); }

    tavrel::GestureClassification endState;
    // -1 shows that no gesture has ended yet.
    int endTouchCount = -1;
    int endClicks = -1;
    int endInputType = -1;
    int numEnded = 0;

private:
    juce::StringArray words;
};

/** The 300-dpi thresholds with the given timings. */
tavrel::GestureThresholds withTimes (std::array<int, 3> longPressMs, int holdIntervalMs)
{
    auto t = thresholdsAt300Dpi();
    t.longPressMs = longPressMs;
    t.holdIntervalMs = holdIntervalMs;
    return t;
}

/** Thresholds whose timers never fire within a test. */
tavrel::GestureThresholds withoutTimers()
{
    // 60 seconds is longer than any test here waits, so neither a long press nor the end of a
    // click window can interfere.
    return withTimes ({ 60000, 60000, 60000 }, 60000);
}

/** A recogniser with a log of what it reports, and two surfaces to press on: events on
    touchSurface come from a touch pointer. */
struct Rig
{
    explicit Rig (const tavrel::GestureThresholds& thresholds)
        : recogniser (thresholds)
    {
        surface.setBounds (0, 0, 400, 400);
        // Both surfaces cover the same area, so the same coordinates work on either; only the
        // component identity differs.
        touchSurface.setBounds (0, 0, 400, 400);
        recogniser.setInputTypeFunction ([this] (const juce::MouseEvent& e)
        {
            return e.eventComponent == &touchSurface ? tavrel::InputType::touch : tavrel::InputType::mouse;
        });
        recogniser.addListener (&log);
    }

    juce::Component surface, touchSurface;
    GestureRecogniser recogniser;
    GestureLog log;
};

TEST (GestureRecogniser, SinglePointerMovements)
{
    struct Case
    {
        const char* what;
        juce::Point<int> dragTo;
        juce::int64 dragTimeMs;
        const char* expected;
        int direction;
        juce::Point<int> position;
    };

    const Case cases[] = {
        { "a fast movement swipes", { 336, 100 }, 100,
          "pressed changed:Press changed:Swipe ended:Swipe", tavrel::StrokeDirection::right, { 336, 100 } },
        { "a slow movement drags", { 336, 100 }, 333,
          "pressed changed:Press changed:Drag ended:Drag", tavrel::StrokeDirection::right, { 336, 100 } },
        { "a slow upward movement swipes", { 100, -136 }, 333,
          "pressed changed:Press changed:Swipe ended:Swipe", tavrel::StrokeDirection::up, { 100, -136 } },
        { "a movement within the tap distance stays a press", { 105, 100 }, 100,
          "pressed changed:Press ended:Press", tavrel::StrokeDirection::none, { 100, 100 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Rig rig (withoutTimers());
        auto& [surface, touchSurface, recogniser, log] = rig;

        // The press is at 5000 ms and the drag follows after dragTimeMs. 236 px in 100 ms is a
        // swipe. In 333 ms it is a drag horizontally but a swipe upwards. A 5 px move stays within
        // the tap distance of about 11.8 px, so the position stays at the press point.
        const PointerScript pointer (surface, { 100, 100 }, 5000);
        recogniser.mouseDown (pointer.press());
        recogniser.mouseDrag (pointer.drag (c.dragTo, 5000 + c.dragTimeMs));
        recogniser.mouseUp (pointer.release (c.dragTo, 5000 + c.dragTimeMs + 10));

        EXPECT_EQ (log.text(), c.expected);
        EXPECT_EQ (log.endState.direction, c.direction);
        EXPECT_EQ (log.endState.currentPosition, c.position);
        EXPECT_EQ (log.endTouchCount, 1);
        EXPECT_EQ (recogniser.getKind(), GestureKind::None) << "reset after the end";
    }
}

TEST (GestureRecogniser, TwoPointersMovingApartPinch)
{
    Rig rig (withoutTimers());
    auto& [surface, touchSurface, recogniser, log] = rig;

    // b starts 1 ms after a, and each of its drags follows a's by 1 ms, so the events arrive in
    // increasing time.
    const PointerScript a (surface, { 100, 100 }, 0), b (surface, { 200, 100 }, 1);
    recogniser.mouseDown (a.press());
    recogniser.mouseDown (b.press());

    // Each step moves both pointers 8 px outwards, ending with a gap of 180 px where the start gap
    // was 100 px. The expected log shows the kind at None for a stretch and reaching Pinch only
    // later.
    for (int step = 1; step <= 5; ++step)
    {
        recogniser.mouseDrag (a.drag ({ 100 - 8 * step, 100 }, 10 * step));
        recogniser.mouseDrag (b.drag ({ 200 + 8 * step, 100 }, 10 * step + 1));
    }

    recogniser.mouseUp (a.release ({ 60, 100 }, 60));
    EXPECT_FALSE (log.has ("ended:Pinch")) << "one pointer is still down";
    recogniser.mouseUp (b.release ({ 240, 100 }, 61));

    EXPECT_EQ (log.text(), "pressed pressed changed:Press changed:None changed:Pinch ended:Pinch");
    EXPECT_EQ (log.endState.axis, tavrel::StrokeAxis::horizontal);
    EXPECT_DOUBLE_EQ (log.endState.scale, 181.0 / 101.0);
    EXPECT_EQ (log.endTouchCount, 2);
}

TEST (GestureRecogniser, DoubleTapEndsAtItsSecondRelease)
{
    Rig rig (withoutTimers());
    auto& [surface, touchSurface, recogniser, log] = rig;

    // The second press is 1 px and 100 ms from the first, and timers are off. It therefore counts
    // as a second click of the same gesture rather than a new one.
    const PointerScript first (surface, { 100, 100 }, 0), second (surface, { 101, 100 }, 100);
    recogniser.mouseDown (first.press());
    recogniser.mouseUp (first.release ({ 100, 100 }, 50));
    recogniser.mouseDown (second.press());
    recogniser.mouseUp (second.release ({ 101, 100 }, 150));

    EXPECT_EQ (log.text(), "pressed changed:Press ended:Press");
    EXPECT_EQ (log.endClicks, 2);
}

TEST (GestureRecogniser, TapEndsWhenTheClickWindowEnds)
{
    // The long press is at 30 ms and the hold interval is 300 ms. The release at 5 ms comes before
    // the long-press time, so the rest of the log must come from timers run by the message loop.
    Rig rig (withTimes ({ 30, 30, 30 }, 300));
    auto& [surface, touchSurface, recogniser, log] = rig;

    // Event times come from the clock here because this test waits on real timers.
    const auto now = juce::Time::currentTimeMillis();
    const PointerScript tap (surface, { 100, 100 }, now);
    recogniser.mouseDown (tap.press());
    recogniser.mouseUp (tap.release ({ 100, 100 }, now + 5));
    EXPECT_EQ (log.text(), "pressed");

    EXPECT_TRUE (brelt::test::pumpMessagesUntil ([&] { return log.has ("ended:Press"); }, 5000));
    // Pumping 100 ms more gives a late long-press timer the chance to fire; the next line expects
    // that it did not.
    brelt::test::pumpMessages (100);
    EXPECT_EQ (log.text(), "pressed changed:Press ended:Press") << "no long press after the end";
    EXPECT_EQ (log.endClicks, 1);
}

TEST (GestureRecogniser, PointerHeldStillLongPressesOnce)
{
    // Only the pointer kind under test has a short long-press time, so the kind must reach the
    // stroke and the long-press timer.
    struct Case
    {
        const char* what;
        bool touch;
        std::array<int, 3> longPressMs;
    };

    const Case cases[] = {
        { "mouse", false, { 30, 60000, 60000 } },
        { "touch", true, { 60000, 30, 60000 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Rig rig (withTimes (c.longPressMs, 10));
        auto& [surface, touchSurface, recogniser, log] = rig;

        const auto now = juce::Time::currentTimeMillis();
        // The Rig's function turns the pressed surface into the input type, which indexes
        // longPressMs: mouse at 0, touch at 1. A wrong type would mean waiting 60 s, so the 5 s
        // wait below would fail.
        const PointerScript pointer (c.touch ? touchSurface : surface, { 100, 100 }, now);
        recogniser.mouseDown (pointer.press());

        EXPECT_TRUE (brelt::test::pumpMessagesUntil ([&] { return log.has ("long"); }, 5000));
        EXPECT_TRUE (recogniser.isLongPressed());
        EXPECT_EQ (recogniser.getInputType(), c.touch ? tavrel::InputType::touch : tavrel::InputType::mouse);
        EXPECT_EQ (recogniser.getTouchCount(), 1);

        // The pointer is held 100 ms longer before release, yet the log must still show a single
        // long word.
        brelt::test::pumpMessages (100);
        recogniser.mouseUp (pointer.release ({ 100, 100 }, juce::Time::currentTimeMillis()));
        EXPECT_EQ (log.text(), "pressed changed:Press long ended:Press");
        EXPECT_FALSE (recogniser.isLongPressed()) << "reset after the end";
    }
}

TEST (GestureRecogniser, MovementBeforeTheTimerPreventsTheLongPress)
{
    Rig rig (withTimes ({ 30, 30, 30 }, 300));
    auto& [surface, touchSurface, recogniser, log] = rig;

    const auto now = juce::Time::currentTimeMillis();
    const PointerScript pointer (surface, { 100, 100 }, now);
    recogniser.mouseDown (pointer.press());
    // The drag is handled before any message is pumped, so the 30 ms long-press timer cannot have
    // run first, even though the drag's event time is 333 ms later.
    recogniser.mouseDrag (pointer.drag ({ 336, 100 }, now + 333));
    brelt::test::pumpMessages (150);
    recogniser.mouseUp (pointer.release ({ 336, 100 }, now + 500));

    EXPECT_EQ (log.text(), "pressed changed:Press changed:Drag ended:Drag");
}

TEST (GestureRecogniser, TapsAfterThePressedComponentIsDeletedAreRecognised)
{
    // The component under a held press is deleted, so its release never comes. Its gesture must
    // still end, or every later tap would be taken for a second pointer of it.
    struct Case
    {
        const char* what;
        bool deleteAfterTheWindow;
        const char* expected;
    };

    const Case cases[] = {
        { "deleted within the click window", false,
          "pressed changed:Press ended:Press pressed changed:Press ended:Press pressed changed:Press ended:Press" },
        { "deleted while held after the window", true,
          "pressed changed:Press long ended:Press pressed changed:Press ended:Press pressed changed:Press ended:Press" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Rig rig (withTimes ({ 30, 30, 30 }, 300));
        auto& [surface, touchSurface, recogniser, log] = rig;
        // A child of surface to press on. Deleting it means the recogniser never receives a
        // mouseUp for its stroke.
        auto child = std::make_unique<juce::Component>();
        child->setBounds (50, 50, 100, 100);
        surface.addAndMakeVisible (*child);

        const auto pressTime = juce::Time::currentTimeMillis();
        recogniser.mouseDown (PointerScript (*child, { 10, 10 }, pressTime).press());

        // In the second case, the component is deleted only after the long-press callback has
        // arrived.
        if (c.deleteAfterTheWindow)
        {
            EXPECT_TRUE (brelt::test::pumpMessagesUntil ([&] { return log.has ("long"); }, 5000));
        }

        child.reset();

        if (! c.deleteAfterTheWindow)
        {
            EXPECT_TRUE (brelt::test::pumpMessagesUntil ([&] { return log.numEnded == 1; }, 2000))
                << "the gesture of the deleted component ends with its window";
        }

        // Far apart, so that neither tap can join the other's click series.
        for (auto at : { juce::Point<int> (300, 300), juce::Point<int> (200, 380) })
        {
            const auto endedBefore = log.numEnded;
            const auto now = juce::Time::currentTimeMillis();
            const PointerScript tap (surface, at, now);
            recogniser.mouseDown (tap.press());
            recogniser.mouseUp (tap.release (at, now + 5));
            // Each tap waits for its own end, then pumps 100 ms more, so none of its timers is
            // left when the next tap starts.
            EXPECT_TRUE (brelt::test::pumpMessagesUntil ([&] { return log.numEnded > endedBefore; }, 2000));
            brelt::test::pumpMessages (100);
        }

        EXPECT_EQ (log.text(), c.expected);
        EXPECT_EQ (log.endTouchCount, 1) << "the deleted component's stroke is not counted";
    }
}

TEST (GestureRecogniser, ListenersMayDeleteThePressedComponent)
{
    // Closing a panel from its own button: a listener deletes the pressed component from its
    // callback while the recogniser still has the event to pass on. The gesture ends once its
    // click window is over, as for any deleted component, and later taps are recognised.
    enum class Do { press, drag, release, secondPress, secondRelease };

    struct Case
    {
        const char* what;
        const char* when; // the first callback of this name deletes the component
        std::vector<Do> steps;
        const char* expected;
    };

    const Case cases[] = {
        { "when pressed", "pressed", { Do::press },
          "pressed changed:Press ended:Press pressed changed:Press ended:Press" },
        { "when a drag starts the stroke", "changed", { Do::press, Do::drag },
          "pressed changed:Press changed:Drag ended:Drag pressed changed:Press ended:Press" },
        { "when the second release of a double tap starts the stroke", "changed",
          { Do::press, Do::release, Do::secondPress, Do::secondRelease },
          "pressed changed:Press ended:Press pressed changed:Press ended:Press" },
    };

    /** Deletes the component at the first callback of the name given. */
    class Closer : public GestureRecogniser::Listener
    {
    public:
        Closer (const char* w, std::unique_ptr<juce::Component>& c) : when (w), component (c) {}

        void gesturePressed (GestureRecogniser&) override { maybe ("pressed"); }
        void gestureLongPressed (GestureRecogniser&) override {}
        void gestureChanged (GestureRecogniser&) override { maybe ("changed"); }
        void gestureEnded (GestureRecogniser&) override {}

    private:
        void maybe (const juce::String& callback)
        {
            // After the first reset the pointer is null, and resetting it again does nothing, so
            // only the first matching callback has an effect.
            if (callback == when)
                component.reset();
        }

        juce::String when;
        std::unique_ptr<juce::Component>& component;
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Rig rig (withTimes ({ 30, 30, 30 }, 300));
        auto& [surface, touchSurface, recogniser, log] = rig;
        auto child = std::make_unique<juce::Component>();
        // 300 by 300 at 50, 50, so the drag to x 246 in the child's coordinates stays inside it.
        child->setBounds (50, 50, 300, 300);
        surface.addAndMakeVisible (*child);

        // Called after the log, which hears each callback first.
        Closer closer (c.when, child);
        recogniser.removeListener (&log);
        recogniser.addListener (&closer);
        // Removing and re-adding the log places it after the closer in the listener list.
        recogniser.addListener (&log);

        const auto now = juce::Time::currentTimeMillis();
        // The second pointer lands 1 px and 10 ms after the first, close enough to be a second
        // click.
        const PointerScript first (*child, { 10, 10 }, now), second (*child, { 11, 10 }, now + 10);

        for (auto step : c.steps)
        {
            switch (step)
            {
                case Do::press:         recogniser.mouseDown (first.press()); break;
                // 236 px in 333 ms is about 60 mm/s, slow enough to be a Drag horizontally.
                case Do::drag:          recogniser.mouseDrag (first.drag ({ 246, 10 }, now + 333)); break;
                case Do::release:       recogniser.mouseUp (first.release ({ 10, 10 }, now + 5)); break;
                case Do::secondPress:   recogniser.mouseDown (second.press()); break;
                case Do::secondRelease: recogniser.mouseUp (second.release ({ 11, 10 }, now + 15)); break;
            }
        }

        EXPECT_EQ (child, nullptr) << "the listener deleted it";
        EXPECT_TRUE (brelt::test::pumpMessagesUntil ([&] { return log.numEnded == 1; }, 2000));
        brelt::test::pumpMessages (100);

        const auto later = juce::Time::currentTimeMillis();
        // A tap in the far corner, away from the deleted child's presses, so it cannot join their
        // click series.
        const PointerScript tap (surface, { 390, 390 }, later);
        recogniser.mouseDown (tap.press());
        recogniser.mouseUp (tap.release ({ 390, 390 }, later + 5));
        EXPECT_TRUE (brelt::test::pumpMessagesUntil ([&] { return log.numEnded == 2; }, 2000));
        brelt::test::pumpMessages (100);

        EXPECT_EQ (log.text(), c.expected);
    }
}

TEST (GestureRecogniser, DisabledIgnoresEvents)
{
    Rig rig (withoutTimers());
    auto& [surface, touchSurface, recogniser, log] = rig;
    recogniser.setEnabled (false);

    const PointerScript pointer (surface, { 100, 100 }, 0);
    recogniser.mouseDown (pointer.press());
    recogniser.mouseDrag (pointer.drag ({ 336, 100 }, 100));
    recogniser.mouseUp (pointer.release ({ 336, 100 }, 110));

    EXPECT_EQ (log.text(), "");
}

TEST (GestureRecogniser, AnUnknownPointerKindTakesTheEventSourcesKind)
{
    // The kind indexes the long-press times. An input-type function that answers outside them, or
    // throws, raises an assertion, and the event's source (the mouse here) decides instead; the
    // answer for the press, the drag or the release alone must not break the stroke either.
    enum class From { press, drag, release };
    // A sentinel answer that tells the function below to throw instead of returning.
    constexpr int throws = 12345;

    struct Case
    {
        int answer;
        From from; // the first event that gets the answer; the earlier ones are a mouse's
    };

    std::vector<Case> cases;

    // Six answers for each of three starting events, 18 cases in all. 3 lies just past the three
    // long-press entries and -1 just before them; the rest are large values and the int extremes.
    for (auto answer : { 3, -1, 1000, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), throws })
        for (auto from : { From::press, From::drag, From::release })
            cases.push_back ({ answer, from });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.answer) + " from event " + juce::String ((int) c.from));
        Rig rig (withoutTimers());
        auto& [surface, touchSurface, recogniser, log] = rig;

        const juce::int64 pressTime = 5000, dragTime = 5333, releaseTime = 5343;
        // Events before badFrom get a mouse answer, so the bad answer first appears at the chosen
        // event.
        const auto badFrom = c.from == From::press ? pressTime : c.from == From::drag ? dragTime : releaseTime;
        recogniser.setInputTypeFunction ([&c, badFrom] (const juce::MouseEvent& e)
        {
            if (e.eventTime.toMilliseconds() < badFrom)
                return (int) tavrel::InputType::mouse;

            if (c.answer == throws)
                throw std::runtime_error ("no kind for this event");

            return c.answer;
        });

        const PointerScript pointer (surface, { 100, 100 }, pressTime);
        // Assertions the recogniser raises are counted here instead of failing the test. The count
        // is checked only in builds that report assertions.
        tavrel::test::ExpectedAssertions assertions;
        EXPECT_NO_THROW (recogniser.mouseDown (pointer.press()));
        EXPECT_NO_THROW (recogniser.mouseDrag (pointer.drag ({ 336, 100 }, dragTime)));
        EXPECT_NO_THROW (recogniser.mouseUp (pointer.release ({ 336, 100 }, releaseTime)));

        // Whichever event got the bad answer, the stroke still classifies as a Drag and ends with
        // the mouse type.
        EXPECT_EQ (log.text(), "pressed changed:Press changed:Drag ended:Drag");
        EXPECT_EQ (log.endInputType, tavrel::InputType::mouse);

        if (tavrel::test::ExpectedAssertions::reportsAssertions)
        {
            EXPECT_GT (assertions.count(), 0);
        }
    }
}

TEST (GestureRecogniser, AnUnknownPointerKindLongPressesAfterTheSourcesTime)
{
    // Only the mouse's long-press time is short: an unknown kind must take it, not a neighbour's.
    for (auto answer : { 3, -1 })
    {
        SCOPED_TRACE (answer);
        // The mouse entry is 30 ms and the others 60 s. If 3 or -1 took a neighbouring entry, the
        // long press would not come within the 5 s wait.
        Rig rig (withTimes ({ 30, 60000, 60000 }, 10));
        auto& [surface, touchSurface, recogniser, log] = rig;
        recogniser.setInputTypeFunction ([answer] (const juce::MouseEvent&) { return answer; });

        tavrel::test::ExpectedAssertions assertions;
        const auto now = juce::Time::currentTimeMillis();
        const PointerScript pointer (surface, { 100, 100 }, now);
        recogniser.mouseDown (pointer.press());

        EXPECT_TRUE (brelt::test::pumpMessagesUntil ([&] { return log.has ("long"); }, 5000));
        EXPECT_EQ (recogniser.getInputType(), tavrel::InputType::mouse);
        recogniser.mouseUp (pointer.release ({ 100, 100 }, juce::Time::currentTimeMillis()));
        EXPECT_EQ (log.text(), "pressed changed:Press long ended:Press");
    }
}

} // namespace
