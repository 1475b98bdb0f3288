/*
 * Implements key values; naming, relative keys and equality are built from the tonic's and the
 * quality's own operations.
 */
#include "music_theory/Key.h"

#include <utility>

namespace tavrel::MusicTheory
{

Key::Quality::Quality (std::string name, DiatonicScale scale)
    : qualityName (std::move (name)), qualityScale (std::move (scale))
{
}

bool Key::Quality::operator== (const Quality& other) const noexcept
{
    return qualityName == other.qualityName && qualityScale == other.qualityScale;
}

Key::Key (PitchClass tonic, Quality quality)
    : tonicPitchClass (tonic), keyQuality (std::move (quality))
{
}

std::string Key::getName() const
{
    return tonicPitchClass.getName() + ":" + keyQuality.getName();
}

Key Key::getRelativeKey() const
{
    // Any quality not equal to major takes the branch below: A:min goes up a minor third to C:maj.
    if (keyQuality == Quality::major)
        return Key (tonicPitchClass - Interval::minorThird, Quality::minor);

    return Key (tonicPitchClass + Interval::minorThird, Quality::major);
}

bool Key::operator== (const Key& other) const noexcept
{
    return tonicPitchClass == other.tonicPitchClass && keyQuality == other.keyQuality;
}

} // namespace tavrel::MusicTheory
