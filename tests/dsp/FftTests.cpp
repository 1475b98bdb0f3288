/*
 * Checks the FFT behind every CPU level the processor supports. Each test builds transforms
 * through a level's dispatch table, usually via FftHolder, which releases them through that same
 * table. The Perm-packed spectra are compared with closed forms, with a double-precision DFT, or
 * bit for bit with the level-0 output. The tests also cover window shapes, zero padding from
 * oversampling, in-place versus separate-buffer calls, argument checks on create, and release
 * through a table other than the one that made the object. The power-of-two helpers are checked at
 * the end.
 */
#include "analysis/dsp/Dispatch.h"
#include "analysis/dsp/Fft.h"
#include "analysis/dsp/Status.h"

#include "DspTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

using dspTest::levelName;
using dspTest::randomFloats;
using dspTest::supportedLevels;

namespace
{
/** Owns an FFT made through a level's table and releases it through the same table. */
struct FftHolder
{
    // Binds the level's table once, so the object is created and later destroyed through the same
    // level; status keeps create's return so tests can assert it before touching fft.
    FftHolder (int level, int blockSize, int oversampling, int windowType)
        : table (tvlfDispatchForLevel (level))
    {
        status = table.fftCreate (fft, blockSize, oversampling, windowType);
    }

    ~FftHolder()
    {
        // A failed create leaves fft null, so only a transform that was actually made is
        // destroyed.
        if (fft != nullptr)
            table.fftDestroy (fft);
    }

    const TvlfDispatchTable& table;
    CtvlfFFT_If* fft = nullptr;
    int status = -1;
};

/** The Perm-packed spectrum of x (zero-padded to n) by a direct double-precision DFT. */
std::vector<double> referencePerm (const std::vector<float>& x, int n)
{
    // Angles are tabulated over one period and looked up by (j*k) mod n, so each term uses an
    // exact 2π·m/n rather than a large product whose rounding would grow with n.
    std::vector<double> cosTable ((size_t) n), sinTable ((size_t) n);

    for (int m = 0; m < n; ++m)
    {
        cosTable[(size_t) m] = std::cos (2.0 * M_PI * m / n);
        sinTable[(size_t) m] = std::sin (2.0 * M_PI * m / n);
    }

    auto bin = [&] (int k, double& re, double& im)
    {
        re = im = 0.0;

        // Only the given samples are summed, so when x is shorter than n the missing entries act
        // as zero padding.
        for (size_t j = 0; j < x.size(); ++j)
        {
            // Reducing modulo n keeps the index inside the tables; for example n = 8, j = 5, k = 3
            // gives 15 mod 8 = 7.
            const auto m = (size_t) (((long long) j * k) % n);
            re += x[j] * cosTable[m];
            im -= x[j] * sinTable[m];
        }
    };

    std::vector<double> perm ((size_t) n);
    double re = 0.0, im = 0.0;
    // In Perm packing, entry 0 holds the real DC bin and entry 1 the real Nyquist bin, both purely
    // real for real input; bins 1 to n/2-1 follow as real/imaginary pairs at 2k and 2k+1.
    bin (0, re, im);
    perm[0] = re;
    bin (n / 2, re, im);
    perm[1] = re;

    for (int k = 1; k < n / 2; ++k)
    {
        bin (k, re, im);
        perm[(size_t) (2 * k)] = re;
        perm[(size_t) (2 * k + 1)] = im;
    }

    return perm;
}

std::vector<int> sizesUpTo4096()
{
    std::vector<int> sizes;

    for (int n = 4; n <= 4096; n *= 2)
        sizes.push_back (n);

    return sizes;
}

/** Rounding of a float FFT grows with log2 N per element; the spectrum's scale with N. */
double fftTolerance (int n, double maxAbsInput)
{
    // For n = 4096 and inputs within ±1 this is 2e-7 · 12 · 4096 ≈ 0.0098.
    return 2e-7 * std::log2 ((double) n) * n * std::max (1.0, maxAbsInput);
}
} // namespace

