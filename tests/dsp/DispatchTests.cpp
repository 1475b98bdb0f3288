/*
 * Checks the CPU-level dispatch layer in several ways. It checks how a level is selected, capped
 * and limited. It checks how the allocators align and refuse sizes. Every operation in every
 * supported level's table is compared with a double-precision reference, and the output must stay
 * inside its bounds. Ties, NaN and zero real parts are handled differently by the generic and SIMD
 * tables, and some tests pin down those differences. The owning and viewing behaviour of
 * Vector<float> is also tested. Tests that change the level restore it with tvlfSetCpuLevel (-1)
 * or a scoped limit, because later tests expect the best level to be active.
 */
#include "analysis/dsp/Dispatch.h"
#include "analysis/dsp/Memory.h"
#include "analysis/dsp/Vector.h"

#include "DspTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

using dspTest::levelName;
using dspTest::OffsetBuffer;
using dspTest::randomFloats;
using dspTest::supportedLevels;

//==============================================================================
TEST (CpuLevel, CapsSelectTheLevelsThatExist)
{
    // Expected levels below are clamped against this value with std::min, so the test holds on
    // processors without the higher levels.
    const int best = tvlfGetBestCpuLevel();
    ASSERT_GE (best, tvlfLevelSSE2) << "every x86-64 processor has SSE2";

    // Selected while the library loads (and every test leaves it so).
    EXPECT_EQ (tvlfGetCpuLevel(), best);

    // A cap of 0 forces the generic level. Comparing one function pointer of the active table with
    // level 0's table shows the dispatch follows the cap.
    tvlfSetCpuLevel (0);
    EXPECT_EQ (tvlfGetCpuLevel(), tvlfLevelGeneric);
    EXPECT_EQ (tvlfDispatch().vecMaxIndex, tvlfDispatchForLevel (0).vecMaxIndex);

    // A cap of -1 lifts the cap and brings the best level back.
    tvlfSetCpuLevel (-1);
    EXPECT_EQ (tvlfGetCpuLevel(), best);

    // Levels 1 and 2 do not exist: caps below 3 give the plain bodies.
    const struct { int cap; int expected; } cases[] = {
        { 1, 0 }, { 2, 0 }, { 3, 3 }, { 4, 4 }, { 5, 5 }, { 6, 6 }, { 7, 6 }, { 100, 6 },
    };

    // Example: cap 7 on a processor whose best level is 5 expects min (6, 5) = 5. Cap 2 expects 0,
    // because no level 1 or 2 exists.
    for (const auto& c : cases)
    {
        tvlfSetCpuLevel (c.cap);
        EXPECT_EQ (tvlfGetCpuLevel(), std::min (c.expected, best)) << "cap " << c.cap;
    }

    // Restores the uncapped level for the tests that follow.
    tvlfSetCpuLevel (-1);
}

TEST (CpuLevel, LimitHoldsThroughLaterSelections)
{
    {
        // The scoped limit outlives later -1 selections: -1 picks the best level under the limit
        // instead of removing it.
        const TvlfScopedCpuLevel plain (0);
        tvlfSetCpuLevel (-1);   // what every DSP and engine constructor does
        EXPECT_EQ (tvlfGetCpuLevel(), 0);

        {
            // An inner scope may set a different limit. Leaving it restores the outer limit of 0,
            // as the checks after the block show.
            const TvlfScopedCpuLevel sse (3);
            tvlfSetCpuLevel (-1);
            EXPECT_EQ (tvlfGetCpuLevel(), 3);
        }

        EXPECT_EQ (tvlfGetCpuLevel(), 0);
        EXPECT_EQ (tvlfGetCpuLevelLimit(), 0);
    }

    // Once the outer scope ends, no limit remains and the best level is active again.
    EXPECT_EQ (tvlfGetCpuLevelLimit(), -1);
    EXPECT_EQ (tvlfGetCpuLevel(), tvlfGetBestCpuLevel());
}

TEST (CpuLevel, EachTableKnowsItsLevel)
{
    // Each table's level field names the level it was built for.
    for (int level : { 0, 3, 4, 5, 6 })
        EXPECT_EQ (tvlfDispatchForLevel (level).level, level);

    // A level with no table of its own, such as 1 or a negative value, falls back to the generic
    // table.
    EXPECT_EQ (tvlfDispatchForLevel (1).level, 0);
    EXPECT_EQ (tvlfDispatchForLevel (-5).level, 0);
}

//==============================================================================
TEST (Allocation, HonoursAlignmentAndRefusesNegativeSizes)
{
    // Alignments below 8 are checked only to 8 bytes, hence std::max (alignment, 8).
    for (int alignment : { 1, 8, 16, 32, 64, 128 })
    {
        void* p = tvlfAllocate (40, alignment);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (reinterpret_cast<std::uintptr_t> (p) % (std::uintptr_t) std::max (alignment, 8), 0u) << alignment;
        tvlfFree (p);
    }

    // A zero-byte request still gives a non-null block that must be freed. Freeing null is
    // accepted.
    void* empty = tvlfAllocate (0, 16);
    EXPECT_NE (empty, nullptr);
    tvlfFree (empty);
    tvlfFree (nullptr);

    // A negative size and an alignment of 24, which is not a power of two, both throw
    // std::bad_alloc.
    EXPECT_THROW (tvlfAllocate (-1, 16), std::bad_alloc);
    EXPECT_THROW (tvlfAllocate (16, 24), std::bad_alloc);
}

