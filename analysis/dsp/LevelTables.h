#pragma once

// What the level files (Level*.cpp) and Dispatch.cpp share. Everything else calls through the
// operation table.

class CtvlfFFT_If;

/** The byte count of n floats for tvlfAllocate. A count whose bytes do not fit an int raises
    std::bad_alloc, rather than wrapping round to a block smaller than the caller then fills.
    Out of line, so the level files (compiled for wider processors) emit no shared code for it. */
int tvlfFloatBytes (int n);

// The tables and kernels of each level (Level*.cpp), complete from static initialisation on.
struct TvlfDispatchTable;
struct TvlfLevelKernels;

extern const TvlfDispatchTable tvlfPlainTable;
extern const TvlfDispatchTable tvlfSse2Table;
extern const TvlfDispatchTable tvlfSse3Table;
extern const TvlfDispatchTable tvlfSse42Table;
extern const TvlfDispatchTable tvlfAvxTable;

extern const TvlfLevelKernels tvlfPlainKernels;
extern const TvlfLevelKernels tvlfSse2Kernels;
extern const TvlfLevelKernels tvlfSse3Kernels;
extern const TvlfLevelKernels tvlfSse42Kernels;
extern const TvlfLevelKernels tvlfAvxKernels;

// FFT factories of each level (Fft.cpp).
int fftCreateGen (CtvlfFFT_If*& fft, int blockSize, int oversampling, int windowType);
int fftCreateSSE2 (CtvlfFFT_If*& fft, int blockSize, int oversampling, int windowType);
int fftCreateSSE3 (CtvlfFFT_If*& fft, int blockSize, int oversampling, int windowType);
int fftCreateSSE4 (CtvlfFFT_If*& fft, int blockSize, int oversampling, int windowType);
int fftCreateAVX (CtvlfFFT_If*& fft, int blockSize, int oversampling, int windowType);
int fftDestroyAny (CtvlfFFT_If*& fft);
