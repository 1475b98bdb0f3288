/*
 * Implements pitches. Letter and octave arithmetic runs on a staff index of seven letters per
 * octave. A 64-bit MIDI number built from octave, letter semitones and accidental fixes the
 * accidental, so interval arithmetic keeps both letter and size exact.
 */
#include "music_theory/Pitch.h"

#include <cstdint>

#include "music_theory/Exceptions.h"
#include "music_theory/detail/Arithmetic.h"

namespace tavrel::MusicTheory
{

namespace
{
    void checkOctave (std::int64_t octave)
    {
        if (octave < -1)
            throw InvalidArgumentException ("iOctave", "'iOctave' is smaller than -1");
    }

    std::int64_t staffIndexOf (const PitchClass& pitchClass, int octave) noexcept
    {
        // Computed in 64 bits so that multiplying any int octave by 7 cannot overflow.
        return 7 * std::int64_t { octave } + pitchClass.getAlphabeticPitchClass().getStaffPosition();
    }

    std::int64_t midiNoteNumberOf (const PitchClass& pitchClass, std::int64_t octave)
    {
        // Example: Cb4 is 48 + 12 + 0 - 1 = 59.
        return 12 * octave + 12 + pitchClass.getAlphabeticPitchClass().getNumSemitones() + pitchClass.getAccidental();
    }
}

Pitch::Pitch (PitchClass pitchClass, int octave)
    : pitchClassValue (pitchClass), octaveNumber (octave)
{
    checkOctave (octave);
}

int Pitch::getMidiNoteNumber() const
{
    return detail::saturateToInt (midiNoteNumberOf (pitchClassValue, octaveNumber));
}

std::string Pitch::getName() const
{
    return pitchClassValue.getName() + std::to_string (octaveNumber);
}

bool Pitch::operator== (const Pitch& other) const noexcept
{
    return pitchClassValue == other.pitchClassValue && octaveNumber == other.octaveNumber;
}

Pitch Pitch::operator+ (const Interval& interval) const
{
    const auto numSteps = interval.getNumber().getNumSteps();
    const auto letter = pitchClassValue.getAlphabeticPitchClass() + numSteps;

    // Floor division sends a negative staff index to the octave below: C0 down a minor second
    // reaches index -1, which is octave -1.
    const auto octave = detail::floorDivide (staffIndexOf (pitchClassValue, octaveNumber) + numSteps, 7);
    // Checked before any Pitch is built, so a result below octave -1 throws here.
    checkOctave (octave);

    // The accidental is whatever makes the MIDI number move by exactly the interval's semitones.
    // For every ordinary spelling this is the accidental of PitchClass + Interval; unlike that one
    // it is not folded into -5..6, which would move an extreme spelling by an octave.
    const auto target = midiNoteNumberOf (pitchClassValue, octaveNumber) + interval.getNumSemitones();
    // Example: B3 + minor second targets 59 + 1 = 60; natural C4 is already 60, so the accidental
    // is 0.
    const auto accidental = target - midiNoteNumberOf (PitchClass (letter, 0), octave);

    return Pitch (PitchClass (letter, detail::saturateToInt (accidental)), detail::saturateToInt (octave));
}

Pitch Pitch::operator- (const Interval& interval) const
{
    return operator+ (-interval);
}

Interval Pitch::operator- (const Pitch& other) const
{
    const auto staffDifference = staffIndexOf (pitchClassValue, octaveNumber)
                               - staffIndexOf (other.pitchClassValue, other.octaveNumber);

    // Intervals count letters, so equal staff indexes give a unison (1) and a difference of -2
    // gives a third down (-3).
    const auto numberValue = staffDifference >= 0 ? staffDifference + 1 : staffDifference - 1;

    return Interval (Interval::Number (detail::saturateToInt (numberValue)),
                     pitchClassValue.getNumSemitones() - other.pitchClassValue.getNumSemitones());
}

} // namespace tavrel::MusicTheory
