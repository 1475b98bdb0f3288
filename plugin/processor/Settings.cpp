#include "plugin/processor/Settings.h"

#include <cstdlib>

#include <cmath>

namespace
{
    const char* const zoomFactorKey = "zoomFactor";
    const char* const matchTuningFrequencyKey = "matchTuningFrequency";
    const char* const recentDirectoryKey = "recentDirectory";
}

/*  One ApplicationProperties per process: every plug-in instance reads and writes the same
    in-memory property set, so no instance can save a stale copy over another's change.
*/
class Settings::SharedFile
{
public:
    SharedFile()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = "BRELT";
        options.filenameSuffix = ".settings";
        options.folderName = Settings::getFolder().getFullPathName();
        options.commonToAllUsers = false;
        options.millisecondsBeforeSaving = saveDelayMilliseconds;
        options.storageFormat = juce::PropertiesFile::storeAsCompressedBinary;

        properties.setStorageParameters (options);
    }

    ~SharedFile()
    {
        properties.saveIfNeeded();
        properties.closeFiles();
    }

    juce::ApplicationProperties properties;

    // Every Settings of the process, so that a change of the shared tuning option reaches the
    // listeners of all of them. Instances may come and go on a host's thread.
    juce::CriticalSection instancesLock;
    juce::Array<Settings*> instances;
};

Settings::Settings()
{
    const juce::ScopedLock lock (sharedFile->instancesLock);
    sharedFile->instances.add (this);
}

Settings::~Settings()
{
    {
        const juce::ScopedLock lock (sharedFile->instancesLock);
        sharedFile->instances.removeFirstMatchingValue (this);
    }

    // A change made within the last three seconds would otherwise be lost with the plug-in.
    sharedFile->properties.saveIfNeeded();
}

juce::File Settings::getFolder()
{
    auto applicationData = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);

   #if JUCE_LINUX || JUCE_BSD
    // JUCE reads this folder from ~/.config/user-dirs.dirs only; the XDG base-directory rule puts
    // it in $XDG_CONFIG_HOME when that holds an absolute path.
    const auto configHome = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});

    if (juce::File::isAbsolutePath (configHome))
        applicationData = juce::File (configHome);
   #endif

    return applicationData.getChildFile ("tavrel").getChildFile ("BRELT");
}

juce::PropertiesFile& Settings::getProperties()
{
    auto* file = sharedFile->properties.getUserSettings();
    jassert (file != nullptr); // the storage parameters are always set in SharedFile's constructor
    return *file;
}

juce::File Settings::getFile()
{
    return getProperties().getFile();
}

float Settings::getZoomFactor()
{
    // The file may have been edited or damaged: text that is not wholly a number (which JUCE would
    // read as 0) counts as never set, and a zoom outside this range makes an unusable window.
    const auto text = getProperties().getValue (zoomFactorKey, "1.0").trim();
    char* end = nullptr;
    const auto zoom = (float) std::strtod (text.toRawUTF8(), &end);

    if (text.isEmpty() || *end != '\0' || ! std::isfinite (zoom))
        return 1.0f;

    return juce::jlimit (minimumZoom, maximumZoom, zoom);
}

void Settings::setZoomFactor (float newZoomFactor)
{
    getProperties().setValue (zoomFactorKey, (double) newZoomFactor);
}

bool Settings::getMatchTuningFrequency()
{
    return getProperties().getBoolValue (matchTuningFrequencyKey, true);
}

void Settings::setMatchTuningFrequency (bool shouldMatch)
{
    getProperties().setValue (matchTuningFrequencyKey, shouldMatch);

    // The value is shared by every instance, so every instance's listeners must hear of it: a
    // plug-in left out would keep its synth on a detected tuning with the option off.
    const juce::ScopedLock lock (sharedFile->instancesLock);
    listeners.call ([] (Listener& l) { l.settingsChanged(); });

    for (auto* other : sharedFile->instances)
        if (other != this)
            other->listeners.call ([] (Listener& l) { l.settingsChanged(); });
}

juce::File Settings::getRecentDirectory()
{
    const auto path = getProperties().getValue (recentDirectoryKey);

    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    return juce::File (path);
}

void Settings::setRecentDirectory (juce::String path)
{
    getProperties().setValue (recentDirectoryKey, path);
}

void Settings::addListener (Listener* listener)
{
    listeners.add (listener);
}

void Settings::removeListener (Listener* listener)
{
    listeners.remove (listener);
}
