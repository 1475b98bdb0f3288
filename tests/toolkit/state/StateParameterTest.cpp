/*
 * Tests StateParameter, a named value on a ScaleDescription that reads a ValueSource until it gets
 * a value of its own, and HostParameter, a host parameter kept in the unit range. The cases show
 * that a set value counts only when it lands on another thousandth, and that listeners are told
 * later on the message thread, once for quick successive changes and last added first. They also
 * show that normalised values go through the scale. The last tests connect the two: each side's
 * change reaches the other until disconnection, and either side may be destroyed first.
 */
#include <atomic>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "tests/harness/TestHelpers.h"
#include "ui_toolkit/state/HostParameter.h"
#include "ui_toolkit/state/StateParameter.h"

namespace
{
using tavrel::HostParameter;
using tavrel::ScaleDescription;
using tavrel::StateParameter;

// Positions: −60 dB at 0, 0 dB at 0.75 and 12 dB at 1, so 6 dB lies half way along the last
// segment at 0.875 and −30 dB at 0.375.
const ScaleDescription decibels ({ { -60.0f, 0.0f }, { 0.0f, 0.75f }, { 12.0f, 1.0f } }, "dB");

// A ValueSource whose value the test changes between reads, to show when the model stops reading
// it.
struct AtomicSource final : StateParameter::ValueSource
{
    float getSourceValue() const override { return value.load(); }
    std::atomic<float> value { 0.0f };
};

/** Counts notifications and records, in a shared log, the order in which listeners were told. */
struct RecordingListener final : StateParameter::Listener
{
    RecordingListener (std::vector<int>& logToUse, int idToUse) : log (logToUse), id (idToUse) {}
    void stateParameterChanged() override { ++calls; log.push_back (id); }

    std::vector<int>& log;
    int id;
    int calls = 0;
};

// Lets queued message-thread callbacks run; StateParameter and HostParameter report changes
// through them.
void deliverPendingUpdates()
{
    brelt::test::pumpMessages (20);
}

TEST (StateParameter, ReadsItsSourceUntilItHoldsAValue)
{
    AtomicSource source;
    source.value = -6.0f;
    StateParameter::Ptr model (new StateParameter ("Output gain", decibels, 0.0f, &source));

    EXPECT_FALSE (model->hasOwnValue());
    EXPECT_FLOAT_EQ (model->getValue(), -6.0f);
    EXPECT_FLOAT_EQ (model->getNormalisedValue(), decibels.valueToPosition (-6.0f));
    EXPECT_FLOAT_EQ (model->getDefaultNormalisedValue(), 0.75f);

    // From the first accepted setValue on, the model keeps its own value, so the source's later
    // change is not seen.
    model->setValue (6.0f);
    source.value = -30.0f;
    EXPECT_TRUE (model->hasOwnValue());
    EXPECT_FLOAT_EQ (model->getValue(), 6.0f);
    EXPECT_FLOAT_EQ (model->getNormalisedValue(), 0.875f);

    // getName cuts the name to the length given; text holding a number and the scale's unit reads
    // as the number, other text gives 0.
    EXPECT_EQ (model->getName (6), "Output");
    EXPECT_EQ (model->getName (100), "Output gain");
    EXPECT_FLOAT_EQ (model->getValueForText ("2.5 dB"), 2.5f);
    EXPECT_FLOAT_EQ (model->getValueForText ("loud"), 0.0f);

    StateParameter::Ptr withoutSource (new StateParameter ("Mix", decibels, -12.0f));
    EXPECT_FLOAT_EQ (withoutSource->getValue(), -12.0f);
}

TEST (StateParameter, SetValueActsOnlyOnAnotherThousandthStep)
{
    struct Case
    {
        const char* what;
        float stored;
        float set;
        bool changes;
    };

    // The cases expect values compared by their thousandths truncated toward zero. 0.0011 and
    // 0.0019 both give 1, so nothing changes, while 0.0021 gives 2, and −0.0009 and 0.0009 both
    // give 0. 3.5e6 × 1000 is past the int range yet still counts as a change; not a number and
    // infinity are ignored.
    const Case cases[] = {
        { "same thousandth",                  0.0011f,  0.0019f,  false },
        { "next thousandth",                  0.0011f,  0.0021f,  true },
        { "either side of 0 truncate to 0",   -0.0009f, 0.0009f,  false },
        { "negative steps",                   -0.0011f, -0.0021f, true },
        { "beyond the int range",             3.0e6f,   3.5e6f,   true },
        { "not a number",                     1.0f,     std::numeric_limits<float>::quiet_NaN(), false },
        { "infinity",                         1.0f,     std::numeric_limits<float>::infinity(),  false },
    };

    // A scale wide enough that none of the set values is clamped.
    const ScaleDescription wide ({ { -1.0e7f, 0.0f }, { 1.0e7f, 1.0f } });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        StateParameter::Ptr model (new StateParameter ("p", wide, c.stored));
        std::vector<int> log;
        RecordingListener listener (log, 1);
        model->addListener (&listener);

        model->setValue (c.set);
        deliverPendingUpdates();

        // A refused value leaves the model without a value of its own and tells no listener.
        EXPECT_EQ (listener.calls, c.changes ? 1 : 0);
        EXPECT_EQ (model->hasOwnValue(), c.changes);
        EXPECT_FLOAT_EQ (model->getValue(), c.changes ? c.set : c.stored);
        model->removeListener (&listener);
    }
}

