/*
 * Checks that the processor's version text names the plug-in format it was loaded as and that its
 * settings directory is the folder Settings reports, BRELT inside tavrel; each case sets JUCE's
 * process-wide wrapper type and restores it afterwards.
 */
#include <gtest/gtest.h>

#include "plugin/processor/PluginProcessor.h"

namespace
{
class ScopedLoadedAs
{
public:
    // Swaps the global wrapper type for this object's lifetime; the destructor puts the saved type
    // back, so later tests start from the type they had.
    explicit ScopedLoadedAs (juce::AudioProcessor::WrapperType type)
        : previous (juce::PluginHostType::jucePlugInClientCurrentWrapperType)
    {
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = type;
    }

    ~ScopedLoadedAs()
    {
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = previous;
    }

private:
    const juce::AudioProcessor::WrapperType previous;
};
} // namespace

TEST (VersionText, NamesTheWrapperThePlugInWasLoadedAs)
{
    const struct
    {
        juce::AudioProcessor::WrapperType type;
        const char* expected;
    } cases[] = {
        { juce::AudioProcessor::wrapperType_VST3,       "BRELT - Version 1.1.0+f999839 - VST3 64-bit" },
        { juce::AudioProcessor::wrapperType_AAX,        "BRELT - Version 1.1.0+f999839 - AAX 64-bit" },
        { juce::AudioProcessor::wrapperType_Standalone, "BRELT - Version 1.1.0+f999839 - Standalone 64-bit" },
        { juce::AudioProcessor::wrapperType_Undefined,  "BRELT - Version 1.1.0+f999839 - Undefined 64-bit" },
        { juce::AudioProcessor::wrapperType_VST,        "BRELT - Version 1.1.0+f999839 - VST 64-bit" },
        { juce::AudioProcessor::wrapperType_AudioUnit,  "BRELT - Version 1.1.0+f999839 - AU 64-bit" },
    };

    // The guard ends with each iteration, so the earlier type is back before the next case sets
    // its own.
    for (const auto& c : cases)
    {
        const ScopedLoadedAs loadedAs (c.type);
        EXPECT_EQ (PluginProcessor::getVersionText(), juce::String (c.expected));
    }
}

TEST (SettingsDirectory, IsTheSettingsFolderTavrelBrelt)
{
    const auto folder = PluginProcessor::getSettingsDirectory();

    EXPECT_EQ (folder, Settings::getFolder());
    EXPECT_EQ (folder.getFileName(), "BRELT");
    EXPECT_EQ (folder.getParentDirectory().getFileName(), "tavrel");
}
