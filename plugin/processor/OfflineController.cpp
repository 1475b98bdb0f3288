#include "plugin/processor/OfflineController.h"

#include "plugin/processor/OfflineProcessing.h"
#include "plugin/processor/PluginProcessor.h"
#include "plugin/processor/Synth.h"

OfflineController::OfflineController (PluginProcessor& ownerToUse)
    : owner (ownerToUse)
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
void OfflineController::setSelectedIndex (int index)
{
    if (index == selectedIndex)
        return;

    selectedIndex = index;
    listeners.call ([] (Listener& l) { l.selectedKeyChanged(); });
}

void OfflineController::setSelectedKey (tavrel::MusicTheory::Key key)
{
    if (key == selectedKey)
        return;

    selectedKey = std::move (key);
    listeners.call ([] (Listener& l) { l.selectedKeyChanged(); });
}

void OfflineController::setKeyboardShown (bool shouldBeShown)
{
    if (shouldBeShown == keyboardShown)
        return;

    keyboardShown = shouldBeShown;
    listeners.call ([] (Listener& l) { l.keyboardShownChanged(); });
}

void OfflineController::setSpelling (int newSpelling)
{
    if (newSpelling == spelling)
        return;

    spelling = newSpelling;
    listeners.call ([] (Listener& l) { l.spellingChanged(); });
}

void OfflineController::setChords (bool shouldAddChords)
{
    if (shouldAddChords == chords)
        return;

    chords = shouldAddChords;
    listeners.call ([] (Listener& l) { l.chordsChanged(); });
}

void OfflineController::setFoldKeys (bool shouldFoldKeys)
{
    if (shouldFoldKeys == foldKeys)
        return;

    foldKeys = shouldFoldKeys;
    listeners.call ([] (Listener& l) { l.foldKeysChanged(); });
}

void OfflineController::setGain (float newGain)
{
    if (newGain == gain)
        return;

    gain = newGain;
    listeners.call ([] (Listener& l) { l.gainChanged(); });
}

void OfflineController::setFileInfo (AnalysedFileInfo newFileInfo)
{
    fileInfo = newFileInfo;
    listeners.call ([] (Listener& l) { l.fileInfoChanged(); });
}

//==============================================================================
void OfflineController::analyseFile (juce::String path)
{
    // The running thread writes into fileInfo, which is about to describe another file.
    stopJob();

    owner.getViewController().setView (0);
    listeners.call ([] (Listener& l) { l.analysisStarted(); });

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
        listeners.call ([] (Listener& l) { l.progressChanged(); });
        return;
    }

    // Taken out before anyone is told, so that a listener may start the next analysis.
    const auto finished = std::move (job);
    stopTimer();

    result = finished->getResult();
    applyTuningToSynth();
    listeners.call ([] (Listener& l) { l.analysisFinished(); });
    listeners.call ([] (Listener& l) { l.resultChanged(); });
    setFileInfo (fileInfo);
}

//==============================================================================
void OfflineController::addListener (Listener* listener)
{
    listeners.add (listener);
}

void OfflineController::removeListener (Listener* listener)
{
    listeners.remove (listener);
}

void OfflineController::viewChanged()
{
    applyTuningToSynth();
}

void OfflineController::settingsChanged()
{
    applyTuningToSynth();
}

void OfflineController::applyTuningToSynth()
{
    if (! owner.getSettings().getMatchTuningFrequency())
        return;

    if (owner.getViewController().getView() != 0)
        return;

    if (auto* synth = owner.getSynth())
        synth->getTuningParameter() = result.tuningFrequency != 0.0f ? result.tuningFrequency : 440.0f;
}
