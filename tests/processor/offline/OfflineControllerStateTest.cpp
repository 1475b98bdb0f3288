// The file controller's own state: defaults, setters and their notification rules. No analysis runs.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "music_theory/KeyHelpers.h"
#include "plugin/processor/OfflineController.h"
#include "plugin/processor/PluginProcessor.h"
#include "plugin/processor/Synth.h"

namespace
{
/** Records the callbacks it receives, tagged with its own name. */
class NamedListener : public OfflineController::Listener
{
public:
    // Keeps a reference to the caller's log, so the log must outlive the listener; several
    // listeners can share one log.
    NamedListener (std::string listenerName, std::vector<std::string>& logToUse)
        : name (std::move (listenerName)), log (logToUse) {}

    void selectedKeyChanged() override      { record ("selectedKeyChanged"); }
    void keyboardShownChanged() override    { record ("keyboardShownChanged"); }
    void resultChanged() override           { record ("resultChanged"); }
    void fileInfoChanged() override         { record ("fileInfoChanged"); }
    void chordsChanged() override           { record ("chordsChanged"); }
    void foldKeysChanged() override         { record ("foldKeysChanged"); }
    void analysisStarted() override         { record ("analysisStarted"); }
    void spellingChanged() override         { record ("spellingChanged"); }
    void progressChanged() override         { record ("progressChanged"); }
    void analysisFinished() override        { record ("analysisFinished"); }
    void gainChanged() override             { record ("gainChanged"); }

private:
    // Each entry is prefixed with the listener's name, so one shared log shows which listener was
    // told and in what order.
    void record (const std::string& event)  { log.push_back (name + ":" + event); }

    std::string name;
    std::vector<std::string>& log;
};

// Each test gets a new PluginProcessor, so every controller starts from its defaults; the offline
// controller is owned by the processor and reached through it.
class OfflineControllerStateTest : public ::testing::Test
{
protected:
    // Returns a reference into the processor, so it stays valid only as long as the fixture.
    OfflineController& controller()     { return processor.getOfflineController(); }

