#include "analysis/dsp/Memory.h"

#include <cstdlib>
#include <new>

void* tvlfAllocate (int size, int alignment)
{
    if (size < 0)
        throw std::bad_alloc();

    auto align = (std::size_t) (alignment > 0 ? alignment : 1);

    // posix_memalign wants a power-of-two multiple of the pointer size.
    if (align < sizeof (void*))
        align = sizeof (void*);

    if ((align & (align - 1)) != 0)
        throw std::bad_alloc();

    void* p = nullptr;

    // A zero-byte request still yields a pointer of its own, so a null result always means failure.
    if (posix_memalign (&p, align, size == 0 ? 1 : (std::size_t) size) != 0 || p == nullptr)
        throw std::bad_alloc();

    return p;
}

void tvlfFree (void* p) noexcept
{
    std::free (p);
}
