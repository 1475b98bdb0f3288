#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include "plugin/processor/AnalysedFileInfo.h"
#include "plugin/processor/AnalysisResult.h"
#include "plugin/processor/AudioFileChecks.h"
#include "plugin/processor/Prosil.h"

/**
    The thread that analyses one audio file for the file controller.

    It decodes the file through the first registered format that can read it, in blocks of 1024
    samples, and feeds every sample of the file to a private engine adapter (Prosil), which the
    node's non-real-time path would drive the same way; after the last block the engine is queried
    once more, so that the whole file counts and a file shorter than the adapter's 4-second query
    interval still gives a key. The formats that claim the file's extension are tried first, then
    the others, so that a file whose extension names the wrong format is read by what it holds; a
    file whose extension no format claims is not read at all. A WAV or AIFF file must first pass
    AudioFileChecks (sizes and counts held against the file), and one of 64-bit float samples is
    read by a reader of our own.

    Only a regular file is read (RegularFile): a folder, a named pipe, a device or a socket at the
    path, or a file the user may not read, fails at once with its reason, and a file another
    program holds a lease on is waited for only until the thread is asked to exit. The file is
    opened once and read through an EndAwareFileStream, so it is the file that was at the path
    when the analysis began: one deleted meanwhile is analysed to its end, one that becomes shorter
    than it was fails as changed (or as a read error) and gives no result.

    After each block it writes the progress, 1 - remaining samples / file length, counting whole
    blocks: the last block reaches past the end of the file (only the file's own samples are fed),
    so a finished analysis ends a little above 1 (1.024 for 10,000 samples). A file with no samples
    reads nothing and ends at exactly 1. The length is the one the file states, except that a WAV
    or AIFF file is taken to end where its bytes did when it was opened, so a file cut short is analysed as the shorter
    file it is, and a compressed file to hold at most maximumFramesPerByte frames per byte. Of a
    file with more than two channels the first two are analysed; a file that claims more than
    maximumChannels, or a WAV or AIFF file of a sample width no reader decodes, is not read.

    What the thread writes into the file info it is given: sampleRate, numChannels and
    bitsPerSample once the file is open (never for a file that no format can read) and progress;
    nothing else. The result is default until the whole file has been analysed, and stays default
    for a file that holds too little for a key (isWeakResult: silence, for one); a file that could
    not be read ends with its failure (getFailure) and the default result; a thread that is asked
    to exit abandons both.

    Threads: construct, start, query and delete on any one thread; run on its own thread.
    getResult and getFailure may be read only once the thread has ended. The file info and the
    format manager must outlive the thread (the destructor stops it and waits).
*/
class OfflineProcessing : public juce::Thread
{
public:
    static constexpr int blockSize = 1024;

    /** Decoding runs ahead of the analysis on a thread of its own, by at most numSlots slots of
        blocksPerSlot blocks (2 MB for a stereo file). */
    static constexpr int blocksPerSlot = 16;
    static constexpr int numSlots = 16;

    /** The file is read this many bytes at a time, whatever the reader asks for. */
    static constexpr int readBufferBytes = 1 << 16;

    /** A file that claims more channels is taken as damaged and not read. */
    static constexpr unsigned int maximumChannels = 64;

    /** More frames than this per byte of a compressed file are taken as its header's exaggeration:
        no codec packs audio that tightly, save long digital silence, which adds nothing to the
        analysis. */
    static constexpr juce::int64 maximumFramesPerByte = 64;

    /** How long the destructor waits before it says so in the log; it then keeps waiting rather
        than kill a thread that may hold the engine or the heap. */
    static constexpr int stopTimeoutMilliseconds = 10000;

    OfflineProcessing (const juce::File& fileToAnalyse,
                       AnalysedFileInfo& fileInfoToWrite,
                       juce::AudioFormatManager& formatsToUse,
                       EngineFactory engineFactory = {});

    /** Asks the thread to exit and waits until it has. */
    ~OfflineProcessing() override;

    void run() override;

    /** The analysis result; default unless the thread ran to the end of a file that gave a key.
        Read it only after the thread has ended. */
    const AnalysisResult& getResult() const noexcept        { return result; }

    /** Why the file could not be read; none when it was, or when the thread was asked to exit
        first. Read it only after the thread has ended. */
    FileFailure getFailure() const noexcept                 { return failure; }

    /** Asks the thread to exit and waits for it, however long it takes: a thread is never killed. */
    void stopAndWait();

private:
    struct OpenedFile
    {
        std::unique_ptr<juce::AudioFormatReader> reader;
        EndAwareFileStream* stream = nullptr;   // the file's bytes, which the reader owns
        bool isUncompressed = false;    // WAV or AIFF: its length can be checked against its size
        FileFailure failure = FileFailure::none;
        bool isFloat64Wav = false;      // read by our own reader, which decodes 64-bit floats
    };

    OpenedFile openFile() const;
    juce::int64 getLengthToAnalyse (const OpenedFile& opened) const;

    const juce::File file;
    AnalysisResult result;
    FileFailure failure = FileFailure::none;
    AnalysedFileInfo& fileInfo;
    juce::AudioFormatManager& formatManager;
    const EngineFactory factory;

    JUCE_DECLARE_NON_COPYABLE (OfflineProcessing)
};
