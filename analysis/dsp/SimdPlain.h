#pragma once

// Instruction-set descriptions for the level bodies (OperationBodies.h, KernelBodies.h). Each description names a
// vector type of `width` floats and the few operations the bodies need; a body written once over a
// description is instantiated in one source file per level, compiled for that level's processor.
//
// Everything here has internal linkage on purpose: a level's file is compiled with wider
// instructions than the others, and a shared inline copy could let the linker hand the wider code
// to a level whose processor lacks it. For the same reason the bodies use compiler built-ins and C
// library calls instead of inline standard-library templates.

#include <cstddef>
#include <cstdint>

namespace
{
/** Level 0 and the tails of every level: one float per "vector", as plain C++. Its operations give
    the plain bits the SIMD descriptions match lane by lane. */
struct TvlfIsaPlain
{
    using Vec = float;
    using Mask = bool;

    static constexpr int width = 1;
    static constexpr int alignment = 8;

    /** The plain level's own conventions where the levels differ: vecMaxIndex reports the last of
        equal maxima from a start of -1e37, vecMinIndex starts at 1e37, permPhase gives +pi/2 for a
        zero real part, vecWrapPhase floors with floorf. */
    static constexpr bool plainConventions = true;

    using Narrower = TvlfIsaPlain;

    static Vec load (const float* p) noexcept                   { return *p; }
    static void store (float* p, Vec v) noexcept                { *p = v; }
    static Vec broadcast (float x) noexcept                     { return x; }
    static Vec zero() noexcept                                  { return 0.0f; }

    static Vec add (Vec a, Vec b) noexcept                      { return a + b; }
    static Vec sub (Vec a, Vec b) noexcept                      { return a - b; }
    static Vec mul (Vec a, Vec b) noexcept                      { return a * b; }
    static Vec div (Vec a, Vec b) noexcept                      { return a / b; }
    static Vec sqrt (Vec a) noexcept                            { return __builtin_sqrtf (a); }
    static Vec abs (Vec a) noexcept                             { return __builtin_fabsf (a); }

    /** a where a > b, else b (so b when either is NaN), as the processor's max instructions. */
    static Vec maxOf (Vec a, Vec b) noexcept                    { return a > b ? a : b; }

    static Mask lessThan (Vec a, Vec b) noexcept                { return a < b; }
    static Mask greaterThan (Vec a, Vec b) noexcept             { return a > b; }
    static Mask equal (Vec a, Vec b) noexcept                   { return a == b; }
    static Vec select (Mask m, Vec ifTrue, Vec ifFalse) noexcept { return m ? ifTrue : ifFalse; }

    /** Bit i set where lane i of the mask is true. */
    static int maskBits (Mask m) noexcept                       { return m ? 1 : 0; }

    /** The lanes summed pairwise: ((l0 + l1) + (l2 + l3)) + ... */
    static float sumLanes (Vec v) noexcept                      { return v; }

    /** The floor of vecWrapPhase (see SimdSse.h for the SIMD levels' variant). */
    static Vec wrapFloor (Vec v) noexcept                       { return __builtin_floorf (v); }

    static Vec reverse (Vec v) noexcept                         { return v; }

    /** Four columns of width rows from offset on: columns[m] lane j is rows[j][offset + m]. */
    static void loadColumns (const float* const* rows, std::ptrdiff_t offset, Vec* columns) noexcept
    {
        for (int m = 0; m < 4; ++m)
            columns[m] = rows[0][offset + m];
    }

    /** Splits width complex pairs, p0 then p1 (2 * width floats), into real and imaginary parts. */
    static void deinterleave (Vec p0, Vec p1, Vec& re, Vec& im) noexcept
    {
        re = p0;
        im = p1;
    }

    /** The reverse of deinterleave. */
    static void interleave (Vec re, Vec im, Vec& p0, Vec& p1) noexcept
    {
        p0 = re;
        p1 = im;
    }
};
} // namespace
