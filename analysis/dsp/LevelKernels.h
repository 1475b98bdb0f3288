#pragma once

/** The resampler's filter laid out per phase, for resamplePhases: row r holds the interpolated
    coefficients of taps r, r + step, r + 2 × step and so on (zero past the filter's end),
    rowLength floats apart (a multiple of 4); a left wing starting at row r takes leftTaps[r] of
    them, a right wing rightTaps[r]. */
struct TvlfPhaseRows
{
    const float* coefficients;
    int rowLength;
    const int* leftTaps;
    const int* rightTaps;
};

/** Inner loops of the FFT and the resampler, one set per processor level, beside the operation
    table (which they are not part of). Every level's kernels give the plain level's bits: the SIMD
    ones only run several independent butterflies or outputs side by side. Any thread. */
struct TvlfLevelKernels
{
    int level;

    /** One radix-2 stage of the complex FFT over m complex values (interleaved re, im) in z, with
        butterflies of half-width half (2 or more): for each block of 2 half values and j < half,
        t = b × w_j and (a, b) = (a + t, a − t), with w_j = (w[2j], w[2j + 1]), conjugated when
        inverseDirection is set; t's parts are br·wr − bi·wi and br·wi + bi·wr. */
    void (*butterflyStage) (float* z, const float* w, int half, int m, bool inverseDirection) noexcept;

    /** Two stages at once, half then 2 × half (4 × half ≤ m), with the twiddles w of the first and
        w2 of the second: the same butterflies, and so the same bits, as two butterflyStage calls,
        with one pass over z instead of two. */
    void (*butterflyStagePair) (float* z, const float* w, const float* w2, int half, int m, bool inverseDirection) noexcept;

    /** The first stage, whose only twiddle is 1: (a, b) = (a + b, a − b) for each pair of
        neighbouring complex values of z (m of them, m even). */
    void (*firstStage) (float* z, int m) noexcept;

    /** The real FFT's passes between its complex half-size transform (m complex values in x) and
        the real spectrum, for k = 1 to m / 2, with twiddles (cos, sin) of 2πk / 2m in w[2k], w[2k + 1].
        forwardSplit separates the two interleaved halves' spectra; inverseSplit combines them. */
    void (*forwardSplit) (float* x, const float* w, int m) noexcept;
    void (*inverseSplit) (float* x, const float* w, int m) noexcept;

    /** The resampler's filter for a whole number of input frames (step) per output. Output k is
        centred on frame k × step of x, whose frames are stride floats apart:
        out[k × outStride] = (Σ right[n] × x[k·step + 1 + n] + Σ left[n] × x[k·step − n]) × gain,
        each wing summed from 0 in tap order (n = 0 first). It reads frames −(numLeft − 1) to
        (numOutputs − 1) × step + numRight, and uses scratch, which must hold
        resampleScratchFloats (numOutputs, step, numLeft, numRight) floats. */
    void (*resampleWholeStep) (const float* x, int stride, float* out, int outStride, int numOutputs, int step,
                               const float* left, int numLeft, const float* right, int numRight, float gain,
                               float* scratch) noexcept;

    /** The resampler's filter for any step, over contiguous frames x: output k is centred on frame
        frames[k] and takes its wings from rows leftRows[k] and rightRows[k] of rows:
        out[k] = (Σ r[n] × x[frames[k] + 1 + n] + Σ l[n] × x[frames[k] − n]) × gain, each wing summed
        from 0 in tap order (n = 0 first), the same bits as one output after the other. Around each
        centre it reads as far as the longest wing of any row rounded up to a multiple of 4 taps;
        the frames past an output's own wings do not change it, whatever their values. */
    void (*resamplePhases) (const float* x, float* out, int numOutputs, const int* frames, const int* leftRows,
                            const int* rightRows, const TvlfPhaseRows& rows, float gain) noexcept;
};

/** The widest vector of any level, in floats. */
constexpr int tvlfMaxLanes = 8;

/** Scratch floats resampleWholeStep needs at any level. */
constexpr long long resampleScratchFloats (int numOutputs, int step, int numLeft, int numRight) noexcept
{
    return (long long) tvlfMaxLanes * ((long long) numOutputs * step + numLeft + numRight + 1);
}

/** The kernels of level 0, 3, 4, 5 or 6 (anything else gives level 0), whatever is selected. */
const TvlfLevelKernels& tvlfKernelsForLevel (int level) noexcept;
