/*
 * Keeps the wide keyboard button's text in step with the file-analysis controller. The constructor
 * sets the text from the controller's current state, and the nested follower resets it to the
 * default text when an analysis starts and works it out again when a result arrives.
 */
#include "plugin/editor/FooterOffline.h"

FooterOffline::FooterOffline (PluginProcessor& processor, OfflineController& controllerToUse)
    : Footer (processor, controllerToUse),
      controller (controllerToUse)
{
    getKeyboardButton().setButtonText (getKeyboardButtonText (controller));
    controller.addListener (&fileNameFollower);
}

FooterOffline::~FooterOffline()
{
    controller.removeListener (&fileNameFollower);
}

juce::String FooterOffline::getKeyboardButtonText (const OfflineController& controller)
{
    const auto info = controller.getFileInfo();

    // While an analysis runs, or before any file has a path, the button keeps the default text.
    if (controller.isAnalysing() || info.filePath.isEmpty())
        return keyboardButtonText;

    if (controller.getFailure() != FileFailure::none)
        return info.fileName + " - " + getFailureText (controller.getFailure());

    return info.fileName;
}

void FooterOffline::FileNameFollower::resultChanged()
{
    owner.getKeyboardButton().setButtonText (getKeyboardButtonText (owner.controller));
}

void FooterOffline::FileNameFollower::analysisStarted()
{
    owner.getKeyboardButton().setButtonText (keyboardButtonText);
}
