#pragma once

// Bodies of the operation table, one namespace per set. Only Dispatch.cpp and the tests of the
// table need them; everything else calls through the table.

#include <climits>
#include <new>

class CtvlfFFT_If;

/** The byte count of n floats for tvlfAllocate. A count whose bytes do not fit an int raises
    std::bad_alloc, rather than wrapping round to a block smaller than the caller then fills. */
inline int tvlfFloatBytes (int n)
{
    if (n < 0 || n > INT_MAX / (int) sizeof (float))
        throw std::bad_alloc();

    return n * (int) sizeof (float);
}

namespace tvlfPlain
{
float* vecAlloc (int n);
void vecFree (float*& p);
void vecZero (float* dst, int n);
void vecMaxIndex (const float* src, float* max, int* index, int n);
void vecMinIndex (const float* src, float* min, int* index, int n);
void vecMean (const float* src, float* mean, int n);
void vecStdDev (const float* src, float* out, int n);
void vecRms (const float* src, float* out, int n);
void vecMaxEvery (float* dst, const float* src, int n);
void vecAdd (float* dst, const float* src, int n);
void vecAddConst (float* dst, float c, int n);
void vecSub (float* dst, const float* src, int n);
void vecMul (float* dst, const float* src, int n);
void vecMulConst (float* dst, float c, int n);
void vecDiv (float* dst, const float* src, int n);
void vecMulAdd (float* dst, const float* a, const float* b, int n);
void vecAbs (float* dst, int n);
void vecExp (float* dst, int n);
void vecSqrt (float* dst, int n);
void vecLogFloor (float* dst, float level, float value, int n);
void vecDot (const float* a, const float* b, float* out, int n);
void vecThresholdBelow (float* dst, float level, float value, int n);
void vecThresholdAbove (float* dst, float level, float value, int n);
void permFromSplit (float* perm, const float* re, const float* im, int n);
void permToSplit (float* re, float* im, const float* perm, int n);
void permAdd (float* dst, const float* src, int n);
void permMul (float* dst, const float* src, int n);
void noOperation();
void permPhase (float* dst, const float* src, int n);
void permMulAdd (float* dst, const float* a, const float* b, int n);
void permMagnitude (float* dst, const float* src, int n);
void permConj (float* perm, int n);
void vecWrapPhase (float* dst, const float* src, int n);
void vecSinCos (float* sinOut, float* cosOut, const float* src, int n);
int sizeTwice (int n);
int sizeTwicePlusOne (int n);
} // namespace tvlfPlain

// Levels 3 to 5: SSE2 (part of every x86-64 processor).
namespace tvlfSse
{
float* vecAlloc (int n);
void vecMaxIndex (const float* src, float* max, int* index, int n);
void vecMinIndex (const float* src, float* min, int* index, int n);
void vecRms (const float* src, float* out, int n);
void vecMaxEvery (float* dst, const float* src, int n);
void vecAdd (float* dst, const float* src, int n);
void vecAddConst (float* dst, float c, int n);
void vecSub (float* dst, const float* src, int n);
void vecMul (float* dst, const float* src, int n);
void vecMulConst (float* dst, float c, int n);
void vecMulAdd (float* dst, const float* a, const float* b, int n);
void vecDot (const float* a, const float* b, float* out, int n);
void permAdd (float* dst, const float* src, int n);
void permPhase (float* dst, const float* src, int n);
void permMagnitude (float* dst, const float* src, int n);
void vecWrapPhase (float* dst, const float* src, int n);
} // namespace tvlfSse

// Level 6: AVX, compiled per function for AVX so the library still runs on any x86-64.
namespace tvlfAvx
{
float* vecAlloc (int n);
void vecRms (const float* src, float* out, int n);
void vecMaxEvery (float* dst, const float* src, int n);
void vecAdd (float* dst, const float* src, int n);
void vecAddConst (float* dst, float c, int n);
void vecSub (float* dst, const float* src, int n);
void vecMul (float* dst, const float* src, int n);
void vecMulConst (float* dst, float c, int n);
void vecMulAdd (float* dst, const float* a, const float* b, int n);
void vecDot (const float* a, const float* b, float* out, int n);
void permAdd (float* dst, const float* src, int n);
void permMagnitude (float* dst, const float* src, int n);
void vecWrapPhase (float* dst, const float* src, int n);
} // namespace tvlfAvx

// FFT factories of each level (Fft.cpp).
int fftCreateGen (CtvlfFFT_If*& fft, int blockSize, int oversampling, int windowType);
int fftCreateSSE2 (CtvlfFFT_If*& fft, int blockSize, int oversampling, int windowType);
int fftCreateSSE3 (CtvlfFFT_If*& fft, int blockSize, int oversampling, int windowType);
int fftCreateSSE4 (CtvlfFFT_If*& fft, int blockSize, int oversampling, int windowType);
int fftCreateAVX (CtvlfFFT_If*& fft, int blockSize, int oversampling, int windowType);
int fftDestroyAny (CtvlfFFT_If*& fft);
