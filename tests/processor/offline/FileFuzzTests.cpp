// Broken audio files through the file analysis. Small valid WAV, AIFF, FLAC and Ogg Vorbis files
// written here are cut short, have bytes flipped in their headers and their audio, and are given
// absurd sizes, rates, channel counts and sample widths, then saved under a name of any of the
// four formats. Every one must finish, within a bounded time, with a result or a clean failure;
// under AddressSanitizer nothing may be read out of bounds or leak.
//
// The seeds are fixed. BRELT_FUZZ_FILES sets how many files are made (the tests' README gives a
// longer run than the one CI makes).

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plugin/processor/OfflineProcessing.h"
#include "tests/harness/TestHelpers.h"
#include "tests/processor/offline/AudioFileWriter.h"

namespace
{
using Bytes = std::vector<unsigned char>;

constexpr int defaultNumFiles = 320;
constexpr int maximumSecondsPerFile = 60;

int getNumFiles()
{
    if (const auto* value = std::getenv ("BRELT_FUZZ_FILES"))
        return std::max (1, std::atoi (value));

    return defaultNumFiles;
}

//==============================================================================
/** Where in a file's bytes a tag of four characters first appears at or after from; -1 if not. */
long find (const Bytes& bytes, const char* tag, size_t from = 0)
{
    for (size_t i = from; i + 4 <= bytes.size(); ++i)
        if (std::equal (tag, tag + 4, bytes.begin() + (std::ptrdiff_t) i))
            return (long) i;

    return -1;
}

void writeLittleEndian (Bytes& bytes, long at, std::uint64_t value, int numBytes)
{
    for (int i = 0; i < numBytes && at >= 0 && (size_t) at + (size_t) i < bytes.size(); ++i)
        bytes[(size_t) at + (size_t) i] = (unsigned char) (value >> (8 * i));
}

void writeBigEndian (Bytes& bytes, long at, std::uint64_t value, int numBytes)
{
    for (int i = 0; i < numBytes && at >= 0 && (size_t) at + (size_t) i < bytes.size(); ++i)
        bytes[(size_t) at + (size_t) i] = (unsigned char) (value >> (8 * (numBytes - 1 - i)));
}

/** Ogg pages carry a checksum; a page whose header was changed on purpose gets a correct one again,
    so that the damage reaches the decoder instead of being dropped with the page. */
void fixOggChecksum (Bytes& bytes, long page)
{
    if (page < 0 || (size_t) page + 27 > bytes.size())
        return;

    const auto numSegments = bytes[(size_t) page + 26];
    size_t length = 27 + numSegments;

    if ((size_t) page + length > bytes.size())
        return;

    for (size_t i = 0; i < numSegments; ++i)
        length += bytes[(size_t) page + 27 + i];

    length = std::min (length, bytes.size() - (size_t) page);
    writeLittleEndian (bytes, page + 22, 0, 4);

    std::uint32_t crc = 0;

    for (size_t i = 0; i < length; ++i)
    {
        crc ^= (std::uint32_t) bytes[(size_t) page + i] << 24;

        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) != 0 ? (crc << 1) ^ 0x04c11db7u : crc << 1;
    }

    writeLittleEndian (bytes, page + 22, crc, 4);
}

//==============================================================================
/** Values that no honest header holds. */
std::uint64_t absurd (std::mt19937& random, int numBytes)
{
    const auto all = numBytes >= 8 ? ~std::uint64_t { 0 } : (std::uint64_t { 1 } << (8 * numBytes)) - 1;
    const std::uint64_t values[] { 0, 1, 2, 3, 7, 255, all, all - 1, all / 2, all / 2 + 1, (std::uint64_t) random() & all };
    return values[random() % std::size (values)];
}

/** One of the header fields that say how large, how fast, how wide the audio is, set absurd. */
void setAbsurdField (Bytes& bytes, const juce::String& format, std::mt19937& random)
{
    if (format == "wav")
    {
        const auto fmt = find (bytes, "fmt "), data = find (bytes, "data");
        const struct { long at; int size; } fields[] {
            { 4, 4 }, { fmt + 4, 4 }, { fmt + 8, 2 }, { fmt + 10, 2 }, { fmt + 12, 4 },
            { fmt + 16, 4 }, { fmt + 20, 2 }, { fmt + 22, 2 }, { data + 4, 4 } };
        const auto& field = fields[random() % std::size (fields)];
        writeLittleEndian (bytes, field.at, absurd (random, field.size), field.size);
    }
    else if (format == "aif")
    {
        const auto comm = find (bytes, "COMM"), ssnd = find (bytes, "SSND");
        const struct { long at; int size; } fields[] {
            { 4, 4 }, { comm + 4, 4 }, { comm + 8, 2 }, { comm + 10, 4 }, { comm + 14, 2 },
            { comm + 16, 2 }, { comm + 18, 8 }, { ssnd + 4, 4 }, { ssnd + 8, 4 } };
        const auto& field = fields[random() % std::size (fields)];
        writeBigEndian (bytes, field.at, absurd (random, field.size), field.size);
    }
    else if (format == "flac")
    {
        // STREAMINFO from byte 8: block sizes, frame sizes, then rate (20 bits), channels - 1 (3),
        // bits - 1 (5) and total samples (36) in the eight bytes from 18.
        const struct { long at; int size; } fields[] {
            { 5, 3 }, { 8, 2 }, { 10, 2 }, { 12, 3 }, { 15, 3 }, { 18, 3 }, { 20, 2 }, { 21, 5 }, { 18, 8 } };
        const auto& field = fields[random() % std::size (fields)];
        writeBigEndian (bytes, field.at, absurd (random, field.size), field.size);
    }
    else
    {
        // The Vorbis identification header (channels, rate, bit rates, block sizes), or the
        // granule position of the last page, which gives the length.
        const auto identification = find (bytes, "\x01vor");
        const auto lastPage = [&bytes]
        {
            long page = -1;

            for (auto next = find (bytes, "OggS"); next >= 0; next = find (bytes, "OggS", (size_t) next + 1))
                page = next;

            return page;
        }();

        const struct { long at; int size; long page; } fields[] {
            { identification + 11, 1, 0 }, { identification + 12, 4, 0 }, { identification + 16, 4, 0 },
            { identification + 20, 4, 0 }, { identification + 28, 1, 0 }, { lastPage + 6, 8, lastPage } };
        const auto& field = fields[random() % std::size (fields)];

        if (identification >= 0 && lastPage >= 0)
        {
            writeLittleEndian (bytes, field.at, absurd (random, field.size), field.size);
            fixOggChecksum (bytes, field.page);
        }
    }
}