TEST (Fft, ImpulseGivesAFlatSpectrum)
{
    for (int level : supportedLevels())
    {
        for (int n : sizesUpTo4096())
        {
            FftHolder holder (level, n, 1, tvlfWindowRectangular);
            ASSERT_EQ (holder.status, 0);

            // The spectrum starts at -1, so any entry the transform fails to write breaks the
            // check.
            std::vector<float> x ((size_t) n, 0.0f), spectrum ((size_t) n, -1.0f);
            x[0] = 1.0f;
            holder.fft->forward (spectrum.data(), x.data());

            for (int i = 0; i < n; ++i)
            {
                // An impulse at sample 0 gives every bin 1 + 0i; in Perm order entries 0 and 1 are
                // the real DC and Nyquist values, and every odd entry from 3 up is an imaginary
                // part.
                const bool imaginary = i >= 2 && i % 2 == 1;
                ASSERT_NEAR (spectrum[(size_t) i], imaginary ? 0.0f : 1.0f, 1e-6f) << "n " << n << ", " << levelName (level) << ", entry " << i;
            }
        }
    }
}

TEST (Fft, CosineAtABinHasOnlyThatBin)
{
    for (int level : supportedLevels())
    {
        for (int n : sizesUpTo4096())
        {
            FftHolder holder (level, n, 1, tvlfWindowRectangular);

            // n/2 - 1 is the highest bin below Nyquist; for n = 4 all three choices are bin 1.
            for (int k0 : { 1, n / 4, n / 2 - 1 })
            {
                std::vector<float> x ((size_t) n), spectrum ((size_t) n);

                for (int j = 0; j < n; ++j)
                    x[(size_t) j] = (float) std::cos (2.0 * M_PI * k0 * ((long long) j % n) / n);

                holder.fft->forward (spectrum.data(), x.data());
                const double tolerance = fftTolerance (n, 1.0);

                for (int i = 0; i < n; ++i)
                {
                    // A unit cosine at bin k0 puts n/2 into that bin's real part at index 2*k0 and
                    // nothing elsewhere; for example n = 16, k0 = 4 gives 8 at entry 8.
                    const double expected = (i == 2 * k0) ? n / 2.0 : 0.0;
                    ASSERT_NEAR (spectrum[(size_t) i], expected, tolerance) << "n " << n << ", k0 " << k0 << ", entry " << i << ", " << levelName (level);
                }
            }
        }
    }
}

TEST (Fft, AgreesWithADoublePrecisionDft)
{
    for (int n : sizesUpTo4096())
    {
        // Half a block with oversampling 2 checks the zero padding as well.
        for (int oversampling : { 1, 2 })
        {
            // The transform size stays n, so with oversampling 2 only n/2 samples are supplied and
            // the rest are zeros; n = 4 would need a block of 2, which create rejects, so it is
            // skipped.
            const int blockSize = n / oversampling;

            if (blockSize < 4)
                continue;

            const auto x = randomFloats (blockSize, -1.0f, 1.0f, (unsigned int) (n + oversampling));
            const auto expected = referencePerm (x, n);

            for (int level : supportedLevels())
            {
                FftHolder holder (level, blockSize, oversampling, tvlfWindowRectangular);
                ASSERT_EQ (holder.status, 0);
                // The reported transform size is the padded one, blockSize times oversampling.
                ASSERT_EQ (holder.fft->getFftSize(), n);

                std::vector<float> spectrum ((size_t) n);
                holder.fft->forward (spectrum.data(), x.data());

                double worst = 0.0;

                for (int i = 0; i < n; ++i)
                    worst = std::max (worst, std::fabs (spectrum[(size_t) i] - expected[(size_t) i]));

                EXPECT_LE (worst, fftTolerance (n, 1.0)) << "n " << n << ", oversampling " << oversampling << ", " << levelName (level);
            }
        }
    }
}

