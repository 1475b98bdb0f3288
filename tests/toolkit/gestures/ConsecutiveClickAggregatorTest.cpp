/*
 * Drives ConsecutiveClickAggregator with scripted pointer events and checks what its listeners
 * hear and in what order. Each press is reported at once through mouseDownImmediate and held in a
 * pending series. The expectations show the held press and its release delivered with the series'
 * click count when the window ends, when a drag arrives, or when the series reaches the most
 * clicks allowed. ClickLog turns listener calls and the test's own step marks into one line of
 * words, so order is checked by comparing strings, and fireWindows ends windows synchronously
 * instead of waiting on timers. Further tests cover screen positions, the message-loop timer,
 * deleted components, re-entering listeners and parameter checks.
 */
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>

#include <gtest/gtest.h>

#include "tests/harness/TestHelpers.h"
#include "tests/harness/UiTestSupport.h"
#include "tests/toolkit/gestures/GestureTestSupport.h"
#include "ui_toolkit/gestures/ConsecutiveClickAggregator.h"

namespace
{
using tavrel::ConsecutiveClickAggregator;
using tavrel::ScreenMouseEvent;
using tavrel::test::PointerScript;

// True when the desktop reports no displays; the fixed pixel conversions in DistanceLimitInPixels
// are only checked then.
bool withoutDisplays()
{
    return juce::Desktop::getInstance().getDisplays().displays.isEmpty();
}

/** A child at (10, 20, 100, 100) in a parent at (100, 50, 300, 300); the test may delete the child. */
struct ParentAndChild
{
    // The child's screen origin is (110, 70), so a pointer at (5, 5) in it lies at (115, 75) on
    // the screen, the press position several tests expect.
    ParentAndChild()
    {
        parent.setBounds (100, 50, 300, 300);
        child->setBounds (10, 20, 100, 100);
        parent.addAndMakeVisible (*child);
    }

    juce::Component parent;
    // Held through a unique_ptr so a test can delete the child mid-sequence with reset while the
    // parent lives on.
    std::unique_ptr<juce::Component> child = std::make_unique<juce::Component>();
};

/** Writes what the listeners hear, and the test's own step names, into one line of words. */
class ClickLog : public tavrel::ScreenMouseListener
{
public:
    void mouseDownImmediate (const ScreenMouseEvent& e) override { add ("immediate", e); }
    void mouseDown (const ScreenMouseEvent& e) override { add ("down", e); }
    void mouseDrag (const ScreenMouseEvent& e) override { add ("drag", e); }
    void mouseUp (const ScreenMouseEvent& e) override { add ("up", e); }

    // Step marks share the word list with the events, so the joined text shows where each event
    // arrived relative to the test's actions.
    void mark (const char* step) { words.add (step); }
    juce::String text() const { return words.joinIntoString (" "); }

    std::vector<ScreenMouseEvent> records;

private:
    void add (const char* what, const ScreenMouseEvent& e)
    {
        // Each word carries the event's click count, as in down:2 for the press of a double click.
        words.add (juce::String (what) + ":" + juce::String (e.event.getNumberOfClicks()));
        // Full events are kept as well, for tests that check positions, components and input
        // types.
        records.push_back (e);
    }

