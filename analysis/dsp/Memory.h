#pragma once

/** Aligned storage for every buffer of the DSP library and the engine.

    Both functions may be called from any thread. tvlfAllocate never returns null: a request that
    cannot be met (including a negative size) raises std::bad_alloc. A size of 0 gives a valid,
    unique pointer that must still be released with tvlfFree.
*/

/** Returns size bytes aligned to alignment bytes (a power of two; values below the pointer size
    are raised to it). */
void* tvlfAllocate (int size, int alignment);

/** Releases storage from tvlfAllocate; null is ignored. */
void tvlfFree (void* p) noexcept;
