// What a user or another program may leave where the settings file belongs, and what may befall
// the user's own settings file: nothing of it may hold up the making of a plug-in instance. What no
// settings file could be is set aside, never read; the user's file is never lost for what passes.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include <csignal>
#include <cstddef>
#include <vector>

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "plugin/processor/Settings.h"
#include "tests/harness/TestHelpers.h"
#include "tests/processor/offline/SpecialFiles.h"
#include "tests/processor/offline/StalledFile.h"
#include "tests/processor/parts/OwnThread.h"
#include "tests/processor/parts/ScopedConfigHome.h"

namespace
{
/** Each test starts from a fresh application-data folder. */
class SettingsFileTest : public ::testing::Test
{
protected:
    juce::File settingsFile() const
    {
        return configHome.getSettingsFile();
    }

    brelt::test::ScopedConfigHome configHome;
};

/** What an instance read on its first use of the settings, and the instance when kept. */
struct FirstRead
{
    bool prompt = false;
    float zoom = 0.0f;
    bool matchTuning = false;
    juce::File file;
    std::unique_ptr<Settings> settings;
};

/** Makes a Settings and reads it on a thread of its own, as a host may make its first instance,
    then lets it go there unless asked to keep it; prompt once that has ended within the bound of
    runOnOwnThread, which lets a regression that waits through by release. What whileReading
    returns lives on that thread while it makes and reads the instance. */
FirstRead readFirst (const std::function<void()>& release,
                     const std::function<std::shared_ptr<void>()>& whileReading = [] { return nullptr; },
                     bool keep = false)
{
    FirstRead read;
    read.prompt = brelt::test::runOnOwnThread ([&read, keep]
                                               {
                                                   auto settings = std::make_unique<Settings>();
                                                   read.zoom = settings->getZoomFactor();
                                                   read.matchTuning = settings->getMatchTuningFrequency();
                                                   read.file = settings->getFile();

                                                   if (keep)
                                                       read.settings = std::move (settings);
                                               },
                                               release, whileReading);
    return read;
}

/** A regular file that another program holds a write lease on and gives up as soon as the kernel
    asks for it, as a file server does: the holder waits for the lease-break signal on a thread of
    its own, which alone receives it (blocked there, so waited for rather than handled). */
class YieldingLease
{
public:
    explicit YieldingLease (const juce::File& file)
        : descriptor (::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC))
    {
        if (descriptor < 0)
            return;

        holder = std::thread ([this] { hold(); });

        for (int i = 0; i < 10000 && state == State::starting; ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));

        made = state == State::holding;
    }

    ~YieldingLease()
    {
        stop = true;

        if (holder.joinable())
            holder.join();

        if (descriptor >= 0)
            ::close (descriptor);
    }

    bool made = false;
    std::atomic<bool> gaveUp { false };

private:
    enum class State { starting, holding, failed };

    void hold()
    {
        const auto leaseSignal = SIGRTMIN + 4;
        sigset_t signals;
        ::sigemptyset (&signals);
        ::sigaddset (&signals, leaseSignal);
        ::pthread_sigmask (SIG_BLOCK, &signals, nullptr);

        const f_owner_ex owner { F_OWNER_TID, (pid_t) ::gettid() };

        if (::fcntl (descriptor, F_SETSIG, leaseSignal) != 0
            || ::fcntl (descriptor, F_SETOWN_EX, &owner) != 0
            || ::fcntl (descriptor, F_SETLEASE, F_WRLCK) != 0)
        {
            state = State::failed;
            return;
        }

        state = State::holding;
        const timespec poll { 0, 10 * 1000 * 1000 };

        while (! stop)
        {
            if (::sigtimedwait (&signals, nullptr, &poll) == leaseSignal && ! gaveUp)
                gaveUp = ::fcntl (descriptor, F_SETLEASE, F_UNLCK) == 0;
        }
    }

    const int descriptor;
    std::atomic<State> state { State::starting };
    std::atomic<bool> stop { false };
    std::thread holder;

    JUCE_DECLARE_NON_COPYABLE (YieldingLease)
};

/** While it lives, the process's descriptor table is full but for numLeftFree slots, as in a host
    with many plug-ins at its open-file limit. The limit is lowered for it, so that filling the
    table takes a few descriptors rather than the thousands the system allows, and is restored
    when it goes. */
