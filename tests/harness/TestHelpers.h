#pragma once

#include <functional>
#include <string>

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include "tests/harness/Polling.h"

namespace brelt::test
{
/** Creates an empty folder under the system's temporary folder, to stand in for the user's home. */
std::string makeFreshHome();

/** Deletes a folder made by makeFreshHome. */
void removeHome (const std::string& path);

/** Runs the JUCE message loop of the calling (message) thread for about the given time, so
    timers and asynchronous callbacks fire. Message thread only. */
void pumpMessages (int milliseconds);

/** Pumps the message loop until the predicate holds or the time runs out; returns the predicate's
    last value. Message thread only. */
bool pumpMessagesUntil (const std::function<bool()>& predicate, int timeoutMilliseconds);

/** Waits, without running the message loop, until the predicate holds or the time runs out,
    looking every millisecond; returns the predicate's last value. For progress that another
    thread makes on its own. Any thread. */
bool waitUntil (const std::function<bool()>& predicate, int timeoutMilliseconds);

/** A temporary folder that exists for the lifetime of the object. */
class TemporaryFolder
{
public:
    TemporaryFolder();
    ~TemporaryFolder();

    const juce::File& getFolder() const noexcept { return folder; }
    juce::File getChildFile (const juce::String& name) const { return folder.getChildFile (name); }

private:
    juce::File folder;

    JUCE_DECLARE_NON_COPYABLE (TemporaryFolder)
};
/** Application properties whose user settings file lies in the test's home folder; the file is
    written and deleted when the object goes. Message thread only. */
class TemporaryApplicationProperties
{
public:
    explicit TemporaryApplicationProperties (const juce::String& applicationName);
    ~TemporaryApplicationProperties();

    juce::ApplicationProperties& get() noexcept { return properties; }
    juce::PropertiesFile& getUserSettings() { return *properties.getUserSettings(); }

private:
    juce::ApplicationProperties properties;

    JUCE_DECLARE_NON_COPYABLE (TemporaryApplicationProperties)
};
} // namespace brelt::test
