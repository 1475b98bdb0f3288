#pragma once

#include <string>
#include <vector>

namespace tavrel::MusicTheory
{

/*  A note letter without accidental, held as its staff position: 0 C, 1 D, 2 E, 3 F, 4 G, 5 A,
    6 B, and -1 for the absent letter AlphabeticPitchClass::none.

    A small value class. The constants are built at load and never change, so any thread may use
    them and this class at any time. Nothing here allocates except getName and the text
    constructor's failure path.
*/
class AlphabeticPitchClass
{
public:
    /** The absent letter (staff position -1). */
    AlphabeticPitchClass() noexcept = default;

    /** Throws OutOfRangeException ("iStaffPosition") for a value outside -1..6. */
    explicit AlphabeticPitchClass (int staffPosition);

    /** "" gives none; one character a..g or A..G gives that letter. Longer texts and other
        characters throw InvalidArgumentException ("name"). */
    explicit AlphabeticPitchClass (const std::string& name);

    virtual ~AlphabeticPitchClass() = default;

    AlphabeticPitchClass (const AlphabeticPitchClass&) = default;
    AlphabeticPitchClass& operator= (const AlphabeticPitchClass&) = default;

    int getStaffPosition() const noexcept           { return staffPosition; }

    bool operator== (const AlphabeticPitchClass& other) const noexcept  { return staffPosition == other.staffPosition; }
    bool operator!= (const AlphabeticPitchClass& other) const noexcept  { return staffPosition != other.staffPosition; }

    /** The letter numSteps positions higher (lower when negative), wrapped within C..B: B + 1 is C.
        Throws InvalidOperationException on none. */
    AlphabeticPitchClass operator+ (int numSteps) const;

    /** Semitones of the natural letter above C (C 0 ... B 11); none gives -1. */
    int getNumSemitones() const;

    /** "C" ... "B", or "none". */
    std::string getName() const;

    /** The number of entries of the registry: none and the seven letters, so 8. Code that walks
        the letters uses the staff positions 0 to getNumValues() - 2. */
    static int getNumValues();

    static const AlphabeticPitchClass none;
    static const AlphabeticPitchClass C;
    static const AlphabeticPitchClass D;
    static const AlphabeticPitchClass E;
    static const AlphabeticPitchClass F;
    static const AlphabeticPitchClass G;
    static const AlphabeticPitchClass A;
    static const AlphabeticPitchClass B;

    /** none, C, D, E, F, G, A, B. */
    static const std::vector<const AlphabeticPitchClass*> registry;

private:
    int staffPosition = -1;
};

} // namespace tavrel::MusicTheory
