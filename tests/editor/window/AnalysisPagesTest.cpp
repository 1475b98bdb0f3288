/*
 * Drives the plug-in window's real-time and file analysis pages against a processor built by the
 * plug-in's own entry function. Audio is fed block by block through processBlock, and the
 * real-time poll is fired by calling timerCallback directly. Files are written to a temporary
 * folder and analysed by the offline controller while the message loop is pumped until it
 * finishes. The checks cover what the pages show (key texts, tuning, button states) and how they
 * drive the realtime, offline and view controllers, including the order in which listeners hear of
 * changes.
 */
#include <vector>

#include <gtest/gtest.h>

#include "music_theory/KeyHelpers.h"
#include "plugin/editor/FooterOffline.h"
#include "plugin/processor/AnalysisProcessor.h"
#include "tests/editor/window/EditorTestSupport.h"
#include "tests/processor/offline/AudioFileWriter.h"
#include "tests/processor/offline/StalledFile.h"

using brelt::test::EditorHarness;
using brelt::test::settle;

namespace
{
// Shared by play, cadence, makeResult's callers and every prepareToPlay here, so the processor
// always sees the rate the signals were made at.
constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;

// Parses texts such as "C:maj" into keys, so results are compared as keys and not as display
// strings.
tavrel::MusicTheory::Key key (const char* text)
{
    return tavrel::MusicTheory::parseKeyText (text);
}

/** Plays audio through the processor as the host's audio thread would. */
void play (PluginProcessor& processor, double seconds, const brelt::test::SignalFunction& signal)
{
    // One stereo buffer is reused, and every block overwrites all of its samples, so nothing from
    // an earlier block is heard again.
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    // The loop plays whole blocks, so it rounds up: 4.5 s is 198450 frames, played as 388 blocks
    // or 198656 frames, and the signal is also asked for the indexes past the end.
    const auto frames = (juce::int64) (seconds * sampleRate);

    for (juce::int64 start = 0; start < frames; start += blockSize)
    {
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (channel, i, signal (channel, start + i));

        // The processor is run on the calling thread, so a result is published before play
        // returns.
        processor.processBlock (buffer, midi);
    }
}

const brelt::test::SignalFunction silence = [] (int, juce::int64) { return 0.0f; };

/** A cadence in C major at A = 440 Hz, its four chords spread over the given length. */
brelt::test::SignalFunction cadence (double seconds)
{
    // The length is passed in samples, truncated: 8.0 s gives 352800 samples for the four chords.
    return brelt::test::cMajorCadence (sampleRate, (juce::int64) (seconds * sampleRate), 440.0);
}

// Builds a result with only the tuning and three keys set, weighted 0.5, 0.3 and 0.2, so the first
// key is the best one.
AnalysisResult makeResult (float tuning, const char* best, const char* second, const char* third)
{
    AnalysisResult result;
    result.tuningFrequency = tuning;
    result.fullProfileKeys = { KeyEstimate { key (best), 0.5f }, KeyEstimate { key (second), 0.3f }, KeyEstimate { key (third), 0.2f } };
    return result;
}

/** Records the controller's selection each time it tells of a change. */
struct SelectionRecorder : RealtimeController::Listener
{
    // Registers on construction and unregisters on destruction, so a recorder must go before its
    // controller does.
    explicit SelectionRecorder (RealtimeController& c) : controller (c)    { controller.addListener (this); }
    ~SelectionRecorder()                                                    { controller.removeListener (this); }

    void selectedKeyChanged() override
    {
        // The controller is read at the moment of each notification, so every pair shows the state
        // between steps, which lets the selection test check that the index changes before the
        // key.
        selections.push_back ({ controller.getSelectedIndex(), controller.getSelectedKey().getName() });
    }

    void resultChanged() override       { ++results; }
    void spellingChanged() override     { ++spellings; }

