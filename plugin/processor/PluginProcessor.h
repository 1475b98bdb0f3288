#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "listeners/ListenerArray.h"
#include "plugin/processor/AuditionFifo.h"
#include "plugin/processor/MidiReshaper.h"
#include "plugin/processor/OfflineController.h"
#include "plugin/processor/RealtimeController.h"
#include "plugin/processor/Settings.h"
#include "plugin/processor/ViewController.h"
#include "ui_toolkit/RobotoTypefaceLookAndFeel.h"

class AnalysisProcessor;
class Synth;

/**
    The base of an object that keeps JUCE initialised for its whole life: it holds a reference on
    JUCE's counted initialisation (juce::ScopedJuceInitialiser_GUI) from before anything else of
    the object is made until everything else of it has gone. So nothing of the object finds JUCE
    shut down or, by asking for JUCE's message manager, makes one anew that nothing would delete.
    For this it must be the object's first base (bases and members go in reverse order of
    declaration).

    The first reference made in a process initialises JUCE (its message manager is made, and JUCE
    takes the making thread for its message thread); the last to go shuts JUCE down: every
    juce::DeletedAtShutdown object and the message manager are deleted, on the releasing thread,
    before its destruction returns. Where something else holds a reference for longer (a JUCE
    application, a test harness, a plug-in wrapper's other objects) the count only goes up and
    down. JUCE's count has no lock, so all these objects share one reference on it, counted under
    a lock of their own: any number of them may be made and destroyed on any threads at once, and
    JUCE's count changes only as the first of them is made and the last goes. Those two must not
    meet another change of JUCE's count on another thread; JUCE's wrappers make theirs on the
    host's thread, in the same calls that create and delete the plug-in.

    It also holds, from its construction on, the reference it is given on whatever the plug-in's
    wrapper runs JUCE's messages with and must keep running while JUCE is up for the object (JUCE's
    VST3 wrapper on Linux has a message thread of its own: see holdWrapperMessageThread); that
    reference goes just before JUCE's, so the thread, when the object was its last user, stops
    before JUCE is shut down. Destroy the object on a thread that holds no lock the message thread
    may wait for; DestroyedUnderMessageLock, the base after this one, releases its lock before.
*/
class KeepsJuceInitialised
{
protected:
    explicit KeepsJuceInitialised (std::shared_ptr<void> wrapperMessageLoop)
        : messageLoop (std::move (wrapperMessageLoop))
    {
    }

    ~KeepsJuceInitialised() = default;

private:
    struct Initialisation
    {
        juce::ScopedJuceInitialiser_GUI initialiser;
    };

    juce::SharedResourcePointer<Initialisation> initialisation;
    std::shared_ptr<void> messageLoop;  // released before the initialisation

    JUCE_DECLARE_NON_COPYABLE (KeepsJuceInitialised)
};

/**
    The base of an object that may be destroyed on any thread but whose destruction must never
    overlap a delivery of the message thread to it: a timer's tick, an asynchronous update, a call.
    It holds the message thread's lock (juce::MessageManager::Lock) from lockForDestruction until
    it is destroyed itself.

    Made the first base of such a class (or the second, after KeepsJuceInitialised, which must
    outlive the lock), it goes after every member and every other base (they go in reverse order
    of declaration), and the class's destructor calls lockForDestruction before anything else. So
    while the object goes the message thread waits in JUCE's lock: nothing is being delivered to
    the object, and whatever its destruction cancels (a pending update, a timer) is cancelled
    before the message thread runs on.

    lockForDestruction does nothing on the message thread, on a thread that holds the lock already
    and without a message manager. Elsewhere it waits at most the given time for the message thread
    to finish what it delivers and stop in the lock; one that does not is taken to be waiting for
    this thread (and so to deliver nothing meanwhile), and the destruction goes on without the
    lock. Nothing of the destruction may wait for the message thread. The object's destructor calls
    it, on whichever thread destroys the object.
*/
class DestroyedUnderMessageLock
{
protected:
    DestroyedUnderMessageLock() = default;
    ~DestroyedUnderMessageLock() = default;

