#pragma once

#include "analysis/dsp/Dispatch.h"
#include "analysis/dsp/Fft.h"
#include "analysis/dsp/Memory.h"
#include "analysis/dsp/Vector.h"

#include <cmath>
#include <cstring>

/*  The engine's own vector helpers, beside the DSP library's table operations (Dispatch.h), which
    the engine calls by their own names. None allocates.
*/
namespace eops
{
    inline void copy (float* dst, const float* src, int n)
    {
        if (dst != src && n > 0)
            std::memcpy (dst, src, sizeof (float) * (size_t) n);
    }

    /** Σ a[i] × b[i] summed in index order, as the plain level's vecDot sums it, at every level. */
    inline float sequentialDot (const float* a, const float* b, int n)
    {
        float result = 0.0f;

        for (int i = 0; i < n; ++i)
            result += a[i] * b[i];

        return result;
    }

    /** out[j] = (Σ in[j + k] × kernel[k] over k from 0 to kernelLength - 1) × scale for j from 0 to
        numOutputs - 1: a correlation with each sum in order of k, so every output has the bits of
        sequentialDot (...) × scale whatever the processor level. Reads in[0 .. numOutputs +
        kernelLength - 2]; out must not overlap in.
    */
    void slidingDot (const float* in, const float* kernel, int kernelLength, float* out, int numOutputs, float scale);

    /** Σ x[i]² in an order of its own choosing: fast, but not the bits of vecRms's sum. Any two
        orders of n non-negative terms agree to within a relative n × 2^-23. */
    float sumOfSquaresAnyOrder (const float* x, int n);

    /** The sum of the elements in index order (the order fixes the float result). */
    inline float sum (const Vector<float>& v)
    {
        float result = 0.0f;

        for (int i = 0; i < v.size; ++i)
            result += v.data[i];

        return result;
    }

    /** The sum of the elements' magnitudes in index order. */
    inline float absoluteSum (const Vector<float>& v)
    {
        float result = 0.0f;

        for (int i = 0; i < v.size; ++i)
            result += std::fabs (v.data[i]);

        return result;
    }

    /** sum (v) and absoluteSum (v) from one walk over v (each still summed in index order). */
    inline void sums (const Vector<float>& v, float& plain, float& absolute)
    {
        float s = 0.0f, a = 0.0f;

        for (int i = 0; i < v.size; ++i)
        {
            s += v.data[i];
            a += std::fabs (v.data[i]);
        }

        plain = s;
        absolute = a;
    }

    /** Scales v by 1 / absolute unless plain is 0, where plain and absolute are v's sums (see
        sums). NaN counts as "not 0": such a vector is scaled too (and stays NaN), as the callers
        expect. */
    inline void normaliseUnlessZero (Vector<float>& v, float plain, float absolute)
    {
        if (plain != 0.0f)
            vecMulConst (v.data, 1.0f / absolute, v.size);
    }

    /** Scales v to a magnitude sum of 1 unless its plain sum is 0 (NaN counts as "not 0"). */
    inline void normaliseUnlessZero (Vector<float>& v)
    {
        float plain = 0.0f, absolute = 0.0f;
        sums (v, plain, absolute);
        normaliseUnlessZero (v, plain, absolute);
    }
}

/*  A fixed-size int array whose storage, like every engine buffer, comes from tvlfAllocate.
    Resizing allocates; element access does not. */
class EngineIntArray
{
public:
    EngineIntArray() noexcept = default;
    ~EngineIntArray()                                  { tvlfFree (values); }

    EngineIntArray (const EngineIntArray&) = delete;
    EngineIntArray& operator= (const EngineIntArray&) = delete;

    /** n values set to value (none for n <= 0); the previous values are released. */
    void assign (int n, int value)
    {
        int* fresh = n > 0 ? static_cast<int*> (tvlfAllocate (n * (int) sizeof (int), 8)) : nullptr;
        tvlfFree (values);
        values = fresh;
        count = n > 0 ? n : 0;

        for (int i = 0; i < count; ++i)
            values[i] = value;
    }

    int size() const noexcept                           { return count; }
    int& operator[] (int i) noexcept                    { return values[i]; }
    const int& operator[] (int i) const noexcept        { return values[i]; }

private:
    int* values = nullptr;
    int count = 0;
};
