#pragma once

#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <juce_core/juce_core.h>

namespace brelt::test
{
/** A named pipe with no writer: opening it for reading blocks until a writer comes, so a file
    analysis on it is certainly in work, however fast the machine, and stuck in a call that no exit
    request can reach. Released, it reads as an empty file. */
class StalledFile
{
public:
    explicit StalledFile (const juce::File& fileToUse) : file (fileToUse)
    {
        made = mkfifo (file.getFullPathName().toRawUTF8(), 0600) == 0;
    }

    ~StalledFile()      { release(); }

    /** Lets a reader blocked in opening the pipe through. */
    void release()
    {
        for (int attempt = 0; made && attempt < 50; ++attempt)
        {
            const auto fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);

            if (fd >= 0)
            {
                ::close (fd);
                return;
            }

            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
    }

    const juce::File file;
    bool made = false;

    JUCE_DECLARE_NON_COPYABLE (StalledFile)
};
} // namespace brelt::test
