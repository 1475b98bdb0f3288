#include "plugin/processor/OfflineController.h"

#include "plugin/processor/OfflineProcessing.h"
#include "plugin/processor/PluginProcessor.h"

OfflineController::OfflineController (PluginProcessor& ownerToUse)
    : AnalysisPageState (ownerToUse, ViewController::filePage)
{
}

OfflineController::~OfflineController()
{
    stopJob();
}

void OfflineController::stopJob()
{
    stopTimer();

    if (job != nullptr)
    {
        job->stopAndWait();
        job.reset();
    }
}

//==============================================================================
void OfflineController::setFileInfo (AnalysedFileInfo newFileInfo)
{
    fileInfo = newFileInfo;
    callControllerListeners<Listener> ([] (Listener& l) { l.fileInfoChanged(); });
}

//==============================================================================
void OfflineController::analyseFile (juce::String path)
{
    // The running thread writes into fileInfo, which is about to describe another file.
    stopJob();

    owner.getViewController().setView (ViewController::filePage);
    callControllerListeners<Listener> ([] (Listener& l) { l.analysisStarted(); });

    // juce::File takes absolute paths only; anything else is named as given and, having no file
    // behind it, finishes as unreadable.
    const auto isAbsolute = juce::File::isAbsolutePath (path);
    const auto file = isAbsolute ? juce::File (path) : juce::File();

    fileInfo.fileName = isAbsolute ? file.getFileName()
                                   : path.fromLastOccurrenceOf (juce::File::getSeparatorString(), false, false);
    fileInfo.filePath = path;
    fileInfo.creationTime = file.getCreationTime().toMilliseconds();
    fileInfo.modificationTime = file.getLastModificationTime().toMilliseconds();
    fileInfo.accessTime = file.getLastAccessTime().toMilliseconds();

    // Until the thread has opened the file, nothing of the previous file may show.
    fileInfo.progress = 0.0f;
    fileInfo.sampleRate = 0.0f;
    fileInfo.numChannels = 0;
    fileInfo.bitsPerSample = 0;

    job = std::make_unique<OfflineProcessing> (file, fileInfo, owner.getAudioFormatManager());
    job->startThread();
    startTimer (timerIntervalMilliseconds);
}

void OfflineController::timerCallback()
{
    if (job == nullptr)
    {
        stopTimer();
        return;
    }

    if (job->isThreadRunning())
    {
        callControllerListeners<Listener> ([] (Listener& l) { l.progressChanged(); });
        return;
    }

    // Taken out before anyone is told, so that a listener may start the next analysis.
    const auto finished = std::move (job);
    stopTimer();

    replaceResult (finished->getResult());
    applyTuningToSynth();
    callControllerListeners<Listener> ([] (Listener& l) { l.analysisFinished(); });
    callPageListeners ([] (AnalysisPageState::Listener& l) { l.resultChanged(); });
    setFileInfo (fileInfo);
}

//==============================================================================
void OfflineController::viewChanged()
{
    applyTuningToSynth();
}

void OfflineController::settingsChanged()
{
    applyTuningToSynth();
}
