#include "tests/harness/TestHelpers.h"

#include <juce_events/juce_events.h>

namespace brelt::test
{
namespace
{
juce::File makeUniqueTemporaryFolder (const juce::String& prefix)
{
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getNonexistentChildFile (prefix, {}, false);
    folder.createDirectory();
    return folder;
}
} // namespace

std::string makeFreshConfigHome()
{
    return makeUniqueTemporaryFolder ("brelt-test-config").getFullPathName().toStdString();
}

void removeConfigHome (const std::string& path)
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
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;

    while (! predicate())
    {
        if (juce::Time::getMillisecondCounter() >= deadline)
            return predicate();

        pumpMessages (5);
    }

    return true;
}

TemporaryFolder::TemporaryFolder()
    : folder (makeUniqueTemporaryFolder ("brelt-test"))
{
}

TemporaryFolder::~TemporaryFolder()
{
    folder.deleteRecursively();
}
} // namespace brelt::test
