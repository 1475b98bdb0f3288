// The engine's process runs on the audio thread: it must not allocate. This executable replaces
// the global allocation functions and the aligned allocation behind tvlfAllocate, so it counts
// every allocation made while counting is on.

#include "analysis/engine/pROSiLIf.h"
#include "EngineTestSignals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <new>

namespace
{
    // counting switches noteAllocation on and off; allocations holds the number counted since the
    // last CountAllocations began. Both are atomic, so increments from any thread are counted
    // without a data race.
    std::atomic<bool> counting { false };
    std::atomic<int> allocations { 0 };

    void noteAllocation()
    {
        if (counting.load())
            ++allocations;
    }

    // Counts the request, then mallocs at least one byte so a zero-size request still gets its own
    // non-null pointer; failure throws bad_alloc, as the throwing operator new must.
    void* allocateOrThrow (std::size_t size)
    {
        noteAllocation();

        if (void* p = std::malloc (size == 0 ? 1 : size))
            return p;

        throw std::bad_alloc();
    }

    // Scope guard: construction zeroes the count and starts counting, destruction stops it, so a
    // count read after the scope covers only the allocations made inside it.
    struct CountAllocations
    {
        CountAllocations()      { allocations = 0; counting = true; }
        ~CountAllocations()     { counting = false; }
    };
}

void* operator new (std::size_t size)                                   { return allocateOrThrow (size); }
void* operator new[] (std::size_t size)                                 { return allocateOrThrow (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept   { noteAllocation(); return std::malloc (size == 0 ? 1 : size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { noteAllocation(); return std::malloc (size == 0 ? 1 : size); }
// Every replaced delete frees with std::free, which matches both the malloc-based news and
// aligned_alloc.
void operator delete (void* p) noexcept                                 { std::free (p); }
void operator delete[] (void* p) noexcept                               { std::free (p); }
void operator delete (void* p, std::size_t) noexcept                    { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept                  { std::free (p); }

// tvlfAllocate takes its storage from posix_memalign.
extern "C" int posix_memalign (void** result, std::size_t alignment, std::size_t size)
{
    noteAllocation();
    // aligned_alloc needs a size that is a whole multiple of the alignment: size 100 with
    // alignment 64 rounds to 128, and size 0 takes one alignment unit.
    const std::size_t rounded = (size + alignment - 1) / alignment * alignment;
    void* p = std::aligned_alloc (alignment, rounded == 0 ? alignment : rounded);

    // posix_memalign reports failure through its return value and leaves *result untouched.
    if (p == nullptr)
        return ENOMEM;

    *result = p;
    return 0;
}

TEST (EngineRealtime, CountingSeesEngineAllocations)
{
    pROSiLIf* engine = nullptr;
    {
        CountAllocations scope;
        // create must allocate, which proves the hooks see engine allocations; without this the
        // zero count below could pass because nothing was counted at all.
        ASSERT_EQ (pROSiLIf::create (engine, 44100.0f, 2), 0);
    }
    EXPECT_GT (allocations.load(), 0);

    {
        pROSiLResultIf holder;
        CountAllocations scope;
        engine->getResult (holder, 1);
        EXPECT_GT (allocations.load(), 0);
    }

    pROSiLIf::destroy (engine);
}

TEST (EngineRealtime, ProcessDoesNotAllocate)
{
    for (float sampleRate : { 44100.0f, 48000.0f, 96000.0f })
    {
        SCOPED_TRACE (sampleRate);
        pROSiLIf* engine = nullptr;
        ASSERT_EQ (pROSiLIf::create (engine, sampleRate, 2), 0);

        auto tone = EngineTestSignals::makeChord ({ 261.63, 329.63, 392.0 }, sampleRate, 3.0, 0.2f, 6);
        std::vector<std::vector<float>> audio { tone, tone };
        // One NaN sample in the left channel, so the non-finite input path also runs while
        // allocations are counted.
        audio[0][1000] = std::numeric_limits<float>::quiet_NaN();

        const int total = (int) tone.size();

        {
            CountAllocations scope;

            // Each block size is tried, including a single sample, followed by an empty call;
            // start moves seven blocks at a time, so the loop samples the signal at spread
            // positions instead of covering every block.
            for (int blockSize : { 16384, 512, 1, 4096 })
            {
                for (int start = 0; start + blockSize <= total; start += blockSize * 7)
                {
                    float* channels[] = { audio[0].data() + start, audio[1].data() + start };
                    engine->process (channels, blockSize);
                    engine->process (channels, 0);
                }
            }

            // reset and the processing that follows it must stay allocation-free as well.
            engine->reset();
            float* channels[] = { audio[0].data(), audio[1].data() };
            engine->process (channels, 16384);
        }

        EXPECT_EQ (allocations.load(), 0);
        pROSiLIf::destroy (engine);
    }
}
