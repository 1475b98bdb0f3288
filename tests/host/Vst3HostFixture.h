#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "tests/host/Vst3TestHost.h"

namespace brelt::vst3
{
/** A test of the built plug-in (BRELT_VST3_BINARY): its library is entered once for each suite,
    with the settings in a fresh folder, and after each test the plug-in must have reported no
    failed assertion. */
class Vst3HostFixture : public ::testing::Test
{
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
        capture = std::make_unique<StderrCapture>();
    }

    void TearDown() override
    {
        if (capture == nullptr)
            return;

        const auto text = capture->finish();
        EXPECT_FALSE (containsAssertion (text)) << "the plug-in reported a failed assertion:\n" << text;
    }

    inline static std::unique_ptr<ScopedConfigHome> configHome;
    inline static std::unique_ptr<Vst3Module> module;
    std::unique_ptr<StderrCapture> capture;
};
} // namespace brelt::vst3
