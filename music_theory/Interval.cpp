#include "music_theory/Interval.h"

#include <cstdint>

#include "music_theory/Exceptions.h"
#include "music_theory/detail/Arithmetic.h"

namespace tavrel::MusicTheory
{

namespace
{
    std::int64_t stepsOf (std::int64_t value) noexcept
    {
        if (value > 0)
            return value - 1;

        if (value < 0)
            return value + 1;

        return 0;
    }

    /** The number value whose step count is numSteps. */
    std::int64_t valueForSteps (std::int64_t numSteps) noexcept
    {
        return numSteps >= 0 ? numSteps + 1 : numSteps - 1;
    }
}

int Interval::Number::getNumSteps() const noexcept
{
    return static_cast<int> (stepsOf (value));
}

void Interval::Number::mapToBaseOctave()
{
    if (value == 0)
        throw InvalidOperationException ("mapToBaseOctave() is not allowed on Interval::Number::none");

    value = static_cast<int> (detail::wrapToRange64 (stepsOf (value), 0, 6) + 1);
}

bool Interval::operator== (const Interval& other) const noexcept
{
    return number == other.number && numSemitones == other.numSemitones;
}

Interval Interval::operator* (int factor) const noexcept
{
    if (factor == 0)
        return Interval (Number (1), 0);

    const std::int64_t k = factor;
    const auto magnitude = k < 0 ? -k : k;

    // Repeating "add the given number's steps" magnitude - 1 times sums the steps; a single copy
    // keeps the value as it is (so none and a unison downwards survive a factor of 1).
    auto value = magnitude == 1 ? std::int64_t { number.getValue() }
                                : valueForSteps (magnitude * stepsOf (number.getValue()));

    if (k < 0)
        value = -value;

    return Interval (Number (detail::saturateToInt (value)),
                     detail::saturateToInt (k * numSemitones));
}

Interval Interval::operator-() const noexcept
{
    return Interval (Number (detail::saturateToInt (-std::int64_t { number.getValue() })),
                     detail::saturateToInt (-std::int64_t { numSemitones }));
}

void Interval::mapToBaseOctave()
{
    number.mapToBaseOctave();
    numSemitones = static_cast<int> (detail::wrapToRange64 (numSemitones, 0, 11));
}

} // namespace tavrel::MusicTheory
