// GoogleTest entry point for every test executable that uses JUCE.
//
// - JUCE's message manager exists on the test thread, so tests may create components,
//   timers and processors as the message thread would.
// - A JUCE assertion fails the running test instead of passing unnoticed.
// - HOME and XDG_CONFIG_HOME point at a fresh temporary folder, so settings and other per-user
//   files never touch the user's own.

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "tests/harness/TestHelpers.h"

namespace
{
class AssertionFailingLogger final : public juce::Logger
{
public:
    void logMessage (const juce::String& message) override
    {
        std::fputs ((message + "\n").toRawUTF8(), stderr);

        if (message.startsWith ("JUCE Assertion failure"))
            ADD_FAILURE() << message;
    }
};
} // namespace

int main (int argc, char** argv)
{
    // Must happen before JUCE first asks for a special location. JUCE on Linux derives the
    // application-data folder from HOME ("~/.config") and ignores XDG_CONFIG_HOME, so both move.
    const auto home = brelt::test::makeFreshHome();
    const auto configHome = home + "/.config";
    ::setenv ("HOME", home.c_str(), 1);
    ::setenv ("XDG_CONFIG_HOME", configHome.c_str(), 1);

    ::testing::InitGoogleTest (&argc, argv);

    AssertionFailingLogger logger;
    juce::Logger::setCurrentLogger (&logger);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

    juce::Logger::setCurrentLogger (nullptr);
    brelt::test::removeHome (home);
    return result;
}
