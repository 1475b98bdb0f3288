// The lock that the settings' saves take in turns across processes.

#include <filesystem>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "plugin/processor/ProcessLock.h"
#include "tests/processor/offline/SpecialFiles.h"
#include "tests/processor/offline/StalledFile.h"

namespace
{
class ProcessLockTest : public ::testing::Test
{
protected:
    ProcessLockTest()
    {
        folder = juce::File::createTempFile ("locks");
        lockFile = folder.getChildFile ("inner/BRELT.settings.lock");
    }

    ~ProcessLockTest() override
    {
        std::filesystem::remove_all (folder.getFullPathName().toStdString());
    }

    juce::File folder;
    juce::File lockFile;
};

using Status = ProcessLock::Status;

TEST_F (ProcessLockTest, IsHeldByOneHolderAtATimeUntilItGoes)
{
    auto first = std::make_unique<ProcessLock> (lockFile, 0);
    EXPECT_EQ (first->getStatus(), Status::held) << "the file and its folder made";
    EXPECT_TRUE (lockFile.existsAsFile());

    // Another open of the file stands for another process: the lock is the open file's.
    EXPECT_EQ (ProcessLock (lockFile, 0).getStatus(), Status::busy);
    EXPECT_EQ (ProcessLock (lockFile, 3 * RegularFile::pollMilliseconds).getStatus(), Status::busy) << "polled through the wait";

    first.reset();
    EXPECT_EQ (ProcessLock (lockFile, 0).getStatus(), Status::held);

    // Opened for reading only, so a file the user may only read locks all the same.
    ASSERT_EQ (::chmod (lockFile.getFullPathName().toRawUTF8(), 0444), 0);
    EXPECT_EQ (ProcessLock (lockFile, 0).getStatus(), Status::held);
}

TEST_F (ProcessLockTest, WhatStandsAtThePathHoldsTheTakerNoLongerThanItsWait)
{
    ASSERT_TRUE (lockFile.getParentDirectory().createDirectory());

    {
        // Opening a file another program holds a lease on waits for it to let go, 45 s at most.
        const brelt::test::StalledFile stalled (lockFile);
        ASSERT_TRUE (stalled.made);
        EXPECT_EQ (ProcessLock (lockFile, 50).getStatus(), Status::busy);
        EXPECT_TRUE (stalled.isAwaited()) << "asked for the lease";
    }

    EXPECT_EQ (ProcessLock (lockFile, 0).getStatus(), Status::held) << "once the lease has gone";

    struct Case
    {
        const char* name;
        std::function<bool()> make;
    };

    const Case cases[] {
        { "a folder", [&] { return lockFile.createDirectory().wasOk(); } },
        { "a named pipe, never opened", [&] { return brelt::test::makePipe (lockFile); } },
        { "a link to nothing, followed and never made", [&] { return ::symlink ("none/x", lockFile.getFullPathName().toRawUTF8()) == 0; } },
        { "a file in place of the folder", [&] { return lockFile.getParentDirectory().deleteRecursively() && lockFile.getParentDirectory().create().wasOk(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        lockFile.getParentDirectory().deleteRecursively();
        ASSERT_TRUE (lockFile.getParentDirectory().createDirectory());
        ASSERT_TRUE (c.make());

        EXPECT_EQ (ProcessLock (lockFile, 1000).getStatus(), Status::unavailable);
    }
}
} // namespace
