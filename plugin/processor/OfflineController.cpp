#include "plugin/processor/OfflineController.h"

#include <atomic>
#include <system_error>
#include <thread>

#include "plugin/processor/OfflineProcessing.h"
#include "plugin/processor/PluginProcessor.h"

/** One analysis and everything its thread touches, so that a job can be left to end on its own:
    its formats (the same basic set the processor registers) and its own copy of the progress and
    file properties, which the timer passes on to the controller's. Its thread is declared last,
    so that it stops before the rest goes. */
struct OfflineController::Job
{
    Job (const juce::File& file, EngineFactory engineFactory)
    {
        formats.registerBasicFormats();
        thread = std::make_unique<OfflineProcessing> (file, info, formats, engineFactory);
    }

    juce::AudioFormatManager formats;
    AnalysedFileInfo info;
    std::unique_ptr<OfflineProcessing> thread;
};

namespace
{
// How long the plug-in's end waits for the jobs it let go of: enough for one that was only busy
// to see its exit flag, short enough that closing a host's project never hangs on a stuck one.
constexpr int closeWaitMilliseconds = 500;

/** The number of jobs left to end on their own, from every instance. Trivially destructible, so
    that a job ending during the process's exit still finds it. */
std::atomic<int>& getLeftJobs()
{
    static std::atomic<int> running { 0 };
    return running;
}
} // namespace

bool OfflineController::waitForLeftJobs (int timeoutMilliseconds)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, timeoutMilliseconds);

    while (getLeftJobs().load() > 0)
    {
        if (juce::Time::getMillisecondCounter() >= deadline)
            return false;

        juce::Thread::sleep (5);
    }

    return true;
}

OfflineController::OfflineController (PluginProcessor& ownerToUse)
    : AnalysisPageState (ownerToUse, ViewController::filePage)
{
}

OfflineController::~OfflineController()
{
    // A job let go of runs the engine's code and reads its shared tables, which go with the
    // library; it is given a moment to end before the plug-in does.
    stopJob();
    waitForLeftJobs (closeWaitMilliseconds);
}

void OfflineController::stopJob()
{
    stopTimer();

    if (job == nullptr)
        return;

    job->thread->signalThreadShouldExit();

    // A thread inside a slow system call or a decoder cannot stop at once; it is left to end on
    // its own, with nothing of the controller's, and its result is never looked at. A small
    // thread of its own waits for it and deletes it. Not juce::Thread::launch: a thread it starts
    // can end, and delete the lock the starting call still holds, before that call returns.
    if (job->thread->isThreadRunning())
    {
        std::shared_ptr<Job> orphan (job.release());
        auto& leftJobs = getLeftJobs();
        ++leftJobs;

        try
        {
            std::thread ([orphan, &leftJobs]() mutable
                         {
                             orphan->thread->waitForThreadToExit (-1);
                             orphan.reset();
                             --leftJobs;
                         }).detach();
            return;
        }
        catch (const std::system_error&)
        {
            // No thread to spare: this one waits instead, as the orphan goes below.
            --leftJobs;
        }
    }

    job.reset();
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
    failure = FileFailure::none;

    job = std::make_unique<Job> (file, engineFactory);
    job->thread->startThread();
    startTimer (timerIntervalMilliseconds);
}

void OfflineController::takeJobInfo()
{
    const auto& info = job->info;
    fileInfo.progress = info.progress.load();
    fileInfo.sampleRate = info.sampleRate.load();
    fileInfo.numChannels = info.numChannels.load();
    fileInfo.bitsPerSample = info.bitsPerSample.load();
}

void OfflineController::timerCallback()
{
    if (job == nullptr)
    {
        stopTimer();
        return;
    }

    const auto running = job->thread->isThreadRunning();
    takeJobInfo();

    if (running)
    {
        callControllerListeners<Listener> ([] (Listener& l) { l.progressChanged(); });
        return;
    }

    // Taken out before anyone is told, so that a listener may start the next analysis.
    const auto finished = std::move (job);
    stopTimer();

    failure = finished->thread->getFailure();
    replaceResult (finished->thread->getResult());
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
