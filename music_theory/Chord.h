#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "music_theory/Interval.h"
#include "music_theory/PitchClass.h"

namespace tavrel::MusicTheory
{

/*  A chord: a root pitch class with a chord type. The no-chord value is the root PitchClass::none
    with Chord::Type::none, named "N".

    Values; copying a chord copies its type's interval list, which allocates unless the type is
    Chord::Type::none. Any thread.
*/
class Chord
{
public:
    /*  A chord type: a name and the intervals of its notes above the root, each measured from the
        root (the first is the unison in every constant). Chord::Type::none ("N", no intervals)
        stands for no chord. The eighteen constants and their registry are built at load.
    */
    class Type
    {
    public:
        /** A type with no intervals; the library builds only "N" with it. */
        explicit Type (std::string name);

        /** Copies both, then checks the intervals: at least two, no repeats, none below the
            unison, semitones strictly rising. Throws InvalidArgumentException ("intervals"). */
        Type (std::string name, std::vector<Interval> intervals);

        const std::string& getName() const noexcept             { return typeName; }
        const std::vector<Interval>& getIntervals() const noexcept  { return typeIntervals; }
        int getNumIntervals() const noexcept                    { return static_cast<int> (typeIntervals.size()); }

        /** Same number of intervals, all found in the other type; names are not compared. */
        bool operator== (const Type& other) const noexcept;
        bool operator!= (const Type& other) const noexcept      { return ! operator== (other); }

        /** The first entry of the registry whose intervals are the same set as the list's (order
            ignored); the empty list finds Chord::Type::none; no match gives nullptr. The pointer
            refers to the registered constant itself. Never allocates. */
        static const Type* findByIntervals (const std::vector<Interval>& intervals) noexcept;
        static const Type* findByIntervals (const Interval* intervals, std::size_t numIntervals) noexcept;

        static const Type none;
        static const Type power;
        static const Type major;
        static const Type minor;
        static const Type diminished;
        static const Type augmented;
        static const Type suspendedSecond;
        static const Type suspendedFourth;
        static const Type majorSeventh;
        static const Type minorSeventh;
        static const Type dominantSeventh;
        static const Type diminishedSeventh;
        static const Type halfDiminishedSeventh;
        static const Type majorSixth;
        static const Type minorSixth;
        static const Type dominantNinth;
        static const Type majorNinth;
        static const Type minorNinth;

        /** The eighteen types above, Chord::Type::none first. */
        static const std::vector<const Type*> registry;

    private:
        std::string typeName;
        std::vector<Interval> typeIntervals;
    };

    Chord (PitchClass root, Type type);
    virtual ~Chord() = default;

    Chord (const Chord&) = default;
    Chord (Chord&&) noexcept = default;
    Chord& operator= (const Chord&) = default;
    Chord& operator= (Chord&&) noexcept = default;

    PitchClass getRoot() const noexcept                     { return rootPitchClass; }
    const Type& getType() const noexcept                    { return chordType; }

    /** "C:maj7", "Bb:dim"; a type without intervals gives its own name alone ("N"), whatever the
        root. */
    std::string getName() const;

    int getNumPitchClasses() const noexcept                 { return chordType.getNumIntervals(); }

    /** The root plus the type's interval at index: G "7" gives G, B, D, F. Throws
        OutOfRangeException ("iAtIndex") outside 0..getNumPitchClasses() - 1, and
        InvalidOperationException on the root PitchClass::none. */
    PitchClass getPitchClass (int index) const;

    /** Same root spelling and equal types. */
    bool operator== (const Chord& other) const noexcept;
    bool operator!= (const Chord& other) const noexcept     { return ! operator== (other); }

private:
    PitchClass rootPitchClass;
    Type chordType;
};

} // namespace tavrel::MusicTheory