    RealtimeController& controller;
    std::vector<std::pair<int, std::string>> selections;
    int results = 0;
    int spellings = 0;
};

// Each test gets its own harness and temporary folder; SetUp stops the processor's timer and
// prepares it at the shared rate and block size.
class AnalysisPages : public ::testing::Test
{
protected:
    void SetUp() override
    {
        harness.getProcessor().stopTimer();
        harness.getProcessor().prepareToPlay (sampleRate, blockSize);
    }

    PluginEditor& editor()          { return harness.getEditor(); }
    MainContentRealTime& live()     { return harness.getEditor().getRealtimePage(); }
    MainContentOffline& file()      { return harness.getEditor().getFilePage(); }

    EditorHarness harness;
    brelt::test::TemporaryFolder folder;
};
} // namespace

//==============================================================================
TEST_F (AnalysisPages, ThePollShowsAStrongNewResultAndDropsWeakAndEqualOnes)
{
    harness.openAndSettle();
    SelectionRecorder recorder (harness.realtime());

    // Polling runs from the start, analysis or not.
    EXPECT_TRUE (live().isPolling());
    // Before any result the tuning display shows its analysing state.
    EXPECT_TRUE (live().getTuningDisplay().isAnalysing());

    // Silence gives a result too weak to show.
    play (harness.getProcessor(), 4.5, silence);
    // The poll is fired by hand with its timer id, so the test decides when the page reads the
    // processor.
    live().timerCallback (MainContentRealTime::pollTimerId);
    // The result from silence is dropped: no resultChanged, and all three key buttons stay at
    // "---".
    EXPECT_EQ (recorder.results, 0);
    EXPECT_EQ (EditorHarness::getKeyTexts (live()), juce::StringArray ({ "---", "---", "---" }));

    play (harness.getProcessor(), 8.0, cadence (8.0));
    // The published result is taken as is, so the page can be compared with exactly what the
    // processor holds.
    const auto published = harness.getProcessor().getAnalysisProcessor()->getResult();
    ASSERT_EQ (published.fullProfileKeys[0].key, key ("C:maj"));

    live().timerCallback (MainContentRealTime::pollTimerId);
    EXPECT_EQ (recorder.results, 1);
    EXPECT_EQ (live().getShownResult(), published);
    EXPECT_EQ (EditorHarness::getKeyTexts (live())[0], "C:maj");
    EXPECT_FALSE (live().getTuningDisplay().isAnalysing());
    // The cadence is tuned to 440 Hz; the shown tuning may be off by up to 3 Hz.
    EXPECT_NEAR (live().getTuningDisplay().getTuningFrequency(), 440.0f, 3.0f);

    // The key shown first is the selected one.
    EXPECT_EQ (harness.realtime().getSelectedKey(), key ("C:maj"));

    // The same result again changes nothing.
    live().timerCallback (MainContentRealTime::pollTimerId);
    // A poll that finds a result equal to the shown one sends no resultChanged.
    EXPECT_EQ (recorder.results, 1);
}

TEST_F (AnalysisPages, StartStopFollowsTheControllerAndDrivesThePolling)
{
    harness.openAndSettle();
    auto& button = live().getStartStopButton();
    EXPECT_TRUE (button.getToggleState());

    // The click goes through the controller; settle lets its posted notification reach the button
    // and the page before the checks.
    button.triggerClick();
    settle();
    EXPECT_FALSE (harness.realtime().isAnalysing());
    EXPECT_FALSE (button.getToggleState());
    EXPECT_FALSE (live().isPolling());
    // Stopping leaves the tuning display in its analysing state, as no tuning has been shown yet.
    EXPECT_TRUE (live().getTuningDisplay().isAnalysing()) << "no tuning shown yet";

    button.triggerClick();
    settle();
    EXPECT_TRUE (harness.realtime().isAnalysing());
    EXPECT_TRUE (button.getToggleState());
    EXPECT_TRUE (live().isPolling());
}

