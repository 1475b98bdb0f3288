// Nothing may throw out of JUCE's mouse and timer callbacks: a listener of a gesture class that
// throws raises an assertion, and the others still hear every event.

#include <functional>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include <gtest/gtest.h>

#include "tests/toolkit/gestures/GestureTestSupport.h"

namespace
{
using tavrel::test::PointerScript;

/** Listens to any of the gesture classes and writes the callbacks it hears as words; a thrower
    throws from every one of them, after writing it down. */
class Listener : public tavrel::ScreenMouseListener,
                 public tavrel::StrokeTracker::Listener,
                 public tavrel::StrokeSeriesAggregator::Listener,
                 public tavrel::GestureRecogniser::Listener
{
public:
    explicit Listener (bool shouldThrow) : throws (shouldThrow) {}

    void mouseDownImmediate (const tavrel::ScreenMouseEvent&) override { heard ("immediate"); }
    void mouseDown (const tavrel::ScreenMouseEvent&) override { heard ("down"); }
    void mouseDrag (const tavrel::ScreenMouseEvent&) override { heard ("drag"); }
    void mouseUp (const tavrel::ScreenMouseEvent&) override { heard ("up"); }

    void strokeStarted (tavrel::StrokeTracker&, const tavrel::Stroke&) override { heard ("started"); }
    void strokeMoved (tavrel::StrokeTracker&, const tavrel::Stroke&) override { heard ("moved"); }
    void strokeEnded (tavrel::StrokeTracker&, const tavrel::Stroke&) override { heard ("ended"); }
    void allStrokesEnded (tavrel::StrokeTracker&) override { heard ("allEnded"); }

    void seriesHeld (tavrel::StrokeSeriesAggregator&, int, const tavrel::Stroke&) override { heard ("held"); }
    void seriesEnded (tavrel::StrokeSeriesAggregator&, int, const tavrel::Stroke&) override { heard ("seriesEnded"); }

    void gesturePressed (tavrel::GestureRecogniser&) override { heard ("pressed"); }
    void gestureLongPressed (tavrel::GestureRecogniser&) override { heard ("long"); }
    void gestureChanged (tavrel::GestureRecogniser&) override { heard ("changed"); }
    void gestureEnded (tavrel::GestureRecogniser&) override { heard ("gestureEnded"); }

    juce::String text() const { return words.joinIntoString (" "); }
    int count() const { return words.size(); }

private:
    void heard (const char* word)
    {
        words.add (word);

        if (throws)
            throw std::runtime_error (word);
    }

    bool throws;
    juce::StringArray words;
};

/** One gesture class with two listeners: the one added last, which is called first, throws. */
struct Subject
{
    std::unique_ptr<juce::MouseListener> object;
    /** The class's own timer callback, called while the pointer rests; null when it has none. */
    std::function<void()> restTimer;
};

template <typename Object, typename... Arguments>
Subject listenedTo (Listener& heard, Listener& thrower, Arguments&&... arguments)
{
    auto object = std::make_unique<Object> (std::forward<Arguments> (arguments)...);
    object->addListener (&heard);
    object->addListener (&thrower);
    std::function<void()> restTimer;

    if constexpr (std::is_base_of_v<juce::Timer, Object>)
        restTimer = [o = object.get()] { o->timerCallback(); };

    return { std::move (object), restTimer };
}

tavrel::GestureThresholds withoutTimers()
{
    auto thresholds = tavrel::test::thresholdsAt300Dpi();
    thresholds.longPressMs = { 60000, 60000, 60000 };
    thresholds.holdIntervalMs = 60000;
    return thresholds;
}

TEST (GestureClasses, AListenerThatThrowsDoesNotThrowOutOfACallback)
{
    struct Case
    {
        const char* what;
        std::function<Subject (Listener&, Listener&)> make;
        const char* expected;
    };

    // Click windows that never end within the test; one click per series, so that a release
    // ends its series at once.
    const Case cases[] = {
        { "click aggregator",
          [] (Listener& h, Listener& t) { return listenedTo<tavrel::ConsecutiveClickAggregator> (h, t, 60000, 1, 2.0); },
          "immediate down drag up" },
        { "stroke tracker",
          [] (Listener& h, Listener& t) { return listenedTo<tavrel::StrokeTracker> (h, t); },
          "started moved ended allEnded" },
        { "stroke series aggregator",
          [] (Listener& h, Listener& t) { return listenedTo<tavrel::StrokeSeriesAggregator> (h, t, 60000, 60000, 1, 2.0); },
          "held seriesEnded" },
        { "gesture recogniser",
          [] (Listener& h, Listener& t) { return listenedTo<tavrel::GestureRecogniser> (h, t, withoutTimers()); },
          "pressed changed changed gestureEnded" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::Component surface;
        surface.setBounds (0, 0, 400, 400);
        Listener heard (false), thrower (true);
        tavrel::test::ExpectedAssertions assertions;
        const auto subject = c.make (heard, thrower);

        const PointerScript pointer (surface, { 100, 100 }, 5000);
        EXPECT_NO_THROW (subject.object->mouseDown (pointer.press()));
        EXPECT_NO_THROW (subject.object->mouseDrag (pointer.drag ({ 336, 100 }, 5333)));

        if (subject.restTimer != nullptr)
        {
            EXPECT_NO_THROW (subject.restTimer());
        }

        EXPECT_NO_THROW (subject.object->mouseUp (pointer.release ({ 336, 100 }, 5343)));

        EXPECT_EQ (heard.text(), c.expected);
        EXPECT_EQ (thrower.text(), heard.text());

        if (tavrel::test::ExpectedAssertions::reportsAssertions)
        {
            EXPECT_EQ (assertions.count(), thrower.count()) << "one assertion per exception";
        }
    }
}

} // namespace
