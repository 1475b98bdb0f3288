#include "music_theory/WrapToRange.h"

#include "music_theory/detail/Arithmetic.h"

namespace tavrel::MusicTheory
{

int wrapToRange (int value, int low, int high) noexcept
{
    // The result lies within low..high, so narrowing it back to int cannot lose anything.
    return static_cast<int> (detail::wrapToRange64 (value, low, high));
}

} // namespace tavrel::MusicTheory
