/*
 * Parses, names, compares and transposes spelled pitch classes: a letter plus a signed count of
 * flats (negative) or sharps (positive). Sums are done in 64 bits and wrapped with wrapToRange64,
 * so extreme accidental counts cannot overflow. Transposition moves the letter by the interval's
 * steps first, then derives the accidental that lands on the target semitone index.
 */
#include "music_theory/PitchClass.h"

#include <cstdint>
#include <string_view>

#include "music_theory/Exceptions.h"
#include "music_theory/detail/Arithmetic.h"
#include "music_theory/detail/Letters.h"

namespace tavrel::MusicTheory
{

PitchClass::PitchClass (const std::string& name)
    : alphabeticPitchClass (detail::staffPositionFromLetterText (name))
{
    // A lone letter, or "" read as none, keeps the default accidental count of 0.
    if (name.size() < 2)
        return;

    const auto rest = std::string_view (name).substr (1);
    const auto mark = rest.front();

    std::size_t numMarks = 0;

    // Only a run of the first mark is counted, so a first character other than 'b' or '#' leaves
    // numMarks at 0.
    if (mark == 'b' || mark == '#')
        while (numMarks < rest.size() && rest[numMarks] == mark)
            ++numMarks;

    // Anything after the run fails. "C#b" counts 1 of 2 characters, and "Cx" counts 0 of 1.
    if (numMarks != rest.size())
        throw InvalidArgumentException ("name", "'name' must be a string as returned by PitchClass::getName()");

    // Negated in 64 bits, so "Ebb" gives -2 and "F##" gives +2.
    accidentalCount = static_cast<int> (mark == 'b' ? -static_cast<std::int64_t> (numMarks)
                                                    : static_cast<std::int64_t> (numMarks));
}

int PitchClass::getNumSemitones() const
{
    // Cb gives letter 0 plus -1, which is -1 and wraps to 11; B# gives 11 + 1 = 12, which wraps to
    // 0.
    return static_cast<int> (detail::wrapToRange64 (std::int64_t { alphabeticPitchClass.getNumSemitones() } + accidentalCount, 0, 11));
}

std::string PitchClass::getName() const
{
    const auto numMarks = static_cast<std::size_t> (accidentalCount < 0 ? -std::int64_t { accidentalCount }
                                                                        : std::int64_t { accidentalCount });
    return alphabeticPitchClass.getName() + std::string (numMarks, accidentalCount < 0 ? 'b' : '#');
}

bool PitchClass::operator== (const PitchClass& other) const noexcept
{
    return alphabeticPitchClass == other.alphabeticPitchClass && accidentalCount == other.accidentalCount;
}

bool PitchClass::isEnharmonicTo (const PitchClass& other) const
{
    return getNumSemitones() == other.getNumSemitones();
}

PitchClass PitchClass::operator+ (const Interval& interval) const
{
    const auto letter = alphabeticPitchClass + interval.getNumber().getNumSteps();

    const auto target = detail::wrapToRange64 (std::int64_t { alphabeticPitchClass.getNumSemitones() }
                                                   + accidentalCount + interval.getNumSemitones(),
                                               0, 11);

    // The window -5..6 holds twelve values, so exactly one accidental fits. For B + major third
    // the letter is D (2) and the target is 11 + 4 = 15, which wraps to 3, so 3 - 2 = 1 gives D#.
    // For Gb + minor third the letter is B (11) and the target is 6 + 3 = 9, so 9 - 11 = -2 gives
    // Bbb.
    const auto accidental = detail::wrapToRange64 (target - letter.getNumSemitones(), -5, 6);

    return PitchClass (letter, static_cast<int> (accidental));
}

PitchClass PitchClass::operator- (const Interval& interval) const
{
    return operator+ (-interval);
}

} // namespace tavrel::MusicTheory
