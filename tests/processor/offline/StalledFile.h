#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <juce_core/juce_core.h>

namespace brelt::test
{
/** An empty regular file that this process holds a lease on, as a file server may: opening it
    would block until the lease is let go, so a file analysis on it waits to open it, and is in
    work, however fast the machine, until it is released or the analysis is asked to stop.
    Released, it reads as an empty file. (The kernel takes the lease back by itself after
    /proc/sys/fs/lease-break-time, 45 s by default.) */
class StalledFile
{
public:
    explicit StalledFile (const juce::File& fileToUse) : file (fileToUse)
    {
        // A write lease needs the file to be open nowhere else.
        if (! file.create())
            return;

        descriptor = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);

        // The holder would be sent SIGIO, which ends a process, when an open asks for the lease;
        // with no owner nobody is told.
        made = descriptor >= 0
            && ::fcntl (descriptor, F_SETLEASE, F_WRLCK) == 0
            && ::fcntl (descriptor, F_SETOWN, 0) == 0;
    }

    ~StalledFile()      { release(); }

    /** Whether something waits to open the file: the kernel is then breaking the lease (it
        reports the type it will break it to). */
    bool isAwaited() const
    {
        return descriptor >= 0 && ::fcntl (descriptor, F_GETLEASE) != F_WRLCK;
    }

    /** Lets the lease go: an analysis waiting for the file opens it. */
    void release()
    {
        if (descriptor >= 0)
            ::close (descriptor);

        descriptor = -1;
    }

    const juce::File file;
    bool made = false;

private:
    int descriptor = -1;

    JUCE_DECLARE_NON_COPYABLE (StalledFile)
};
} // namespace brelt::test
