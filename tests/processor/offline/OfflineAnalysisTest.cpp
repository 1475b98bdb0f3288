// File analyses through the controller of a whole processor, with the real engine.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plugin/processor/OfflineController.h"
#include "plugin/processor/PluginProcessor.h"
#include "plugin/processor/Synth.h"
#include "tests/harness/TestHelpers.h"
#include "tests/processor/offline/AudioFileWriter.h"
#include "tests/processor/offline/SpecialFiles.h"
#include "tests/processor/offline/StalledFile.h"
#include "tests/processor/offline/StandInEngine.h"

namespace
{
using brelt::test::TemporaryFolder;
using brelt::test::writeAudioFile;

/** Records every notification of the file controller and the view controller, in order. */
class Recorder : public OfflineController::Listener,
                 public ViewController::Listener
{
public:
    // Each override appends its own name, so events holds the notifications of both controllers in
    // the order they arrived; the tests compare that order against fixed lists.
    void selectedKeyChanged() override      { events.push_back ("selectedKeyChanged"); }
    void keyboardShownChanged() override    { events.push_back ("keyboardShownChanged"); }
    void resultChanged() override           { events.push_back ("resultChanged"); }
    void fileInfoChanged() override         { events.push_back ("fileInfoChanged"); }
    void chordsChanged() override           { events.push_back ("chordsChanged"); }
    void foldKeysChanged() override         { events.push_back ("foldKeysChanged"); }
    void analysisStarted() override         { events.push_back ("analysisStarted"); }
    void spellingChanged() override         { events.push_back ("spellingChanged"); }
    void progressChanged() override         { events.push_back ("progressChanged"); }
    void analysisFinished() override        { events.push_back ("analysisFinished"); }
    void gainChanged() override             { events.push_back ("gainChanged"); }
    void viewChanged() override             { events.push_back ("viewChanged"); }

    /** The events without the progress reports. */
    std::vector<std::string> milestones() const
    {
        // Progress reports are dropped because how many arrive depends on timer ticks and machine
        // speed, while the remaining events come in a fixed order that can be compared exactly.
        std::vector<std::string> result;

        for (const auto& event : events)
            if (event != "progressChanged")
                result.push_back (event);

        return result;
    }

    // Public so that a test can clear it before the analysis it checks; nothing else ever removes
    // entries.
    std::vector<std::string> events;
};

// Milestones of an analysis started while the file page already shows; started from the real-time
// page, a leading "viewChanged" comes before these.
const std::vector<std::string> startAndFinish { "analysisStarted", "analysisFinished", "resultChanged", "fileInfoChanged" };

class OfflineAnalysisTest : public ::testing::Test
{
protected:
    // Runs after all members are built, so the processor exists and the recorder hears every
    // notification from the test's first call on.
    OfflineAnalysisTest()
    {
        controller().addListener (&recorder);
        processor->getViewController().addListener (&recorder);
    }

    // The processor is null only after a test has reset it, and such a test must remove the
    // recorder itself first. Removal happens in this body, before the recorder (the last member)
    // is destroyed, so the processor never keeps a listener to a destroyed object.
    ~OfflineAnalysisTest() override
    {
        if (processor != nullptr)
        {
            controller().removeListener (&recorder);
            processor->getViewController().removeListener (&recorder);
        }
    }

    // Dereferences processor, so it may only be called while the processor has not been reset.
    OfflineController& controller()     { return processor->getOfflineController(); }

    /** Starts an analysis and pumps the message loop until the controller has taken its result. */
    void analyse (const juce::File& file)
    {
        controller().analyseFile (file.getFullPathName());
        // An ASSERT inside a void helper ends only the helper on failure; the calling test goes
        // on, with the failure recorded. The limit is two minutes of pumping.
        ASSERT_TRUE (brelt::test::pumpMessagesUntil ([this] { return ! controller().isAnalysing(); }, 120000));
    }

    juce::File write (const juce::String& name, double rate, int channels, int bits, juce::int64 frames,
                      const brelt::test::SignalFunction& signal)
    {
        const auto file = folder.getChildFile (name);
        // EXPECT rather than ASSERT, so the file is returned either way and the failure shows up
        // in the test that asked for it.
        EXPECT_TRUE (writeAudioFile (file, rate, channels, bits, frames, signal));
        return file;
    }

