// What the analysis thread's decoding hands the engine: the file's samples exactly as a plain
// reader decodes them, in the same blocks, whatever the format and however the file ends.

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "plugin/processor/OfflineProcessing.h"
#include "tests/harness/TestHelpers.h"
#include "tests/processor/offline/AudioFileWriter.h"

namespace
{
/** The engine calls seen, each as its frame count and a hash of its samples' bits. Written by the
    analysis thread, read by the test once the thread has ended. */
struct Call
{
    int numFrames = 0;
    juce::uint64 hash = 0;

    bool operator== (const Call& other) const noexcept  { return numFrames == other.numFrames && hash == other.hash; }
};

juce::uint64 hashSamples (const float* const* channels, int numChannels, int numFrames)
{
    juce::uint64 hash = 14695981039346656037ull;

    for (int c = 0; c < numChannels; ++c)
    {
        for (int i = 0; i < numFrames; ++i)
        {
            juce::uint32 bits;
            std::memcpy (&bits, channels[c] + i, sizeof (bits));
            hash = (hash ^ bits) * 1099511628211ull;
        }
    }

    return hash;
}

std::vector<Call>& recordedCalls()
{
    static std::vector<Call> calls;
    return calls;
}

int recordedChannels = 0;

class RecordingEngine final : public pROSiLIf
{
public:
    int getMaximumNumberOfInputFrames() override    { return 16384; }

    int process (float** channels, int numFrames) override
    {
        recordedCalls().push_back ({ numFrames, hashSamples (channels, recordedChannels, numFrames) });
        return success;
    }

    pROSiLResultIf& getResult (pROSiLResultIf& result, int, int* status) override
    {
        if (status != nullptr)
            *status = success;

        return result;
    }

    void reset() override {}
};

EngineFactory recordingFactory()
{
    EngineFactory factory;
    factory.create = [] (pROSiLIf*& instance, float, int numChannels)
    {
        recordedChannels = numChannels;
        instance = new RecordingEngine();
        return (int) pROSiLIf::success;
    };
    factory.destroy = [] (pROSiLIf*& instance)
    {
        delete instance;
        instance = nullptr;
    };
    return factory;
}

/** The blocks a plain reader of the file gives, block by block, for the length analysed. */
std::vector<Call> expectedCalls (juce::AudioFormatManager& formats, const juce::File& file, juce::int64 length)
{
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

    if (reader == nullptr)
        return {};

    constexpr auto blockSize = OfflineProcessing::blockSize;
    juce::AudioBuffer<float> buffer (juce::jmin ((int) reader->numChannels, 2), blockSize);
    std::vector<Call> calls;

    // The last block ends with the file: nothing past it reaches the engine.
    for (juce::int64 position = 0; position < length; position += blockSize)
    {
        const auto numFrames = (int) juce::jmin ((juce::int64) blockSize, length - position);

        if (! reader->read (&buffer, 0, numFrames, position, true, true))
            buffer.clear();

        calls.push_back ({ numFrames, hashSamples (buffer.getArrayOfReadPointers(), buffer.getNumChannels(), numFrames) });
    }

    return calls;
}

/** Full-scale content that differs in every sample and channel, so that any sample read wrongly,
    twice or out of place shows. */
float busySignal (int channel, juce::int64 frame)
{
    const auto t = (double) frame;
    return (float) (0.45 * std::sin (0.0123 * t * (channel + 1)) + 0.45 * std::sin (0.000917 * t * t / (1.0 + t * 1.0e-3)));
}

TEST (OfflineDecodingTest, EngineGetsTheSamplesAPlainReaderDecodesInTheSameBlocks)
{
    struct Case
    {
        const char* name;
        int numChannels;
        int bitsPerSample;
        juce::int64 length;
        int bytesCutOff;    // from the end of the file: its last frames cut short
    };

    // Lengths that span several of the stream's reads and end inside one, and a block.
    const Case cases[] { { "stereo16.wav", 2, 16, 200000, 0 },
                         { "mono24.wav", 1, 24, 150001, 0 },
                         { "stereo24.wav", 2, 24, 90000, 0 },
                         { "stereo32.wav", 2, 32, 50000, 0 },
                         { "cut.wav", 2, 16, 100000, 1001 },
                         { "stereo16.aif", 2, 16, 120000, 0 },
                         { "stereo16.flac", 2, 16, 130000, 0 },
                         { "stereo.ogg", 2, 16, 140000, 0 } };

    brelt::test::TemporaryFolder folder;
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = folder.getChildFile (c.name);
        ASSERT_TRUE (brelt::test::writeAudioFile (file, 44100.0, c.numChannels, c.bitsPerSample, c.length, busySignal));

        juce::int64 length = c.length;

        if (c.bytesCutOff > 0)
        {
            juce::MemoryBlock bytes;
            ASSERT_TRUE (file.loadFileAsData (bytes));
            ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize() - (size_t) c.bytesCutOff));

