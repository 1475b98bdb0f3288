#pragma once

#include <string>
#include <vector>

#include "music_theory/Chord.h"
#include "music_theory/Numeral.h"

namespace tavrel::MusicTheory
{

/** A chord stacked on a scale degree: the degree's numeral and the chord type built on it. */
class DegreeChord
{
public:
    DegreeChord (Numeral numeral, Chord::Type type);

    const Numeral& getNumeral() const noexcept          { return degreeNumeral; }
    const Chord::Type& getType() const noexcept         { return chordType; }

private:
    Numeral degreeNumeral;
    Chord::Type chordType;
};

/*  A named list of numerals relative to the tonic, with no numeral twice and the semitones rising
    strictly (degrees are not checked here; Mode and PentatonicScale check them).

    Values; constructing or copying a scale allocates (its name may, its numeral list does). The
    scale constants are built at load and never change. Any thread.
*/
class Scale
{
public:
    /** Throws InvalidArgumentException ("numerals") for a repeated numeral or semitones that do not
        rise strictly. The empty list is accepted. */
    Scale (std::string name, std::vector<Numeral> numerals);

    virtual ~Scale() = default;

    Scale (const Scale&) = default;
    Scale (Scale&&) noexcept = default;
    Scale& operator= (const Scale&) = default;
    Scale& operator= (Scale&&) noexcept = default;

    const std::string& getName() const noexcept                 { return scaleName; }
    const std::vector<Numeral>& getNumerals() const noexcept    { return scaleNumerals; }
    int getNumNumerals() const noexcept                         { return static_cast<int> (scaleNumerals.size()); }

    /** A copy of the numeral at index; throws OutOfRangeException ("iIndex") outside the scale. */
    Numeral getNumeral (int index) const;

    /** Same number of numerals, each of other found in this one; order and names are ignored. */
    bool operator== (const Scale& other) const noexcept;
    bool operator!= (const Scale& other) const noexcept         { return ! operator== (other); }

    /** The chord type of numNotes notes stacked in thirds on a degree, each note folded into one
        octave above the degree's numeral, as a copy of the registered constant. Degrees are
        counted modulo seven whatever the scale's length. Throws OutOfRangeException ("iNumNotes")
        for numNotes below 1, OutOfRangeException ("iIndex") when a note falls beyond the scale, and
        the argument-less InvalidArgumentException when no registered type matches (always so for
        more than four notes). Allocates the copy. */
    Chord::Type getChordType (Numeral::Degree degree, int numNotes) const;

    /** The degree's numeral with its three-note chord type. */
    DegreeChord getTriad (Numeral::Degree degree) const;

private:
    std::string scaleName;
    std::vector<Numeral> scaleNumerals;
};

/** A scale of exactly seven numerals with the degrees 1 to 7 in order. */
class Mode : public Scale
{
public:
    /** Runs the scale checks, then throws the argument-less InvalidArgumentException unless the
        degrees are 1, 2, 3, 4, 5, 6, 7 in order. */
    Mode (std::string name, Numeral n1, Numeral n2, Numeral n3, Numeral n4, Numeral n5, Numeral n6, Numeral n7);

    static const Mode ionian;
    static const Mode dorian;
    static const Mode phrygian;
    static const Mode lydian;
    static const Mode mixolydian;
    static const Mode aeolian;
    static const Mode locrian;
};

/** The seven-note scale that a key quality holds. */
class DiatonicScale : public Mode
{
public:
    DiatonicScale (std::string name, Numeral n1, Numeral n2, Numeral n3, Numeral n4, Numeral n5, Numeral n6, Numeral n7);

    static const DiatonicScale major;           // "maj"
    static const DiatonicScale minor;           // "min", the natural minor
    static const DiatonicScale harmonicMinor;   // "harmmin"
    static const DiatonicScale melodicMinor;    // "melomin"

    /** major, minor, harmonicMinor, melodicMinor. */
    static const std::vector<const DiatonicScale*> registry;
};

/** A scale of exactly five numerals with the degrees 1, 2, 3, 5, 6 in order. */
class PentatonicScale : public Scale
{
public:
    /** Runs the scale checks, then throws the argument-less InvalidArgumentException unless the
        degrees are 1, 2, 3, 5, 6 in order. */
    PentatonicScale (std::string name, Numeral n1, Numeral n2, Numeral n3, Numeral n5, Numeral n6);

    static const PentatonicScale major;         // "pentMaj": I II III V VI
    static const PentatonicScale minor;         // "pentMin": I II bIII V bVI
};

/** The twelve numerals I bII II bIII III IV #IV V bVI VI bVII VII, named "chromatic". */
class ChromaticScale : public Scale
{
public:
    ChromaticScale();

    static const ChromaticScale chromatic;
};

} // namespace tavrel::MusicTheory
