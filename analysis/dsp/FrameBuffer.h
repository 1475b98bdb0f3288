#pragma once

/** Cuts a stream of blocks of any length into overlapping frames of a fixed length.

    Per block: put the block, take frames with getFrame while it succeeds, advance by the hop after
    each frame, then flush, which keeps the block's unread samples in a ring per channel. Between
    put and flush the buffer reads the caller's block in place, so that block must stay valid and
    unchanged until flush or the next put.

    init allocates; put, getFrame, advance and flush allocate nothing and may run on the audio
    thread. One thread at a time.
*/
class CBuffSrc
{
public:
    /** Per-channel ring: holds at most size - 1 samples. */
    struct Ring
    {
        int readPosition = 0;
        int writePosition = 0;
        int lastIndex = 0;
        int size = 0;     // a power of two
        int mask = 0;     // size - 1
        float* data = nullptr;

        /** Makes a ring of nextPowerOfTwo(capacity) zeroed floats; 0 on success. Raises
            std::bad_alloc (ring null) when the storage cannot be had. */
        static int create (Ring*& ring, int capacity);
        static void destroy (Ring*& ring) noexcept;

        int available() const noexcept { return (writePosition - readPosition) & mask; }
    };

    CBuffSrc() noexcept = default;
    virtual ~CBuffSrc();

    CBuffSrc (const CBuffSrc&) = delete;
    CBuffSrc& operator= (const CBuffSrc&) = delete;

    /** (Re)builds numChannels rings for capacity samples when the layout changes; with clear, zeroes
        them; then makes preRoll samples (mod the ring size) available at once. Always true. */
    bool init (int numChannels, int capacity, int preRoll, bool clear);

    /** Flushes the previous block, then reads numChannels pointers from block (the caller's
        storage, not copied) with length samples each. False, with nothing changed, when block is
        null or when the previous block's unread samples do not fit the rings. */
    bool put (float** block, int length);

    /** Copies count samples per channel (ring first, then the current block) into frame without
        consuming them; false, with frame untouched, when fewer are available. */
    bool getFrame (float** frame, int count);

    /** Moves the read position by hop samples (through the ring, then into the current block).
        Always true. */
    bool advance (int hop);

    /** Moves the unread rest of the current block into the rings. False, with nothing changed,
        when the rest and the samples already buffered exceed the capacity or would fill a ring. */
    bool flush();

    int getNumChannels() const noexcept        { return numChannels; }
    int getCapacity() const noexcept           { return capacity; }

    /** Samples available in the rings (not counting the current block). */
    int getNumBuffered() const noexcept;

private:
    void releaseAll() noexcept;

    int numChannels = 0;
    int capacity = 0;
    int consumed = 0;
    int pendingLength = 0;
    float** block = nullptr;
    Ring** rings = nullptr;
};
