// The analysis thread on its own, with a stand-in engine that records what reaches it.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "plugin/processor/OfflineProcessing.h"
#include "tests/harness/TestHelpers.h"
#include "tests/processor/offline/AudioFileWriter.h"
#include "tests/processor/offline/SpecialFiles.h"
#include "tests/processor/offline/StandInEngine.h"
#include "tests/processor/offline/StalledFile.h"

namespace
{
using brelt::test::EngineLog;
using brelt::test::standInFactory;
using brelt::test::TemporaryFolder;
using brelt::test::writeAudioFile;

class OfflineProcessingTest : public ::testing::Test
{
protected:
    OfflineProcessingTest()
    {
        formats.registerBasicFormats();
        EngineLog::get().clear();
    }

    /** Runs a job on the file to its end; returns its result. */
    AnalysisResult analyse (const juce::File& file)
    {
        // The job writes progress and file details into the fixture's info, which outlives the
        // job, so tests read info after analyse returns.
        OfflineProcessing job (file, info, formats, standInFactory());
        job.startThread();
        // Waits up to 60 s; if the wait fails the test fails, but the job is still destroyed at
        // the end of the scope.
        EXPECT_TRUE (job.waitForThreadToExit (60000));
        return job.getResult();
    }

    juce::File writeSine (const juce::String& name, double rate, int channels, int bits, juce::int64 frames)
    {
        const auto file = folder.getChildFile (name);
        EXPECT_TRUE (writeAudioFile (file, rate, channels, bits, frames, brelt::test::sine440 (rate)));
        return file;
    }

    TemporaryFolder folder;
    juce::AudioFormatManager formats;
    AnalysedFileInfo info;
};

// Progress counts blocks read, including one block past the end. The figures imply blocks of 1024
// frames: 10 × 1024 / 10000 = 1.024, 3 × 1024 / 2048 = 1.5, 2 × 1024 / 1024 = 2.0. In each case
// the engine sees only the file's own frames.
TEST_F (OfflineProcessingTest, FeedsExactlyTheFileAndEndsProgressAboveOne)
{
    struct Case
    {
        juce::int64 length;
        int blocks;
        float progress;
    };

    // Progress counts whole blocks, the last reaching past the end; the engine gets the file's
    // samples only, and is queried once after them.
    const Case cases[] { { 10000, 10, 1.024f }, { 2048, 3, 1.5f }, { 1024, 2, 2.0f } };

    for (const auto* extension : { ".wav", ".aif", ".flac", ".ogg" })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (extension) + " with " + juce::String (c.length) + " samples");
            EngineLog::get().clear();

            const auto file = writeSine ("song" + juce::String (extension), 44100.0, 2, 16, c.length);
            const auto result = analyse (file);

            EXPECT_EQ (EngineLog::get().framesProcessed.load(), c.length);
            EXPECT_FLOAT_EQ (info.progress.load(), c.progress);
            EXPECT_EQ (info.sampleRate.load(), 44100.0f);
            EXPECT_EQ (info.numChannels.load(), 2);
            // Two queries: one pair at the end, as every file here is shorter than the first query
            // interval.
            EXPECT_EQ (EngineLog::get().queries.load(), 2);
            EXPECT_EQ (result.tuningFrequency, 440.0f);
        }
    }
}

// A file with no frames still opens and writes its header details, but no block is read, progress
// ends at exactly 1 and the result stays empty.
TEST_F (OfflineProcessingTest, FileWithoutSamplesReadsNothingAndEndsAtOne)
{
    const auto file = writeSine ("empty.wav", 48000.0, 1, 24, 0);
    const auto result = analyse (file);

    EXPECT_EQ (EngineLog::get().framesProcessed.load(), 0);
    EXPECT_EQ (info.progress.load(), 1.0f);
    EXPECT_EQ (info.sampleRate.load(), 48000.0f);
    EXPECT_EQ (info.numChannels.load(), 1);
    EXPECT_EQ (info.bitsPerSample.load(), 24);
    EXPECT_EQ (result, AnalysisResult());
}

