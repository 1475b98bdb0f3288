#include "plugin/processor/Settings.h"

#include "plugin/processor/ProcessLock.h"
#include "plugin/processor/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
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
            missing,        // nothing: a save makes the file
            settings,       // a regular file, read whole into values
            notSettings,    // what no settings file could be
            unavailable     // a regular file that cannot be read now (a lease held on past the
                            // wait, no descriptors left, an I/O error, no permission)
        };

        Kind kind = Kind::unavailable;
        juce::StringPairArray values { false };

        /** Whether the file may be written: what it holds, if anything, is in values. */
        bool isUsable() const noexcept      { return kind == Kind::missing || kind == Kind::settings; }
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

        const auto opened = RegularFile::open (file, [deadline] { return juce::Time::getMillisecondCounterHiRes() >= deadline; });

        switch (opened.getStatus())
        {
            case RegularFile::Status::opened:           break;
            case RegularFile::Status::missing:          return Kind::missing;
            case RegularFile::Status::folder:
            case RegularFile::Status::notAFile:         return Kind::notSettings;
            case RegularFile::Status::noPermission:
            case RegularFile::Status::busy:             return Kind::unavailable;
            case RegularFile::Status::failed:           return isLoopOfLinks (file) ? Kind::notSettings : Kind::unavailable;
        }

        if (opened.getSize() > Settings::maximumFileBytes)
            return Kind::notSettings;

        // One byte beyond the limit tells a file that grew since it was opened.
        juce::MemoryBlock bytes ((size_t) Settings::maximumFileBytes + 1);
        size_t numBytes = 0;

        while (numBytes < bytes.getSize())
        {
            const auto got = opened.read ((juce::int64) numBytes, bytes.begin() + numBytes, (int) (bytes.getSize() - numBytes));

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

    /** What the file holds, read so that nothing at its path can hold the reader up: anything
        there that no settings file could be is removed first, and what is there then is read
        (removing a link leaves what it leads to alone). A lease's holder is waited for up to
        leaseWait milliseconds in all. */
    Found findSettings (const juce::File& file, int leaseWait = Settings::leaseWaitMilliseconds)
    {
        const auto deadline = juce::Time::getMillisecondCounterHiRes() + leaseWait;
        auto found = find (file, deadline);

        if (found.kind == Found::Kind::notSettings && removeEntry (file))
            found = find (file, deadline);

        return found;
    }

    /** The bytes that juce::PropertiesFile writes for these values in its compressed binary form. */
    juce::MemoryBlock compressedBinary (const juce::StringPairArray& values)
    {
        juce::MemoryOutputStream file;
        file.write (compressedBinaryMagic, sizeof (compressedBinaryMagic));

        {
            juce::GZIPCompressorOutputStream packed (file, 9);
            packed.writeInt (values.size());

            for (int i = 0; i < values.size(); ++i)
            {
                packed.writeString (values.getAllKeys()[i]);
                packed.writeString (values.getAllValues()[i]);
            }
        }

        return file.getMemoryBlock();
    }

    /** Puts a file holding the bytes in the file's place in one step, as juce::PropertiesFile
        does: a new file beside it is renamed over it, so that a reader finds the old file or the
        new one whole, and what was at the path is replaced, never opened. False, and the file left
        as it was, when any step fails (a full disk included: the bytes are flushed to the disk
        before the rename). */
    bool replaceWith (const juce::File& file, const juce::MemoryBlock& bytes)
    {
        if (! file.getParentDirectory().createDirectory())
            return false;

        const juce::TemporaryFile temporary (file);

        {
            juce::FileOutputStream out (temporary.getFile());

            if (! out.openedOk() || ! out.write (bytes.getData(), bytes.getSize()))
                return false;

            out.flush();

            if (out.getStatus().failed())
                return false;
        }

        return temporary.overwriteTargetFileWithTemporary();
    }

    bool isLowerHex (char c)    { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }
    bool isDecimal (char c)     { return c >= '0' && c <= '9'; }

    /** A number as JUCE writes one in hexadecimal: lowercase, at most eight digits, no leading
        zero. */
    bool isHexNumber (std::string_view text)
    {
        return ! text.empty() && text.size() <= 8 && (text[0] != '0' || text.size() == 1)
            && std::all_of (text.begin(), text.end(), isLowerHex);
    }

    /** The count that juce::File::getNonexistentChildFile appends to a name already taken: 2 or
        more, in decimal. */
    bool isCount (std::string_view text)
    {
        return ! text.empty() && text.size() <= 10 && text[0] != '0' && ! (text.size() == 1 && text[0] == '1')
            && std::all_of (text.begin(), text.end(), isDecimal);
    }

    /** Whether juce::TemporaryFile, made for the target as replaceWith makes it, may name a file
        so: the target's name without its extension, "_temp", a random number in hexadecimal, the
        target's extension; where that name was taken, a count follows the number (after an
        underscore when the number ends in a digit). */
    bool isTemporaryNameFor (std::string_view name, const juce::File& target)
    {
        const auto prefix = (target.getFileNameWithoutExtension() + "_temp").toStdString();
        const auto suffix = target.getFileExtension().toStdString();

        if (name.size() <= prefix.size() + suffix.size()
            || name.substr (0, prefix.size()) != prefix
            || name.substr (name.size() - suffix.size()) != suffix)
            return false;

        const auto middle = name.substr (prefix.size(), name.size() - prefix.size() - suffix.size());

        if (const auto underscore = middle.find ('_'); underscore != std::string_view::npos)
        {
            const auto number = middle.substr (0, underscore);
            return isHexNumber (number) && isDecimal (number.back()) && isCount (middle.substr (underscore + 1));
        }

        if (isHexNumber (middle))
            return true;

        // A number ending in a letter, then its count: the count is the digits after the last letter.
        const auto lastLetter = middle.find_last_not_of ("0123456789");

        return lastLetter != std::string_view::npos
            && isHexNumber (middle.substr (0, lastLetter + 1))
            && isCount (middle.substr (lastLetter + 1));
    }

    /** Removes from the target's folder what saves killed between writing and renaming left: the
        regular files and links named as their temporary files are, a link itself and never what it
        leads to. The folder is read once, and each entry looked at and removed within it, so no
        link on the way is followed, and a folder is never removed (unlinkat refuses one). */
    void removeTemporaryFilesFor (const juce::File& target)
    {
        const std::unique_ptr<DIR, int (*) (DIR*)> folder (::opendir (target.getParentDirectory().getFullPathName().toRawUTF8()), ::closedir);

        if (folder == nullptr)
            return;

        const auto descriptor = ::dirfd (folder.get());

        while (const auto* entry = ::readdir (folder.get()))
        {
            struct stat info {};

            if (isTemporaryNameFor (entry->d_name, target)
                && ::fstatat (descriptor, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0
                && (S_ISREG (info.st_mode) || S_ISLNK (info.st_mode)))
                ::unlinkat (descriptor, entry->d_name, 0);
        }
    }

    /** The tuning option as JUCE's PropertySet reads a bool: true when absent. */
    bool matchesTuning (const juce::StringPairArray& values)
    {
        return values.getValue (matchTuningFrequencyKey, "1").getIntValue() != 0;
    }
}

/*  One set of values per process, which every plug-in instance reads and writes, so no instance
    can save a stale copy over another's change. A save writes only what this process changed
    since its last save, over what the file holds then, so neither can another process.

    `lock` guards everything but the instances, and is held through a whole save: a save may run
    on a host's thread as a Settings goes while the message thread reads or sets. Whoever holds
    both takes `lock` first.
*/
class Settings::SharedFile : private juce::Timer
{
public:
    SharedFile()
        : path (Settings::getFolder().getChildFile ("BRELT.settings")),
          // Beside the settings, where every process that shares them finds it, and whence it goes
          // with them.
          lockFile (path.getSiblingFile (path.getFileName() + ".lock"))
    {
    }

    // The last instance to go has just saved, waiting for the lock: what it could not write is
    // given up, with the retry it armed, which would only meet the same lock or lease.
    ~SharedFile() override
    {
        stopTimer();
    }

    juce::String getValue (const char* key, const juce::String& fallback)
    {
        const juce::ScopedLock sl (lock);
        open();
        return values.getValue (key, fallback);
    }

    /** A value other than the one held is a change of this process, written saveDelayMilliseconds
        after the last change. Message thread. */
    void setValue (const char* key, const juce::var& value)
    {
        const auto text = value.toString();
        const juce::ScopedLock sl (lock);
        open();

        if (values.getAllKeys().contains (key) && values[key] == text)
            return;

        values.set (key, text);
        changedKeys.addIfNotAlreadyThere (key);
        startTimer (schedule.afterChange());
    }

    bool getMatchTuningFrequency()
    {
        const juce::ScopedLock sl (lock);
        open();
        return matchesTuning (values);
    }

    juce::File getFile()
    {
        const juce::ScopedLock sl (lock);
        open();
        return file;
    }

    /** Writes the changes now, keeping the values held as they are, as a Settings goes: the last
        of the process waits for another process's lock and for a lease's holder on the file, any
        other tries once. What is not written is tried again later. Any thread. */
    void saveAsInstanceGoes (bool isLast)
    {
        const juce::ScopedLock sl (lock);
        const auto waits = isLast ? Waits { lockWaitMilliseconds, leaseWaitMilliseconds } : Waits { 0, 0 };

        if (save (false, waits) == Saved::failed)
            retryLater();
    }

    /** Tells the listeners of every Settings that the tuning option was set: first's (when given),
        then those of the others. */
    void notifyListeners (Settings* first)
    {
        const auto tell = [] (Settings& settings) { settings.listeners.call ([] (Listener& l) { l.settingsChanged(); }); };

        const juce::ScopedLock sl (lock);
        const juce::ScopedLock instancesSl (instancesLock);

        if (first != nullptr)
            tell (*first);

        for (auto* other : instances)
            if (other != first)
                tell (*other);
    }

    // Every Settings of the process, so that a change of the shared tuning option reaches the
    // listeners of all of them. Instances may come and go on a host's thread.
    juce::CriticalSection instancesLock;
    juce::Array<Settings*> instances;

private:
    // Never waits for another process's lock: the message thread would wait with it.
    void timerCallback() override
    {
        // Under the lock, so that a save failing meanwhile on another thread finds either this
        // try still due or the retry it arms.
        const juce::ScopedLock sl (lock);
        stopTimer();

        const auto matched = matchesTuning (values);
        const auto saved = save (true, { 0, leaseWaitMilliseconds });

        if (saved == Saved::failed)
            retryLater();
        else if (saved == Saved::yes && matchesTuning (values) != matched)
            notifyListeners (nullptr);
    }

    /** After a failed save: a try already due stays as it is, else one is armed after the
        back-off. */
    void retryLater()
    {
        if (! isTimerRunning())
            startTimer (schedule.afterFailedSave());
    }

    /*  Opened on the first use, as JUCE's ApplicationProperties would. A regular file that cannot
        be read now is the user's all the same: it is left as it is and never written, and the
        settings live in memory only, as they do when what is at the path cannot be removed.
    */
    void open()
    {
        if (isOpen)
            return;

        isOpen = true;
        auto found = findSettings (path);
        file = found.isUsable() ? path : juce::File();
        values = std::move (found.values);
    }

    enum class Saved
    {
        yes,
        nothingToSave,  // no changes, or a file that this process never writes
        failed          // changes kept for the next save
    };

    // How long a save waits, in milliseconds, for another process's lock and for a program
    // holding a lease on the file to give it up.
    struct Waits
    {
        int lock, lease;
    };

    /*  Writes the keys changed since the last save over what the file holds now, under the lock
        that makes the saves of all processes take turns. A save that cannot have the lock or read
        the file within its waits writes nothing and keeps the changes for the next. With adopt,
        the values held become those then in the file.
    */
    Saved save (bool adopt, Waits waits)
    {
        const juce::ScopedLock sl (lock);

        if (changedKeys.isEmpty() || file == juce::File())
            return Saved::nothingToSave;

        // Where no lock can be had at all, saves go on without one, as they did before there was
        // one: else they could never be made there.
        const ProcessLock otherProcesses (lockFile, waits.lock);

        if (otherProcesses.getStatus() == ProcessLock::Status::busy)
            return Saved::failed;

        // Only under the lock: else they may be another save's, written but not yet renamed.
        if (otherProcesses.getStatus() == ProcessLock::Status::held)
            removeTemporaryFilesFor (file);

        const auto found = findSettings (file, waits.lease);

        if (! found.isUsable())
            return Saved::failed;

        auto merged = found.values;

        for (const auto& key : changedKeys)
            merged.set (key, values[key]);

        const auto unchanged = found.kind == Found::Kind::settings && merged == found.values;

        if (! unchanged && ! replaceWith (file, compressedBinary (merged)))
            return Saved::failed;

        changedKeys.clear();

        if (adopt)
            values = std::move (merged);

        return Saved::yes;
    }

    const juce::File path;
    const juce::File lockFile;

    juce::CriticalSection lock;
    bool isOpen = false;
    juce::File file;                        // the path once opened, or none: memory only
    juce::StringPairArray values { false }; // case-sensitive keys, as the file's
    juce::StringArray changedKeys;          // changed since the last save, in order of change
    SaveSchedule schedule;                  // when the timer next saves them
};

Settings::Settings()
{
    const juce::ScopedLock lock (sharedFile->instancesLock);
    sharedFile->instances.add (this);
}

Settings::~Settings()
{
    auto isLast = false;

    {
        const juce::ScopedLock lock (sharedFile->instancesLock);
        sharedFile->instances.removeFirstMatchingValue (this);
        isLast = sharedFile->instances.isEmpty();
    }

    // A change made within the last three seconds would otherwise be lost with the plug-in. Only
    // the last waits for another process: a host closing many instances would wait for each.
    sharedFile->saveAsInstanceGoes (isLast);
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

juce::File Settings::getFile()
{
    return sharedFile->getFile();
}

float Settings::getZoomFactor()
{
    // The file may have been edited or damaged: text that is not wholly a number (which JUCE would
    // read as 0) counts as never set, and a zoom outside this range makes an unusable window.
    // Read the same under any C locale: a host may set one with a decimal comma.
    const auto text = sharedFile->getValue (zoomFactorKey, "1.0").trim();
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
    sharedFile->setValue (zoomFactorKey, (double) newZoomFactor);
}

bool Settings::getMatchTuningFrequency()
{
    return sharedFile->getMatchTuningFrequency();
}

void Settings::setMatchTuningFrequency (bool shouldMatch)
{
    sharedFile->setValue (matchTuningFrequencyKey, shouldMatch);

    // The value is shared by every instance, so every instance's listeners must hear of it: a
    // plug-in left out would keep its synth on a detected tuning with the option off.
    sharedFile->notifyListeners (this);
}

juce::File Settings::getRecentDirectory()
{
    const auto path = sharedFile->getValue (recentDirectoryKey, {});

    if (path.isEmpty() || ! juce::File::isAbsolutePath (path))
        return juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    return juce::File (path);
}

void Settings::setRecentDirectory (juce::String path)
{
    sharedFile->setValue (recentDirectoryKey, path);
}

void Settings::addListener (Listener* listener)
{
    listeners.add (listener);
}

void Settings::removeListener (Listener* listener)
{
    listeners.remove (listener);
}
