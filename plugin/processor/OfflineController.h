#pragma once

#include <memory>

#include <juce_events/juce_events.h>

#include "music_theory/Key.h"
#include "music_theory/KeyHelpers.h"
#include "plugin/processor/AnalysedFileInfo.h"
#include "plugin/processor/AnalysisResult.h"
#include "plugin/processor/Settings.h"
#include "plugin/processor/SubjectListeners.h"
#include "plugin/processor/ViewController.h"

class OfflineProcessing;
class PluginProcessor;

/**
    The state behind the file-analysis page: the file under analysis and its properties, the
    progress, the last result, the selected key and the page's preview options (keyboard, chords,
    fold keys, gain, spelling). The file page's options serve that page's keyboards only; incoming
    MIDI follows the real-time page's options.

    analyseFile shows the file page and starts an OfflineProcessing thread on the file; a 50 ms
    timer then reports progress and, once the thread has ended, takes its result, applies the
    detected tuning to the preview synth (when the settings ask for it and the file page shows),
    tells the listeners analysisFinished, resultChanged and fileInfoChanged, and deletes the thread.
    A file that no format can read finishes the same way with the default result (tuning 0, no
    keys) and with sample rate, channels and bits at 0.

    The processor owns the controller, registers it with its view controller and settings, and
    declares its audio format manager before it, so that the manager outlives any analysis thread.
    Destroying the controller, or starting another analysis, asks the running thread to exit and
    waits for it.

    Listeners are told synchronously, last added first, and only on a change, except
    setFileInfo, which always notifies. Message thread only.
*/
class OfflineController : public juce::Timer,
                          public ViewController::Listener,
                          public Settings::Listener
{
public:
    class Listener
    {
    public:
        virtual void selectedKeyChanged() {}
        virtual void keyboardShownChanged() {}
        virtual void resultChanged() {}
        virtual void fileInfoChanged() {}
        virtual void chordsChanged() {}
        virtual void foldKeysChanged() {}
        virtual void analysisStarted() {}
        virtual void spellingChanged() {}
        virtual void progressChanged() {}
        virtual void analysisFinished() {}
        virtual void gainChanged() {}

    protected:
        ~Listener() = default;
    };

    static constexpr int timerIntervalMilliseconds = 50;

    explicit OfflineController (PluginProcessor& owner);

    /** Stops a running analysis (waiting for its thread) and the timer. */
    ~OfflineController() override;

    OfflineController (const OfflineController&) = delete;
    OfflineController& operator= (const OfflineController&) = delete;

    //==============================================================================
    /** Index 0 to 2 of the detected key that the user selected. */
    void setSelectedIndex (int index);
    int getSelectedIndex() const noexcept                   { return selectedIndex; }

    /** The key the page's keyboards follow; the no-key value at first. */
    void setSelectedKey (tavrel::MusicTheory::Key key);
    tavrel::MusicTheory::Key getSelectedKey() const         { return selectedKey; }

    void setKeyboardShown (bool shouldBeShown);
    bool getKeyboardShown() const noexcept                  { return keyboardShown; }

    /** 1 sharps, 0 flats. */
    void setSpelling (int newSpelling);
    int getSpelling() const noexcept                        { return spelling; }

    void setChords (bool shouldAddChords);
    bool getChords() const noexcept                         { return chords; }

    void setFoldKeys (bool shouldFoldKeys);
    bool getFoldKeys() const noexcept                       { return foldKeys; }

    /** The preview level, 0 to 1. */
    void setGain (float newGain);
    float getGain() const noexcept                          { return gain; }

    /** Stores the properties and tells the listeners, even when nothing changed. */
    void setFileInfo (AnalysedFileInfo newFileInfo);

    /** A snapshot of the file's properties and the progress. */
    AnalysedFileInfo getFileInfo() const                    { return fileInfo; }

    /** The result of the last finished analysis; default before the first. */
    AnalysisResult getResult() const                        { return result; }

    /** True while an analysis thread exists (from analyseFile until its result was taken). */
    bool isAnalysing() const noexcept                       { return job != nullptr; }

    //==============================================================================
    /** Stops an analysis that is still running, shows the file page, tells the listeners
        analysisStarted, takes the file's name, path and times (clearing the previous file's
        progress, rate, channels and bits) and starts the analysis thread and the timer. */
    void analyseFile (juce::String path);

    /** A null listener or one already present is ignored. */
    void addListener (Listener* listener);
    /** Removes the listener if present; a null pointer does nothing. */
    void removeListener (Listener* listener);

    /** Both apply the detected tuning to the preview synth when the settings ask for it and the
        file page shows. */
    void viewChanged() override;
    void settingsChanged() override;

    /** While the thread runs: progressChanged. Once it has ended: takes the result and finishes. */
    void timerCallback() override;

private:
    void applyTuningToSynth();
    void stopJob();

    int selectedIndex = 0;
    tavrel::MusicTheory::Key selectedKey = tavrel::MusicTheory::noKey();
    AnalysisResult result;
    bool keyboardShown = false;
    int spelling = 1;
    bool chords = false;
    float gain = 0.5f;
    bool foldKeys = false;
    AnalysedFileInfo fileInfo;      // the job's thread writes progress, rate, channels and bits
    std::unique_ptr<OfflineProcessing> job;
    PluginProcessor& owner;
    SubjectListeners<Listener> listeners;
};