// After the data chunk's size is patched, the file still holds only one second of 16-bit stereo.
// The job must stop where the bytes run out and not where the header claims.
TEST_F (OfflineProcessingTest, WavThatClaimsMoreThanItHoldsEndsWhereItsBytesEnd)
{
    // A streaming writer's placeholder: the data chunk claims almost 4 GB.
    const auto file = writeSine ("stream.wav", 44100.0, 2, 16, 44100);
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));

    auto* data = static_cast<char*> (bytes.getData());
    // The first "data" in the file is taken to be the data chunk's tag; the 4-byte size follows
    // right after it.
    const auto* found = std::search (data, data + bytes.getSize(), "data", "data" + 4);
    ASSERT_NE (found, data + bytes.getSize());
    const auto sizeOffset = (size_t) (found - data) + 4;
    const unsigned char claimed[] { 0xf0, 0xff, 0xff, 0xff };   // little-endian 0xfffffff0
    std::memcpy (data + sizeOffset, claimed, sizeof (claimed));
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

    // The whole file's size, header included, is divided by the 4 bytes of one 16-bit stereo
    // frame; that is the count the job is expected to process.
    const auto framesInFile = (juce::int64) bytes.getSize() / 4;
    analyse (file);

    EXPECT_EQ (EngineLog::get().framesProcessed.load(), framesInFile);
    // Progress ends just above 1: the last block reaches a little past the frames counted above.
    EXPECT_GT (info.progress.load(), 1.0f);
    EXPECT_LT (info.progress.load(), 1.03f);
}

// The job must process at least the 8000 frames really encoded, and no more than the file's bytes
// could hold at maximumFramesPerByte, plus one block of slack for the last read.
TEST_F (OfflineProcessingTest, CompressedFileThatClaimsHoursIsAnalysedNoFurtherThanItsBytesReach)
{
    // A damaged FLAC header claims 2^36 - 1 samples: days of audio at 16 kHz, of which the reader
    // would serve all but the first half second as silence.
    const auto file = writeSine ("claims days.flac", 16000.0, 1, 16, 8000);
    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));

    auto* data = static_cast<unsigned char*> (bytes.getData());
    data[21] |= 0x0f;   // the total sample count: the low 4 bits of byte 21 and bytes 22 to 25
    std::fill (data + 22, data + 26, (unsigned char) 0xff);
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

    analyse (file);

    const auto reachable = (juce::int64) bytes.getSize() * OfflineProcessing::maximumFramesPerByte;
    EXPECT_GE (EngineLog::get().framesProcessed.load(), 8000);
    EXPECT_LE (EngineLog::get().framesProcessed.load(), reachable + OfflineProcessing::blockSize);
    EXPECT_GT (info.progress.load(), 1.0f);
}

// 441000 frames at 44100 Hz is 10 s, giving two interval queries and the end query, six calls in
// all. The second file, 171990 frames (3.9 s), ends before the first interval, so only the end's
// two calls happen.
TEST_F (OfflineProcessingTest, QueriesEveryFourSecondsAndOnceMoreAtTheEnd)
{
    // 10 s: queries after just over 4 and just over 8 seconds and after the last block, each
    // template 1 then template 0; the result is the last query's.
    const auto tenSeconds = writeSine ("ten.wav", 44100.0, 2, 16, 441000);
    const auto result = analyse (tenSeconds);

    EXPECT_EQ (EngineLog::get().queries.load(), 6);
    EXPECT_EQ (EngineLog::get().templatesQueried.load(), 101010);
    EXPECT_EQ (result.tuningFrequency, 444.0f);
    EXPECT_EQ (result.fullProfileKeys[0].key, tavrel::MusicTheory::parseKeyText ("C:maj"));
    EXPECT_EQ (result.fullProfileKeys[1].key, tavrel::MusicTheory::parseKeyText ("A:min"));
    EXPECT_FLOAT_EQ (result.fullProfileKeys[0].score, 0.6f);

    EngineLog::get().clear();
    const auto short39 = writeSine ("short.wav", 44100.0, 2, 16, 171990);

    EXPECT_EQ (analyse (short39).tuningFrequency, 440.0f);
    EXPECT_EQ (EngineLog::get().queries.load(), 2);
}

