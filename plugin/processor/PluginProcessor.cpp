#include "plugin/processor/PluginProcessor.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

#include "plugin/processor/AnalysisProcessor.h"
#include "plugin/processor/Synth.h"

namespace
{
using IOProcessor = juce::AudioProcessorGraph::AudioGraphIOProcessor;

constexpr const char* versionTextPrefix = "BRELT - Version 1.1.0+f999839";
constexpr float defaultTuningFrequency = 440.0f;

// Below this no audio runs; hosts never go near it.
constexpr double minimumSampleRate = 1.0;

// The VST3 wrapper numbers a parameter by the hash of its identifier (juce::String::hashCode); this
// one hashes to 'byps', the number the wrapper gave the bypass it made itself, so that hosts find
// the bypass of projects saved before under the same number.
constexpr const char* bypassParameterId = "bypassbczkzxmh";

// The processor's state: these four bytes, a version, the bypass (0 or 1), two zero bytes.
constexpr char stateMagic[4] = { 'B', 'R', 'b', 'p' };
constexpr juce::uint8 stateVersion = 1;
} // namespace

bool DestroyedUnderMessageLock::lockForDestruction (int timeoutMilliseconds) noexcept
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

    if (messageManager == nullptr || messageManager->currentThreadHasLockedMessageManager())
        return true;

    // JUCE's lock waits for the message thread without end; a watchdog ends the wait at the bound.
    std::mutex mutex;
    std::condition_variable answered;
    bool done = false;

    try
    {
        std::thread watchdog ([&]
        {
            std::unique_lock<std::mutex> hold (mutex);

            if (! answered.wait_for (hold, std::chrono::milliseconds (timeoutMilliseconds), [&done] { return done; }))
                lock.abort();
        });

        const auto locked = lock.tryEnter();

        {
            const std::lock_guard<std::mutex> hold (mutex);
            done = true;
        }

        answered.notify_one();
        watchdog.join();
        return locked;
    }
    catch (const std::system_error&)
    {
        // No thread to spare for the watchdog: no wait either.
        return false;
    }
}

//==============================================================================
PluginProcessor::PluginProcessor (EditorFactory editorFactoryToUse, std::shared_ptr<void> wrapperMessageLoop)
    : KeepsJuceInitialised (std::move (wrapperMessageLoop)),
      editorFactory (std::move (editorFactoryToUse)),
      viewController (*this),
      realtimeController (*this),
      offlineController (*this)
{
    makeLookAndFeelDefault();

    // The name that the wrapper of this instance would give a bypass of its own.
    bypass = std::make_unique<juce::AudioParameterBool> (juce::ParameterID { bypassParameterId, 1 },
                                                         wrapperType == wrapperType_AAX ? "Master Bypass" : "Bypass",
                                                         false);

    viewController.addListener (&realtimeController);
    settings.addListener (&realtimeController);
    viewController.addListener (&offlineController);
    settings.addListener (&offlineController);

    formatManager.registerBasicFormats();

    // JUCE's default buses start disabled; a host that honours that would hand us no channels.
    enableAllBuses();
    setPlayConfigDetails (getMainBusNumInputChannels(), getMainBusNumOutputChannels(), 0.0, 0);

    buildGraph();

    settings.addListener (this);
    startTimer (timerIntervalMilliseconds);
}

PluginProcessor::~PluginProcessor()
{
    // Held until the graph base and everything else has gone (see DestroyedUnderMessageLock): the
    // graph posts an update as it clears its nodes, and its timer and ours tick on the message
    // thread, which would otherwise deliver into an object half destroyed.
    lockForDestruction (destructionLockTimeoutMilliseconds);

    releaseEditor();

    // The timer runs on the message thread; a host that destroys us elsewhere must not have a tick
    // reach members that are already gone.
    stopTimer();

    settings.removeListener (this);

    settings.removeListener (&realtimeController);
    viewController.removeListener (&realtimeController);
    settings.removeListener (&offlineController);
    viewController.removeListener (&offlineController);
}

//==============================================================================
const juce::String PluginProcessor::getName() const
{
    return {};
}

juce::StringArray PluginProcessor::getAlternateDisplayNames() const
{
    return { JucePlugin_Name };
}

void PluginProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // Such a rate turns the synth's envelopes and phases into NaN, and the analysis's buffer sizes
    // into nonsense: the plug-in stays silent instead, until a prepare at a real rate.
    if (! (std::isfinite (sampleRate) && sampleRate >= minimumSampleRate))
    {
        releaseResources();
        return;
    }

    setPlayConfigDetails (getMainBusNumInputChannels(), getMainBusNumOutputChannels(), sampleRate, samplesPerBlock);

    midiReshaper.reset();
    resetPending = false;

    // Done here rather than by the graph, which would do it on the message thread some time later.
    for (auto* node : { static_cast<juce::AudioProcessor*> (analysis), static_cast<juce::AudioProcessor*> (synth) })
    {
        node->setRateAndBufferSizeDetails (sampleRate, samplesPerBlock);
        node->prepareToPlay (sampleRate, samplesPerBlock);
    }

    synth->reset();
    prepared = true;
}

void PluginProcessor::releaseResources()
{
    prepared = false;
    analysis->releaseResources();
    synth->releaseResources();
}

void PluginProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages)
{
    if (bypass->get())
    {
        processBypassed (midiMessages);
        return;
    }

    if (! prepared.load())
    {
        buffer.clear();
        midiMessages.clear();
        return;
    }

    if (resetPending.exchange (false))
        silencePreview();

    if (buffer.getMagnitude (0, buffer.getNumSamples()) > 0.0f)
        noSignal.store (0);

    const auto& snapshot = realtimeController.acquireAudioSnapshot();

    if (! midiMessages.isEmpty())
    {
        midiReshaper.reshape (midiMessages, snapshot);
        midiMessages.swapWith (midiReshaper.getReshapedMidi());
    }

    drainAuditionQueue (auditionQueue, midiMessages);

    // The graph's routing: the analysis node listens to the input, the synth adds its voices to it.
    auto* playHead = getPlayHead();
    analysis->setPlayHead (playHead);
    analysis->processBlock (buffer, noMidi);
    synth->setPlayHead (playHead);
    synth->processBlock (buffer, midiMessages);

    // The plug-in sends no MIDI.
    midiMessages.clear();
}

void PluginProcessor::processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer& midiMessages)
{
    processBypassed (midiMessages);
}

void PluginProcessor::processBypassed (juce::MidiBuffer& midiMessages) noexcept
{
    // The synth does not run while bypassed: whatever sounded, or was about to, would otherwise
    // sound on when the bypass ends, and the releases the host sends meanwhile never reach it.
    silencePreview();
    auditionQueue.takeOverflow();
    auditionQueue.discardAll();
    midiMessages.clear();
}

void PluginProcessor::reset()
{
    // Hosts call this from whatever thread they like; the audio thread acts on it with its next
    // block, so nothing it owns changes under it.
    resetPending = true;
}

juce::AudioProcessorParameter* PluginProcessor::getBypassParameter() const
{
    return bypass.get();
}

void PluginProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const juce::uint8 record[stateSize] { (juce::uint8) stateMagic[0], (juce::uint8) stateMagic[1],
                                          (juce::uint8) stateMagic[2], (juce::uint8) stateMagic[3],
                                          stateVersion, (juce::uint8) (bypass->get() ? 1 : 0), 0, 0 };
    destData.replaceAll (record, sizeof (record));
}

void PluginProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // The size may be larger than the data (see the header); nothing beyond the record is read.
    if (data == nullptr || sizeInBytes < stateSize)
        return;

    juce::uint8 record[stateSize];
    std::memcpy (record, data, sizeof (record));

    if (std::memcmp (record, stateMagic, sizeof (stateMagic)) != 0 || record[4] != stateVersion || record[5] > 1)
        return;

    bypass->setValueNotifyingHost (record[5] == 1 ? 1.0f : 0.0f);
}

bool PluginProcessor::supportsDoublePrecisionProcessing() const
{
    return false;
}

bool PluginProcessor::acceptsMidi() const
{
    return true;
}

juce::AudioProcessorEditor* PluginProcessor::createEditor()
{
    return editorFactory != nullptr ? editorFactory (*this) : nullptr;
}

bool PluginProcessor::hasEditor() const
{
    return editorFactory != nullptr;
}

bool PluginProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto input = layouts.getMainInputChannelSet();
    const auto output = layouts.getMainOutputChannelSet();

    if (input.isDisabled() || output.isDisabled())
        return false;

    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return input == output;
}

void PluginProcessor::setNonRealtime (bool isProcessingNonRealtime) noexcept
{
    // Some wrappers (VST3) call this before every block.
    if (isProcessingNonRealtime == isNonRealtime())
        return;

    juce::AudioProcessorGraph::setNonRealtime (isProcessingNonRealtime);

    // The graph hands the flag to every node; the live analysis would then ignore the page's
    // stop and never publish until the render ends. It analyses on the render's thread instead.
    if (analysis != nullptr)
    {
        analysis->setNonRealtime (false);
        analysis->setRenderingOffline (isProcessingNonRealtime);
    }
}

