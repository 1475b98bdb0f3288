// What a user or another program may leave where the settings file belongs: nothing of it may
// hold up the making of a plug-in instance, and each is set aside, never read.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "plugin/processor/Settings.h"
#include "tests/processor/offline/SpecialFiles.h"
#include "tests/processor/offline/StalledFile.h"
#include "tests/processor/parts/ScopedConfigHome.h"

namespace
{
/** Each test starts from a fresh application-data folder. */
class SettingsFileTest : public ::testing::Test
{
protected:
    juce::File settingsFile() const
    {
        return configHome.getFolder().getChildFile ("tavrel/BRELT/BRELT.settings");
    }

    brelt::test::ScopedConfigHome configHome;
};

/** Makes a Settings, reads the zoom and lets it go, on a thread of its own, as a host may make
    its first instance; true once that has ended within a bound far above its real cost. A
    regression that waits in an open is then let through by release, again and again, for it may
    open the file more than once; one that still does not end (reading a device without end) ends
    the test program rather than hang it. */
bool settingsStartPromptly (float& zoom, const std::function<void()>& release)
{
    struct Run
    {
        std::atomic<bool> ended { false };
        std::atomic<float> zoom { 0.0f };
    };

    const auto run = std::make_shared<Run>();
    std::thread starter ([run]
                         {
                             {
                                 Settings settings;
                                 run->zoom = settings.getZoomFactor();
                             }

                             run->ended = true;
                         });

    for (int i = 0; i < 10000 && ! run->ended; ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));

    const bool ended = run->ended;

    for (int i = 0; i < 500 && ! run->ended; ++i)
    {
        release();
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }

    if (! run->ended)
    {
        std::fprintf (stderr, "Making a Settings never ended\n");
        std::abort();
    }

    starter.join();
    zoom = run->zoom;
    return ended;
}
} // namespace

TEST_F (SettingsFileTest, WhatIsNoRegularFileIsSetAsideWithoutWaitingAndReplacedOnTheNextSave)
{
    // Each stood where JUCE opens the file with a call that waits (for a pipe's writer, for a
    // lease's holder) or read a device until memory ran out.
    struct Case
    {
        const char* name;
        std::function<bool (const juce::File&)> make;
    };

    std::unique_ptr<brelt::test::StalledFile> leased;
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
        { "a file another program holds a lease on", [&leased] (const juce::File& f)
          {
              leased = std::make_unique<brelt::test::StalledFile> (f);
              return leased->made;
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (c.make (file));

        const auto cleanUp = [&]
        {
            leased.reset();
            std::filesystem::remove_all (file.getParentDirectory().getFullPathName().toStdString());
        };

        float zoom = 0.0f;
        const auto prompt = settingsStartPromptly (zoom, [&]
                                                   {
                                                       brelt::test::releasePipeReader (file);
                                                       brelt::test::releasePipeReader (file.getSiblingFile ("pipe"));
                                                       leased.reset();
                                                   });
        EXPECT_TRUE (prompt);
        EXPECT_EQ (zoom, 1.0f);

        // What waited once would wait again below.
        if (! prompt)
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