    juce::StringArray words;
};

/** Ends every open window now, oldest series first. */
void fireWindows (ConsecutiveClickAggregator& aggregator)
{
    // The series are gathered first because each timerCallback deletes its own series, which would
    // shift the indices of a loop that kept asking the aggregator while firing.
    std::vector<ConsecutiveClickAggregator::PendingMouseDown*> open;

    for (int i = 0; i < aggregator.getNumPendingSeries(); ++i)
        open.push_back (aggregator.getPendingSeries (i));

    // Ending one series deletes only that one.
    for (auto* series : open)
        series->timerCallback();
}

enum class Act
{
    press,
    touchPress,
    drag,
    release,
    strayRelease,
    fire
};

// One scripted action; the coordinates and time are unused by fire.
struct Step
{
    Act act;
    int x = 0;
    int y = 0;
    juce::int64 timeMs = 0;
};

struct SequenceCase
{
    const char* what;
    // Converted to millimetres for the constructor, which takes its distance limit in millimetres.
    double maxDistancePixels;
    std::vector<Step> steps;
    const char* expected;
};

TEST (ConsecutiveClickAggregator, EventSequences)
{
    // A 300 ms window, two clicks at most and a distance limit of 24 pixels (2 mm at 300 dpi).
    const SequenceCase cases[] = {
        { "single click: press and release delivered when the window ends", 24,
          { { Act::press, 100, 100, 0 }, { Act::release, 100, 100, 50 }, { Act::fire } },
          "press immediate:1 release fire down:1 up:1" },
        { "double click: delivered inside the second release", 24,
          { { Act::press, 100, 100, 0 }, { Act::release, 100, 100, 50 },
            { Act::press, 101, 100, 100 }, { Act::release, 101, 100, 150 }, { Act::fire } },
          "press immediate:1 release press release down:2 up:2 fire" },
        { "a press at exactly the distance limit opens a new series", 24,
          { { Act::press, 100, 100, 0 }, { Act::release, 100, 100, 50 },
            { Act::press, 124, 100, 100 }, { Act::release, 124, 100, 150 }, { Act::fire } },
          "press immediate:1 release press immediate:1 release fire down:1 up:1 down:1 up:1" },
        { "a press one pixel inside the limit joins", 24,
          { { Act::press, 100, 100, 0 }, { Act::release, 100, 100, 50 },
            { Act::press, 123, 100, 100 }, { Act::release, 123, 100, 150 } },
          "press immediate:1 release press release down:2 up:2" },
        { "held button: press when the window ends, release when the button comes up", 24,
          { { Act::press, 100, 100, 0 }, { Act::fire }, { Act::release, 100, 100, 900 } },
          "press immediate:1 fire down:1 release up:1" },
        { "a release that belongs to no series goes straight through with its own count", 24,
          { { Act::strayRelease, 300, 300, 0 } },
          "release up:3" },
        { "a touch press never joins a mouse series", 24,
          { { Act::press, 100, 100, 0 }, { Act::release, 100, 100, 50 },
            { Act::touchPress, 100, 100, 100 }, { Act::release, 100, 100, 150 }, { Act::fire } },
          "press immediate:1 release press immediate:1 release fire down:1 up:1 down:1 up:1" },
        { "a drag delivers the press early and the release at once", 24,
          { { Act::press, 100, 100, 0 }, { Act::drag, 110, 100, 20 }, { Act::release, 110, 100, 40 } },
          "press immediate:1 drag down:1 drag:1 release up:1" },
        { "a drag within a double click carries the series count", 24,
          { { Act::press, 100, 100, 0 }, { Act::release, 100, 100, 50 },
            { Act::press, 100, 100, 100 }, { Act::drag, 130, 100, 120 }, { Act::release, 130, 100, 140 } },
          "press immediate:1 release press drag down:2 drag:2 release up:2" },
        { "a third press after a completed double click opens a new series", 24,
          { { Act::press, 100, 100, 0 }, { Act::release, 100, 100, 50 },
            { Act::press, 100, 100, 100 }, { Act::release, 100, 100, 150 },
            { Act::press, 100, 100, 200 }, { Act::release, 100, 100, 250 }, { Act::fire } },
          "press immediate:1 release press release down:2 up:2 press immediate:1 release fire down:1 up:1" },
        { "a press earlier than a series' press does not join it", 24,
          { { Act::press, 100, 100, 100 }, { Act::release, 100, 100, 150 },
            { Act::press, 100, 100, 50 }, { Act::release, 100, 100, 60 }, { Act::fire } },
          "press immediate:1 release press immediate:1 release fire down:1 up:1 down:1 up:1" },
        { "a limit below one pixel still gives each series its own release", 0.1,
          { { Act::press, 100, 100, 0 }, { Act::release, 100, 100, 50 }, { Act::fire } },
          "press immediate:1 release fire down:1 up:1" },
    };

    // The limit cases trace as follows. A second press at x 124 is 24 pixels from the first at
    // 100, equal to the limit, so it starts its own series; x 123 is 23 pixels away and joins. A
    // completed double click leaves nothing pending, so a third press opens a new series with a
    // count of 1.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The two surfaces have the same size, so only the component an event names decides
        // whether it counts as mouse or touch.
        juce::Component mouseSurface, touchSurface;
        mouseSurface.setBounds (0, 0, 400, 400);
        touchSurface.setBounds (0, 0, 400, 400);

        ConsecutiveClickAggregator aggregator (300, 2, tavrel::test::pixelsAsMillimetres (c.maxDistancePixels));
        // Classifies by the event's component alone: anything on touchSurface is touch, everything
        // else is mouse.
        aggregator.setInputTypeFunction ([&] (const juce::MouseEvent& e)
        {
            return e.eventComponent == &touchSurface ? tavrel::InputType::touch : tavrel::InputType::mouse;
        });

        ClickLog log;
        aggregator.addListener (&log);
        std::optional<PointerScript> pointer;

        for (const auto& s : c.steps)
        {
            switch (s.act)
            {
                case Act::press:
                case Act::touchPress:
                    log.mark ("press");
                    // Each press replaces the script, so later drags and releases continue from
                    // the latest press.
                    pointer.emplace (s.act == Act::press ? mouseSurface : touchSurface, juce::Point<int> (s.x, s.y), s.timeMs);
                    aggregator.mouseDown (pointer->press());
                    break;
                case Act::drag:
                    log.mark ("drag");
                    aggregator.mouseDrag (pointer->drag ({ s.x, s.y }, s.timeMs));
                    break;
                case Act::release:
                    log.mark ("release");
                    aggregator.mouseUp (pointer->release ({ s.x, s.y }, s.timeMs));
                    break;
                case Act::strayRelease:
                    log.mark ("release");
                    // A release with a count of 3 and no press before it, built on a throwaway
                    // script; the expected log shows the aggregator passing it on with that count.
                    aggregator.mouseUp (PointerScript (mouseSurface, { s.x, s.y }, s.timeMs).release ({ s.x, s.y }, s.timeMs, 3));
                    break;
                case Act::fire:
                    log.mark ("fire");
                    fireWindows (aggregator);
                    break;
            }
        }

        EXPECT_EQ (log.text(), c.expected);
        // Every sequence must leave no series pending, including those ended by fire.
        EXPECT_EQ (aggregator.getNumPendingSeries(), 0);
    }
}

