#include "plugin/processor/OfflineProcessing.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>


namespace
{
/** The sample widths JUCE's WAV and AIFF readers decode; they leave the samples of other widths
    unread. */
bool isDecodedWidth (unsigned int bitsPerSample)
{
    return bitsPerSample == 8 || bitsPerSample == 16 || bitsPerSample == 24 || bitsPerSample == 32;
}

/** Whether the file begins as one of the audio files the registered formats read (WAV, AIFF,
    FLAC with or without an ID3 tag, Ogg). */
bool startsLikeAudio (juce::InputStream& in)
{
    char bytes[4] = {};

    if (! in.setPosition (0) || in.read (bytes, 4) != 4)
        return false;

    for (const auto* signature : { "RIFF", "RF64", "FORM", "fLaC", "OggS", "ID3" })
        if (std::memcmp (bytes, signature, std::strlen (signature)) == 0)
            return true;

    return false;
}

/** Whether a FLAC file's stream information agrees with its first frame on the channel count and,
    where the frame states one, the sample width. JUCE's FLAC reader believes the stream
    information, and when a damaged one claims more channels than the frames hold it reads past
    the decoder's buffers. The frames' own headers carry a checksum, so the first one tells what
    the others hold. True when there is nothing to compare. */
bool flacStreamInfoAgreesWithFirstFrame (juce::InputStream& in)
{
    juce::uint8 bytes[34] = {};

    if (! in.setPosition (0) || in.read (bytes, 10) != 10)
        return true;

    // An ID3 tag may come first: ten bytes of header and a size of four 7-bit bytes.
    if (std::memcmp (bytes, "ID3", 3) == 0)
    {
        const auto tagSize = ((bytes[6] & 0x7f) << 21) | ((bytes[7] & 0x7f) << 14) | ((bytes[8] & 0x7f) << 7) | (bytes[9] & 0x7f);
        in.setPosition (10 + tagSize + ((bytes[5] & 0x10) != 0 ? 10 : 0));
    }
    else
    {
        in.setPosition (0);
    }

    if (in.read (bytes, 4) != 4 || std::memcmp (bytes, "fLaC", 4) != 0)
        return true;

    int streamChannels = 0, streamBits = 0;

    for (bool last = false; ! last;)
    {
        if (in.read (bytes, 4) != 4)
            return true;

        last = (bytes[0] & 0x80) != 0;
        const auto type = bytes[0] & 0x7f;
        const auto length = (bytes[1] << 16) | (bytes[2] << 8) | bytes[3];

        if (type == 0 && length >= 34)
        {
            if (in.read (bytes, 34) != 34)
                return true;

            streamChannels = ((bytes[12] >> 1) & 7) + 1;
            streamBits = (((bytes[12] & 1) << 4) | (bytes[13] >> 4)) + 1;
            in.skipNextBytes (length - 34);
        }
        else
        {
            in.skipNextBytes (length);
        }
    }

    if (streamChannels == 0)
        return true;

    // The first frame header: a sync code (14 bits set, then a 0 and the blocking bit), a byte of
    // block size and rate, then the channel assignment and the sample-width code.
    constexpr int frameWidths[] { 0, 8, 12, 0, 16, 20, 24, 32 };   // 0: the stream's
    juce::uint8 previous = 0;

    for (int searched = 0; searched < 1 << 20 && ! in.isExhausted(); ++searched)
    {
        const auto byte = (juce::uint8) in.readByte();

        if (previous == 0xff && (byte & 0xfe) == 0xf8 && in.read (bytes, 2) == 2)
        {
            const auto assignment = bytes[1] >> 4;

            // Reserved assignments are no frame header.
            if (assignment <= 10)
            {
                const auto channels = assignment < 8 ? assignment + 1 : 2;
                const auto width = frameWidths[(bytes[1] >> 1) & 7];
                return channels == streamChannels && (width == 0 || width == streamBits);
            }
        }

        previous = byte;
    }

    return true;
}

/** Decoded audio on its way from the decoding thread to the analysis: a fixed ring of slots, each
    holding up to a slot's frames. The decoder fills slots in order and waits while all are full;
    the analysis empties them in order and waits while none is. Either side may close it, which
    wakes the other: the decoder then stops, the analysis takes what is left. */
class DecodedQueue
{
public:
    struct Slot
    {
        juce::AudioBuffer<float> samples;
        int numFrames = 0;
    };