    PluginProcessor processor;
    // Declared before the listener that refers to it, so it is built first and destroyed last.
    std::vector<std::string> log;
    // Not registered here: each test adds it and removes it again before the fixture is torn down.
    NamedListener listener { "a", log };
};

// A fresh processor's file controller holds these defaults before any setter or analysis runs; the
// file info starts with the placeholder name "---" and every number zero.
TEST_F (OfflineControllerStateTest, StartsIdleWithDefaults)
{
    auto& c = controller();

    EXPECT_EQ (c.getSelectedIndex(), 0);
    EXPECT_EQ (c.getSelectedKey(), tavrel::MusicTheory::noKey());
    EXPECT_EQ (c.getResult(), AnalysisResult());
    EXPECT_FALSE (c.getKeyboardShown());
    EXPECT_EQ (c.getSpelling(), 1);
    EXPECT_FALSE (c.getChords());
    EXPECT_EQ (c.getGain(), 0.5f);
    EXPECT_FALSE (c.getFoldKeys());
    EXPECT_FALSE (c.isAnalysing());
    EXPECT_FALSE (c.isTimerRunning());

    const auto info = c.getFileInfo();
    EXPECT_EQ (info.fileName, "---");
    EXPECT_TRUE (info.filePath.isEmpty());
    EXPECT_EQ (info.progress.load(), 0.0f);
    EXPECT_EQ (info.sampleRate.load(), 0.0f);
    EXPECT_EQ (info.numChannels.load(), 0);
    EXPECT_EQ (info.bitsPerSample.load(), 0);
    EXPECT_EQ (info.creationTime, 0);
    EXPECT_EQ (info.modificationTime, 0);
    EXPECT_EQ (info.accessTime, 0);
}

// Each case changes one option away from its default, checks the value was stored and that exactly
// one notification came, then sets the same value again and expects no further notification.
TEST_F (OfflineControllerStateTest, SettersNotifyOnlyOnAChange)
{
    // change and same both set the same value, so the first call changes the state and the second
    // repeats it; stored reads the value back.
    struct Case
    {
        const char* event;
        std::function<void (OfflineController&)> change;
        std::function<void (OfflineController&)> same;
        std::function<bool (OfflineController&)> stored;
    };

    const auto dMinor = tavrel::MusicTheory::parseKeyText ("D:min");

    // Both the index setter and the key setter report through selectedKeyChanged. The repeat for
    // the key parses "D:min" again, so a repeat counts as the same key by value and not by being
    // the same object.
    const Case cases[] {
        { "selectedKeyChanged",
          [] (OfflineController& c) { c.setSelectedIndex (2); },
          [] (OfflineController& c) { c.setSelectedIndex (2); },
          [] (OfflineController& c) { return c.getSelectedIndex() == 2; } },
        { "selectedKeyChanged",
          [&] (OfflineController& c) { c.setSelectedKey (dMinor); },
          [] (OfflineController& c) { c.setSelectedKey (tavrel::MusicTheory::parseKeyText ("D:min")); },
          [&] (OfflineController& c) { return c.getSelectedKey() == dMinor; } },
        { "keyboardShownChanged",
          [] (OfflineController& c) { c.setKeyboardShown (true); },
          [] (OfflineController& c) { c.setKeyboardShown (true); },
          [] (OfflineController& c) { return c.getKeyboardShown(); } },
        { "spellingChanged",
          [] (OfflineController& c) { c.setSpelling (0); },
          [] (OfflineController& c) { c.setSpelling (0); },
          [] (OfflineController& c) { return c.getSpelling() == 0; } },
        { "chordsChanged",
          [] (OfflineController& c) { c.setChords (true); },
          [] (OfflineController& c) { c.setChords (true); },
          [] (OfflineController& c) { return c.getChords(); } },
        { "foldKeysChanged",
          [] (OfflineController& c) { c.setFoldKeys (true); },
          [] (OfflineController& c) { c.setFoldKeys (true); },
          [] (OfflineController& c) { return c.getFoldKeys(); } },
        { "gainChanged",
          [] (OfflineController& c) { c.setGain (0.25f); },
          [] (OfflineController& c) { c.setGain (0.25f); },
          [] (OfflineController& c) { return c.getGain() == 0.25f; } },
    };

    controller().addListener (&listener);

    // The cases run in turn on one controller, so each case's new value must differ from whatever
    // the earlier cases left behind.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.event);
        // Cleared for each case, so the checks below count only this case's calls.
        log.clear();

        c.change (controller());
        EXPECT_TRUE (c.stored (controller()));
        // The whole log must equal one entry, so a second callback or a callback of another kind
        // also fails.
        EXPECT_EQ (log, (std::vector<std::string> { std::string ("a:") + c.event }));

        c.same (controller());
        // The repeated value adds no entry: the single entry from the change is still the only
        // one.
        EXPECT_EQ (log.size(), 1u);
    }

    // The file page's options are its own: the real-time page's stay as they were.
    auto& realtime = processor.getRealtimeController();
    // Setting gain, chords, fold keys and key on the offline controller leaves the real-time
    // controller at its own defaults.
    EXPECT_EQ (realtime.getGain(), 0.5f);
    EXPECT_FALSE (realtime.getChords());
    EXPECT_FALSE (realtime.getFoldKeys());
    EXPECT_EQ (realtime.getSelectedKey(), tavrel::MusicTheory::noKey());

    controller().removeListener (&listener);
}

