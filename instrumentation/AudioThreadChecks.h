#pragma once

// Counting versions of the C allocator, pthread_mutex_lock and sched_yield for the executables that link
// this object library (built only without sanitizers, which replace them too). Only the threads
// that ask are counted, so the test's own work elsewhere does not show.

namespace brelt::test
{
/** Counts the calling thread's allocations and contended locks while it lives. */
class ScopedAudioThreadChecks
{
public:
    ScopedAudioThreadChecks();
    ~ScopedAudioThreadChecks();

    ScopedAudioThreadChecks (const ScopedAudioThreadChecks&) = delete;
    ScopedAudioThreadChecks& operator= (const ScopedAudioThreadChecks&) = delete;
};

/** Every malloc, calloc, realloc, aligned_alloc and posix_memalign on a counted thread (operator
    new included), since the last reset. */
long getAllocationCount() noexcept;

/** Every pthread_mutex_lock on a counted thread that found the mutex held by another thread,
    since the last reset: the times that thread would have waited. */
long getContendedLockCount() noexcept;

/** Every sched_yield on a counted thread since the last reset: a juce::SpinLock that its owner
    held for longer than a short spin. */
long getYieldCount() noexcept;

void resetAudioThreadCounts() noexcept;
} // namespace brelt::test