    juce::File writeSine (const juce::String& name, double rate, int channels, int bits, juce::int64 frames)
    {
        return write (name, rate, channels, bits, frames, brelt::test::sine440 (rate));
    }

    juce::File writeCadence (const juce::String& name, double seconds, double tuningHz)
    {
        constexpr double rate = 44100.0;
        // The frame count is truncated: 8.5 s gives 374850 frames, 3.9 s gives 171990.
        const auto frames = (juce::int64) (seconds * rate);
        return write (name, rate, 2, 16, frames, brelt::test::cMajorCadence (rate, frames, tuningHz));
    }

    /** Until the controller's first tick, one timer interval after the start, a job counts as
        running however fast the machine is. */
    static constexpr int firstTickMilliseconds = 50;

    /** A minute at a high rate: a job stopped soon after its start is stopped in the middle. */
    juce::File writeLongFile()
    {
        // 5,760,000 stereo 16-bit frames, about 23 MB of samples.
        return writeSine ("long.wav", 96000.0, 2, 16, longFileFrames);
    }

    // Also the bound in the closing test: an engine that saw fewer frames than this was stopped
    // before the end.
    static constexpr juce::int64 longFileFrames = 60 * 96000;

    // Read back after analyses to see whether the detected tuning was applied to the synth.
    float synthTuning()                 { return processor->getSynth()->getTuningParameter().get(); }

    // Declared before the processor, so it is destroyed after it.
    TemporaryFolder folder;
    std::unique_ptr<PluginProcessor> processor = std::make_unique<PluginProcessor>();
    Recorder recorder;
};

TEST_F (OfflineAnalysisTest, EveryFormatFinishesInOrderAndReportsTheFile)
{
    // Written and reported widths are kept apart so that a format whose reader reports another
    // width can still be listed.
    struct Case
    {
        const char* name;
        double rate;
        int channels;
        int bitsWritten;
        int bitsReported;
    };

    // JUCE's Ogg Vorbis reader reports 16 bits whatever was encoded.
    const Case cases[] { { "song.wav", 44100.0, 2, 24, 24 },
                         { "song.aif", 48000.0, 1, 16, 16 },
                         { "song.flac", 22050.0, 2, 16, 16 },
                         { "song.ogg", 44100.0, 2, 16, 16 } };

    // The fixture starts on the real-time page; switching first keeps "viewChanged" out of every
    // case's milestones, so each equals startAndFinish.
    processor->getViewController().setView (0);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Cleared per case so each case compares only its own notifications.
        recorder.events.clear();

        const auto file = writeSine (c.name, c.rate, c.channels, c.bitsWritten, 10000);
        analyse (file);

        EXPECT_EQ (recorder.milestones(), startAndFinish);
        EXPECT_FALSE (controller().isTimerRunning());
        EXPECT_FALSE (controller().isAnalysing());

        const auto info = controller().getFileInfo();
        // 1.024 fits a count rounded up to whole blocks of 128 frames plus one more block: 10000
        // frames give 79 + 1 blocks, 10240 / 10000.
        EXPECT_FLOAT_EQ (info.progress.load(), 1.024f);
        EXPECT_EQ (info.sampleRate.load(), (float) c.rate);
        EXPECT_EQ (info.numChannels.load(), c.channels);
        EXPECT_EQ (info.bitsPerSample.load(), c.bitsReported);
        EXPECT_EQ (info.fileName, c.name);
        EXPECT_EQ (info.filePath, file.getFullPathName());
        EXPECT_EQ (info.modificationTime, file.getLastModificationTime().toMilliseconds());
        // Checked against zero too, so an unset time cannot pass by matching another unset value.
        EXPECT_NE (info.modificationTime, 0);

        // Shorter than four seconds: asked once, at the end.
        EXPECT_NE (controller().getResult(), AnalysisResult());
        EXPECT_EQ (controller().getFailure(), FileFailure::none);
    }
}