/** The file broken in one of the ways of the kind. */
Bytes mutate (Bytes bytes, const juce::String& format, int kind, std::mt19937& random)
{
    const auto flip = [&bytes, &random] (size_t from, size_t to, int count)
    {
        for (int i = 0; i < count && to > from; ++i)
            bytes[from + random() % (to - from)] ^= (unsigned char) (1u << (random() % 8));
    };

    const auto headerEnd = std::min<size_t> (bytes.size(), format == "ogg" ? 256 : 64);

    switch (kind)
    {
        case 0: // cut short anywhere
            bytes.resize (random() % bytes.size());
            break;

        case 1: // bits flipped in the header
            flip (0, headerEnd, 1 + (int) (random() % 4));

            if (format == "ogg" && random() % 2 == 0)
                fixOggChecksum (bytes, 0);

            break;

        case 2: // bytes flipped in the audio
            flip (headerEnd, bytes.size(), 1 + (int) (random() % 64));
            break;

        case 3: // an absurd size, rate, channel count or sample width
            setAbsurdField (bytes, format, random);
            break;

        default: // two of the above
            bytes = mutate (mutate (bytes, format, (int) (random() % 4), random), format, (int) (random() % 4), random);
            break;
    }

    return bytes;
}

struct Seed
{
    const char* name;
    double sampleRate;
    int numChannels, bitsPerSample;
    juce::int64 numFrames;
};

const Seed seeds[] {
    { "pcm16.wav", 11025.0, 2, 16, 6000 },
    { "pcm24.wav", 8000.0, 1, 24, 4000 },
    { "float.wav", 16000.0, 2, 32, 3000 },
    { "pcm16.aif", 22050.0, 2, 16, 5000 },
    { "pcm8.aif", 8000.0, 1, 8, 4000 },
    { "pcm16.flac", 16000.0, 2, 16, 8000 },
    { "pcm24.flac", 44100.0, 1, 24, 6000 },
    { "stereo.ogg", 22050.0, 2, 16, 11025 },
};
} // namespace

TEST (FileFuzz, BrokenFilesFinishWithAResultOrACleanFailureInBoundedTime)
{
    const brelt::test::TemporaryFolder folder;
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    std::vector<std::pair<juce::String, Bytes>> originals;

    for (const auto& seed : seeds)
    {
        const auto file = folder.getChildFile (seed.name);
        ASSERT_TRUE (brelt::test::writeAudioFile (file, seed.sampleRate, seed.numChannels, seed.bitsPerSample,
                                                  seed.numFrames, brelt::test::cMajorCadence (seed.sampleRate, seed.numFrames, 440.0)));
        juce::MemoryBlock block;
        ASSERT_TRUE (file.loadFileAsData (block));
        const auto* data = static_cast<const unsigned char*> (block.getData());
        originals.emplace_back (file.getFileExtension().substring (1), Bytes (data, data + block.getSize()));
    }

    const char* extensions[] { ".wav", ".aif", ".flac", ".ogg" };
    const auto numFiles = getNumFiles();
    int readable = 0;

    for (int index = 0; index < numFiles; ++index)
    {
        std::mt19937 random ((unsigned) index);
        const auto& [format, original] = originals[(size_t) index % originals.size()];
        const auto kind = (index / (int) originals.size()) % 5;
        const auto bytes = mutate (original, format, kind, random);

        // Mostly under its own extension, now and then under another format's.
        const auto extension = random() % 4 == 0 ? juce::String (extensions[random() % 4]) : "." + format;
        const auto file = folder.getChildFile ("broken-" + juce::String (index) + extension);
        ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));

        SCOPED_TRACE ("file " + juce::String (index) + ": " + format + " broken in way " + juce::String (kind)
                      + ", named " + file.getFileName());

        // Heap-held, so that a job that never ends can be left behind without writing into freed
        // memory; the test has failed then anyway.
        auto info = std::make_unique<AnalysedFileInfo>();
        auto job = std::make_unique<OfflineProcessing> (file, *info, formats);
        job->startThread();

        if (! job->waitForThreadToExit (maximumSecondsPerFile * 1000))
        {
            ADD_FAILURE() << "still analysing after " << maximumSecondsPerFile << " s";
            job->signalThreadShouldExit();

            if (! job->waitForThreadToExit (10000))
            {
                job.release();
                info.release();
                break;
            }
        }

        const auto result = job->getResult();
        EXPECT_TRUE (std::isfinite (info->progress.load()));
        EXPECT_TRUE (std::isfinite (result.tuningFrequency));
        readable += info->sampleRate.load() > 0.0f ? 1 : 0;

        file.deleteFile();
    }

    // Enough of them still read, so that the damage reached the decoders and the engine.
    EXPECT_GT (readable, numFiles / 4);
}