// A six-channel file is analysed through a two-channel engine, while the file info still reports
// all six channels.
TEST_F (OfflineProcessingTest, EngineIsMadeForTheFileRateAndAtMostTwoChannels)
{
    struct Case
    {
        int fileChannels;
        int engineChannels;
    };

    for (const auto c : { Case { 1, 1 }, Case { 2, 2 }, Case { 6, 2 } })
    {
        SCOPED_TRACE (juce::String (c.fileChannels) + " channels");
        EngineLog::get().clear();

        const auto file = writeSine ("channels" + juce::String (c.fileChannels) + ".wav", 22050.0, c.fileChannels, 16, 5000);
        analyse (file);

        EXPECT_EQ (EngineLog::get().creates.load(), 1);
        EXPECT_EQ (EngineLog::get().numChannels.load(), c.engineChannels);
        EXPECT_EQ (EngineLog::get().sampleRate.load(), 22050.0f);
        EXPECT_EQ (info.numChannels.load(), c.fileChannels);
        // 5000 frames are read as 5 blocks of 1024, which is 5120 frames, so progress ends at 1 +
        // 120 / 5000.
        EXPECT_FLOAT_EQ (info.progress.load(), 1.0f + (5120.0f - 5000.0f) / 5000.0f);
    }
}

// Each file is written in one format and then renamed with another format's extension; the job
// must still make one engine, process all 3000 frames and report the real rate and channel count.
TEST_F (OfflineProcessingTest, AFileWhoseExtensionNamesAnotherFormatIsReadByWhatItHolds)
{
    const struct
    {
        const char* writtenAs;
        const char* namedAs;
    } cases[] { { ".flac", ".wav" }, { ".wav", ".flac" }, { ".ogg", ".aif" }, { ".aif", ".ogg" }, { ".wav", ".aiff" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.writtenAs) + " named " + c.namedAs);
        EngineLog::get().clear();

        const auto written = writeSine (juce::String ("content") + c.writtenAs, 22050.0, 1, 16, 3000);
        const auto misnamed = folder.getChildFile (juce::String ("misnamed") + c.namedAs);
        ASSERT_TRUE (written.moveFileTo (misnamed));

        analyse (misnamed);

        EXPECT_EQ (EngineLog::get().creates.load(), 1);
        EXPECT_EQ (EngineLog::get().framesProcessed.load(), 3000);
        EXPECT_EQ (info.sampleRate.load(), 22050.0f);
        EXPECT_EQ (info.numChannels.load(), 1);
    }
}

