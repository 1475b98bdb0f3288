/*
 * Tests for describeAaxEffect, which reports the plugin's identity, channel layouts and
 * parameters. Besides checking those fields, the tests check that building the description leaves
 * nothing behind. No shared look-and-feel may linger, nothing may be written to the user's config
 * folder, and the reported load type must not change. A processor that already exists must keep
 * its look-and-feel.
 */
#include <cstdlib>

#include <gtest/gtest.h>

#include "plugin/platform/AaxDescription.h"
#include "plugin/processor/PluginProcessor.h"
#include "tests/harness/TestHelpers.h"

namespace
{
// Packs four characters big-endian into one int, with the first character in the top byte. The
// casts go through unsigned types so that high-bit characters do not sign-extend.
constexpr int32_t fourCharCode (const char (&code)[5])
{
    return (int32_t) (((uint32_t) (unsigned char) code[0] << 24) | ((uint32_t) (unsigned char) code[1] << 16)
                      | ((uint32_t) (unsigned char) code[2] << 8) | (uint32_t) (unsigned char) code[3]);
}

/** Points the user's application-data folder at an empty folder for one test. */
class ScopedConfigHome
{
public:
    // Saves any existing XDG_CONFIG_HOME and points it at a fresh temporary folder; the destructor
    // writes the saved text back.
    ScopedConfigHome()
    {
        if (auto* value = std::getenv ("XDG_CONFIG_HOME"))
            previous = value;

        ::setenv ("XDG_CONFIG_HOME", folder.getFolder().getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedConfigHome()
    {
        ::setenv ("XDG_CONFIG_HOME", previous.toRawUTF8(), 1);
    }

    // Searches recursively, so a settings file in any subfolder makes the folder count as used.
    bool isEmpty() const
    {
        return folder.getFolder().findChildFiles (juce::File::findFilesAndDirectories, true).isEmpty();
    }

private:
    brelt::test::TemporaryFolder folder;
    juce::String previous;
};

bool isSharedLookAndFeelAlive()
{
    // Detects the shared look-and-feel by checking whether it is installed as the default.
    return dynamic_cast<tavrel::RobotoTypefaceLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()) != nullptr;
}
} // namespace

TEST (AaxDescription, StatesTheProductsIdentity)
{
    const auto description = describeAaxEffect();

    EXPECT_EQ (description.effectIdentifier, "com.tavrel.BRELT");
    EXPECT_TRUE (description.effectIdentifier.endsWith ("BRELT"));
    EXPECT_EQ (description.manufacturerName, "tavrel");
    EXPECT_EQ (description.names, juce::StringArray { "BRELT" });
    EXPECT_EQ (description.packageVersion, 0x00010100);
    EXPECT_EQ (description.manufacturerId, fourCharCode ("Tavr"));
    EXPECT_EQ (description.productId, fourCharCode ("Brlt"));
}

TEST (AaxDescription, OffersExactlyMonoToMonoAndStereoToStereo)
{
    const auto description = describeAaxEffect();

    ASSERT_EQ (description.components.size(), 2u);

    const auto& mono = description.components[0];
    EXPECT_EQ (mono.input, juce::AudioChannelSet::mono());
    EXPECT_EQ (mono.output, juce::AudioChannelSet::mono());
    // Both layouts add their own offset to the same base codes, so each layout gets distinct
    // identifiers.
    EXPECT_EQ (mono.nativeTypeId, fourCharCode ("jcaa") + 0x0101);
    EXPECT_EQ (mono.audioSuiteTypeId, fourCharCode ("jyaa") + 0x0101);

    const auto& stereo = description.components[1];
    EXPECT_EQ (stereo.input, juce::AudioChannelSet::stereo());
    EXPECT_EQ (stereo.output, juce::AudioChannelSet::stereo());
    EXPECT_EQ (stereo.nativeTypeId, fourCharCode ("jcaa") + 0x0202);
    EXPECT_EQ (stereo.audioSuiteTypeId, fourCharCode ("jyaa") + 0x0202);
}

TEST (AaxDescription, HasOnlyTheMasterBypassParameter)
{
    // The processor's own bypass, under the name and identifier of the one the wrapper would add.
    const auto description = describeAaxEffect();

    ASSERT_EQ (description.parameters.size(), 1u);
    EXPECT_EQ (description.parameters[0].identifier, "MasterBypassID");
    EXPECT_EQ (description.parameters[0].name, "Master Bypass");
}

TEST (AaxDescription, LeavesNoProcessorLookAndFeelOrSettingsFileBehind)
{
    const ScopedConfigHome configHome;
    const auto loadedAs = juce::PluginHostType::getPluginLoadedAs();

    // No earlier test may leave a processor alive, or the check after the call would prove
    // nothing.
    ASSERT_FALSE (isSharedLookAndFeelAlive());

    describeAaxEffect();

    // Every processor holds the shared look-and-feel, so its absence means none is left.
    EXPECT_FALSE (isSharedLookAndFeelAlive());
    EXPECT_TRUE (configHome.isEmpty());
    // Building the description must restore how the plugin reports being loaded.
    EXPECT_EQ (juce::PluginHostType::getPluginLoadedAs(), loadedAs);
}

TEST (AaxDescription, LeavesALiveProcessorsLookAndFeelInPlace)
{
    // The description's short-lived instances share the live processor's look-and-feel and release
    // only their own share of it.
    PluginProcessor host;
    // The address is recorded so that the processor's getter and the global default can both be
    // compared after the call.
    auto* shared = &host.getSharedLookAndFeel();

    const auto description = describeAaxEffect();

    EXPECT_EQ (&host.getSharedLookAndFeel(), shared);
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), shared);
    EXPECT_EQ (description.components.size(), 2u);
}
