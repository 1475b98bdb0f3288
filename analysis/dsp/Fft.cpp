/*
 * Builds and runs the real FFT objects. createFft checks the sizes, constructs the class of one
 * level and calls setup, which allocates the buffers and precomputes the window, twiddles and
 * bit-reversal tables. forward treats even and odd samples as the real and imaginary parts of a
 * half-size complex sequence: it loads them windowed in bit-reversed order, runs the butterfly
 * stages through the level's kernels, then splits the result into the Perm spectrum. inverse
 * undoes those steps in the object's work buffer, which is the only state a transform writes.
 * tvlfFftLevel reads the level back from the object's dynamic type.
 */
#include "analysis/dsp/Fft.h"

#include "analysis/dsp/Dispatch.h"
#include "analysis/dsp/LevelKernels.h"
#include "analysis/dsp/Memory.h"
#include "analysis/dsp/LevelTables.h"
#include "analysis/dsp/Status.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <typeinfo>
#include <utility>

// Doubles from 1 until it reaches a, stopping at 2^30 so p never overflows: a = 5 gives 8, a = 8
// gives 8, any a above 2^30 gives 2^30.
int nextPowerOfTwo (int a) noexcept
{
    int p = 1;

    while (p < a && p < (1 << 30))
        p <<= 1;

    return p;
}

// Counts the bits of a, so a value that is not a power of two gives its floor: a = 12 gives 3.
int log2OfSize (int a) noexcept
{
    int bits = 0;

    for (auto v = (unsigned int) (a > 0 ? a : 0); v != 0; v >>= 1)
        ++bits;

    return bits - 1;
}

//==============================================================================
CtvlfFFT_If::CtvlfFFT_If (int blockSizeToUse, int oversampling, int windowTypeToUse) noexcept
    : fftSize (blockSizeToUse * oversampling), blockSize (blockSizeToUse), windowType (windowTypeToUse)
{
}

CtvlfFFT_If::~CtvlfFFT_If()
{
    if (window != nullptr)
        tvlfFree (window);
}

// Objects come from tvlfAllocate and go back through tvlfFree, so they must be released by this
// class's delete, as fftDestroy does.
void* CtvlfFFT_If::operator new (std::size_t size)
{
    return tvlfAllocate ((int) size, 8);
}

void CtvlfFFT_If::operator delete (void* p) noexcept
{
    tvlfFree (p);
}

void CtvlfFFT_If::computeWindow (int type)
{
    if (window == nullptr)
        return;

    const int n = blockSize;
    const float pi = 3.1415927f;
    const float twoPi = 6.2831855f;

    // Equals i / a with a = (n - 1) / 2, rising from 0; for n = 8, a = 3.5 and the values are 0,
    // 0.286, 0.571, 0.857, mirrored into the upper half.
    auto triangle = [n] (int i)
    {
        const float a = (float) (n - 1) * 0.5f;
        return 1.0f - (a - (float) i) / a;
    };

    switch (type)
    {
        case tvlfWindowRectangular:
            for (int i = 0; i < n; ++i)
                window[i] = 1.0f;
            break;

        // Sine and Hann start at i + 1 and divide by n + 1, so neither end reaches zero; Hamming
        // and Blackman divide by n - 1 and include both end points.
        case tvlfWindowSine:
            for (int i = 0; i < n; ++i)
                window[i] = std::sin ((float) (i + 1) * pi / (float) (n + 1));
            break;

        case tvlfWindowHann:
            for (int i = 0; i < n; ++i)
                window[i] = (1.0f - std::cos ((float) (i + 1) * twoPi / (float) (n + 1))) * 0.5f;
            break;

        case tvlfWindowHamming:
            for (int i = 0; i < n; ++i)
                window[i] = 0.54f - 0.46f * std::cos ((float) i * twoPi / (float) (n - 1));
            break;

        case tvlfWindowBlackman:
            for (int i = 0; i < n; ++i)
                window[i] = 0.42f - 0.5f * std::cos ((float) i * twoPi / (float) (n - 1))
                            + 0.08f * std::cos ((float) (2 * i) * twoPi / (float) (n - 1));
            break;

        case tvlfWindowTriangle:
        case tvlfWindowTriangleSquared:
            // With n = 1, a would be 0 and triangle would divide by zero.
            if (n < 2)
                break;

            for (int i = 0; i < n / 2; ++i)
            {
                float w = triangle (i);

                if (type == tvlfWindowTriangleSquared)
                    w *= w;

                window[i] = w;
                window[n - 1 - i] = w;
            }
            break;

        case tvlfWindowZero:
            vecZero (window, n);
            break;

        default:
            break;
    }
}

