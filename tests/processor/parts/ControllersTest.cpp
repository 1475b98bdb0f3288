/*
 * Checks that the processor's view and real-time controllers notify only on real changes, drop
 * weak or repeated analysis results, drive the synth's tuning and publish audio snapshots. Each
 * test gets a fresh PluginProcessor with its timer stopped. Recorders on the view and real-time
 * controllers append one event name per callback, in call order. Tests assert on those logs after
 * calling setters. Within a test the steps build on each other's state, so reordering them changes
 * what later expectations see.
 */
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "music_theory/KeyHelpers.h"
#include "plugin/processor/AnalysisProcessor.h"
#include "plugin/processor/PluginProcessor.h"
#include "plugin/processor/Synth.h"
#include "tests/processor/parts/ScopedConfigHome.h"

using tavrel::MusicTheory::parseKeyText;

namespace
{
// Builds a result with three key estimates scored s1, s2 and s3, and copies the same list into the
// scale profile so both profiles agree; SetResultDropsEqualAndWeakResults reads the scores' sum,
// e.g. 0.2 + 0.05 + 0.01 = 0.26, as the strength.
AnalysisResult makeResult (float tuning, float s1, float s2, float s3)
{
    AnalysisResult r;
    r.tuningFrequency = tuning;
    r.fullProfileKeys = { KeyEstimate { parseKeyText ("C:maj"), s1 }, KeyEstimate { parseKeyText ("A:min"), s2 },
                          KeyEstimate { parseKeyText ("G:maj"), s3 } };
    r.scaleProfileKeys = r.fullProfileKeys;
    return r;
}

// Logs view and zoom callbacks by name so a test can compare the whole sequence, not just a count.
struct ViewRecorder : ViewController::Listener
{
    void viewChanged() override           { events.push_back ("view"); }
    void zoomFactorChanged() override     { events.push_back ("zoom"); }
    std::vector<std::string> events;
};

// One name per RealtimeController callback; the names match the event strings used in the setter
// table below.
struct RealtimeRecorder : RealtimeController::Listener
{
    void selectedKeyChanged() override    { events.push_back ("selectedKey"); }
    void keyboardShownChanged() override  { events.push_back ("keyboardShown"); }
    void gainChanged() override           { events.push_back ("gain"); }
    void resultChanged() override         { events.push_back ("result"); }
    void chordsChanged() override         { events.push_back ("chords"); }
    void foldKeysChanged() override       { events.push_back ("foldKeys"); }
    void analysingChanged() override      { events.push_back ("analysing"); }
    void analysisReset() override         { events.push_back ("reset"); }
    void spellingChanged() override       { events.push_back ("spelling"); }
    std::vector<std::string> events;
};

class ControllersTest : public ::testing::Test
{
protected:
    // The timer is stopped before the recorders are added, so its callbacks don't run during the
    // test.
    void SetUp() override
    {
        processor = std::make_unique<PluginProcessor>();
        processor->stopTimer();
        processor->getViewController().addListener (&viewRecorder);
        realtime().addListener (&recorder);
    }

    // Listeners are removed and the processor destroyed here, before the recorder members are
    // destroyed, so the processor never keeps a pointer to a recorder that is gone.
    void TearDown() override
    {
        realtime().removeListener (&recorder);
        processor->getViewController().removeListener (&viewRecorder);
        processor.reset();
    }

    RealtimeController& realtime()    { return processor->getRealtimeController(); }
    ViewController& views()           { return processor->getViewController(); }
    float synthTuning()               { return processor->getSynth()->getTuningParameter().get(); }

    // Declared before processor, so the temporary settings folder exists before the processor is
    // built and is restored only after it is destroyed.
    brelt::test::ScopedConfigHome configHome;
    std::unique_ptr<PluginProcessor> processor;
    ViewRecorder viewRecorder;
    RealtimeRecorder recorder;
};
} // namespace