    DecodedQueue (int numChannels, int framesPerSlot, int numSlots)
        : slots ((size_t) numSlots)
    {
        for (auto& slot : slots)
            slot.samples.setSize (numChannels, framesPerSlot);
    }

    /** The next free slot, waiting for one; null once closed. Decoding thread. */
    Slot* startWriting()
    {
        std::unique_lock<std::mutex> lock (mutex);
        changed.wait (lock, [this] { return closed || numFilled < slots.size(); });
        return closed ? nullptr : &slots[(first + numFilled) % slots.size()];
    }

    /** Hands the slot startWriting gave to the analysis. Decoding thread. */
    void finishWriting()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            ++numFilled;
        }

        changed.notify_all();
    }

    /** The next filled slot, waiting for one while shouldStop says no; null when the decoder
        has ended and every slot was taken, or when shouldStop says yes. Analysis thread. */
    Slot* startReading (const std::function<bool()>& shouldStop)
    {
        std::unique_lock<std::mutex> lock (mutex);

        while (numFilled == 0 && ! (closed || inputEnded))
        {
            if (shouldStop())
                return nullptr;

            changed.wait_for (lock, std::chrono::milliseconds (10));
        }

        return numFilled > 0 && ! closed ? &slots[first] : nullptr;
    }

    /** Gives the slot startReading gave back to the decoder. Analysis thread. */
    void finishReading()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            first = (first + 1) % slots.size();
            --numFilled;
        }

        changed.notify_all();
    }

    /** The decoder has written all it will. */
    void endInput()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            inputEnded = true;
        }

        changed.notify_all();
    }

    /** Stops both sides. */
    void close()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            closed = true;
        }

        changed.notify_all();
    }

private:
    std::vector<Slot> slots;
    std::mutex mutex;
    std::condition_variable changed;
    size_t first = 0, numFilled = 0;
    bool inputEnded = false, closed = false;
};

/** Decodes the first length frames into the queue, a block at a time, as the analysis will take
    them. A block that fails to decode counts as silence, rather than as the previous block again.
    Stops early once the file has failed to give bytes it had when opened: what follows would be
    silence standing in for it. */
void decode (juce::AudioFormatReader& reader, const EndAwareFileStream& file, juce::int64 length, DecodedQueue& queue)
{
    constexpr auto blockSize = OfflineProcessing::blockSize;
    juce::int64 position = 0;

    while (position < length)
    {
        auto* slot = queue.startWriting();

        if (slot == nullptr)
            return;

        auto& samples = slot->samples;
        slot->numFrames = 0;

        while (slot->numFrames + blockSize <= samples.getNumSamples() && position < length)
        {
            const auto numFrames = (int) juce::jmin ((juce::int64) blockSize, length - position);

            if (! reader.read (&samples, slot->numFrames, numFrames, position, true, true))
                for (int channel = 0; channel < samples.getNumChannels(); ++channel)
                    samples.clear (channel, slot->numFrames, numFrames);

            if (file.getReadFailure() != FileFailure::none)
            {
                queue.endInput();
                return;
            }

            slot->numFrames += numFrames;
            position += numFrames;
        }

        queue.finishWriting();
    }

    queue.endInput();
}
} // namespace

OfflineProcessing::OfflineProcessing (const juce::File& fileToAnalyse,
                                      AnalysedFileInfo& fileInfoToWrite,
                                      juce::AudioFormatManager& formatsToUse,
                                      EngineFactory engineFactory)
    : juce::Thread ({}),
      file (fileToAnalyse),
      fileInfo (fileInfoToWrite),
      formatManager (formatsToUse),
      factory (engineFactory)
{
}

OfflineProcessing::~OfflineProcessing()
{
    stopAndWait();
}

void OfflineProcessing::stopAndWait()
{
    signalThreadShouldExit();

    // juce::Thread::stopThread kills the thread when its timeout runs out, which could leave the
    // engine or the heap half-updated; the loop checks for exit after every block, so waiting is
    // short in practice.
    if (! waitForThreadToExit (stopTimeoutMilliseconds))
    {
        juce::Logger::writeToLog ("File analysis is slow to stop; still waiting");
        waitForThreadToExit (-1);
    }
}

