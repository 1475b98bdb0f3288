/*
 * Runs the live analysis page: its start/stop and reset buttons only ask the realtime controller
 * to act, and the controller's notifications drive everything the page shows. Two timers of the
 * MultiTimer, the 4000 ms poll and the 250 ms first-result poll, both pull the analysis node's
 * result into the controller, and resultChanged brings it back to showResult, which redraws only
 * on change. Whether the fast timer runs is decided in one place, updateFirstResultLook, from
 * awaitingFirstResult, the poll timer and the controller's analysing state. Starting the analysis
 * polls at once and restarts both timers; stopping or resetting stops both.
 */
#include "plugin/editor/MainContentRealTime.h"

#include "plugin/editor/FooterRealTime.h"
#include "plugin/editor/TooltipTexts.h"
#include "plugin/editor/ViewArtwork.h"
#include "plugin/processor/AnalysisProcessor.h"
#include "plugin/processor/PluginProcessor.h"

namespace
{
// The button box, left to right: reset, a gap, start/stop in the rest.
constexpr int resetButtonWidth = 24;
constexpr int buttonGap = 3;
} // namespace

MainContentRealTime::MainContentRealTime (PluginProcessor& processorToUse)
    : AnalysisPage (processorToUse, processorToUse.getRealtimeController(),
                    std::make_unique<FooterRealTime> (processorToUse, processorToUse.getRealtimeController())),
      controller (processorToUse.getRealtimeController()),
      startStopButton (ViewArtwork::getSvg (ViewArtwork::Icon::play), ViewArtwork::getSvg (ViewArtwork::Icon::pause)),
      resetButton (ViewArtwork::getSvg (ViewArtwork::Icon::refresh), nullptr)
{
    // Set before showResult below, which may replace it with the controller's stored result.
    tuningDisplay.showAnalysing();

    setSymbolColours (startStopButton, juce::Colour (symbolOnColour));
    startStopButton.setTooltip (TooltipTexts::startStop);
    // Read from the controller without notification, so a reopened window shows a running analysis
    // as on.
    startStopButton.setToggleState (controller.isAnalysing(), juce::dontSendNotification);
    // The button's look is set afterwards in analysingChanged, from the controller's state.
    startStopButton.onClick = [this] { controller.setAnalysing (! controller.isAnalysing()); };
    addAndMakeVisible (startStopButton);

    setSymbolColours (resetButton, juce::Colour (symbolColour));
    resetButton.setTooltip (TooltipTexts::resetAnalysis);
    resetButton.onClick = [this] { controller.resetAnalysis(); };
    addAndMakeVisible (resetButton);

    // Registered before the first polls, so a result they hand to the controller comes back
    // through resultChanged.
    controller.addListener (this);

    // Polls whatever the analysing state: a stopped analysis may still have a result to show.
    startPolling();

    showResult (controller.getResult());
    connectDetectedKeys();

    // startPolling above ran with the flag still false and stopped the fast timer; the call below
    // judges again now that the flag is known.
    awaitingFirstResult = shownResult == AnalysisResult();
    updateFirstResultLook();
}

MainContentRealTime::~MainContentRealTime()
{
    // Unregistered first, so no notification arrives while the timers are being stopped.
    controller.removeListener (this);
    stopPolling();
}

void MainContentRealTime::showResult (const AnalysisResult& result)
{
    if (result != shownResult)
        displayResult (result);
}

void MainContentRealTime::clearResult()
{
    showResult ({});
}

void MainContentRealTime::startPolling()
{
    startTimer (pollTimerId, pollIntervalMilliseconds);
    updateFirstResultLook();
}

void MainContentRealTime::stopPolling()
{
    stopTimer (pollTimerId);
    stopTimer (firstResultTimerId);
}

void MainContentRealTime::updateFirstResultLook()
{
    // Example: waiting, polling and analysing start the 250 ms timer; a second call leaves it
    // running, keeping its phase. If any one of the three is false, the timer stops.
    if (! (awaitingFirstResult && isPolling() && controller.isAnalysing()))
        stopTimer (firstResultTimerId);
    else if (! isLookingForFirstResult())
        startTimer (firstResultTimerId, firstResultIntervalMilliseconds);
}

void MainContentRealTime::timerCallback (int timerId)
{
    // Both timers do the same poll; any other id is ignored.
    if (timerId == pollTimerId || timerId == firstResultTimerId)
        pollNow();
}

void MainContentRealTime::pollNow()
{
    // With no analysis node there is nothing to poll.
    if (auto* node = processor.getAnalysisProcessor())
        controller.setResult (node->getResult());
}

void MainContentRealTime::visibilityChanged()
{
    // Only while polling, so showing the page while stopped or reset does not poll.
    if (isVisible() && isPolling())
        pollNow();
}

void MainContentRealTime::selectedKeyChanged()
{
    followSelectedIndex();
}

void MainContentRealTime::resultChanged()
{
    showResult (controller.getResult());

    // A reset clears the result with this notification too; only a result counts as the first.
    if (shownResult != AnalysisResult())
    {
        awaitingFirstResult = false;
        updateFirstResultLook();
    }
}

void MainContentRealTime::keyboardShownChanged()
{
    followKeyboardShown();
}

void MainContentRealTime::spellingChanged()
{
    followSpelling();
}

void MainContentRealTime::analysingChanged()
{
    startStopButton.setToggleState (controller.isAnalysing(), juce::dontSendNotification);

    if (controller.isAnalysing())
    {
        // A new analysis waits for a new first result. startPolling restarts the 4000 ms timer
        // from now, in phase with this poll.
        awaitingFirstResult = true;
        pollNow();
        startPolling();
    }
    else
        stopPolling();

    // A tuning of 0 means no tuning was found, so the display goes back to its analysing look.
    if (shownResult.tuningFrequency == 0.0f)
        tuningDisplay.showAnalysing();
}

void MainContentRealTime::analysisReset()
{
    // A reset leaves the analysis stopped and the page empty, with neither timer running.
    controller.setAnalysing (false);
    startStopButton.setToggleState (controller.isAnalysing(), juce::dontSendNotification);
    clearResult();
    stopPolling();
}

void MainContentRealTime::resized()
{
    AnalysisPage::resized();

    auto box = getButtonBoxBounds();
    // Example: a 100 px box gives reset 0 to 24, a gap to 27, and start/stop 27 to 100.
    resetButton.setBounds (box.removeFromLeft (resetButtonWidth));
    box.removeFromLeft (buttonGap);
    startStopButton.setBounds (box);
}
