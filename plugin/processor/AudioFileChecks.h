#pragma once

#include <memory>

#include <juce_audio_formats/juce_audio_formats.h>

#include "plugin/processor/RegularFile.h"

/**
    Why a file could not be analysed; none when it was. Each has its own text for the file page
    (getFailureText).
*/
enum class FileFailure
{
    none,
    missing,                // nothing at the path
    folder,                 // a folder at the path
    notAFile,               // a named pipe, a device or a socket at the path
    noPermission,           // a file the user may not read
    cannotOpen,             // a file that could not be opened for another reason
    empty,                  // no bytes at all
    unsupportedFormat,      // an extension no registered format claims, or a sample format no reader decodes
    notAudio,               // no format recognises what the file holds
    damaged,                // a header or chunk that contradicts the file (sizes, counts, channels, rate)
    metadataTooLarge,       // a WAV or AIFF metadata chunk larger than maximumMetadataChunkBytes
    tooManyChunks,          // a WAV or AIFF file of more than maximumChunks chunks
    changed,                // the file ended before the length it had when opened
    readError               // the system failed to read the file
};

/** The failure for a file that could not be opened; none for one that was. */
FileFailure getOpenFailure (RegularFile::Status status);

/** The failure in the page's words, without a full stop ("Damaged audio file"); empty for none. */
juce::String getFailureText (FileFailure failure);

/**
    The checks a WAV or AIFF file passes before JUCE's readers see it. Those readers trust every
    size and count in a file: a metadata chunk claiming gigabytes makes them allocate that much, a
    cue or marker count that lies makes them fill their metadata for minutes. The walk here
    follows the readers' own through the chunks and holds each chunk they read whole against the
    file's size, its counts against the chunk's size, and the whole against limits far above real
    files. The audio chunk itself may reach past the end: a file cut short is analysed as the
    shorter file it is.

    Plain functions of the stream they are given (they move its position); any thread.
*/
namespace AudioFileChecks
{
    /** A metadata chunk that the readers copy into memory may be at most this large; real ones
        (broadcast info, cue lists, loops, comments) take kilobytes. */
    static constexpr juce::int64 maximumMetadataChunkBytes = 1 << 20;

    /** A file may have at most this many chunks; real ones have a few dozen. */
    static constexpr int maximumChunks = 100000;

    /** What the check found: whether the file is a RIFF/RF64 WAVE or FORM AIFF/AIFC at all, the
        failure if its chunks do not hold, and the samples that need our own reader (64-bit float
        WAV) or that no reader decodes (other widths over 32 bits, AIFC compressions other than
        JUCE's "NONE", "twos", "sowt" and "fl32"). */
    struct Outcome
    {
        bool isWavOrAiff = false;
        FileFailure failure = FileFailure::none;
        bool isFloat64Wav = false;
        bool hasUndecodableSamples = false;
    };

    /** Checks the stream's file from its start; a file that is neither WAV nor AIFF passes with
        isWavOrAiff false. */
    Outcome check (juce::InputStream& stream);
}

/**
    A buffered reader of an opened file that knows where the file ends: a read past the end returns
    nothing at once, and a skip only moves the position, however far. (juce::BufferedInputStream
    seeks and zero-fills its whole buffer for every read past the end, which makes readers that
    loop on a lying count crawl.) Reads at most bufferSize bytes from the file at a time.

    The end is where the file ended when it was opened. A file that has since become shorter gives
    less than asked for, as at the end, and the reader's callers fill the rest with silence; so
    getReadFailure tells from then on that what was read is not the file (changed, or readError
    when the system failed to read).

    One thread at a time, as any stream.
*/
class EndAwareFileStream : public juce::InputStream
{
public:
    EndAwareFileStream (RegularFile source, int bufferSize);

    juce::int64 getTotalLength() override                   { return totalLength; }
    bool isExhausted() override                             { return position >= totalLength; }
    juce::int64 getPosition() override                      { return position; }
    bool setPosition (juce::int64 newPosition) override;
    int read (void* destBuffer, int maxBytesToRead) override;
    void skipNextBytes (juce::int64 numBytesToSkip) override;

    /** none while every read within the length got its bytes. */
    FileFailure getReadFailure() const noexcept             { return readFailure; }

private:
    const RegularFile source;
    juce::HeapBlock<char> buffer;
    const int bufferSize;
    const juce::int64 totalLength;
    juce::int64 position = 0, bufferStart = 0, bufferEnd = 0;
    FileFailure readFailure = FileFailure::none;

    JUCE_DECLARE_NON_COPYABLE (EndAwareFileStream)
};

/**
    A reader for WAV files of 64-bit IEEE float samples (format 3, or extensible with the float
    sub-format), which JUCE's WAV reader refuses to decode. Samples are delivered as 32-bit floats.
    Returns null when the stream is not such a file; on success the reader owns the stream, on
    failure the stream is deleted. Check the file with AudioFileChecks first.
*/
std::unique_ptr<juce::AudioFormatReader> createFloat64WavReader (juce::InputStream* stream);
