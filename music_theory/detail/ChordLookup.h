#pragma once

#include "music_theory/Scale.h"

// Internal to the music-theory library.
namespace tavrel::MusicTheory::detail
{

/** Scale::getChordType without the copy: the registered constant itself. Same checks and
    exceptions; never allocates. */
const Chord::Type& findStackedChordType (const Scale& scale, Numeral::Degree degree, int numNotes);

} // namespace tavrel::MusicTheory::detail