//==============================================================================
CtvlfFFTGen::CtvlfFFTGen (int blockSizeToUse, int oversampling, int windowTypeToUse) noexcept
    : CtvlfFFTGen (blockSizeToUse, oversampling, windowTypeToUse, tvlfLevelGeneric)
{
}

CtvlfFFTGen::CtvlfFFTGen (int blockSizeToUse, int oversampling, int windowTypeToUse, int level) noexcept
    : CtvlfFFT_If (blockSizeToUse, oversampling, windowTypeToUse), kernels (&tvlfKernelsForLevel (level))
{
}

// Called from the destructor, releaseBackEnd resolves to this class's version, whatever class the
// object is.
CtvlfFFTGen::~CtvlfFFTGen()
{
    releaseBackEnd();

    tvlfFree (bitReverse);
    tvlfFree (bitReversed);
    tvlfFree (twiddles);
    tvlfFree (postTwiddles);
    tvlfFree (work);
}

int CtvlfFFTGen::initBackEnd()
{
    return 0;
}

void CtvlfFFTGen::releaseBackEnd()
{
}

void CtvlfFFTGen::setup()
{
    // half is the number of complex points of the half-size transform.
    const int half = fftSize / 2;

    window = vecAlloc (blockSize);
    work = vecAlloc (fftSize);
    // Used floats are 2 * (2 + 4 + ... + half / 2) = 2 * (half - 2); for fftSize = 16 that is 12
    // of the 18 allocated.
    twiddles = static_cast<float*> (tvlfAllocate (sizeof (float) * 2 * (half + 1), 32));
    postTwiddles = static_cast<float*> (tvlfAllocate (sizeof (float) * 2 * (half / 2 + 1), 32));
    bitReverse = static_cast<int*> (tvlfAllocate (sizeof (int) * (half + 1), 16));
    bitReversed = static_cast<int*> (tvlfAllocate (sizeof (int) * (half + 1), 16));

    vecZero (work, fftSize);

    // Twiddles in double, rounded once, keep the float transform's error at its rounding floor.
    const double twoPi = 6.283185307179586476925286766559;

    for (int k = 0; k <= half / 2; ++k)
    {
        postTwiddles[2 * k] = (float) std::cos (twoPi * k / fftSize);
        postTwiddles[2 * k + 1] = (float) std::sin (twoPi * k / fftSize);
    }

    // Each stage's twiddles in the order its butterflies use them, so every stage reads them
    // contiguously (the first stage needs none).
    float* w = twiddles;

    for (int stageHalf = 2; stageHalf <= half / 2; stageHalf <<= 1)
    {
        for (int j = 0; j < stageHalf; ++j)
        {
            w[2 * j] = (float) std::cos (twoPi * j / (2 * stageHalf));
            w[2 * j + 1] = (float) -std::sin (twoPi * j / (2 * stageHalf));
        }

        w += 2 * stageHalf;
    }

    // Pairs (i, j) with i < j that the bit-reversal permutation swaps, stored consecutively.
    const int bits = log2OfSize (half);
    numSwaps = 0;

    // With half = 8 and bits = 3, 1 (001) pairs with 4 (100) and 3 (011) with 6 (110); the test i
    // < j stores each pair once, and numSwaps counts ints, ending at 4.
    for (int i = 0; i < half; ++i)
    {
        int j = 0;

        for (int b = 0; b < bits; ++b)
            if ((i & (1 << b)) != 0)
                j |= 1 << (bits - 1 - b);

        bitReversed[i] = j;

        if (i < j)
        {
            bitReverse[numSwaps++] = i;
            bitReverse[numSwaps++] = j;
        }
    }

    computeWindow (windowType);
}