TEST_F (OfflineAnalysisTest, ProgressIsReportedWhileTheThreadRuns)
{
    // Stalled in opening the file, the thread runs for as long as the test needs.
    const brelt::test::StalledFile stalled (folder.getChildFile ("stalled.wav"));
    ASSERT_TRUE (stalled.made);
    controller().analyseFile (stalled.file.getFullPathName());

    // A progress report as the last event shows the timer has ticked at least once while the
    // stalled thread is still running.
    ASSERT_TRUE (brelt::test::pumpMessagesUntil ([this] { return ! recorder.events.empty() && recorder.events.back() == "progressChanged"; }, 10000));
    EXPECT_TRUE (controller().isTimerRunning());
    // The interval matches firstTickMilliseconds.
    EXPECT_EQ (controller().getTimerInterval(), 50);

    const auto progress = controller().getFileInfo().progress.load();
    EXPECT_GE (progress, 0.0f);
    // Below 1 because nothing of the stalled file has been read yet.
    EXPECT_LT (progress, 1.0f);
    // No "analysisFinished": the thread is still stalled when the test ends.
    EXPECT_EQ (recorder.milestones(), (std::vector<std::string> { "viewChanged", "analysisStarted" }));
}

TEST_F (OfflineAnalysisTest, TenSecondsInCMajorGiveCMajor)
{
    analyse (writeCadence ("cadence.wav", 10.0, 440.0));

    const auto result = controller().getResult();
    EXPECT_EQ (result.fullProfileKeys[0].key, tavrel::MusicTheory::parseKeyText ("C:maj"));
    // A positive score shows the key was really found, not left at its default.
    EXPECT_GT (result.fullProfileKeys[0].score, 0.0f);
    EXPECT_NEAR (result.tuningFrequency, 440.0f, 3.0f);
}

TEST_F (OfflineAnalysisTest, ShortFilesAndTheEndOfAFileCount)
{
    // Shorter than one query interval: the query after the last block gives the key.
    analyse (writeCadence ("short.wav", 3.9, 440.0));

    EXPECT_EQ (controller().getResult().fullProfileKeys[0].key, tavrel::MusicTheory::parseKeyText ("C:maj"));
    EXPECT_NEAR (controller().getResult().tuningFrequency, 440.0f, 3.0f);
    // The last milestone shows the analysis ran through to its normal end.
    EXPECT_EQ (recorder.milestones().back(), "fileInfoChanged");

    // Ten seconds of silence, then 3.5 s of music: without the last query only the first
    // query (just over 4 s, all silence) and the second (just over 8 s) would count, and the
    // music would never be heard.
    const auto rate = 44100.0;
    // 441000 silent frames of 595350; the lambda shifts the cadence so that it starts at its own
    // frame 0 where the silence ends.
    const auto silent = (juce::int64) (10.0 * rate), total = (juce::int64) (13.5 * rate);
    const auto cadence = brelt::test::cMajorCadence (rate, total - silent, 440.0);
    const auto file = folder.getChildFile ("late.wav");
    ASSERT_TRUE (brelt::test::writeAudioFile (file, rate, 2, 16, total, [&] (int channel, juce::int64 frame)
                                              { return frame < silent ? 0.0f : cadence (channel, frame - silent); }));
    analyse (file);

    EXPECT_EQ (controller().getResult().fullProfileKeys[0].key, tavrel::MusicTheory::parseKeyText ("C:maj"));
}

TEST_F (OfflineAnalysisTest, SilenceGivesNoKeyAtAnyLength)
{
    // The engine scores every minor key alike after silence; shown, that would read as a weak
    // C minor at 440 Hz.
    for (const auto seconds : { 1.0, 10.0 })
    {
        SCOPED_TRACE (seconds);
        const auto rate = 44100.0;
        // Both lengths are written under the same name; the second overwrites the first.
        analyse (write ("silent.wav", rate, 2, 16, (juce::int64) (seconds * rate), [] (int, juce::int64) { return 0.0f; }));

        EXPECT_EQ (controller().getFailure(), FileFailure::none);
        // Equal to a default result: no key, instead of the engine's tie among the minor keys.
        EXPECT_EQ (controller().getResult(), AnalysisResult());
        // The file info is still filled in, so silence is told apart from a failure.
        EXPECT_EQ (controller().getFileInfo().numChannels.load(), 2);
    }
}

