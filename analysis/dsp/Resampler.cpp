#include "analysis/dsp/Resampler.h"

#include "analysis/dsp/Dispatch.h"
#include "analysis/dsp/LevelKernels.h"
#include "analysis/dsp/Memory.h"
#include "analysis/dsp/SharedTables.h"
#include "analysis/dsp/Status.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

/** The interpolated filter of one filter length laid out per phase for one step (see
    TvlfPhaseRows). Read only once made, so resamplers on any thread share it. */
struct CResamplePhaseTable
{
    int tableLength = 0;
    int step = 0;
    int rowLength = 0;
    std::vector<float> coefficients;
    std::vector<int> leftTaps, rightTaps;
};

/** The filter of one filter length, sampled 256 times per zero crossing, and the differences
    between neighbouring samples that interpolate it. Read only once made, so resamplers of the
    same filter length on any thread share it. */
template <typename SampleType>
struct CResampleFilterTable
{
    std::vector<SampleType> filter, differences;
};

namespace
{
constexpr float pi = 3.1415927f;

// Outputs per call of the level kernel: its laid-out frames stay small enough for the first cache.
constexpr int wholeStepChunk = 256;

// Outputs whose frames and rows are worked out per call of the phase kernel.
constexpr int phaseChunk = 256;

// Phase tables beyond this many floats (filter lengths far above the engine's at small steps) are
// not made; those conversions keep the scalar loop.
constexpr long long maxPhaseTableFloats = 1 << 22;

template <typename SampleType>
SampleType* allocateSamples (int count)
{
    if constexpr (std::is_same<SampleType, float>::value)
        return vecAlloc (count);
    else
        return static_cast<SampleType*> (tvlfAllocate ((int) sizeof (SampleType) * count, 16));
}

template <typename SampleType>
void releaseSamples (SampleType*& p) noexcept
{
    tvlfFree (p);
    p = nullptr;
}

/** Output frames of one filter run over numInputFrames input frames. */
int countOutputs (int numInputFrames, float factor) noexcept
{
    if (factor >= 1.0f)
    {
        const long limit = std::lrintf ((float) numInputFrames * factor * 100.0f);
        return limit > 0 ? (int) ((limit + 99) / 100) : 0;
    }

    if (numInputFrames <= 0)
        return 0;

    // The first k from 1 whose rounded position k × dt reaches the end of the input. The rounded
    // position never falls as k grows, so the search starts from an estimate next to the answer
    // (down while the one before already reaches the end, then up until k does).
    const float dt = 1.0f / factor;
    const long end = 100L * numInputFrames;
    const auto reachesEnd = [dt, end] (int k) { return std::lrintf ((float) k * dt * 100.0f) >= end; };
    int k = std::max (1, (int) ((double) numInputFrames * (double) factor));

    while (k > 1 && reachesEnd (k - 1))
        --k;

    while (! reachesEnd (k))
        ++k;

    return k;
}
} // namespace

//==============================================================================
CResampleBase::CResampleBase (int filterLength, int maxFramesToUse, int numChannelsToUse) noexcept
    : tableLength (filterLength * 256),
      historyFrames (2 * (filterLength + 1)),
      readFrames (2 * (filterLength + 1)),
      centreFrame (2 * (filterLength + 1)),
      halfLength (filterLength + 1),
      historyCapacity (numChannelsToUse * (1000 * (filterLength + 1) + 1)),
      inputCapacity (numChannelsToUse * (maxFramesToUse + 1002 * filterLength + 1003)),
      numChannels (numChannelsToUse),
      rolloff ((float) (0.9 + filterLength * 0.025 * 0.03125)),
      time (2.0 * (filterLength + 1)),
      maxChannels (numChannelsToUse),
      maxFrames (maxFramesToUse)
{
}

CResampleBase::~CResampleBase() = default;

void* CResampleBase::operator new (std::size_t size)
{
    return tvlfAllocate ((int) size, 8);
}

void CResampleBase::operator delete (void* p) noexcept
{
    tvlfFree (p);
}

int CResampleBase::create (CResampleBase*& resampler, int filterLength, int maxFramesToUse, int numChannelsToUse, int type, bool)
{
    if (filterLength < 1 || filterLength > 120)
    {
        resampler = nullptr;
        return tvlfStatusInvalidArgument;
    }

    return make (resampler, type, filterLength, maxFramesToUse, numChannelsToUse);
}

