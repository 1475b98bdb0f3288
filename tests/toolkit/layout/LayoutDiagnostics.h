#pragma once

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace tavrel::test
{

/** Captures the layout language's diagnostic lines for its lifetime. The layout code writes them
    with juce::Logger::outputDebugString, which on Linux writes to std::cerr; this swaps the stream's
    buffer and restores it on destruction, so nothing leaks into other tests. Lines that are not
    layout diagnostics (such as JUCE's own debug output) are dropped. One at a time, on the test's
    thread. */
class ScopedLayoutDiagnostics
{
public:
    ScopedLayoutDiagnostics() : previous (std::cerr.rdbuf (captured.rdbuf())) {}
    ~ScopedLayoutDiagnostics() { std::cerr.rdbuf (previous); }

    /** The diagnostic lines written since construction or the last take(), without line breaks;
        clears them. */
    std::vector<std::string> take()
    {
        std::vector<std::string> lines;
        std::istringstream in (captured.str());

        for (std::string line; std::getline (in, line);)
            if (line.rfind ("Section markup (", 0) == 0 || line.rfind ("tavrel::Layout::Section:", 0) == 0)
                lines.push_back (line);

        captured.str ({});
        return lines;
    }

private:
    std::ostringstream captured;
    std::streambuf* previous;

    ScopedLayoutDiagnostics (const ScopedLayoutDiagnostics&) = delete;
    ScopedLayoutDiagnostics& operator= (const ScopedLayoutDiagnostics&) = delete;
};

} // namespace tavrel::test
