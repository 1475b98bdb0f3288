#pragma once

template <typename SampleType>
class Vector;

/** The DSP library's float vector.

    The three fields are public on purpose: the library and the engine pass data and size straight
    to the operation table. An owning vector (ownsData true) releases its storage, which comes from
    vecAlloc, when it is destroyed or reassigned; a non-owning one never frees anything. Change the
    fields only through the member functions, so ownership stays consistent.

    Copies are deep: copying an owning or non-owning vector gives an owning vector with its own
    storage (except that assigning to a vector of the same size overwrites the samples in place,
    which is also what assigning to a Section does). Moving transfers the storage.

    Construction and resizing allocate: not for the audio thread in steady state. Element access
    is for any thread that owns the vector.
*/
template <>
class Vector<float>
{
public:
    class Section;

    /** The empty vector: size 0, data null, not owning. */
    Vector() noexcept = default;

    /** n zeroed samples, owning; n <= 0 gives the empty vector. */
    explicit Vector (int n);

    Vector (const Vector& other);
    Vector (Vector&& other) noexcept;
    Vector& operator= (const Vector& other);
    Vector& operator= (Vector&& other) noexcept;

    /** Releases owned storage (non-virtual: Section is the only subclass and adds its own). */
    ~Vector();

    /** Releases owned storage and makes n zeroed samples of its own (the empty vector for n <= 0). */
    void allocate (int n);

    /** Releases owned storage and leaves the vector empty. */
    void clear() noexcept;

    float& operator[] (int i) noexcept              { return data[i]; }
    const float& operator[] (int i) const noexcept  { return data[i]; }

    float* begin() noexcept                         { return data; }
    float* end() noexcept                           { return data + size; }
    const float* begin() const noexcept             { return data; }
    const float* end() const noexcept               { return data + size; }

    int size = 0;
    float* data = nullptr;
    bool ownsData = false;

protected:
    Vector (float* viewData, int viewSize) noexcept;
};

/** A non-owning view on samples that live elsewhere, used to pass a block without copying.

    The viewed storage must outlive the section. Copying a section copies the view, not the
    samples.
*/
class Vector<float>::Section : public Vector<float>
{
public:
    Section() noexcept = default;

    /** A view on numSamples samples at samples (numSamples <= 0 or a null pointer gives an empty view). */
    Section (float* samples, int numSamples) noexcept;

    /** A view on numSamples samples of source from offset on (clamped to the source's size). */
    Section (Vector<float>& source, int offset, int numSamples) noexcept;

    Section (const Section& other) noexcept;
    Section& operator= (const Section& other) noexcept;

    virtual ~Section();
};