int CResampleBase::make (CResampleBase*& resampler, int type, int filterLength, int maxFramesToUse, int numChannelsToUse)
{
    tvlfSetCpuLevel (-1);
    resampler = nullptr;

    // The capacities are products of these counts; keep them inside int.
    if (filterLength < 1 || filterLength > 120 || maxFramesToUse < 0 || maxFramesToUse > (1 << 24)
        || numChannelsToUse < 1 || numChannelsToUse > 64)
        return tvlfStatusInvalidArgument;

    std::unique_ptr<CResampleBase> object;

    if (type == 0)
        object.reset (new CResampleFloat (filterLength, maxFramesToUse, numChannelsToUse));
    else if (type == 1)
        object.reset (new CResampleInt (filterLength, maxFramesToUse, numChannelsToUse));
    else
        return tvlfStatusInvalidArgument;

    const int status = object->init();

    if (status != tvlfStatusOk)
        return status;

    resampler = object.release();
    return tvlfStatusOk;
}

int CResampleBase::process (CResampleBase* resampler, const void* in, void* out, float inRate, float outRate, int numChannelsToUse, int numFrames)
{
    return resampler != nullptr ? resampler->processBlock (in, out, inRate, outRate, numChannelsToUse, numFrames) : 0;
}

int CResampleBase::destroy (CResampleBase*& resampler)
{
    delete resampler;
    resampler = nullptr;
    return tvlfStatusOk;
}

int CResampleBase::reset()
{
    return 0;
}

int CResampleBase::prepare (float, float)
{
    return 0;
}

int CResampleBase::getHistoryFrames (float inRate, float outRate) const noexcept
{
    const float factor = outRate / inRate;
    const int need = (int) std::max ((float) historyFrames, std::max (1.0f, 1.0f / factor) * (float) halfLength + 1.0f);

    // The last output of a block may lie up to one output step (plus the fraction of a frame) past
    // the point the count rule aims at, and its right wing must still find real samples there, or
    // the output would depend on where the stream was split. With a whole number of input frames per
    // output the positions are whole frames, which saves two frames. This only adds history where the
    // rule above leaves too little (not at 44100 Hz to 11025 Hz; 33 instead of 31 at 48000 Hz).
    const float dt = 1.0f / factor;
    const int step = (int) (std::min (256.0f, factor * 256.0f) * 128.0f + 0.5f);
    const int rightTaps = (tableLength * 128 - 128 + step - 1) / step;
    const int lookAhead = dt == std::floor (dt) ? rightTaps + (int) dt - 1
                                                : rightTaps + (int) std::ceil (dt) + 1;
    return std::max (need, lookAhead);
}

float CResampleBase::sinc (float x) const noexcept
{
    if (x == 0.0f)
        return 1.0f;

    return std::sin (x * pi * rolloff) / (x * pi);
}

double CResampleBase::besselI0 (float x) noexcept
{
    double term = 1.0, sum = 1.0;
    const double halfX = (double) x * 0.5;

    for (int k = 1;; ++k)
    {
        const double ratio = halfX / k;
        term *= ratio * ratio;
        sum += term;

        if (! (term >= sum * 1e-21))
            break;
    }

    return sum;
}

float CResampleBase::kaiser (float i, int length) const noexcept
{
    const double r = (double) i / (double) (length - 1);
    const double arg = 1.0 - r * r;
    return (float) (besselI0 ((float) ((double) beta * std::sqrt (arg > 0.0 ? arg : 0.0))) * (1.0 / besselI0 (beta)));
}

//==============================================================================
template <typename SampleType>
CResampleKind<SampleType>::CResampleKind (int filterLength, int maxFramesToUse, int numChannelsToUse) noexcept
    : CResampleBase (filterLength, maxFramesToUse, numChannelsToUse)
{
}

template <typename SampleType>
CResampleKind<SampleType>::~CResampleKind()
{
    release();
}

