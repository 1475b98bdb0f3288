#pragma once

#include "plugin/processor/RegularFile.h"

/**
    An exclusive lock between processes, on a lock file that each of them names alike. It is an
    advisory lock on the open file (flock), so it goes with this object, or with its process
    however that ends, and two objects of one process exclude each other as two processes do.

    Nothing at the path holds the taker beyond its wait: the file is opened for reading only, as
    RegularFile opens it, so a program holding a lease on it is asked to give it up and waited for,
    polling; the lock of another process is polled for in the same way. A missing file is made,
    its folder too.

    held         the lock is this object's until it goes.
    busy         another process held the lock, or another program a lease on the file, through the
                 whole wait: a condition that passes.
    unavailable  no lock could be had there at all: something other than a regular file at the
                 path, no permission, a folder where none can be made, a file system that cannot
                 lock a file opened for reading (NFS takes such a lock as a record lock, which needs
                 writing), or no descriptor or memory left. The caller decides whether to go on
                 without it.

    One thread at a time; the constructor returns within the wait and a poll.
*/
class ProcessLock
{
public:
    enum class Status
    {
        held,
        busy,
        unavailable
    };

    /** Takes the lock, waiting up to waitMilliseconds for another holder to let go; with 0, tries
        once without waiting. */
    ProcessLock (const juce::File& lockFile, int waitMilliseconds);

    Status getStatus() const noexcept   { return status; }

private:
    RegularFile file;
    Status status = Status::unavailable;

    JUCE_DECLARE_NON_COPYABLE (ProcessLock)
};
