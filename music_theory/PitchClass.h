#pragma once

#include <string>

#include "music_theory/AlphabeticPitchClass.h"
#include "music_theory/Interval.h"

namespace tavrel::MusicTheory
{

/*  A spelled pitch class: a letter with a signed accidental count (-n for n flats, +n for n sharps).
    Equality compares the spelling (C# != Db); isEnharmonicTo compares the sound, the semitone
    index 0..11 above C.

    PitchClass::none (letter none, accidental 0) is the absent pitch class. Its semitone index is
    11 (the -1 of the letter none, wrapped), so it counts as enharmonic to B and respells as B; the
    plug-in never asks for the sound of an absent pitch class, and the behaviour is kept as it has
    always been.

    Values only; nothing allocates except getName and the text constructor. Any thread.
*/
class PitchClass
{
public:
    /** The absent pitch class, equal to PitchClass::none. */
    PitchClass() noexcept = default;

    /** Any accidental count is kept as given (C with -7 is C followed by seven "b"). */
    PitchClass (AlphabeticPitchClass letter, int accidental) noexcept
        : alphabeticPitchClass (letter), accidentalCount (accidental) {}

    /** Reads the text that getName writes: a letter (either case) followed by only "b"s or only
        "#"s; "" gives none. Throws InvalidArgumentException ("name") for anything else, "none"
        included. */
    explicit PitchClass (const std::string& name);

    virtual ~PitchClass() = default;

    PitchClass (const PitchClass&) = default;
    PitchClass& operator= (const PitchClass&) = default;

    AlphabeticPitchClass getAlphabeticPitchClass() const noexcept   { return alphabeticPitchClass; }
    int getAccidental() const noexcept                              { return accidentalCount; }

    /** The semitone index above C, 0..11: Cb gives 11, B# 0, none 11. */
    int getNumSemitones() const;

    /** The letter's name followed by one "b" per flat or one "#" per sharp ("Db", "F##");
        none gives "none". */
    std::string getName() const;

    bool operator== (const PitchClass& other) const noexcept;
    bool operator!= (const PitchClass& other) const noexcept  { return ! operator== (other); }

    /** Same semitone index: C# and Db, B# and C, none and B. */
    bool isEnharmonicTo (const PitchClass& other) const;

    /** The pitch class the interval above: the letter moves by the interval's steps and the
        accidental is the nearest one (-5..6) that gives the right semitone index. B + major third
        is D#, Gb + minor third is Bbb. Throws InvalidOperationException on a pitch class whose
        letter is none. */
    PitchClass operator+ (const Interval& interval) const;

    /** The pitch class the interval below (the interval negated). */
    PitchClass operator- (const Interval& interval) const;

    static const PitchClass none;
    static const PitchClass CdoubleFlat, Cflat, C, Csharp, CdoubleSharp;
    static const PitchClass DdoubleFlat, Dflat, D, Dsharp, DdoubleSharp;
    static const PitchClass EdoubleFlat, Eflat, E, Esharp, EdoubleSharp;
    static const PitchClass FdoubleFlat, Fflat, F, Fsharp, FdoubleSharp;
    static const PitchClass GdoubleFlat, Gflat, G, Gsharp, GdoubleSharp;
    static const PitchClass AdoubleFlat, Aflat, A, Asharp, AdoubleSharp;
    static const PitchClass BdoubleFlat, Bflat, B, Bsharp, BdoubleSharp;

private:
    AlphabeticPitchClass alphabeticPitchClass;
    int accidentalCount = 0;
};

} // namespace tavrel::MusicTheory
