#include "analysis/dsp/Dispatch.h"

#include "analysis/dsp/LevelKernels.h"
#include "analysis/dsp/LevelTables.h"

#include <atomic>
#include <climits>
#include <cpuid.h>
#include <new>

namespace
{
// Constant-initialised, so the table is complete before any static initialiser runs.
std::atomic<const TvlfDispatchTable*> activeTable { &tvlfPlainTable };
std::atomic<int> levelLimit { -1 };

unsigned long long readXcr0() noexcept
{
    // XGETBV with ECX = 0; only called once CPUID has reported OSXSAVE, so it cannot fault.
    unsigned int eax = 0, edx = 0;
    __asm__ volatile ("xgetbv" : "=a" (eax), "=d" (edx) : "c" (0));
    return ((unsigned long long) edx << 32) | eax;
}

int detectBestLevel() noexcept
{
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;

    if (__get_cpuid (1, &eax, &ebx, &ecx, &edx) == 0)
        return tvlfLevelGeneric;

    const bool sse2 = (edx & (1u << 26)) != 0;
    const bool sse3 = (ecx & (1u << 0)) != 0;
    const bool sse42 = (ecx & (1u << 20)) != 0;
    const bool osxsave = (ecx & (1u << 27)) != 0;
    const bool avx = (ecx & (1u << 28)) != 0;

    // AVX needs the operating system to save the YMM state as well as the processor to have it.
    if (avx && osxsave && (readXcr0() & 6u) == 6u)
        return tvlfLevelAVX;

    if (sse42)
        return tvlfLevelSSE42;

    if (sse3)
        return tvlfLevelSSE3;

    if (sse2)
        return tvlfLevelSSE2;

    return tvlfLevelGeneric;
}

int levelForCap (int best, int cap) noexcept
{
    if (best >= tvlfLevelAVX && cap > 5)
        return tvlfLevelAVX;

    if (best >= tvlfLevelSSE42 && cap > 4)
        return tvlfLevelSSE42;

    if (best >= tvlfLevelSSE3 && cap > 3)
        return tvlfLevelSSE3;

    if (best >= tvlfLevelSSE2 && cap > 2)
        return tvlfLevelSSE2;

    return tvlfLevelGeneric;
}
} // namespace

int tvlfFloatBytes (int n)
{
    if (n < 0 || n > INT_MAX / (int) sizeof (float))
        throw std::bad_alloc();

    return n * (int) sizeof (float);
}

const TvlfDispatchTable& tvlfDispatch() noexcept
{
    return *activeTable.load (std::memory_order_acquire);
}

const TvlfDispatchTable& tvlfDispatchForLevel (int level) noexcept
{
    switch (level)
    {
        case tvlfLevelSSE2:  return tvlfSse2Table;
        case tvlfLevelSSE3:  return tvlfSse3Table;
        case tvlfLevelSSE42: return tvlfSse42Table;
        case tvlfLevelAVX:   return tvlfAvxTable;
        default:             return tvlfPlainTable;
    }
}

const TvlfLevelKernels& tvlfKernelsForLevel (int level) noexcept
{
    switch (level)
    {
        case tvlfLevelSSE2:  return tvlfSse2Kernels;
        case tvlfLevelSSE3:  return tvlfSse3Kernels;
        case tvlfLevelSSE42: return tvlfSse42Kernels;
        case tvlfLevelAVX:   return tvlfAvxKernels;
        default:             return tvlfPlainKernels;
    }
}

int tvlfGetBestCpuLevel() noexcept
{
    static const int best = detectBestLevel();
    return best;
}

void tvlfSetCpuLevel (int maxLevel) noexcept
{
    int cap = maxLevel < 0 ? 6 : maxLevel;
    const int limit = levelLimit.load (std::memory_order_acquire);

    if (limit >= 0 && limit < cap)
        cap = limit;

    const TvlfDispatchTable* wanted = &tvlfDispatchForLevel (levelForCap (tvlfGetBestCpuLevel(), cap));

    // One store swaps every slot at once; concurrent callers for the same processor store the same
    // table, and a caller running an operation meanwhile keeps the complete table it loaded.
    if (activeTable.load (std::memory_order_acquire) != wanted)
        activeTable.store (wanted, std::memory_order_release);
}

namespace
{
// The table is usable at level 0 from the start; the best level takes over as the library loads.
[[maybe_unused]] const bool bestLevelSelectedAtLoad = []
{
    tvlfSetCpuLevel (-1);
    return true;
}();
} // namespace

int tvlfGetCpuLevel() noexcept
{
    return tvlfDispatch().level;
}

void tvlfSetCpuLevelLimit (int limit) noexcept
{
    levelLimit.store (limit < 0 ? -1 : limit, std::memory_order_release);
    tvlfSetCpuLevel (-1);
}

int tvlfGetCpuLevelLimit() noexcept
{
    return levelLimit.load (std::memory_order_acquire);
}

TvlfScopedCpuLevel::TvlfScopedCpuLevel (int level) noexcept
    : previousLimit (tvlfGetCpuLevelLimit())
{
    tvlfSetCpuLevelLimit (level < 0 ? 0 : level);
}

TvlfScopedCpuLevel::~TvlfScopedCpuLevel()
{
    tvlfSetCpuLevelLimit (previousLimit);
}
