#pragma once

#include <memory>

#include <juce_events/juce_events.h>

#include "music_theory/Key.h"
#include "music_theory/KeyHelpers.h"
#include "plugin/processor/AnalysedFileInfo.h"
#include "plugin/processor/AnalysisPageState.h"
#include "plugin/processor/AnalysisResult.h"
#include "plugin/processor/AudioFileChecks.h"
#include "plugin/processor/Prosil.h"
#include "plugin/processor/Settings.h"
#include "plugin/processor/ViewController.h"

class OfflineProcessing;
class PluginProcessor;

/**
    The state behind the file-analysis page: the page state every analysis page has
    (AnalysisPageState: selected key, keyboard, chords, fold keys, gain, spelling, last result) plus
    the file under analysis, its properties and the progress. The file page's options serve that
    page's keyboards only; incoming MIDI follows the real-time page's options.

    analyseFile shows the file page and starts an OfflineProcessing thread on the file; a 50 ms
    timer then reports progress and, once the thread has ended, takes its result, applies the
    detected tuning to the preview synth (when the settings ask for it and the file page shows),
    tells the listeners analysisFinished, resultChanged and fileInfoChanged, and deletes the thread.
    A file that could not be read finishes the same way with the default result (tuning 0, no
    keys), with sample rate, channels and bits at 0, and with the reason in getFailure, which the
    listeners can read from analysisFinished on; a readable file, silent or not, has none.

    The processor owns the controller, registers it with its view controller and settings, and
    declares its audio format manager before it. Each analysis has its own formats (the same basic
    set) and its own copy of the progress and file properties, which the timer passes on, so that
    destroying the controller, or starting another analysis, never waits for a thread: it asks the
    thread to exit, and a thread that cannot stop at once (a file system that stalls, a decoder
    inside a long call) is left to end on its own, its result discarded.

    Listeners are told synchronously, last added first, and only on a change, except
    setFileInfo, which always notifies. Message thread only.
*/
class OfflineController : public AnalysisPageState,
                          public juce::Timer,
                          public ViewController::Listener,
                          public Settings::Listener
{
public:
    class Listener : public AnalysisPageState::Listener
    {
    public:
        virtual void fileInfoChanged() {}
        virtual void analysisStarted() {}
        virtual void progressChanged() {}
        virtual void analysisFinished() {}

    protected:
        ~Listener() = default;
    };

    static constexpr int timerIntervalMilliseconds = 50;

    explicit OfflineController (PluginProcessor& owner);

    /** Stops the timer and lets go of a running analysis (without waiting for its thread). */
    ~OfflineController() override;

    //==============================================================================
    /** Stores the properties and tells the listeners, even when nothing changed. */
    void setFileInfo (AnalysedFileInfo newFileInfo);

    /** A snapshot of the file's properties and the progress. */
    AnalysedFileInfo getFileInfo() const                    { return fileInfo; }

    /** True while an analysis thread exists (from analyseFile until its result was taken). */
    bool isAnalysing() const noexcept                       { return job != nullptr; }

    /** Why the last finished analysis could not read its file; none while an analysis runs, for a
        file that was read, and before the first analysis. */
    FileFailure getFailure() const noexcept                 { return failure; }

    //==============================================================================
    /** Lets go of an analysis that is still running, shows the file page, tells the listeners
        analysisStarted, takes the file's name, path and times (clearing the previous file's
        progress, rate, channels and bits) and starts the analysis thread and the timer. */
    void analyseFile (juce::String path);

    /** A null listener or one already present is ignored. */
    void addListener (Listener* listener)                   { addPageListener (listener); }
    /** Removes the listener if present; a null pointer does nothing. */
    void removeListener (Listener* listener)                { removePageListener (listener); }

    /** Both apply the detected tuning to the preview synth when the settings ask for it and the
        file page shows. */
    void viewChanged() override;
    void settingsChanged() override;

    /** While the thread runs: progressChanged. Once it has ended: takes the result and finishes. */
    void timerCallback() override;

    /** How the analyses started from now on make and release their engines: the real engine
        unless a test puts a stand-in in its place. */
    void setEngineFactory (EngineFactory factory) noexcept  { engineFactory = factory; }

    /** Waits at most timeoutMilliseconds for the jobs let go of while stuck (from every instance)
        to end; true once none runs. The controller's destructor waits for them this way, briefly,
        so that a job that was only busy ends before the plug-in goes. Any thread. */
    static bool waitForLeftJobs (int timeoutMilliseconds);

private:
    struct Job;

    /** Ends the timer and lets go of the running job without waiting for it. */
    void stopJob();

    /** Copies the job's progress, rate, channels and bits into fileInfo. */
    void takeJobInfo();

    AnalysedFileInfo fileInfo;
    FileFailure failure = FileFailure::none;
    EngineFactory engineFactory;
    std::unique_ptr<Job> job;
};
