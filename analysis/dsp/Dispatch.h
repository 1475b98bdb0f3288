#pragma once

class CtvlfFFT_If;

/** Processor levels of the operation table. Levels 1 and 2 do not exist. */
constexpr int tvlfLevelGeneric = 0;
constexpr int tvlfLevelSSE2 = 3;
constexpr int tvlfLevelSSE3 = 4;
constexpr int tvlfLevelSSE42 = 5;
constexpr int tvlfLevelAVX = 6;

/** The process-wide table of vector operations, one set of bodies per processor level.

    n is a count of floats unless the slot says complex pairs; counts must not be negative.
    "dst" is also a source where the operation works in place. Perm spectra are packed as
    Re X0, Re X(n/2), Re X1, Im X1, ..., Re X(n/2 - 1), Im X(n/2 - 1); the Perm operations that count
    complex pairs treat the first pair as two real values.

    Every body is reentrant and may run on any thread, the audio thread included: none allocates
    except vecAlloc and fftCreate.
*/
struct TvlfDispatchTable
{
    int level;   // the level these bodies belong to (not a slot)

    float* (*vecAlloc) (int n);                                              // 0
    void (*vecFree) (float*& p);                                             // 1
    void (*vecZero) (float* dst, int n);                                     // 2
    void (*vecMaxIndex) (const float* src, float* max, int* index, int n);   // 3
    void (*vecMinIndex) (const float* src, float* min, int* index, int n);   // 4
    void (*vecMean) (const float* src, float* mean, int n);                  // 5
    void (*vecStdDev) (const float* src, float* out, int n);                 // 6
    void (*vecRms) (const float* src, float* out, int n);                    // 7
    void (*vecMaxEvery) (float* dst, const float* src, int n);               // 8
    void (*vecAdd) (float* dst, const float* src, int n);                    // 9
    void (*vecAddConst) (float* dst, float c, int n);                        // 10
    void (*vecSub) (float* dst, const float* src, int n);                    // 11
    void (*vecMul) (float* dst, const float* src, int n);                    // 12
    void (*vecMulConst) (float* dst, float c, int n);                        // 13
    void (*vecDiv) (float* dst, const float* src, int n);                    // 14
    void (*vecMulAdd) (float* dst, const float* a, const float* b, int n);   // 15
    void (*vecAbs) (float* dst, int n);                                      // 16
    void (*vecExp) (float* dst, int n);                                      // 17
    void (*vecSqrt) (float* dst, int n);                                     // 18
    void (*vecLogFloor) (float* dst, float level, float value, int n);       // 19
    void (*vecDot) (const float* a, const float* b, float* out, int n);      // 20
    void (*vecThresholdBelow) (float* dst, float level, float value, int n); // 21
    void (*vecThresholdAbove) (float* dst, float level, float value, int n); // 22
    void (*permFromSplit) (float* perm, const float* re, const float* im, int n); // 23, n floats
    void (*permToSplit) (float* re, float* im, const float* perm, int n);   // 24, n floats
    void (*permAdd) (float* dst, const float* src, int n);                   // 25, n pairs
    void (*permMul) (float* dst, const float* src, int n);                   // 26, n pairs
    void (*noOperation)();                                                   // 27
    void (*permPhase) (float* dst, const float* src, int n);                 // 28, n pairs
    void (*permMulAdd) (float* dst, const float* a, const float* b, int n);  // 29, n pairs
    void (*permMagnitude) (float* dst, const float* src, int n);             // 30, n pairs
    void (*permConj) (float* perm, int n);                                   // 31, n floats
    void (*vecWrapPhase) (float* dst, const float* src, int n);              // 32
    void (*vecSinCos) (float* sinOut, float* cosOut, const float* src, int n); // 33
    int (*sizeTwice) (int n);                                                // 34
    int (*sizeTwicePlusOne) (int n);                                         // 35
    int (*fftCreate) (CtvlfFFT_If*& fft, int blockSize, int oversampling, int windowType); // 36
    int (*fftDestroy) (CtvlfFFT_If*& fft);                                   // 37
};

/** The table of the level selected now. It is usable from static initialisation on (it starts at
    level 0), and switching levels swaps the whole table at once, so a caller on any thread always
    sees a complete set of bodies of one level. */
const TvlfDispatchTable& tvlfDispatch() noexcept;

/** The bodies of one level (0, 3, 4, 5 or 6; anything else gives level 0), whatever is selected.
    For tests and benchmarks that compare levels. */
const TvlfDispatchTable& tvlfDispatchForLevel (int level) noexcept;

/** Selects the best level the processor supports, capped at maxLevel (6 when negative) and at the
    limit set by tvlfSetCpuLevelLimit. Cheap after the first call; any thread. */
void tvlfSetCpuLevel (int maxLevel) noexcept;

/** The level selected now (0, 3, 4, 5 or 6). Any thread. */
int tvlfGetCpuLevel() noexcept;

/** The best level this processor supports (detected once). Any thread. */
int tvlfGetBestCpuLevel() noexcept;

/** For tests and benchmarks: caps every later tvlfSetCpuLevel at limit (a negative limit removes
    the cap) and reselects at once. Every DSP and engine constructor calls tvlfSetCpuLevel(-1); the
    limit keeps a chosen level in force through them. */
void tvlfSetCpuLevelLimit (int limit) noexcept;

/** The limit set by tvlfSetCpuLevelLimit, or -1. */
int tvlfGetCpuLevelLimit() noexcept;