TEST_F (AnalysisPages, TheRealtimePageAsksForTheResultAtOnceWhenShownAndRightAfterStart)
{
    // Music analysed before the window opens: the window shows its key before any poll is due.
    play (harness.getProcessor(), 8.0, cadence (8.0));
    // The window is opened without running the message loop, so a key shown here can only come
    // from a request made while the page was built.
    harness.open();
    EXPECT_EQ (EditorHarness::getKeyTexts (live())[0], "C:maj");
    EXPECT_FALSE (live().getTuningDisplay().isAnalysing());

    // Puts a different result straight into the controller, so a later "C:maj" proves that the
    // page read the processor again.
    const auto showOther = [this]
    {
        harness.realtime().setResult (makeResult (442.0f, "A:min", "C:maj", "E:min"));
        ASSERT_EQ (EditorHarness::getKeyTexts (live())[0], "A:min");
    };

    // Shown again after another page.
    harness.views().setView (ViewController::filePage);
    showOther();
    // Returning to the real-time page while it is analysing asks the processor again, replacing
    // A:min with C:maj.
    harness.views().setView (ViewController::realtimePage);
    EXPECT_EQ (EditorHarness::getKeyTexts (live())[0], "C:maj");

    // Started again after a stop; a stopped analysis is not asked.
    live().getStartStopButton().triggerClick();
    settle();
    ASSERT_FALSE (harness.realtime().isAnalysing());
    showOther();
    harness.views().setView (ViewController::filePage);
    harness.views().setView (ViewController::realtimePage);
    // While stopped, showing the page again does not ask the processor, so A:min stays.
    EXPECT_EQ (EditorHarness::getKeyTexts (live())[0], "A:min");

    live().getStartStopButton().triggerClick();
    settle();
    ASSERT_TRUE (harness.realtime().isAnalysing());
    // Starting again asks at once: C:maj is back with no poll fired.
    EXPECT_EQ (EditorHarness::getKeyTexts (live())[0], "C:maj");
    EXPECT_TRUE (live().isPolling());
}

TEST_F (AnalysisPages, ResetClearsTheResultForGoodAndEndsTheTuningDisplayByTheAnalysingState)
{
    struct Case
    {
        bool analysingAtReset;
        bool showsAnalysing;
    };

    // Running: stopping it shows "ANALYSING" for the cleared tuning. Stopped: "0.0" stays.
    for (const auto c : { Case { true, true }, Case { false, false } })
    {
        SCOPED_TRACE (c.analysingAtReset ? "running" : "stopped");
        // A fresh harness for each case, prepared as in SetUp, so the reset in the first case
        // cannot reach the second.
        EditorHarness local;
        local.getProcessor().stopTimer();
        local.getProcessor().prepareToPlay (sampleRate, blockSize);
        auto& page = local.openAndSettle().getRealtimePage();

        local.realtime().setResult (makeResult (442.0f, "A:min", "C:maj", "E:min"));
        ASSERT_EQ (EditorHarness::getKeyTexts (page)[0], "A:min");
        local.realtime().setAnalysing (c.analysingAtReset);

        page.getResetButton().triggerClick();
        settle();

        // Either way, reset leaves the analysis stopped, the poll off and the tuning at 0.
        EXPECT_FALSE (local.realtime().isAnalysing());
        EXPECT_FALSE (page.getStartStopButton().getToggleState());
        EXPECT_FALSE (page.isPolling());
        EXPECT_EQ (EditorHarness::getKeyTexts (page), juce::StringArray ({ "---", "---", "---" }));
        EXPECT_EQ (page.getTuningDisplay().isAnalysing(), c.showsAnalysing);
        EXPECT_EQ (page.getTuningDisplay().getTuningFrequency(), 0.0f);

        // A window opened after the reset shows nothing from before it.
        local.close();
        auto& reopened = local.openAndSettle().getRealtimePage();
        // The cleared result is kept by the controller: a new window shows "---" and no key is
        // selected.
        EXPECT_EQ (EditorHarness::getKeyTexts (reopened), juce::StringArray ({ "---", "---", "---" }));
        EXPECT_EQ (local.realtime().getSelectedKey(), tavrel::MusicTheory::noKey());
    }
}