TEST_F (ControllersTest, TheViewControllerNotifiesPageChangesOnlyAndZoomAlways)
{
    EXPECT_EQ (views().getView(), 1);
    EXPECT_EQ (views().getLastMainView(), 1);

    // View 1 is already current, so no event is expected.
    views().setView (1);
    EXPECT_TRUE (viewRecorder.events.empty());

    // Only views 0 and 1 become the last main view; 2 and 3 change the view and notify but leave
    // it as it was.
    views().setView (2);
    EXPECT_EQ (views().getLastMainView(), 1);
    views().setView (0);
    EXPECT_EQ (views().getLastMainView(), 0);
    views().setView (3);
    EXPECT_EQ (views().getLastMainView(), 0);
    EXPECT_EQ (viewRecorder.events, (std::vector<std::string> { "view", "view", "view" }));

    viewRecorder.events.clear();
    EXPECT_EQ (views().getZoomFactor(), 1.0f);
    // Zoom notifies even when the factor is unchanged, so 1.0 then 1.25 yields two events; the new
    // factor is also written to the settings.
    views().setZoomFactor (1.0f);
    views().setZoomFactor (1.25f);
    EXPECT_EQ (viewRecorder.events, (std::vector<std::string> { "zoom", "zoom" }));
    EXPECT_EQ (processor->getSettings().getZoomFactor(), 1.25f);
}

TEST_F (ControllersTest, NullListenersAreIgnoredWhenAddedAndWhenRemoved)
{
    struct SettingsRecorder : Settings::Listener
    {
        void settingsChanged() override     { ++calls; }
        int calls = 0;
    } settingsRecorder;

    auto& settings = processor->getSettings();
    settings.addListener (&settingsRecorder);

    // The framework asserts on a null listener; the subjects must not pass one on.
    views().addListener (nullptr);
    views().removeListener (nullptr);
    realtime().addListener (nullptr);
    realtime().removeListener (nullptr);
    settings.addListener (nullptr);
    settings.removeListener (nullptr);

    // Each subject must still reach its real listener exactly once after the null add and remove.
    views().setView (2);
    realtime().setChords (true);
    settings.setMatchTuningFrequency (true);
    EXPECT_EQ (viewRecorder.events, (std::vector<std::string> { "view" }));
    EXPECT_EQ (recorder.events, (std::vector<std::string> { "chords" }));
    EXPECT_EQ (settingsRecorder.calls, 1);

    settings.removeListener (&settingsRecorder);
}

TEST_F (ControllersTest, RealtimeSettersNotifyOnlyOnAChange)
{
    EXPECT_EQ (realtime().getSelectedIndex(), 0);
    EXPECT_EQ (realtime().getSelectedKey(), tavrel::MusicTheory::noKey());
    EXPECT_EQ (realtime().getGain(), 0.5f);
    EXPECT_FALSE (realtime().getChords());
    EXPECT_FALSE (realtime().getFoldKeys());
    EXPECT_FALSE (realtime().getKeyboardShown());
    EXPECT_TRUE (realtime().isAnalysing());
    EXPECT_EQ (realtime().getSpelling(), 1);
    EXPECT_EQ (realtime().getResult(), AnalysisResult());

    struct Case
    {
        const char* event;
        std::function<void (RealtimeController&)> setSame, setNew;
        std::function<bool (RealtimeController&)> holdsNew;
    };

    // Each row holds the default value (checked above), a different value and a check for it. The
    // two selectedKey rows show that setting the index to 2 leaves the selected key at noKey,
    // since the second row's same-value step expects no event.
    const Case cases[] = {
        { "selectedKey", [] (auto& c) { c.setSelectedIndex (0); }, [] (auto& c) { c.setSelectedIndex (2); },
          [] (auto& c) { return c.getSelectedIndex() == 2; } },
        { "selectedKey", [] (auto& c) { c.setSelectedKey (tavrel::MusicTheory::noKey()); },
          [] (auto& c) { c.setSelectedKey (parseKeyText ("Db:min")); },
          [] (auto& c) { return c.getSelectedKey() == parseKeyText ("Db:min"); } },
        { "keyboardShown", [] (auto& c) { c.setKeyboardShown (false); }, [] (auto& c) { c.setKeyboardShown (true); },
          [] (auto& c) { return c.getKeyboardShown(); } },
        { "gain", [] (auto& c) { c.setGain (0.5f); }, [] (auto& c) { c.setGain (0.75f); },
          [] (auto& c) { return c.getGain() == 0.75f; } },
        { "chords", [] (auto& c) { c.setChords (false); }, [] (auto& c) { c.setChords (true); },
          [] (auto& c) { return c.getChords(); } },
        { "foldKeys", [] (auto& c) { c.setFoldKeys (false); }, [] (auto& c) { c.setFoldKeys (true); },
          [] (auto& c) { return c.getFoldKeys(); } },
        { "spelling", [] (auto& c) { c.setSpelling (1); }, [] (auto& c) { c.setSpelling (0); },
          [] (auto& c) { return c.getSpelling() == 0; } },
        { "analysing", [] (auto& c) { c.setAnalysing (true); }, [] (auto& c) { c.setAnalysing (false); },
          [] (auto& c) { return ! c.isAnalysing(); } },
    };

    // For each setter: the same value gives no event, a new value gives one event of the row's
    // name, and repeating the new value adds nothing, so the log stays at size 1.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.event);
        recorder.events.clear();
        c.setSame (realtime());
        EXPECT_TRUE (recorder.events.empty());
        c.setNew (realtime());
        EXPECT_EQ (recorder.events, (std::vector<std::string> { c.event }));
        EXPECT_TRUE (c.holdsNew (realtime()));
        c.setNew (realtime());
        EXPECT_EQ (recorder.events.size(), 1u);
    }

    // The loop's last row left analysing false, and the analysis node follows the controller both
    // ways.
    EXPECT_FALSE (processor->getAnalysisProcessor()->isAnalysing());
    realtime().setAnalysing (true);
    EXPECT_TRUE (processor->getAnalysisProcessor()->isAnalysing());
}