TEST (ConsecutiveClickAggregator, DistanceLimitInPixels)
{
    ConsecutiveClickAggregator aggregator (300, 2, tavrel::test::pixelsAsMillimetres (24));
    // Converting 24 pixels to millimetres and back at (100, 100) gives 24 again.
    EXPECT_EQ (aggregator.getMaxDistancePixels ({ 100, 100 }), 24);

    if (withoutDisplays())
    {
        // Without displays, 2 mm is expected to give 24 pixels, and a distance far below one pixel
        // still gives 1.
        EXPECT_EQ (ConsecutiveClickAggregator (300, 2, 2.0).getMaxDistancePixels ({}), 24);
        EXPECT_EQ (ConsecutiveClickAggregator (300, 2, 0.001).getMaxDistancePixels ({}), 1);
    }
}

TEST (ConsecutiveClickAggregator, RecordsCarryScreenPositionsOfTheSeries)
{
    juce::Component parent, child;
    parent.setBounds (100, 50, 300, 300);
    child.setBounds (10, 20, 100, 100);
    parent.addAndMakeVisible (child);

    ConsecutiveClickAggregator aggregator (300, 2, tavrel::test::pixelsAsMillimetres (24));
    ClickLog log;
    aggregator.addListener (&log);

    // Two scripts on the child with presses at (5, 5) and (6, 5), 100 ms and one pixel apart, so
    // they fall within the window and the 24-pixel limit.
    const PointerScript first (child, { 5, 5 }, 0), second (child, { 6, 5 }, 100);
    aggregator.mouseDown (first.press());
    aggregator.mouseUp (first.release ({ 5, 5 }, 50));
    aggregator.mouseDown (second.press());
    aggregator.mouseUp (second.release ({ 7, 6 }, 150));

    // ASSERT rather than EXPECT, since the index lookups below need exactly three records.
    ASSERT_EQ (log.text(), "immediate:1 down:2 up:2");
    const auto& immediate = log.records[0];
    const auto& down = log.records[1];
    const auto& up = log.records[2];

    // Local (5, 5) in the child at (10, 20) of the parent at (100, 50) is (115, 75) on the screen;
    // the release at local (7, 6) becomes (117, 76).
    EXPECT_EQ (immediate.screenMouseDownPosition, juce::Point<int> (115, 75));
    EXPECT_EQ (immediate.screenPosition, juce::Point<int> (115, 75));
    EXPECT_EQ (down.screenMouseDownPosition, juce::Point<int> (115, 75));
    EXPECT_EQ (down.screenPosition, juce::Point<int> (115, 75));
    // The delivered press keeps the first press's screen positions while its event is the second
    // press, at (6, 5).
    EXPECT_EQ (down.event.position, juce::Point<float> (6.0f, 5.0f)) << "the latest press";
    EXPECT_EQ (up.screenMouseDownPosition, juce::Point<int> (115, 75)) << "the first press";
    EXPECT_EQ (up.screenPosition, juce::Point<int> (117, 76));

    for (const auto& r : log.records)
    {
        EXPECT_EQ (r.component.getComponent(), &child);
        EXPECT_EQ (r.inputType, tavrel::InputType::mouse);
    }
}