TEST_F (AnalysisPages, SelectingAKeyChangesTheControllerOnceAndOpeningAWindowChangesNothing)
{
    harness.openAndSettle();
    harness.realtime().setResult (makeResult (440.0f, "C:maj", "A:min", "G:maj"));
    ASSERT_EQ (harness.realtime().getSelectedKey(), key ("C:maj"));

    // The recorder is added after setResult, so only the click's notifications are recorded.
    SelectionRecorder recorder (harness.realtime());
    live().getDetectedKeys().getKeyButton (1).triggerClick();
    settle();

    EXPECT_EQ (harness.realtime().getSelectedIndex(), 1);
    EXPECT_EQ (harness.realtime().getSelectedKey(), key ("A:min"));
    // The index first, then the key: the key goes from C major to A minor and nowhere else.
    EXPECT_EQ (recorder.selections, (std::vector<std::pair<int, std::string>> { { 1, "C:maj" }, { 1, "A:min" } }));
    // The page's own key buttons follow the controller's selection.
    EXPECT_EQ (live().getDetectedKeys().getSelectedIndex(), 1);

    // The arc of the third key selects it the same way.
    recorder.selections.clear();
    // Called without settle, so both notifications are expected to arrive before it returns.
    live().getDetectedKeys().getProbabilityCircle().onSegmentClicked (2);
    EXPECT_EQ (recorder.selections, (std::vector<std::pair<int, std::string>> { { 2, "A:min" }, { 2, "G:maj" } }));

    recorder.selections.clear();
    harness.close();
    harness.openAndSettle();
    // Opening a window reads the selection without writing it: no notification, and the third key
    // stays selected.
    EXPECT_TRUE (recorder.selections.empty());
    EXPECT_EQ (live().getDetectedKeys().getSelectedIndex(), 2);
    EXPECT_EQ (harness.realtime().getSelectedKey(), key ("G:maj"));
}

TEST_F (AnalysisPages, TheSpellingButtonsRespellTheKeysAndShowTheSpelling)
{
    harness.openAndSettle();
    harness.realtime().setResult (makeResult (440.0f, "Db:maj", "Bb:min", "Ab:maj"));
    SelectionRecorder recorder (harness.realtime());

    EXPECT_TRUE (live().getSharpButton().getToggleState());
    EXPECT_FALSE (live().getFlatButton().getToggleState());
    // The default spelling is sharps: the flat keys of the result are shown as C#, A# and G#.
    EXPECT_EQ (EditorHarness::getKeyTexts (live()), juce::StringArray ({ "C#:maj", "A#:min", "G#:maj" }));

    live().getSharpButton().triggerClick();
    settle();
    // Clicking the spelling already in use sends no spellingChanged.
    EXPECT_EQ (recorder.spellings, 0);

    live().getFlatButton().triggerClick();
    settle();
    EXPECT_EQ (recorder.spellings, 1);
    EXPECT_EQ (harness.realtime().getSpelling(), (int) tavrel::MusicTheory::preferFlats);
    EXPECT_FALSE (live().getSharpButton().getToggleState());
    EXPECT_TRUE (live().getFlatButton().getToggleState());
    // Only the spelling changes; the same keys are now shown with flats.
    EXPECT_EQ (EditorHarness::getKeyTexts (live()), juce::StringArray ({ "Db:maj", "Bb:min", "Ab:maj" }));

    // The file page keeps its own spelling.
    EXPECT_TRUE (file().getSharpButton().getToggleState());
}

