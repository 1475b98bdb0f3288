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

    if (controller.isAnalysing() || info.filePath.isEmpty())
        return keyboardButtonText;

    return info.fileName;
}

void FooterOffline::FileNameFollower::resultChanged()
{
    owner.getKeyboardButton().setButtonText (owner.controller.getFileInfo().fileName);
}

void FooterOffline::FileNameFollower::analysisStarted()
{
    owner.getKeyboardButton().setButtonText (keyboardButtonText);
}
