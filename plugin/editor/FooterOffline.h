#pragma once

#include "plugin/editor/Footer.h"
#include "plugin/processor/OfflineController.h"

/**
    The footer of the file page, following the file-analysis controller (see Footer). Once an
    analysis has delivered its result, the wide button names the analysed file ("song.wav", the
    name without its folder) until the next analysis starts; a file that could not be read is
    named with the reason ("song.wav - Damaged audio file"). A footer built while the controller
    holds a finished analysis (a reopened window) names that file at once.

    Message thread only.
*/
class FooterOffline : public Footer
{
public:
    FooterOffline (PluginProcessor& processor, OfflineController& controller);
    ~FooterOffline() override;

    /** What the wide button says for the controller's state: the analysed file's name (with the
        reason when it could not be read) when an analysis has finished, else "Keyboard and
        Chords". */
    static juce::String getKeyboardButtonText (const OfflineController& controller);

private:
    /** Follows the start and the result of each analysis. */
    class FileNameFollower : public OfflineController::Listener
    {
    public:
        explicit FileNameFollower (FooterOffline& owner) : owner (owner) {}

        void resultChanged() override;
        void analysisStarted() override;

    private:
        FooterOffline& owner;
    };

    OfflineController& controller;
    FileNameFollower fileNameFollower { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FooterOffline)
};
