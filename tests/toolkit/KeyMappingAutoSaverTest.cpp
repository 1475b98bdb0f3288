/*
 * Tests KeyMappingAutoSaver, which writes a key mapping set into application properties under
 * "KeyMapping" when the set reports a change. A fixture registers two commands with default keys
 * in a command manager and supplies temporary properties. storedMappings reads the saved XML back
 * as one line per entry. The tests show that only differences from the defaults are stored, that a
 * real broadcast triggers a save, that other broadcasters are ignored, and that a saver stops
 * listening once destroyed.
 */
#include <gtest/gtest.h>

#include "tests/harness/TestHelpers.h"
#include "ui_toolkit/KeyMappingAutoSaver.h"

namespace
{
// IDs start at 1, and saveFile follows as 2; these numbers appear in the stored commandId values.
enum CommandIds
{
    openFile = 1,
    saveFile,
};

/** Two commands with default keys: open on Ctrl+O, save on Ctrl+S. */
class Commands final : public juce::ApplicationCommandTarget
{
public:
    // No next target and an always-successful perform: only the command list and default keys
    // matter to these tests.
    ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }

    void getAllCommands (juce::Array<juce::CommandID>& commands) override
    {
        commands.add (openFile);
        commands.add (saveFile);
    }

    void getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) override
    {
        const auto ctrl = juce::ModifierKeys::commandModifier;

        if (id == openFile)
        {
            info.setInfo ("Open", "Opens a file", "File", 0);
            info.addDefaultKeypress ('o', ctrl);
        }
        else
        {
            info.setInfo ("Save", "Saves the file", "File", 0);
            info.addDefaultKeypress ('s', ctrl);
        }
    }

    bool perform (const InvocationInfo&) override { return true; }
};

struct KeyMappingFixture : ::testing::Test
{
    KeyMappingFixture()
    {
        // Registering the commands gives the mapping set its default keys, which the saver
        // compares against.
        manager.registerAllCommandsForTarget (&commands);
    }

    /** The mappings stored under "KeyMapping": command ID and key description per element. */
    juce::StringArray storedMappings()
    {
        juce::StringArray entries;

        // A missing or unparsable value gives an empty list, which
        // SavesWhenTheSetBroadcastsItsChange polls for.
        if (auto xml = properties.getUserSettings()->getXmlValue ("KeyMapping"))
            for (auto* e : xml->getChildIterator())
                entries.add (e->getTagName() + " " + e->getStringAttribute ("commandId") + " "
                             + e->getStringAttribute ("key"));

        return entries;
    }

    Commands commands;
    juce::ApplicationCommandManager manager;
    // Members initialise in declaration order: this reference needs manager constructed first, and
    // properties below needs temporaryProperties.
    juce::KeyPressMappingSet& mappings = *manager.getKeyMappings();
    brelt::test::TemporaryApplicationProperties temporaryProperties { "KeyMappingTest" };
    juce::ApplicationProperties& properties = temporaryProperties.get();
};

TEST_F (KeyMappingFixture, StoresOnlyTheDifferencesFromTheDefaults)
{
    tavrel::KeyMappingAutoSaver saver (mappings, properties);

    mappings.addKeyPress (openFile, juce::KeyPress ('p', juce::ModifierKeys::commandModifier, 0));
    // Called directly, so the save happens at once without waiting for the asynchronous change
    // message.
    saver.changeListenerCallback (&mappings);
    EXPECT_EQ (storedMappings(), juce::StringArray ({ "MAPPING 1 ctrl + P" }));

    // A second change replaces the whole value.
    mappings.resetToDefaultMappings();
    // After the reset the earlier ctrl + P mapping is a default again, so the new value holds only
    // the removal of save's key.
    mappings.removeKeyPress (saveFile, 0);
    saver.changeListenerCallback (&mappings);
    EXPECT_EQ (storedMappings(), juce::StringArray ({ "UNMAPPING 2 ctrl + S" }));
}

TEST_F (KeyMappingFixture, SavesWhenTheSetBroadcastsItsChange)
{
    tavrel::KeyMappingAutoSaver saver (mappings, properties);

    mappings.addKeyPress (saveFile, juce::KeyPress (juce::KeyPress::F2Key));
    // Here the saver must react to the set's own asynchronous broadcast, so messages are pumped
    // until something is stored, with a timeout of 2000.
    EXPECT_TRUE (brelt::test::pumpMessagesUntil ([&] { return ! storedMappings().isEmpty(); }, 2000));
    EXPECT_EQ (storedMappings(), juce::StringArray ({ "MAPPING 2 F2" }));
}

TEST_F (KeyMappingFixture, IgnoresOtherBroadcasters)
{
    tavrel::KeyMappingAutoSaver saver (mappings, properties);
    mappings.addKeyPress (openFile, juce::KeyPress ('p', juce::ModifierKeys::commandModifier, 0));

    // Three sources that are not the saver's set: an unrelated broadcaster, another manager's
    // mapping set with a real difference, and null. None of them may cause a save, even though the
    // watched set has a change waiting.
    juce::ChangeBroadcaster stranger;
    juce::ApplicationCommandManager otherManager;
    otherManager.registerAllCommandsForTarget (&commands);
    otherManager.getKeyMappings()->removeKeyPress (openFile, 0);

    saver.changeListenerCallback (&stranger);
    saver.changeListenerCallback (otherManager.getKeyMappings());
    saver.changeListenerCallback (nullptr);

    EXPECT_FALSE (properties.getUserSettings()->containsKey ("KeyMapping"));
}

TEST_F (KeyMappingFixture, StopsListeningWhenItGoesAndNeedsStorageParametersToStore)
{
    {
        tavrel::KeyMappingAutoSaver saver (mappings, properties);
    }

    // The saver above has been destroyed, and the synchronous message delivers at once, so any
    // save would appear before the check.
    mappings.addKeyPress (openFile, juce::KeyPress ('p', juce::ModifierKeys::commandModifier, 0));
    mappings.sendSynchronousChangeMessage(); // would reach a saver that had not unregistered
    EXPECT_FALSE (properties.getUserSettings()->containsKey ("KeyMapping"));

    // These properties have no storage parameters, so there are no user settings to write into.
    juce::ApplicationProperties unconfigured;
    tavrel::KeyMappingAutoSaver homeless (mappings, unconfigured);
    homeless.changeListenerCallback (&mappings); // nothing to store into, and no crash
}
} // namespace