    /** True when the message thread delivers nothing until this object is gone: the calling
        thread is the message thread or holds its lock, or there is no message manager. */
    bool lockForDestruction (int timeoutMilliseconds) noexcept;

private:
    // Released as it goes, after everything else of the object.
    juce::MessageManager::Lock lock;

    JUCE_DECLARE_NON_COPYABLE (DestroyedUnderMessageLock)
};

/**
    The plug-in: the one object the host creates through JUCE's wrappers (createPluginFilter, in the
    plug-in's entry, which also supplies the editor). It passes its input to its output unchanged,
    lets the analysis node listen to the input, mixes in the preview synthesiser, and owns the
    controllers, the settings and the audition queue that the editor works with.

    The graph: audio input channels 0 and 1 go to the analysis node and straight to the audio
    output; the synth's channels 0 and 1 go to the audio output; MIDI input goes to the synth. One
    main bus each way, mono-to-mono or stereo-to-stereo (stereo by default). The one host
    parameter is the bypass, and the bypass is all the state the host keeps.

    The processor owns its bypass parameter, made as the plug-in wrappers would make their own (a
    switch, off by default, named "Bypass", "Master Bypass" under AAX, with the VST3 identifier the
    VST3 wrapper gave its own), so that JUCE's VST3 wrapper keeps no private bypass record: it
    neither writes one into the host's state nor parses one out of it (its parser trusts a size
    field that a damaged state can set to anything). States saved while the wrapper kept that
    record still load; the bypass in them is not restored.

    The graph holds the nodes and states that routing, but the processor prepares the two working
    nodes and runs the routing itself: the analysis node reads the host's buffer as it came and the
    synth adds its voices to it. JUCE 7.0.5's graph prepares its nodes and builds its render
    sequence only on the message thread, and clears every block until then, which would drop the
    first blocks after a prepare from a host's thread; it also reallocates its buffers whenever the
    block size changes and drops the MIDI of a block without samples. So from the first block after
    prepareToPlay, whichever thread called it, the output is the input plus the preview voices (bit
    for bit the input while no voice sounds), for blocks of any size. Before the first prepare,
    after releaseResources and after a prepare at a rate no audio runs at (not finite, or below
    1 Hz) the output and the MIDI are cleared.

    JUCE stays initialised while the processor lives (KeepsJuceInitialised, its first base): JUCE's
    VST3 wrapper deletes the processor after everything else of the instance when a host lets go
    of the edit controller last, and would otherwise have shut JUCE down before (with its own
    references, as the component went). When the processor is the last user of JUCE in the
    process, JUCE is shut down on the deleting thread after the processor's last base has gone (and
    the wrapper's message thread it was given, stopped before). In the Standalone application and
    under the test harness, which hold JUCE up themselves, this changes nothing.

    Threads:
    - audio thread: processBlock only. It never waits for a lock held by another thread and, once
      running, allocates nothing: the analysis node hands its blocks to its own worker thread
      (started by prepareToPlay). Only a host that renders offline or runs ahead of real time
      has its blocks analysed on its own thread, where the engine's query allocates a little.
    - message thread: everything else, including the 200 ms signal-presence timer. Hosts on Linux
      may construct and destroy the processor on another thread; the only message-thread-only
      work of construction (making the shared look-and-feel the default) is then handed to the
      message thread, and the whole destruction runs holding the message thread's lock.
*/
class PluginProcessor final : private KeepsJuceInitialised,
                              private DestroyedUnderMessageLock,
                              public juce::AudioProcessorGraph,
                              public Settings::Listener,
                              public juce::Timer
{
public:
    /** Told when the input starts or stops carrying signal (checked every 200 ms). */
    class Listener
    {
    public:
        virtual void signalPresenceChanged (bool signalPresent) = 0;

    protected:
        ~Listener() = default;
    };

    /** A window that holds on to the processor and its parts (controllers, settings, nodes).

        Hosts normally delete the window first. One that ends the plug-in while its window is
        still open makes JUCE's wrappers delete the processor first and the window later. So the
        processor, as its destructor starts and with every part still there, tells its active
        editor (when it is one of these) to let go, on the message thread or holding its lock; the
        window then leaves everything it listens to and never touches the processor or its parts
        again. The processor no longer counts it as its editor from then on. */
    class PartsHolder
    {
    public:
        virtual void releaseProcessorParts() = 0;

    protected:
        ~PartsHolder() = default;
    };

    static constexpr int numNoteOnStates = MidiReshaper::numTableNotes;
    static constexpr int timerIntervalMilliseconds = 200;

    /** Makes the window for the processor; the host owns what it returns. Message thread. */
    using EditorFactory = std::function<juce::AudioProcessorEditor* (PluginProcessor&)>;

    /** Without an editor factory the processor has no editor (as in tests of the processor alone).
        The wrapper's message loop, when given, is kept running as long as the processor keeps
        JUCE up (see KeepsJuceInitialised and holdWrapperMessageThread). */
    explicit PluginProcessor (EditorFactory editorFactory = nullptr, std::shared_ptr<void> wrapperMessageLoop = nullptr);

    /** A window still open is let go of first (PartsHolder). On another thread than the message
        thread (JUCE's VST3 wrapper deletes the processor on the host's thread when the host lets go
        of the edit controller last) the whole destruction, the graph's and the other bases'
        included, runs holding the message thread's lock, which it waits for at most
        destructionLockTimeoutMilliseconds: JUCE's graph and timers must not be delivered to while
        they go. The message thread then waits for the destruction, which waits for nothing of the
        message thread's (a file analysis that cannot stop at once holds it up to half a second).
        Then the lock is released; last, when this was JUCE's last user, the wrapper's message
        thread is stopped and JUCE is shut down (KeepsJuceInitialised). Never call it on a thread
        that holds the message thread's lock while the processor may be JUCE's last user. */
    ~PluginProcessor() override;

    /** How long a destruction off the message thread waits for that thread's lock. A message
        thread busy with one long callback answers well within it; one that does not answer is
        waiting for the deleting thread. */
    static constexpr int destructionLockTimeoutMilliseconds = 5000;

    //==============================================================================
    const juce::String getName() const override;

    /** Prepares the analysis node and the synth for the rate and block size; blocks of other sizes
        are processed all the same. Host or message thread, while no block is processed. */
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;

    /** Releases the analysis node's engine; blocks come out silent until the next prepare. */
    void releaseResources() override;

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessorGraph::processBlock;

    /** The host's bypass, whether it arrives as the bypass parameter (with processBlock) or through
        this call: the audio passes as it came and the preview is silenced at once; the host's MIDI
        and what the keyboards queue meanwhile are dropped, so that no note sounds on when the
        bypass ends. Audio thread. */
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessorGraph::processBlockBypassed;

    /** The host's reset (its transport stopped, say): every preview voice ends and no note counts
        as sounding from the start of the next block. Any thread, between blocks. */
    void reset() override;

    /** The bypass switch (a juce::AudioParameterBool, not among getParameters, as the wrappers'
        own would be); owned by the processor. Any thread reads it. */
    juce::AudioProcessorParameter* getBypassParameter() const override;

    /** The bypass, in a record of stateSize bytes. Message thread. */
    void getStateInformation (juce::MemoryBlock& destData) override;

    /** Restores the bypass from a record that getStateInformation wrote; any other bytes (an empty
        state, one saved before the processor kept a record, damage) change nothing. The size may
        be larger than the data the host holds: JUCE's VST3 wrapper works it out from a size field
        of the state, which damage can set to anything. So at most stateSize bytes are read, fewer
        than any state that can make the wrapper work out a size at all (its own record's
        identifier and size field), and none when the size says there are fewer. Message thread. */
    void setStateInformation (const void* data, int sizeInBytes) override;

    /** The size of the processor's own state. */
    static constexpr int stateSize = 8;

    bool supportsDoublePrecisionProcessing() const override;
    bool acceptsMidi() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** The graph's, except that the analysis node stays in real-time mode: to that node
        non-real-time means a file analysis (every block analysed, nothing published), which a
        host's offline render is not; it is told to analyse on the render's thread instead. The
        same value again does nothing. Called by the host between blocks. */
    void setNonRealtime (bool isProcessingNonRealtime) noexcept override;

    /** Only the plug-in's name: getName is empty, and JUCE's AAX wrapper would otherwise hand an
        empty display name to the host. */
    juce::StringArray getAlternateDisplayNames() const override;

    //==============================================================================
    /** Reports signal presence: signal is present when some block since the last tick carried a
        non-zero sample. Listeners hear of changes only, last added first. Message thread. */
    void timerCallback() override;

    /** With "matchTuningFrequency" off, the synth goes back to 440 Hz at once. Message thread. */
    void settingsChanged() override;

    //==============================================================================
    /** A null listener or one already present is ignored. Message thread. */
    void addListener (Listener* listener);
    /** Removes the listener if present. Message thread. */
    void removeListener (Listener* listener);

    /** Queues the changes from the held audition notes to these (MIDI note numbers) for the audio
        thread: a note-off for each held note that is no longer wanted, then a note-on for each new
        one, all on channel 1 with the velocity (0 to 1) as a MIDI velocity. A message that finds
        the queue full is dropped; the audio thread then silences every note instead. Message
        thread. */
    void setAuditionNotes (const std::vector<int>& notes, float velocity);

    /** The signal state last reported to the listeners (false before the first tick). Message
        thread. */
    bool isSignalPresent() const noexcept                           { return signalPresent; }

    /** The 88 flags of the MIDI notes that sound on the output (entry n for note n), written by the
        audio thread; read them one by one from any thread. */
    const std::atomic<bool>* getNoteOnStates() const noexcept       { return midiReshaper.getNoteOnStates(); }

    Settings& getSettings() noexcept                                { return settings; }
    ViewController& getViewController() noexcept                    { return viewController; }
    RealtimeController& getRealtimeController() noexcept            { return realtimeController; }
    OfflineController& getOfflineController() noexcept              { return offlineController; }
    juce::AudioFormatManager& getAudioFormatManager() noexcept      { return formatManager; }

    /** The graph's synth and analysis nodes; null only while the graph is being rebuilt. */
    Synth* getSynth() const;
    AnalysisProcessor* getAnalysisProcessor() const;

    /** The shared look-and-feel of all editors; alive as long as any processor is. */
    tavrel::RobotoTypefaceLookAndFeel& getSharedLookAndFeel() const noexcept    { return lookAndFeel.get(); }

    /** "BRELT - Version 1.1.0+f999839 - <wrapper> 64-bit", the wrapper being the format the
        plug-in was loaded as ("VST3", "AAX", "Standalone", "Undefined" outside a wrapper). Any
        thread. */
    static juce::String getVersionText();

    /** <user application data>/tavrel/BRELT, the folder of the settings file (Settings::getFolder).
        Any thread. */
    static juce::File getSettingsDirectory();

private:
    void buildGraph();
    void silencePreview() noexcept;
    void processBypassed (juce::MidiBuffer& midiMessages) noexcept;
    void makeLookAndFeelDefault();
    void releaseEditor();

    using NodePtr = juce::AudioProcessorGraph::Node::Ptr;

    const EditorFactory editorFactory;
    Settings settings;
    // The audio thread stores 0 after a block with signal; the timer swaps 1 in.
    std::atomic<int> noSignal { 0 };
    bool signalPresent = false;
    tavrel::ListenerArray<Listener> listeners;
    NodePtr audioInputNode, analysisNode, synthNode, audioOutputNode, midiInputNode;
    // The working nodes' processors, owned by the graph, for the audio thread.
    AnalysisProcessor* analysis = nullptr;
    Synth* synth = nullptr;
    std::unique_ptr<juce::AudioParameterBool> bypass;
    std::atomic<bool> prepared { false };
    std::atomic<bool> resetPending { false };
    juce::MidiBuffer noMidi;            // the analysis node's MIDI: none
    AuditionFifo auditionQueue;

    // Declared before the controllers so that it outlives them: the file controller's analysis
    // thread reads through it until the controller has stopped that thread.
    juce::AudioFormatManager formatManager;

    ViewController viewController;
    RealtimeController realtimeController;
    OfflineController offlineController;

    std::vector<int> heldAuditionNotes;
    MidiReshaper midiReshaper;      // the reshaped MIDI, chord-note table and note-on states

    juce::SharedResourcePointer<tavrel::RobotoTypefaceLookAndFeel> lookAndFeel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginProcessor)
};