OfflineProcessing::OpenedFile OfflineProcessing::openFile() const
{
    // Only a regular file is opened, and never in a way that waits beyond an exit request.
    auto opened = RegularFile::open (file, [this] { return threadShouldExit(); });

    if (! opened.isOpen())
        return { {}, nullptr, false, getOpenFailure (opened.getStatus()) };

    const auto claimsExtension = [this] (juce::AudioFormat& format) { return format.canHandleFile (file); };
    const auto formats = formatManager.begin();
    const auto numFormats = formatManager.getNumKnownFormats();

    // A file whose extension no format claims is not audio to us.
    if (std::none_of (formats, formats + numFormats, [&] (juce::AudioFormat* f) { return claimsExtension (*f); }))
        return { {}, nullptr, false, FileFailure::unsupportedFormat };

    if (opened.getSize() <= 0)
        return { {}, nullptr, false, FileFailure::empty };

    // The file is opened once: every format reads the same bytes, whatever happens at its path
    // meanwhile. The readers ask for a few kilobytes at a time; reading the file in larger pieces
    // saves most of the system calls.
    auto stream = std::make_unique<EndAwareFileStream> (std::move (opened), readBufferBytes);

    // A file that shrank while its header was read failed for that, not for what was missing.
    const auto fail = [&stream] (FileFailure failure) -> OpenedFile
    {
        const auto readFailure = stream->getReadFailure();
        return { {}, nullptr, false, readFailure != FileFailure::none ? readFailure : failure };
    };

    // JUCE's WAV and AIFF readers believe every size and count they find.
    const auto checked = AudioFileChecks::check (*stream);

    if (checked.failure != FileFailure::none)
        return fail (checked.failure);

    if (checked.isFloat64Wav)
    {
        stream->setPosition (0);
        auto* source = stream.get();
        auto reader = createFloat64WavReader (stream.release());

        if (reader == nullptr)
            return { {}, nullptr, false, FileFailure::damaged };

        return { std::move (reader), source, true, FileFailure::none, true };
    }

    // The formats that claim the extension first; then, for a file whose extension names the
    // wrong format (a FLAC file saved as ".wav"), the others, which read it by what it holds.
    for (const auto byExtension : { true, false })
    {
        for (int i = 0; i < numFormats; ++i)
        {
            auto* format = formatManager.getKnownFormat (i);

            if (claimsExtension (*format) != byExtension)
                continue;

            if (dynamic_cast<juce::FlacAudioFormat*> (format) != nullptr && ! flacStreamInfoAgreesWithFirstFrame (*stream))
                continue;

            stream->setPosition (0);

            // A format that fails leaves the stream to the next one; on success the reader owns it.
            if (auto* reader = format->createReaderFor (stream.get(), false))
            {
                const auto isUncompressed = dynamic_cast<juce::WavAudioFormat*> (format) != nullptr
                                         || dynamic_cast<juce::AiffAudioFormat*> (format) != nullptr;
                return { std::unique_ptr<juce::AudioFormatReader> (reader), stream.release(), isUncompressed };
            }
        }
    }

    // Bytes that begin as audio of a known kind but that no reader takes are damaged audio, unless
    // the header names samples that no reader decodes.
    if (checked.hasUndecodableSamples)
        return fail (FileFailure::unsupportedFormat);

    return fail (checked.isWavOrAiff || startsLikeAudio (*stream) ? FileFailure::damaged : FileFailure::notAudio);
}

juce::int64 OfflineProcessing::getLengthToAnalyse (const OpenedFile& opened) const
{
    const auto& reader = *opened.reader;
    const auto fileSize = opened.stream->getTotalLength();
    auto length = reader.lengthInSamples;

    // A header states its own length, and a file cut short, damaged, or written by a streaming tool
    // that never filled in the size claims more than it holds: the reader would then serve
    // silence, possibly for hours of audio, and the engine would analyse it. A WAV or AIFF file
    // ends where its bytes do; a compressed one cannot hold more frames than its bytes allow.
    if (opened.isUncompressed)
    {
        const auto bytesPerFrame = (juce::int64) reader.numChannels * (juce::int64) reader.bitsPerSample / 8;

        if (bytesPerFrame > 0)
            length = juce::jmin (length, fileSize / bytesPerFrame);
    }
    else
    {
        length = juce::jmin (length, fileSize * maximumFramesPerByte);
    }

    return length;
}