TEST (Fft, ForwardThenInverseScalesByTheSize)
{
    for (int level : supportedLevels())
    {
        for (int n : sizesUpTo4096())
        {
            FftHolder holder (level, n, 1, tvlfWindowRectangular);
            const auto x = randomFloats (n, -1.0f, 1.0f, (unsigned int) n);

            // In place both ways, as the plain class allows.
            std::vector<float> buffer = x;
            holder.fft->forward (buffer.data(), buffer.data());
            holder.fft->inverse (buffer.data(), buffer.data());

            // The inverse is unnormalised, so the round trip returns the input scaled by n; the
            // rectangular window leaves the input unchanged on the way in.
            for (int i = 0; i < n; ++i)
                ASSERT_NEAR (buffer[(size_t) i], n * x[(size_t) i], fftTolerance (n, 1.0)) << "n " << n << ", sample " << i << ", " << levelName (level);
        }
    }
}

TEST (Fft, EveryLevelGivesThePlainBits)
{
    for (int n : sizesUpTo4096())
    {
        const auto x = randomFloats (n, -1.0f, 1.0f, (unsigned int) (3 * n));
        std::vector<float> plainSpectrum, plainInverse;

        for (int level : supportedLevels())
        {
            // A Hann window brings each level's windowing into the bitwise comparison as well.
            FftHolder holder (level, n, 1, tvlfWindowHann);
            std::vector<float> spectrum ((size_t) n), back ((size_t) n);
            holder.fft->forward (spectrum.data(), x.data());
            holder.fft->inverse (back.data(), spectrum.data());

            // supportedLevels lists levels lowest first, so level 0's result is recorded before
            // any other level is compared with it.
            if (level == 0)
            {
                plainSpectrum = spectrum;
                plainInverse = back;
            }
            else
            {
                ASSERT_TRUE (spectrum == plainSpectrum) << "n " << n << ", " << levelName (level);
                ASSERT_TRUE (back == plainInverse) << "n " << n << ", " << levelName (level);
            }
        }
    }
}

TEST (Fft, ForwardGivesTheSameBitsInPlaceAndIntoAnotherBuffer)
{
    // The two ways in load the block differently (a separate buffer is filled in the transform's
    // order); windowed or not, padded or not, the spectra must agree to the bit.
    const struct { int blockSize, oversampling, windowType; } cases[] = {
        { 4096, 1, tvlfWindowHann }, { 64, 1, tvlfWindowRectangular }, { 32, 2, tvlfWindowBlackman },
        { 16, 4, tvlfWindowRectangular }, { 4, 1, tvlfWindowSine },
    };

    for (int level : supportedLevels())
    {
        for (const auto& c : cases)
        {
            FftHolder holder (level, c.blockSize, c.oversampling, c.windowType);
            ASSERT_EQ (holder.status, 0);
            const int n = c.blockSize * c.oversampling;
            const auto x = randomFloats (c.blockSize, -1.0f, 1.0f, (unsigned int) (n + c.windowType));

            // The separate call reads only blockSize samples, while the in-place buffer must
            // already hold the zero padding up to n.
            std::vector<float> separate ((size_t) n), inPlace (x);
            inPlace.resize ((size_t) n, 0.0f);
            holder.fft->forward (separate.data(), x.data());
            holder.fft->forward (inPlace.data(), inPlace.data());

            EXPECT_TRUE (separate == inPlace) << "block " << c.blockSize << " x " << c.oversampling << ", window "
                                              << c.windowType << ", " << levelName (level);
        }
    }
}

TEST (Fft, InverseOfAnOversampledSpectrumGivesTheBlock)
{
    // A block of 16 with oversampling 4 gives a 64-point transform; back holds only the 16 block
    // samples, which come back scaled by 64, the transform size.
    FftHolder holder (0, 16, 4, tvlfWindowRectangular);
    const auto x = randomFloats (16, -1.0f, 1.0f, 5);
    std::vector<float> spectrum (64), back (16, 0.0f);
    holder.fft->forward (spectrum.data(), x.data());
    holder.fft->inverse (back.data(), spectrum.data());

    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR (back[(size_t) i], 64.0f * x[(size_t) i], 1e-4f);
}