TEST_F (OfflineAnalysisTest, AnalysingFromTheRealtimePageShowsTheFilePageFirst)
{
    auto& views = processor->getViewController();
    // Documents the fixture's start on the real-time page, which the rest of the test depends on.
    ASSERT_EQ (views.getView(), 1);

    analyse (writeSine ("song.wav", 44100.0, 2, 16, 10000));

    EXPECT_EQ (views.getView(), 0);
    // The remembered main view moves along too, not only the showing one.
    EXPECT_EQ (views.getLastMainView(), 0);
    EXPECT_EQ (recorder.milestones(), (std::vector<std::string> { "viewChanged", "analysisStarted", "analysisFinished",
                                                                  "resultChanged", "fileInfoChanged" }));

    // Already on the file page: no page change.
    recorder.events.clear();
    // Same name and content again; only the missing page change is of interest here.
    analyse (writeSine ("song.wav", 44100.0, 2, 16, 10000));
    EXPECT_EQ (recorder.milestones(), startAndFinish);
}

TEST_F (OfflineAnalysisTest, FinishedAnalysisTunesTheSynthOnlyOnTheFilePage)
{
    // Tuned off 440 so that the detected tuning can be told from the synth's default.
    const auto file = writeCadence ("tuned.wav", 8.5, 446.0);

    // File page showing: applied when the analysis finishes.
    analyse (file);
    // The tuning found on the file page is kept to compare against the synth below.
    const auto detected = controller().getResult().tuningFrequency;
    ASSERT_GT (detected, 0.0f);
    ASSERT_NE (detected, 440.0f);
    EXPECT_FLOAT_EQ (synthTuning(), detected);

    // Real-time page showing when it finishes: left alone until the file page shows again.
    processor->getSynth()->getTuningParameter() = 440.0f;
    controller().analyseFile (file.getFullPathName());
    // Switched away right after the start, so the analysis of 8.5 s finishes while the real-time
    // page shows.
    processor->getViewController().setView (1);
    ASSERT_TRUE (brelt::test::pumpMessagesUntil ([this] { return ! controller().isAnalysing(); }, 120000));
    EXPECT_EQ (synthTuning(), 440.0f);

    processor->getViewController().setView (0);
    // Showing the file page again applies the tuning that was held back.
    EXPECT_FLOAT_EQ (synthTuning(), detected);

    // The option off: never applied.
    processor->getSettings().setMatchTuningFrequency (false);
    // Turning the option off puts the synth back to 440 at once, as this expectation shows, before
    // any new analysis runs.
    EXPECT_EQ (synthTuning(), 440.0f);
    analyse (file);
    EXPECT_EQ (synthTuning(), 440.0f);
    // Turned back on so that the setting is left as the test found it.
    processor->getSettings().setMatchTuningFrequency (true);
}

