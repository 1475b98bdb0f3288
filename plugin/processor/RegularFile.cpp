/*
 * Opens a path for reading only when it is a regular file, without letting the open wait. The kind
 * is checked with stat before the open and with fstat after it. The open uses O_NONBLOCK, which is
 * cleared once the descriptor is known to be a regular file. Errors become Status values. Reads
 * use pread at an explicit position, locks use a non-blocking flock, and moves hand over the
 * descriptor.
 */
#include "plugin/processor/RegularFile.h"

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
RegularFile::Status statusOfError (int error)
{
    switch (error)
    {
        case ENOENT:
        // A path component that is not a folder counts as nothing being there.
        case ENOTDIR:       return RegularFile::Status::missing;
        case EACCES:
        case EPERM:         return RegularFile::Status::noPermission;
        case EISDIR:        return RegularFile::Status::folder;
        // The O_NONBLOCK open reports a held lease this way.
        case EWOULDBLOCK:   return RegularFile::Status::busy;
        default:            return RegularFile::Status::failed;
    }
}

RegularFile::Status statusOfKind (mode_t mode)
{
    if (S_ISREG (mode))
        return RegularFile::Status::opened;

    return S_ISDIR (mode) ? RegularFile::Status::folder : RegularFile::Status::notAFile;
}
} // namespace

RegularFile::RegularFile (int descriptorToUse, Status statusToUse, juce::int64 sizeToUse) noexcept
    : descriptor (descriptorToUse), status (statusToUse), size (sizeToUse)
{
}

RegularFile::~RegularFile()
{
    if (descriptor >= 0)
        ::close (descriptor);
}

// The source is left with -1, so only one object ever closes the descriptor.
RegularFile::RegularFile (RegularFile&& other) noexcept
    : descriptor (std::exchange (other.descriptor, -1)),
      status (other.status),
      size (std::exchange (other.size, 0))
{
}

RegularFile& RegularFile::operator= (RegularFile&& other) noexcept
{
    // Without this check, a self-move would close its own descriptor.
    if (this != &other)
    {
        if (descriptor >= 0)
            ::close (descriptor);

        descriptor = std::exchange (other.descriptor, -1);
        status = other.status;
        size = std::exchange (other.size, 0);
    }

    return *this;
}

RegularFile RegularFile::open (const juce::File& file)
{
    const auto* path = file.getFullPathName().toRawUTF8();
    struct stat info {};

    // What is at the path decides whether it is opened at all: opening a device can do things.
    if (::stat (path, &info) != 0)
        return { -1, statusOfError (errno), 0 };

    if (const auto kind = statusOfKind (info.st_mode); kind != Status::opened)
        return { -1, kind, 0 };

    // Without O_NONBLOCK, a lease would hold this call until its holder lets go, and a pipe
    // swapped in since the check until a writer comes.
    int descriptor = -1;

    // An open interrupted by a signal is tried again.
    do
        descriptor = ::open (path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    while (descriptor < 0 && errno == EINTR);

    if (descriptor < 0)
        return { -1, statusOfError (errno), 0 };

    // Once it is wrapped, any return below closes the descriptor through the destructor.
    RegularFile opened (descriptor, Status::opened, 0);

    if (::fstat (descriptor, &info) != 0)
        return { -1, Status::failed, 0 };

    // This catches something else swapped in between the stat and the open.
    if (const auto kind = statusOfKind (info.st_mode); kind != Status::opened)
        return { -1, kind, 0 };

    // Reads of a regular file may block as any disk read does; a file system that honoured the
    // flag would answer them with "try again" instead.
    ::fcntl (descriptor, F_SETFL, ::fcntl (descriptor, F_GETFL) & ~O_NONBLOCK);

    // The size is fixed at this moment and is not updated if the file grows.
    opened.size = (juce::int64) info.st_size;
    return opened;
}

RegularFile RegularFile::open (const juce::File& file, const std::function<bool()>& shouldStop)
{
    auto opened = open (file);

    // shouldStop is asked before each sleep, so a stop answers busy. Each retry costs at least
    // pollMilliseconds (10).
    while (opened.status == Status::busy && ! shouldStop())
    {
        juce::Thread::sleep (pollMilliseconds);
        opened = open (file);
    }

    return opened;
}

int RegularFile::read (juce::int64 position, void* destination, int numBytes) const
{
    // A negative numBytes is clamped to 0, so pread reads nothing and 0 is returned.
    if (descriptor < 0 || position < 0)
        return -1;

    ssize_t got = 0;

    do
        got = ::pread (descriptor, destination, (size_t) juce::jmax (0, numBytes), (off_t) position);
    while (got < 0 && errno == EINTR);

    return (int) got;
}

RegularFile::Lock RegularFile::tryLock() const
{
    if (descriptor < 0)
        return Lock::unsupported;

    int result = 0;

    do
        result = ::flock (descriptor, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);

    if (result == 0)
        return Lock::taken;

    // Only EWOULDBLOCK means another holder; any other error is unsupported.
    return errno == EWOULDBLOCK ? Lock::busy : Lock::unsupported;
}