//==============================================================================
TEST (Fft, WindowValues)
{
    // Hann here uses (i+1)/(n+1) in its cosine, so neither end is zero and the peak falls between
    // samples 2047 and 2048, just below 1.
    FftHolder hann (0, 4096, 1, tvlfWindowHann);
    const float* w = hann.fft->getWindow();
    // Single precision: 1 - cosf near 1 is quantised to the float spacing there.
    EXPECT_NEAR (w[0], 5.9e-7f, 0.1e-7f);
    EXPECT_EQ (w[4095], w[0]);
    EXPECT_LT (w[2047], 1.0f);
    EXPECT_GT (w[2047], 0.9999998f);
    EXPECT_EQ (*std::max_element (w, w + 4096), std::max (w[2047], w[2048]));

    const int n = 16;
    const double pi = M_PI;
    // Rises linearly from 0 at both ends towards the centre at (n-1)/2 = 7.5, so none of the 16
    // samples reaches 1.
    auto triangle = [n] (int i) { const double a = (n - 1) * 0.5; return 1.0 - std::fabs (a - i) / a; };

    // Sine and Hann divide by n+1 and skip the zero end points; Hamming and Blackman divide by n-1
    // and include them.
    const struct { int type; std::function<double (int)> value; } cases[] = {
        { tvlfWindowRectangular, [] (int) { return 1.0; } },
        { tvlfWindowSine, [=] (int i) { return std::sin ((i + 1) * pi / (n + 1)); } },
        { tvlfWindowHann, [=] (int i) { return (1.0 - std::cos ((i + 1) * 2.0 * pi / (n + 1))) * 0.5; } },
        { tvlfWindowHamming, [=] (int i) { return 0.54 - 0.46 * std::cos (i * 2.0 * pi / (n - 1)); } },
        { tvlfWindowBlackman, [=] (int i) { return 0.42 - 0.5 * std::cos (i * 2.0 * pi / (n - 1)) + 0.08 * std::cos (2 * i * 2.0 * pi / (n - 1)); } },
        { tvlfWindowTriangle, triangle },
        { tvlfWindowTriangleSquared, [=] (int i) { return triangle (i) * triangle (i); } },
        { tvlfWindowZero, [] (int) { return 0.0; } },
    };

    for (const auto& c : cases)
    {
        FftHolder holder (0, n, 1, c.type);
        ASSERT_EQ (holder.status, 0);

        for (int i = 0; i < n; ++i)
            EXPECT_NEAR (holder.fft->getWindow()[i], c.value (i), 1e-6) << "type " << c.type << ", " << i;
    }
}

TEST (Fft, ForwardAppliesTheWindowToTheBlockOnly)
{
    for (int level : supportedLevels())
    {
        FftHolder holder (level, 8, 2, tvlfWindowHamming);
        const std::vector<float> ones (8, 1.0f);
        std::vector<float> spectrum (16);
        // With all-ones input the DC entry is the sum of the applied window, so it equals the sum
        // of the 8 block coefficients only if the 8 padding samples stay zero.
        holder.fft->forward (spectrum.data(), ones.data());

        double windowSum = 0.0;

        for (int i = 0; i < 8; ++i)
            windowSum += holder.fft->getWindow()[i];

        EXPECT_NEAR (spectrum[0], windowSum, 1e-5) << levelName (level);
    }
}

