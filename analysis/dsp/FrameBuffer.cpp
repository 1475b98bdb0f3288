/*
 * Cuts a stream of caller blocks into fixed-length frames, keeping one power-of-two ring per
 * channel for the samples left over between blocks. put first flushes the previous block's unread
 * rest into the rings, then records pointers to the new block. getFrame copies from the ring and
 * then from the block. advance moves the read positions through the ring and counts any overshoot
 * into the block as consumed. Every ring has the same size and is moved by the same amounts, so
 * channel 0's available count stands for all of them; init must run before the other calls.
 */
#include "analysis/dsp/FrameBuffer.h"

#include "analysis/dsp/Fft.h"
#include "analysis/dsp/Memory.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

int CBuffSrc::Ring::create (Ring*& ring, int capacity)
{
    ring = nullptr;

    auto* r = static_cast<Ring*> (tvlfAllocate ((int) sizeof (Ring), 8));
    // Placement new gives the raw block the Ring field defaults; destroy later frees it with no
    // destructor call.
    new (r) Ring();

    // A power-of-two size lets mask replace modulo: with size 1024 and mask 1023, positions wrap
    // with a single and.
    const int size = nextPowerOfTwo (capacity);

    try
    {
        // 2^30 floats would wrap the int byte count round to a block far too small.
        if ((std::size_t) size > (std::size_t) INT_MAX / sizeof (float))
            throw std::bad_alloc();

        r->data = static_cast<float*> (tvlfAllocate ((int) sizeof (float) * size, 16));
    }
    catch (...)
    {
        // Frees the Ring shell when the data allocation throws, so nothing leaks and ring stays
        // null.
        tvlfFree (r);
        throw;
    }

    std::memset (r->data, 0, sizeof (float) * (std::size_t) size);
    r->size = size;
    r->mask = size - 1;
    ring = r;
    return 0;
}

void CBuffSrc::Ring::destroy (Ring*& ring) noexcept
{
    if (ring != nullptr)
    {
        tvlfFree (ring->data);
        tvlfFree (ring);
    }

    ring = nullptr;
}

namespace
{
void copySamples (float* dst, const float* src, int n) noexcept
{
    if (n > 0)
        std::memcpy (dst, src, sizeof (float) * (std::size_t) n);
}
} // namespace

//==============================================================================
CBuffSrc::~CBuffSrc()
{
    releaseAll();
}

void CBuffSrc::releaseAll() noexcept
{
    if (rings != nullptr)
    {
        for (int c = 0; c < numChannels; ++c)
            Ring::destroy (rings[c]);

        tvlfFree (rings);
    }

    tvlfFree (block);

    rings = nullptr;
    block = nullptr;
    numChannels = 0;
    capacity = 0;
    consumed = 0;
    pendingLength = 0;
}

int CBuffSrc::getNumBuffered() const noexcept
{
    return rings != nullptr && numChannels > 0 ? rings[0]->available() : 0;
}

bool CBuffSrc::init (int numChannelsToUse, int capacityToUse, int preRoll, bool clear)
{
    // An unchanged layout keeps the existing rings and only resets positions below.
    if (numChannelsToUse != numChannels || capacityToUse != capacity)
    {
        releaseAll();

        if (numChannelsToUse > 0)
        {
            try
            {
                const auto pointerBytes = (int) sizeof (void*) * numChannelsToUse;
                rings = static_cast<Ring**> (tvlfAllocate (pointerBytes, 8));
                // Zeroed slots let the catch's releaseAll destroy just the rings made so far,
                // since destroy skips null.
                std::memset (rings, 0, (std::size_t) pointerBytes);
                numChannels = numChannelsToUse;

                block = static_cast<float**> (tvlfAllocate (pointerBytes, 8));
                std::memset (block, 0, (std::size_t) pointerBytes);

                for (int c = 0; c < numChannels; ++c)
                    Ring::create (rings[c], capacityToUse);
            }
            catch (...)
            {
                releaseAll();
                throw;
            }

            capacity = capacityToUse;
        }
    }

    for (int c = 0; c < numChannels; ++c)
    {
        Ring& ring = *rings[c];

        if (clear)
        {
            std::memset (ring.data, 0, sizeof (float) * (std::size_t) ring.size);
            ring.lastIndex = 0;
        }

        ring.readPosition = 0;
        // For example, preRoll 256 with size 1024 makes 256 samples available at once, and they
        // are zeros when clear is set.
        ring.writePosition = preRoll & ring.mask;
    }

    return true;
}

