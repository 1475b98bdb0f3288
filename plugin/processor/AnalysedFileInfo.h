#pragma once

#include <atomic>

#include <juce_core/juce_core.h>

/**
    The properties of the file under analysis and the analysis progress.

    progress, sampleRate, numChannels and bitsPerSample are written by the file-analysis thread
    while the message thread reads them, so each is atomic; the name, path and times belong to the
    message thread alone. A copy copies every field (the atomic ones value by value), so a copy is
    a snapshot that no thread writes.
*/
struct AnalysedFileInfo
{
    /** 0 to 1 during an analysis; ends a little above 1, because the last block of 1024 samples
        reaches past the end of the file. */
    std::atomic<float> progress { 0.0f };

    /** The file's sample rate in Hz; 0 until the file has been opened. */
    std::atomic<float> sampleRate { 0.0f };

    /** The file's channel count and sample width; 0 until the file has been opened. */
    std::atomic<int> numChannels { 0 };
    std::atomic<int> bitsPerSample { 0 };

    /** The file's name without its folder; "---" before the first analysis. */
    juce::String fileName { "---" };

    /** The full path; empty before the first analysis. */
    juce::String filePath;

    /** Milliseconds since 1970-01-01; 0 when they cannot be read. */
    juce::int64 creationTime = 0;
    juce::int64 modificationTime = 0;
    juce::int64 accessTime = 0;

    AnalysedFileInfo() = default;

    AnalysedFileInfo (const AnalysedFileInfo& other)
        : progress (other.progress.load()),
          sampleRate (other.sampleRate.load()),
          numChannels (other.numChannels.load()),
          bitsPerSample (other.bitsPerSample.load()),
          fileName (other.fileName),
          filePath (other.filePath),
          creationTime (other.creationTime),
          modificationTime (other.modificationTime),
          accessTime (other.accessTime)
    {
    }

    AnalysedFileInfo& operator= (const AnalysedFileInfo& other)
    {
        progress = other.progress.load();
        sampleRate = other.sampleRate.load();
        numChannels = other.numChannels.load();
        bitsPerSample = other.bitsPerSample.load();
        fileName = other.fileName;
        filePath = other.filePath;
        creationTime = other.creationTime;
        modificationTime = other.modificationTime;
        accessTime = other.accessTime;
        return *this;
    }
};