template <typename SampleType>
int CResampleKind<SampleType>::init()
{
    release();

    try
    {
        stream = allocateSamples<SampleType> (historyCapacity + inputCapacity);
        makeFilterTable (tableLength);
    }
    catch (const std::bad_alloc&)
    {
        release();
        throw;
    }

    if (stream == nullptr)
    {
        release();
        return tvlfStatusOutOfMemory;
    }

    std::memset (stream, 0, sizeof (SampleType) * (std::size_t) (historyCapacity + inputCapacity));
    origin = stream + historyCapacity;

    if constexpr (std::is_same<SampleType, float>::value)
    {
        // Room for the wings of any step from 4096 up (a conversion factor of 1/8 or more).
        coefficientCapacity = tableLength * 128 / 4096 + 2;
        coefficients = vecAlloc (2 * coefficientCapacity);

        // Outputs go to the kernel in chunks, with at most 8 frames per output (step 4096 or more).
        scratchCapacity = resampleScratchFloats (wholeStepChunk, 8, coefficientCapacity, coefficientCapacity);
        scratch = vecAlloc ((int) scratchCapacity);

        if (coefficients == nullptr || scratch == nullptr)
        {
            release();
            return tvlfStatusOutOfMemory;
        }

        cachedStep = cachedFrac = -1;
        phaseOutputs.reset (new int[3 * phaseChunk]);
    }

    return tvlfStatusOk;
}

template <typename SampleType>
void CResampleKind<SampleType>::release()
{
    filterTable.reset();
    filter = differences = nullptr;
    releaseSamples (stream);
    releaseSamples (coefficients);
    releaseSamples (scratch);
    scratchCapacity = 0;
    origin = nullptr;
    cachedStep = cachedFrac = -1;
}

template <typename SampleType>
int CResampleKind<SampleType>::reset()
{
    if (stream != nullptr)
        std::memset (stream, 0, sizeof (SampleType) * (std::size_t) (historyCapacity + inputCapacity));

    // The origin goes back to the start of the input area too: otherwise every stream would move it
    // further into the history, and enough resets would run it out of the buffer.
    origin = stream != nullptr ? stream + historyCapacity : nullptr;

    carryFrames = 0;
    creep = 0;
    outputCount = 0;
    historyFrames = readFrames = centreFrame = 2 * halfLength;
    time = 2.0 * halfLength;
    firstBlock = true;
    return 0;
}

template <typename SampleType>
int CResampleKind<SampleType>::setInput (const void* in, int numChannelsToUse, int numFrames)
{
    if (in == nullptr || origin == nullptr || numChannelsToUse < 1 || numChannelsToUse > maxChannels
        || numFrames < 0 || numFrames > maxFrames)
        return 0;

    numChannels = numChannelsToUse;
    const int count = numFrames * numChannelsToUse;

    if (count > 0)
        std::memcpy (origin, in, sizeof (SampleType) * (std::size_t) count);

    readFrames = numFrames;
    return count;
}

template <typename SampleType>
int CResampleKind<SampleType>::getOutputLength (int numFrames, float inRate, float outRate)
{
    const float factor = outRate / inRate;
    int n = carryFrames + numFrames;

    if (firstBlock)
        n -= getHistoryFrames (inRate, outRate);

    return countOutputs (n, factor);
}

template <typename SampleType>
int CResampleKind<SampleType>::prepare (float inRate, float outRate)
{
    if constexpr (std::is_same<SampleType, float>::value)
    {
        const float factor = outRate / inRate;

        if (! std::isfinite (factor) || factor <= 0.0f || filter == nullptr)
            return 0;

        // The same step and test as processBlock and filterChannel; a repeating phase has its own path.
        const int step = (int) (std::min (256.0f, factor * 256.0f) * 128.0f + 0.5f);
        const float dt = 1.0f / factor;

        if (dt == std::floor (dt) && step >= 4096)
            return 0;

        if (phaseTable != nullptr && phaseTable->step == step)
            return 0;

        const int end = tableLength * 128;
        const int mostTaps = (end + step - 1) / step;
        const int rowLength = (mostTaps + 3) / 4 * 4;

        if ((long long) (step + 1) * rowLength > maxPhaseTableFloats)
            return 0;

        struct Key
        {
            int tableLength, step;
            bool operator== (const Key& other) const noexcept { return tableLength == other.tableLength && step == other.step; }
        };

        static TvlfSharedTables<Key, CResamplePhaseTable> tables;

        phaseTable = tables.get (Key { tableLength, step }, [&]
        {
            // Left wings start at rows 0 to step − 1, right wings at rows 0 to step (a phase of 0
            // starts one step on, past the centre tap).
            auto table = std::make_shared<CResamplePhaseTable>();
            table->tableLength = tableLength;
            table->step = step;
            table->rowLength = rowLength;
            table->coefficients.assign ((std::size_t) (step + 1) * (std::size_t) rowLength, 0.0f);
            table->leftTaps.assign ((std::size_t) step + 1, 0);
            table->rightTaps.assign ((std::size_t) step + 1, 0);

            for (int row = 0; row <= step; ++row)
            {
                float* c = table->coefficients.data() + (std::size_t) row * (std::size_t) rowLength;
                int n = 0;

                for (int h = row; h < end; h += step)
                {
                    c[n++] = coefficientAt (h);

                    if (h < end - 128)
                        table->rightTaps[(std::size_t) row] = n;
                }

                table->leftTaps[(std::size_t) row] = n;
            }

            return std::shared_ptr<const CResamplePhaseTable> (std::move (table));
        });
    }
    else
    {
        (void) inRate;
        (void) outRate;
    }

    return 0;
}

