#pragma once

#include <memory>

#include "plugin/editor/AnalysisPage.h"
#include "plugin/processor/OfflineController.h"

/**
    Page 0 of the window: the analysis of an audio file. Besides what every analysis page has
    (AnalysisPage) it has the "Open" button, which opens a file dialog (starting in the folder last
    chosen) and doubles as the progress bar of the analysis, and the file footer. The analysis runs
    on the controller's thread; the page shows what the controller reports.

    The open button is on while a file is in work: from the click (or, for a drop, the first
    progress report) until the analysis finishes or the dialog is cancelled. A page built while an
    analysis runs (a reopened window) shows it in work at once.

    A file that could not be read shows the reason in words (getFailureText) where the keys and
    the tuning would be, until the next analysis starts; a readable file, even a silent one, shows
    its result.

    The dialog is asynchronous and owned by the page: a page that goes while it is open closes it,
    and its answer then reaches nothing. It lists the files of every registered audio format; on
    Linux it is JUCE's own browser, whose filter ignores case as drops do, centred over the
    window. When it closes, the open button drops its hover dimming unless the pointer is on it.

    The processor must outlive the page. Message thread only.
*/
class MainContentOffline : public AnalysisPage,
                           public OfflineController::Listener
{
public:
    static constexpr const char* dialogTitle = "Please select an audio file...";

    /** The dialog's file patterns: those of every registered audio format, as
        "*.wav;*.bwf;*.aiff;*.aif;*.flac;*.ogg". */
    static juce::String getFilePatterns (const juce::AudioFormatManager& formats);

    explicit MainContentOffline (PluginProcessor& processor);
    ~MainContentOffline() override;

    /** Shows a result: keys and tuning (also when it is the one shown). */
    void showResult (const AnalysisResult& result)          { displayResult (result); }

    /** Shows the default result: no keys, tuning 0. */
    void clearResult();

    /** Opens the file dialog; a chosen file's folder becomes the recent folder and the file is
        analysed, a cancelled dialog turns the open button off. */
    void openFile();

    /** The open dialog while it is open, else null. */
    juce::FileChooser* getFileChooser() const noexcept      { return fileChooser.get(); }

    /** What the dialog's answer does: the chosen file, or a default File when cancelled. The
        open button drops its hover dimming unless the pointer is on it. */
    void fileChosen (const juce::File& file);

    /** The text where the keys would be, shown only for a file that could not be read. */
    const juce::Label& getFailureLabel() const noexcept     { return failureLabel; }

    static constexpr float failureTextHeight = 22.0f;

    // OfflineController::Listener
    void selectedKeyChanged() override;
    void resultChanged() override;
    void keyboardShownChanged() override;
    void spellingChanged() override;
    void analysisStarted() override;
    void progressChanged() override;
    void analysisFinished() override;

    void resized() override;

    OpenFileButton& getOpenButton() noexcept                { return openButton; }

private:
    /** Shows the controller's failure in place of the keys and the tuning, or them when none. */
    void showFailure();

    OfflineController& controller;
    OpenFileButton openButton;
    juce::Label failureLabel;
    std::unique_ptr<juce::FileChooser> fileChooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainContentOffline)
};