//==============================================================================
TEST_F (AnalysisPages, DropsAreAcceptedByTheExtensionOfTheFirstFile)
{
    harness.openAndSettle();

    struct Case
    {
        juce::StringArray files;
        bool accepted;
    };

    // Only the first file counts, and its extension is compared regardless of letter case. A name
    // that is only ".wav" is accepted, a ".wav" in a folder name is not, and an empty list is
    // refused.
    const Case cases[] = {
        { { "/music/song.wav" }, true },
        { { "/music/song.bwf" }, true },
        { { "/music/song.aiff" }, true },
        { { "/music/song.aif" }, true },
        { { "/music/song.flac" }, true },
        { { "/music/song.ogg" }, true },
        { { "/music/SONG.WAV" }, true },
        { { "/music/Song.Flac" }, true },
        { { "/music/song.mp3" }, false },
        { { "/music/notes.txt" }, false },
        { { "/music.wav/song" }, false },
        { { "/music/song" }, false },
        { { "/music/.wav" }, true },
        { { "/music/song." }, false },
        { { "/music/notes.txt", "/music/song.wav" }, false },
        { { "/music/song.wav", "/music/notes.txt" }, true },
        { {}, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.files.joinIntoString (", "));
        // Both pages use the same rule for drops.
        EXPECT_EQ (live().isInterestedInFileDrag (c.files), c.accepted);
        EXPECT_EQ (file().isInterestedInFileDrag (c.files), c.accepted);
    }
}

TEST_F (AnalysisPages, AFileDroppedOnTheRealtimePageIsAnalysedOnTheFilePageWithoutTouchingTheRecentFolder)
{
    auto& window = harness.openAndSettle();
    // Taken before the drop, to show that a dropped file leaves the recent folder as it was.
    const auto recent = harness.getProcessor().getSettings().getRecentDirectory();

    const auto song = folder.getChildFile ("song.wav");
    // Two channels, 16 bits, six seconds of the cadence.
    ASSERT_TRUE (brelt::test::writeAudioFile (song, sampleRate, 2, 16, (juce::int64) (6.0 * sampleRate), cadence (6.0)));

    // Only the first path is written; the analysis still starts on it and the file info names it
    // alone.
    live().filesDropped ({ song.getFullPathName(), folder.getChildFile ("other.wav").getFullPathName(),
                           folder.getChildFile ("third.wav").getFullPathName() }, 10, 10);

    EXPECT_EQ (harness.views().getView(), (int) ViewController::filePage);
    EXPECT_TRUE (window.getFilePage().isVisible());
    EXPECT_TRUE (harness.offline().isAnalysing());
    EXPECT_EQ (harness.offline().getFileInfo().filePath, song.getFullPathName());
    EXPECT_TRUE (file().getTuningDisplay().isAnalysing());

    // Waits, while pumping messages, for the analysis thread to end, with 30000 as the limit.
    ASSERT_TRUE (brelt::test::pumpMessagesUntil ([this] { return ! harness.offline().isAnalysing(); }, 30000));
    EXPECT_EQ (EditorHarness::getKeyTexts (file())[0], "C:maj");
    EXPECT_FALSE (file().getOpenButton().getToggleState());
    // A finished analysis turns the open button off with its progress at 1.
    EXPECT_EQ (file().getOpenButton().getProgress(), 1.0f);
    // The footer names the analysed file.
    EXPECT_EQ (file().getFooter().getKeyboardButton().getButtonText(), "song.wav");
    EXPECT_EQ (harness.getProcessor().getSettings().getRecentDirectory(), recent);
}

