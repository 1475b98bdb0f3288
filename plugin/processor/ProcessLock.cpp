#include "plugin/processor/ProcessLock.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace
{
/** Makes an empty file where nothing is; true when a file is there now, whoever made it. */
bool makeFile (const juce::File& file)
{
    if (! file.getParentDirectory().createDirectory())
        return false;

    // O_EXCL: whatever appeared meanwhile, a link included, is left as it is and opened as such.
    int descriptor = -1;

    do
        descriptor = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0644);
    while (descriptor < 0 && errno == EINTR);

    if (descriptor < 0)
        return errno == EEXIST;

    ::close (descriptor);
    return true;
}
} // namespace

ProcessLock::ProcessLock (const juce::File& lockFile, int waitMilliseconds)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + waitMilliseconds;
    const auto waited = [deadline] { return juce::Time::getMillisecondCounterHiRes() >= deadline; };

    file = RegularFile::open (lockFile, waited);

    if (file.getStatus() == RegularFile::Status::missing && makeFile (lockFile))
        file = RegularFile::open (lockFile, waited);

    if (file.getStatus() != RegularFile::Status::opened)
    {
        status = file.getStatus() == RegularFile::Status::busy ? Status::busy : Status::unavailable;
        return;
    }

    for (auto lock = file.tryLock(); lock != RegularFile::Lock::taken; lock = file.tryLock())
    {
        if (lock == RegularFile::Lock::unsupported || waited())
        {
            status = lock == RegularFile::Lock::unsupported ? Status::unavailable : Status::busy;
            file = RegularFile();
            return;
        }

        juce::Thread::sleep (RegularFile::pollMilliseconds);
    }

    status = Status::held;
}