class FullDescriptorTable
{
public:
    explicit FullDescriptorTable (int numLeftFree)
    {
        if (::getrlimit (RLIMIT_NOFILE, &previous) != 0)
            return;

        // The lowest free slot: every one below it is taken.
        const auto lowest = ::open ("/dev/null", O_RDONLY | O_CLOEXEC);

        if (lowest < 0)
            return;

        taken.push_back (lowest);
        auto lowered = previous;
        lowered.rlim_cur = (rlim_t) lowest + 16;

        if (lowered.rlim_cur > previous.rlim_cur || ::setrlimit (RLIMIT_NOFILE, &lowered) != 0)
            return;

        limited = true;

        for (int i = 0; i < 100; ++i)
        {
            const auto copy = ::fcntl (lowest, F_DUPFD_CLOEXEC, 0);

            if (copy < 0)
            {
                full = errno == EMFILE;
                break;
            }

            taken.push_back (copy);
        }

        for (int i = 0; i < numLeftFree && taken.size() > 1; ++i)
        {
            ::close (taken.back());
            taken.pop_back();
        }
    }

    ~FullDescriptorTable()
    {
        for (auto descriptor : taken)
            ::close (descriptor);

        if (limited)
            ::setrlimit (RLIMIT_NOFILE, &previous);
    }

    bool full = false;

private:
    rlimit previous {};
    bool limited = false;
    std::vector<int> taken;

    JUCE_DECLARE_NON_COPYABLE (FullDescriptorTable)
};

/** From now on every pread of the calling thread fails with EIO, as on a disk that cannot be read;
    the process's other threads read as before. False where the system allows no such filter. */
bool failPositionedReadsOfThisThread()
{
   #if defined (__x86_64__) || defined (__aarch64__)
   #if defined (__x86_64__)
    constexpr auto architecture = AUDIT_ARCH_X86_64;
   #else
    constexpr auto architecture = AUDIT_ARCH_AARCH64;
   #endif

    sock_filter filter[] {
        BPF_STMT (BPF_LD | BPF_W | BPF_ABS, offsetof (seccomp_data, arch)),
        BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, architecture, 1, 0),
        BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT (BPF_LD | BPF_W | BPF_ABS, offsetof (seccomp_data, nr)),
        BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, __NR_pread64, 0, 1),
        BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EIO & SECCOMP_RET_DATA)),
        BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog program { (unsigned short) (sizeof (filter) / sizeof (filter[0])), filter };

    // Without the synchronising flag the filter binds this thread only.
    return ::prctl (PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0
        && ::syscall (SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) == 0;
   #else
    return false;
   #endif
}

// Conditions that live on the thread that makes or ends an instance, made when that thread
// begins; each sets made to whether it could be made there.

/** The descriptor table full but for numLeftFree slots. */
std::function<std::shared_ptr<void>()> fullDescriptorTable (int numLeftFree, std::atomic<bool>& made)
{
    return [&made, numLeftFree]
    {
        auto table = std::make_shared<FullDescriptorTable> (numLeftFree);
        made = table->full;
        return std::shared_ptr<void> (table);
    };
}

/** Every positioned read of the thread failing. */
std::function<std::shared_ptr<void>()> failingReads (std::atomic<bool>& made)
{
    return [&made]
    {
        made = failPositionedReadsOfThisThread();
        return std::shared_ptr<void>();
    };
}

/** Files opened as an ordinary user would, who cannot open a file without read permission. */
std::shared_ptr<void> asOrdinaryUser()
{
    return std::make_shared<brelt::test::ScopedOrdinaryFileUser>();
}

/** The bytes of the file, or "nothing" when it cannot be read. */
juce::String bytesOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    return file.loadFileAsData (bytes) ? bytes.toBase64Encoding() : juce::String ("nothing");
}
} // namespace