// Unlike the other setters, setFileInfo notifies even when the values are the same; the second
// call stores back exactly what the controller already holds.
TEST_F (OfflineControllerStateTest, SetFileInfoAlwaysNotifiesAndCopiesEveryField)
{
    controller().addListener (&listener);

    AnalysedFileInfo info;
    info.progress = 0.75f;
    info.sampleRate = 96000.0f;
    info.numChannels = 6;
    info.bitsPerSample = 32;
    info.fileName = "take.flac";
    info.filePath = "/music/take.flac";
    info.creationTime = 1;
    info.modificationTime = 5000000000LL;     // beyond 32 bits
    info.accessTime = 3;

    controller().setFileInfo (info);
    controller().setFileInfo (controller().getFileInfo());

    // Two entries, one for each call, although the second call changed nothing.
    EXPECT_EQ (log, (std::vector<std::string> { "a:fileInfoChanged", "a:fileInfoChanged" }));

    // stored is a separate copy, so the checks further down can compare it against later changes.
    const auto stored = controller().getFileInfo();
    EXPECT_EQ (stored.progress.load(), 0.75f);
    EXPECT_EQ (stored.sampleRate.load(), 96000.0f);
    EXPECT_EQ (stored.numChannels.load(), 6);
    EXPECT_EQ (stored.bitsPerSample.load(), 32);
    EXPECT_EQ (stored.fileName, "take.flac");
    EXPECT_EQ (stored.filePath, "/music/take.flac");
    EXPECT_EQ (stored.creationTime, 1);
    EXPECT_EQ (stored.modificationTime, 5000000000LL);
    EXPECT_EQ (stored.accessTime, 3);

    // A copy is a snapshot: later changes to the original do not reach it.
    info.numChannels = 1;
    info.fileName = "other.wav";
    // The copy taken before the change keeps 6 channels even after the caller's object is changed
    // to 1.
    EXPECT_EQ (stored.numChannels.load(), 6);
    // The controller also kept its own copy: changing the caller's info after the call does not
    // change what the controller holds.
    EXPECT_EQ (controller().getFileInfo().fileName, "take.flac");

    controller().removeListener (&listener);
}

// Trace: a and b are added, a again and nullptr are ignored, then c is added, so callbacks come as
// c, b, a. Removing b, and a nullptr that was never added, leaves c, a.
TEST_F (OfflineControllerStateTest, ListenersAreToldLastAddedFirstAndOnlyOnce)
{
    NamedListener second ("b", log);
    NamedListener third ("c", log);

    controller().addListener (&listener);
    controller().addListener (&second);
    controller().addListener (&listener);   // already present
    controller().addListener (nullptr);
    controller().addListener (&third);

    controller().setChords (true);
    EXPECT_EQ (log, (std::vector<std::string> { "c:chordsChanged", "b:chordsChanged", "a:chordsChanged" }));

    log.clear();
    controller().removeListener (&second);
    controller().removeListener (nullptr);
    controller().setChords (false);
    EXPECT_EQ (log, (std::vector<std::string> { "c:chordsChanged", "a:chordsChanged" }));

    // Removed here because the fixture's listener, second and third all end with this test.
    controller().removeListener (&listener);
    controller().removeListener (&third);
}

// Turning on the tuning match while view 3 shows leaves the tuning parameter at 431. Switching to
// view 0 applies 440 Hz, because there is no analysis result yet. Turning the match on again while
// view 0 shows applies 440 at once.
TEST_F (OfflineControllerStateTest, PageAndSettingChangesApplyTheStoredTuningOnTheFilePageOnly)
{
    // No result yet: applying means 440 Hz.
    auto& tuning = processor.getSynth()->getTuningParameter();
    // Set before the tuning is changed, so the change to 431 is made while view 3 shows.
    processor.getViewController().setView (3);
    tuning = 431.0f;

    processor.getSettings().setMatchTuningFrequency (true);
    EXPECT_EQ (tuning.get(), 431.0f);       // the preferences page shows

    processor.getViewController().setView (0);
    EXPECT_EQ (tuning.get(), 440.0f);

    // Set back to 431 so that the next line has to apply 440 again for the check to pass.
    tuning = 431.0f;
    processor.getSettings().setMatchTuningFrequency (true);
    EXPECT_EQ (tuning.get(), 440.0f);
}
} // namespace
