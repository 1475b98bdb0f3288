/*
 * Implements scale numerals. The constructors enforce the degree and semitone ranges, and
 * getIntervalTo turns degree and semitone differences into an interval folded into one octave.
 */
#include "music_theory/Numeral.h"

#include "music_theory/Exceptions.h"

namespace tavrel::MusicTheory
{

Numeral::Degree::Degree (std::uint32_t degree)
    : value (degree)
{
    if (degree < 1 || degree > 7)
        throw OutOfRangeException ("iDegree", "");
}

Numeral::Numeral (Degree degree, std::uint32_t numSemitones)
    : degreeValue (degree), semitones (numSemitones)
{
    if (numSemitones > 11)
        throw OutOfRangeException ("iNumSemitones", "");
}

Interval Numeral::getInterval() const
{
    return Interval (Interval::Number (static_cast<int> (degreeValue.getValue())), static_cast<int> (semitones));
}

Interval Numeral::getIntervalTo (const Numeral& other) const
{
    // Degrees and semitones are unsigned; the differences must be signed (V to I goes down).
    const auto degreeDifference = static_cast<int> (other.degreeValue.getValue()) - static_cast<int> (degreeValue.getValue());
    // Numbers count letters, so a degree difference of 0 is a unison (1) and -4 is a fifth down
    // (-5).
    const auto numberValue = degreeDifference >= 0 ? degreeDifference + 1 : degreeDifference - 1;

    Interval interval (Interval::Number (numberValue),
                       static_cast<int> (other.semitones) - static_cast<int> (semitones));
    interval.mapToBaseOctave();
    return interval;
}

bool Numeral::operator== (const Numeral& other) const noexcept
{
    return degreeValue == other.degreeValue && semitones == other.semitones;
}

} // namespace tavrel::MusicTheory
