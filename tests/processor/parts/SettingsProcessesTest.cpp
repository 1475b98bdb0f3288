// Processes that share the settings file, as the Standalone beside a DAW or two DAWs do: each is
// a real process with its own settings (tests/processor/parts/SettingsProcess.cpp), driven step by
// step from here.

#include <algorithm>
#include <atomic>
#include <csignal>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "plugin/processor/Settings.h"
#include "tests/harness/TestHelpers.h"
#include "tests/processor/parts/OwnThread.h"
#include "tests/processor/parts/ScopedConfigHome.h"

extern char** environ;

namespace
{
/** A settings process, started with this process's environment (and so its settings folder).
    Every wait for it is bounded; one that has not ended when this goes is killed. */
class SettingsProcess
{
public:
    SettingsProcess()
    {
        int input[2] = { -1, -1 }, output[2] = { -1, -1 };

        if (::pipe2 (input, O_CLOEXEC) != 0 || ::pipe2 (output, O_CLOEXEC) != 0)
            return;

        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init (&actions);
        ::posix_spawn_file_actions_adddup2 (&actions, input[0], STDIN_FILENO);
        ::posix_spawn_file_actions_adddup2 (&actions, output[1], STDOUT_FILENO);

        char* arguments[] = { const_cast<char*> (BRELT_SETTINGS_PROCESS), nullptr };

        if (::posix_spawn (&child, BRELT_SETTINGS_PROCESS, &actions, nullptr, arguments, environ) != 0)
            child = -1;

        ::posix_spawn_file_actions_destroy (&actions);
        ::close (input[0]);
        ::close (output[1]);
        toChild = input[1];
        fromChild = output[0];
    }

    ~SettingsProcess()
    {
        finish();
    }

    /** Sends the line and returns the answer; "(no answer)" when none came within a bound far
        above what a step takes. */
    std::string ask (const std::string& command)
    {
        const auto line = command + "\n";

        if (child < 0 || ::write (toChild, line.data(), line.size()) != (ssize_t) line.size())
            return "(no answer)";

        std::string answer;
        const brelt::test::Deadline deadline (30000);

        while (! deadline.hasPassed())
        {
            pollfd ready { fromChild, POLLIN, 0 };

            if (::poll (&ready, 1, 10) <= 0)
                continue;

            char c = 0;

            if (::read (fromChild, &c, 1) != 1)
                break;

            if (c == '\n')
                return answer;

            answer += c;
        }

        return "(no answer)";
    }

    /** Ends its input and waits for it to end; its exit status, or -1 when it had to be killed. */
    int finish()
    {
        if (toChild >= 0)
            ::close (toChild);

        toChild = -1;

        if (child < 0)
            return status;

        int waited = 0;
        const auto ended = brelt::test::waitUntil ([&] { return ::waitpid (child, &waited, WNOHANG) == child; }, 30000);

        if (! ended)
        {
            ::kill (child, SIGKILL);
            ::waitpid (child, nullptr, 0);
        }

        status = ended && WIFEXITED (waited) ? WEXITSTATUS (waited) : -1;
        child = -1;
        ::close (fromChild);
        fromChild = -1;
        return status;
    }

private:
    pid_t child = -1;
    int toChild = -1, fromChild = -1;
    int status = -1;

    JUCE_DECLARE_NON_COPYABLE (SettingsProcess)
};

/** Writing to a process that has ended would end this one: the write fails instead. */
class ScopedIgnoredBrokenPipe
{
public:
    ScopedIgnoredBrokenPipe()
    {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        ::sigaction (SIGPIPE, &ignore, &previous);
    }

    ~ScopedIgnoredBrokenPipe()
    {
        ::sigaction (SIGPIPE, &previous, nullptr);
    }

private:
    struct sigaction previous {};
};

class SettingsProcessesTest : public ::testing::Test
{
protected:
    ScopedIgnoredBrokenPipe brokenPipe;
};

double now()
{
    return juce::Time::getMillisecondCounterHiRes();
}

/** The zoom that the settings file holds; "" when none. */
juce::String zoomInFile (const juce::File& file)
{
    juce::PropertiesFile::Options options;
    return file.existsAsFile() ? juce::PropertiesFile (file, options).getValue ("zoomFactor") : juce::String();
}
} // namespace