void OfflineProcessing::run()
{
    auto opened = openFile();
    auto* reader = opened.reader.get();

    // Asked to exit while waiting to open the file.
    if (threadShouldExit())
        return;

    if (reader == nullptr)
    {
        failure = opened.failure != FileFailure::none ? opened.failure : FileFailure::notAudio;
        return;
    }

    // The header the reader took was not the whole file's.
    if (const auto readFailure = opened.stream->getReadFailure(); readFailure != FileFailure::none)
    {
        failure = readFailure;
        return;
    }

    // A damaged header may claim any number of channels (JUCE's WAV reader takes a negative 16-bit
    // count as four billion, and spins for ever on frames larger than its buffer) and widths the
    // readers cannot decode.
    if (reader->numChannels < 1 || reader->numChannels > maximumChannels || ! (reader->sampleRate > 0.0))
    {
        failure = FileFailure::damaged;
        return;
    }

    if (opened.isUncompressed && ! opened.isFloat64Wav && ! isDecodedWidth (reader->bitsPerSample))
    {
        failure = FileFailure::unsupportedFormat;
        return;
    }

    fileInfo.sampleRate = (float) reader->sampleRate;
    fileInfo.numChannels = (int) reader->numChannels;
    fileInfo.bitsPerSample = (int) reader->bitsPerSample;

    // The engine takes mono or stereo only; of a file with more channels the first two are
    // analysed, so only those are read (a corrupt header may claim thousands).
    const auto numChannels = juce::jmin ((int) reader->numChannels, 2);

    Prosil adapter (factory);
    adapter.prepareEngine ((float) reader->sampleRate, numChannels);

    const auto length = getLengthToAnalyse (opened);

    if (length <= 0)
    {
        fileInfo.progress = 1.0f;
    }
    else
    {
        // Decoding runs on a thread of its own, a few slots ahead of the analysis, so that the
        // file is analysed at the pace of the slower of the two rather than of their sum.
        DecodedQueue queue (numChannels, blocksPerSlot * blockSize, numSlots);
        const auto& stream = *opened.stream;
        std::thread decoder ([&queue, reader, &stream, length] { decode (*reader, stream, length, queue); });

        const auto finish = [&queue, &decoder]
        {
            queue.close();
            decoder.join();
        };

        // Progress counts whole blocks, one more than the file fills (the last reaching past
        // its end); only the file's own samples reach the engine, in blocks of blockSize.
        juce::int64 remaining = length;
        const auto countBlock = [this, &remaining, length]
        {
            remaining -= blockSize;
            fileInfo.progress = (float) (1.0 - (double) remaining / (double) length);
        };

        while (auto* slot = queue.startReading ([this] { return threadShouldExit(); }))
        {
            for (int offset = 0; offset < slot->numFrames; offset += blockSize)
            {
                if (threadShouldExit())
                {
                    finish();
                    return;
                }

                const auto numFrames = juce::jmin (blockSize, slot->numFrames - offset);
                float* channels[2] {};

                for (int channel = 0; channel < numChannels; ++channel)
                    channels[channel] = slot->samples.getWritePointer (channel) + offset;

                adapter.feedSamples (channels, numChannels, numFrames);
                adapter.endBlock (numFrames);
                countBlock();
            }

            queue.finishReading();
        }

        finish();

        if (threadShouldExit())
            return;

        // A file that became shorter, or that the system failed to read, was not analysed.
        if (const auto readFailure = stream.getReadFailure(); readFailure != FileFailure::none)
        {
            failure = readFailure;
            return;
        }

        if (remaining >= 0)
            countBlock();
    }

    // The end of the file counts too, however long it is since the last query.
    if (length > 0)
        adapter.query();

    // The engine's answer to silence scores every minor key alike: no key was found, so no
    // result, and no tuning either.
    if (const auto found = adapter.getResult(); ! isWeakResult (found))
        result = found;
}
