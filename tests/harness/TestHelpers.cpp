/*
 * Builds the harness helpers on JUCE: folders made by mkdtemp under JUCE's temporary directory,
 * the home folder that HarnessMain points HOME at, message pumping and bounded waits that share
 * pollUntil and differ only in what they do between checks, and application properties whose
 * settings file is deleted once closed.
 */
#include "tests/harness/TestHelpers.h"

#include <cstdlib>
#include <stdexcept>

#include <juce_events/juce_events.h>

namespace brelt::test
{
namespace
{
// mkdtemp picks and creates the folder in one step, so test processes started together by
// `ctest -j` never share one.
juce::File makeUniqueTemporaryFolder (const juce::String& prefix)
{
    // The pattern ends in six X's, which mkdtemp replaces in place in the string's buffer, so the
    // later juce::File is built from the name it actually created.
    auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getChildFile (prefix + "-XXXXXX")
                       .getFullPathName()
                       .toStdString();

    // Throws instead of handing back a folder that does not exist.
    if (::mkdtemp (pattern.data()) == nullptr)
        throw std::runtime_error ("cannot create a temporary folder from " + pattern);

    return juce::File (pattern);
}
} // namespace

std::string makeFreshHome()
{
    return makeUniqueTemporaryFolder ("brelt-test-home").getFullPathName().toStdString();
}

void removeHome (const std::string& path)
{
    const juce::File folder (path);
    if (folder.isDirectory())
        folder.deleteRecursively();
}

void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

bool pumpMessagesUntil (const std::function<bool()>& predicate, int timeoutMilliseconds)
{
    // Between checks the loop runs for 5 ms, so timers and async callbacks keep firing while the
    // predicate is false.
    return pollUntil (predicate, timeoutMilliseconds, [] { pumpMessages (5); });
}

bool waitUntil (const std::function<bool()>& predicate, int timeoutMilliseconds)
{
    // Sleeping 1 ms between checks keeps the message loop idle, which is why this one may run on
    // any thread.
    return pollUntil (predicate, timeoutMilliseconds, [] { juce::Thread::sleep (1); });
}

TemporaryFolder::TemporaryFolder()
    : folder (makeUniqueTemporaryFolder ("brelt-test"))
{
}

TemporaryFolder::~TemporaryFolder()
{
    folder.deleteRecursively();
}
TemporaryApplicationProperties::TemporaryApplicationProperties (const juce::String& applicationName)
{
    // No explicit folder is given, so JUCE places the file relative to HOME, which HarnessMain has
    // already moved to a fresh folder.
    juce::PropertiesFile::Options options;
    options.applicationName = applicationName;
    options.folderName = "brelt-tests";
    options.filenameSuffix = "settings";
    properties.setStorageParameters (options);
}

TemporaryApplicationProperties::~TemporaryApplicationProperties()
{
    // Closing writes pending changes, so the file goes afterwards.
    const auto file = properties.getUserSettings()->getFile();
    properties.closeFiles();
    file.deleteFile();
}
} // namespace brelt::test