TEST_F (SettingsProcessesTest, ChangesOfTwoProcessesToDifferentKeysAllReachTheFileWhicheverSavesFirst)
{
    // The second save wrote back the first's key as that process had read it, before the change.
    struct Order
    {
        const char* name;
        bool zoomSavedFirst;
        // Whether the process that saves second does so 3 s after its change, going on, rather
        // than as its settings go; it then holds the other process's change as well.
        bool secondSavedLater;
    };

    const Order orders[] { { "zoom saved first", true, false },
                           { "option saved first", false, false },
                           { "option saved first, zoom 3 s after its change", false, true } };

    for (const auto& order : orders)
    {
        SCOPED_TRACE (order.name);
        const brelt::test::ScopedConfigHome configHome;
        const auto file = configHome.getSettingsFile();

        // A value that neither changes.
        {
            SettingsProcess earlier;
            EXPECT_EQ (earlier.ask ("open"), "zoom=1.00 match=1 folder=" + juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName().toStdString());
            EXPECT_EQ (earlier.ask ("folder /music"), "ok");
            EXPECT_EQ (earlier.ask ("close"), "ok");
            EXPECT_EQ (earlier.finish(), 0);
        }

        SettingsProcess zoomer, optionSetter;
        EXPECT_EQ (zoomer.ask ("open"), "zoom=1.00 match=1 folder=/music");
        EXPECT_EQ (optionSetter.ask ("open"), "zoom=1.00 match=1 folder=/music");
        EXPECT_EQ (zoomer.ask ("zoom 1.25"), "ok");
        EXPECT_EQ (optionSetter.ask ("match 0"), "ok");

        auto& first = order.zoomSavedFirst ? zoomer : optionSetter;
        auto& second = order.zoomSavedFirst ? optionSetter : zoomer;
        EXPECT_EQ (first.ask ("close"), "ok");

        if (order.secondSavedLater)
        {
            const auto saved = [&file] { return zoomInFile (file) == "1.25"; };

            // Generous timeout: a loaded machine may run the save timer late.
            EXPECT_TRUE (brelt::test::pollUntil (saved, 20000, [&second] { second.ask ("pump 100"); }));
            EXPECT_EQ (second.ask ("show"), "zoom=1.25 match=0 folder=/music");
        }

        EXPECT_EQ (second.ask ("close"), "ok");

        SettingsProcess reader;
        EXPECT_EQ (reader.ask ("open"), "zoom=1.25 match=0 folder=/music");

        for (auto* process : { &zoomer, &optionSetter, &reader })
            EXPECT_EQ (process->finish(), 0);
    }
}

TEST_F (SettingsProcessesTest, ASaveThatCannotHaveTheLockOfAnotherProcessWritesNothingAndKeepsItsChangesMeanwhile)
{
    // Saves took no lock: two could read, merge and rename at once, each over the other.
    const brelt::test::ScopedConfigHome configHome;
    const auto file = configHome.getSettingsFile();

    {
        Settings settings;
        settings.setZoomFactor (1.25f);
    }

    const auto bytes = [&file]
    {
        juce::MemoryBlock read;
        return file.loadFileAsData (read) ? read.toBase64Encoding() : juce::String ("nothing");
    };
    const auto stored = bytes();

    SettingsProcess holder;
    ASSERT_EQ (holder.ask ("lock"), "locked");

    auto keeper = std::make_unique<Settings>();
    auto changer = std::make_unique<Settings>();
    changer->setMatchTuningFrequency (false);
    EXPECT_TRUE (brelt::test::runOnOwnThread ([&changer] { changer.reset(); }, [] {}));

    EXPECT_EQ (bytes(), stored) << "nothing written while another process held the lock";
    EXPECT_FALSE (keeper->getMatchTuningFrequency());

    EXPECT_EQ (holder.ask ("unlock"), "ok");
    keeper.reset();

    SettingsProcess reader;
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName().toStdString();
    EXPECT_EQ (reader.ask ("open"), "zoom=1.25 match=0 folder=" + home) << "the change kept, written next";
    EXPECT_EQ (reader.finish(), 0);
    EXPECT_EQ (holder.finish(), 0);
}

