/*
 * Builds named numeral lists and checks them. Every scale runs validateNumerals, which requires no
 * repeated numeral and strictly rising semitones. Mode and PentatonicScale then check the degree
 * sequence after the base constructor has run. Chord lookup stacks thirds by taking every other
 * degree from the root, wrapped modulo seven. It measures each note's interval from the root
 * numeral and matches the list against the registered chord types.
 */
#include "music_theory/Scale.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "music_theory/Exceptions.h"
#include "music_theory/WrapToRange.h"
#include "music_theory/detail/ChordLookup.h"

namespace tavrel::MusicTheory
{

namespace
{
    void validateNumerals (const std::vector<Numeral>& numerals)
    {
        for (std::size_t i = 0; i < numerals.size(); ++i)
        {
            // Counting each element against the whole list is quadratic, but any repeated numeral
            // gives a count of 2 or more.
            if (std::count (numerals.begin(), numerals.end(), numerals[i]) != 1)
                throw InvalidArgumentException ("numerals", "'numerals' contains multiple instances of the same numeral");

            // The comparison is <=, so two different numerals with equal semitones are rejected as
            // unsorted.
            if (i > 0 && static_cast<std::int64_t> (numerals[i].getNumSemitones()) <= static_cast<std::int64_t> (numerals[i - 1].getNumSemitones()))
                throw InvalidArgumentException ("numerals", "'numerals' must be sorted in ascending order");
        }
    }

    // Reads numerals by position without a bounds check. Its callers pass exactly as many degrees
    // as numerals they built, so the index stays in range.
    void requireDegrees (const Scale& scale, std::initializer_list<std::uint32_t> degrees)
    {
        std::size_t index = 0;

        for (auto degree : degrees)
            if (scale.getNumerals()[index++].getDegree().getValue() != degree)
                throw InvalidArgumentException();
    }
}

DegreeChord::DegreeChord (Numeral numeral, Chord::Type type)
    : degreeNumeral (numeral), chordType (std::move (type))
{
}

Scale::Scale (std::string name, std::vector<Numeral> numerals)
    : scaleName (std::move (name)), scaleNumerals (std::move (numerals))
{
    // Checks the moved member, because the parameter has already been emptied by the move.
    validateNumerals (scaleNumerals);
}

Numeral Scale::getNumeral (int index) const
{
    if (index < 0 || index >= getNumNumerals())
        throw OutOfRangeException ("iIndex", "");

    return scaleNumerals[static_cast<std::size_t> (index)];
}

// Validation forbids duplicates, so equal sizes plus finding each of other's numerals means the
// two sets are equal.
bool Scale::operator== (const Scale& other) const noexcept
{
    if (scaleNumerals.size() != other.scaleNumerals.size())
        return false;

    for (const auto& numeral : other.scaleNumerals)
        if (std::find (scaleNumerals.begin(), scaleNumerals.end(), numeral) == scaleNumerals.end())
            return false;

    return true;
}

Chord::Type Scale::getChordType (Numeral::Degree degree, int numNotes) const
{
    return detail::findStackedChordType (*this, degree, numNotes);
}

DegreeChord Scale::getTriad (Numeral::Degree degree) const
{
    // Degrees are 1-based and numeral indexes are 0-based.
    return DegreeChord (getNumeral (static_cast<int> (degree.getValue()) - 1), getChordType (degree, 3));
}

const Chord::Type& detail::findStackedChordType (const Scale& scale, Numeral::Degree degree, int numNotes)
{
    // Without this check a count of 0 would "find" the empty type "N".
    if (numNotes < 1)
        throw OutOfRangeException ("iNumNotes", "");

    const auto d = static_cast<int> (degree.getValue());
    const auto root = scale.getNumeral (d - 1);

    // The note indexes repeat after seven notes, so seven cover every index check; a longer list
    // repeats an interval and matches no registered type.
    constexpr int maxDistinctNotes = 7;
    // Only the first numComputed entries are filled and passed on; the unison values in the rest
    // are never read.
    Interval intervals[maxDistinctNotes] = { Interval::unison, Interval::unison, Interval::unison, Interval::unison,
                                             Interval::unison, Interval::unison, Interval::unison };
    const auto numComputed = std::min (numNotes, maxDistinctNotes);

    for (int i = 0; i < numComputed; ++i)
        intervals[i] = root.getIntervalTo (scale.getNumeral (wrapToRange (d + 2 * i, 1, 7) - 1));

    // Above seven notes the lookup is skipped and the result is left null, so the call ends in the
    // same exception as an unmatched list.
    const auto* type = numNotes > maxDistinctNotes ? nullptr
                                                   : Chord::Type::findByIntervals (intervals, static_cast<std::size_t> (numComputed));

    if (type == nullptr)
        throw InvalidArgumentException();

    // The reference points at the registered type, not at a local, so it stays valid after the
    // call returns.
    return *type;
}

Mode::Mode (std::string name, Numeral n1, Numeral n2, Numeral n3, Numeral n4, Numeral n5, Numeral n6, Numeral n7)
    : Scale (std::move (name), { n1, n2, n3, n4, n5, n6, n7 })
{
    // By now the base constructor has already rejected duplicates and unsorted semitones.
    requireDegrees (*this, { 1, 2, 3, 4, 5, 6, 7 });
}

DiatonicScale::DiatonicScale (std::string name, Numeral n1, Numeral n2, Numeral n3, Numeral n4, Numeral n5, Numeral n6, Numeral n7)
    : Mode (std::move (name), n1, n2, n3, n4, n5, n6, n7)
{
}

PentatonicScale::PentatonicScale (std::string name, Numeral n1, Numeral n2, Numeral n3, Numeral n5, Numeral n6)
    : Scale (std::move (name), { n1, n2, n3, n5, n6 })
{
    // Degree 4 and degree 7 are absent, so five positions are checked.
    requireDegrees (*this, { 1, 2, 3, 5, 6 });
}

ChromaticScale::ChromaticScale()
    : Scale ("chromatic", { Numeral::I, Numeral::flatII, Numeral::II, Numeral::flatIII, Numeral::III, Numeral::IV,
                            Numeral::sharpIV, Numeral::V, Numeral::flatVI, Numeral::VI, Numeral::flatVII, Numeral::VII })
{
}

} // namespace tavrel::MusicTheory
