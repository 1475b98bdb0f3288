/*
 * Checks and compares the interval lists of chord types, and builds chord names and notes from a
 * root and a type. Type equality and registry lookup both treat interval lists as sets, tested by
 * linear containment scans. A chord's note at an index is the root plus its type's interval at
 * that index.
 */
#include "music_theory/Chord.h"

#include <algorithm>
#include <utility>

#include "music_theory/Exceptions.h"

namespace tavrel::MusicTheory
{

namespace
{
    bool contains (const Interval* intervals, std::size_t numIntervals, const Interval& wanted) noexcept
    {
        return std::find (intervals, intervals + numIntervals, wanted) != intervals + numIntervals;
    }

    /** Every interval of a is found in b. */
    bool allFoundIn (const Interval* a, const Interval* b, std::size_t numIntervals) noexcept
    {
        for (std::size_t i = 0; i < numIntervals; ++i)
            if (! contains (b, numIntervals, a[i]))
                return false;

        return true;
    }

    void validateIntervals (const std::vector<Interval>& intervals)
    {
        if (intervals.size() < 2)
            throw InvalidArgumentException ("intervals", "intervals.size() < 2");

        for (std::size_t i = 0; i < intervals.size(); ++i)
        {
            // Counting across the whole list catches a repeat wherever it sits, e.g. unison,
            // fifth, unison.
            if (std::count (intervals.begin(), intervals.end(), intervals[i]) != 1)
                throw InvalidArgumentException ("intervals", "'intervals' contains multiple instances of the same interval");

            // Below Interval::unison means fewer than 0 semitones.
            if (intervals[i].getNumSemitones() < 0)
                throw InvalidArgumentException ("intervals", "'intervals' contains one or more intervals smaller than Interval::unison");

            if (i > 0 && intervals[i] <= intervals[i - 1])
                throw InvalidArgumentException ("intervals", "'intervals' should be sorted in ascending order");
        }
    }
}

Chord::Type::Type (std::string name)
    : typeName (std::move (name))
{
}

Chord::Type::Type (std::string name, std::vector<Interval> intervals)
    : typeName (std::move (name)), typeIntervals (std::move (intervals))
{
    validateIntervals (typeIntervals);
}

bool Chord::Type::operator== (const Type& other) const noexcept
{
    // One-way containment is enough when neither list repeats an interval, which both constructors
    // ensure; names are ignored, so any type without intervals equals none.
    return typeIntervals.size() == other.typeIntervals.size()
        && allFoundIn (typeIntervals.data(), other.typeIntervals.data(), typeIntervals.size());
}

const Chord::Type* Chord::Type::findByIntervals (const std::vector<Interval>& intervals) noexcept
{
    return findByIntervals (intervals.data(), intervals.size());
}

const Chord::Type* Chord::Type::findByIntervals (const Interval* intervals, std::size_t numIntervals) noexcept
{
    // The first match in registry order wins; an empty list matches none, first in the registry,
    // because both sizes are 0 and both containment checks pass vacuously.
    for (const auto* type : registry)
    {
        const auto& candidate = type->typeIntervals;

        // Containment both ways: a list with a repeated interval (unison, unison, fifth) must not
        // pass for a three-note type.
        if (candidate.size() == numIntervals
            && allFoundIn (intervals, candidate.data(), numIntervals)
            && allFoundIn (candidate.data(), intervals, numIntervals))
            return type;
    }

    return nullptr;
}

Chord::Chord (PitchClass root, Type type)
    : rootPitchClass (root), chordType (std::move (type))
{
}

std::string Chord::getName() const
{
    // Equality ignores names, so any type without intervals lands here and the root is left out of
    // the name.
    if (chordType == Type::none)
        return chordType.getName();

    return rootPitchClass.getName() + ":" + chordType.getName();
}

PitchClass Chord::getPitchClass (int index) const
{
    if (index < 0 || index >= getNumPitchClasses())
        throw OutOfRangeException ("iAtIndex", "");

    // The index check above keeps this read in range; index 1 of a G "7" chord adds the major
    // third to G.
    return rootPitchClass + chordType.getIntervals()[static_cast<std::size_t> (index)];
}

bool Chord::operator== (const Chord& other) const noexcept
{
    return rootPitchClass == other.rootPitchClass && chordType == other.chordType;
}

} // namespace tavrel::MusicTheory