//==============================================================================
void PluginProcessor::timerCallback()
{
    const auto present = noSignal.exchange (1) == 0;

    if (present == signalPresent)
        return;

    signalPresent = present;
    listeners.call ([present] (Listener& l) { l.signalPresenceChanged (present); });
}

void PluginProcessor::settingsChanged()
{
    if (settings.getMatchTuningFrequency())
        return;

    if (auto* synth = getSynth())
        synth->getTuningParameter() = defaultTuningFrequency;
}

void PluginProcessor::addListener (Listener* listener)
{
    listeners.add (listener);
}

void PluginProcessor::removeListener (Listener* listener)
{
    listeners.remove (listener);
}

void PluginProcessor::setAuditionNotes (const std::vector<int>& notes, float velocity)
{
    pushAuditionChanges (auditionQueue, heldAuditionNotes, notes, velocity);
}

Synth* PluginProcessor::getSynth() const
{
    return synthNode != nullptr ? dynamic_cast<Synth*> (synthNode->getProcessor()) : nullptr;
}

AnalysisProcessor* PluginProcessor::getAnalysisProcessor() const
{
    return analysisNode != nullptr ? dynamic_cast<AnalysisProcessor*> (analysisNode->getProcessor()) : nullptr;
}

juce::String PluginProcessor::getVersionText()
{
    const auto wrapper = juce::AudioProcessor::getWrapperTypeDescription (juce::PluginHostType::getPluginLoadedAs());
    return juce::String (versionTextPrefix) + " - " + wrapper + " 64-bit";
}

juce::File PluginProcessor::getSettingsDirectory()
{
    return Settings::getFolder();
}

//==============================================================================
void PluginProcessor::buildGraph()
{
    clear();

    audioInputNode  = addNode (std::make_unique<IOProcessor> (IOProcessor::audioInputNode));
    analysisNode    = addNode (std::make_unique<AnalysisProcessor>());
    synthNode       = addNode (std::make_unique<Synth>());
    midiInputNode   = addNode (std::make_unique<IOProcessor> (IOProcessor::midiInputNode));
    audioOutputNode = addNode (std::make_unique<IOProcessor> (IOProcessor::audioOutputNode));

    for (int channel = 0; channel < 2; ++channel)
    {
        addConnection ({ { synthNode->nodeID, channel }, { audioOutputNode->nodeID, channel } });
        addConnection ({ { audioInputNode->nodeID, channel }, { analysisNode->nodeID, channel } });
        addConnection ({ { audioInputNode->nodeID, channel }, { audioOutputNode->nodeID, channel } });
    }

    addConnection ({ { midiInputNode->nodeID, juce::AudioProcessorGraph::midiChannelIndex },
                     { synthNode->nodeID, juce::AudioProcessorGraph::midiChannelIndex } });

    analysis = getAnalysisProcessor();
    synth = getSynth();

    // The engine's frames and queries would otherwise land in whichever blocks complete them.
    analysis->useAnalysisThread (true);
}

void PluginProcessor::silencePreview() noexcept
{
    synth->reset();
    midiReshaper.reset();
}

void PluginProcessor::releaseEditor()
{
    // Null unless a host ends the plug-in with its window open. The window lives on the message
    // thread, whose lock the destructor holds when it runs elsewhere.
    if (auto* editor = getActiveEditor())
    {
        if (auto* holder = dynamic_cast<PartsHolder*> (editor))
            holder->releaseProcessorParts();

        editorBeingDeleted (editor);
    }
}

void PluginProcessor::makeLookAndFeelDefault()
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

    const auto install = [] (tavrel::RobotoTypefaceLookAndFeel& lf)
    {
        if (&juce::LookAndFeel::getDefaultLookAndFeel() == &lf)
            return;

        juce::LookAndFeel::setDefaultLookAndFeel (&lf);
        juce::Typeface::clearTypefaceCache();
    };

    if (messageManager != nullptr && messageManager->isThisTheMessageThread())
    {
        install (lookAndFeel.get());
        return;
    }

    // Off the message thread (a host constructing us on its own thread): the switch happens on
    // the message thread. The copy keeps the look-and-feel alive until then; should it be the
    // last holder by that time, the look-and-feel goes right after and the framework's default
    // returns.
    juce::MessageManager::callAsync ([install, holder = lookAndFeel] { install (holder.get()); });
}