TEST (Allocation, VecAllocAlignsForEachLevel)
{
    // Expected vecAlloc alignment per level: 8 bytes for generic, 16 for levels 3 to 5, 32 for
    // level 6.
    const struct { int level; std::uintptr_t alignment; } cases[] = { { 0, 8 }, { 3, 16 }, { 4, 16 }, { 5, 16 }, { 6, 32 } };

    for (const auto& c : cases)
    {
        const auto& table = tvlfDispatchForLevel (c.level);

        for (int n : { 1, 3, 17, 1000 })
        {
            float* p = table.vecAlloc (n);
            EXPECT_EQ (reinterpret_cast<std::uintptr_t> (p) % c.alignment, 0u);
            // Writing the last element checks that the block really holds n floats.
            p[n - 1] = 1.0f;

            // Storage may be released through any level's table.
            tvlfDispatchForLevel (0).vecFree (p);
            // vecFree nulls the caller's pointer as well as releasing the block.
            EXPECT_EQ (p, nullptr);
        }
    }
}

TEST (Allocation, CountsWhoseByteSizeExceedsAnIntAreRefused)
{
    // 4 bytes per float: from 2^29 floats on, the byte count no longer fits the allocator's int and
    // must not wrap round to a small block that the caller then overruns.
    for (int level : { 0, 3, 4, 5, 6 })
    {
        // Example: 1 << 29 floats times 4 bytes is 2^31, one past the largest int. -1 is refused
        // as well.
        for (int n : { (1 << 29), (1 << 30), 0x7fffffff, -1 })
        {
            float* p = nullptr;
            EXPECT_THROW (p = tvlfDispatchForLevel (level).vecAlloc (n), std::bad_alloc) << level << ", " << n;
            // p is still null after the expected throw, so this free is a no-op unless a call
            // wrongly returned a block.
            tvlfFree (p);
        }
    }

    // The Vector constructor goes through the same refusal.
    EXPECT_THROW (Vector<float> huge (1 << 30), std::bad_alloc);
}

