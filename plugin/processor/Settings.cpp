#include "plugin/processor/Settings.h"

#include "plugin/processor/RegularFile.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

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

    /** Removes what is at the path itself: a link, never what it leads to, and a folder only when
        it is empty. True once nothing is there. (juce::File takes a socket or a block device for
        a folder, and would try to remove it as one.) */
    bool removeEntry (const juce::File& file)
    {
        const auto* path = file.getFullPathName().toRawUTF8();
        struct stat info {};

        if (::lstat (path, &info) != 0)
            return errno == ENOENT;

        return (S_ISDIR (info.st_mode) ? ::rmdir (path) : ::unlink (path)) == 0;
    }

    /** The '<' of the text that are not the start of a closing tag: each element, comment or
        processing instruction opens with one, so JUCE's reader cannot nest deeper than this.
        Counts no further than just beyond the limit. */
    int countOpenings (const juce::String& text, int limit)
    {
        int count = 0;

        for (auto c = text.getCharPointer(); ! c.isEmpty() && count <= limit; ++c)
            if (*c == '<' && c[1] != '/')
                ++count;

        return count;
    }

    /** Whether JUCE's reader of the XML form might not end, or not within memory: it goes one
        level of the stack deeper for each level of nesting, and a document type declaration may
        name a file that it then reads whole, whatever it is (JUCE never writes one). The text is
        decoded as JUCE's reader decodes it (UTF-16 with a byte-order mark, UTF-8 otherwise). */
    bool isBeyondXmlReader (const juce::MemoryBlock& bytes)
    {
        const auto text = juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize());

        return countOpenings (text, Settings::maximumXmlTags) > Settings::maximumXmlTags
            || text.containsIgnoreCase ("<!DOCTYPE");
    }

    /** Hands JUCE's XML reader the bytes as it would be handed a file's, and nothing else: the
        reader of a file would also open any file that its text names as an external entity. */
    class BytesSource : public juce::InputSource
    {
    public:
        explicit BytesSource (const juce::MemoryBlock& bytesToUse) : bytes (bytesToUse) {}

        juce::InputStream* createInputStream() override                    { return new juce::MemoryInputStream (bytes, false); }
        juce::InputStream* createInputStreamFor (const juce::String&) override  { return nullptr; }
        juce::int64 hashCode() const override                               { return (juce::int64) bytes.getSize(); }

    private:
        const juce::MemoryBlock& bytes;
    };

    /** The properties that juce::PropertiesFile reads from a file that holds these bytes, read the
        same way (in all three of its forms) but from memory. */
    juce::StringPairArray readProperties (const juce::MemoryBlock& bytes)
    {
        juce::StringPairArray properties (false);   // case-sensitive keys, as the file's

        const auto readBinary = [&properties] (juce::InputStream& source)
        {
            juce::BufferedInputStream in (source, 2048);

            for (auto numValues = in.readInt(); --numValues >= 0 && ! in.isExhausted();)
            {
                const auto key = in.readString();
                const auto value = in.readString();

                if (key.isNotEmpty())
                    properties.set (key, value);
            }
        };

        juce::MemoryInputStream file (bytes, false);

        if (startsWith (bytes, compressedBinaryMagic))
        {
            juce::SubregionStream packed (&file, 4, -1, false);
            juce::GZIPDecompressorInputStream unpacked (packed);
            readBinary (unpacked);
        }
        else if (startsWith (bytes, binaryMagic))
        {
            file.setPosition (4);
            readBinary (file);
        }
        else
        {
            juce::XmlDocument document { juce::String() };
            document.setInputSource (new BytesSource (bytes));

            if (const auto xml = document.getDocumentElementIfTagMatches ("PROPERTIES"))
            {
                for (auto* e : xml->getChildWithTagNameIterator ("VALUE"))
                {
                    const auto name = e->getStringAttribute ("name");

                    if (name.isNotEmpty())
                        properties.set (name, e->getFirstChildElement() != nullptr
                                                  ? e->getFirstChildElement()->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                                                  : e->getStringAttribute ("val"));
                }
            }
        }

        return properties;
    }

    /** What is at the settings file's path. */
    struct Found
    {
        enum class Kind
        {
            missing,        // nothing: the first save makes the file
            settings,       // a regular file, read whole into values
            notSettings,    // what no settings file could be
            unavailable     // a regular file that cannot be read now (a lease held on past the
                            // wait, no descriptors left, an I/O error, no permission)
        };

        Kind kind = Kind::unavailable;
        juce::StringPairArray values { false };

        // Left open while JUCE reads the file itself: no other program can take a write lease (the
        // kind a reader waits for) on a file open elsewhere, so JUCE's open of it cannot wait.
        RegularFile opened;
    };

    bool isLoopOfLinks (const juce::File& file)
    {
        struct stat info {};
        return ::stat (file.getFullPathName().toRawUTF8(), &info) != 0 && errno == ELOOP;
    }

    /** Opens what is at the path, waiting for a lease's holder until the deadline (on JUCE's
        high-resolution millisecond counter), and reads at most maximumFileBytes + 1 bytes of it. */
    Found::Kind read (const juce::File& file, double deadline, Found& found)
    {
        using Kind = Found::Kind;

        found.opened = RegularFile::open (file, [deadline] { return juce::Time::getMillisecondCounterHiRes() >= deadline; });

        switch (found.opened.getStatus())
        {
            case RegularFile::Status::opened:           break;
            case RegularFile::Status::missing:          return Kind::missing;
            case RegularFile::Status::folder:
            case RegularFile::Status::notAFile:         return Kind::notSettings;
            case RegularFile::Status::noPermission:
            case RegularFile::Status::busy:             return Kind::unavailable;
            case RegularFile::Status::failed:           return isLoopOfLinks (file) ? Kind::notSettings : Kind::unavailable;
        }

        if (found.opened.getSize() > Settings::maximumFileBytes)
            return Kind::notSettings;

        // One byte beyond the limit tells a file that grew since it was opened.
        juce::MemoryBlock bytes ((size_t) Settings::maximumFileBytes + 1);
        size_t numBytes = 0;

        while (numBytes < bytes.getSize())
        {
            const auto got = found.opened.read ((juce::int64) numBytes, bytes.begin() + numBytes, (int) (bytes.getSize() - numBytes));

            if (got < 0)
                return Kind::unavailable;

            if (got == 0)
                break;

            numBytes += (size_t) got;
        }

        if ((juce::int64) numBytes > Settings::maximumFileBytes)
            return Kind::notSettings;

        bytes.setSize (numBytes);

        if (startsWith (bytes, compressedBinaryMagic) ? unpacksBeyond (bytes, Settings::maximumFileBytes)
                                                      : ! startsWith (bytes, binaryMagic) && isBeyondXmlReader (bytes))
            return Kind::notSettings;

        found.values = readProperties (bytes);
        return Kind::settings;
    }

    Found find (const juce::File& file, double deadline)
    {
        Found found;
        found.kind = read (file, deadline, found);
        return found;
    }
}