TEST (StateParameter, TellsItsListenersOnceOnTheMessageThreadLastAddedFirst)
{
    StateParameter::Ptr model (new StateParameter ("p", decibels, 0.0f));
    std::vector<int> log;
    RecordingListener first (log, 1), second (log, 2), third (log, 3);
    model->addListener (&first);
    model->addListener (&second);
    model->addListener (&third);
    // Adding a listener a second time, or a null one, adds nothing, so each listener is told once.
    model->addListener (&second);
    model->addListener (nullptr);

    // setValue only queues the notification, so both changes are reported together once the pump
    // runs.
    model->setValue (1.0f);
    model->setValue (2.0f);
    EXPECT_TRUE (log.empty()) << "listeners are told later, on the message thread";

    deliverPendingUpdates();
    EXPECT_EQ (log, (std::vector<int> { 3, 2, 1 })) << "two quick changes are told once";

    model->removeListener (&third);
    log.clear();
    // notifyListeners tells at once, without waiting for the message thread, so the log can be
    // read right after it.
    model->notifyListeners();
    EXPECT_EQ (log, (std::vector<int> { 2, 1 }));
}

TEST (StateParameter, SetNormalisedValueClampsAndMapsThroughTheScale)
{
    struct Case
    {
        float position;
        float value;
    };

    // Positions outside 0 to 1 clamp to the scale's ends: −1 gives −60 and 3 gives 12.
    const Case cases[] = {
        { 0.375f, -30.0f },
        { 0.875f, 6.0f },
        { -1.0f,  -60.0f },
        { 3.0f,   12.0f },
    };

    for (const auto& c : cases)
    {
        StateParameter::Ptr model (new StateParameter ("p", decibels, 0.0f));
        model->setNormalisedValue (c.position);
        EXPECT_FLOAT_EQ (model->getValue(), c.value) << c.position;
    }
}

//==============================================================================
TEST (HostParameter, ClampsEveryValueToTheUnitRange)
{
    // Default 0.25, 0 steps, no text function; text is read as a percentage and divided by 100.
    HostParameter parameter ("Gain", "%", 0.25f, 0, {},
                             [] (const juce::String& text) { return text.getFloatValue() / 100.0f; });

    struct Case
    {
        const char* text;
        float value;
    };

    // Every result is clamped to 0..1: 250 % gives 2.5, stored as 1, and −40 % gives 0; empty text
    // reads as 0.
    const Case cases[] = {
        { "50 %",  0.5f },
        { "250 %", 1.0f },
        { "-40 %", 0.0f },
        { "",      0.0f },
    };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (parameter.getValueForText (c.text), c.value) << c.text;

    const std::pair<float, float> setAndStored[] = { { 1.5f, 1.0f }, { -0.2f, 0.0f }, { 0.4f, 0.4f } };

    for (const auto& [set, stored] : setAndStored)
    {
        parameter.setValue (set);
        EXPECT_FLOAT_EQ (parameter.getValue(), stored) << set;
    }

    parameter.setValue (std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ (parameter.getValue(), 0.4f) << "not a number is ignored";

    EXPECT_FLOAT_EQ (HostParameter ("x", "", 7.0f, 0).getDefaultValue(), 1.0f);

    // When the text function answers not a number, the result is 0.3, which is both this
    // parameter's default and its current value.
    HostParameter nanText ("x", "", 0.3f, 0, {}, [] (const juce::String&) { return std::numeric_limits<float>::quiet_NaN(); });
    EXPECT_FLOAT_EQ (nanText.getValueForText ("?"), 0.3f);
}

TEST (HostParameter, DescribesItselfToTheHost)
{
    HostParameter continuous ("Threshold", "dB", 0.5f, 0,
                              [] (float v, int maximumLength) { return juce::String (v, 2).substring (0, maximumLength); });
    HostParameter stepped ("Mode", "", 0.0f, 3);
    HostParameter plain ("Plain", "", 0.0f, 0);

    // 0 steps is reported as the largest int, the value a continuous parameter reports.
    EXPECT_EQ (continuous.getNumSteps(), std::numeric_limits<int>::max());
    EXPECT_EQ (stepped.getNumSteps(), 3);
    EXPECT_EQ (continuous.getName (5), "Thres");
    EXPECT_EQ (continuous.getLabel(), "dB");
    EXPECT_FLOAT_EQ (continuous.getDefaultValue(), 0.5f);
    EXPECT_FLOAT_EQ (continuous.getValue(), 0.5f) << "starts at its default";

    EXPECT_EQ (continuous.getText (0.25f, 10), "0.25") << "the text of the value asked for, not the current one";
    // The text function also gets the length limit: 0.25 with at most 3 characters is 0.2.
    EXPECT_EQ (continuous.getText (0.25f, 3), "0.2");
    // Without a text function the value is written plainly and text is read as a number.
    EXPECT_EQ (plain.getText (0.75f, 10), "0.75");
    EXPECT_FLOAT_EQ (plain.getValueForText ("0.6"), 0.6f);
}

TEST (HostParameter, ReportsAHostChangeOnceOnTheMessageThread)
{
    HostParameter parameter ("p", "", 0.0f, 0);
    int reports = 0;
    parameter.onHostChange = [&] { ++reports; };

    parameter.setValue (0.0f);
    deliverPendingUpdates();
    EXPECT_EQ (reports, 0) << "the same value is no change";

    parameter.setValue (0.3f);
    parameter.setValue (0.6f);
    EXPECT_EQ (reports, 0);
    deliverPendingUpdates();
    EXPECT_EQ (reports, 1);

    parameter.expectEcho();
    parameter.setValue (0.1f);
    EXPECT_FLOAT_EQ (parameter.getValue(), 0.6f) << "the announced echo is dropped";
    parameter.setValue (0.1f);
    EXPECT_FLOAT_EQ (parameter.getValue(), 0.1f) << "one echo per announcement";
}

//==============================================================================
struct RecordingParameterListener final : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float newValue) override { values.push_back (newValue); }
    void parameterGestureChanged (int, bool) override {}
    std::vector<float> values;
};