TEST_F (SettingsFileTest, WhatIsNoRegularFileIsSetAsideWithoutWaitingAndReplacedOnTheNextSave)
{
    // Each stood where JUCE opens the file with a call that waits for a pipe's writer, or read a
    // device until memory ran out, or failed to open it.
    struct Case
    {
        const char* name;
        std::function<bool (const juce::File&)> make;
    };

    const auto file = settingsFile();

    const Case cases[] {
        { "a named pipe", [] (const juce::File& f) { return brelt::test::makePipe (f); } },
        { "a link to /dev/zero", [] (const juce::File& f) { return brelt::test::makeLink (f, "/dev/zero"); } },
        { "a link to a named pipe", [] (const juce::File& f)
          {
              const auto pipe = f.getSiblingFile ("pipe");
              return brelt::test::makePipe (pipe) && brelt::test::makeLink (f, pipe.getFullPathName().toRawUTF8());
          } },
        { "a socket", [] (const juce::File& f) { return brelt::test::makeSocket (f); } },
        { "an empty folder", [] (const juce::File& f) { return f.createDirectory().wasOk(); } },
        { "a loop of links", [] (const juce::File& f) { return brelt::test::makeLink (f, f.getFullPathName().toRawUTF8()); } },
        { "XML whose document type lies in a named pipe", [] (const juce::File& f)
          {
              const auto pipe = f.getSiblingFile ("pipe");
              return brelt::test::makePipe (pipe)
                  && f.replaceWithText ("<?xml version=\"1.0\"?>\n<!DOCTYPE PROPERTIES SYSTEM \"" + pipe.getFullPathName() + "\">\n"
                                        "<PROPERTIES>\n<VALUE name=\"zoomFactor\" val=\"&x;\"/>\n</PROPERTIES>\n");
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (c.make (file));

        const auto cleanUp = [&]
        {
            std::filesystem::remove_all (file.getParentDirectory().getFullPathName().toStdString());
        };

        const auto read = readFirst ([&]
                                     {
                                         brelt::test::releasePipeReader (file);
                                         brelt::test::releasePipeReader (file.getSiblingFile ("pipe"));
                                     });
        EXPECT_TRUE (read.prompt);
        EXPECT_EQ (read.zoom, 1.0f);

        // What waited once would wait again below.
        if (! read.prompt)
        {
            cleanUp();
            continue;
        }

        {
            Settings settings;
            EXPECT_EQ (settings.getFile(), file);
            settings.setZoomFactor (1.25f);
        }

        struct stat info {};
        ASSERT_EQ (::lstat (file.getFullPathName().toRawUTF8(), &info), 0);
        EXPECT_TRUE (S_ISREG (info.st_mode)) << "a file written in its place";
        EXPECT_EQ (Settings().getZoomFactor(), 1.25f);

        cleanUp();
    }

    // Removing a link removed nothing it led to.
    EXPECT_TRUE (juce::File ("/dev/zero").exists());
}

TEST_F (SettingsFileTest, WhatCannotBeSetAsideIsNeverReadAndTheSettingsStayInMemory)
{
    // A folder with files in it is not removed; the same holds for a pipe in a folder the user
    // may not write, which cannot be made under root.
    const auto folder = settingsFile();
    ASSERT_TRUE (folder.createDirectory());
    ASSERT_TRUE (folder.getChildFile ("keep.txt").replaceWithText ("mine"));

    {
        Settings settings;
        EXPECT_EQ (settings.getFile(), juce::File());
        EXPECT_EQ (settings.getZoomFactor(), 1.0f);

        settings.setZoomFactor (1.25f);
        EXPECT_EQ (settings.getZoomFactor(), 1.25f);

        Settings another;
        EXPECT_EQ (another.getZoomFactor(), 1.25f);
    }

    EXPECT_TRUE (folder.isDirectory());
    EXPECT_EQ (folder.getChildFile ("keep.txt").loadFileAsString(), "mine");
}

TEST_F (SettingsFileTest, TheUsersFileIsNeverRemovedOrWrittenOverForWhatPasses)
{
    // A file server's lease, a host at its open-file limit and a failing disk each had the file
    // removed: the stored zoom and tuning option were lost for good.
    const auto file = settingsFile();

    struct Case
    {
        const char* name;
        // Made before the instance; true once made.
        std::function<bool()> make;
        // Lives on the instance's thread while it is made and first read.
        std::function<std::shared_ptr<void>()> whileReading;
        // Whether the instance reads the stored values and goes on with the file, or keeps the
        // defaults in memory and leaves the file alone.
        bool readsFile;
    };

    std::unique_ptr<YieldingLease> yielding;
    std::unique_ptr<brelt::test::StalledFile> stalled;
    std::atomic<bool> conditionMade { true };
    const auto nothing = [] { return std::shared_ptr<void>(); };
    const auto always = [] { return true; };

    const Case cases[] {
        { "a lease given up at once when asked", [&]
          {
              yielding = std::make_unique<YieldingLease> (file);
              return yielding->made;
          }, nothing, true },
        { "a lease held on past the wait", [&]
          {
              stalled = std::make_unique<brelt::test::StalledFile> (file);
              return stalled->made;
          }, nothing, false },
        { "no descriptor left", always, fullDescriptorTable (0, conditionMade), false },
        { "one descriptor left, so that JUCE's own open of the file fails", always, fullDescriptorTable (1, conditionMade), true },
        { "a read error", always, failingReads (conditionMade), false },
        { "no permission to read it", [&] { return ::chmod (file.getFullPathName().toRawUTF8(), 0) == 0; }, asOrdinaryUser, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        {
            Settings settings;
            settings.setZoomFactor (1.4f);
            settings.setMatchTuningFrequency (false);
        }

        ASSERT_TRUE (file.existsAsFile());
        const auto stored = bytesOf (file);

        // Also readable again, for the checks, where it was not (by its owner as well).
        const auto release = [&]
        {
            yielding.reset();
            stalled.reset();
            ::chmod (file.getFullPathName().toRawUTF8(), 0600);
        };

        const auto cleanUp = [&]
        {
            release();
            std::filesystem::remove_all (file.getParentDirectory().getFullPathName().toStdString());
        };

        conditionMade = c.make();
        auto read = conditionMade ? readFirst (release, c.whileReading, true) : FirstRead();

        if (yielding != nullptr)
        {
            EXPECT_TRUE (yielding->gaveUp) << "asked for the lease";
        }

        release();

        if (! conditionMade || read.settings == nullptr)
        {
            ADD_FAILURE() << "could not be made here";
            cleanUp();
            continue;
        }

        EXPECT_TRUE (read.prompt);
        EXPECT_EQ (read.zoom, c.readsFile ? 1.4f : 1.0f);
        EXPECT_EQ (read.matchTuning, ! c.readsFile);
        EXPECT_EQ (read.file, c.readsFile ? file : juce::File());

        EXPECT_EQ (bytesOf (file), stored) << "the file as it was stored";

        // Written at once as the instance goes: over the stored values only where it read them.
        read.settings->setZoomFactor (0.75f);
        EXPECT_EQ (read.settings->getZoomFactor(), 0.75f);
        read.settings.reset();

        if (! c.readsFile)
        {
            EXPECT_EQ (bytesOf (file), stored) << "nothing this process did wrote to the file";
        }

        {
            Settings next;
            EXPECT_EQ (next.getFile(), file);
            EXPECT_EQ (next.getZoomFactor(), c.readsFile ? 0.75f : 1.4f);
            EXPECT_FALSE (next.getMatchTuningFrequency()) << "the stored option kept";
        }

        cleanUp();
    }
}

TEST_F (SettingsFileTest, ASaveReadsTheFileAgainWithoutWaitingAndWritesNothingOverWhatItCannotRead)
{
    // A save wrote the process's whole set of values, read once at the first use, over whatever
    // the file held by then: even over a file it could not read now.
    const auto file = settingsFile();

    struct Case
    {
        const char* name;
        // Made after the first read and before the save; true once made.
        std::function<bool()> make;
        // Lives on the thread of the save.
        std::function<std::shared_ptr<void>()> whileSaving;
        // Whether the save wrote nothing, keeping the change for the next save, or set aside
        // what was there (as the first read does) and wrote the change in its place.
        bool keepsTheChange;
    };

    std::unique_ptr<brelt::test::StalledFile> stalled;
    std::atomic<bool> conditionMade { true };
    const auto nothing = [] { return std::shared_ptr<void>(); };
    const auto always = [] { return true; };
    const auto replaceFile = [&file] (const std::function<bool()>& make) { return file.deleteFile() && make(); };

    const Case cases[] {
        { "a lease held on past the wait", [&]
          {
              stalled = std::make_unique<brelt::test::StalledFile> (file);
              return stalled->made;
          }, nothing, true },
        { "no descriptor left", always, fullDescriptorTable (0, conditionMade), true },
        { "a read error", always, failingReads (conditionMade), true },
        { "no permission to read it", [&] { return ::chmod (file.getFullPathName().toRawUTF8(), 0) == 0; }, asOrdinaryUser, true },
        { "a folder with a file in it", [&]
          {
              return replaceFile ([&] { return file.createDirectory().wasOk() && file.getChildFile ("keep.txt").replaceWithText ("mine"); });
          }, nothing, true },
        { "a named pipe", [&] { return replaceFile ([&] { return brelt::test::makePipe (file); }); }, nothing, false },
        { "an empty folder", [&] { return replaceFile ([&] { return file.createDirectory().wasOk(); }); }, nothing, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        {
            Settings settings;
            settings.setZoomFactor (1.4f);
            settings.setMatchTuningFrequency (false);
        }

        juce::MemoryBlock stored;
        ASSERT_TRUE (file.loadFileAsData (stored));

        // Read now; the instance that goes first saves the change.
        auto keeper = std::make_unique<Settings>();
        auto changer = std::make_unique<Settings>();
        ASSERT_EQ (keeper->getZoomFactor(), 1.4f);
        changer->setRecentDirectory ("/elsewhere");

        conditionMade = c.make();
        const auto prompt = brelt::test::runOnOwnThread ([&changer] { changer.reset(); },
                                                         [&file] { brelt::test::releasePipeReader (file); },
                                                         c.whileSaving);

        // Readable again, for the checks (opening a leased file would wait for the lease).
        stalled.reset();
        ::chmod (file.getFullPathName().toRawUTF8(), 0600);

        if (! conditionMade)
        {
            ADD_FAILURE() << "could not be made here";
            keeper.reset();
            std::filesystem::remove_all (file.getParentDirectory().getFullPathName().toStdString());
            continue;
        }

        EXPECT_TRUE (prompt);
        EXPECT_EQ (keeper->getRecentDirectory().getFullPathName(), "/elsewhere");

        if (c.keepsTheChange && file.isDirectory())
        {
            EXPECT_EQ (file.getChildFile ("keep.txt").loadFileAsString(), "mine") << "nothing written";

            // With the file back as it was, the next save writes the change kept over it.
            EXPECT_TRUE (file.deleteRecursively() && file.replaceWithData (stored.getData(), stored.getSize()));
        }
        else if (c.keepsTheChange)
        {
            EXPECT_EQ (bytesOf (file), stored.toBase64Encoding()) << "nothing written";
        }
        else
        {
            EXPECT_TRUE (file.existsAsFile()) << "a file written in its place";
        }

        keeper.reset();

        {
            // What was set aside held no values; what could not be read keeps its own.
            Settings next;
            EXPECT_EQ (next.getZoomFactor(), c.keepsTheChange ? 1.4f : 1.0f);
            EXPECT_EQ (next.getMatchTuningFrequency(), ! c.keepsTheChange);
            EXPECT_EQ (next.getRecentDirectory().getFullPathName(), "/elsewhere") << "the change written";
        }

        std::filesystem::remove_all (file.getParentDirectory().getFullPathName().toStdString());
    }
}

TEST_F (SettingsFileTest, WhatStandsAtTheLockFileHoldsASaveNoLongerThanItsWait)
{
    // The lock file was opened for writing with a call that waits for a lease's holder: 45 s
    // of the message thread for each save while a program held on to one.
    const auto file = settingsFile();
    const auto lockFile = file.getSiblingFile ("BRELT.settings.lock");

    struct Case
    {
        const char* name;
        // Made before the save; true once made.
        std::function<bool()> make;
        // Whether the instance that saves is the last of the process, which waits for the lock,
        // rather than one that tries once and leaves the change to the saves after it.
        bool last;
        // Whether its save writes the change; else it writes nothing, and the change is kept
        // for the next save, or lost with the last instance.
        bool written;
    };

    std::unique_ptr<YieldingLease> yielding;
    std::unique_ptr<brelt::test::StalledFile> stalled;
    const auto replaceLockFile = [&lockFile] (const std::function<bool()>& make) { return lockFile.deleteFile() && make(); };
    const auto stalledLease = [&]
    {
        stalled = std::make_unique<brelt::test::StalledFile> (lockFile);
        return stalled->made;
    };
    const auto yieldingLease = [&]
    {
        yielding = std::make_unique<YieldingLease> (lockFile);
        return yielding->made;
    };

    const Case cases[] {
        { "a lease held on past the wait", stalledLease, false, false },
        { "a lease held on past the wait of the last instance", stalledLease, true, false },
        { "a lease given up at once when asked, for a save that does not wait", yieldingLease, false, false },
        { "a lease given up at once when asked, for the last instance", yieldingLease, true, true },
        // No lock can be had there: saves go on without one rather than never.
        { "a folder", [&] { return replaceLockFile ([&] { return lockFile.createDirectory().wasOk(); }); }, false, true },
        { "a named pipe", [&] { return replaceLockFile ([&] { return brelt::test::makePipe (lockFile); }); }, false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        {
            Settings settings;
            settings.setZoomFactor (1.4f);
        }

        ASSERT_TRUE (lockFile.existsAsFile()) << "made by the save";
        const auto stored = bytesOf (file);

        auto keeper = c.last ? nullptr : std::make_unique<Settings>();
        auto changer = std::make_unique<Settings>();
        ASSERT_EQ (changer->getZoomFactor(), 1.4f);
        changer->setRecentDirectory ("/elsewhere");

        const auto release = [&]
        {
            stalled.reset();
            yielding.reset();
        };

        const auto made = c.make();
        const auto prompt = brelt::test::runOnOwnThread ([&changer] { changer.reset(); }, release);

        if (yielding != nullptr)
        {
            // A save that does not wait leaves the holder to give it up in its own time.
            EXPECT_TRUE (brelt::test::waitUntil ([&yielding] { return yielding->gaveUp.load(); }, 10000)) << "asked for the lease";
        }

        release();
        EXPECT_TRUE (made) << "could not be made here";
        EXPECT_TRUE (prompt);

        if (! c.written)
        {
            EXPECT_EQ (bytesOf (file), stored) << "nothing written";
        }

        if (keeper != nullptr)
        {
            EXPECT_EQ (keeper->getRecentDirectory().getFullPathName(), "/elsewhere");

            // The change kept is written as the last instance goes.
            keeper.reset();
        }

        {
            Settings next;
            EXPECT_EQ (next.getZoomFactor(), 1.4f);
            EXPECT_EQ (next.getRecentDirectory().getFullPathName() == "/elsewhere", c.written || ! c.last)
                << "the change written, unless the last instance could not";
        }

        std::filesystem::remove_all (file.getParentDirectory().getFullPathName().toStdString());
    }
}

TEST_F (SettingsFileTest, InstancesGoingWhileALeaseIsHeldOnTheFileWaitForItOnceInAll)
{
    // Each instance that went with a change pending waited the whole lease wait again for a
    // holder that held on: a host closing six waited 6 s.
    const auto file = settingsFile();

    {
        Settings settings;
        settings.setZoomFactor (1.4f);
    }

    const auto stored = bytesOf (file);
    std::vector<std::unique_ptr<Settings>> instances;

    for (int i = 0; i < 6; ++i)
        instances.push_back (std::make_unique<Settings>());

    ASSERT_EQ (instances.front()->getZoomFactor(), 1.4f);
    instances.front()->setRecentDirectory ("/elsewhere");

    brelt::test::StalledFile stalled (file);
    ASSERT_TRUE (stalled.made);

    const auto start = juce::Time::getMillisecondCounterHiRes();
    instances.clear();
    const auto took = juce::Time::getMillisecondCounterHiRes() - start;
    stalled.release();

    // Generous: the last instance's wait takes as long on any machine, the rest little.
    EXPECT_LT (took, 2.0 * Settings::leaseWaitMilliseconds) << "ms";
    EXPECT_EQ (bytesOf (file), stored) << "nothing written";
}

TEST_F (SettingsFileTest, ASaveThatHoldsTheLockRemovesTheTemporaryFilesThatKilledSavesLeftAndNothingElse)
{
    // Nothing removed them: processes killed while saving left one file beside the settings for
    // every few kills.
    const auto file = settingsFile();
    const auto folder = file.getParentDirectory();
    const auto elsewhere = configHome.getFolder().getChildFile ("elsewhere");

    enum Kind { regularFile, emptyFolder, namedPipe, linkElsewhere, linkToNothing };

    struct Entry
    {
        juce::String name;
        Kind kind;
        bool removed;
    };

    std::vector<Entry> entries {
        { "BRELT_temp1a2b3c4d.settings", regularFile, true },
        { "BRELT_temp0.settings", regularFile, true },
        { "BRELT_tempffffffff.settings", regularFile, true },
        { "BRELT_temp7_2.settings", regularFile, true },          // its number's name was taken
        { "BRELT_temp12ab34_10.settings", regularFile, true },
        { "BRELT_temp1234567a12.settings", regularFile, true },   // so, after a letter
        { "BRELT_temp5e.settings", linkElsewhere, true },         // the link only
        { "BRELT_temp8e.settings", linkToNothing, true },
        { "BRELT_temp4d.settings", emptyFolder, false },
        { "BRELT_temp9.settings", namedPipe, false },
        { "BRELT.settings.lock", regularFile, false },
        { "BRELT_temp.settings", regularFile, false },
        { "BRELT_tempABC.settings", regularFile, false },
        { "BRELT_temp0123.settings", regularFile, false },
        { "BRELT_temp123456789.settings", regularFile, false },
        { "BRELT_temp12_1.settings", regularFile, false },
        { "BRELT_temp12_02.settings", regularFile, false },
        { "BRELT_tempab_2.settings", regularFile, false },
        { "BRELT_temp1g.settings", regularFile, false },
        { "BRELT_temp12 .settings", regularFile, false },
        { "BRELT_temp12.settings.bak", regularFile, false },
        { "BRELT_temp12.Settings", regularFile, false },
        { "brelt_temp12.settings", regularFile, false },
        { ".BRELT_temp12.settings", regularFile, false },
        { "other_temp12.settings", regularFile, false },
        { "BRELT_temp12", regularFile, false },
    };

    // And the names JUCE gives the temporary files of these saves, the numbered ones included.
    for (int i = 0; i < 20; ++i)
        entries.push_back ({ juce::TemporaryFile (file).getFile().getFileName(), regularFile, true });

    struct Scenario
    {
        const char* name;
        bool lockAvailable;     // else a folder stands where the lock file belongs
    };

    const Scenario scenarios[] { { "under the lock", true },
                                 { "without a lock, none being available: another save may be writing them", false } };

    for (const auto& scenario : scenarios)
    {
        SCOPED_TRACE (scenario.name);
        ASSERT_TRUE (folder.createDirectory() && elsewhere.createDirectory());
        ASSERT_TRUE (elsewhere.getChildFile ("BRELT_temp5f.settings").replaceWithText ("kept"));
        ASSERT_TRUE (folder.getChildFile ("sub").createDirectory()
                     && folder.getChildFile ("sub/BRELT_temp1.settings").replaceWithText ("kept"));

        if (! scenario.lockAvailable)
        {
            ASSERT_TRUE (folder.getChildFile ("BRELT.settings.lock").createDirectory());
        }

        for (auto& entry : entries)
        {
            const auto at = folder.getChildFile (entry.name);

            if (at.exists())
                continue;   // the lock file

            const auto made = [&]
            {
                switch (entry.kind)
                {
                    case regularFile:   return at.replaceWithText ("left");
                    case emptyFolder:   return at.createDirectory().wasOk();
                    case namedPipe:     return brelt::test::makePipe (at);
                    case linkElsewhere: return brelt::test::makeLink (at, elsewhere.getChildFile ("BRELT_temp5f.settings").getFullPathName().toRawUTF8());
                    case linkToNothing: return brelt::test::makeLink (at, "nothing/here");
                }

                return false;
            }();

            ASSERT_TRUE (made) << entry.name;
        }

        // The next names JUCE gives when a name is taken, after a number that ends in a digit and
        // after one that ends in a letter.
        std::vector<Entry> numbered;

        for (const auto* taken : { "BRELT_temp7", "BRELT_tempab" })
        {
            for (int i = 0; i < 3; ++i)
            {
                const auto next = folder.getNonexistentChildFile (taken, ".settings", false);
                ASSERT_TRUE (next.replaceWithText ("left"));
                numbered.push_back ({ next.getFileName(), regularFile, true });
            }
        }

        {
            Settings settings;
            settings.setZoomFactor (1.25f);
        }

        EXPECT_EQ (Settings().getZoomFactor(), 1.25f) << "saved";

        for (const auto* list : { &entries, &numbered })
        {
            for (const auto& entry : *list)
            {
                struct stat info {};
                const auto there = ::lstat (folder.getChildFile (entry.name).getFullPathName().toRawUTF8(), &info) == 0;
                EXPECT_EQ (there, ! (entry.removed && scenario.lockAvailable)) << entry.name;
            }
        }

        EXPECT_EQ (elsewhere.getChildFile ("BRELT_temp5f.settings").loadFileAsString(), "kept");
        EXPECT_EQ (folder.getChildFile ("sub/BRELT_temp1.settings").loadFileAsString(), "kept");

        std::filesystem::remove_all (folder.getFullPathName().toStdString());
        std::filesystem::remove_all (elsewhere.getFullPathName().toStdString());
    }
}
