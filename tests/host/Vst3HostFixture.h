#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "tests/host/Vst3TestHost.h"

namespace brelt::vst3
{
/** A test of the built plug-in (BRELT_VST3_BINARY): its library is entered once for each suite,
    with the settings in a fresh folder.

    Used as it is by tests that host the plug-in in a child process (a death test in the
    "threadsafe" style, so that the child starts afresh and enters the library itself): the parent
    reads what the child writes to its standard error, so nothing here captures it. The child ends
    through endChild or exitChild, which remove its own settings folder. */
class Vst3ModuleFixture : public ::testing::Test
{
public:
    /** Ends the child process with the exit code at once, once its settings folder is removed. */
    [[noreturn]] static void endChild (int exitCode)
    {
        configHome.reset();
        endDeathTestChild (exitCode);
    }

    /** Ends the child process with the exit code as a host process ends once it has closed the
        plug-in: it leaves the library, and the static objects of the process and the library go.
        JUCE reports there, as failed assertions, what it finds still alive (a singleton that was
        never deleted; in a debug build, any object of its classes). Only once every instance has
        gone. */
    [[noreturn]] static void exitChild (int exitCode)
    {
        module.reset();
        configHome.reset();
        endDeathTestChild (exitCode, ChildEnd::throughExitHandlers);
    }

protected:
    static void SetUpTestSuite()
    {
        configHome = std::make_unique<ScopedConfigHome>();
        module = std::make_unique<Vst3Module> (BRELT_VST3_BINARY);
    }

    static void TearDownTestSuite()
    {
        module.reset();
        configHome.reset();
    }

    void SetUp() override
    {
        ASSERT_TRUE (module->isLoaded()) << BRELT_VST3_BINARY << ": " << module->error;
    }

    inline static std::unique_ptr<ScopedConfigHome> configHome;
    inline static std::unique_ptr<Vst3Module> module;
};

/** A test of the built plug-in in this process: after each test the plug-in must have reported no
    failed assertion. */
class Vst3HostFixture : public Vst3ModuleFixture
{
protected:
    void SetUp() override
    {
        Vst3ModuleFixture::SetUp();
        capture = std::make_unique<StderrCapture>();
    }

    void TearDown() override
    {
        if (capture == nullptr)
            return;

        const auto text = capture->finish();
        EXPECT_FALSE (containsAssertion (text)) << "the plug-in reported a failed assertion:\n" << text;
    }

    std::unique_ptr<StderrCapture> capture;
};
} // namespace brelt::vst3
