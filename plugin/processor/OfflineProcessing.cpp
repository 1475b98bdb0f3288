#include "plugin/processor/OfflineProcessing.h"

#include <algorithm>

#include "plugin/processor/AnalysisProcessor.h"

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
    const auto claimsExtension = [this] (juce::AudioFormat& format) { return format.canHandleFile (file); };
    const auto formats = formatManager.begin();
    const auto numFormats = formatManager.getNumKnownFormats();

    // A file whose extension no format claims is not audio to us.
    if (std::none_of (formats, formats + numFormats, [&] (juce::AudioFormat* f) { return claimsExtension (*f); }))
        return {};

    // The formats that claim the extension first; then, for a file whose extension names the
    // wrong format (a FLAC file saved as ".wav"), the others, which read it by what it holds.
    for (const auto byExtension : { true, false })
    {
        for (int i = 0; i < numFormats; ++i)
        {
            auto* format = formatManager.getKnownFormat (i);

            if (claimsExtension (*format) != byExtension)
                continue;

            auto stream = std::make_unique<juce::FileInputStream> (file);

            if (stream->failedToOpen())
                return {};

            // The format deletes the stream when it fails; on success the reader owns it.
            if (auto* reader = format->createReaderFor (stream.release(), true))
            {
                const auto isUncompressed = dynamic_cast<juce::WavAudioFormat*> (format) != nullptr
                                         || dynamic_cast<juce::AiffAudioFormat*> (format) != nullptr;
                return { std::unique_ptr<juce::AudioFormatReader> (reader), isUncompressed };
            }
        }
    }

    return {};
}

juce::int64 OfflineProcessing::getLengthToAnalyse (const OpenedFile& opened) const
{
    const auto& reader = *opened.reader;
    auto length = reader.lengthInSamples;

    // A WAV or AIFF header states its own length, and a file cut short (or written by a streaming
    // tool that never filled in the size) claims more than it holds: the reader would then serve
    // silence, possibly for hours of audio, and the engine would analyse it.
    if (opened.isUncompressed)
    {
        const auto bytesPerFrame = (juce::int64) reader.numChannels * (juce::int64) reader.bitsPerSample / 8;

        if (bytesPerFrame > 0)
            length = juce::jmin (length, file.getSize() / bytesPerFrame);
    }

    return length;
}

void OfflineProcessing::run()
{
    const auto opened = openFile();
    auto* reader = opened.reader.get();

    if (reader == nullptr || reader->numChannels < 1 || ! (reader->sampleRate > 0.0))
        return;

    fileInfo.sampleRate = (float) reader->sampleRate;
    fileInfo.numChannels = (int) reader->numChannels;
    fileInfo.bitsPerSample = (int) reader->bitsPerSample;

    // The node takes mono or stereo only; of a file with more channels the first two are analysed,
    // so only those are read (a corrupt header may claim thousands).
    const auto numChannels = juce::jmin ((int) reader->numChannels, 2);

    AnalysisProcessor processor (factory);
    processor.setNonRealtime (true);
    processor.setPlayConfigDetails (numChannels, numChannels, reader->sampleRate, blockSize);
    processor.prepareToPlay (reader->sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    juce::MidiBuffer midi;
    const auto length = getLengthToAnalyse (opened);

    if (length <= 0)
    {
        fileInfo.progress = 1.0f;
    }
    else
    {
        juce::int64 remaining = length;
        juce::int64 readPosition = 0;

        do
        {
            if (threadShouldExit())
                return;

            // Past the end of the file the reader fills with silence; a block that fails to
            // decode counts as silence too, rather than as the previous block again.
            if (! reader->read (&buffer, 0, blockSize, readPosition, true, true))
                buffer.clear();

            readPosition += blockSize;
            processor.processBlock (buffer, midi);
            remaining -= blockSize;
            fileInfo.progress = (float) (1.0 - (double) remaining / (double) length);
        }
        while (remaining >= 0);
    }

    processor.publishResult();
    result = processor.getResult();
    processor.releaseResources();
}
