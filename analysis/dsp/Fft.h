#pragma once

#include "analysis/dsp/Dispatch.h"

#include <cstddef>

struct TvlfLevelKernels;

/** Window types of the real FFT. */
constexpr int tvlfWindowRectangular = 0;      // not applied at all
constexpr int tvlfWindowSine = 1;
constexpr int tvlfWindowHann = 2;             // without zero end points
constexpr int tvlfWindowHamming = 3;
constexpr int tvlfWindowBlackman = 4;
constexpr int tvlfWindowTriangle = 5;
constexpr int tvlfWindowTriangleSquared = 6;
constexpr int tvlfWindowZero = 7;

/** The smallest power of two not below a (a itself when it is one; 1 for a <= 1). */
int nextPowerOfTwo (int a) noexcept;

/** The exponent of a power of two (the bit length of a minus 1; -1 for a <= 0). */
int log2OfSize (int a) noexcept;

/** A real FFT of fftSize = blockSize x oversampling points with a window over the block.

    The spectrum is fftSize floats in Perm packing: Re X0, Re X(n/2), Re X1, Im X1, ...,
    Re X(n/2 - 1), Im X(n/2 - 1), with X_k = sum over j of x_j e^(-2 pi i jk/n). The transforms are
    unscaled: forward then inverse gives fftSize times the block.

    Objects are made with fftCreate and released with fftDestroy (the operation-table slots), never
    with new or delete of their own. forward only reads the object, so any number of threads may run
    it on one object at once (spectra share their transform); inverse works in the object's own
    buffer, so one thread at a time. forward and inverse allocate nothing and may run on the audio
    thread.

    fftCreate (CtvlfFFT_If*& fft, int blockSize, int oversampling, int windowType) sets fft to null,
    then returns 5000003 when blockSize is not a positive power of two of at least 4, oversampling is
    not a positive power of two, fftSize would exceed 2^26, or windowType lies outside 0 to 7
    (a type above 7 has no window values); otherwise fft holds the new
    object of the selected level and the result is 0. fftDestroy returns 5000003 for null, otherwise
    deletes the object (whatever level made it), sets fft to null and returns 0.
*/
class CtvlfFFT_If
{
public:
    virtual ~CtvlfFFT_If();

    /** Reads blockSize samples from in, writes fftSize floats of spectrum; out may equal in. */
    virtual void forward (float* spectrumOut, const float* in) = 0;

    /** Reads fftSize floats of spectrum, writes the first blockSize samples of the inverse
        transform (fftSize times the signal); out may equal spectrumIn. */
    virtual void inverse (float* out, const float* spectrumIn) = 0;

    virtual int initBackEnd() = 0;
    virtual void releaseBackEnd() = 0;
    virtual void setup() = 0;

    int getFftSize() const noexcept        { return fftSize; }
    int getBlockSize() const noexcept      { return blockSize; }
    int getWindowType() const noexcept     { return windowType; }

    /** blockSize window values. */
    const float* getWindow() const noexcept { return window; }

    /** Fills the window with the given type (0 to 7). */
    void computeWindow (int type);

    static void* operator new (std::size_t size);
    static void operator delete (void* p) noexcept;

protected:
    CtvlfFFT_If (int blockSize, int oversampling, int windowType) noexcept;

    int fftSize = 0;
    int blockSize = 0;
    float* window = nullptr;
    int windowType = 0;
};

/** The plain real FFT: a complex FFT of fftSize / 2 points with a real-to-complex post-pass.
    Its tables are built in setup, so the first transform costs no more than the others. */
class CtvlfFFTGen : public CtvlfFFT_If
{
public:
    CtvlfFFTGen (int blockSize, int oversampling, int windowType) noexcept;
    ~CtvlfFFTGen() override;

    void forward (float* spectrumOut, const float* in) override;
    void inverse (float* out, const float* spectrumIn) override;
    int initBackEnd() override;
    void releaseBackEnd() override;
    void setup() override;

protected:
    /** For the level classes: the butterfly stages run with the kernels of the given level, which
        give the same bits as the plain ones. */
    CtvlfFFTGen (int blockSize, int oversampling, int windowType, int level) noexcept;

private:
    void complexTransform (float* z, bool inverseDirection) const noexcept;
    void butterflies (float* z, bool inverseDirection) const noexcept;

    /** z = the windowed block (zero-padded to fftSize) in bit-reversed order of complex points;
        z must not overlap in. */
    void loadBitReversed (float* z, const float* in) const noexcept;

    const TvlfLevelKernels* kernels;
    int* bitReverse = nullptr;      // swap pairs of the half-size complex transform
    int* bitReversed = nullptr;     // each point's bit-reversed index in the half-size transform
    int numSwaps = 0;
    float* twiddles = nullptr;      // cos, -sin per stage of the half-size transform, stage after stage
    float* postTwiddles = nullptr;  // cos, sin of the real post-pass
    float* work = nullptr;          // fftSize floats
};

/** The classes of levels 3 to 6. They are distinct types, so an object always shows the level that
    made it. Each runs the butterfly stages with its level's SIMD kernels (same results to the bit). */
class CtvlfFFTSSE2 final : public CtvlfFFTGen
{
public:
    CtvlfFFTSSE2 (int blockSize, int oversampling, int windowType) noexcept
        : CtvlfFFTGen (blockSize, oversampling, windowType, tvlfLevelSSE2)
    {
    }
};

class CtvlfFFTSSE3 final : public CtvlfFFTGen
{
public:
    CtvlfFFTSSE3 (int blockSize, int oversampling, int windowType) noexcept
        : CtvlfFFTGen (blockSize, oversampling, windowType, tvlfLevelSSE3)
    {
    }
};

class CtvlfFFTSSE4 final : public CtvlfFFTGen
{
public:
    CtvlfFFTSSE4 (int blockSize, int oversampling, int windowType) noexcept
        : CtvlfFFTGen (blockSize, oversampling, windowType, tvlfLevelSSE42)
    {
    }
};

class CtvlfFFTAVX final : public CtvlfFFTGen
{
public:
    CtvlfFFTAVX (int blockSize, int oversampling, int windowType) noexcept
        : CtvlfFFTGen (blockSize, oversampling, windowType, tvlfLevelAVX)
    {
    }
};

/** The level (0, 3, 4, 5 or 6) whose class made fft, or -1 for null. */
int tvlfFftLevel (const CtvlfFFT_If* fft) noexcept;
