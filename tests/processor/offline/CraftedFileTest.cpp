// Files made to hurt the readers: metadata chunks that claim gigabytes, counts that lie, and the
// limits that keep them harmless; 64-bit float WAV files; and an analysis stuck in a call, which the
// controller must never wait for.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "plugin/processor/OfflineController.h"
#include "plugin/processor/OfflineProcessing.h"
#include "plugin/processor/PluginProcessor.h"
#include "tests/harness/TestHelpers.h"
#include "tests/processor/offline/AudioFileWriter.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define BRELT_SANITIZED 1
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  #define BRELT_SANITIZED 1
 #endif
#endif

namespace
{
using Bytes = std::vector<unsigned char>;
using brelt::test::TemporaryFolder;

constexpr double rate = 22050.0;
constexpr juce::int64 numFrames = 22050;

void put (Bytes& bytes, std::uint64_t value, int numBytes, bool bigEndian)
{
    for (int i = 0; i < numBytes; ++i)
        bytes.push_back ((unsigned char) (value >> (8 * (bigEndian ? numBytes - 1 - i : i))));
}

/** A chunk: its tag, the length its header claims, and the bytes that follow (any number). */
Bytes chunk (const char* tag, std::uint32_t claimedLength, Bytes body, bool bigEndian = false)
{
    Bytes bytes (tag, tag + 4);
    put (bytes, claimedLength, 4, bigEndian);
    bytes.insert (bytes.end(), body.begin(), body.end());
    return bytes;
}

/** A chunk whose header tells the truth. */
Bytes honestChunk (const char* tag, Bytes body, bool bigEndian = false)
{
    const auto length = (std::uint32_t) body.size();

    if (length % 2 != 0)
        body.push_back (0);

    return chunk (tag, length, std::move (body), bigEndian);
}

Bytes number (std::uint64_t value, int numBytes, bool bigEndian = false)
{
    Bytes bytes;
    put (bytes, value, numBytes, bigEndian);
    return bytes;
}

Bytes operator+ (Bytes a, const Bytes& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

long find (const Bytes& bytes, const char* tag)
{
    for (size_t i = 12; i + 4 <= bytes.size(); ++i)
        if (std::equal (tag, tag + 4, bytes.begin() + (std::ptrdiff_t) i))
            return (long) i;

    return -1;
}

/** A second of a C major cadence in a WAV or AIFF file written by JUCE, with extra chunks put in
    front of the audio chunk (and the file's size field grown to match) or after it, at the end. */
Bytes craft (const TemporaryFolder& folder, const char* extension, const Bytes& before, const Bytes& after = {})
{
    const auto file = folder.getChildFile (juce::String ("seed") + extension);
    EXPECT_TRUE (brelt::test::writeAudioFile (file, rate, 2, 16, numFrames, brelt::test::cMajorCadence (rate, numFrames, 440.0)));
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    const auto* data = static_cast<const unsigned char*> (block.getData());
    Bytes bytes (data, data + block.getSize());

    const auto isAiff = juce::String (extension).startsWith (".aif");
    const auto audio = find (bytes, isAiff ? "SSND" : "data");
    EXPECT_GE (audio, 0);

    bytes.insert (bytes.begin() + audio, before.begin(), before.end());
    bytes.insert (bytes.end(), after.begin(), after.end());

    Bytes size;
    put (size, bytes.size() - 8, 4, isAiff);
    std::copy (size.begin(), size.end(), bytes.begin() + 4);
    return bytes;
}

juce::File save (const TemporaryFolder& folder, const juce::String& name, const Bytes& bytes)
{
    const auto file = folder.getChildFile (name);
    EXPECT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
    return file;
}

struct Analysis
{
    bool ended = false;
    FileFailure failure = FileFailure::none;
    AnalysisResult result;
};

/** Runs the file analysis with the real engine, for at most the given time. */
Analysis analyse (const juce::File& file, int timeoutMilliseconds = 30000)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    // Heap-held, so that a job that never ends can be left behind; the test has failed then.
    auto info = std::make_unique<AnalysedFileInfo>();
    auto job = std::make_unique<OfflineProcessing> (file, *info, formats);
    job->startThread();

    if (! job->waitForThreadToExit (timeoutMilliseconds))
    {
        job->signalThreadShouldExit();
        job.release();
        info.release();
        return {};
    }

    return { true, job->getFailure(), job->getResult() };
}

/** The chunks of a WAV file as the readers walk them. */
int countWavChunks (const Bytes& bytes)
{
    int count = 0;

    for (size_t position = 12; position + 8 <= bytes.size(); ++count)
    {
        const auto length = (size_t) bytes[position + 4] | ((size_t) bytes[position + 5] << 8)
                          | ((size_t) bytes[position + 6] << 16) | ((size_t) bytes[position + 7] << 24);
        position += 8 + length + (length & 1);
    }

    return count;
}

//==============================================================================
TEST (CraftedFileTest, LyingChunksEndQuicklyWithTheirFailure)
{
    const TemporaryFolder folder;
    const auto cueHeader = number (0x00aaaaaa, 4);
    const auto smplHeader = Bytes (28, 0) + number (0x00aaaaaa, 4) + number (0, 4);

    struct Case
    {
        const char* name;
        Bytes before, after;
        FileFailure failure;
    };

    const Case cases[] {
        // Claims of hundreds of megabytes and gigabytes, with counts to match.
        { "cue 256 MB.wav",         chunk ("cue ", 0x10000000, cueHeader), {}, FileFailure::metadataTooLarge },
        { "cue 2 GB.wav",           chunk ("cue ", 0x80000000, cueHeader), {}, FileFailure::metadataTooLarge },
        { "smpl 256 MB.wav",        chunk ("smpl", 0x10000000, smplHeader), {}, FileFailure::metadataTooLarge },
        { "smpl 2 GB.wav",          chunk ("smpl", 0x80000000, smplHeader), {}, FileFailure::metadataTooLarge },
        { "bext 4 GB.wav",          chunk ("bext", 0xfffffff0, Bytes (16, 0)), {}, FileFailure::metadataTooLarge },
        { "cue 4 GB.wav",           chunk ("cue ", 0xfffffff0, cueHeader), {}, FileFailure::metadataTooLarge },
        { "inst 4 GB.wav",          chunk ("inst", 0xfffffff0, Bytes (8, 0)), {}, FileFailure::metadataTooLarge },
        { "aiff INST 4 GB.aif",     chunk ("INST", 0xfffffff0, Bytes (20, 0), true), {}, FileFailure::metadataTooLarge },

        // Counts and lengths that the chunk or the file cannot hold.
        { "cue count.wav",          honestChunk ("cue ", number (0x00ffffff, 4) + Bytes (24, 0)), {}, FileFailure::damaged },
        { "smpl loops.wav",         honestChunk ("smpl", Bytes (28, 0) + number (1000, 4) + number (0, 4)), {}, FileFailure::damaged },
        { "adtl label.wav",         honestChunk ("LIST", Bytes { 'a', 'd', 't', 'l' } + chunk ("labl", 2, { 0, 0 })), {}, FileFailure::damaged },
        { "bext past end.wav",      {}, chunk ("bext", 4000, Bytes (10, 0)), FileFailure::damaged },
        { "MARK 65535.aif",         honestChunk ("MARK", number (65535, 2, true), true), {}, FileFailure::damaged },
        { "COMT 65535.aif",         honestChunk ("COMT", number (65535, 2, true), true), {}, FileFailure::damaged },
        { "MARK past end.aif",      {}, chunk ("MARK", 4000, number (65535, 2, true), true), FileFailure::damaged },
        { "cate short.aif",         honestChunk ("cate", { 0, 0 }, true), {}, FileFailure::damaged },

        // What honest metadata looks like: read, with a result.
        { "cue honest.wav",         honestChunk ("cue ", number (1, 4) + Bytes (24, 0)), {}, FileFailure::none },
        { "MARK honest.aif",        honestChunk ("MARK", number (1, 2, true) + Bytes (6, 0) + Bytes { 3, 'o', 'n', 'e' }, true), {}, FileFailure::none },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto extension = juce::String (c.name).fromLastOccurrenceOf (".", true, false);
        const auto file = save (folder, c.name, craft (folder, extension.toRawUTF8(), c.before, c.after));
        const auto analysis = analyse (file);

        ASSERT_TRUE (analysis.ended);
        EXPECT_EQ (analysis.failure, c.failure);
        EXPECT_EQ (analysis.result == AnalysisResult(), c.failure != FileFailure::none);
    }
}

TEST (CraftedFileTest, LimitsHoldAtTheirEdge)
{
    const TemporaryFolder folder;
    const auto limit = (std::uint32_t) AudioFileChecks::maximumMetadataChunkBytes;

    const auto atLimit = save (folder, "bext at limit.wav", craft (folder, ".wav", honestChunk ("bext", Bytes (limit, ' '))));
    const auto overLimit = save (folder, "bext over limit.wav", craft (folder, ".wav", honestChunk ("bext", Bytes (limit + 2, ' '))));

    EXPECT_EQ (analyse (atLimit).failure, FileFailure::none);
    EXPECT_EQ (analyse (overLimit).failure, FileFailure::metadataTooLarge);

    // Padding chunks up to the chunk limit, counting those JUCE's writer makes.
    const auto written = countWavChunks (craft (folder, ".wav", {}));
    const auto padding = [] (int count)
    {
        const auto one = honestChunk ("PAD ", { 0, 0 });
        Bytes bytes;
        bytes.reserve (one.size() * (size_t) count);

        for (int i = 0; i < count; ++i)
            bytes.insert (bytes.end(), one.begin(), one.end());

        return bytes;
    };

    const auto allowed = AudioFileChecks::maximumChunks - written;
    const auto manyChunks = save (folder, "chunks at limit.wav", craft (folder, ".wav", padding (allowed)));
    const auto tooManyChunks = save (folder, "chunks over limit.wav", craft (folder, ".wav", padding (allowed + 1)));

    EXPECT_EQ (analyse (manyChunks).failure, FileFailure::none);
    EXPECT_EQ (analyse (tooManyChunks).failure, FileFailure::tooManyChunks);
}

TEST (CraftedFileTest, ChunksClaimingGigabytesAllocateNothingOfTheirSize)
{
   #if BRELT_SANITIZED
    GTEST_SKIP() << "the sanitizers reserve more address space than the limit allows";
   #else
    const TemporaryFolder folder;
    const char* tags[] { "bext", "cue ", "inst" };

    for (const auto* tag : tags)
    {
        SCOPED_TRACE (tag);
        const auto file = save (folder, juce::String (tag).trim() + ".wav", craft (folder, ".wav", chunk (tag, 0xfffffff0, Bytes (32, 0))));

        // In a child process whose address space ends 1 GB above what it uses now, a reader that
        // asks for the claimed 4 GB gets nothing and crashes.
        const auto child = fork();
        ASSERT_GE (child, 0);

        if (child == 0)
        {
            long pages = 0;

            if (auto* statm = std::fopen ("/proc/self/statm", "r"))
            {
                if (std::fscanf (statm, "%ld", &pages) != 1)
                    pages = 0;

                std::fclose (statm);
            }

            const rlimit limit { (rlim_t) pages * (rlim_t) sysconf (_SC_PAGESIZE) + (1u << 30), RLIM_INFINITY };
            setrlimit (RLIMIT_AS, &limit);

            juce::AudioFormatManager formats;
            formats.registerBasicFormats();
            AnalysedFileInfo info;
            OfflineProcessing job (file, info, formats);
            job.run();
            _exit (job.getFailure() == FileFailure::metadataTooLarge ? 0 : 1);
        }

        int status = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (60);

        while (waitpid (child, &status, WNOHANG) == 0)
        {
            if (std::chrono::steady_clock::now() > deadline)
            {
                kill (child, SIGKILL);
                waitpid (child, &status, 0);
                break;
            }

            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }

        EXPECT_TRUE (WIFEXITED (status)) << "ended by signal " << (WIFSIGNALED (status) ? WTERMSIG (status) : 0);
        EXPECT_EQ (WIFEXITED (status) ? WEXITSTATUS (status) : -1, 0);
    }
   #endif
}

//==============================================================================
/** A WAV file of 64-bit float samples, plain (format 3) or extensible. */
Bytes float64Wav (const brelt::test::SignalFunction& signal, int numChannels, juce::int64 frames, bool extensible)
{
    Bytes format = number (extensible ? 0xfffe : 3, 2) + number ((std::uint64_t) numChannels, 2) + number ((std::uint64_t) rate, 4)
                 + number ((std::uint64_t) rate * 8 * (std::uint64_t) numChannels, 4) + number (8 * (std::uint64_t) numChannels, 2) + number (64, 2);

    if (extensible)
        format = format + number (22, 2) + number (64, 2) + number (3, 4)
               + number (3, 4) + number (0, 2) + number (0x10, 2)
               + Bytes { 0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 };

    Bytes samples;

    for (juce::int64 frame = 0; frame < frames; ++frame)
    {
        for (int channel = 0; channel < numChannels; ++channel)
        {
            const auto value = (double) signal (channel, frame);
            std::uint64_t bits;
            std::memcpy (&bits, &value, sizeof (bits));
            put (samples, bits, 8, false);
        }
    }

    const auto body = Bytes { 'W', 'A', 'V', 'E' } + honestChunk ("fmt ", format) + honestChunk ("data", samples);
    return chunk ("RIFF", (std::uint32_t) body.size(), body);
}

TEST (CraftedFileTest, SixtyFourBitFloatWavReadsLikeThirtyTwoBitFloat)
{
    const TemporaryFolder folder;
    const auto frames = (juce::int64) (5.0 * rate);
    const auto signal = brelt::test::cMajorCadence (rate, frames, 440.0);

    const auto float32 = folder.getChildFile ("float32.wav");
    ASSERT_TRUE (brelt::test::writeAudioFile (float32, rate, 2, 32, frames, signal));
    const auto reference = analyse (float32);
    ASSERT_EQ (reference.failure, FileFailure::none);
    ASSERT_NE (reference.result, AnalysisResult());

    for (const auto extensible : { false, true })
    {
        SCOPED_TRACE (extensible ? "extensible" : "plain");
        const auto file = save (folder, "float64.wav", float64Wav (signal, 2, frames, extensible));
        const auto analysis = analyse (file);

        EXPECT_EQ (analysis.failure, FileFailure::none);
        EXPECT_TRUE (analysis.result == reference.result);
    }

    // Cut short in its audio: read as far as its bytes go.
    auto cut = float64Wav (signal, 2, frames, false);
    cut.resize (cut.size() / 2);
    EXPECT_EQ (analyse (save (folder, "float64 cut.wav", cut)).failure, FileFailure::none);

    // 64-bit integers are still a format no reader decodes.
    auto integers = float64Wav (signal, 2, 4096, false);
    integers[20] = 1;
    EXPECT_EQ (analyse (save (folder, "int64.wav", integers)).failure, FileFailure::unsupportedFormat);
}

/** A WAV file of silence whose header names a sample format (for 0xfffe, extensible, the
    sub-format's first field). */
Bytes silentWav (int formatTag, int bits, std::uint32_t subFormat = 0)
{
    constexpr int numChannels = 2;
    constexpr std::uint64_t frames = 4096;
    const auto blockAlign = (std::uint64_t) (numChannels * std::max (1, bits / 8));
    Bytes format = number ((std::uint64_t) formatTag, 2) + number (numChannels, 2) + number ((std::uint64_t) rate, 4)
                 + number ((std::uint64_t) rate * blockAlign, 4) + number (blockAlign, 2) + number ((std::uint64_t) bits, 2);

    if (formatTag == 0xfffe)
        format = format + number (22, 2) + number ((std::uint64_t) bits, 2) + number (3, 4)
               + number (subFormat, 4) + number (0, 2) + number (0x10, 2)
               + Bytes { 0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 };

    const auto body = Bytes { 'W', 'A', 'V', 'E' } + honestChunk ("fmt ", format)
                    + honestChunk ("data", Bytes ((size_t) (frames * blockAlign), 0));
    return chunk ("RIFF", (std::uint32_t) body.size(), body);
}

TEST (CraftedFileTest, WavSamplesNoReaderDecodesAreAnUnsupportedFormat)
{
    const TemporaryFolder folder;
    const struct { const char* name; int formatTag, bits; std::uint32_t subFormat; FileFailure failure; } cases[] {
        { "mu-law", 7, 8, 0, FileFailure::unsupportedFormat },
        { "ADPCM", 2, 4, 0, FileFailure::unsupportedFormat },
        { "extensible mu-law", 0xfffe, 8, 7, FileFailure::unsupportedFormat },
        { "16-bit PCM", 1, 16, 0, FileFailure::none },
        { "extensible 24-bit PCM", 0xfffe, 24, 1, FileFailure::none },
        { "32-bit float", 3, 32, 0, FileFailure::none },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (analyse (save (folder, "silent.wav", silentWav (c.formatTag, c.bits, c.subFormat))).failure, c.failure);
    }
}

/** An AIFF file of silence: plain without a compression, else AIFC with that compression. */
Bytes silentAiff (int bits, const char* compression)
{
    constexpr int numChannels = 2;
    constexpr std::uint64_t frames = 4096;

    // 22050 as an 80-bit extended float: exponent 14, the mantissa's leading one at bit 63.
    const auto sampleRate = number (0x3fff + 14, 2, true) + number ((std::uint64_t) rate << (63 - 14), 8, true);
    auto common = number (numChannels, 2, true) + number (frames, 4, true) + number ((std::uint64_t) bits, 2, true) + sampleRate;
    const auto sound = number (0, 8) + Bytes ((size_t) frames * numChannels * (size_t) bits / 8, 0);
    const char* type = compression != nullptr ? "AIFC" : "AIFF";
    Bytes body (type, type + 4);

    if (compression != nullptr)
    {
        common = common + Bytes (compression, compression + 4) + Bytes { 0, 0 };
        body = body + honestChunk ("FVER", number (0xa2805140, 4, true), true);
    }

    body = body + honestChunk ("COMM", common, true) + honestChunk ("SSND", sound, true);
    return chunk ("FORM", (std::uint32_t) body.size(), body, true);
}

TEST (CraftedFileTest, AiffSamplesNoReaderDecodesAreAnUnsupportedFormat)
{
    const TemporaryFolder folder;
    const struct { const char* name; int bits; const char* compression; FileFailure failure; } cases[] {
        { "64-bit float", 64, "fl64", FileFailure::unsupportedFormat },
        { "64-bit integer", 64, nullptr, FileFailure::unsupportedFormat },
        { "mu-law", 16, "ulaw", FileFailure::unsupportedFormat },
        { "16-bit, not compressed", 16, "NONE", FileFailure::none },
        { "16-bit little-endian", 16, "sowt", FileFailure::none },
        { "16-bit", 16, nullptr, FileFailure::none },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (analyse (save (folder, "silent.aif", silentAiff (c.bits, c.compression))).failure, c.failure);
    }
}

//==============================================================================
TEST (CraftedFileTest, ReadingPastTheEndCostsNothingButAnEndThatCameEarlyIsTold)
{
    const TemporaryFolder folder;
    const auto file = save (folder, "small.bin", Bytes (100, 7));

    EndAwareFileStream stream (RegularFile::open (file), 1 << 16);
    char buffer[256] = {};

    EXPECT_EQ (stream.read (buffer, 256), 100);
    EXPECT_TRUE (stream.isExhausted());

    stream.skipNextBytes ((juce::int64) 1 << 40);
    EXPECT_EQ (stream.getPosition(), 100 + ((juce::int64) 1 << 40));
    EXPECT_EQ (stream.read (buffer, 256), 0);

    ASSERT_TRUE (stream.setPosition (90));
    EXPECT_EQ (stream.read (buffer, 256), 10);
    EXPECT_EQ (buffer[9], 7);
    EXPECT_EQ (stream.getReadFailure(), FileFailure::none);

    // Cut short after it was opened, a file gives what is left, as at an end, and says so.
    const auto shrinking = save (folder, "shrinking.bin", Bytes (1000, 3));
    EndAwareFileStream cut (RegularFile::open (shrinking), 64);
    ASSERT_EQ (::truncate (shrinking.getFullPathName().toRawUTF8(), 100), 0);

    EXPECT_EQ (cut.getTotalLength(), 1000);
    EXPECT_EQ (cut.read (buffer, 256), 100);
    EXPECT_EQ (cut.getReadFailure(), FileFailure::changed);
}

//==============================================================================
/** The real engine, made only once the test lets it through: an analysis making it is stuck in
    a call that no exit request reaches, as one inside a decoder or a read of a stalled network
    file system would be. */
struct StuckEngine
{
    static std::atomic<bool>& held()
    {
        static std::atomic<bool> isHeld { true };
        return isHeld;
    }