TEST (StateParameter, MirrorsAConnectedHostParameter)
{
    HostParameter host ("Gain", "dB", 0.75f, 0);
    RecordingParameterListener hostListener;
    host.addListener (&hostListener);

    StateParameter::Ptr model (new StateParameter ("Gain", decibels, 0.0f));
    std::vector<int> log;
    RecordingListener listener (log, 1);
    model->addListener (&listener);

    std::vector<std::pair<int, float>> callbacks;
    // 7 is the tag passed back to the callback with each host change.
    model->connectToHost (host, 7, [&] (int tag, float v) { callbacks.emplace_back (tag, v); });
    EXPECT_TRUE (model->isConnectedToHost());
    EXPECT_TRUE (model->hasHostParameter());

    // The plug-in's change goes to the host.
    model->setValue (-30.0f);
    // The host gets the model's position at once, 0.375 for −30 dB, and its listeners are told
    // synchronously; the model's own listeners wait for the pump.
    EXPECT_FLOAT_EQ (host.getValue(), 0.375f);
    EXPECT_EQ (hostListener.values, (std::vector<float> { 0.375f }));
    deliverPendingUpdates();
    EXPECT_EQ (listener.calls, 1);
    EXPECT_TRUE (callbacks.empty()) << "the model's own change is no host change";

    // The host's change comes to the model.
    host.setValue (0.875f);
    deliverPendingUpdates();
    // 0.875 maps to 6 dB; the callback gets the tag and the value in the scale's units, not the
    // position.
    EXPECT_FLOAT_EQ (model->getValue(), 6.0f);
    ASSERT_EQ (callbacks.size(), 1u);
    EXPECT_EQ (callbacks[0].first, 7);
    EXPECT_FLOAT_EQ (callbacks[0].second, 6.0f);
    EXPECT_EQ (listener.calls, 2);

    // While connected, the host's value rules.
    model->setNormalisedValue (0.0f);
    EXPECT_FLOAT_EQ (model->getValue(), 6.0f);

    model->disconnectFromHost();
    EXPECT_FALSE (model->isConnectedToHost());
    // After disconnecting, the host parameter is still known; the next test shows hasHostParameter
    // turning false once the host itself is destroyed.
    EXPECT_TRUE (model->hasHostParameter());
    host.setValue (0.5f);
    deliverPendingUpdates();
    EXPECT_FLOAT_EQ (model->getValue(), 6.0f) << "a disconnected model ignores the host";
    model->setNormalisedValue (0.0f);
    EXPECT_FLOAT_EQ (model->getValue(), -60.0f);
    EXPECT_FLOAT_EQ (host.getValue(), 0.5f) << "and leaves the host alone";

    host.removeListener (&hostListener);
    model->removeListener (&listener);
}

TEST (StateParameter, SurvivesEitherSideOfAConnectionGoingFirst)
{
    {
        // The model is destroyed while connected; the host changing later, and its queued update
        // being delivered, must not reach it.
        HostParameter host ("p", "", 0.0f, 0);
        {
            StateParameter::Ptr model (new StateParameter ("p", decibels, 0.0f));
            model->connectToHost (host, 1, {});
        }
        host.setValue (0.9f);
        deliverPendingUpdates();
    }

    StateParameter::Ptr model (new StateParameter ("p", decibels, 0.0f));
    {
        HostParameter host ("p", "", 0.0f, 0);
        model->connectToHost (host, 1, {});
    }
    // The host was destroyed first: the model forgets it and goes on taking its own values.
    EXPECT_FALSE (model->hasHostParameter());
    model->setValue (3.0f);
    EXPECT_FLOAT_EQ (model->getValue(), 3.0f);
}
} // namespace
