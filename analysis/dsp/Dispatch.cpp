#include "analysis/dsp/Dispatch.h"

#include "analysis/dsp/OpBodies.h"

#include <atomic>
#include <cpuid.h>

namespace
{
// One complete table per level. Levels 3 to 5 share the SSE2 bodies (SSE3 and SSE4.2 add nothing
// these operations need) and differ only in their FFT class. Where a level has no body of its
// own, it uses the plain one: at every level that is vecFree, vecZero, vecMean, vecStdDev, vecDiv,
// vecAbs, vecExp, vecSqrt, vecLogFloor, the thresholds, the Perm packing, permMul, permMulAdd,
// permConj, vecSinCos and the size helpers; at level 6 also vecMaxIndex, vecMinIndex and permPhase
// come from levels 3 to 5.
constexpr TvlfDispatchTable makeTable (int level,
                                       float* (*alloc) (int),
                                       void (*maxIndex) (const float*, float*, int*, int),
                                       void (*minIndex) (const float*, float*, int*, int),
                                       void (*rms) (const float*, float*, int),
                                       void (*maxEvery) (float*, const float*, int),
                                       void (*add) (float*, const float*, int),
                                       void (*addConst) (float*, float, int),
                                       void (*sub) (float*, const float*, int),
                                       void (*mul) (float*, const float*, int),
                                       void (*mulConst) (float*, float, int),
                                       void (*mulAdd) (float*, const float*, const float*, int),
                                       void (*dot) (const float*, const float*, float*, int),
                                       void (*pAdd) (float*, const float*, int),
                                       void (*phase) (float*, const float*, int),
                                       void (*magnitude) (float*, const float*, int),
                                       void (*wrapPhase) (float*, const float*, int),
                                       int (*create) (CtvlfFFT_If*&, int, int, int))
{
    return TvlfDispatchTable {
        level,
        alloc,
        tvlfPlain::vecFree,
        tvlfPlain::vecZero,
        maxIndex,
        minIndex,
        tvlfPlain::vecMean,
        tvlfPlain::vecStdDev,
        rms,
        maxEvery,
        add,
        addConst,
        sub,
        mul,
        mulConst,
        tvlfPlain::vecDiv,
        mulAdd,
        tvlfPlain::vecAbs,
        tvlfPlain::vecExp,
        tvlfPlain::vecSqrt,
        tvlfPlain::vecLogFloor,
        dot,
        tvlfPlain::vecThresholdBelow,
        tvlfPlain::vecThresholdAbove,
        tvlfPlain::permFromSplit,
        tvlfPlain::permToSplit,
        pAdd,
        tvlfPlain::permMul,
        tvlfPlain::noOperation,
        phase,
        tvlfPlain::permMulAdd,
        magnitude,
        tvlfPlain::permConj,
        wrapPhase,
        tvlfPlain::vecSinCos,
        tvlfPlain::sizeTwice,
        tvlfPlain::sizeTwicePlusOne,
        create,
        fftDestroyAny,
    };
}

constexpr TvlfDispatchTable plainTable = makeTable (tvlfLevelGeneric, tvlfPlain::vecAlloc,
    tvlfPlain::vecMaxIndex, tvlfPlain::vecMinIndex, tvlfPlain::vecRms, tvlfPlain::vecMaxEvery,
    tvlfPlain::vecAdd, tvlfPlain::vecAddConst, tvlfPlain::vecSub, tvlfPlain::vecMul,
    tvlfPlain::vecMulConst, tvlfPlain::vecMulAdd, tvlfPlain::vecDot, tvlfPlain::permAdd,
    tvlfPlain::permPhase, tvlfPlain::permMagnitude, tvlfPlain::vecWrapPhase, fftCreateGen);

constexpr TvlfDispatchTable makeSseTable (int level, int (*create) (CtvlfFFT_If*&, int, int, int))
{
    return makeTable (level, tvlfSse::vecAlloc, tvlfSse::vecMaxIndex, tvlfSse::vecMinIndex,
                      tvlfSse::vecRms, tvlfSse::vecMaxEvery, tvlfSse::vecAdd, tvlfSse::vecAddConst,
                      tvlfSse::vecSub, tvlfSse::vecMul, tvlfSse::vecMulConst, tvlfSse::vecMulAdd,
                      tvlfSse::vecDot, tvlfSse::permAdd, tvlfSse::permPhase, tvlfSse::permMagnitude,
                      tvlfSse::vecWrapPhase, create);
}

constexpr TvlfDispatchTable sse2Table = makeSseTable (tvlfLevelSSE2, fftCreateSSE2);
constexpr TvlfDispatchTable sse3Table = makeSseTable (tvlfLevelSSE3, fftCreateSSE3);
constexpr TvlfDispatchTable sse42Table = makeSseTable (tvlfLevelSSE42, fftCreateSSE4);

constexpr TvlfDispatchTable avxTable = makeTable (tvlfLevelAVX, tvlfAvx::vecAlloc,
    tvlfSse::vecMaxIndex, tvlfSse::vecMinIndex, tvlfAvx::vecRms, tvlfAvx::vecMaxEvery,
    tvlfAvx::vecAdd, tvlfAvx::vecAddConst, tvlfAvx::vecSub, tvlfAvx::vecMul,
    tvlfAvx::vecMulConst, tvlfAvx::vecMulAdd, tvlfAvx::vecDot, tvlfAvx::permAdd,
    tvlfSse::permPhase, tvlfAvx::permMagnitude, tvlfAvx::vecWrapPhase, fftCreateAVX);

// Constant-initialised, so the table is complete before any static initialiser runs.
std::atomic<const TvlfDispatchTable*> activeTable { &plainTable };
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

const TvlfDispatchTable& tvlfDispatch() noexcept
{
    return *activeTable.load (std::memory_order_acquire);
}

const TvlfDispatchTable& tvlfDispatchForLevel (int level) noexcept
{
    switch (level)
    {
        case tvlfLevelSSE2:  return sse2Table;
        case tvlfLevelSSE3:  return sse3Table;
        case tvlfLevelSSE42: return sse42Table;
        case tvlfLevelAVX:   return avxTable;
        default:             return plainTable;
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