//==============================================================================
// Every operation of every level against a double-precision reference, on lengths that exercise the
// SIMD tails and on unaligned addresses.
namespace
{
// Source operands shared by every case; each buffer holds at least 2n floats.
struct OpInputs
{
    const float* a;       // signed, in [-2, 2]
    const float* b;       // positive, in [0.25, 2]
    int n;
};

// One operation under test. run applies it to a given table, and expected builds the double
// reference from the untouched starting dst.
struct OpCase
{
    const char* name;
    bool positiveDst;                 // dst starts positive (sqrt, log) instead of signed
    bool pairs;                       // n counts complex pairs of a Perm spectrum
    bool sameBitsAtEveryLevel;        // element-wise: SIMD bodies must give the plain bits
    // The sumOfTerms marker (-1) switches to reductionTolerance instead of a per-element relative
    // bound.
    double relativeTolerance;         // per element, times max(1, |expected|); negative: a sum of n terms
    std::function<void (const TvlfDispatchTable&, float* dst, const OpInputs&)> run;
    std::function<std::vector<double> (const float* dst0, const OpInputs&, int level)> expected;
};

// Accumulates in double, in index order, so the reference does not depend on any level's summation
// order.
double sumOf (int n, const std::function<double (int)>& term)
{
    double s = 0.0;

    for (int i = 0; i < n; ++i)
        s += term (i);

    return s;
}

std::vector<OpCase> makeOpCases()
{
    using T = const TvlfDispatchTable&;
    using In = const OpInputs&;

    // Adapts a scalar formula into a reference that applies f to d0[i], a[i] and b[i] for i below
    // n, ignoring the level.
    auto elementwise = [] (std::function<double (double d, double a, double b)> f)
    {
        return [f] (const float* d0, In in, int)
        {
            std::vector<double> out ((size_t) in.n);

            for (int i = 0; i < in.n; ++i)
                out[(size_t) i] = f (d0[i], in.a[i], in.b[i]);

            return out;
        };
    };

    // A relative error unit for one float result. Cases scale it by 2 or 4 where rounding
    // compounds, as in multiply-add.
    const double ulp = 2.5e-7;
    const double sumOfTerms = -1.0;

    // Each row gives: name, positive dst, Perm pairs, same bits at every level, tolerance, run,
    // reference.
    return {
        { "vecZero", false, false, true, 0.0, [] (T t, float* d, In in) { t.vecZero (d, in.n); },
          elementwise ([] (double, double, double) { return 0.0; }) },
        { "vecMaxEvery", false, false, true, 0.0, [] (T t, float* d, In in) { t.vecMaxEvery (d, in.a, in.n); },
          elementwise ([] (double d, double a, double) { return std::max (d, a); }) },
        { "vecAdd", false, false, true, ulp, [] (T t, float* d, In in) { t.vecAdd (d, in.a, in.n); },
          elementwise ([] (double d, double a, double) { return d + a; }) },
        { "vecAddConst", false, false, true, ulp, [] (T t, float* d, In in) { t.vecAddConst (d, 0.375f, in.n); },
          elementwise ([] (double d, double, double) { return d + 0.375; }) },
        { "vecSub", false, false, true, ulp, [] (T t, float* d, In in) { t.vecSub (d, in.a, in.n); },
          elementwise ([] (double d, double a, double) { return d - a; }) },
        { "vecMul", false, false, true, ulp, [] (T t, float* d, In in) { t.vecMul (d, in.a, in.n); },
          elementwise ([] (double d, double a, double) { return d * a; }) },
        { "vecMulConst", false, false, true, ulp, [] (T t, float* d, In in) { t.vecMulConst (d, -1.25f, in.n); },
          elementwise ([] (double d, double, double) { return d * -1.25; }) },
        { "vecDiv", false, false, true, ulp, [] (T t, float* d, In in) { t.vecDiv (d, in.b, in.n); },
          elementwise ([] (double d, double, double b) { return d / b; }) },
        { "vecMulAdd", false, false, true, 4 * ulp, [] (T t, float* d, In in) { t.vecMulAdd (d, in.a, in.b, in.n); },
          elementwise ([] (double d, double a, double b) { return d + a * b; }) },
        { "vecAbs", false, false, true, 0.0, [] (T t, float* d, In in) { t.vecAbs (d, in.n); },
          elementwise ([] (double d, double, double) { return std::fabs (d); }) },
        { "vecExp", false, false, true, 2 * ulp, [] (T t, float* d, In in) { t.vecExp (d, in.n); },
          elementwise ([] (double d, double, double) { return std::exp (d); }) },
        { "vecSqrt", true, false, true, ulp, [] (T t, float* d, In in) { t.vecSqrt (d, in.n); },
          elementwise ([] (double d, double, double) { return std::sqrt (d); }) },
        { "vecLogFloor", true, false, true, 2 * ulp, [] (T t, float* d, In in) { t.vecLogFloor (d, 0.5f, 0.25f, in.n); },
          elementwise ([] (double d, double, double) { return std::log (d < 0.5 ? 0.25 : d); }) },
        { "vecThresholdBelow", false, false, true, 0.0, [] (T t, float* d, In in) { t.vecThresholdBelow (d, 0.1f, -7.0f, in.n); },
          elementwise ([] (double d, double, double) { return d < (double) 0.1f ? -7.0 : d; }) },
        { "vecThresholdAbove", false, false, true, 0.0, [] (T t, float* d, In in) { t.vecThresholdAbove (d, 0.1f, 7.0f, in.n); },
          elementwise ([] (double d, double, double) { return d > (double) 0.1f ? 7.0 : d; }) },
        { "vecWrapPhase", false, false, false, 4e-6, [] (T t, float* d, In in)
          {
              // Scaling by 9 spreads the signed inputs over [-18, 18], several turns, so the wrap
              // has whole turns to remove.
              std::vector<float> wide ((size_t) in.n);

              for (int i = 0; i < in.n; ++i)
                  wide[(size_t) i] = in.a[i] * 9.0f;

              t.vecWrapPhase (d, wide.data(), in.n);
          },
          [] (const float*, In in, int)
          {
              std::vector<double> out ((size_t) in.n);
              const double twoPi = 6.283185307179586;

              for (int i = 0; i < in.n; ++i)
              {
                  const double x = (double) (in.a[i] * 9.0f);
                  // Maps into (-pi, pi]. Example: x = 7 gives ceil ((7 - 3.1416) / 6.2832) = ceil
                  // (0.614) = 1, so 7 - 6.2832 = 0.7168.
                  out[(size_t) i] = x - twoPi * std::ceil ((x - 3.141592653589793) / twoPi);
              }

              return out;
          } },
        { "vecSinCos", false, false, true, 2 * ulp, [] (T t, float* d, In in) { t.vecSinCos (d, d + in.n, in.a, in.n); },
          [] (const float*, In in, int)
          {
              // The sines fill the first n outputs and the cosines the next n. The 2n + 8 buffer
              // leaves room for both.
              std::vector<double> out ((size_t) (2 * in.n));

              for (int i = 0; i < in.n; ++i)
              {
                  out[(size_t) i] = std::sin ((double) in.a[i]);
                  out[(size_t) (in.n + i)] = std::cos ((double) in.a[i]);
              }

              return out;
          } },

        // Reductions: the result goes to dst[0] (and an index to dst[1]).
        { "vecMaxIndex", false, false, false, 0.0, [] (T t, float* d, In in)
          {
              // The index is stored as a float in d[1], so the same comparison loop checks it next
              // to the value in d[0].
              int index = -1;
              t.vecMaxIndex (in.a, d, &index, in.n);
              d[1] = (float) index;
          },
          [] (const float*, In in, int)
          {
              // An empty input keeps the scan's starting value of -1e37 and index 0.
              if (in.n == 0)
                  return std::vector<double> { -1e37f, 0.0 };

              const auto at = std::max_element (in.a, in.a + in.n) - in.a;
              return std::vector<double> { in.a[at], (double) at };
          } },
        { "vecMinIndex", false, false, false, 0.0, [] (T t, float* d, In in)
          {
              int index = -1;
              t.vecMinIndex (in.a, d, &index, in.n);
              d[1] = (float) index;
          },
          [] (const float*, In in, int)
          {
              if (in.n == 0)
                  return std::vector<double> { 1e37f, 0.0 };

              const auto at = std::min_element (in.a, in.a + in.n) - in.a;
              return std::vector<double> { in.a[at], (double) at };
          } },
        { "vecMean", false, false, false, sumOfTerms, [] (T t, float* d, In in) { t.vecMean (in.a, d, in.n); },
          [] (const float*, In in, int)
          {
              return std::vector<double> { in.n > 0 ? sumOf (in.n, [&] (int i) { return (double) in.a[i]; }) / in.n : 0.0 };
          } },
        { "vecStdDev", false, false, false, sumOfTerms, [] (T t, float* d, In in) { t.vecStdDev (in.a, d, in.n); },
          [] (const float*, In in, int)
          {
              // Sample deviation, divided by n - 1. Example: {1, 3} gives mean 2, squares sum 2,
              // sqrt (2 / 1) = 1.414. Fewer than two values give 0.
              if (in.n <= 1)
                  return std::vector<double> { 0.0 };

              const double mean = sumOf (in.n, [&] (int i) { return (double) in.a[i]; }) / in.n;
              const double ss = sumOf (in.n, [&] (int i) { return (in.a[i] - mean) * (in.a[i] - mean); });
              return std::vector<double> { std::sqrt (ss / (in.n - 1)) };
          } },
        { "vecRms", false, false, false, sumOfTerms, [] (T t, float* d, In in) { t.vecRms (in.a, d, in.n); },
          [] (const float*, In in, int)
          {
              if (in.n == 0)
                  return std::vector<double> { 0.0 };

              // The root of the mean square; an empty input gives 0.
              return std::vector<double> { std::sqrt (sumOf (in.n, [&] (int i) { return (double) in.a[i] * in.a[i]; }) / in.n) };
          } },
        { "vecDot", false, false, false, sumOfTerms, [] (T t, float* d, In in) { t.vecDot (in.a, in.b, d, in.n); },
          [] (const float*, In in, int)
          {
              return std::vector<double> { sumOf (in.n, [&] (int i) { return (double) in.a[i] * in.b[i]; }) };
          } },

        // Perm spectra: n complex pairs, 2n floats.
        { "permAdd", false, true, true, ulp, [] (T t, float* d, In in) { t.permAdd (d, in.a, in.n); },
          [] (const float* d0, In in, int)
          {
              // Plain element-wise addition over all 2n floats, the packed first pair included.
              std::vector<double> out ((size_t) (2 * in.n));

              for (int i = 0; i < 2 * in.n; ++i)
                  out[(size_t) i] = (double) d0[i] + in.a[i];

              return out;
          } },
        { "permMul", false, true, true, 4 * ulp, [] (T t, float* d, In in) { t.permMul (d, in.a, in.n); },
          [] (const float* d0, In in, int)
          {
              std::vector<double> out ((size_t) (2 * in.n));

              if (in.n > 0)
              {
                  // The first pair holds two real values, so it is multiplied component by
                  // component, not as a complex number.
                  out[0] = (double) d0[0] * in.a[0];
                  out[1] = (double) d0[1] * in.a[1];
              }

              for (int i = 1; i < in.n; ++i)
              {
                  // Complex product for later bins. Example: (1, 2) times (3, 4) gives (3 - 8, 4 +
                  // 6) = (-5, 10).
                  const double a = d0[2 * i], b = d0[2 * i + 1], c = in.a[2 * i], d = in.a[2 * i + 1];
                  out[(size_t) (2 * i)] = a * c - b * d;
                  out[(size_t) (2 * i + 1)] = a * d + b * c;
              }

              return out;
          } },
        { "permMulAdd", false, true, true, 4 * ulp, [] (T t, float* d, In in) { t.permMulAdd (d, in.a, in.b, in.n); },
          [] (const float* d0, In in, int)
          {
              std::vector<double> out ((size_t) (2 * in.n));

              if (in.n > 0)
              {
                  // As in permMul, the first pair gets a component-wise product added; the other
                  // bins get a complex product added.
                  out[0] = d0[0] + (double) in.a[0] * in.b[0];
                  out[1] = d0[1] + (double) in.a[1] * in.b[1];
              }

              for (int i = 1; i < in.n; ++i)
              {
                  const double a = in.a[2 * i], b = in.a[2 * i + 1], c = in.b[2 * i], d = in.b[2 * i + 1];
                  out[(size_t) (2 * i)] = d0[2 * i] + a * c - b * d;
                  out[(size_t) (2 * i + 1)] = d0[2 * i + 1] + a * d + b * c;
              }

              return out;
          } },
        { "permMagnitude", false, true, true, 2 * ulp, [] (T t, float* d, In in) { t.permMagnitude (d, in.a, in.n); },
          [] (const float*, In in, int)
          {
              std::vector<double> out ((size_t) in.n);

              // Bin 0 uses only the first float, so its partner in the pair is ignored.
              if (in.n > 0)
                  out[0] = std::fabs ((double) in.a[0]);

              for (int i = 1; i < in.n; ++i)
                  out[(size_t) i] = std::hypot ((double) in.a[2 * i], (double) in.a[2 * i + 1]);

              return out;
          } },
        { "permPhase", false, true, false, 2 * ulp, [] (T t, float* d, In in) { t.permPhase (d, in.a, in.n); },
          [] (const float*, In in, int)
          {
              std::vector<double> out ((size_t) in.n);

              // The reference gives bin 0 the float value of pi whatever its input.
              if (in.n > 0)
                  out[0] = (double) 3.1415927f;

              for (int i = 1; i < in.n; ++i)
                  out[(size_t) i] = std::atan2 ((double) in.a[2 * i + 1], (double) in.a[2 * i]);

              return out;
          } },
        { "permConj", false, true, true, 0.0, [] (T t, float* d, In in) { t.permConj (d, 2 * in.n); },
          [] (const float* d0, In in, int)
          {
              std::vector<double> out (d0, d0 + 2 * in.n);

              for (int k = 1; k < in.n; ++k)
                  out[(size_t) (2 * k + 1)] = -out[(size_t) (2 * k + 1)];

              return out;
          } },
        { "permFromSplit", false, true, true, 0.0, [] (T t, float* d, In in) { t.permFromSplit (d, in.a, in.b, 2 * in.n); },
          [] (const float* d0, In in, int)
          {
              // Starting from d0, so the guard floats beyond 2n keep their values.
              std::vector<double> out (d0, d0 + 2 * in.n);

              if (in.n > 0)
              {
                  // The second float of the first pair takes a[n], the real value at half the
                  // float count. Example: 4 pairs (8 floats) read a[0..4]; b[0] and b[4] are
                  // unused.
                  out[0] = in.a[0];
                  out[1] = in.a[in.n];
              }

              for (int i = 1; i < in.n; ++i)
              {
                  out[(size_t) (2 * i)] = in.a[i];
                  out[(size_t) (2 * i + 1)] = in.b[i];
              }

              return out;
          } },
    };
}

// Only the sqrt and log cases need a positive starting dst.
bool usesSignedDst (const OpCase& c)
{
    return ! c.positiveDst;
}

// An absolute bound. Example: n = 4096 gives 1e-6 * 4096 * 4 = 0.016384.
double reductionTolerance (const OpInputs& in)
{
    // Summation order differs between levels; the bound grows with the number of terms.
    return 1e-6 * std::max (1, in.n) * 4.0;
}
} // namespace

