// A host that lets go of the edit controller after the component. JUCE 7.0.5's VST3 wrapper then
// deletes the processor inside the controller's terminate(), on whichever thread the host calls it
// and without the message thread's lock, while the plug-in's own JUCE message thread (a host's run
// loop takes over only once a window is attached) goes on delivering timers and asynchronous
// updates, among them those of the processor's JUCE graph. The processor's destruction, its
// graph's included, must never overlap them. And when the instance is the last one, JUCE must stay
// up until the processor has gone and be shut down then: the wrapper alone would shut it down as
// the component goes, and the processor's graph would then make a new message manager on the
// deleting thread that nothing ever deletes.
//
// Each round makes several instances, plays a little audio through each (so the analysis thread
// runs), opens and closes each one's editor where the case says so, and ends them all in that
// order, on the host's main thread or on a worker. One more instance stays open across the first
// half of the rounds, as other plug-ins of a project do, and goes last, with the parts the
// instances share; from then on the last instance of every round is the last of the process.
// Whenever the last has gone, the plug-in must have left nothing of JUCE behind: no message
// manager, no descriptor more than before the first instance. The rounds run in a child process
// that ends as a host process does, with the library's static objects, and whose standard error
// must hold no JUCE assertion: JUCE's asynchronous updater reports one whenever it is deleted off
// the message thread, without the lock, with an update pending, which is what JUCE's graph leaves
// as it goes, and JUCE reports each of its singletons still alive at exit. Under AddressSanitizer
// and ThreadSanitizer a delivery into a processor being deleted also ends the child, with the
// sanitizer's report ("pure virtual method called", or a data race on the graph's updater):
// without the lock that happens within the first rounds.

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "pluginterfaces/gui/iplugview.h"
#include "tests/host/Vst3HostFixture.h"

using namespace brelt::vst3;

namespace
{
using Vst3TeardownOrder = Vst3ModuleFixture;

constexpr int instancesPerRound = 4;
constexpr int blockSize = 256;

// Enough rounds that the deletions meet the message thread's deliveries in every timing the
// pauses below allow.
constexpr int rounds = 16;

// The instance that stays open, as other plug-ins of a project do, goes at the end of this round.
constexpr int lastRoundWithResident = rounds / 2 - 1;

struct TeardownCase
{
    const char* name;
    bool onWorkerThread;
    bool editorOpenedAndClosed;
};

/** Tells the parent what went wrong, by text and by the exit code. */
[[noreturn]] void failChild (const std::string& what)
{
    std::fprintf (stderr, "host: %s\n", what.c_str());
    Vst3ModuleFixture::endChild (1);
}

/** Ends the child, saying so, when the rounds have not ended within the bound: a host that hangs
    (in JUCE's lock, say) fails at once rather than at the test's timeout. */
class Watchdog
{
public:
    explicit Watchdog (std::chrono::seconds bound)
        : thread ([this, bound]
          {
              std::unique_lock<std::mutex> hold (mutex);

              if (! stopped.wait_for (hold, bound, [this] { return done; }))
                  failChild ("the rounds did not end within " + std::to_string (bound.count()) + " s");
          })
    {
    }

    ~Watchdog()     { stop(); }