template <typename SampleType>
void CResampleKind<SampleType>::makeFilterTable (int length)
{
    // The design depends on the filter length alone (rolloff and beta follow from it).
    static TvlfSharedTables<int, CResampleFilterTable<SampleType>> tables;

    filterTable = tables.get (length, [this, length]
    {
        auto table = std::make_shared<CResampleFilterTable<SampleType>>();
        table->filter.resize ((std::size_t) length);
        table->differences.resize ((std::size_t) length);
        SampleType* h = table->filter.data();
        SampleType* d = table->differences.data();

        if constexpr (std::is_same<SampleType, float>::value)
        {
            h[0] = rolloff;

            for (int i = 1; i < length; ++i)
            {
                h[i] = kaiser ((float) i, length) * sinc ((float) i / 256.0f);
                d[i - 1] = h[i] - h[i - 1];
            }
        }
        else
        {
            h[0] = (SampleType) (int) (rolloff * 32767.0f);

            for (int i = 1; i < length; ++i)
            {
                h[i] = (SampleType) std::lrintf (kaiser ((float) i, length) * (sinc ((float) i / 256.0f) * 32767.0f));
                d[i - 1] = (SampleType) (h[i] - h[i - 1]);
            }
        }

        d[length - 1] = 0;
        return std::shared_ptr<const CResampleFilterTable<SampleType>> (std::move (table));
    });

    filter = filterTable->filter.data();
    differences = filterTable->differences.data();
}

template <typename SampleType>
float CResampleKind<SampleType>::coefficientAt (int h) const noexcept
{
    return (float) (h & 127) * 0.0078125f * (float) differences[h >> 7] + (float) filter[h >> 7];
}

template <typename SampleType>
void CResampleKind<SampleType>::cacheCoefficients (int frac) noexcept
{
    const int step = phaseStep;

    if (frac == cachedFrac && step == cachedStep)
        return;

    const int end = tableLength * 128;
    int n = 0;

    for (int hl = (step * frac) >> 15; hl < end; hl += step)
        coefficients[n++] = coefficientAt (hl);

    cachedLeftTaps = n;
    n = 0;
    int hr = (step * ((32768 - frac) & 32767)) >> 15;

    if (frac == 0)
        hr += step;

    for (; hr < end - 128; hr += step)
        coefficients[coefficientCapacity + n++] = coefficientAt (hr);

    cachedRightTaps = n;
    cachedFrac = frac;
    cachedStep = step;
}