TEST (Operations, MatchReferenceAtEveryLevelOnOddLengthsAndUnalignedData)
{
    // Lengths sit on and around 4, 8 and 16, so every SIMD body meets full blocks, tails and the
    // empty case.
    const int lengths[] = { 0, 1, 3, 4, 7, 8, 9, 15, 16, 17, 67, 4096 };
    // The seed moves on for each buffer, so every length, offset and operand gets different data.
    unsigned int seed = 1234;

    for (const auto& op : makeOpCases())
    {
        for (int n : lengths)
        {
            for (int offset : { 0, 1, 3 })
            {
                // 2n outputs at most, plus 8 guard floats that must come back unchanged.
                const int floats = 2 * n + 8;
                const auto a = randomFloats (floats, -2.0f, 2.0f, ++seed);
                const auto b = randomFloats (floats, 0.25f, 2.0f, ++seed);
                const auto d0 = usesSignedDst (op) ? randomFloats (floats, -2.0f, 2.0f, ++seed)
                                                   : randomFloats (floats, 0.05f, 2.0f, ++seed);

                // Each buffer gets its own offset, so source and destination are misaligned by
                // different amounts.
                OffsetBuffer aBuffer (floats, offset), bBuffer (floats, offset + 1);
                aBuffer.assign (a);
                bBuffer.assign (b);
                const OpInputs in { aBuffer.data(), bBuffer.data(), n };

                // Filled when level 0 runs; element-wise cases at other levels must then reproduce
                // it bit for bit.
                std::vector<float> plainResult;

                for (int level : supportedLevels())
                {
                    // A fresh dst per level, copied from d0, so each level starts from the same
                    // values.
                    OffsetBuffer dst (floats, offset + 2);
                    dst.assign (d0);
                    op.run (tvlfDispatchForLevel (level), dst.data(), in);

                    // The reference reads d0, not dst, because dst has already been overwritten.
                    const auto expected = op.expected (d0.data(), in, level);
                    const bool reduction = op.relativeTolerance < 0.0;

                    for (size_t i = 0; i < expected.size(); ++i)
                    {
                        // Example: vecAdd with an expected 3.0 allows 7.5e-7. An expected 0.2
                        // still allows 2.5e-7, since the scale never drops below 1.
                        const double tolerance = reduction ? reductionTolerance (in)
                                                           : op.relativeTolerance * std::max (1.0, std::fabs (expected[i]));
                        ASSERT_NEAR (dst[(int) i], expected[i], tolerance)
                            << op.name << ", n " << n << ", offset " << offset << ", " << levelName (level) << ", index " << i;
                    }

                    // Nothing beyond the operation's output may change.
                    for (int i = (int) expected.size(); i < floats; ++i)
                        ASSERT_EQ (dst[i], d0[(size_t) i]) << op.name << " wrote past its output, n " << n << ", " << levelName (level);

                    // Only the output span is kept for the bitwise comparison; the guard floats
                    // were checked above.
                    std::vector<float> result (dst.data(), dst.data() + expected.size());

                    if (level == 0)
                    {
                        plainResult = result;
                    }
                    else if (op.sameBitsAtEveryLevel)
                    {
                        ASSERT_EQ (result, plainResult) << op.name << ", n " << n << ", " << levelName (level);
                    }
                }
            }
        }
    }
}

