#pragma once

#include <chrono>

// Bounded waits for what another thread or process does in its own time. No JUCE, so that test
// code without it can use them too.

namespace brelt::test
{
/** A moment some time from now: the bound of a loop that goes on until another thread has made
    progress of its own. Any thread. */
class Deadline
{
public:
    explicit Deadline (int milliseconds)
        : end (std::chrono::steady_clock::now() + std::chrono::milliseconds (milliseconds))
    {
    }

    bool hasPassed() const noexcept     { return std::chrono::steady_clock::now() >= end; }

private:
    std::chrono::steady_clock::time_point end;
};

/** Calls meanwhile until the predicate holds or the time runs out; returns the predicate's last
    value, asked once more at the end. */
template <typename Predicate, typename Meanwhile>
bool pollUntil (Predicate&& predicate, int timeoutMilliseconds, Meanwhile&& meanwhile)
{
    const Deadline deadline (timeoutMilliseconds);

    while (! predicate())
    {
        if (deadline.hasPassed())
            return predicate();

        meanwhile();
    }

    return true;
}
} // namespace brelt::test
