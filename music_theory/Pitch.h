#pragma once

#include <string>

#include "music_theory/Interval.h"
#include "music_theory/PitchClass.h"

namespace tavrel::MusicTheory
{

/*  A pitch class in an octave of -1 or higher. Octaves are numbered so that C4 is MIDI note 60
    and octave -1 holds MIDI notes 0 to 11. The default pitch (PitchClass::none in octave 0) is the
    plug-in's "no pitch".

    Values only; nothing allocates except getName. Any thread.
*/
class Pitch
{
public:
    /** PitchClass::none in octave 0 (MIDI number 11, name "none0"). */
    Pitch() noexcept = default;

    /** Throws InvalidArgumentException ("iOctave") for an octave below -1. */
    Pitch (PitchClass pitchClass, int octave);

    virtual ~Pitch() = default;

    Pitch (const Pitch&) = default;
    Pitch& operator= (const Pitch&) = default;

    PitchClass getPitchClass() const noexcept       { return pitchClassValue; }
    int getOctave() const noexcept                  { return octaveNumber; }

    /** 12 * octave + 12 + the letter's semitones + the accidental, not wrapped: C4 is 60, Cb4 59,
        B#3 60, Cb-1 -1. Values outside 0..127 are possible; callers that send MIDI mask them. */
    int getMidiNoteNumber() const;

    /** The pitch class's name followed by the octave: "C4", "F#3", "Bb-1"; the default gives "none0". */
    std::string getName() const;

    /** Same spelling and same octave: Cb4 != B3. */
    bool operator== (const Pitch& other) const noexcept;
    bool operator!= (const Pitch& other) const noexcept  { return ! operator== (other); }

    /** The pitch the interval above: the letter moves by the interval's steps and the octave
        follows the letter (B3 + minor second is C4); the MIDI number changes by exactly the
        interval's semitones. Throws InvalidArgumentException ("iOctave") when the result would lie
        below octave -1, and InvalidOperationException for a pitch whose letter is none. */
    Pitch operator+ (const Interval& interval) const;

    /** The pitch the interval below: C0 - minor second is B-1. Fails as operator+ does. */
    Pitch operator- (const Interval& interval) const;

    /** The interval from other up to this pitch. Its semitones are the difference of the two
        semitone indexes (-11..11, octaves ignored: A4 - C4 is 9, C4 - C5 is 0). Its number spans
        the difference of the two staff indexes, octaves counted. */
    Interval operator- (const Pitch& other) const;

    static const Pitch G4;
    static const Pitch C4;
    static const Pitch F3;

private:
    PitchClass pitchClassValue;
    int octaveNumber = 0;
};

} // namespace tavrel::MusicTheory