TEST (Operations, InPlaceMagnitudeAndPhase)
{
    for (int level : supportedLevels())
    {
        const auto& table = tvlfDispatchForLevel (level);
        const auto spectrum = randomFloats (2 * 37, -3.0f, 3.0f, 99);

        // Both function pointers share the same signature, so one loop drives them.
        for (auto op : { table.permMagnitude, table.permPhase })
        {
            std::vector<float> separate (37), inPlace = spectrum;
            // The out-of-place run is the baseline.
            op (separate.data(), spectrum.data(), 37);
            // dst equals src here. Reading every pair before its bin is written must give
            // bit-identical results.
            op (inPlace.data(), inPlace.data(), 37);

            for (int i = 0; i < 37; ++i)
                ASSERT_EQ (inPlace[(size_t) i], separate[(size_t) i]) << levelName (level) << ", bin " << i;
        }
    }
}

//==============================================================================
TEST (Operations, MaxIndexReportsTheLastTieInPlainCodeAndTheFirstOtherwise)
{
    // The equal maxima sit at indexes 1 and 2, which separates the first-tie and last-tie rules.
    const float values[] = { 1.0f, 3.0f, 3.0f, 2.0f };

    for (int level : supportedLevels())
    {
        float max = 0.0f;
        int index = -1;
        tvlfDispatchForLevel (level).vecMaxIndex (values, &max, &index, 4);
        EXPECT_EQ (max, 3.0f);
        EXPECT_EQ (index, level == 0 ? 2 : 1) << levelName (level);

        // Of equal minima every level reports the first.
        const float low[] = { 2.0f, -1.0f, 5.0f, -1.0f };
        // Indexes 1 and 3 hold the equal minima, and index 1 is expected at every level.
        tvlfDispatchForLevel (level).vecMinIndex (low, &max, &index, 4);
        EXPECT_EQ (index, 1) << levelName (level);
    }

    // Long enough for the vector path, with NaN entries that never win.
    const float nan = std::nanf ("");
    // With 13 floats, 7.0 appears at indexes 2 and 9. The plain level reports the later one and
    // the others the earlier. NaN loses every comparison, so it never becomes the maximum.
    const float longer[] = { nan, 1.0f, 7.0f, nan, -3.0f, 2.0f, 0.0f, 0.0f, 0.0f, 7.0f, 1.0f, nan, 4.0f };

    for (int level : supportedLevels())
    {
        float max = 0.0f;
        int index = -1;
        tvlfDispatchForLevel (level).vecMaxIndex (longer, &max, &index, 13);
        EXPECT_EQ (max, 7.0f) << levelName (level);
        EXPECT_EQ (index, level == 0 ? 9 : 2) << levelName (level);
    }

    // Every value is below the plain scan's start of -1e37, so nothing replaces it. The result is
    // index 0 with -1e37, a value not in the array.
    const float tiny[] = { -2e37f, -3e37f, -5e37f };
    float max = 0.0f;
    int index = -1;
    tvlfDispatchForLevel (0).vecMaxIndex (tiny, &max, &index, 3);
    EXPECT_EQ (index, 0);
    EXPECT_EQ (max, -1e37f);
}

