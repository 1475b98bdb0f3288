#include "plugin/editor/MainContentOffline.h"

#include "plugin/editor/FooterOffline.h"
#include "plugin/editor/TooltipTexts.h"
#include "plugin/processor/PluginProcessor.h"

namespace
{
// The Linux dialog helpers (zenity, kdialog) filter with case-sensitive patterns.
#if JUCE_LINUX || JUCE_BSD
constexpr bool useNativeDialog = false;
#else
constexpr bool useNativeDialog = true;
#endif
} // namespace

juce::String MainContentOffline::getFilePatterns (const juce::AudioFormatManager& formats)
{
    return formats.getWildcardForAllFormats();
}

MainContentOffline::MainContentOffline (PluginProcessor& processorToUse)
    : AnalysisPage (processorToUse, processorToUse.getOfflineController(),
                    std::make_unique<FooterOffline> (processorToUse, processorToUse.getOfflineController())),
      controller (processorToUse.getOfflineController())
{
    controller.addListener (this);

    openButton.setTooltip (TooltipTexts::selectAudioFile);
    openButton.setButtonText ("Open");
    openButton.onClick = [this]
    {
        openButton.setToggleState (true, juce::dontSendNotification);
        openFile();
    };
    addAndMakeVisible (openButton);
    openButton.toFront (true);

    failureLabel.setJustificationType (juce::Justification::centred);
    failureLabel.setFont (juce::Font (failureTextHeight));
    failureLabel.setColour (juce::Label::textColourId, juce::Colour (symbolOnColour));
    failureLabel.setInterceptsMouseClicks (false, false);
    addChildComponent (failureLabel);

    if (controller.isAnalysing())
    {
        // The start of this analysis was told before the page existed.
        analysisStarted();
        progressChanged();
    }
    else
    {
        showResult (controller.getResult());
        showFailure();
        openButton.setProgress (1.0f);
    }

    connectDetectedKeys();
}

MainContentOffline::~MainContentOffline()
{
    controller.removeListener (this);
}

void MainContentOffline::clearResult()
{
    showResult ({});
}

void MainContentOffline::showFailure()
{
    const auto failure = controller.getFailure();
    const auto failed = failure != FileFailure::none;

    failureLabel.setText (getFailureText (failure), juce::dontSendNotification);
    failureLabel.setVisible (failed);
    detectedKeys.setVisible (! failed);
    tuningDisplay.setVisible (! failed);
}


void MainContentOffline::openFile()
{
    fileChooser = std::make_unique<juce::FileChooser> (dialogTitle,
                                                       processor.getSettings().getRecentDirectory(),
                                                       getFilePatterns (processor.getAudioFormatManager()),
                                                       useNativeDialog);

    // The chooser belongs to the page, so the page outlives the dialog; the safe pointer covers a
    // callback queued as the page goes.
    fileChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                              [page = juce::Component::SafePointer<MainContentOffline> (this)] (const juce::FileChooser& chooser)
                              {
                                  if (page != nullptr)
                                      page->fileChosen (chooser.getResult());
                              });

    // JUCE's own dialog centres itself on the screen unless a window of its own is active (never
    // in a plug-in host); it belongs over the window it was opened from.
    if (auto* box = dynamic_cast<juce::FileChooserDialogBox*> (juce::Component::getCurrentlyModalComponent()))
        box->centreAroundComponent (getTopLevelComponent(), box->getWidth(), box->getHeight());
}

void MainContentOffline::fileChosen (const juce::File& file)
{
    // The dialog took the pointer away without the button hearing it leave, so it would stay
    // dimmed as if hovered until the pointer next crossed it.
    if (! openButton.isMouseOver (true))
        openButton.setComponentEffect (nullptr);

    if (file == juce::File())
    {
        openButton.setToggleState (false, juce::dontSendNotification);
        return;
    }

    processor.getSettings().setRecentDirectory (file.getParentDirectory().getFullPathName());
    controller.analyseFile (file.getFullPathName());
}

void MainContentOffline::selectedKeyChanged()
{
    followSelectedIndex();
}

void MainContentOffline::resultChanged()
{
    showResult (controller.getResult());
    showFailure();
    openButton.setProgress (1.0f);
}

void MainContentOffline::keyboardShownChanged()
{
    followKeyboardShown();
}

void MainContentOffline::spellingChanged()
{
    followSpelling();
}

void MainContentOffline::analysisStarted()
{
    clearResult();
    showFailure();
    tuningDisplay.showAnalysing();
}

void MainContentOffline::progressChanged()
{
    if (! openButton.getToggleState())
        openButton.setToggleState (true, juce::dontSendNotification);

    openButton.setProgress (controller.getFileInfo().progress.load());
}

void MainContentOffline::analysisFinished()
{
    openButton.setToggleState (false, juce::dontSendNotification);
}

void MainContentOffline::resized()
{
    AnalysisPage::resized();
    openButton.setBounds (getButtonBoxBounds());
    failureLabel.setBounds (detectedKeys.getBounds());
}
