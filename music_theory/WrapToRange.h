#pragma once

namespace tavrel::MusicTheory
{

/** The one wrapping rule of the library: the value of low..high (both inclusive) that is congruent
    to value modulo (high - low + 1), for values below low as well (-1 into 0..11 gives 11).
    Requires low <= high; a reversed range gives low. Never overflows. Any thread. */
int wrapToRange (int value, int low, int high) noexcept;

} // namespace tavrel::MusicTheory
