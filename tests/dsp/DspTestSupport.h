#pragma once

#include "analysis/dsp/Dispatch.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace dspTest
{
/** Every level this processor can run, lowest first. */
inline std::vector<int> supportedLevels()
{
    std::vector<int> levels;

    for (int level : { tvlfLevelGeneric, tvlfLevelSSE2, tvlfLevelSSE3, tvlfLevelSSE42, tvlfLevelAVX })
        if (level <= tvlfGetBestCpuLevel())
            levels.push_back (level);

    return levels;
}

inline std::string levelName (int level)
{
    return "level " + std::to_string (level);
}

/** Uniform random floats from a fixed seed. */
inline std::vector<float> randomFloats (int n, float lo, float hi, unsigned int seed)
{
    std::mt19937 engine (seed);
    std::uniform_real_distribution<float> distribution (lo, hi);
    std::vector<float> values ((size_t) (n > 0 ? n : 0));

    for (auto& v : values)
        v = distribution (engine);

    return values;
}

/** Storage whose data() is offset by a number of floats from a 64-byte boundary, so SIMD bodies
    see unaligned addresses. */
class OffsetBuffer
{
public:
    OffsetBuffer (int size, int offsetInFloats)
        : storage ((size_t) (size + offsetInFloats + 32), 0.0f)
    {
        const auto address = reinterpret_cast<std::uintptr_t> (storage.data());
        const auto aligned = (address + 63) & ~(std::uintptr_t) 63;
        start = (int) ((aligned - address) / sizeof (float)) + offsetInFloats;
    }

    float* data()                 { return storage.data() + start; }
    float& operator[] (int i)     { return storage[(size_t) (start + i)]; }

    void assign (const std::vector<float>& values)
    {
        for (size_t i = 0; i < values.size(); ++i)
            data()[i] = values[i];
    }

private:
    std::vector<float> storage;
    int start = 0;
};
} // namespace dspTest