void CtvlfFFTGen::complexTransform (float* z, bool inverseDirection) const noexcept
{
    for (int s = 0; s < numSwaps; s += 2)
    {
        // The tables index complex points, so the factor 2 reaches each point's real float; the
        // imaginary one follows it.
        const int a = 2 * bitReverse[s], b = 2 * bitReverse[s + 1];
        std::swap (z[a], z[b]);
        std::swap (z[a + 1], z[b + 1]);
    }

    butterflies (z, inverseDirection);
}

void CtvlfFFTGen::loadBitReversed (float* z, const float* in) const noexcept
{
    const int m = fftSize / 2;
    const int blockPairs = blockSize / 2;

    // Each complex point comes from its bit-reversed place, windowed on the way: the products and
    // places of copying, windowing and swapping, in one pass.
    if (windowType == tvlfWindowRectangular)
    {
        for (int k = 0; k < m; ++k)
        {
            // A rectangular window is never multiplied in; points at or past blockPairs are the
            // zero padding that oversampling adds.
            const int source = bitReversed[k];
            z[2 * k] = source < blockPairs ? in[2 * source] : 0.0f;
            z[2 * k + 1] = source < blockPairs ? in[2 * source + 1] : 0.0f;
        }
    }
    else if (blockPairs == m && m >= 2)
    {
        // Points k and k + m / 2 come from neighbours s and s + 1 (s even): one contiguous load of
        // two points and their window values serves both.
        for (int k = 0; k < m / 2; ++k)
        {
            // k < m / 2 has its top bit clear, so its reversal s is even, and adding m / 2 sets
            // the top bit, which reverses to the lowest, giving s + 1. For m = 8 and k = 1, s = 4,
            // so points 4 and 5 land on z points 1 and 5.
            const int source = 2 * bitReversed[k];
            float product[4];

            for (int i = 0; i < 4; ++i)
                product[i] = in[source + i] * window[source + i];

            std::memcpy (z + 2 * k, product, sizeof (float) * 2);
            // A float offset of 2k + m is complex point k + m / 2.
            std::memcpy (z + 2 * k + m, product + 2, sizeof (float) * 2);
        }
    }
    else
    {
        for (int k = 0; k < m; ++k)
        {
            const int source = bitReversed[k];
            z[2 * k] = source < blockPairs ? in[2 * source] * window[2 * source] : 0.0f;
            z[2 * k + 1] = source < blockPairs ? in[2 * source + 1] * window[2 * source + 1] : 0.0f;
        }
    }
}

void CtvlfFFTGen::butterflies (float* z, bool inverseDirection) const noexcept
{
    const int m = fftSize / 2;

    // firstStage does the size-2 butterflies, which need no twiddles; the rest run two stages per
    // call. For m = 16: pair at half 2 and 4, w advances 4 + 8 = 12 floats (6 * half), then one
    // single stage at half 8. For m = 8 the pair finishes the transform.
    kernels->firstStage (z, m);

    const float* w = twiddles;

    int half = 2;

    for (; 4 * half <= m; half <<= 2)
    {
        kernels->butterflyStagePair (z, w, w + 2 * half, half, m, inverseDirection);
        w += 6 * half;
    }

    if (2 * half <= m)
        kernels->butterflyStage (z, w, half, m, inverseDirection);
}

void CtvlfFFTGen::forward (float* spectrumOut, const float* in)
{
    float* x = spectrumOut;

    // The even and odd samples form a complex sequence of half the length; one complex transform
    // and a pass that separates the two halves' spectra give the real spectrum.
    if (x != in)
    {
        loadBitReversed (x, in);
        butterflies (x, false);
    }
    else
    {
        // In place, the block fills only the first blockSize floats, so the padding is cleared
        // here and the bit reversal is done by explicit swaps, having no separate source to read.
        vecZero (x + blockSize, fftSize - blockSize);

        if (windowType != tvlfWindowRectangular)
            vecMul (x, window, blockSize);

        complexTransform (x, false);
    }

    const int m = fftSize / 2;
    // Z0 = E0 + i O0, where E0 and O0 are the real zero-frequency sums of the even and odd
    // samples, so X0 = E0 + O0 and X(n/2) = E0 - O0; z0 = (3, 1) gives 4 and 2.
    const float z0r = x[0], z0i = x[1];
    x[0] = z0r + z0i;
    x[1] = z0r - z0i;

    kernels->forwardSplit (x, postTwiddles, m);
}