template <typename SampleType>
bool CResampleKind<SampleType>::filterWholeStep (const SampleType* x, SampleType* out, int stride, double& t, int numOutputs, int framesPerOutput, float g) noexcept
{
    if constexpr (std::is_same<SampleType, float>::value)
    {
        if (coefficients == nullptr || scratch == nullptr || numOutputs <= 0)
            return false;

        // The positions as the output loop steps them; the level kernel may take over only where
        // they are what it assumes: one phase, and framesPerOutput frames from output to output.
        double position = t;
        const auto p0 = (std::int64_t) (position * 32768.0);
        const int frac = (int) (p0 & 32767);
        const auto first = p0 >> 15;

        // A start on a 2^-20 grid below 2^32 frames (the usual case: whole or simply divided
        // frames) makes every sum of the loop exact, so each position is the start plus a whole
        // number of frames and the check can be skipped.
        const double stepSum = (double) numOutputs * (double) framesPerOutput;
        const double scaled = position * 1048576.0;
        const bool exactSums = position >= 0.0 && position + stepSum < 4294967296.0 && scaled == std::floor (scaled);

        if (exactSums)
        {
            position += stepSum;
        }
        else
        {
            for (int k = 0; k < numOutputs; ++k, position += (double) framesPerOutput)
            {
                const auto p = (std::int64_t) (position * 32768.0);

                if ((int) (p & 32767) != frac || (p >> 15) != first + (std::int64_t) k * framesPerOutput)
                    return false;
            }
        }

        cacheCoefficients (frac);

        if (resampleScratchFloats (wholeStepChunk, framesPerOutput, cachedLeftTaps, cachedRightTaps) > scratchCapacity)
            return false;

        const auto& kernels = tvlfKernelsForLevel (tvlfGetCpuLevel());

        for (int k = 0; k < numOutputs; k += wholeStepChunk)
            kernels.resampleWholeStep (x + (first + (std::int64_t) k * framesPerOutput) * stride, stride, out + (std::ptrdiff_t) k * stride,
                                       stride, std::min (wholeStepChunk, numOutputs - k), framesPerOutput,
                                       coefficients, cachedLeftTaps, coefficients + coefficientCapacity, cachedRightTaps,
                                       g, scratch);

        t = position;
        return true;
    }
    else
    {
        return false;
    }
}

template <typename SampleType>
void CResampleKind<SampleType>::filterPhases (const float* x, float* out, double& t, int numOutputs, float dt, float g) noexcept
{
    const auto& table = *phaseTable;
    const TvlfPhaseRows rows { table.coefficients.data(), table.rowLength, table.leftTaps.data(), table.rightTaps.data() };
    const auto& kernels = tvlfKernelsForLevel (tvlfGetCpuLevel());
    const int step = phaseStep;
    int* frames = phaseOutputs.get();
    int* leftRows = frames + phaseChunk;
    int* rightRows = leftRows + phaseChunk;

    for (int k = 0; k < numOutputs; k += phaseChunk)
    {
        const int count = std::min (phaseChunk, numOutputs - k);

        // The positions, frames and phases exactly as filterChannel's loop steps them.
        for (int n = 0; n < count; ++n)
        {
            const auto p = (std::int64_t) (t * 32768.0);
            const auto frac = (int) (p & 32767);
            frames[n] = (int) (p >> 15);
            leftRows[n] = (step * frac) >> 15;
            rightRows[n] = ((step * ((32768 - frac) & 32767)) >> 15) + (frac == 0 ? step : 0);
            t += dt;
        }

        kernels.resamplePhases (x, out + k, count, frames, leftRows, rightRows, rows, g);
    }
}

template <typename SampleType>
int CResampleKind<SampleType>::filterChannel (const SampleType* x, SampleType* out, int stride, double& t, int numInputFrames, float factor, float g) noexcept
{
    const int numOutputs = countOutputs (numInputFrames, factor);
    const float dt = 1.0f / factor;
    const int end = tableLength * 128;
    const int step = phaseStep;
    const auto scaledGain = (std::int64_t) (g * 32768.0f);

    // With a whole number of input frames per output every output has the same phase.
    const bool phaseRepeats = dt == std::floor (dt) && step >= 4096;

    if constexpr (std::is_same<SampleType, float>::value)
    {
        if (phaseRepeats && filterWholeStep (x, out, stride, t, numOutputs, (int) dt, g))
            return numOutputs;

        if (! phaseRepeats && stride == 1 && phaseTable != nullptr && phaseTable->step == step)
        {
            filterPhases (x, out, t, numOutputs, dt, g);
            return numOutputs;
        }
    }

    for (int k = 0; k < numOutputs; ++k)
    {
        const auto p = (std::int64_t) (t * 32768.0);
        const auto i = (std::int64_t) (p >> 15);
        const auto frac = (int) (p & 32767);
        const SampleType* left = x + i * stride;
        const SampleType* right = x + (i + 1) * stride;
        int h = (step * ((32768 - frac) & 32767)) >> 15;

        if (frac == 0)
            h += step;

        if constexpr (std::is_same<SampleType, float>::value)
        {
            float sum = 0.0f;
            float total = 0.0f;

            if (phaseRepeats && coefficients != nullptr)
            {
                // The same products in the same order as below, with the coefficients computed
                // once per phase.
                cacheCoefficients (frac);

                const float* c = coefficients;

                for (int n = 0; n < cachedLeftTaps; ++n, left -= stride)
                    sum += c[n] * *left;

                c += coefficientCapacity;

                for (int n = 0; n < cachedRightTaps; ++n, right += stride)
                    total += c[n] * *right;
            }
            else
            {
                for (int hl = (step * frac) >> 15; hl < end; hl += step, left -= stride)
                    sum += coefficientAt (hl) * *left;

                for (; h < end - 128; h += step, right += stride)
                    total += coefficientAt (h) * *right;
            }

            out[k * stride] = (total + sum) * g;
        }
        else
        {
            std::int32_t sum = 0;

            for (int hl = (step * frac) >> 15; hl < end; hl += step, left -= stride)
            {
                const int coefficient = ((differences[hl >> 7] * (hl & 127)) >> 7) + filter[hl >> 7];
                sum += (coefficient * *left) >> 8;
            }

            std::int32_t total = 0;

            for (; h < end - 128; h += step, right += stride)
            {
                const int coefficient = ((differences[h >> 7] * (h & 127)) >> 7) + filter[h >> 7];
                total += (coefficient * *right) >> 8;
            }

            // Saturated: the filter's overshoot on full-scale input must not wrap to the other sign.
            const auto value = (scaledGain * (std::int64_t) ((total + sum) >> 7)) >> 15;
            out[k * stride] = (SampleType) std::clamp<std::int64_t> (value, -32768, 32767);
        }

        t += dt;
    }

    return numOutputs;
}

