// The helpers that the processor calls on the audio thread must allocate little or nothing.
// This file replaces the global allocation functions of the test executable to count calls.

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/music_theory/TestSupport.h"

namespace
{
    std::atomic<long> numAllocations { 0 };
}

void* operator new (std::size_t size)
{
    numAllocations.fetch_add (1, std::memory_order_relaxed);

    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

// GCC 12 sees the malloc behind this replaced operator new and the free behind the delete below
// as a mismatched pair once both are inlined into a caller; they are the matching pair here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete (void* p) noexcept                 { std::free (p); }
void operator delete (void* p, std::size_t) noexcept    { std::free (p); }
#pragma GCC diagnostic pop

namespace tavrel::MusicTheory
{
namespace
{

/** The number of allocations made while calling function. */
template <typename Function>
long countAllocations (Function&& function)
{
    const auto before = numAllocations.load();
    function();
    return numAllocations.load() - before;
}

TEST (KeyHelperAllocations, AudioThreadHelpersAllocateAtMostTheirResult)
{
    // The counter is live: a list of 49 pitches cannot come for free.
    ASSERT_GE (countAllocations ([] { (void) getKeyPitches (parseKeyText ("C:maj")); }), 1);

    const std::vector<std::string> texts { "C:maj", "Db:min", "D:maj", "Eb:min", "E:maj", "F:min",
                                           "Gb:maj", "G:min", "Ab:maj", "A:min", "Bb:maj", "B:min" };

    for (const auto& text : texts)
    {
        // The key's own copy of its scale is the one allocation.
        EXPECT_LE (countAllocations ([&text] { (void) parseKeyText (text); }), 1) << text;

        const auto key = parseKeyText (text);
        KeyPitchClasses pitchClasses;

        EXPECT_EQ (countAllocations ([&] { (void) fillKeyPitchClasses (key, pitchClasses); }), 0) << text;
        EXPECT_LE (countAllocations ([&] { (void) getKeyPitchClasses (key); }), 1) << text;

        for (int midi = 0; midi < 128; ++midi)
        {
            EXPECT_EQ (countAllocations ([&] { (void) findChordTypeForPitchInKey (pitchFromMidiNoteNumber (midi), key); }), 0);

            // The chord's copy of its type's intervals is the one allocation.
            EXPECT_LE (countAllocations ([&] { (void) getChordForPitchInKey (pitchFromMidiNoteNumber (midi), key); }), 1);
        }
    }

    for (int midi = 0; midi < 128; ++midi)
    {
        EXPECT_EQ (countAllocations ([midi] { (void) pitchFromMidiNoteNumber (midi); }), 0) << midi;
        EXPECT_EQ (countAllocations ([midi] { (void) respellPitchClass (pitchFromMidiNoteNumber (midi).getPitchClass(), midi % 2); }), 0) << midi;
    }
}

} // namespace
} // namespace tavrel::MusicTheory
