#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include "plugin/processor/AnalysedFileInfo.h"
#include "plugin/processor/AnalysisResult.h"
#include "plugin/processor/Prosil.h"

/**
    The thread that analyses one audio file for the file controller.

    It decodes the file through the first registered format that can read it, in blocks of 1024
    samples, and runs every block through a private AnalysisProcessor in non-real-time mode. The
    formats that claim the file's extension are tried first, then the others, so that a file whose
    extension names the wrong format is read by what it holds; a file whose extension no format
    claims is not read at all. After each block it writes the progress, 1 - remaining samples /
    file length: the last block reaches past the end of the file, so a finished analysis ends a
    little above 1 (1.024 for 10,000 samples). A file with no samples reads nothing and ends at
    exactly 1. The length is the one the file states, except that a WAV or AIFF file is taken to
    end where its bytes do, so a file cut short is analysed as the shorter file it is, and a
    compressed file to hold at most maximumFramesPerByte frames per byte. Of a file with more than
    two channels the first two are analysed; a file that claims more than maximumChannels, or a
    WAV or AIFF file of a sample width JUCE's readers do not decode, is not read.

    What the thread writes into the controller's AnalysedFileInfo: sampleRate, numChannels and
    bitsPerSample once the file is open (never for a file that no format can read) and progress;
    nothing else. The result is default until the whole file has been analysed; a thread that is
    asked to exit abandons it.

    Threads: construct, start, query and delete on the message thread; run on its own thread.
    getResult may be read only once the thread has ended. The file info and the format manager
    must outlive the thread (the destructor stops it).
*/
class OfflineProcessing : public juce::Thread
{
public:
    static constexpr int blockSize = 1024;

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

    /** The analysis result; default unless the thread ran to the end of the file. Read it only
        after the thread has ended. */
    const AnalysisResult& getResult() const noexcept        { return result; }

    /** Asks the thread to exit and waits for it, however long it takes: a thread is never killed. */
    void stopAndWait();

private:
    struct OpenedFile
    {
        std::unique_ptr<juce::AudioFormatReader> reader;
        bool isUncompressed = false;    // WAV or AIFF: its length can be checked against its size
    };

    OpenedFile openFile() const;
    juce::int64 getLengthToAnalyse (const OpenedFile& opened) const;

    const juce::File file;
    AnalysisResult result;
    AnalysedFileInfo& fileInfo;
    juce::AudioFormatManager& formatManager;
    const EngineFactory factory;

    JUCE_DECLARE_NON_COPYABLE (OfflineProcessing)
};
