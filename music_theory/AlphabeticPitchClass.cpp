/*
 * Stores a letter as a staff position and checks it against -1..6 on each construction, so the
 * getters can index by it. Step arithmetic widens to 64 bits and wraps within the seven letters,
 * and names come from a table offset by one so that none has a slot.
 */
#include "music_theory/AlphabeticPitchClass.h"

#include "music_theory/Exceptions.h"
#include "music_theory/detail/Arithmetic.h"
#include "music_theory/detail/Letters.h"

namespace tavrel::MusicTheory
{

namespace
{
    // Indexed by staff position + 1: none (-1) reads index 0, C (0) index 1 and B (6) index 7.
    constexpr const char* letterNames[] = { "none", "C", "D", "E", "F", "G", "A", "B" };

    bool isValidStaffPosition (int staffPosition) noexcept
    {
        return staffPosition >= -1 && staffPosition <= 6;
    }
}

AlphabeticPitchClass::AlphabeticPitchClass (int position)
    : staffPosition (position)
{
    if (! isValidStaffPosition (position))
        throw OutOfRangeException ("iStaffPosition", "");
}

AlphabeticPitchClass::AlphabeticPitchClass (const std::string& name)
{
    if (name.size() > 1)
        throw InvalidArgumentException ("name", "'name' must be one of C, D, E, F, G, A, B, c, d, e, f, g, a, b");

    staffPosition = detail::staffPositionFromLetterText (name);
}

AlphabeticPitchClass AlphabeticPitchClass::operator+ (int numSteps) const
{
    if (staffPosition == -1)
        throw InvalidOperationException ("Operation is not defined on AlphabeticPitchClass::none.");

    // The 64-bit sum cannot overflow; B (6) + 1 gives 7, wrapped to 0 (C), and C - 1 gives -1,
    // wrapped to 6 (B).
    return AlphabeticPitchClass (static_cast<int> (detail::wrapToRange64 (std::int64_t { staffPosition } + numSteps, 0, 6)));
}

int AlphabeticPitchClass::getNumSemitones() const
{
    if (! isValidStaffPosition (staffPosition))
        throw InternalErrorException ("");

    return detail::letterSemitones (staffPosition);
}

std::string AlphabeticPitchClass::getName() const
{
    if (! isValidStaffPosition (staffPosition))
        throw InternalErrorException ("");

    return letterNames[staffPosition + 1];
}

int AlphabeticPitchClass::getNumValues()
{
    return static_cast<int> (registry.size());
}

} // namespace tavrel::MusicTheory
