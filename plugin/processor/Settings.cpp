#include "plugin/processor/Settings.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace
{
    const char* const zoomFactorKey = "zoomFactor";
    const char* const matchTuningFrequencyKey = "matchTuningFrequency";
    const char* const recentDirectoryKey = "recentDirectory";

    // JUCE's first four bytes of its two binary forms; any other file it reads as XML.
    const char compressedBinaryMagic[] = { 'C', 'P', 'R', 'P' };
    const char binaryMagic[] = { 'P', 'R', 'O', 'P' };

    bool startsWith (const juce::MemoryBlock& bytes, const char (&magic)[4])
    {
        return bytes.getSize() >= sizeof (magic) && std::memcmp (bytes.getData(), magic, sizeof (magic)) == 0;
    }

    /** Whether the compressed form unpacks to more than the limit, reading no further than that. */
    bool unpacksBeyond (const juce::MemoryBlock& bytes, juce::int64 limit)
    {
        juce::MemoryInputStream packed (bytes.begin() + 4, bytes.getSize() - 4, false);
        juce::GZIPDecompressorInputStream unpacked (packed);
        char chunk[4096];
        juce::int64 total = 0;

        for (;;)
        {
            const auto numRead = unpacked.read (chunk, (int) sizeof (chunk));

            if (numRead <= 0)
                return false;

            total += numRead;

            if (total > limit)
                return true;
        }
    }

    /** The '<' of the text that are not the start of a closing tag: each element, comment or
        processing instruction opens with one, so JUCE's reader cannot nest deeper than this.
        Counts no further than just beyond the limit. The text is decoded as JUCE's reader decodes
        it (UTF-16 with a byte-order mark, UTF-8 otherwise). */
    int countOpenings (const juce::MemoryBlock& bytes, int limit)
    {
        const auto text = juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize());
        int count = 0;

        for (auto c = text.getCharPointer(); ! c.isEmpty() && count <= limit; ++c)
            if (*c == '<' && c[1] != '/')
                ++count;

        return count;
    }
}

Settings::FileCheck Settings::checkFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return FileCheck::readable;

    if (file.getSize() > maximumFileBytes)
        return FileCheck::tooLarge;

    juce::MemoryBlock bytes;

    if (! file.loadFileAsData (bytes) || (juce::int64) bytes.getSize() > maximumFileBytes)
        return FileCheck::tooLarge;

    if (startsWith (bytes, compressedBinaryMagic))
        return unpacksBeyond (bytes, maximumFileBytes) ? FileCheck::tooLarge : FileCheck::readable;

    if (startsWith (bytes, binaryMagic))
        return FileCheck::readable;

    return countOpenings (bytes, maximumXmlTags) > maximumXmlTags ? FileCheck::tooDeep : FileCheck::readable;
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

        // JUCE reads its XML form recursively and every form wholly into memory, so a file that no
        // settings file could be goes before JUCE sees it: the defaults apply, as for any damage,
        // and no later start meets it again.
        const auto file = options.getDefaultFile();

        if (Settings::checkFile (file) != FileCheck::readable)
            file.deleteFile();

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
    // Read the same under any C locale: a host may set one with a decimal comma.
    const auto text = getProperties().getValue (zoomFactorKey, "1.0").trim();
    const auto* start = text.toRawUTF8();
    const auto* end = start + std::strlen (start);

    if (*start == '+' && start[1] != '-')
        ++start;

    double value = 0.0;
    const auto [rest, error] = std::from_chars (start, end, value);
    const auto zoom = (float) value;

    if (text.isEmpty() || error != std::errc() || rest != end || ! std::isfinite (zoom))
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
