#pragma once

#include <atomic>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include <juce_core/juce_core.h>

namespace brelt::test
{
/** Points XDG_CONFIG_HOME (and so the settings folder) at a new empty folder for its lifetime,
    then restores the previous value and deletes the folder. The name holds the process id, so test
    processes that run at the same time never share a folder. */
class ScopedConfigHome
{
public:
    ScopedConfigHome()
    {
        static std::atomic<int> counter { 0 };

        if (const auto* value = ::getenv ("XDG_CONFIG_HOME"))
            previous = value;

        folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                     .getChildFile ("brelt-parts-config-" + juce::String ((int) ::getpid()) + "-"
                                    + juce::String (counter++) + "-" + juce::String (juce::Random::getSystemRandom().nextInt()));
        folder.createDirectory();
        ::setenv ("XDG_CONFIG_HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedConfigHome()
    {
        if (previous.empty())
            ::unsetenv ("XDG_CONFIG_HOME");
        else
            ::setenv ("XDG_CONFIG_HOME", previous.c_str(), 1);

        folder.deleteRecursively();
    }

    const juce::File& getFolder() const noexcept    { return folder; }

    /** Where the plug-in keeps its settings under this folder. */
    juce::File getSettingsFile() const              { return folder.getChildFile ("tavrel/BRELT/BRELT.settings"); }

    ScopedConfigHome (const ScopedConfigHome&) = delete;
    ScopedConfigHome& operator= (const ScopedConfigHome&) = delete;

private:
    std::string previous;
    juce::File folder;
};
} // namespace brelt::test