// Each file here must end the job with a specific failure, an empty result and no engine. The info
// fields are preset to odd values before each job, so any write by a failing job shows.
TEST_F (OfflineProcessingTest, UnreadableFileWritesNothingAndMakesNoEngine)
{
    const auto wav = writeSine ("good.wav", 44100.0, 2, 16, 44100);
    const auto bytes = [&wav]
    {
        juce::MemoryBlock block;
        wav.loadFileAsData (block);
        return block;
    }();

    const auto empty = folder.getChildFile ("empty.wav");
    // A file of zero bytes, which is expected to fail as empty rather than as damaged.
    empty.create();

    const auto truncated = folder.getChildFile ("truncated.wav");
    // Only the first 20 bytes of a valid WAV file are kept, cutting it off inside its header.
    truncated.replaceWithData (bytes.getData(), 20);

    const auto text = folder.getChildFile ("text.wav");
    text.replaceWithText ("This is not audio at all.\n");

    // A fixed seed, so the noise used for the corrupt FLAC and Ogg files is the same on every run.
    juce::Random random (7);
    juce::MemoryBlock noise (4096);
    for (size_t i = 0; i < noise.getSize(); ++i)
        noise[i] = (char) random.nextInt (256);

    const auto corruptFlac = folder.getChildFile ("corrupt.flac");
    corruptFlac.replaceWithData (noise.getData(), noise.getSize());

    const auto corruptOgg = folder.getChildFile ("corrupt.ogg");
    corruptOgg.replaceWithData (noise.getData(), noise.getSize());

    const auto unknown = folder.getChildFile ("song.xyz");
    unknown.replaceWithData (bytes.getData(), bytes.getSize());

    const auto missing = folder.getChildFile ("missing.wav");

    // None of these is a file to read: a pipe would wait for a writer, a device never ends.
    const auto aFolder = folder.getChildFile ("folder.wav");
    aFolder.createDirectory();

    const auto pipe = folder.getChildFile ("pipe.wav");
    ASSERT_TRUE (brelt::test::makePipe (pipe));

    const auto socket = folder.getChildFile ("socket.wav");
    ASSERT_TRUE (brelt::test::makeSocket (socket));

    const auto device = folder.getChildFile ("zero.wav");
    ASSERT_TRUE (brelt::test::makeLink (device, "/dev/zero"));

    // The jobs run as an ordinary user, to whom only the permissions of this file say no.
    const auto unreadable = folder.getChildFile ("unreadable.wav");
    ASSERT_TRUE (brelt::test::makeUnreadable (unreadable, bytes.getData(), bytes.getSize()));
    // With mode 0711 other users can open files in the folder by name but cannot list it, so only
    // the unreadable file's own permissions refuse the job.
    ASSERT_EQ (::chmod (folder.getFolder().getFullPathName().toRawUTF8(), 0711), 0);

    const std::pair<juce::File, FileFailure> cases[] {
        { empty, FileFailure::empty }, { truncated, FileFailure::damaged }, { text, FileFailure::notAudio },
        { corruptFlac, FileFailure::notAudio }, { corruptOgg, FileFailure::notAudio },
        { unknown, FileFailure::unsupportedFormat }, { missing, FileFailure::missing },
        { aFolder, FileFailure::folder }, { pipe, FileFailure::notAFile }, { socket, FileFailure::notAFile },
        { device, FileFailure::notAFile }, { unreadable, FileFailure::noPermission } };

    for (const auto& [file, failure] : cases)
    {
        SCOPED_TRACE (file.getFileName());
        EngineLog::get().clear();

        info.progress = 0.5f;
        info.sampleRate = 1234.0f;
        info.numChannels = 3;
        info.bitsPerSample = 5;

        OfflineProcessing job (file, info, formats, standInFactory());

        {
            const brelt::test::ScopedOrdinaryFileUser ordinaryUser;
            job.startThread();
        }

        // A job waiting to open the pipe would otherwise never end, nor could it be deleted.
        const auto ended = job.waitForThreadToExit (60000);

        // Called only after a timeout: it frees a job stuck opening the pipe so that the job can
        // be destroyed; the assertion below still fails.
        if (! ended)
            brelt::test::releasePipeReader (file);

        ASSERT_TRUE (ended);

        EXPECT_EQ (job.getResult(), AnalysisResult());
        EXPECT_EQ (job.getFailure(), failure);
        EXPECT_EQ (EngineLog::get().creates.load(), 0);
        EXPECT_EQ (info.progress.load(), 0.5f);
        EXPECT_EQ (info.sampleRate.load(), 1234.0f);
        EXPECT_EQ (info.numChannels.load(), 3);
        EXPECT_EQ (info.bitsPerSample.load(), 5);
    }
}

