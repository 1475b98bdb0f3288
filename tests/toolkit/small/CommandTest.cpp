/*
 * Tests for tavrel::Command, which wraps a juce::ApplicationCommandInfo together with an optional
 * detailed action, an optional simple action and an optional enabled check. getCommandInfo copies
 * the stored record into the caller's record, and the check, when present, decides the isDisabled
 * flag. invoke runs the detailed action in preference to the simple one and reports whether either
 * ran.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ui_toolkit/Command.h"

namespace
{
// This builds command 42 with the ticked flag and one keypress. Clearing the active state stores
// isDisabled in the flags.
juce::ApplicationCommandInfo makeInfo (bool storedDisabled)
{
    juce::ApplicationCommandInfo info (42);
    info.setInfo ("Open", "Opens a file", "File", juce::ApplicationCommandInfo::isTicked);
    info.addDefaultKeypress ('o', juce::ModifierKeys::commandModifier);
    info.setActive (! storedDisabled);
    return info;
}

TEST (Command, TheEnabledCheckDecidesTheDisabledFlag)
{
    struct Case
    {
        bool storedDisabled;
        std::optional<bool> check;
        bool expectDisabled;
    };

    // Without a check the stored disabled state stands. With a check, the check's answer wins in
    // both directions.
    const Case cases[] = {
        { false, std::nullopt, false }, // no check: the stored flags stand
        { true, std::nullopt, true },
        { false, true, false },
        { true, true, false },  // the check enables what the record stored as disabled
        { false, false, true }, // and disables what it stored as enabled
        { true, false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "stored disabled " << c.storedDisabled << ", check "
                                         << (c.check ? (*c.check ? "true" : "false") : "none"));

        tavrel::Command command (makeInfo (c.storedDisabled));

        if (c.check)
            command.setEnabledCheck ([answer = *c.check] { return answer; });

        juce::ApplicationCommandInfo result (0);
        // A preset flag that is expected to vanish proves getCommandInfo replaces the flags rather
        // than adding to them.
        result.flags = juce::ApplicationCommandInfo::hiddenFromKeyEditor; // must be overwritten
        command.getCommandInfo (result);

        EXPECT_EQ ((result.flags & juce::ApplicationCommandInfo::isDisabled) != 0, c.expectDisabled);
        EXPECT_NE (result.flags & juce::ApplicationCommandInfo::isTicked, 0) << "other flags are kept";
        EXPECT_EQ (result.flags & juce::ApplicationCommandInfo::hiddenFromKeyEditor, 0);
        EXPECT_EQ (result.commandID, 42);
        EXPECT_EQ (result.shortName, "Open");
        EXPECT_EQ (result.description, "Opens a file");
        EXPECT_EQ (result.categoryName, "File");
        ASSERT_EQ (result.defaultKeypresses.size(), 1);
        EXPECT_EQ (result.defaultKeypresses[0], juce::KeyPress ('o', juce::ModifierKeys::commandModifier, 0));
    }
}

TEST (Command, InvokeRunsTheDetailedActionFirstAndReportsWhetherAnyRan)
{
    struct Case
    {
        bool withAction, withSimpleAction;
        std::vector<std::string> expectedRuns;
        bool expectedResult;
    };

    // The detailed action receives the InvocationInfo and records its commandID. When both actions
    // are set, only the detailed one runs.
    const Case cases[] = {
        { true, true, { "action 42" }, true },
        { true, false, { "action 42" }, true },
        { false, true, { "simple" }, true },
        { false, false, {}, false }, // nothing to run: not performed, and nothing thrown
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "action " << c.withAction << ", simple action " << c.withSimpleAction);

        std::vector<std::string> runs;
        tavrel::Command command (makeInfo (false));

        if (c.withAction)
            command.setAction ([&runs] (const juce::ApplicationCommandTarget::InvocationInfo& info)
                               { runs.push_back ("action " + std::to_string (info.commandID)); });

        if (c.withSimpleAction)
            command.setSimpleAction ([&runs] { runs.push_back ("simple"); });

        // Starting from the opposite of the expected result makes the check fail if invoke never
        // assigns it.
        bool result = ! c.expectedResult;
        EXPECT_NO_THROW (result = command.invoke (juce::ApplicationCommandTarget::InvocationInfo (command.getCommandID())));
        EXPECT_EQ (result, c.expectedResult);
        EXPECT_EQ (runs, c.expectedRuns);
    }
}

TEST (Command, TheConstructorTakesActionsAndCheck)
{
    int simpleRuns = 0;
    // The arguments are the info, an empty detailed action, a simple action and a check. The check
    // answers false, so the command reports itself disabled even though the stored info is active.
    tavrel::Command command (makeInfo (false), {}, [&simpleRuns] { ++simpleRuns; }, [] { return false; });

    EXPECT_EQ (command.getCommandID(), 42);
    EXPECT_TRUE (command.invoke (juce::ApplicationCommandTarget::InvocationInfo (42)));
    EXPECT_EQ (simpleRuns, 1);

    juce::ApplicationCommandInfo result (0);
    command.getCommandInfo (result);
    EXPECT_NE (result.flags & juce::ApplicationCommandInfo::isDisabled, 0);
}

} // namespace
