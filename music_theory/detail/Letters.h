#pragma once

#include <cctype>
#include <string_view>

#include "music_theory/Exceptions.h"

// Internal to the music-theory library: the letter table and the one-character letter reader
// shared by the letter and pitch-class text constructors.
namespace tavrel::MusicTheory::detail
{

/** Semitones above C of the letter at a staff position -1..6 (none gives -1). */
inline int letterSemitones (int staffPosition) noexcept
{
    constexpr int semitones[] = { -1, 0, 2, 4, 5, 7, 9, 11 };
    return semitones[staffPosition + 1];
}

/** Staff position of the letter named by the first character of text; "" gives -1 (none).
    Throws InvalidArgumentException ("name") when that character is not a letter a..g or A..G. */
inline int staffPositionFromLetterText (std::string_view text)
{
    if (text.empty())
        return -1;

    // toupper is only defined for values of unsigned char (and EOF).
    const auto upper = std::toupper (static_cast<unsigned char> (text.front()));

    if (upper < 'A' || upper > 'G')
        throw InvalidArgumentException ("name", "'name' must be empty or one of C, D, E, F, G, A, B, c, d, e, f, g, a, b");

    // 'C' is 67, and 67 - 60 = 7 wraps to 0; 'A' (65) gives 5.
    return (upper - 60) % 7;
}

} // namespace tavrel::MusicTheory::detail