/*  One settings file per process: every plug-in instance reads and writes the same in-memory
    property set, so no instance can save a stale copy over another's change.
*/
class Settings::SharedFile
{
public:
    SharedFile()
    {
        options.applicationName = "BRELT";
        options.filenameSuffix = ".settings";
        options.folderName = Settings::getFolder().getFullPathName();
        options.commonToAllUsers = false;
        options.millisecondsBeforeSaving = saveDelayMilliseconds;
        options.storageFormat = juce::PropertiesFile::storeAsCompressedBinary;
    }

    ~SharedFile()
    {
        if (properties != nullptr)
            properties->saveIfNeeded();
    }

    /** Opened on the first use, as JUCE's ApplicationProperties would. */
    juce::PropertiesFile& getProperties()
    {
        if (properties == nullptr)
            properties = open();

        return *properties;
    }

    void saveIfNeeded()
    {
        if (properties != nullptr)
            properties->saveIfNeeded();
    }

    // Every Settings of the process, so that a change of the shared tuning option reaches the
    // listeners of all of them. Instances may come and go on a host's thread.
    juce::CriticalSection instancesLock;
    juce::Array<Settings*> instances;

private:
    /*  JUCE opens the file with a call that waits for a pipe's writer or a lease's holder, reads it
        recursively in its XML form, along with any file its document type names, and reads every
        form wholly into memory, however long it goes on. So anything at the path that no settings
        file could be goes before JUCE sees it: the defaults apply, as for any damage, and the next
        save writes a file in its place (removing a link leaves what it leads to alone). A regular file that cannot be read now is the user's
        all the same: it is left as it is and never written, and the settings live in memory only,
        as they do when what is at the path cannot be removed.

        JUCE then reads the file again by itself, and would save over the user's values whatever
        it failed to read (out of descriptors, say), so the values it holds are those read here.
    */
    std::unique_ptr<juce::PropertiesFile> open() const
    {
        const auto file = options.getDefaultFile();
        const auto deadline = juce::Time::getMillisecondCounterHiRes() + leaseWaitMilliseconds;
        auto found = find (file, deadline);

        if (found.kind == Found::Kind::notSettings && removeEntry (file))
            found = find (file, deadline);

        const auto usable = found.kind == Found::Kind::missing || found.kind == Found::Kind::settings;
        auto opened = std::make_unique<juce::PropertiesFile> (usable ? file : juce::File(), options);
        opened->getAllProperties() = found.values;
        return opened;
    }

    juce::PropertiesFile::Options options;
    std::unique_ptr<juce::PropertiesFile> properties;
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
    sharedFile->saveIfNeeded();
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
    return sharedFile->getProperties();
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