TEST (Operations, MaxIndexAgreesWithItsScanOnZerosNaNAndExtremes)
{
    // The plain level is the scan "x >= max from -1e37"; the others report the first of the equal
    // maxima, with the element's own value, and the first element when there is only NaN.
    auto plainScan = [] (const std::vector<float>& v, float& max, int& index)
    {
        // Uses >=, so equal values move the index to the later one, and +0 and -0 count as equal.
        max = -1e37f;
        index = 0;

        for (size_t i = 0; i < v.size(); ++i)
        {
            if (v[i] >= max)
            {
                max = v[i];
                index = (int) i;
            }
        }
    };

    const float nan = std::nanf ("");
    const float inf = HUGE_VALF;
    // The cases are: mixed signed zeros; a lead -0 followed by a later +0; all NaN; -inf around a
    // NaN; ties at -1e37; values all below the start value with a trailing NaN; and several
    // infinities among NaN.
    const std::vector<std::vector<float>> cases {
        { 0.0f, -0.0f, 0.0f, -0.0f, -1.0f, -0.0f, -2.0f, -3.0f, -0.0f, -5.0f },
        { -0.0f, 0.0f, -1.0f, -2.0f, -3.0f, -4.0f, -5.0f, -6.0f, -7.0f, -8.0f, 0.0f, -0.0f },
        { nan, nan, nan, nan, nan, nan, nan, nan, nan },
        { -inf, -inf, nan, -inf, -inf, -inf, -inf, -inf, -inf, -inf },
        { -1e37f, -2e37f, -1e37f, -3e37f, -1e37f, -4e37f, -5e37f, -6e37f, -7e37f, -1e38f },
        { -2e37f, -2e37f, -3e37f, -4e37f, -5e37f, -6e37f, -7e37f, -8e37f, -9e37f, nan },
        { 1.0f, inf, 2.0f, nan, inf, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f, 10.0f, 11.0f, 12.0f, 13.0f, 14.0f, 15.0f, inf, 0.0f },
    };

    for (size_t c = 0; c < cases.size(); ++c)
    {
        const auto& v = cases[c];

        for (int level : supportedLevels())
        {
            float max = 0.0f, expectedMax = 0.0f;
            int index = -1, expectedIndex = 0;
            tvlfDispatchForLevel (level).vecMaxIndex (v.data(), &max, &index, (int) v.size());

            if (level == 0)
            {
                plainScan (v, expectedMax, expectedIndex);
            }
            else
            {
                // Model for the SIMD levels: start at element 0 and move only to a strictly
                // greater non-NaN, or away from a NaN start.
                expectedIndex = 0;

                for (size_t i = 0; i < v.size(); ++i)
                    if (! std::isnan (v[i]) && (std::isnan (v[(size_t) expectedIndex]) || v[i] > v[(size_t) expectedIndex]))
                        expectedIndex = (int) i;

                // The expected maximum is the element itself, so the sign of a zero and the NaN
                // bits are part of the check.
                expectedMax = v[(size_t) expectedIndex];
            }

            EXPECT_EQ (index, expectedIndex) << "case " << c << ", " << levelName (level);
            // memcmp compares bits, so -0 against +0 fails, and a NaN from the same element
            // passes.
            EXPECT_EQ (std::memcmp (&max, &expectedMax, sizeof (float)), 0) << "case " << c << ", " << levelName (level)
                                                                           << ": " << max << " instead of " << expectedMax;
        }
    }
}