TEST_F (OfflineAnalysisTest, UnreadableFileFinishesWithNoResultAndNoStaleProperties)
{
    const auto good = writeCadence ("good.wav", 8.5, 440.0);
    juce::MemoryBlock goodBytes;
    ASSERT_TRUE (good.loadFileAsData (goodBytes));

    // A fixed seed gives the same noise on every run.
    juce::Random random (11);
    juce::MemoryBlock noise (8192);
    for (size_t i = 0; i < noise.getSize(); ++i)
        noise[i] = (char) random.nextInt (256);

    struct Case
    {
        const char* name;
        std::function<void (const juce::File&)> make;
        FileFailure failure;
    };

    // Each case makes the file in its own way and names the failure the controller must report;
    // "missing.ogg" makes nothing at all, and "song.mp9" holds a good WAV, so its name alone leads
    // to unsupportedFormat.
    const Case cases[] {
        { "empty.wav",      [] (const juce::File& f) { f.create(); }, FileFailure::empty },
        { "truncated.wav",  [&] (const juce::File& f) { f.replaceWithData (goodBytes.getData(), 30); }, FileFailure::damaged },
        { "corrupt.flac",   [&] (const juce::File& f) { f.replaceWithData (noise.getData(), noise.getSize()); }, FileFailure::notAudio },
        { "corrupt.aif",    [&] (const juce::File& f) { f.replaceWithData (noise.getData(), noise.getSize()); }, FileFailure::notAudio },
        { "letter.wav",     [] (const juce::File& f) { f.replaceWithText ("Dear user, this is not audio.\n"); }, FileFailure::notAudio },
        { "song.mp9",       [&] (const juce::File& f) { f.replaceWithData (goodBytes.getData(), goodBytes.getSize()); }, FileFailure::unsupportedFormat },
        { "missing.ogg",    [] (const juce::File&) {}, FileFailure::missing },
        { "folder.wav",     [] (const juce::File& f) { f.createDirectory(); }, FileFailure::folder },
        { "pipe.wav",       [] (const juce::File& f) { brelt::test::makePipe (f); }, FileFailure::notAFile },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // A good analysis first in every round, so that a result and file properties exist which
        // the bad file must clear.
        analyse (good);
        ASSERT_NE (controller().getResult(), AnalysisResult());
        ASSERT_EQ (controller().getFileInfo().sampleRate.load(), 44100.0f);

        const auto bad = folder.getChildFile (c.name);
        c.make (bad);
        recorder.events.clear();
        analyse (bad);

        EXPECT_EQ (recorder.milestones(), startAndFinish);
        EXPECT_EQ (controller().getResult(), AnalysisResult());
        EXPECT_EQ (controller().getFailure(), c.failure);

        const auto info = controller().getFileInfo();
        EXPECT_EQ (info.fileName, c.name);
        EXPECT_EQ (info.sampleRate.load(), 0.0f);
        EXPECT_EQ (info.numChannels.load(), 0);
        EXPECT_EQ (info.bitsPerSample.load(), 0);
        // Progress is reset too, so no bar from the good file stays shown.
        EXPECT_EQ (info.progress.load(), 0.0f);
    }
}

TEST_F (OfflineAnalysisTest, FileCutShortInItsAudioIsAnalysedAsTheShorterFile)
{
    // The header still promises 8.5 s; about 2 s are left, which are analysed.
    const auto whole = writeCadence ("whole.wav", 8.5, 440.0);
    juce::MemoryBlock bytes;
    ASSERT_TRUE (whole.loadFileAsData (bytes));

    const auto cut = folder.getChildFile ("cut.wav");
    // A quarter of the bytes keeps about 93,700 of the 374,850 frames, roughly 2.1 s.
    cut.replaceWithData (bytes.getData(), bytes.getSize() / 4);
    analyse (cut);

    EXPECT_EQ (recorder.milestones(), (std::vector<std::string> { "viewChanged", "analysisStarted", "analysisFinished",
                                                                  "resultChanged", "fileInfoChanged" }));
    EXPECT_NE (controller().getResult(), AnalysisResult());
    EXPECT_EQ (controller().getFailure(), FileFailure::none);

    const auto info = controller().getFileInfo();
    EXPECT_EQ (info.sampleRate.load(), 44100.0f);
    EXPECT_EQ (info.numChannels.load(), 2);
    // Between 1 and 1.01, so progress is measured against the frames actually read, not the length
    // the header gives.
    EXPECT_GT (info.progress.load(), 1.0f);
    EXPECT_LT (info.progress.load(), 1.01f);
}

TEST_F (OfflineAnalysisTest, ManyChannelsAndMonoAnalyseWithoutAssertions)
{
    for (const auto channels : { 1, 6 })
    {
        SCOPED_TRACE (channels);
        analyse (writeSine ("channels.wav", 48000.0, channels, 16, 48000));

        EXPECT_EQ (controller().getFileInfo().numChannels.load(), channels);
        // 48000 frames are exactly 375 blocks of 128; one more block gives 48128 / 48000.
        EXPECT_FLOAT_EQ (controller().getFileInfo().progress.load(), 1.0f + 128.0f / 48000.0f);
    }
}

