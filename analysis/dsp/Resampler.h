#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

struct CResamplePhaseTable;
template <typename SampleType> struct CResampleFilterTable;

/** Bandlimited sample-rate conversion (windowed-sinc table of 256 points per zero crossing with
    linear interpolation between entries, 15-bit fixed-point phase) that continues one stream block
    by block.

    Samples are interleaved: numChannels channels, numFrames frames. The float kind
    (CResampleFloat, type 0) reads and writes float; the 16-bit kind (CResampleInt, type 1) reads and
    writes int16_t. The first output of a stream is centred on its first input sample; the first
    block of a stream must hold at least getHistoryFrames frames (29 for 44100 Hz to 11025 Hz with
    filter length 6) for the output not to depend on how the stream is split.

    create, make, prepare and destroy allocate and free; processBlock, reset, setInput and
    getOutputLength allocate nothing and may run on the audio thread. One thread at a time per object.
*/
class CResampleBase
{
public:
    /** 5000003 (and no object) when filterLength is outside 1 to 120; otherwise the result of make.
        reserved has no effect. */
    static int create (CResampleBase*& resampler, int filterLength, int maxFrames, int numChannels, int type, bool reserved);

    /** Builds the kind given by type (0 float, 1 16-bit; other types give 5000003) for at most
        maxFrames frames of at most numChannels channels per call. 0 with the object in resampler,
        otherwise the status with resampler null. */
    static int make (CResampleBase*& resampler, int type, int filterLength, int maxFrames, int numChannels);

    /** Converts one block of the stream; returns the number of output frames written to out (0 for
        a null resampler). */
    static int process (CResampleBase* resampler, const void* in, void* out, float inRate, float outRate, int numChannels, int numFrames);

    /** Deletes a non-null resampler and sets it to null; returns 0. */
    static int destroy (CResampleBase*& resampler);

    virtual ~CResampleBase();

    /** One block of the stream: numFrames frames of numChannels channels (at most the counts given at
        creation; a call beyond them writes nothing and returns 0). Returns the output frame count;
        out must have room for getOutputLength frames. */
    virtual int processBlock (const void* in, void* out, float inRate, float outRate, int numChannels, int numFrames) = 0;

    /** Starts a new stream; returns 0. */
    virtual int reset();

    /** Readies the conversion from inRate to outRate for the fast path: the float kind lays its
        filter out per phase for it, where the phase changes from output to output, in a table
        shared by every resampler of the same filter length and conversion step. Optional: without
        it, for other conversions and for more than one channel, processBlock gives the same bits
        by its scalar loop. Returns 0 (also where nothing is needed). Allocates; throws
        std::bad_alloc when the table cannot be made. */
    virtual int prepare (float inRate, float outRate);

    /** Copies numFrames frames to the start of the input area; returns the samples copied. */
    virtual int setInput (const void* in, int numChannels, int numFrames) = 0;

    /** The number of frames the next processBlock with these arguments writes. */
    virtual int getOutputLength (int numFrames, float inRate, float outRate) = 0;

    virtual int init() = 0;
    virtual void release() = 0;

    /** The history in frames that a block at this conversion needs (29 for 44100 Hz to 11025 Hz, 33
        for 48000 Hz); the first block of a stream must be at least this long. */
    int getHistoryFrames (float inRate, float outRate) const noexcept;

    static void* operator new (std::size_t size);
    static void operator delete (void* p) noexcept;

protected:
    CResampleBase (int filterLength, int maxFrames, int numChannels) noexcept;

    virtual void makeFilterTable (int length) = 0;

    float sinc (float x) const noexcept;
    float kaiser (float i, int length) const noexcept;
    static double besselI0 (float x) noexcept;

    int tableLength;
    int creep = 0;
    int historyFrames;
    int readFrames;
    int centreFrame;
    int outputCount = 0;
    int phaseStep = 0;
    int pointsPerZeroCrossing = 256;
    int carryFrames = 0;
    int halfLength;
    int historyCapacity;
    int inputCapacity;
    int numChannels;
    float rolloff;
    float beta = 9.0f;
    float gain = 0.99f;
    double time;
    bool firstBlock = true;

    int maxChannels;
    int maxFrames;
};

/** The two kinds share one body; SampleType is the sample and table type. */
template <typename SampleType>
class CResampleKind : public CResampleBase
{
public:
    CResampleKind (int filterLength, int maxFrames, int numChannels) noexcept;
    ~CResampleKind() override;

    int processBlock (const void* in, void* out, float inRate, float outRate, int numChannels, int numFrames) override;
    int reset() override;
    int setInput (const void* in, int numChannels, int numFrames) override;
    int getOutputLength (int numFrames, float inRate, float outRate) override;
    int prepare (float inRate, float outRate) override;
    int init() override;
    void release() override;

protected:
    void makeFilterTable (int length) override;

private:
    int filterChannel (const SampleType* x, SampleType* out, int stride, double& t, int numInputFrames, float factor, float g) noexcept;

    /** The float kind's filter run over contiguous frames with a phase per output, by the selected
        level's kernel and the prepared table (same bits as filterChannel's loop). */
    void filterPhases (const float* x, float* out, double& t, int numOutputs, float dt, float g) noexcept;

    /** The float kind's filter run for a whole number of frames per output, by the selected level's
        kernel (same bits as filterChannel's loop). False, with nothing done, where it does not
        apply. */
    bool filterWholeStep (const SampleType* x, SampleType* out, int stride, double& t, int numOutputs, int framesPerOutput, float g) noexcept;

    float coefficientAt (int h) const noexcept;
    void cacheCoefficients (int frac) noexcept;

    // The filter and its differences, tableLength entries each, shared by every resampler of the
    // same filter length (read only).
    std::shared_ptr<const CResampleFilterTable<SampleType>> filterTable;
    const SampleType* filter = nullptr;
    const SampleType* differences = nullptr;
    SampleType* stream = nullptr;       // history area, then input area
    SampleType* origin = nullptr;       // start of the input area, moved into the history as it grows

    // Float kind: the interpolated coefficients of the last phase, left wing then right wing, reused
    // while the phase repeats (with a whole number of input frames per output).
    float* coefficients = nullptr;
    int coefficientCapacity = 0;        // per wing
    int cachedStep = -1, cachedFrac = -1, cachedLeftTaps = 0, cachedRightTaps = 0;

    // Float kind: room for the level kernel to lay out the frames of one call.
    float* scratch = nullptr;
    long long scratchCapacity = 0;

    // Float kind, after prepare: the filter per phase for one step (shared, read only), and the
    // frames and rows of a chunk of outputs for the kernel.
    std::shared_ptr<const CResamplePhaseTable> phaseTable;
    std::unique_ptr<int[]> phaseOutputs;
};

extern template class CResampleKind<float>;
extern template class CResampleKind<std::int16_t>;

/** The float kind (type 0). */
class CResampleFloat final : public CResampleKind<float>
{
public:
    using CResampleKind<float>::CResampleKind;
};

/** The 16-bit kind (type 1), with a 16-bit filter table and integer arithmetic; outputs saturate at
    the 16-bit range. */
class CResampleInt final : public CResampleKind<std::int16_t>
{
public:
    using CResampleKind<std::int16_t>::CResampleKind;
};