/** Limits the level for the lifetime of the object and restores the previous limit afterwards.
    Tests and benchmarks only; not for use from several threads at once. */
class TvlfScopedCpuLevel
{
public:
    explicit TvlfScopedCpuLevel (int level) noexcept;
    ~TvlfScopedCpuLevel();

    TvlfScopedCpuLevel (const TvlfScopedCpuLevel&) = delete;
    TvlfScopedCpuLevel& operator= (const TvlfScopedCpuLevel&) = delete;

private:
    int previousLimit;
};

// The operations, called through the table of the selected level.
inline float* vecAlloc (int n)                                              { return tvlfDispatch().vecAlloc (n); }
inline void vecFree (float*& p)                                             { tvlfDispatch().vecFree (p); }
inline void vecZero (float* dst, int n)                                     { tvlfDispatch().vecZero (dst, n); }
inline void vecMaxIndex (const float* src, float* max, int* index, int n)   { tvlfDispatch().vecMaxIndex (src, max, index, n); }
inline void vecMinIndex (const float* src, float* min, int* index, int n)   { tvlfDispatch().vecMinIndex (src, min, index, n); }
inline void vecMean (const float* src, float* mean, int n)                  { tvlfDispatch().vecMean (src, mean, n); }
inline void vecStdDev (const float* src, float* out, int n)                 { tvlfDispatch().vecStdDev (src, out, n); }
inline void vecRms (const float* src, float* out, int n)                    { tvlfDispatch().vecRms (src, out, n); }
inline void vecMaxEvery (float* dst, const float* src, int n)               { tvlfDispatch().vecMaxEvery (dst, src, n); }
inline void vecAdd (float* dst, const float* src, int n)                    { tvlfDispatch().vecAdd (dst, src, n); }
inline void vecAddConst (float* dst, float c, int n)                        { tvlfDispatch().vecAddConst (dst, c, n); }
inline void vecSub (float* dst, const float* src, int n)                    { tvlfDispatch().vecSub (dst, src, n); }
inline void vecMul (float* dst, const float* src, int n)                    { tvlfDispatch().vecMul (dst, src, n); }
inline void vecMulConst (float* dst, float c, int n)                        { tvlfDispatch().vecMulConst (dst, c, n); }
inline void vecDiv (float* dst, const float* src, int n)                    { tvlfDispatch().vecDiv (dst, src, n); }
inline void vecMulAdd (float* dst, const float* a, const float* b, int n)   { tvlfDispatch().vecMulAdd (dst, a, b, n); }
inline void vecAbs (float* dst, int n)                                      { tvlfDispatch().vecAbs (dst, n); }
inline void vecExp (float* dst, int n)                                      { tvlfDispatch().vecExp (dst, n); }
inline void vecSqrt (float* dst, int n)                                     { tvlfDispatch().vecSqrt (dst, n); }
inline void vecLogFloor (float* dst, float level, float value, int n)       { tvlfDispatch().vecLogFloor (dst, level, value, n); }
inline void vecDot (const float* a, const float* b, float* out, int n)      { tvlfDispatch().vecDot (a, b, out, n); }
inline void vecThresholdBelow (float* dst, float level, float value, int n) { tvlfDispatch().vecThresholdBelow (dst, level, value, n); }
inline void vecThresholdAbove (float* dst, float level, float value, int n) { tvlfDispatch().vecThresholdAbove (dst, level, value, n); }
inline void permFromSplit (float* perm, const float* re, const float* im, int n) { tvlfDispatch().permFromSplit (perm, re, im, n); }
inline void permToSplit (float* re, float* im, const float* perm, int n)   { tvlfDispatch().permToSplit (re, im, perm, n); }
inline void permAdd (float* dst, const float* src, int n)                   { tvlfDispatch().permAdd (dst, src, n); }
inline void permMul (float* dst, const float* src, int n)                   { tvlfDispatch().permMul (dst, src, n); }
inline void permPhase (float* dst, const float* src, int n)                 { tvlfDispatch().permPhase (dst, src, n); }
inline void permMulAdd (float* dst, const float* a, const float* b, int n)  { tvlfDispatch().permMulAdd (dst, a, b, n); }
inline void permMagnitude (float* dst, const float* src, int n)             { tvlfDispatch().permMagnitude (dst, src, n); }
inline void permConj (float* perm, int n)                                   { tvlfDispatch().permConj (perm, n); }
inline void vecWrapPhase (float* dst, const float* src, int n)             { tvlfDispatch().vecWrapPhase (dst, src, n); }
inline void vecSinCos (float* sinOut, float* cosOut, const float* src, int n) { tvlfDispatch().vecSinCos (sinOut, cosOut, src, n); }
inline int sizeTwice (int n)                                                { return tvlfDispatch().sizeTwice (n); }
inline int sizeTwicePlusOne (int n)                                         { return tvlfDispatch().sizeTwicePlusOne (n); }

/** Makes a real FFT of the selected level; see CtvlfFFT_If. */
inline int fftCreate (CtvlfFFT_If*& fft, int blockSize, int oversampling, int windowType)
{
    return tvlfDispatch().fftCreate (fft, blockSize, oversampling, windowType);
}

/** Deletes a real FFT made by fftCreate at any level and sets fft to null; see CtvlfFFT_If. */
inline int fftDestroy (CtvlfFFT_If*& fft)                                   { return tvlfDispatch().fftDestroy (fft); }