TEST_F (ControllersTest, SetResultDropsEqualAndWeakResults)
{
    struct Case
    {
        const char* name;
        AnalysisResult result;
        bool stored;
    };

    // The rows run in order against one controller. The boundary lies between a sum of 0.25, or
    // three twelfths, which is dropped, and 0.26, which is kept. The repeat of row three is
    // dropped as equal to the stored result, not as weak.
    const Case cases[] = {
        { "0.1 + 0.1 + 0.05 is weak", makeResult (441.0f, 0.1f, 0.1f, 0.05f), false },
        { "three twelfths is weak", makeResult (440.0f, 1.0f / 12.0f, 1.0f / 12.0f, 1.0f / 12.0f), false },
        { "0.26 is strong", makeResult (442.0f, 0.2f, 0.05f, 0.01f), true },
        { "the same again", makeResult (442.0f, 0.2f, 0.05f, 0.01f), false },
        { "a stronger one", makeResult (443.0f, 0.7f, 0.2f, 0.05f), true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        recorder.events.clear();
        // Taken before the call, so a dropped result can be shown to have left the stored one
        // untouched.
        const auto before = realtime().getResult();
        realtime().setResult (c.result);

        if (c.stored)
        {
            EXPECT_EQ (realtime().getResult(), c.result);
            EXPECT_EQ (recorder.events, (std::vector<std::string> { "result" }));
        }
        else
        {
            EXPECT_EQ (realtime().getResult(), before);
            EXPECT_TRUE (recorder.events.empty());
        }
    }

    // A default result with no keys counts as weak, so the controller's initial empty result could
    // never be stored through setResult.
    EXPECT_TRUE (isWeakResult (AnalysisResult()));
}

TEST_F (ControllersTest, TheSynthFollowsTheResultOnlyWhileTheRealtimePageShows)
{
    // Before any result the synth uses 440 Hz.
    EXPECT_EQ (synthTuning(), 440.0f);

    realtime().setResult (makeResult (436.0f, 0.6f, 0.2f, 0.1f));
    EXPECT_EQ (synthTuning(), 436.0f);

    views().setView (0); // the file page has no result: its tuning, 440 Hz, applies
    EXPECT_EQ (synthTuning(), 440.0f);
    // While the file page shows, the result is still stored but the synth keeps the file page's
    // tuning.
    realtime().setResult (makeResult (432.0f, 0.6f, 0.2f, 0.1f));
    EXPECT_EQ (synthTuning(), 440.0f);
    EXPECT_EQ (realtime().getResult().tuningFrequency, 432.0f);

    views().setView (1); // the page shows again: its result's tuning applies
    EXPECT_EQ (synthTuning(), 432.0f);

    // With tuning matching off the synth returns to 440 Hz and ignores new results. Turning it
    // back on applies the stored 445 Hz at once.
    processor->getSettings().setMatchTuningFrequency (false);
    EXPECT_EQ (synthTuning(), 440.0f);
    realtime().setResult (makeResult (445.0f, 0.6f, 0.2f, 0.1f));
    EXPECT_EQ (synthTuning(), 440.0f);

    processor->getSettings().setMatchTuningFrequency (true);
    EXPECT_EQ (synthTuning(), 445.0f);

    realtime().setResult (makeResult (0.0f, 0.6f, 0.2f, 0.1f)); // no tuning detected
    EXPECT_EQ (synthTuning(), 440.0f);
}

TEST_F (ControllersTest, AResetClearsTheResultEverywhere)
{
    recorder.events.clear();
    realtime().resetAnalysis(); // nothing analysed yet: still notifies
    EXPECT_EQ (recorder.events, (std::vector<std::string> { "reset" }));

    // After a reset the node is stopped, paused and unprepared, while the controller still reports
    // analysing.
    auto* node = processor->getAnalysisProcessor();
    EXPECT_FALSE (node->isAnalysing());
    EXPECT_TRUE (node->isPaused());
    EXPECT_FALSE (node->isPrepared());
    EXPECT_TRUE (realtime().isAnalysing()); // the page answers with setAnalysing (false)

    // With a stored result, a reset first clears it ("result") and then announces the reset. Both
    // the controller and the node end with an empty result.
    realtime().setResult (makeResult (441.0f, 0.6f, 0.2f, 0.1f));
    recorder.events.clear();
    realtime().resetAnalysis();
    EXPECT_EQ (realtime().getResult(), AnalysisResult());
    EXPECT_EQ (node->getResult(), AnalysisResult());
    EXPECT_EQ (recorder.events, (std::vector<std::string> { "result", "reset" }));
}

TEST_F (ControllersTest, TheAudioSnapshotCarriesTheKeyTheGainAndTheOptions)
{
    // The snapshot comes back by reference, so later acquires can be compared by address.
    const auto& initial = realtime().acquireAudioSnapshot();
    EXPECT_EQ (initial.key, tavrel::MusicTheory::noKey());
    EXPECT_TRUE (initial.keyPitchClasses.empty());
    EXPECT_EQ (initial.gain, 0.5f);
    EXPECT_FALSE (initial.chords);
    EXPECT_FALSE (initial.foldKeys);
    for (bool inKey : initial.semitoneInKey)
        EXPECT_FALSE (inKey);
    // Kept to show that keySerial moves when, and only when, the key changes.
    const auto firstSerial = initial.keySerial;

    realtime().setSelectedKey (parseKeyText ("A:min"));
    realtime().setGain (0.8f);
    realtime().setChords (true);

    // Several changes between two blocks: the audio thread sees the last state whole.
    const auto& latest = realtime().acquireAudioSnapshot();
    EXPECT_EQ (latest.key, parseKeyText ("A:min"));
    EXPECT_EQ (latest.keyPitchClasses, tavrel::MusicTheory::getKeyPitchClasses (parseKeyText ("A:min")));
    EXPECT_EQ (latest.gain, 0.8f);
    EXPECT_TRUE (latest.chords);
    EXPECT_FALSE (latest.foldKeys);
    EXPECT_NE (latest.keySerial, firstSerial);
    const auto keySerial = latest.keySerial;

    // A change to another option publishes a new snapshot but carries over the key and its serial.
    realtime().setFoldKeys (true);
    const auto& next = realtime().acquireAudioSnapshot();
    EXPECT_TRUE (next.foldKeys);
    EXPECT_EQ (next.key, parseKeyText ("A:min"));
    EXPECT_EQ (next.keySerial, keySerial); // the key itself did not change

    // Nothing new published: the same snapshot again.
    EXPECT_EQ (&realtime().acquireAudioSnapshot(), &next);
}

// For all 24 major and minor keys, checks the per-semitone tables of the snapshot against the
// music-theory chord for each of the twelve pitches from MIDI note 60.
TEST_F (ControllersTest, SnapshotChordTonesMatchTheDiatonicTriadsOfEveryKey)
{
    static const char* const tonics[] = { "C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B" };

    for (const auto* tonic : tonics)
    {
        for (const auto* quality : { ":maj", ":min" })
        {
            const auto text = std::string (tonic) + quality;
            const auto key = parseKeyText (text);
            realtime().setSelectedKey (key);
            const auto& snapshot = realtime().acquireAudioSnapshot();

            for (int semitone = 0; semitone < 12; ++semitone)
            {
                const auto pitch = tavrel::MusicTheory::pitchFromMidiNoteNumber (60 + semitone);
                const auto chord = tavrel::MusicTheory::getChordForPitchInKey (pitch, key);
                const auto& intervals = chord.getType().getIntervals();
                const auto& tones = snapshot.chordTones[(size_t) semitone];

                SCOPED_TRACE (text + " semitone " + std::to_string (semitone));
                // A semitone counts as in key exactly when its chord in that key has at least
                // three intervals.
                EXPECT_EQ (snapshot.semitoneInKey[(size_t) semitone], intervals.size() >= 3);

                if (intervals.size() < 3)
                {
                    EXPECT_EQ (tones.numTones, 0);
                    continue;
                }

                // Only the second and third intervals are stored, as semitones above the root, so
                // a triad's table always holds two tones.
                EXPECT_EQ (tones.numTones, 2);
                EXPECT_EQ (tones.semitonesAboveRoot[0], intervals[1].getNumSemitones());
                EXPECT_EQ (tones.semitonesAboveRoot[1], intervals[2].getNumSemitones());
            }
        }
    }
}

// Both controllers expose the shared page interface, and their own listener interfaces stay
// separate from it.
TEST_F (ControllersTest, EitherPageServesOnePageListenerAndKeepsItsOwnEventsToItsOwnListeners)
{
    struct PageRecorder : AnalysisPageState::Listener
    {
        void selectedKeyChanged() override    { events.push_back ("selectedKey"); }
        void keyboardShownChanged() override  { events.push_back ("keyboardShown"); }
        void gainChanged() override           { events.push_back ("gain"); }
        void resultChanged() override         { events.push_back ("result"); }
        void chordsChanged() override         { events.push_back ("chords"); }
        void foldKeysChanged() override       { events.push_back ("foldKeys"); }
        void spellingChanged() override       { events.push_back ("spelling"); }
        std::vector<std::string> events;
    };

    // As the window does: one object hearing both controllers through their own interfaces.
    struct BothPages : RealtimeController::Listener, OfflineController::Listener
    {
        void keyboardShownChanged() override  { ++keyboardShownEvents; }
        void analysisReset() override         { ++resets; }
        void analysisStarted() override       { ++starts; }
        int keyboardShownEvents = 0, resets = 0, starts = 0;
    };

    auto& offline = processor->getOfflineController();
    EXPECT_EQ (realtime().getPage(), ViewController::realtimePage);
    EXPECT_EQ (offline.getPage(), ViewController::filePage);

    // The same steps run on the real-time and the offline controller through the shared base, so
    // both must emit the same six events in the same order.
    for (AnalysisPageState* page : { static_cast<AnalysisPageState*> (&realtime()), static_cast<AnalysisPageState*> (&offline) })
    {
        SCOPED_TRACE (page->getPage());
        PageRecorder pageRecorder;
        page->addPageListener (&pageRecorder);
        page->setSelectedKey (parseKeyText ("E:min"));
        page->setKeyboardShown (true);
        page->setGain (0.25f);
        page->setChords (true);
        page->setFoldKeys (true);
        page->setSpelling (tavrel::MusicTheory::preferFlats);
        page->removePageListener (&pageRecorder);
        // After removal this change must not reach the page recorder, which is why spelling
        // appears only once.
        page->setSpelling (tavrel::MusicTheory::preferSharps);

        EXPECT_EQ (pageRecorder.events, (std::vector<std::string> { "selectedKey", "keyboardShown", "gain", "chords",
                                                                     "foldKeys", "spelling" }));
    }

    // A reset reaches the page listener as the result it clears, never as the real-time page's own event.
    PageRecorder pageRecorder;
    // The reset reaches the page listener as a second "result", from clearing the result, never as
    // a "reset".
    realtime().addPageListener (&pageRecorder);
    realtime().setResult (makeResult (441.0f, 0.6f, 0.2f, 0.1f));
    realtime().resetAnalysis();
    realtime().removePageListener (&pageRecorder);
    EXPECT_EQ (pageRecorder.events, (std::vector<std::string> { "result", "result" }));

    BothPages both;
    realtime().addListener (&both);
    offline.addListener (&both);
    // Both pages had keyboardShown set true in the loop, so setting false is a change on each,
    // which gives the count of 2.
    realtime().setKeyboardShown (false);
    offline.setKeyboardShown (false);
    realtime().resetAnalysis();
    // Even a path that cannot be analysed announces a start once.
    offline.analyseFile ("not-a-path");
    realtime().removeListener (&both);
    offline.removeListener (&both);
    // The offline controller's timer is stopped before the fixture tears the processor down.
    processor->getOfflineController().stopTimer();

    EXPECT_EQ (both.keyboardShownEvents, 2);
    EXPECT_EQ (both.resets, 1);
    EXPECT_EQ (both.starts, 1);
}
