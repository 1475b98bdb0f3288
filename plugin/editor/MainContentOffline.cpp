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

    if (controller.isAnalysing())
    {
        // The start of this analysis was told before the page existed.
        analysisStarted();
        progressChanged();
    }
    else
    {
        showResult (controller.getResult());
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
}

void MainContentOffline::fileChosen (const juce::File& file)
{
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
}