            // The thread takes a WAV file to end where its bytes do.
            length = juce::jmin (length, file.getSize() / 4);
            ASSERT_LT (length, c.length);
        }

        recordedCalls().clear();
        AnalysedFileInfo info;
        {
            OfflineProcessing job (file, info, formats, recordingFactory());
            job.startThread();
            ASSERT_TRUE (job.waitForThreadToExit (60000));
        }

        const auto expected = expectedCalls (formats, file, length);
        EXPECT_EQ (recordedChannels, c.numChannels);
        EXPECT_EQ (recordedCalls().size(), (size_t) ((length + OfflineProcessing::blockSize - 1) / OfflineProcessing::blockSize));
        EXPECT_TRUE (recordedCalls() == expected);
    }
}
} // namespace

namespace
{
/** What the analysis tool does with a file: the whole file, first two channels, through one
    engine in blocks of 4096, queried once at the end. */
AnalysisResult analyseAsTheTool (juce::AudioFormatManager& formats, const juce::File& file)
{
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    const auto numChannels = juce::jmin ((int) reader->numChannels, 2);

    pROSiLIf* engine = nullptr;
    EXPECT_EQ (pROSiLIf::create (engine, (float) reader->sampleRate, numChannels), pROSiLIf::success);

    juce::AudioBuffer<float> buffer (numChannels, 4096);
    std::vector<float*> channels;

    for (int c = 0; c < numChannels; ++c)
        channels.push_back (buffer.getWritePointer (c));

    for (juce::int64 position = 0; position < reader->lengthInSamples; position += 4096)
    {
        const auto n = (int) juce::jmin ((juce::int64) 4096, reader->lengthInSamples - position);
        reader->read (&buffer, 0, n, position, true, true);
        engine->process (channels.data(), n);
    }

    pROSiLResultIf full, scale;
    engine->getResult (full, 1);
    engine->getResult (scale, 0);

    AnalysisResult result;
    result.tuningFrequency = full.getTuningFrequency();
    toKeyEstimates (full.getKeys(), result.fullProfileKeys);
    toKeyEstimates (scale.getKeys(), result.scaleProfileKeys);
    pROSiLIf::destroy (engine);
    return result;
}

TEST (OfflineDecodingTest, TheFilePageAndTheAnalysisToolAgree)
{
    struct Case
    {
        const char* name;
        double rate;
        int numChannels;
        double seconds;
    };

    // Shorter than a query interval, between two, and with more channels than are analysed.
    const Case cases[] { { "short.wav", 44100.0, 2, 2.5 }, { "longer.flac", 48000.0, 1, 9.3 }, { "surround.wav", 44100.0, 6, 5.0 } };

    brelt::test::TemporaryFolder folder;
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = folder.getChildFile (c.name);
        const auto numFrames = (juce::int64) (c.seconds * c.rate);
        ASSERT_TRUE (brelt::test::writeAudioFile (file, c.rate, c.numChannels, 16, numFrames,
                                                  brelt::test::cMajorCadence (c.rate, numFrames, 441.0)));

        AnalysedFileInfo info;
        OfflineProcessing job (file, info, formats);
        job.startThread();
        ASSERT_TRUE (job.waitForThreadToExit (60000));

        const auto tool = analyseAsTheTool (formats, file);
        EXPECT_NE (job.getResult(), AnalysisResult());
        EXPECT_TRUE (job.getResult() == tool);
    }
}
} // namespace