template <typename SampleType>
int CResampleKind<SampleType>::processBlock (const void* in, void* out, float inRate, float outRate, int numChannelsToUse, int numFrames)
{
    const float factor = outRate / inRate;

    // Calls beyond the capacities fixed at creation would run outside the stream buffer.
    if (origin == nullptr || numChannelsToUse < 1 || numChannelsToUse > maxChannels || numFrames < 0
        || numFrames > maxFrames || ! std::isfinite (factor) || factor <= 0.0f
        || (numFrames > 0 && in == nullptr))
        return 0;

    const int need = getHistoryFrames (inRate, outRate);

    if ((std::int64_t) 2 * need - 2 * halfLength > 1000 * halfLength + 1)
        return 0;

    const int c = numChannelsToUse;
    numChannels = c;

    // 1. More history: the origin moves back into the history area, the data stays put.
    if (need != historyFrames)
    {
        const int d = need - historyFrames;
        origin -= (std::ptrdiff_t) d * c;
        readFrames += d;
        centreFrame += d;
        time += d;
        historyFrames = need;
    }

    // 2.
    const float g = factor < 1.0f ? gain * factor : gain;

    // 3.
    if (numFrames > 0)
        std::memcpy (origin + (std::ptrdiff_t) (readFrames + carryFrames) * c, in,
                     sizeof (SampleType) * (std::size_t) numFrames * (std::size_t) c);

    // 4.
    int nx = carryFrames + numFrames;

    if (firstBlock)
    {
        nx -= historyFrames;
        firstBlock = false;
    }

    const int p = readFrames + carryFrames + numFrames;

    // 5. Every channel starts from the same position.
    phaseStep = (int) (std::min (256.0f, factor * 256.0f) * 128.0f + 0.5f);
    auto* output = static_cast<SampleType*> (out);
    int n = 0;
    double t = time;

    for (int channel = 0; channel < c; ++channel)
    {
        t = time;
        n = filterChannel (origin + channel, output + channel, c, t, nx, factor, g);
    }

    time = t;

    // 6.
    centreFrame += nx;
    carryFrames = p - nx - 2 * historyFrames;
    time -= nx;
    creep = (int) (time - historyFrames);

    if (creep != 0)
    {
        centreFrame += creep;
        time -= creep;
    }

    // 7. Keep the frames the next call still needs, at the front.
    const int shift = centreFrame - historyFrames;
    const int last = carryFrames + nx + 3 * historyFrames - centreFrame - 1;

    if (last >= -historyFrames)
        std::memmove (origin - (std::ptrdiff_t) historyFrames * c,
                      origin + (std::ptrdiff_t) (shift - historyFrames) * c,
                      sizeof (SampleType) * (std::size_t) (last + historyFrames + 1) * (std::size_t) c);

    // 8.
    readFrames = 3 * historyFrames - centreFrame + nx;
    centreFrame = historyFrames;
    outputCount = n;
    return n;
}

template class CResampleKind<float>;
template class CResampleKind<std::int16_t>;