TEST (Operations, PermMagnitudeIgnoresTheNyquistValue)
{
    for (int level : supportedLevels())
    {
        const float spectrum[] = { -2.0f, 5.0f, 3.0f, 4.0f };
        float out[2] = {};
        // Example: bin 0 gives |-2| = 2 and ignores 5; bin 1 gives hypot (3, 4) = 5.
        tvlfDispatchForLevel (level).permMagnitude (out, spectrum, 2);
        EXPECT_EQ (out[0], 2.0f) << levelName (level);
        EXPECT_EQ (out[1], 5.0f) << levelName (level);
    }
}

TEST (Operations, PermPhaseOfAZeroRealPartDependsOnTheLevel)
{
    for (int level : supportedLevels())
    {
        // The pairs are (1, 1), (0, -2), (0, 2) and (-1, 0). Bin 0 gives pi. Bin 1 has a zero real
        // part and a negative imaginary part, and its sign differs between the generic and SIMD
        // levels.
        const float spectrum[] = { 1.0f, 1.0f, 0.0f, -2.0f, 0.0f, 2.0f, -1.0f, 0.0f };
        float out[4] = {};
        tvlfDispatchForLevel (level).permPhase (out, spectrum, 4);
        EXPECT_EQ (out[0], 3.1415927f);
        EXPECT_EQ (out[1], level == 0 ? 1.5707964f : -1.5707964f) << levelName (level);
        EXPECT_EQ (out[2], 1.5707964f);
        EXPECT_EQ (out[3], 3.1415927f);
    }
}

TEST (Operations, WrapPhaseMapsIntoTheHalfOpenInterval)
{
    const float pi = 3.1415927f;
    // Example: 3pi/2 wraps to -pi/2; 7 wraps to 7 - 2pi, about 0.717; -pi maps to pi, the closed
    // end of the interval.
    const float in[] = { 3.0f * pi / 2.0f, -pi, 0.0f, 7.0f, -7.0f, pi, 2.5f, -2.5f };
    float out[8] = {};

    tvlfDispatchForLevel (0).vecWrapPhase (out, in, 8);
    EXPECT_NEAR (out[0], -pi / 2.0f, 1e-6f);
    EXPECT_EQ (out[1], pi);
    EXPECT_EQ (out[2], 0.0f);
    EXPECT_NEAR (out[3], 7.0f - 2.0f * pi, 1e-6f);
    EXPECT_NEAR (out[4], -7.0f + 2.0f * pi, 1e-6f);
    EXPECT_EQ (out[5], pi);

    // The SIMD bodies floor by truncation, which maps pi (an exact whole turn) one turn lower.
    for (int level : supportedLevels())
    {
        if (level == 0)
            continue;

        float simd[8] = {};
        tvlfDispatchForLevel (level).vecWrapPhase (simd, in, 8);

        for (int i = 0; i < 8; ++i)
        {
            // Index 5 holds pi, the one input on which the generic and SIMD levels differ.
            if (i == 5)
                EXPECT_EQ (simd[i], -pi) << levelName (level);
            else
                EXPECT_NEAR (simd[i], out[i], 1e-6f) << levelName (level) << ", " << i;
        }
    }
}

TEST (Operations, WrapPhaseStaysInRangeForHugeAngles)
{
    // Beyond the range of a 32-bit integer conversion the vector bodies must not produce garbage.
    const float in[] = { 1e10f, -1e10f, 3e9f, -3e9f, 1e30f, -1e30f, 12345.6f, -12345.6f };

    for (int level : supportedLevels())
    {
        float out[8] = {};
        tvlfDispatchForLevel (level).vecWrapPhase (out, in, 8);

        for (int i = 0; i < 8; ++i)
        {
            EXPECT_TRUE (std::isfinite (out[i])) << levelName (level) << ", " << in[i];

            // Float rounding of huge angles is coarse; only the range is meaningful there.
            const float bound = std::fabs (in[i]) > 1e6f ? std::fabs (in[i]) * 1e-6f : 3.1415927f + 1e-3f;
            // Example: 1e10 allows |out| up to 1e4, while 12345.6 must stay within pi + 1e-3.
            EXPECT_LE (std::fabs (out[i]), std::max (bound, 3.1415927f + 1e-3f)) << levelName (level) << ", " << in[i];
        }
    }
}

TEST (Operations, PermSplitRoundTripAndHelpers)
{
    // Five reals and three imaginary parts are used for eight floats. im[0] and im[4] are skipped,
    // because bins 0 and n/2 carry no imaginary part.
    const float re[] = { 1.0f, 2.0f, 3.0f, 4.0f, 5.0f };
    const float im[] = { 9.0f, 6.0f, 7.0f, 8.0f, 9.0f };
    float perm[8] = {};
    // The count is in floats. The first pair packs re[0] and re[4], and then re/im pairs follow.
    permFromSplit (perm, re, im, 8);

    const float expected[] = { 1.0f, 5.0f, 2.0f, 6.0f, 3.0f, 7.0f, 4.0f, 8.0f };

    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (perm[i], expected[i]);

    float backRe[5] = {}, backIm[5] = { -1.0f, 0.0f, 0.0f, 0.0f, -1.0f };
    // backIm starts with -1 at both ends, to show those slots are never written.
    permToSplit (backRe, backIm, perm, 8);

    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (backRe[i], re[i]);

    EXPECT_EQ (backIm[0], -1.0f) << "im[0] is not written";
    EXPECT_EQ (backIm[4], -1.0f) << "im[n/2] is not written";
    EXPECT_EQ (backIm[2], 7.0f);

    // Example: 5 gives 10 and 11.
    EXPECT_EQ (sizeTwice (5), 10);
    EXPECT_EQ (sizeTwicePlusOne (5), 11);
    // Only checks that the call goes through the active table.
    tvlfDispatch().noOperation();
}

