#pragma once

#include <functional>

#include <juce_core/juce_core.h>

/**
    A file opened for reading only if, after following symbolic links, it is a regular file, and
    opened so that nothing at its path can make the opening wait: a named pipe would wait for a
    writer, a device may never end, and a regular file another program holds a lease on waits until
    that program lets go. The kind is checked before the open (so no pipe or device is ever opened)
    and again on the descriptor opened (so a file swapped in between does not count).

    The size is the one the file had when it was opened; reads never go beyond what read asks for.
    A file deleted while open stays readable through it.

    Move-only; closes its descriptor when it goes. One thread at a time.
*/
class RegularFile
{
public:
    enum class Status
    {
        opened,
        missing,            // nothing at the path (or a link to nothing)
        folder,             // a folder
        notAFile,           // a named pipe, a device or a socket
        noPermission,       // the user may not read it (or may not look into a folder on its path)
        busy,               // another program holds a lease on it: opening it would wait
        failed              // any other reason (a loop of links, too long a name, no descriptors left)
    };

    /** Opens the file at once, or says why not. */
    static RegularFile open (const juce::File& file);

    /** As open, but while the file is busy tries again every pollMilliseconds until it opens or
        shouldStop says yes (then busy): waiting like a blocking open, yet stoppable. */
    static RegularFile open (const juce::File& file, const std::function<bool()>& shouldStop);

    static constexpr int pollMilliseconds = 10;

    RegularFile() = default;
    ~RegularFile();

    RegularFile (RegularFile&& other) noexcept;
    RegularFile& operator= (RegularFile&& other) noexcept;

    bool isOpen() const noexcept                { return descriptor >= 0; }
    Status getStatus() const noexcept           { return status; }

    /** The size in bytes when it was opened; 0 when not open. */
    juce::int64 getSize() const noexcept        { return size; }

    /** Reads up to numBytes from the position; the number read (0 at the file's present end),
        or -1 on a read error or when not open. */
    int read (juce::int64 position, void* destination, int numBytes) const;

    enum class Lock
    {
        taken,
        busy,               // another open file holds it
        unsupported         // not open, or a file system that cannot lock it for a reader
    };

    /** Tries once to take an exclusive advisory lock between processes on the open file (flock),
        which is held until the file is closed. */
    Lock tryLock() const;

private:
    RegularFile (int descriptor, Status status, juce::int64 size) noexcept;

    int descriptor = -1;
    Status status = Status::failed;
    juce::int64 size = 0;

    JUCE_DECLARE_NON_COPYABLE (RegularFile)
};
