#include "plugin/processor/OfflineProcessing.h"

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

std::unique_ptr<juce::AudioFormatReader> OfflineProcessing::createReader() const
{
    for (int i = 0; i < formatManager.getNumKnownFormats(); ++i)
    {
        auto* format = formatManager.getKnownFormat (i);

        if (! format->canHandleFile (file))
            continue;

        auto stream = std::make_unique<juce::FileInputStream> (file);

        if (stream->failedToOpen())
            continue;

        // The format deletes the stream when it fails; on success the reader owns it.
        if (auto* reader = format->createReaderFor (stream.release(), true))
            return std::unique_ptr<juce::AudioFormatReader> (reader);
    }

    return {};
}

void OfflineProcessing::run()
{
    const auto reader = createReader();

    if (reader == nullptr || reader->numChannels < 1 || ! (reader->sampleRate > 0.0))
        return;

    const auto numChannels = (int) reader->numChannels;
    fileInfo.sampleRate = (float) reader->sampleRate;
    fileInfo.numChannels = numChannels;
    fileInfo.bitsPerSample = (int) reader->bitsPerSample;

    // The node takes mono or stereo only; of a file with more channels the first two are analysed.
    const auto numNodeChannels = juce::jmin (numChannels, 2);

    AnalysisProcessor processor (factory);
    processor.setNonRealtime (true);
    processor.setPlayConfigDetails (numNodeChannels, numNodeChannels, reader->sampleRate, blockSize);
    processor.prepareToPlay (reader->sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    juce::MidiBuffer midi;
    const auto length = reader->lengthInSamples;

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

            // Past the end of the file the reader fills with silence.
            reader->read (&buffer, 0, blockSize, readPosition, true, true);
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