TEST (Operations, DegenerateCountsGiveZeroNotNaN)
{
    for (int level : supportedLevels())
    {
        const auto& table = tvlfDispatchForLevel (level);
        const float one = 4.0f;
        // out starts at -1, so each expected 0 proves the call wrote it.
        float out = -1.0f;

        // Zero-count mean, RMS and dot, and a one-value deviation, give 0 instead of dividing by
        // zero.
        table.vecMean (&one, &out, 0);
        EXPECT_EQ (out, 0.0f);
        table.vecStdDev (&one, &out, 1);
        EXPECT_EQ (out, 0.0f);
        table.vecRms (&one, &out, 0);
        EXPECT_EQ (out, 0.0f);
        table.vecDot (&one, &one, &out, 0);
        EXPECT_EQ (out, 0.0f);
    }
}

//==============================================================================
TEST (VectorFloat, ConstructionOwnershipAndCopies)
{
    // A default vector holds nothing and owns nothing.
    const Vector<float> empty;
    EXPECT_EQ (empty.size, 0);
    EXPECT_EQ (empty.data, nullptr);
    EXPECT_FALSE (empty.ownsData);

    // Zero and negative sizes both give an empty vector with null data.
    for (int n : { 0, -3 })
    {
        const Vector<float> none (n);
        EXPECT_EQ (none.size, 0);
        EXPECT_EQ (none.data, nullptr);
    }

    // A new vector is zero-filled and owns its storage.
    Vector<float> v (5);
    ASSERT_EQ (v.size, 5);
    EXPECT_TRUE (v.ownsData);

    for (float x : v)
        EXPECT_EQ (x, 0.0f);

    v[2] = 7.0f;

    // Copying duplicates the samples; writes to the copy leave the source unchanged.
    Vector<float> copy (v);
    EXPECT_NE (copy.data, v.data);
    EXPECT_EQ (copy[2], 7.0f);
    copy[2] = 1.0f;
    EXPECT_EQ (v[2], 7.0f);

    // A move takes the storage pointer and leaves the source empty with size 0.
    float* storage = v.data;
    Vector<float> moved (std::move (v));
    EXPECT_EQ (moved.data, storage);
    EXPECT_EQ (v.data, nullptr);
    EXPECT_EQ (v.size, 0);

    // Same size: the samples are overwritten in place.
    float* copyStorage = copy.data;
    // Assigning a vector of equal size reuses the existing storage.
    copy = moved;
    EXPECT_EQ (copy.data, copyStorage);
    EXPECT_EQ (copy[2], 7.0f);

    // A different size reallocates: other grows from 3 to 5 and owns the new block.
    Vector<float> other (3);
    other = moved;
    EXPECT_EQ (other.size, 5);
    EXPECT_TRUE (other.ownsData);
    EXPECT_EQ (other[2], 7.0f);

    // allocate resizes and zero-fills the new samples.
    other.allocate (2);
    EXPECT_EQ (other.size, 2);
    EXPECT_EQ (other[1], 0.0f);
    // clear releases the storage and drops ownership.
    other.clear();
    EXPECT_EQ (other.size, 0);
    EXPECT_FALSE (other.ownsData);
}

TEST (VectorFloat, SectionsViewWithoutOwning)
{
    Vector<float> v (8);

    for (int i = 0; i < 8; ++i)
        v[i] = (float) i;

    {
        // A section made from a pointer and size views that memory without owning it.
        Vector<float>::Section all (v.data, 8);
        EXPECT_FALSE (all.ownsData);
        EXPECT_EQ (all.data, v.data);

        // Start 2, length 3 views the values 2, 3 and 4.
        const Vector<float>::Section middle (v, 2, 3);
        EXPECT_EQ (middle.size, 3);
        EXPECT_EQ (middle[0], 2.0f);

        // The length is clamped to the end: start 6 with length 10 on 8 samples gives 2.
        Vector<float>::Section clamped (v, 6, 10);
        EXPECT_EQ (clamped.size, 2);

        // Copying or assigning a section copies the view, never the samples.
        Vector<float>::Section copy (middle);
        EXPECT_EQ (copy.data, middle.data);
        copy = all;
        EXPECT_EQ (copy.size, 8);
        EXPECT_FALSE (copy.ownsData);

        // Copying a section into a vector takes the samples, not the view.
        Vector<float> owned (middle);
        EXPECT_TRUE (owned.ownsData);
        EXPECT_NE (owned.data, middle.data);

        // A null pointer gives an empty section whatever size is asked for.
        const Vector<float>::Section none (nullptr, 4);
        EXPECT_EQ (none.size, 0);

        // A start past the end gives an empty section with null data.
        const Vector<float>::Section outside (v, 9, 2);
        EXPECT_EQ (outside.size, 0);
        EXPECT_EQ (outside.data, nullptr);
    }

    // The views are gone; the storage is still the vector's.
    EXPECT_TRUE (v.ownsData);
    // The sections never owned the storage, so the vector's samples are intact after they are
    // gone.
    EXPECT_EQ (v[7], 7.0f);
}
