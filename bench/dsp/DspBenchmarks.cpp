/*
 * Google Benchmark programs that time the DSP library's kernels at each processor level: vector
 * arithmetic at 256 and 4096 samples, a 4096-point real FFT in both directions, and conversion of
 * 4096-frame blocks from 44.1, 48 and 96 kHz to 11025 Hz. Each benchmark reads its level from
 * range(0) and skips itself when the processor lacks that level. It builds its inputs from seeded
 * random vectors outside the timed loop and reports items so that the output reads as samples per
 * second. The vector kernels share runVectorOp, which supplies the level's dispatch table and
 * three vectors.
 */
#include "analysis/dsp/Dispatch.h"
#include "analysis/dsp/Fft.h"
#include "analysis/dsp/Resampler.h"
#include "analysis/dsp/Vector.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

// Each benchmark takes the processor level as its first argument and reports samples per second.
namespace
{
// Each benchmark is registered once per entry; entries above tvlfGetBestCpuLevel() are skipped at
// run time.
const std::vector<long> allLevels { 0, 3, 4, 5, 6 };

bool skipUnsupported (benchmark::State& state, int level)
{
    if (level <= tvlfGetBestCpuLevel())
        return false;

    state.SkipWithError ("level not supported by this processor");
    return true;
}

Vector<float> randomVector (int n, float lo, float hi, unsigned int seed)
{
    // Fixed seeds give every run the same data, so timings compare across levels.
    std::mt19937 engine (seed);
    std::uniform_real_distribution<float> distribution (lo, hi);
    Vector<float> v (n);

    for (auto& x : v)
        x = distribution (engine);

    return v;
}

template <typename Body>
void runVectorOp (benchmark::State& state, Body body)
{
    const auto level = (int) state.range (0);
    const auto n = (int) state.range (1);

    if (skipUnsupported (state, level))
        return;

    const auto& table = tvlfDispatchForLevel (level);
    // dst starts in 0.5..1.5, away from zero, while a and b span -1..1; the separate seeds give
    // three different vectors.
    auto dst = randomVector (n, 0.5f, 1.5f, 1);
    const auto a = randomVector (n, -1.0f, 1.0f, 2);
    const auto b = randomVector (n, -1.0f, 1.0f, 3);

    for (auto _ : state)
    {
        body (table, dst.data, a.data, b.data, n);
        // These keep the compiler from dropping the kernel's writes as unused.
        benchmark::DoNotOptimize (dst.data);
        benchmark::ClobberMemory();
    }

    state.SetItemsProcessed ((int64_t) state.iterations() * n);
    state.SetLabel ("level " + std::to_string (level));
}

void vectorArgs (benchmark::internal::Benchmark* b)
{
    // 5 levels times 2 sizes gives 10 runs of each vector benchmark.
    b->ArgsProduct ({ allLevels, { 256, 4096 } });
}

void BM_vecAdd (benchmark::State& state)
{
    runVectorOp (state, [] (const TvlfDispatchTable& t, float* d, const float* a, const float*, int n) { t.vecAdd (d, a, n); });
}

void BM_vecMul (benchmark::State& state)
{
    // By the sign of b, so repeated products neither vanish into denormals nor overflow.
    static thread_local std::vector<float> signs;

    runVectorOp (state, [] (const TvlfDispatchTable& t, float* d, const float*, const float* b, int n)
    {
        // signs is built only on the first call for a size, so the later timed calls do the
        // multiply alone; multiplying by ±1 keeps each magnitude of dst unchanged.
        if ((int) signs.size() != n)
        {
            signs.resize ((size_t) n);

            for (int i = 0; i < n; ++i)
                signs[(size_t) i] = b[i] < 0.0f ? -1.0f : 1.0f;
        }

        t.vecMul (d, signs.data(), n);
    });
}

void BM_vecMulConst (benchmark::State& state)
{
    // A factor just above 1 changes dst only slowly over many iterations.
    runVectorOp (state, [] (const TvlfDispatchTable& t, float* d, const float*, const float*, int n) { t.vecMulConst (d, 1.0000001f, n); });
}

void BM_vecMulAdd (benchmark::State& state)
{
    runVectorOp (state, [] (const TvlfDispatchTable& t, float* d, const float* a, const float* b, int n) { t.vecMulAdd (d, a, b, n); });
}

void BM_vecDot (benchmark::State& state)
{
    runVectorOp (state, [] (const TvlfDispatchTable& t, float* d, const float* a, const float* b, int n) { t.vecDot (a, b, d, n); });
}

void BM_vecRms (benchmark::State& state)
{
    runVectorOp (state, [] (const TvlfDispatchTable& t, float* d, const float* a, const float*, int n) { t.vecRms (a, d, n); });
}

void BM_vecMaxIndex (benchmark::State& state)
{
    runVectorOp (state, [] (const TvlfDispatchTable& t, float* d, const float* a, const float*, int n)
    {
        int index = 0;
        t.vecMaxIndex (a, d, &index, n);
        benchmark::DoNotOptimize (index);
    });
}

void BM_permMagnitude (benchmark::State& state)
{
    // n floats of spectrum, n / 2 magnitudes.
    runVectorOp (state, [] (const TvlfDispatchTable& t, float* d, const float* a, const float*, int n) { t.permMagnitude (d, a, n / 2); });
}

BENCHMARK (BM_vecAdd)->Apply (vectorArgs);
BENCHMARK (BM_vecMul)->Apply (vectorArgs);
BENCHMARK (BM_vecMulConst)->Apply (vectorArgs);
BENCHMARK (BM_vecMulAdd)->Apply (vectorArgs);
BENCHMARK (BM_vecDot)->Apply (vectorArgs);
BENCHMARK (BM_vecRms)->Apply (vectorArgs);
BENCHMARK (BM_vecMaxIndex)->Apply (vectorArgs);
BENCHMARK (BM_permMagnitude)->Apply (vectorArgs);

//==============================================================================
void BM_realFft4096 (benchmark::State& state)
{
    const auto level = (int) state.range (0);
    const bool inverse = state.range (1) != 0;

    if (skipUnsupported (state, level))
        return;

    CtvlfFFT_If* fft = nullptr;
    tvlfDispatchForLevel (level).fftCreate (fft, 4096, 1, tvlfWindowHann);
    const auto in = randomVector (4096, -1.0f, 1.0f, 4);
    Vector<float> spectrum (4096), out (4096);
    // One forward transform before timing fills spectrum, so the inverse runs have real data to
    // transform.
    fft->forward (spectrum.data, in.data);

    for (auto _ : state)
    {
        if (inverse)
            fft->inverse (out.data, spectrum.data);
        else
            fft->forward (spectrum.data, in.data);

        benchmark::ClobberMemory();
    }

    // The FFT is destroyed through the same level's table that created it.
    tvlfDispatchForLevel (level).fftDestroy (fft);
    state.SetItemsProcessed ((int64_t) state.iterations() * 4096);
    state.SetLabel (std::string (inverse ? "inverse" : "forward, Hann") + ", level " + std::to_string (level));
}

BENCHMARK (BM_realFft4096)->ArgsProduct ({ allLevels, { 0, 1 } });

//==============================================================================
void BM_resampleTo11025 (benchmark::State& state)
{
    const auto level = (int) state.range (0);
    const auto inRate = (float) state.range (1);

    if (skipUnsupported (state, level))
        return;

    // selected lives until the function returns, so the resampler is created and run while it is
    // in effect.
    const TvlfScopedCpuLevel selected (level);
    CResampleBase* resampler = nullptr;
    // Filter length 6, as in the engine's Resample.
    CResampleBase::create (resampler, 6, 4096, 1, 0, true);
    resampler->prepare (inRate, 11025.0f);   // as the engine does

    const auto in = randomVector (4096, -1.0f, 1.0f, 5);
    // Downsampling gives fewer frames than it takes, roughly 4096 × 11025 / 44100 = 1024 at 44.1
    // kHz, so 4096 output slots leave ample room at every rate here.
    Vector<float> out (4096);

    for (auto _ : state)
    {
        benchmark::DoNotOptimize (CResampleBase::process (resampler, in.data, out.data, inRate, 11025.0f, 1, 4096));
        benchmark::ClobberMemory();
    }

    CResampleBase::destroy (resampler);
    // Counted in input frames, so the rates compare by how much audio each call consumes.
    state.SetItemsProcessed ((int64_t) state.iterations() * 4096);
    state.SetLabel ("input frames, " + std::to_string ((int) inRate) + " Hz, level " + std::to_string (level));
}

BENCHMARK (BM_resampleTo11025)->ArgsProduct ({ allLevels, { 44100, 48000, 96000 } });
} // namespace