    /** The jobs that have come to the engine so far. */
    static std::atomic<int>& arrivals()
    {
        static std::atomic<int> count { 0 };
        return count;
    }

    static int create (pROSiLIf*& instance, float sampleRate, int numChannels)
    {
        ++arrivals();

        while (held())
            std::this_thread::sleep_for (std::chrono::milliseconds (1));

        return pROSiLIf::create (instance, sampleRate, numChannels);
    }

    static EngineFactory factory()
    {
        EngineFactory stuck;
        stuck.create = &create;
        return stuck;
    }
};

TEST (CraftedFileTest, AStuckAnalysisIsNeverWaitedFor)
{
    const TemporaryFolder folder;
    const auto good = folder.getChildFile ("good.wav");
    ASSERT_TRUE (brelt::test::writeAudioFile (good, rate, 2, 16, 3 * numFrames, brelt::test::cMajorCadence (rate, 3 * numFrames, 440.0)));
    StuckEngine::held() = true;
    StuckEngine::arrivals() = 0;

    // Code that waited for the stuck job would be let go by this after a minute, and fail below.
    std::atomic<bool> done { false };
    std::atomic<bool> released { false };
    std::thread watchdog ([&]
    {
        brelt::test::waitUntil ([&done] { return done.load(); }, 60000);
        released = true;
        StuckEngine::held() = false;
    });

    const juce::ScopeGuard endWatchdog { [&]
    {
        done = true;

        if (watchdog.joinable())
            watchdog.join();
    } };

    {
        auto processor = std::make_unique<PluginProcessor>();
        auto& controller = processor->getOfflineController();

        controller.setEngineFactory (StuckEngine::factory());
        controller.analyseFile (good.getFullPathName());
        ASSERT_TRUE (brelt::test::waitUntil ([] { return StuckEngine::arrivals() == 1; }, 30000)) << "the job never reached the engine";
        ASSERT_TRUE (controller.isAnalysing());

        // Another analysis: the stuck job is let go at once and the new one runs to its result.
        controller.setEngineFactory ({});
        controller.analyseFile (good.getFullPathName());
        EXPECT_FALSE (released) << "the new analysis waited for the stuck job";

        ASSERT_TRUE (brelt::test::pumpMessagesUntil ([&] { return ! controller.isAnalysing(); }, 30000));
        EXPECT_EQ (controller.getFailure(), FileFailure::none);
        EXPECT_EQ (controller.getResult().fullProfileKeys[0].key, tavrel::MusicTheory::parseKeyText ("C:maj"));

        // Closing the plug-in while a stuck job is in work.
        controller.setEngineFactory (StuckEngine::factory());
        controller.analyseFile (good.getFullPathName());
        ASSERT_TRUE (brelt::test::waitUntil ([] { return StuckEngine::arrivals() == 2; }, 30000)) << "the job never reached the engine";
        processor.reset();
        EXPECT_FALSE (released) << "closing waited for the stuck job";
    }

    // Waiting for the jobs left behind gives up at its bound while the engine holds them.
    const auto gaveUp = ! OfflineController::waitForLeftJobs (50);

    if (! released)
    {
        EXPECT_TRUE (gaveUp);
    }

    done = true;
    watchdog.join();

    // The jobs left behind end once the engine lets them through.
    EXPECT_TRUE (OfflineController::waitForLeftJobs (10000));
}

TEST (CraftedFileTest, JobsLetGoJustAsTheyEndAreDeletedSafely)
{
    // A missing file ends its job almost at once, so a job is often let go while its thread is
    // ending, and the thread that deletes it has nothing to wait for. That thread could then end
    // before the call that started it had returned: JUCE's Thread::launch destroyed its own lock
    // while the starting thread still held it (ThreadSanitizer: "destroy of a locked mutex").
    // On one core the thread that is woken tends to run first, which makes the overlap likely.
    cpu_set_t previous, one;
    ASSERT_EQ (sched_getaffinity (0, sizeof (previous), &previous), 0);
    CPU_ZERO (&one);
    CPU_SET (std::max (0, sched_getcpu()), &one);
    ASSERT_EQ (sched_setaffinity (0, sizeof (one), &one), 0);

    {
        const TemporaryFolder folder;
        auto processor = std::make_unique<PluginProcessor>();
        auto& controller = processor->getOfflineController();
        const auto missing = folder.getChildFile ("missing.wav").getFullPathName();

        // Each job is let go after a different time, so that some end around that moment.
        for (int i = 0; i < 2000; ++i)
        {
            controller.analyseFile (missing);
            std::this_thread::sleep_for (std::chrono::microseconds (i % 40 * 10));
        }
    }

    EXPECT_TRUE (OfflineController::waitForLeftJobs (10000));
    sched_setaffinity (0, sizeof (previous), &previous);
}
} // namespace
