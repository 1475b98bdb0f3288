// Nothing may throw out of JUCE's mouse and timer callbacks: a listener of a gesture class that
// throws raises an assertion, and the others still hear every event.

#include <functional>
#include <memory>
#include <stdexcept>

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
    /** The timer callback that the class has, called while the pointer rests (may be null). */
    std::function<void()> restTimer;
};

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
          [] (Listener& heard, Listener& thrower)
          {
              auto clicks = std::make_unique<tavrel::ConsecutiveClickAggregator> (60000, 1, 2.0);
              clicks->addListener (&heard);
              clicks->addListener (&thrower);
              return Subject { std::move (clicks), nullptr };
          },
          "immediate down drag up" },
        { "stroke tracker",
          [] (Listener& heard, Listener& thrower)
          {
              auto tracker = std::make_unique<tavrel::StrokeTracker>();
              tracker->addListener (&heard);
              tracker->addListener (&thrower);
              return Subject { std::move (tracker), nullptr };
          },
          "started moved ended allEnded" },
        { "stroke series aggregator",
          [] (Listener& heard, Listener& thrower)
          {
              auto series = std::make_unique<tavrel::StrokeSeriesAggregator> (60000, 60000, 1, 2.0);
              series->addListener (&heard);
              series->addListener (&thrower);
              auto* s = series.get();
              return Subject { std::move (series), [s] { s->timerCallback(); } };
          },
          "held seriesEnded" },
        { "gesture recogniser",
          [] (Listener& heard, Listener& thrower)
          {
              auto thresholds = tavrel::test::thresholdsAt300Dpi();
              thresholds.longPressMs = { 60000, 60000, 60000 };
              thresholds.holdIntervalMs = 60000;
              auto recogniser = std::make_unique<tavrel::GestureRecogniser> (thresholds);
              recogniser->addListener (&heard);
              recogniser->addListener (&thrower);
              auto* r = recogniser.get();
              return Subject { std::move (recogniser), [r] { r->timerCallback(); } };
          },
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
