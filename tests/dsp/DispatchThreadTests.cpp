#include "analysis/dsp/Dispatch.h"
#include "analysis/dsp/Fft.h"
#include "analysis/dsp/Resampler.h"
#include "analysis/dsp/Vector.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

// Every DSP and engine constructor selects the level again, so engines built on different threads
// fill the table at the same time as others run operations through it.
TEST (DispatchThreads, SelectingFromManyThreadsWhileOthersComputeIsSafe)
{
    const int numThreads = 8;
    std::atomic<int> failures { 0 };
    std::atomic<bool> go { false };
    std::vector<std::thread> threads;

    for (int t = 0; t < numThreads; ++t)
    {
        threads.emplace_back ([t, &failures, &go]
        {
            while (! go.load())
                std::this_thread::yield();

            Vector<float> a (257), b (257);

            for (int i = 0; i < 257; ++i)
            {
                a[i] = (float) (i % 7) - 3.0f;
                b[i] = 0.5f;
            }

            for (int round = 0; round < 400; ++round)
            {
                // Half the threads also switch levels, as a test selecting a cap would.
                tvlfSetCpuLevel ((t % 2 == 0) ? -1 : (round % 2 == 0 ? 0 : 6));

                Vector<float> sum (a);
                vecAdd (sum.data, b.data, sum.size);
                vecMulConst (sum.data, 2.0f, sum.size);

                for (int i = 0; i < 257; ++i)
                    if (sum[i] != (a[i] + 0.5f) * 2.0f)
                        failures.fetch_add (1);

                CtvlfFFT_If* fft = nullptr;

                if (fftCreate (fft, 64, 1, tvlfWindowHann) != 0 || fft == nullptr)
                {
                    failures.fetch_add (1);
                    continue;
                }

                std::vector<float> block (64, 1.0f), spectrum (64);
                fft->forward (spectrum.data(), block.data());

                if (std::abs (spectrum[0] - 32.0f) > 1.0f)
                    failures.fetch_add (1);

                // Freed whatever level the table has moved to meanwhile.
                if (fftDestroy (fft) != 0 || fft != nullptr)
                    failures.fetch_add (1);

                CResampleBase* resampler = nullptr;

                if (round % 50 == 0)
                {
                    if (CResampleBase::create (resampler, 6, 256, 1, 0, true) != 0)
                        failures.fetch_add (1);

                    CResampleBase::destroy (resampler);
                }
            }
        });
    }

    go.store (true);

    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ (failures.load(), 0);

    tvlfSetCpuLevel (-1);
    EXPECT_EQ (tvlfGetCpuLevel(), tvlfGetBestCpuLevel());
}

// Resamplers made on several threads at once share one per-phase table per conversion (made by
// whichever thread comes first, dropped and made again as the last user goes) and convert with
// it side by side; every stream must come out with the bits of the scalar loop.
TEST (DispatchThreads, ResamplersMadeOnManyThreadsShareTheirTablesSafely)
{
    const float rates[] = { 48000.0f, 96000.0f, 32000.0f };
    std::vector<float> in (20000);

    for (size_t i = 0; i < in.size(); ++i)
        in[i] = (float) std::sin (0.01 * (double) i * (1.0 + 1.0e-4 * (double) i));

    const auto convert = [&in] (float inRate, bool prepare)
    {
        CResampleBase* r = nullptr;
        std::vector<float> out;

        if (CResampleBase::create (r, 6, 4096, 1, 0, true) != 0 || r == nullptr)
            return out;

        if (prepare)
            r->prepare (inRate, 11025.0f);

        std::vector<float> block (4096);

        for (size_t start = 0; start + 4096 <= in.size(); start += 4096)
        {
            const int n = CResampleBase::process (r, in.data() + start, block.data(), inRate, 11025.0f, 1, 4096);
            out.insert (out.end(), block.begin(), block.begin() + n);
        }

        CResampleBase::destroy (r);
        return out;
    };

    std::vector<std::vector<float>> expected;

    for (float rate : rates)
        expected.push_back (convert (rate, false));

    const int numThreads = 6;
    std::atomic<int> failures { 0 };
    std::atomic<bool> go { false };
    std::vector<std::thread> threads;

    for (int t = 0; t < numThreads; ++t)
    {
        threads.emplace_back ([t, &rates, &expected, &convert, &failures, &go]
        {
            while (! go.load())
                std::this_thread::yield();

            for (int round = 0; round < 6; ++round)
            {
                const int which = (t + round) % 3;

                if (convert (rates[which], true) != expected[(size_t) which])
                    failures.fetch_add (1);
            }
        });
    }

    go = true;

    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ (failures.load(), 0);
}

// Spectra made with one configuration share one transform, so threads run forward on one object
// at once: it must only read the object.
TEST (DispatchThreads, ForwardTransformsOfOneObjectRunSideBySide)
{
    CtvlfFFT_If* fft = nullptr;
    ASSERT_EQ (fftCreate (fft, 4096, 1, tvlfWindowHann), 0);

    std::vector<float> block (4096), expected (4096);

    for (size_t i = 0; i < block.size(); ++i)
        block[i] = (float) std::sin (0.05 * (double) i) + 0.25f * (float) std::cos (0.31 * (double) i);

    fft->forward (expected.data(), block.data());

    std::atomic<int> failures { 0 };
    std::atomic<bool> go { false };
    std::vector<std::thread> threads;

    for (int t = 0; t < 4; ++t)
    {
        threads.emplace_back ([fft, &block, &expected, &failures, &go]
        {
            while (! go.load())
                std::this_thread::yield();

            std::vector<float> spectrum (4096), inPlace (4096);

            for (int round = 0; round < 50; ++round)
            {
                fft->forward (spectrum.data(), block.data());
                inPlace = block;
                fft->forward (inPlace.data(), inPlace.data());

                if (spectrum != expected || inPlace != expected)
                    failures.fetch_add (1);
            }
        });
    }

    go = true;

    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ (failures.load(), 0);
    fftDestroy (fft);
}
