// BasicArranger::distribute works in whole passes; these tests hold it to the sizes of sharing the
// pixels out one at a time, which a plain copy of that loop below computes.

#include <functional>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "tests/toolkit/layout/LayoutTestSupport.h"

namespace
{
using tavrel::Layout::BasicArranger;
using tavrel::Layout::SizeLimits;
using Ranges = std::vector<juce::Range<int>>;

constexpr int unlimited = SizeLimits::maxPixels;

/** One pixel per step in round-robin order, the cursor starting one past the end; an entry still at
    a positive minimum that no other entry has reached waits while more than one entry is growable.
    Its cost grows with the pixels times the entries, so the cases it checks are kept small. */
std::vector<int> sharedOnePixelAtATime (const Ranges& minAndMax, int target)
{
    const auto n = minAndMax.size();
    std::vector<int> sizes;
    juce::int64 sum = 0, reachable = 0;

    for (const auto& r : minAndMax)
    {
        sizes.push_back (r.getStart());
        sum += r.getStart();
        reachable += r.getEnd();
    }

    const auto goal = juce::jmin ((juce::int64) target, reachable);
    std::vector<bool> growable (n, true);
    auto growableCount = n;

    const auto someOtherIsAtLeast = [&] (size_t index, int size)
    {
        for (size_t j = 0; j < n; ++j)
            if (j != index && sizes[j] >= size)
                return true;

        return false;
    };

    auto cursor = n;

    while (sum < goal && growableCount > 0)
    {
        cursor = (cursor + 1) % n;

        if (! growable[cursor])
            continue;

        const auto size = sizes[cursor];
        const auto min = minAndMax[cursor].getStart();

        if (min > 0 && size <= min && growableCount > 1 && ! someOtherIsAtLeast (cursor, size))
            continue;

        if (size < minAndMax[cursor].getEnd())
        {
            ++sizes[cursor];
            ++sum;
        }
        else
        {
            growable[cursor] = false;
            --growableCount;
        }
    }

    return sizes;
}

std::string describe (const Ranges& ranges, int target)
{
    std::string text = "target " + std::to_string (target) + ":";

    for (const auto& r : ranges)
        text += " [" + std::to_string (r.getStart()) + " " + std::to_string (r.getEnd()) + "]";

    return text;
}

/** Random entries of one kind, with targets from below the sum of the minima to above the sum of
    the maxima. Every generator has its own seed, so each run checks the same cases. */
struct Kind
{
    const char* what;
    int numCases;
    int minEntries, maxEntries;
    /** Draws one entry's range. */
    std::function<juce::Range<int> (std::mt19937&)> entry;
    /** How far the target may reach past the sum of the minima (it also goes up to 20 below). */
    int spread;
};

int uniform (std::mt19937& random, int low, int high)
{
    return std::uniform_int_distribution<int> (low, high) (random);
}

bool chance (std::mt19937& random, int percent)
{
    return uniform (random, 1, 100) <= percent;
}

// Small entries of every sort: zero, fixed, bounded and unlimited; a minimum that may wait.
juce::Range<int> smallEntry (std::mt19937& random)
{
    const auto min = chance (random, 30) ? 0 : uniform (random, 1, 12);

    if (chance (random, 20))
        return { min, min };

    if (chance (random, 10))
        return { min, unlimited };

    return { min, min + uniform (random, 0, 15) };
}

// Mostly entries that cannot grow, as a long list of fixed, collapsed or spacer entries has.
juce::Range<int> mostlyFixedEntry (std::mt19937& random)
{
    if (chance (random, 50))
        return { 0, 0 };

    if (chance (random, 70))
    {
        const auto fixed = uniform (random, 1, 6);
        return { fixed, fixed };
    }

    return chance (random, 50) ? juce::Range<int> (0, unlimited) : juce::Range<int> (uniform (random, 0, 5), uniform (random, 5, 40));
}

// One entry with a minimum far above the others', which waits for them.
juce::Range<int> towering (std::mt19937& random)
{
    if (chance (random, 15))
    {
        const auto min = uniform (random, 30, 120);
        return { min, chance (random, 30) ? min : min + uniform (random, 0, 60) };
    }

    return smallEntry (random);
}

// Entries whose largest minimum is shared, so that none waits.
juce::Range<int> tiedMinima (std::mt19937& random)
{
    return { chance (random, 50) ? 20 : uniform (random, 0, 20), chance (random, 20) ? 20 : uniform (random, 20, 60) };
}

// Minima and maxima below zero, which no section gives but the function takes.
juce::Range<int> negative (std::mt19937& random)
{
    const auto min = uniform (random, -15, 10);
    return { min, min + uniform (random, 0, 20) };
}

TEST (BasicArrangerDistribution, MatchesSharingOnePixelAtATime)
{
    const Kind kinds[] = {
        { "small entries", 20000, 1, 8, smallEntry, 200 },
        { "a towering minimum", 5000, 2, 10, towering, 400 },
        { "tied largest minima", 2000, 2, 8, tiedMinima, 300 },
        { "below zero", 2000, 1, 8, negative, 100 },
        { "hundreds of mostly fixed entries", 40, 100, 600, mostlyFixedEntry, 1500 },
    };

    unsigned seed = 1;

    for (const auto& kind : kinds)
    {
        std::mt19937 random (seed++);
        int mismatches = 0;

        for (int c = 0; c < kind.numCases && mismatches < 5; ++c)
        {
            Ranges ranges ((size_t) uniform (random, kind.minEntries, kind.maxEntries));
            juce::int64 minima = 0;

            for (auto& r : ranges)
            {
                r = kind.entry (random);
                minima += r.getStart();
            }

            const auto target = (int) minima + uniform (random, -20, kind.spread);
            const auto expected = sharedOnePixelAtATime (ranges, target);
            const auto actual = BasicArranger::distribute (ranges, target);

            if (actual != expected)
            {
                ++mismatches;
                ADD_FAILURE() << kind.what << ", " << describe (ranges, target);
            }
        }
    }
}

TEST (BasicArrangerDistribution, MatchesSharingOnePixelAtATimeAtTheLargestSizes)
{
    // Sizes near the largest a section takes, and targets up to the two million pixels that a
    // margin of -999999 leaves a child area: few entries, so the reference stays quick.
    const std::pair<Ranges, int> cases[] = {
        { { { 0, unlimited }, { 0, unlimited } }, 2 * unlimited + 2 },
        { { { 0, unlimited }, { 0, 0 }, { 0, unlimited } }, 1999998 },
        { { { unlimited, unlimited }, { 0, unlimited } }, 1999998 },
        { { { 999990, unlimited }, { 0, unlimited }, { 0, unlimited } }, 1999998 },
        { { { 999990, unlimited }, { 0, 5 }, { 0, 3 } }, 1000000 },
        { { { 500000, 700000 }, { 0, unlimited }, { 1, unlimited } }, 1999998 },
        { { { 500000, 700000 }, { 0, unlimited }, { 1, unlimited } }, 900001 },
        { { { 0, unlimited } }, unlimited },
        { { { 5, 5 }, { 400000, 400000 }, { 0, unlimited } }, 999999 },
        { { { 3, unlimited }, { 2, unlimited }, { 0, unlimited }, { 250000, unlimited } }, 999999 },
    };

    for (const auto& [ranges, target] : cases)
        EXPECT_EQ (BasicArranger::distribute (ranges, target), sharedOnePixelAtATime (ranges, target))
            << describe (ranges, target);
}

TEST (BasicArrangerDistribution, TheWholeRangeOfIntDoesNotOverflow)
{
    // No section gives such limits, but the function takes any: 2^33 - 1 pixels to share, in
    // passes whose count alone does not fit an int.
    constexpr auto lowest = std::numeric_limits<int>::min(), highest = std::numeric_limits<int>::max();
    const Ranges whole { { lowest, highest }, { lowest, highest }, { lowest, highest } };
    const std::vector<int> expected { 715827882, 715827883, 715827882 };
    EXPECT_EQ (BasicArranger::distribute (whole, highest), expected);

    // The largest minimum waits, and the target is met before the first entry reaches it: the
    // other two share 2^31 pixels. (The one-pixel reference agrees on both, after a minute.)
    const Ranges waitingAtTheTop { { 0, highest }, { highest, highest }, { lowest, 0 } };
    const std::vector<int> othersShare { 1073741824, highest, -1073741824 };
    EXPECT_EQ (BasicArranger::distribute (waitingAtTheTop, highest), othersShare);
}

/** count copies of an entry, then one that takes what is left. */
Ranges manyThenOneFree (juce::Range<int> entry, int count, bool zeroSpacers = false)
{
    Ranges ranges;

    for (int i = 0; i < count; ++i)
    {
        if (zeroSpacers)
            ranges.push_back ({ 0, 0 });

        ranges.push_back (entry);
    }

    if (zeroSpacers)
        ranges.push_back ({ 0, 0 });

    ranges.push_back ({ 0, unlimited });

    if (zeroSpacers)
        ranges.push_back ({ 0, 0 });

    return ranges;
}

TEST (BasicArrangerDistribution, ThousandsOfEntriesThatCannotGrow)
{
    // A parent of height 999999 over 1024 children of height 0 took seconds per layout, and
    // thousands of fixed, collapsed or spacer entries took minutes: each pixel went round them all.
    struct Case
    {
        const char* what;
        Ranges ranges;
    };

    const Case cases[] = {
        { "1024 of height 0", manyThenOneFree ({ 0, 0 }, 1024) },
        { "3000 fixed", manyThenOneFree ({ 5, 5 }, 3000) },
        { "10000 fixed", manyThenOneFree ({ 5, 5 }, 10000) },
        { "10000 collapsed", manyThenOneFree ({ 0, 0 }, 10000) },
        { "3000 between spacers of size 0", manyThenOneFree ({ 0, 0 }, 3000, true) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        // At full size the free entry takes all that the others leave; the one-pixel reference
        // checks the same entries with a target it can reach quickly.
        juce::int64 fixedSum = 0;

        for (const auto& r : c.ranges)
            fixedSum += r.getStart();

        std::vector<int> expected;

        for (const auto& r : c.ranges)
            expected.push_back (r.getStart());

        const auto free = c.ranges.size() - (c.ranges.back().getEnd() == 0 ? 2 : 1);
        expected[free] = unlimited - (int) fixedSum;
        EXPECT_EQ (BasicArranger::distribute (c.ranges, unlimited), expected);

        const auto reachable = (int) fixedSum + 700;
        EXPECT_EQ (BasicArranger::distribute (c.ranges, reachable), sharedOnePixelAtATime (c.ranges, reachable));
    }
}

} // namespace