bool CBuffSrc::put (float** newBlock, int length)
{
    if (newBlock == nullptr)
        return false;

    // The previous block's unread samples must be kept before it is replaced; when they do not fit
    // the new block is refused, rather than losing them silently.
    if (! flush())
        return false;

    for (int c = 0; c < numChannels; ++c)
        block[c] = newBlock[c];

    pendingLength = std::max (0, length);
    return true;
}

bool CBuffSrc::getFrame (float** frame, int count)
{
    if (rings == nullptr || count < 0)
        return false;

    const int available = rings[0]->available();
    const int fromRing = std::min (count, available);
    // The block supplies only what the ring lacks, and only from samples not yet consumed.
    const int fromBlock = std::min (std::max (0, pendingLength - consumed), count - fromRing);

    // For example, 100 samples in the ring, 50 left in the block and count 200 give 150, so the
    // call fails and frame is untouched.
    if (fromRing + fromBlock != count)
        return false;

    if (fromRing > 0)
    {
        for (int c = 0; c < numChannels; ++c)
        {
            Ring& ring = *rings[c];
            ring.lastIndex = ring.readPosition;
            // The read may wrap: readPosition 1000, size 1024 and fromRing 100 copy 24 samples
            // from the end, then 76 from the start.
            const int first = std::min (fromRing, ring.size - ring.readPosition);
            copySamples (frame[c], ring.data + ring.readPosition, first);
            copySamples (frame[c] + first, ring.data, fromRing - first);
        }
    }

    if (fromBlock > 0)
        for (int c = 0; c < numChannels; ++c)
            copySamples (frame[c] + fromRing, block[c] + consumed, fromBlock);

    return true;
}

bool CBuffSrc::advance (int hop)
{
    if (rings == nullptr)
        return true;

    const int available = rings[0]->available();

    // The hop passes the ring's end, so the ring empties and the rest of the hop is taken from the
    // block through consumed.
    if (available < hop)
    {
        for (int c = 0; c < numChannels; ++c)
            rings[c]->readPosition = (rings[c]->readPosition + available) & rings[c]->mask;

        consumed += hop - available;
    }
    else
    {
        for (int c = 0; c < numChannels; ++c)
            rings[c]->readPosition = (rings[c]->readPosition + hop) & rings[c]->mask;
    }

    return true;
}

bool CBuffSrc::flush()
{
    // With no block pending, only the stale pointers are cleared.
    if (pendingLength == 0)
    {
        for (int c = 0; c < numChannels; ++c)
            block[c] = nullptr;

        return true;
    }

    if (rings == nullptr)
        return false;

    const int available = rings[0]->available();
    const int rest = std::max (0, pendingLength - consumed);

    // A ring holds at most size - 1 samples: filling it completely would read back as empty.
    if (capacity < rest + available || rest + available > rings[0]->mask)
        return false;

    for (int c = 0; c < numChannels; ++c)
    {
        Ring& ring = *rings[c];
        ring.lastIndex = ring.writePosition;
        const int first = std::min (rest, ring.size - ring.writePosition);
        if (rest > 0)
        {
            copySamples (ring.data + ring.writePosition, block[c] + consumed, first);
            copySamples (ring.data, block[c] + consumed + first, rest - first);
        }

        // Also moves by zero when the block was already consumed.
        ring.writePosition = (ring.writePosition + rest) & ring.mask;
        block[c] = nullptr;
    }

    // The next block is read from its start.
    consumed = 0;
    pendingLength = 0;
    return true;
}
