#pragma once

#include "plugin/editor/AnalysisPage.h"
#include "plugin/processor/RealtimeController.h"

/**
    Page 1 of the window, shown first: the live analysis of the audio the host plays through the
    plug-in. Besides what every analysis page has (AnalysisPage) it has a start/stop button (a
    play triangle, pause bars while analysing) and a reset button, and the real-time footer.

    It polls the analysis node's published result every 4000 ms and hands it to the controller,
    which keeps it only when it is new and strong enough; the controller's notification brings it
    back to the page. Polling runs from construction, stops when the analysis is stopped or reset
    and starts again with the analysis. While polling, it also polls once at once whenever the
    page is shown and when the analysis starts, so a window opened mid-song shows the current
    key without waiting for the next poll. And while the analysis runs and no result has reached
    the controller since it started (or since the page was built showing none), it also polls
    every 250 ms: the engine answers first just after 4 s of audio, so a poll in phase with it
    would come a moment early and the first key would wait 4 s more. The first result the
    controller takes ends those polls; the 4000 ms rhythm runs on unchanged throughout.

    The processor must outlive the page. Message thread only.
*/
class MainContentRealTime : public AnalysisPage,
                            public juce::MultiTimer,
                            public RealtimeController::Listener
{
public:
    static constexpr int pollTimerId = 1;
    static constexpr int pollIntervalMilliseconds = 4000;

    /** The polls that look for the first result, beside the rhythm of pollTimerId. */
    static constexpr int firstResultTimerId = 2;
    static constexpr int firstResultIntervalMilliseconds = 250;

    explicit MainContentRealTime (PluginProcessor& processor);
    ~MainContentRealTime() override;

    /** Shows a result unless it is the one shown. */
    void showResult (const AnalysisResult& result);

    /** Shows the default result: no keys, tuning 0. */
    void clearResult();

    /** Starts the 4000 ms polls, and the first-result polls while they are wanted. */
    void startPolling();

    /** Stops both kinds of poll. */
    void stopPolling();

    bool isPolling() const                          { return isTimerRunning (pollTimerId); }
    bool isLookingForFirstResult() const            { return isTimerRunning (firstResultTimerId); }

    /** The poll (either timer): the node's published result goes to the controller. */
    void timerCallback (int timerId) override;

    /** One poll now, outside the rhythm of the timer. */
    void pollNow();

    void visibilityChanged() override;

    // RealtimeController::Listener
    void selectedKeyChanged() override;
    void resultChanged() override;
    void keyboardShownChanged() override;
    void spellingChanged() override;
    void analysingChanged() override;
    void analysisReset() override;

    void resized() override;

    RectangleButtonWithSymbol& getStartStopButton() noexcept   { return startStopButton; }
    RectangleButtonWithSymbol& getResetButton() noexcept       { return resetButton; }

private:
    /** Runs the first-result polls exactly while polling, analysing and still waiting for a
        result; a running one keeps its rhythm. */
    void updateFirstResultLook();

    RealtimeController& controller;
    bool awaitingFirstResult = false;
    RectangleButtonWithSymbol startStopButton;
    RectangleButtonWithSymbol resetButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainContentRealTime)
};