    void stop()
    {
        {
            const std::lock_guard<std::mutex> hold (mutex);
            done = true;
        }

        stopped.notify_one();

        if (thread.joinable())
            thread.join();
    }

private:
    std::mutex mutex;
    std::condition_variable stopped;
    bool done = false;
    std::thread thread;
};

/** A started instance; the child ends when it does not start. */
std::unique_ptr<PluginInstance> startInstance (Vst3Module& module)
{
    auto instance = std::make_unique<PluginInstance> (module);

    if (! instance->isValid() || ! instance->setLayout (Vst::SpeakerArr::kStereo) || ! instance->start (48000.0, blockSize))
        failChild ("an instance did not start: " + instance->getError());

    return instance;
}

/** A few blocks of a quiet tone, so that the instance's analysis thread has work. */
void play (PluginInstance& instance)
{
    AudioBlock block (2, blockSize);

    for (int n = 0; n < 8; ++n)
    {
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                block.getInput (channel)[i] = (float) (0.2 * std::sin (0.05 * (n * blockSize + i)));

        if (! instance.process (block, blockSize))
            failChild ("a block was refused");
    }
}

/** The host's part, in the child: every round, with the case's thread and editor. Ends the process
    through its exit handlers, with exit code 0 when every instance was made and ended and nothing
    of JUCE outlived the last. */
[[noreturn]] void endTheControllerLastRoundAfterRound (Vst3Module& module, const TeardownCase& c)
{
    const auto onTheCasesThread = [&c] (const std::function<void()>& work)
    {
        if (c.onWorkerThread)
            std::thread (work).join();
        else
            work();
    };

    const auto endAll = [&onTheCasesThread] (std::vector<std::unique_ptr<PluginInstance>>& instances)
    {
        onTheCasesThread ([&instances]
        {
            for (auto& instance : instances)
                instance->terminate (PluginInstance::LastReleased::controller);
        });
    };

    Watchdog watchdog (std::chrono::seconds (180));
    const FrameworkLeftovers leftovers (module);
    bool outlived = false;

    if (! leftovers.canTell())
        failChild ("JUCE's message manager is not among the plug-in's symbols");

    std::vector<std::unique_ptr<PluginInstance>> resident;
    resident.push_back (startInstance (module));

    for (int round = 0; round < rounds; ++round)
    {
        std::vector<std::unique_ptr<PluginInstance>> instances;

        for (int n = 0; n < instancesPerRound; ++n)
        {
            auto instance = startInstance (module);
            play (*instance);

            // The view is never attached, so no display is needed; the editor is built and
            // deleted all the same.
            if (c.editorOpenedAndClosed)
            {
                ComPtr<IPlugView> view (instance->getController().createView (Vst::ViewType::kEditor));

                if (view.get() == nullptr)
                    failChild ("round " + std::to_string (round) + ": the plug-in made no view");
            }

            instances.push_back (std::move (instance));
        }

        // From no pause to a few milliseconds: the message thread sleeps a millisecond whenever
        // it finds nothing to deliver, so the deletions land both in and between its deliveries.
        std::this_thread::sleep_for (std::chrono::microseconds ((round % 5) * 700));

        if (round < lastRoundWithResident)
        {
            endAll (instances);
            continue;
        }

        if (round == lastRoundWithResident)
        {
            endAll (instances);
            endAll (resident);
        }
        else
        {
            // The last of the process lets go of its component, and the host makes another
            // instance (the next plug-in of a project, say) before it lets go of the controller:
            // that one must find JUCE working, its message thread included (JUCE's lock, which
            // the wrapper takes as a component is made, would otherwise wait for ever).
            auto last = std::move (instances.back());
            instances.pop_back();
            endAll (instances);
            onTheCasesThread ([&last] { last->releaseComponent(); });

            std::vector<std::unique_ptr<PluginInstance>> latecomer;
            latecomer.push_back (startInstance (module));
            play (*latecomer.back());

            onTheCasesThread ([&last] { last->terminate(); });
            endAll (latecomer);
        }

        const auto left = leftovers.find();

        if (! left.empty())
        {
            std::fprintf (stderr, "host: after round %d the last instance left%s\n", round, left.c_str());
            outlived = true;
        }
    }

    watchdog.stop();
    Vst3ModuleFixture::exitChild (outlived ? 1 : 0);
}
} // namespace

TEST_F (Vst3TeardownOrder, ControllerReleasedLastDeletesEveryProcessorCleanlyOnAnyThread)
{
    // Each child starts afresh (the library entered anew) rather than as a copy of this process
    // and its threads.
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    const TeardownCase cases[] { { "main thread",                          false, false },
                                 { "worker thread",                        true,  false },
                                 { "main thread, editor opened and closed", false, true },
                                 { "worker thread, editor opened and closed", true, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EXIT (endTheControllerLastRoundAfterRound (*module, c), ::testing::ExitedWithCode (0),
                     ::testing::Not (::testing::HasSubstr ("JUCE Assertion failure")));
    }
}

// What JUCE leaves in a child when it gives up on the helper it forked for the desktop theme: a
// copy of the child that may never reach exec, holding the pipe on which the parent reads until
// the child's end.
TEST (DeathTestChild, EndsWithNoProcessOfItsOwnLeftToKeepTheParentWaiting)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    EXPECT_EXIT (
        {
            const auto helper = ::fork();

            if (helper == 0)
            {
                std::this_thread::sleep_for (std::chrono::seconds (30));
                std::fputs ("a process of the child outlived it\n", stderr);
                std::_Exit (0);
            }

            endDeathTestChild (helper > 0 ? 0 : 2);
        },
        ::testing::ExitedWithCode (0), ::testing::Not (::testing::HasSubstr ("outlived")));
}