void CtvlfFFTGen::inverse (float* out, const float* spectrumIn)
{
    float* z = work;
    // Working on a copy leaves spectrumIn unchanged and lets out alias it; sharing this buffer is
    // what limits inverse to one thread at a time.
    std::memcpy (z, spectrumIn, sizeof (float) * (std::size_t) fftSize);

    const int m = fftSize / 2;
    // Inverts the forward packing with a factor of 2, as the unscaled transform requires: X0 = 4,
    // X(n/2) = 2 give 6 and 2, twice (3, 1).
    const float x0 = z[0], xm = z[1];
    z[0] = x0 + xm;
    z[1] = x0 - xm;

    kernels->inverseSplit (z, postTwiddles, m);
    complexTransform (z, true);
    // Only the first blockSize floats are returned; the rest of the oversampled result is dropped.
    std::memcpy (out, z, sizeof (float) * (std::size_t) blockSize);
}

//==============================================================================
namespace
{
bool isPowerOfTwo (int v) noexcept
{
    return v > 0 && (v & (v - 1)) == 0;
}

template <typename FftClass>
int createFft (CtvlfFFT_If*& fft, int blockSize, int oversampling, int windowType)
{
    // Cleared before any check, so every failure leaves fft null.
    fft = nullptr;

    if (oversampling <= 0 || blockSize <= 0 || blockSize % 4 != 0
        || ! isPowerOfTwo (oversampling) || ! isPowerOfTwo (blockSize))
        return tvlfStatusInvalidArgument;

    // A window type without values would be multiplied in unset; the largest size keeps every
    // index and byte count inside int.
    if (windowType < tvlfWindowRectangular || windowType > tvlfWindowZero
        || (long long) blockSize * oversampling > (1 << 26))
        return tvlfStatusInvalidArgument;

    // unique_ptr deletes the object if setup leaves by an exception, and fft then stays null.
    std::unique_ptr<FftClass> object (new FftClass (blockSize, oversampling, windowType));
    object->setup();
    fft = object.release();
    return tvlfStatusOk;
}
} // namespace

// The five creators differ only in the class built, which fixes both the kernels used and the
// level tvlfFftLevel reports.
int fftCreateGen (CtvlfFFT_If*& fft, int blockSize, int oversampling, int windowType)
{
    return createFft<CtvlfFFTGen> (fft, blockSize, oversampling, windowType);
}

int fftCreateSSE2 (CtvlfFFT_If*& fft, int blockSize, int oversampling, int windowType)
{
    return createFft<CtvlfFFTSSE2> (fft, blockSize, oversampling, windowType);
}

int fftCreateSSE3 (CtvlfFFT_If*& fft, int blockSize, int oversampling, int windowType)
{
    return createFft<CtvlfFFTSSE3> (fft, blockSize, oversampling, windowType);
}

int fftCreateSSE4 (CtvlfFFT_If*& fft, int blockSize, int oversampling, int windowType)
{
    return createFft<CtvlfFFTSSE4> (fft, blockSize, oversampling, windowType);
}

int fftCreateAVX (CtvlfFFT_If*& fft, int blockSize, int oversampling, int windowType)
{
    return createFft<CtvlfFFTAVX> (fft, blockSize, oversampling, windowType);
}

int fftDestroyAny (CtvlfFFT_If*& fft)
{
    // The virtual destructor releases an object of any level, so a change of level between
    // creation and release cannot leak it.
    if (fft == nullptr)
        return tvlfStatusInvalidArgument;

    // The virtual destructor frees every buffer of the dynamic class, and the class's operator
    // delete returns the object to tvlfFree.
    delete fft;
    fft = nullptr;
    return tvlfStatusOk;
}

int tvlfFftLevel (const CtvlfFFT_If* fft) noexcept
{
    if (fft == nullptr)
        return -1;

    // The level classes are final, so an exact type match suffices; CtvlfFFTGen itself and any
    // other class give level 0.
    const std::type_info& type = typeid (*fft);

    if (type == typeid (CtvlfFFTAVX))   return tvlfLevelAVX;
    if (type == typeid (CtvlfFFTSSE4))  return tvlfLevelSSE42;
    if (type == typeid (CtvlfFFTSSE3))  return tvlfLevelSSE3;
    if (type == typeid (CtvlfFFTSSE2))  return tvlfLevelSSE2;

    return tvlfLevelGeneric;
}