TEST (ConsecutiveClickAggregator, WindowEndsOnTheMessageLoop)
{
    juce::Component surface;
    surface.setBounds (0, 0, 200, 200);
    ConsecutiveClickAggregator aggregator (300, 2, tavrel::test::pixelsAsMillimetres (24));
    ClickLog log;
    aggregator.addListener (&log);

    // Real clock time is used here because the window is ended by the aggregator's own timer, not
    // by fireWindows.
    const auto now = juce::Time::currentTimeMillis();
    const PointerScript click (surface, { 50, 50 }, now);
    aggregator.mouseDown (click.press());
    aggregator.mouseUp (click.release ({ 50, 50 }, now + 10));
    EXPECT_EQ (log.text(), "immediate:1");

    // Waits up to 5000 ms of message pumping for the held press and release to arrive after the
    // 300 ms window.
    EXPECT_TRUE (brelt::test::pumpMessagesUntil ([&] { return log.records.size() == 3; }, 5000));
    EXPECT_EQ (log.text(), "immediate:1 down:1 up:1");

    // A double click is complete at its second release; its window ends with nothing left to say.
    ClickLog doubleLog;
    // A fresh log for the second scenario, so its expectation does not include the first
    // scenario's words.
    aggregator.removeListener (&log);
    aggregator.addListener (&doubleLog);
    const auto later = juce::Time::currentTimeMillis();
    const PointerScript firstClick (surface, { 50, 50 }, later), secondClick (surface, { 51, 50 }, later + 100);
    aggregator.mouseDown (firstClick.press());
    aggregator.mouseUp (firstClick.release ({ 50, 50 }, later + 50));
    aggregator.mouseDown (secondClick.press());
    aggregator.mouseUp (secondClick.release ({ 51, 50 }, later + 150));
    EXPECT_EQ (doubleLog.text(), "immediate:1 down:2 up:2");

    // 400 ms of pumping outlasts the 300 ms window, so any late delivery would show up here.
    brelt::test::pumpMessages (400);
    EXPECT_EQ (doubleLog.text(), "immediate:1 down:2 up:2");
    EXPECT_EQ (aggregator.getNumPendingSeries(), 0);
}

