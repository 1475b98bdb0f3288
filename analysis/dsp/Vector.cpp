/*
 * Storage is acquired only in allocate and released only in clear; the constructors and
 * assignments either go through these two or hand the three fields over directly. Copy assignment
 * writes in place when the sizes already match, and otherwise builds a deep copy and move-assigns
 * it. Sections are built through the protected view constructor, so they never own their samples.
 */
#include "analysis/dsp/Vector.h"

#include "analysis/dsp/Dispatch.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

Vector<float>::Vector (int n)
{
    allocate (n);
}

// A null pointer or a non-positive size gives the empty view, and both fields are tested together
// so that size and data always agree.
Vector<float>::Vector (float* viewData, int viewSize) noexcept
    : size (viewData != nullptr && viewSize > 0 ? viewSize : 0),
      data (viewData != nullptr && viewSize > 0 ? viewData : nullptr),
      ownsData (false)
{
}

Vector<float>::Vector (const Vector& other)
{
    if (other.size > 0 && other.data != nullptr)
    {
        allocate (other.size);
        std::memcpy (data, other.data, sizeof (float) * (std::size_t) size);
    }
}

Vector<float>::Vector (Vector&& other) noexcept
    : size (other.size), data (other.data), ownsData (other.ownsData)
{
    other.size = 0;
    other.data = nullptr;
    other.ownsData = false;
}

Vector<float>& Vector<float>::operator= (const Vector& other)
{
    if (this == &other)
        return *this;

    // The vector keeps its own storage and ownership here, so assigning to a Section writes
    // through into the viewed samples. memmove is used because both sides may view overlapping
    // samples.
    if (other.size > 0 && other.data != nullptr && other.size == size && data != nullptr)
    {
        std::memmove (data, other.data, sizeof (float) * (std::size_t) size);
        return *this;
    }

    // If the deep copy throws, this vector is left unchanged.
    return *this = Vector (other);
}

Vector<float>& Vector<float>::operator= (Vector&& other) noexcept
{
    if (this != &other)
    {
        clear();
        size = other.size;
        data = other.data;
        ownsData = other.ownsData;
        other.size = 0;
        other.data = nullptr;
        other.ownsData = false;
    }

    return *this;
}

Vector<float>::~Vector()
{
    clear();
}

void Vector<float>::allocate (int n)
{
    float* storage = nullptr;

    // Allocating before clear means a failed vecAlloc throws with the old storage still intact.
    if (n > 0)
    {
        storage = vecAlloc (n);

        if (storage == nullptr)
            throw std::bad_alloc();

        std::memset (storage, 0, sizeof (float) * (std::size_t) n);
    }

    clear();

    if (storage != nullptr)
    {
        size = n;
        data = storage;
        ownsData = true;
    }
}

void Vector<float>::clear() noexcept
{
    if (ownsData && data != nullptr)
        vecFree (data);

    size = 0;
    data = nullptr;
    ownsData = false;
}

//==============================================================================
Vector<float>::Section::Section (float* samples, int numSamples) noexcept
    : Vector (samples, numSamples)
{
}

// An offset outside the source gives a null pointer and so an empty view. For example, with a
// source of size 10, offset 4 and numSamples 20, the size is min (20, 6) = 6.
Vector<float>::Section::Section (Vector<float>& source, int offset, int numSamples) noexcept
    : Vector (offset >= 0 && offset < source.size ? source.data + offset : nullptr,
              std::min (numSamples, source.size - std::max (0, offset)))
{
}

Vector<float>::Section::Section (const Section& other) noexcept
    : Vector (other.data, other.size)
{
}

Vector<float>::Section& Vector<float>::Section::operator= (const Section& other) noexcept
{
    if (this != &other)
    {
        // Releases this section's storage if it owns any, then takes the other's view without
        // owning it.
        clear();
        size = other.size;
        data = other.data;
        ownsData = false;
    }

    return *this;
}

Vector<float>::Section::~Section() = default;