// Each case patches one header field of a valid file and expects the job to refuse the file before
// any engine is made, leaving the sample rate in info untouched.
TEST_F (OfflineProcessingTest, HeadersTheReadersWouldMisreadAreRefused)
{
    // JUCE's readers believe these headers: the FLAC reader takes its channel count from the
    // stream information and reads past the decoder's buffers when the frames hold fewer; the WAV
    // and AIFF readers decode only 8, 16, 24 and 32 bits and leave other widths unread.
    struct Case
    {
        const char* name;
        const char* tag;        // the header field is found relative to this
        int offset, numBytes;
        std::uint64_t value;
        bool bigEndian;
        FileFailure failure;
    };

    // 0x0e is 7 shifted left by one bit: the FLAC branch below clears bits 1 to 3 with the mask
    // 0xf1 and ORs in this value, so it sets channels − 1 to 7.
    const Case cases[] {
        { "eight channels.flac", "fLaC", 20, 1, 0x0e | 0x00, true, FileFailure::damaged },   // channels - 1 = 7, bits unchanged below
        { "twelve bits.wav", "fmt ", 22, 2, 12, false, FileFailure::unsupportedFormat },
        { "twelve bits.aif", "COMM", 14, 2, 12, true, FileFailure::unsupportedFormat },
        { "sixty-five channels.wav", "fmt ", 10, 2, 65, false, FileFailure::damaged },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EngineLog::get().clear();

        const auto file = writeSine ("damaged" + juce::String (c.name).fromLastOccurrenceOf (".", true, false), 16000.0, 2, 16, 8000);
        juce::MemoryBlock bytes;
        ASSERT_TRUE (file.loadFileAsData (bytes));

        auto* data = static_cast<unsigned char*> (bytes.getData());
        const auto* found = std::search (data, data + bytes.getSize(), c.tag, c.tag + 4);
        ASSERT_NE (found, data + bytes.getSize());
        // The field sits at a fixed offset from the first match of the tag, which must be found in
        // the file.
        auto* field = data + (found - data) + c.offset;

        if (juce::String (c.name).endsWith (".flac"))
            field[0] = (unsigned char) ((field[0] & 0xf1) | c.value);   // keep the rate's and the width's bits
        else
            for (int i = 0; i < c.numBytes; ++i)
                field[i] = (unsigned char) (c.value >> (8 * (c.bigEndian ? c.numBytes - 1 - i : i)));

        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

        info.sampleRate = 1234.0f;
        OfflineProcessing job (file, info, formats, standInFactory());
        job.startThread();
        ASSERT_TRUE (job.waitForThreadToExit (60000));

        EXPECT_EQ (job.getResult(), AnalysisResult());
        EXPECT_EQ (job.getFailure(), c.failure);
        EXPECT_EQ (EngineLog::get().creates.load(), 0);
        EXPECT_EQ (info.sampleRate.load(), 1234.0f);
    }
}