TEST_F (AnalysisPages, TheOpenButtonShowsTheFileInWorkFromTheDialogToTheResult)
{
    harness.openAndSettle();
    harness.views().setView (ViewController::filePage);
    auto& button = file().getOpenButton();

    // The dialog's patterns come from the processor's format manager, in this order.
    EXPECT_EQ (MainContentOffline::getFilePatterns (harness.getProcessor().getAudioFormatManager()),
               "*.wav;*.bwf;*.aiff;*.aif;*.flac;*.ogg");
    EXPECT_STREQ (MainContentOffline::dialogTitle, "Please select an audio file...");

    // A cancelled dialog starts nothing and turns the button off.
    button.setToggleState (true, juce::dontSendNotification);
    // An empty file stands for a cancelled dialog: the button turns off and no analysis starts.
    file().fileChosen ({});
    EXPECT_FALSE (button.getToggleState());
    EXPECT_FALSE (harness.offline().isAnalysing());

    // Stalled in opening the file, the analysis is in work for as long as the test needs.
    brelt::test::StalledFile stalled (folder.getChildFile ("stalled.wav"));
    ASSERT_TRUE (stalled.made);

    button.setToggleState (true, juce::dontSendNotification);
    file().fileChosen (stalled.file);
    // Unlike a drop, a file chosen in the dialog makes its folder the recent one.
    EXPECT_EQ (harness.getProcessor().getSettings().getRecentDirectory(), folder.getFolder());
    EXPECT_TRUE (harness.offline().isAnalysing());
    // The keys are cleared as soon as a new analysis starts.
    EXPECT_EQ (EditorHarness::getKeyTexts (file()), juce::StringArray ({ "---", "---", "---" }));

    // While the thread runs the button stays on and shows the progress below 1.
    ASSERT_TRUE (brelt::test::pumpMessagesUntil ([&] { return button.getProgress() < 1.0f; }, 10000));
    EXPECT_TRUE (harness.offline().isAnalysing());
    EXPECT_TRUE (button.getToggleState());

    // Let through, it reads as an empty file; a file of music then ends with its result.
    stalled.release();
    ASSERT_TRUE (brelt::test::pumpMessagesUntil ([this] { return ! harness.offline().isAnalysing(); }, 30000));
    EXPECT_FALSE (button.getToggleState());
    EXPECT_EQ (button.getProgress(), 1.0f);

    const auto song = folder.getChildFile ("chosen.wav");
    // Mono this time, so the file page's key comes from a one-channel file.
    ASSERT_TRUE (brelt::test::writeAudioFile (song, sampleRate, 1, 16, (juce::int64) (6.0 * sampleRate), cadence (6.0)));

    button.setToggleState (true, juce::dontSendNotification);
    file().fileChosen (song);
    ASSERT_TRUE (brelt::test::pumpMessagesUntil ([this] { return ! harness.offline().isAnalysing(); }, 30000));

    EXPECT_FALSE (button.getToggleState());
    EXPECT_EQ (button.getProgress(), 1.0f);
    EXPECT_EQ (EditorHarness::getKeyTexts (file())[0], "C:maj");
    EXPECT_FALSE (file().getTuningDisplay().isAnalysing());
    EXPECT_NEAR (file().getTuningDisplay().getTuningFrequency(), 440.0f, 3.0f);
}

TEST_F (AnalysisPages, AFilePageBuiltDuringAnAnalysisShowsItInWork)
{
    harness.openAndSettle();
    const auto first = folder.getChildFile ("first.wav");
    const auto second = folder.getChildFile ("second.wav");
    ASSERT_TRUE (brelt::test::writeAudioFile (first, sampleRate, 1, 16, (juce::int64) (5.0 * sampleRate), cadence (5.0)));
    // The second file is twenty seconds long, so its analysis lasts past the checks made right
    // after the window opens.
    ASSERT_TRUE (brelt::test::writeAudioFile (second, sampleRate, 2, 16, (juce::int64) (20.0 * sampleRate), cadence (20.0)));

    harness.offline().analyseFile (first.getFullPathName());
    ASSERT_TRUE (brelt::test::pumpMessagesUntil ([this] { return ! harness.offline().isAnalysing(); }, 30000));
    ASSERT_EQ (EditorHarness::getKeyTexts (file())[0], "C:maj");

    // The next analysis starts while no window is open.
    harness.close();
    harness.offline().analyseFile (second.getFullPathName());
    auto& page = harness.open().getFilePage();

    EXPECT_TRUE (page.getOpenButton().getToggleState());
    EXPECT_EQ (EditorHarness::getKeyTexts (page), juce::StringArray ({ "---", "---", "---" }));
    EXPECT_TRUE (page.getTuningDisplay().isAnalysing());

    ASSERT_TRUE (brelt::test::pumpMessagesUntil ([this] { return ! harness.offline().isAnalysing(); }, 30000));
    EXPECT_FALSE (page.getOpenButton().getToggleState());
    EXPECT_EQ (EditorHarness::getKeyTexts (page)[0], "C:maj");
}
