#pragma once

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>

namespace brelt::test
{
/** Runs the action on a thread of its own, as a host may make or end a plug-in instance, with what
    whileRunning returns living on that thread meanwhile; true once it has ended within a bound far
    above its real cost. A regression that waits (in an open, say) is then let through by release,
    again and again, for it may wait more than once; one that still does not end (reading a
    device without end) ends the test program rather than hang it. */
inline bool runOnOwnThread (const std::function<void()>& action,
                            const std::function<void()>& release,
                            const std::function<std::shared_ptr<void>()>& whileRunning = [] { return nullptr; })
{
    std::atomic<bool> ended { false };
    std::thread runner ([&]
                        {
                            {
                                const auto condition = whileRunning();
                                action();
                            }

                            ended = true;
                        });

    for (int i = 0; i < 10000 && ! ended; ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));

    const bool prompt = ended;

    for (int i = 0; i < 500 && ! ended; ++i)
    {
        release();
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }

    if (! ended)
    {
        std::fprintf (stderr, "An action on a thread of its own never ended\n");
        std::abort();
    }

    runner.join();
    return prompt;
}
} // namespace brelt::test