// A 60 s file with the engine's slow flag set keeps the job running long enough to be stopped
// partway through.
TEST_F (OfflineProcessingTest, StoppedThreadAbandonsItsResultPromptly)
{
    EngineLog::get().slow = true;
    const auto file = writeSine ("long.wav", 44100.0, 2, 16, 60 * 44100);

    auto job = std::make_unique<OfflineProcessing> (file, info, formats, standInFactory());
    job->startThread();

    // Waits until some progress is reported, so the stop comes in the middle of the file.
    ASSERT_TRUE (brelt::test::pumpMessagesUntil ([this] { return info.progress.load() > 0.0f; }, 10000));

    job->stopAndWait();

    EXPECT_FALSE (job->isThreadRunning());
    EXPECT_LT (info.progress.load(), 1.0f);
    EXPECT_EQ (job->getResult(), AnalysisResult());

    const auto progressWhenStopped = info.progress.load();
    // Destroying the stopped job writes no further progress into info.
    job.reset();
    EXPECT_EQ (info.progress.load(), progressWhenStopped);
}
// Cutting the file short while it is being analysed must end the job with FileFailure::changed and
// no result. Deleting it must not stop the job: on POSIX systems an open file keeps its data after
// its name is removed.
TEST_F (OfflineProcessingTest, AFileThatBecomesShorterWhileAnalysedFailsAndOneDeletedIsAnalysedToItsEnd)
{
    // Ten seconds: more than decoding runs ahead of the analysis, so most of the file is read
    // only after the change, while the first block waits in the engine.
    constexpr double sampleRate = 44100.0;
    constexpr juce::int64 length = (juce::int64) (10 * sampleRate);
    // The file must be longer than all the slots that decoding can fill ahead, plus one block, so
    // that some reads happen after the change.
    static_assert (length > (juce::int64) OfflineProcessing::numSlots * OfflineProcessing::blocksPerSlot * OfflineProcessing::blockSize
                                + OfflineProcessing::blockSize);

    struct Case
    {
        const char* name;
        std::function<void (const juce::File&)> change;
        FileFailure failure;
        bool analysedToTheEnd;
    };

    const Case cases[] {
        { "cut to 1 KB", [] (const juce::File& f) { ASSERT_EQ (::truncate (f.getFullPathName().toRawUTF8(), 1024), 0); }, FileFailure::changed, false },
        { "deleted", [] (const juce::File& f) { ASSERT_TRUE (f.deleteFile()); }, FileFailure::none, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = writeSine ("changing.wav", sampleRate, 2, 16, length);
        EngineLog::get().clear();
        EngineLog::get().held = true;

        OfflineProcessing job (file, info, formats, standInFactory());
        job.startThread();

        // The change is made and the engine let go even if this wait timed out, so the job can
        // always end; the wait's outcome is checked only afterwards.
        const auto inFirstBlock = brelt::test::pumpMessagesUntil ([] { return EngineLog::get().framesProcessed.load() > 0; }, 30000);
        c.change (file);
        EngineLog::get().held = false;

        ASSERT_TRUE (inFirstBlock);
        ASSERT_TRUE (job.waitForThreadToExit (60000));

        EXPECT_EQ (job.getFailure(), c.failure);
        // The two checks below must agree: a result and all frames processed only when the file
        // was analysed to its end.
        EXPECT_EQ (job.getResult() != AnalysisResult(), c.analysedToTheEnd);
        EXPECT_EQ (EngineLog::get().framesProcessed.load() == length, c.analysedToTheEnd);
    }
}
// A job blocked opening a held file must return when asked to exit, with no failure recorded. Once
// the hold is released, a new job opens the file, finds it empty, and makes no engine.
TEST_F (OfflineProcessingTest, AFileAnotherProgramHoldsIsWaitedForOnlyUntilTheJobIsStopped)
{
    // Opening a file under a lease waits until its holder lets go, or for ever.
    brelt::test::StalledFile held (folder.getChildFile ("held.wav"));
    ASSERT_TRUE (held.made);

    {
        OfflineProcessing job (held.file, info, formats, standInFactory());
        job.startThread();
        EXPECT_TRUE (brelt::test::waitUntil ([&held] { return held.isAwaited(); }, 30000)) << "the job never opened the file";
        EXPECT_TRUE (job.isThreadRunning());

        // Only asks the thread to exit; the timed wait below shows whether the blocked open gave
        // way.
        job.signalThreadShouldExit();
        const auto stopped = job.waitForThreadToExit (10000);

        // Lets the open go through after a timeout, so the job can still be destroyed at the end
        // of this scope.
        if (! stopped)
            held.release();

        EXPECT_TRUE (stopped);
        EXPECT_EQ (job.getFailure(), FileFailure::none);
    }

    // Let go, it is opened (and found empty).
    OfflineProcessing job (held.file, info, formats, standInFactory());
    job.startThread();
    // Released after the thread starts, so the job may already be waiting to open the file when it
    // is released.
    held.release();
    ASSERT_TRUE (job.waitForThreadToExit (60000));
    EXPECT_EQ (job.getFailure(), FileFailure::empty);
    EXPECT_EQ (EngineLog::get().creates.load(), 0);
}
} // namespace
