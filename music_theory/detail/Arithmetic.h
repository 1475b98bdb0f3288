#pragma once

#include <cstdint>

// Internal to the music-theory library: 64-bit helpers so that no sum of two 32-bit inputs can
// overflow before it is wrapped or divided.
namespace tavrel::MusicTheory::detail
{

inline std::int64_t wrapToRange64 (std::int64_t value, std::int64_t low, std::int64_t high) noexcept
{
    const auto range = high - low + 1;

    if (range <= 0)
        return low;

    auto offset = (value - low) % range;

    if (offset < 0)
        offset += range;

    return low + offset;
}

/** Division rounded towards minus infinity (C++ division truncates towards zero). */
inline std::int64_t floorDivide (std::int64_t numerator, std::int64_t denominator) noexcept
{
    auto quotient = numerator / denominator;

    if ((numerator % denominator != 0) && ((numerator < 0) != (denominator < 0)))
        --quotient;

    return quotient;
}

/** Values beyond 32 bits are saturated rather than wrapped. */
inline int saturateToInt (std::int64_t value) noexcept
{
    if (value > INT32_MAX)
        return INT32_MAX;

    if (value < INT32_MIN)
        return INT32_MIN;

    return static_cast<int> (value);
}

} // namespace tavrel::MusicTheory::detail