//==============================================================================
TEST (Fft, CreateRejectsInvalidSizesAndWindowTypes)
{
    // Rejected are sizes that are not powers of two or are below 4, oversampling that is zero,
    // negative or not a power of two, window types 8 and -1, and a 2^30-point product.
    const struct { int blockSize, oversampling, windowType; } invalid[] = {
        { 6, 1, 2 }, { 2, 1, 2 }, { 0, 1, 2 }, { -4, 1, 2 }, { 12, 1, 2 }, { 4096, 3, 2 },
        { 4096, 0, 2 }, { 4096, -2, 2 }, { 4096, 1, 8 }, { 4096, 1, -1 }, { 1 << 20, 1 << 10, 2 },
    };

    for (int level : supportedLevels())
    {
        for (const auto& c : invalid)
        {
            // Seeded with a non-null address that is never dereferenced, so the check below shows
            // that a failed create writes null.
            auto* fft = reinterpret_cast<CtvlfFFT_If*> (&level);   // must come back null
            EXPECT_EQ (tvlfDispatchForLevel (level).fftCreate (fft, c.blockSize, c.oversampling, c.windowType), tvlfStatusInvalidArgument)
                << c.blockSize << " x " << c.oversampling << ", window " << c.windowType << ", " << levelName (level);
            EXPECT_EQ (fft, nullptr);
        }

        FftHolder ok (level, 4096, 1, tvlfWindowHann);
        EXPECT_EQ (ok.status, 0);

        // The smallest accepted block, 4, oversampled by 2 gives an 8-point transform.
        FftHolder oversampled (level, 4, 2, tvlfWindowHann);
        ASSERT_EQ (oversampled.status, 0);
        EXPECT_EQ (oversampled.fft->getFftSize(), 8);
        EXPECT_EQ (oversampled.fft->getBlockSize(), 4);
    }
}

TEST (Fft, EachLevelMakesItsOwnClassAndAnyLevelReleasesIt)
{
    for (int level : supportedLevels())
    {
        CtvlfFFT_If* fft = nullptr;
        ASSERT_EQ (tvlfDispatchForLevel (level).fftCreate (fft, 64, 1, 2), 0);
        // tvlfFftLevel reports the level whose class built the object, which need not be the level
        // of the table that later destroys it.
        EXPECT_EQ (tvlfFftLevel (fft), level);

        // Released through another level's table: still freed (a leak check in the sanitizer build).
        const int other = level == 0 ? tvlfGetBestCpuLevel() : 0;
        EXPECT_EQ (tvlfDispatchForLevel (other).fftDestroy (fft), 0);
        EXPECT_EQ (fft, nullptr);

        // The earlier release set the pointer to null, so a second release is refused with an
        // invalid-argument status.
        EXPECT_EQ (tvlfDispatchForLevel (level).fftDestroy (fft), tvlfStatusInvalidArgument);
    }

    // Through the selected table as the engine does it.
    {
        const TvlfScopedCpuLevel plain (0);
        CtvlfFFT_If* fft = nullptr;
        ASSERT_EQ (fftCreate (fft, 4096, 1, tvlfWindowHann), 0);
        EXPECT_EQ (tvlfFftLevel (fft), 0);
        // The limit changes between create and destroy, so the release may go through a different
        // level's table than the one that made the object.
        tvlfSetCpuLevelLimit (-1);
        EXPECT_EQ (fftDestroy (fft), 0);
        EXPECT_EQ (fft, nullptr);
    }

    EXPECT_EQ (tvlfFftLevel (nullptr), -1);
}

TEST (Fft, PowerOfTwoHelpers)
{
    // nextPowerOfTwo rounds up and turns 0 into 1; log2OfSize rounds down, so 3 gives 1 and 4097
    // gives 12, and 0 gives -1.
    const struct { int a, next, log; } cases[] = {
        { 1, 1, 0 }, { 2, 2, 1 }, { 3, 4, 1 }, { 4096, 4096, 12 }, { 4097, 8192, 12 }, { 0, 1, -1 },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (nextPowerOfTwo (c.a), c.next) << c.a;
        EXPECT_EQ (log2OfSize (c.a), c.log) << c.a;
    }
}
