/*
 * Replaces the C allocator functions, pthread_mutex_lock and sched_yield for the whole process,
 * forwarding each to the C library or kernel. A call also bumps a process-wide atomic counter if
 * the calling thread holds a live ScopedAudioThreadChecks. The flag is thread_local, so only
 * flagged threads add to the counts, while the getters and resetAudioThreadCounts see all of them.
 */
#include "instrumentation/AudioThreadChecks.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <dlfcn.h>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

// glibc's own entry points let the replacements reach the real allocator without calling
// themselves.
extern "C"
{
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void* __libc_memalign (size_t, size_t);
}

namespace
{
thread_local bool countingThisThread = false;
std::atomic<long> allocationCount { 0 };
std::atomic<long> contendedLockCount { 0 };
std::atomic<long> yieldCount { 0 };

void noteAllocation() noexcept
{
    if (countingThisThread)
        allocationCount.fetch_add (1, std::memory_order_relaxed);
}

using MutexLockFunction = int (*) (pthread_mutex_t*);

MutexLockFunction getRealMutexLock() noexcept
{
    // RTLD_NEXT finds the pthread_mutex_lock that this definition hides, and the static looks it
    // up only once.
    static MutexLockFunction real = reinterpret_cast<MutexLockFunction> (::dlsym (RTLD_NEXT, "pthread_mutex_lock"));
    return real;
}
} // namespace

namespace brelt::test
{
ScopedAudioThreadChecks::ScopedAudioThreadChecks()     { countingThisThread = true; }
ScopedAudioThreadChecks::~ScopedAudioThreadChecks()    { countingThisThread = false; }

long getAllocationCount() noexcept          { return allocationCount.load(); }
long getContendedLockCount() noexcept       { return contendedLockCount.load(); }
long getYieldCount() noexcept               { return yieldCount.load(); }

void resetAudioThreadCounts() noexcept
{
    allocationCount = 0;
    contendedLockCount = 0;
    yieldCount = 0;
}
} // namespace brelt::test

extern "C"
{
void* malloc (size_t size)
{
    noteAllocation();
    return __libc_malloc (size);
}

void* calloc (size_t count, size_t size)
{
    noteAllocation();
    return __libc_calloc (count, size);
}

void* realloc (void* pointer, size_t size)
{
    noteAllocation();
    return __libc_realloc (pointer, size);
}

void* aligned_alloc (size_t alignment, size_t size)
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** result, size_t alignment, size_t size)
{
    noteAllocation();
    *result = __libc_memalign (alignment, size);
    // A null block maps to ENOMEM, as posix_memalign reports failure.
    return *result != nullptr ? 0 : ENOMEM;
}

int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    // A lock that is free costs nothing worth noting; one that another thread holds means the
    // audio thread would wait.
    if (countingThisThread && pthread_mutex_trylock (mutex) != 0)
        contendedLockCount.fetch_add (1, std::memory_order_relaxed);
    else if (countingThisThread)
        return 0;

    // Reached on uncounted threads and after a failed try; a successful try has already taken the
    // mutex.
    return getRealMutexLock() (mutex);
}

int sched_yield() noexcept
{
    if (countingThisThread)
        yieldCount.fetch_add (1, std::memory_order_relaxed);

    // Goes straight to the kernel, since a library sched_yield would resolve to this function.
    return (int) ::syscall (SYS_sched_yield);
}
}