TEST_F (OfflineAnalysisTest, RateTheEngineRefusesFinishesWithoutResult)
{
    // The engine takes 1,000 Hz and up; the file itself is readable.
    analyse (writeSine ("slow.wav", 800.0, 1, 16, 8000));

    EXPECT_EQ (recorder.milestones().back(), "fileInfoChanged");
    EXPECT_EQ (controller().getResult(), AnalysisResult());
    EXPECT_EQ (controller().getFileInfo().sampleRate.load(), 800.0f);
    // 8000 frames give 63 + 1 blocks of 128, 8192 / 8000 = 1.024, the same as for 10000 frames.
    EXPECT_FLOAT_EQ (controller().getFileInfo().progress.load(), 1.024f);
}

TEST_F (OfflineAnalysisTest, PathWithoutFolderIsItsOwnNameAndReadsAsUnreadable)
{
    // A bare name with no folder, given straight to the controller without a File.
    controller().analyseFile ("song.wav");
    ASSERT_TRUE (brelt::test::pumpMessagesUntil ([this] { return ! controller().isAnalysing(); }, 10000));

    const auto info = controller().getFileInfo();
    EXPECT_EQ (info.fileName, "song.wav");
    EXPECT_EQ (info.filePath, "song.wav");
    // All three times stay 0 for this path.
    EXPECT_EQ (info.creationTime, 0);
    EXPECT_EQ (info.modificationTime, 0);
    EXPECT_EQ (info.accessTime, 0);
    EXPECT_EQ (controller().getResult(), AnalysisResult());
}

TEST_F (OfflineAnalysisTest, NewAnalysisStopsTheRunningOneFirst)
{
    const auto longFile = writeLongFile();
    const auto shortFile = writeSine ("short.wav", 22050.0, 1, 16, 10000);

    controller().analyseFile (longFile.getFullPathName());
    // Half the first tick's interval: the long job is sure to be running when the second analysis
    // starts.
    brelt::test::pumpMessages (firstTickMilliseconds / 2);
    ASSERT_TRUE (controller().isAnalysing());

    recorder.events.clear();
    analyse (shortFile);

    // The first analysis is dropped without a finish of its own, and wrote nothing afterwards.
    EXPECT_EQ (recorder.milestones(), startAndFinish);
    const auto info = controller().getFileInfo();
    EXPECT_EQ (info.fileName, "short.wav");
    EXPECT_EQ (info.sampleRate.load(), 22050.0f);
    EXPECT_EQ (info.numChannels.load(), 1);
    EXPECT_FLOAT_EQ (info.progress.load(), 1.024f);

    // Time for a left-over first job to write; progress staying at 1.024 and the timer stopped
    // show it wrote nothing.
    brelt::test::pumpMessages (200);
    EXPECT_FLOAT_EQ (controller().getFileInfo().progress.load(), 1.024f);
    EXPECT_FALSE (controller().isTimerRunning());
}

TEST_F (OfflineAnalysisTest, ClosingThePluginDuringAnAnalysisStopsItPromptly)
{
    // An engine that takes a millisecond over each block spends seconds on the minute of audio:
    // closed in its first blocks, the analysis must not have gone on to the end.
    auto& log = brelt::test::EngineLog::get();
    log.clear();
    log.slow = true;
    controller().setEngineFactory (brelt::test::standInFactory());

    const auto file = writeLongFile();
    controller().analyseFile (file.getFullPathName());
    // Waits for a first block to reach the engine, so that the close below lands during a running
    // analysis.
    ASSERT_TRUE (brelt::test::waitUntil ([&log] { return log.framesProcessed.load() > 0; }, 30000)) << "no block reached the engine";

    // Removed by hand, because the fixture's destructor skips removal once the processor is null.
    controller().removeListener (&recorder);
    processor->getViewController().removeListener (&recorder);
    // Destroying the processor must stop the analysis; the frame count below shows whether it
    // waited for the end instead.
    processor.reset();

    EXPECT_LT (log.framesProcessed.load(), longFileFrames) << "closing waited for the analysis to end";

    // Nothing of it runs on into the next test, which the log may serve.
    EXPECT_TRUE (OfflineController::waitForLeftJobs (10000));
}
} // namespace