TEST (ConsecutiveClickAggregator, SeriesOfADeletedComponentEndsAfterItsWindow)
{
    // JUCE sends no release to a component deleted under a held button. The series still ends,
    // with a release where the pointer was last seen that names no component, once its window is
    // over: when it ends, or at the next press if the component went after that.
    enum class Do { press, secondPress, release, drag, fire, deleteChild, pressParent };

    struct Case
    {
        const char* what;
        std::vector<Do> steps;
        const char* expected;
        juce::Point<int> releaseAt; // on the screen
    };

    // The expected release positions trace to the last pointer position seen: (115, 75) for the
    // first press, (116, 75) for the second press at local (6, 5), and (145, 75) after the drag to
    // local (35, 5).
    const Case cases[] = {
        { "deleted within the window", { Do::press, Do::deleteChild, Do::fire },
          "immediate:1 delete fire down:1 up:1", { 115, 75 } },
        { "deleted within the window of a double click", { Do::press, Do::release, Do::secondPress, Do::deleteChild, Do::fire },
          "immediate:1 delete fire down:2 up:2", { 116, 75 } },
        { "deleted while held after the window", { Do::press, Do::fire, Do::deleteChild, Do::pressParent },
          "immediate:1 fire down:1 delete up:1 immediate:1", { 115, 75 } },
        { "deleted during a drag", { Do::press, Do::drag, Do::deleteChild, Do::pressParent },
          "immediate:1 down:1 drag:1 delete up:1 immediate:1", { 145, 75 } },
        { "a release before the deletion is kept", { Do::press, Do::release, Do::deleteChild, Do::fire },
          "immediate:1 delete fire down:1 up:1", { 115, 75 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ParentAndChild components;
        auto& [parent, child] = components;

        // Three clicks at most, so a second press does not complete the series, which stays
        // pending until fire or the deletion ends it.
        ConsecutiveClickAggregator aggregator (300, 3, tavrel::test::pixelsAsMillimetres (24));
        ClickLog log;
        aggregator.addListener (&log);
        const PointerScript first (*child, { 5, 5 }, 0), second (*child, { 6, 5 }, 100);

        for (auto step : c.steps)
        {
            switch (step)
            {
                case Do::press:       aggregator.mouseDown (first.press()); break;
                case Do::secondPress: aggregator.mouseDown (second.press()); break;
                case Do::release:     aggregator.mouseUp (first.release ({ 5, 5 }, 50)); break;
                case Do::drag:        aggregator.mouseDrag (first.drag ({ 35, 5 }, 20)); break;
                case Do::fire:        log.mark ("fire"); fireWindows (aggregator); break;
                case Do::deleteChild: log.mark ("delete"); child.reset(); break;
                // A press on the parent, long after the window, is the next press; the held series
                // of the deleted child ends there, as the expected up:1 before immediate:1 shows.
                case Do::pressParent: aggregator.mouseDown (PointerScript (parent, { 200, 200 }, 500).press()); break;
            }
        }

        EXPECT_EQ (log.text(), c.expected);
        // Only a sequence that ends with the parent press leaves a series open, the parent's own.
        const auto lastSeriesOpen = c.steps.back() == Do::pressParent ? 1 : 0;
        EXPECT_EQ (aggregator.getNumPendingSeries(), lastSeriesOpen) << "the deleted component's series is gone";

        // The release that ends a deleted component's series is found as the record with no mouse
        // button down and no event component.
        const auto up = std::find_if (log.records.begin(), log.records.end(),
                                      [] (const ScreenMouseEvent& r) { return ! r.event.mods.isAnyMouseButtonDown()
                                                                              && r.event.eventComponent == nullptr; });
        if (up == log.records.end())
        {
            ADD_FAILURE() << "no release that names no component";
            // continue skips the checks below, which would otherwise dereference the end iterator.
            continue;
        }

        EXPECT_EQ (up->screenPosition, c.releaseAt);
        EXPECT_EQ (up->screenMouseDownPosition, juce::Point<int> (115, 75));
        EXPECT_EQ (up->component.getComponent(), nullptr);
    }
}

TEST (ConsecutiveClickAggregator, ListenersMayEndTheSeriesFromTheirCallbacks)
{
    // A listener that ends the series being delivered from inside its callback (by a release of
    // its own, or by ending the series of deleted components) leaves the aggregator to go on
    // without that series: each event is delivered once, and the series is gone.
    enum class Do { press, drag, deleteChild, fire };
    // release re-enters the aggregator with a mouseUp for the series being delivered; endDeleted
    // ends the series whose component is gone.
    enum class Act { release, endDeleted };

    struct Case
    {
        const char* what;
        std::vector<Do> steps;
        const char* when; // the callback that acts
        Act act;
        const char* expected;
    };

    const Case cases[] = {
        { "a release from the press callback when the window ends", { Do::press, Do::fire }, "down", Act::release,
          "immediate:1 fire down:1 up:1" },
        { "a release from the press callback that a drag brings", { Do::press, Do::drag }, "down", Act::release,
          "immediate:1 down:1 up:1" },
        { "ending deleted series from the press callback", { Do::press, Do::deleteChild, Do::fire }, "down", Act::endDeleted,
          "immediate:1 delete fire down:1 up:1" },
        { "ending deleted series from the release callback", { Do::press, Do::deleteChild, Do::fire }, "up", Act::endDeleted,
          "immediate:1 delete fire down:1 up:1" },
    };

    /** Runs its action once, from the callback named. Added before the log, so called after it. */
    class Actor : public tavrel::ScreenMouseListener
    {
    public:
        Actor (const char* when, std::function<void()> action) : once (when, std::move (action)) {}

        void mouseDownImmediate (const ScreenMouseEvent&) override {}
        void mouseDown (const ScreenMouseEvent&) override { once.reached ("down"); }
        void mouseDrag (const ScreenMouseEvent&) override {}
        void mouseUp (const ScreenMouseEvent&) override { once.reached ("up"); }

    private:
        tavrel::test::ActOnce once;
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ParentAndChild components;
        auto& [parent, child] = components;

        ConsecutiveClickAggregator aggregator (300, 3, tavrel::test::pixelsAsMillimetres (24));
        const PointerScript pointer (*child, { 5, 5 }, 0);
        // The action runs inside a listener callback, so it re-enters the aggregator while it is
        // still delivering the current event.
        Actor actor (c.when, [&]
        {
            if (c.act == Act::release)
                aggregator.mouseUp (pointer.release ({ 5, 5 }, 30));
            else
                aggregator.endSeriesOfDeletedComponents();
        });

        ClickLog log;
        aggregator.addListener (&actor);
        aggregator.addListener (&log);

        for (auto step : c.steps)
        {
            switch (step)
            {
                case Do::press:       aggregator.mouseDown (pointer.press()); break;
                case Do::drag:        aggregator.mouseDrag (pointer.drag ({ 35, 5 }, 20)); break;
                case Do::deleteChild: log.mark ("delete"); child.reset(); break;
                case Do::fire:        log.mark ("fire"); fireWindows (aggregator); break;
            }
        }

        // Each event appears once in the log even though the series was ended from inside a
        // callback.
        EXPECT_EQ (log.text(), c.expected);
        EXPECT_EQ (aggregator.getNumPendingSeries(), 0);
    }
}

TEST (ConsecutiveClickAggregator, EventWithoutComponentDoesNotCrash)
{
    ConsecutiveClickAggregator aggregator (300, 2, 2.0);
    ClickLog log;
    aggregator.addListener (&log);

    const auto at = juce::Point<float> (10.0f, 10.0f);
    // A press built directly at (10, 10), with null event and original components, time 0 and a
    // count of 1.
    const juce::MouseEvent press (juce::Desktop::getInstance().getMainMouseSource(), at, {}, 1.0f, 0.0f, 0.0f,
                                  0.0f, 0.0f, nullptr, nullptr, juce::Time (0), at, juce::Time (0), 1, false);
    aggregator.mouseDown (press);
    aggregator.mouseUp (press);

    // With no component, the expected log has the immediate press and then the release at once,
    // with no held down.
    EXPECT_EQ (log.text(), "immediate:1 up:1");
    // With no component to map from, the screen position is the event's own position.
    EXPECT_EQ (log.records[0].screenPosition, juce::Point<int> (10, 10));
}

TEST (ConsecutiveClickAggregator, RefusesParametersThatCannotWork)
{
    // Zero clicks, and a distance that is zero, negative or NaN, are refused at construction.
    EXPECT_THROW (ConsecutiveClickAggregator (300, 0, 2.0), std::invalid_argument);
    EXPECT_THROW (ConsecutiveClickAggregator (300, 2, 0.0), std::invalid_argument);
    EXPECT_THROW (ConsecutiveClickAggregator (300, 2, -1.0), std::invalid_argument);
    EXPECT_THROW (ConsecutiveClickAggregator (300, 2, std::numeric_limits<double>::quiet_NaN()), std::invalid_argument);

    // Default construction gives two clicks, and a refused setMaxClicks leaves that value as it
    // was.
    ConsecutiveClickAggregator aggregator;
    EXPECT_THROW (aggregator.setMaxClicks (0), std::invalid_argument);
    EXPECT_EQ (aggregator.getMaxClicks(), 2);
}

} // namespace
