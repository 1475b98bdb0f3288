#pragma once

#include <sys/fsuid.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include <juce_core/juce_core.h>

namespace brelt::test
{
/** Things at a file's path that are not regular files, as a user or another program may leave
    them where a file is looked for. Each returns whether it was made. */

/** A named pipe with no writer: opening it to read, without asking not to wait, waits for one. */
inline bool makePipe (const juce::File& file)
{
    return ::mkfifo (file.getFullPathName().toRawUTF8(), 0600) == 0;
}

/** Lets a reader waiting in opening the pipe through (it then reads the pipe as empty). */
inline void releasePipeReader (const juce::File& file)
{
    const auto descriptor = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);

    if (descriptor >= 0)
        ::close (descriptor);
}

/** A Unix-domain socket, bound and closed: the socket file stays. */
inline bool makeSocket (const juce::File& file)
{
    const auto path = file.getFullPathName().toStdString();
    sockaddr_un address {};

    if (path.size() >= sizeof (address.sun_path))
        return false;

    address.sun_family = AF_UNIX;
    std::memcpy (address.sun_path, path.c_str(), path.size() + 1);

    const auto descriptor = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);

    if (descriptor < 0)
        return false;

    const auto bound = ::bind (descriptor, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) == 0;
    ::close (descriptor);
    return bound;
}

/** A symbolic link at the file's path to the target (which may be a device such as /dev/zero). */
inline bool makeLink (const juce::File& file, const char* target)
{
    return ::symlink (target, file.getFullPathName().toRawUTF8()) == 0;
}

/** While it lives, the calling thread, and every thread it starts meanwhile, opens files as an
    ordinary user would, so that a file without read permission cannot be opened even by root,
    who may open any file. (Under root it sets the thread's file-system user to "nobody", which
    also drops root's right to ignore file permissions; otherwise the user is ordinary already.) */
class ScopedOrdinaryFileUser
{
public:
    ScopedOrdinaryFileUser()
    {
        if (::geteuid() == 0)
        {
            previous = ::setfsuid (nobody);
            changed = true;
        }
    }

    ~ScopedOrdinaryFileUser()
    {
        if (changed)
            ::setfsuid ((uid_t) previous);
    }

    ScopedOrdinaryFileUser (const ScopedOrdinaryFileUser&) = delete;
    ScopedOrdinaryFileUser& operator= (const ScopedOrdinaryFileUser&) = delete;

private:
    static constexpr uid_t nobody = 65534;
    int previous = 0;
    bool changed = false;
};

/** A file with the bytes given that its user may not read. */
inline bool makeUnreadable (const juce::File& file, const void* data, size_t numBytes)
{
    return file.replaceWithData (data, numBytes) && ::chmod (file.getFullPathName().toRawUTF8(), 0) == 0;
}
} // namespace brelt::test