TEST_F (SettingsProcessesTest, InstancesGoingWhileAnotherProcessHoldsTheLockWaitForItOnceInAll)
{
    // Each instance that went with a change pending waited the whole bound again: a host closing
    // six froze for 15 s.
    struct Case
    {
        const char* name;
        bool onThreadsOfTheirOwn;   // all at once, else one after another on this thread
        bool freedMeanwhile;        // the lock let go of a second after they begin to go
    };

    const Case cases[] { { "one after another", false, false },
                         { "at once on six threads", true, false },
                         { "at once on six threads, the lock freed while the last waits", true, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const brelt::test::ScopedConfigHome configHome;
        const auto file = configHome.getSettingsFile();

        SettingsProcess holder;
        ASSERT_EQ (holder.ask ("lock"), "locked");

        std::vector<std::unique_ptr<Settings>> instances;

        for (int i = 0; i < 6; ++i)
            instances.push_back (std::make_unique<Settings>());

        instances.front()->setZoomFactor (1.25f);

        const auto start = now();
        std::thread freer;

        if (c.freedMeanwhile)
        {
            freer = std::thread ([&holder, start]
                                 {
                                     while (now() - start < 1000.0)
                                         std::this_thread::sleep_for (std::chrono::milliseconds (5));

                                     holder.ask ("unlock");
                                 });
        }

        if (c.onThreadsOfTheirOwn)
        {
            std::atomic<int> ready { 0 };
            std::vector<std::thread> threads;

            for (auto& instance : instances)
            {
                threads.emplace_back ([&instance, &ready]
                                      {
                                          ++ready;

                                          while (ready < 6)
                                              std::this_thread::yield();

                                          instance.reset();
                                      });
            }

            for (auto& thread : threads)
                thread.join();
        }
        else
        {
            instances.clear();
        }

        const auto took = now() - start;

        if (freer.joinable())
            freer.join();

        // Generous: the waits take as long on any machine, the rest little.
        EXPECT_LT (took, 2.0 * Settings::lockWaitMilliseconds) << "ms";
        EXPECT_EQ (zoomInFile (file), c.freedMeanwhile ? "1.25" : "") << "the last waited for the lock";
        EXPECT_EQ (holder.finish(), 0);
    }
}

TEST_F (SettingsProcessesTest, ASaveDueWhileAnotherProcessHoldsTheLockNeverHoldsTheMessageThreadAndLandsSoonAfterTheLockIsFree)
{
    // The save 3 s after a change waited for the lock on the message thread, 2.5 s, then kept the
    // change in memory only, until the next change or an instance going.
    const brelt::test::ScopedConfigHome configHome;
    const auto file = configHome.getSettingsFile();

    SettingsProcess holder;
    ASSERT_EQ (holder.ask ("lock"), "locked");

    Settings settings;
    settings.setZoomFactor (1.25f);
    const auto changed = now();
    double longestStall = 0.0;

    // Each short run of the message loop, as long as the longest message it dispatched took.
    const auto pump = [&longestStall]
    {
        const auto before = now();
        brelt::test::pumpMessages (10);
        longestStall = std::max (longestStall, now() - before);
    };

    // Held past the save's first try, 3 s after the change, and past the 2.5 s it waited for the
    // lock, but not up to its retry 3 s after it.
    brelt::test::pollUntil ([&] { return now() - changed >= 5700.0; }, 60000, pump);
    EXPECT_EQ (zoomInFile (file), "") << "nothing written without the lock";
    ASSERT_EQ (holder.ask ("unlock"), "ok");

    // Generous: a loaded machine may run the retry late, never early.
    EXPECT_TRUE (brelt::test::pollUntil ([&file] { return zoomInFile (file) == "1.25"; }, 20000, pump))
        << "written by a retry, with no further change and no instance going";
    EXPECT_LT (longestStall, 1000.0) << "ms";
    EXPECT_EQ (holder.finish(), 0);
}
