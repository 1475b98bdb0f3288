// A process of its own that uses the settings as a plug-in in another host would: the settings
// tests start several at once and drive them line by line through the standard input. Each line
// is answered with one line on the standard output:
//   open                 makes a Settings and reads it; answers with its values, as show does
//   show                 "zoom=<two decimals> match=<0|1> folder=<path>"
//   zoom <number>        sets the zoom; "ok"
//   match <0|1>          sets the tuning option; "ok"
//   folder <path>        sets the recent folder; "ok"
//   pump <milliseconds>  runs the message loop that long (a change is saved 3 s after it); "ok"
//   close                lets the Settings go, which saves at once; "ok"
//   lock, unlock         takes the settings' lock between processes at once ("locked" or
//                        "busy") and lets it go ("ok")
// Anything else, or a command that needs a Settings before open, is answered "unknown". The
// process ends at the end of its input.

#include <iostream>
#include <memory>
#include <string>

#include <juce_events/juce_events.h>

#include "plugin/processor/ProcessLock.h"
#include "plugin/processor/Settings.h"

namespace
{
juce::String describe (Settings& settings)
{
    return "zoom=" + juce::String (settings.getZoomFactor(), 2)
         + " match=" + (settings.getMatchTuningFrequency() ? "1" : "0")
         + " folder=" + settings.getRecentDirectory().getFullPathName();
}
} // namespace

int main()
{
    const juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<ProcessLock> lock;

    for (std::string line; std::getline (std::cin, line);)
    {
        const auto command = juce::String (line);
        const auto word = command.upToFirstOccurrenceOf (" ", false, false);
        const auto argument = command.fromFirstOccurrenceOf (" ", false, false);
        juce::String answer ("ok");

        if (word == "open")
        {
            settings = std::make_unique<Settings>();
            answer = describe (*settings);
        }
        else if (word == "lock")
        {
            lock = std::make_unique<ProcessLock> (Settings::getFolder().getChildFile ("BRELT.settings.lock"), 0);
            answer = lock->getStatus() == ProcessLock::Status::held ? "locked" : "busy";
        }
        else if (word == "unlock")
        {
            lock.reset();
        }
        else if (word == "pump")
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (argument.getIntValue());
        }
        else if (settings == nullptr)
        {
            answer = "unknown";
        }
        else if (word == "show")
        {
            answer = describe (*settings);
        }
        else if (word == "zoom")
        {
            settings->setZoomFactor (argument.getFloatValue());
        }
        else if (word == "match")
        {
            settings->setMatchTuningFrequency (argument == "1");
        }
        else if (word == "folder")
        {
            settings->setRecentDirectory (argument);
        }
        else if (word == "close")
        {
            settings.reset();
        }
        else
        {
            answer = "unknown";
        }

        std::cout << answer << std::endl;
    }

    return 0;
}
