// The watcher runs a thread of its own: this executable also runs under ASan+UBSan and TSan.

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "tests/harness/TestHelpers.h"
#include "ui_toolkit/state/PlugParameterChangeAndNotifyThread.h"

namespace
{
using tavrel::PlugParameterChangeAndNotifyThread;
using tavrel::ScaleDescription;
using tavrel::StateParameter;

const ScaleDescription unit ({ { 0.0f, 0.0f }, { 1.0f, 1.0f } });
constexpr int watchInterval = 5;
constexpr int patience = 5000;

struct CountingListener final : StateParameter::Listener
{
    void stateParameterChanged() override { ++calls; }
    int calls = 0;
};

struct AtomicSource final : StateParameter::ValueSource
{
    float getSourceValue() const override { return value.load(); }
    std::atomic<float> value { 0.0f };
};

bool notifiedTimes (const CountingListener& listener, int times)
{
    return brelt::test::pumpMessagesUntil ([&] { return listener.calls >= times; }, patience)
        && listener.calls == times;
}

TEST (PlugParameterChangeAndNotifyThread, NotifiesWhenAValueMovesToAnotherHundredthStep)
{
    StateParameter::Ptr model (new StateParameter ("p", unit, 0.0f));
    model->setValue (0.5f);
    brelt::test::pumpMessages (20); // the model's own notice, before it is registered
    CountingListener listener;
    model->addListener (&listener);

    PlugParameterChangeAndNotifyThread watcher (watchInterval);
    watcher.addParameter (model);
    EXPECT_TRUE (model->isRegisteredWithWatcher());
    ASSERT_TRUE (watcher.startThread());

    EXPECT_TRUE (notifiedTimes (listener, 1)) << "a model is told once when first seen";

    model->setValue (0.509f);
    brelt::test::pumpMessages (100);
    EXPECT_EQ (listener.calls, 1) << "0.509 is on the step of 0.50; the model leaves telling to the watcher";

    model->setValue (0.511f);
    EXPECT_TRUE (notifiedTimes (listener, 2));

    model->removeListener (&listener);
}

TEST (PlugParameterChangeAndNotifyThread, WatchesSourcesChangedOnOtherThreadsWhileModelsComeAndGo)
{
    AtomicSource source;
    StateParameter::Ptr watchedModel (new StateParameter ("watched", unit, 0.0f, &source));
    CountingListener listener;
    watchedModel->addListener (&listener);

    PlugParameterChangeAndNotifyThread watcher (1);
    watcher.addParameter (watchedModel);
    watcher.addParameter (watchedModel);
    watcher.addParameter (nullptr);
    EXPECT_EQ (watcher.getNumParameters(), 1);
    ASSERT_TRUE (watcher.startThread());
    ASSERT_TRUE (notifiedTimes (listener, 1));

    std::atomic<bool> churnDone { false };
    std::thread churn ([&]
    {
        for (int i = 0; i < 300; ++i)
        {
            StateParameter::Ptr passing (new StateParameter ("passing", unit, 0.0f));
            watcher.addParameter (passing);
            source.value = (float) (i % 2) * 0.5f;
            watcher.removeParameter (passing.get());
        }

        source.value = 0.75f;
        churnDone = true;
    });

    // The models that pass through are released on this thread, so it keeps dispatching.
    brelt::test::pumpMessagesUntil ([&] { return churnDone.load(); }, 20000);
    churn.join();

    EXPECT_EQ (watcher.getNumParameters(), 1);

    // Once the notices of the churn are delivered: the watcher last saw 0, 0.5 or 0.75, and 0.25 is
    // new to it.
    brelt::test::pumpMessages (100);
    const auto before = listener.calls;
    source.value = 0.25f;
    EXPECT_TRUE (brelt::test::pumpMessagesUntil ([&] { return listener.calls > before; }, patience))
        << "a source changed on another thread is seen";

    watchedModel->removeListener (&listener);
}

/** Records whether it was destroyed on the message thread. */
struct TrackedParameter final : StateParameter
{
    TrackedParameter (std::atomic<int>& stateToUse) : StateParameter ("tracked", unit, 0.0f), state (stateToUse) {}
    ~TrackedParameter() override { state = juce::MessageManager::existsAndIsCurrentThread() ? 1 : 2; }

    std::atomic<int>& state;
};

TEST (PlugParameterChangeAndNotifyThread, UnregistersEveryModelWhenItStopsAndReleasesThemOnTheMessageThread)
{
    std::atomic<int> destroyed { 0 }; // 1 on the message thread, 2 elsewhere
    StateParameter::Ptr kept (new StateParameter ("kept", unit, 0.0f));

    {
        PlugParameterChangeAndNotifyThread watcher (watchInterval);
        watcher.addParameter (kept);
        watcher.addParameter (new TrackedParameter (destroyed)); // the watcher holds the only reference
        ASSERT_TRUE (watcher.startThread());
        brelt::test::pumpMessages (30);
    }

    EXPECT_FALSE (kept->isRegisteredWithWatcher());
    EXPECT_TRUE (brelt::test::pumpMessagesUntil ([&] { return destroyed.load() != 0; }, patience));
    EXPECT_EQ (destroyed.load(), 1);

    // Unregistered, the model tells its listeners itself again.
    CountingListener listener;
    kept->addListener (&listener);
    kept->setValue (0.3f);
    EXPECT_TRUE (notifiedTimes (listener, 1));
    kept->removeListener (&listener);

    // A watcher that never ran unregisters its models as it goes.
    {
        PlugParameterChangeAndNotifyThread idle;
        idle.addParameter (kept);
        EXPECT_TRUE (kept->isRegisteredWithWatcher());
    }
    EXPECT_FALSE (kept->isRegisteredWithWatcher());
}
} // namespace
