#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "music_theory/KeyHelpers.h"
#include "plugin/processor/AnalysisProcessor.h"
#include "plugin/processor/PluginProcessor.h"
#include "plugin/processor/Synth.h"
#include "tests/harness/TestHelpers.h"

namespace
{
using Set = juce::AudioChannelSet;

juce::AudioProcessor::BusesLayout makeLayout (const Set& input, const Set& output)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (input);
    layout.outputBuses.add (output);
    return layout;
}

/** Test signal: seeded noise with an impulse on channel 0 and a negative spike on channel 1, no
    negative zeros (the graph adds the silent synth, and -0 + 0 is +0). */
juce::AudioBuffer<float> makeSignal (int numChannels, int numSamples, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    juce::AudioBuffer<float> buffer (numChannels, numSamples);

    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (channel, i, noise (random) + 1.0e-3f);

    if (numSamples > 10)
        buffer.setSample (0, 10, 1.0f);

    if (numChannels > 1 && numSamples > 20)
        buffer.setSample (1, 20, -0.25f);

    return buffer;
}

bool isBitExact (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;

    for (int channel = 0; channel < a.getNumChannels(); ++channel)
        if (std::memcmp (a.getReadPointer (channel), b.getReadPointer (channel),
                         sizeof (float) * (size_t) a.getNumSamples()) != 0)
            return false;

    return true;
}

struct SignalRecorder : PluginProcessor::Listener
{
    void signalPresenceChanged (bool present) override
    {
        calls.push_back ({ this, present });
    }

    struct Call
    {
        SignalRecorder* who;
        bool present;
    };

    static std::vector<Call> calls;
};

std::vector<SignalRecorder::Call> SignalRecorder::calls;

/** A processor whose 200 ms timer is stopped, so that the test alone decides when it ticks. */
std::unique_ptr<PluginProcessor> makeProcessorWithManualTicks()
{
    auto processor = std::make_unique<PluginProcessor>();
    processor->stopTimer();
    processor->prepareToPlay (48000.0, 64);
    return processor;
}

void processSilence (PluginProcessor& processor, int numChannels = 2)
{
    juce::AudioBuffer<float> buffer (numChannels, 64);
    buffer.clear();
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
}

std::vector<bool> presenceValues()
{
    std::vector<bool> values;
    for (const auto& call : SignalRecorder::calls)
        values.push_back (call.present);
    return values;
}

/** A processor's window as far as the processor's end concerns it: it listens to a part of the
    processor and to the processor itself, and leaves both when told to let go. Its editor base is
    built on a processor of its own that outlives it, since JUCE's base reads that processor as the
    window goes, while the processor it watches may go first. */
class LettingGoWindow : public juce::AudioProcessorEditor,
                        public PluginProcessor::PartsHolder,
                        private ViewController::Listener,
                        private PluginProcessor::Listener
{
public:
    LettingGoWindow (juce::AudioProcessor& base, PluginProcessor& processorToWatch)
        : juce::AudioProcessorEditor (base), watched (&processorToWatch)
    {
        watched->getViewController().addListener (this);
        watched->addListener (this);
        setSize (100, 100);
    }

    ~LettingGoWindow() override
    {
        if (watched != nullptr)
            leave();
    }

    void releaseProcessorParts() override
    {
        ++releases;
        releasedUnderLock = juce::MessageManager::getInstance()->currentThreadHasLockedMessageManager();
        leave();
    }

    int releases = 0;
    bool releasedUnderLock = false;

private:
    void leave()
    {
        watched->getViewController().removeListener (this);
        watched->removeListener (this);
        watched = nullptr;
    }

    void signalPresenceChanged (bool) override {}

    PluginProcessor* watched;
};
} // namespace

//==============================================================================
TEST (PluginProcessorPassThrough, PassesStereoAndMonoInputUnchangedBlockAfterBlock)
{
    const struct
    {
        Set layout;
        int numChannels;
    } cases[] = { { Set::stereo(), 2 }, { Set::mono(), 1 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.layout.getDescription());
        PluginProcessor processor;
        ASSERT_TRUE (processor.setBusesLayout (makeLayout (c.layout, c.layout)));
        processor.prepareToPlay (48000.0, 512);

        ASSERT_EQ (processor.getTotalNumInputChannels(), c.numChannels);
        ASSERT_EQ (processor.getTotalNumOutputChannels(), c.numChannels);

        // Full blocks, then shorter ones: the output never depends on how the stream is split.
        for (const auto blockSize : { 512, 512, 100, 1, 311 })
        {
            auto buffer = makeSignal (c.numChannels, blockSize, (unsigned) blockSize);
            const auto original = buffer;
            juce::MidiBuffer midi;

            processor.processBlock (buffer, midi);

            EXPECT_TRUE (isBitExact (buffer, original)) << "block of " << blockSize;
        }
    }
}

TEST (PluginProcessorPassThrough, TheFirstBlockAfterEveryPreparePassesOnWhicheverThreadPrepares)
{
    // Hosts on Linux prepare from their own threads, before the plug-in's message loop has run.
    const struct
    {
        Set layout;
        int numChannels;
        bool onMessageThread;
    } cases[] = { { Set::stereo(), 2, true }, { Set::stereo(), 2, false }, { Set::mono(), 1, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.layout.getDescription() + (c.onMessageThread ? " on the message thread" : " on a host thread"));
        PluginProcessor processor;
        ASSERT_TRUE (processor.setBusesLayout (makeLayout (c.layout, c.layout)));

        // Each prepare at a new rate and block size, then its first block, on one thread.
        const auto prepareAndProcess = [&processor, &c] (double rate, int blockSize)
        {
            processor.prepareToPlay (rate, blockSize);
            auto buffer = makeSignal (c.numChannels, blockSize, (unsigned) blockSize);
            const auto original = buffer;
            juce::MidiBuffer midi;
            processor.processBlock (buffer, midi);
            return isBitExact (buffer, original);
        };

        for (const auto& [rate, blockSize] : { std::pair { 44100.0, 512 }, std::pair { 96000.0, 64 }, std::pair { 22050.0, 1000 } })
        {
            bool passed = false;

            if (c.onMessageThread)
                passed = prepareAndProcess (rate, blockSize);
            else
                std::thread ([&] { passed = prepareAndProcess (rate, blockSize); }).join();

            EXPECT_TRUE (passed) << rate << " Hz, blocks of " << blockSize;
            processor.releaseResources();
        }
    }
}

TEST (PluginProcessorPassThrough, HostMidiWithoutNotesLeavesTheAudioUnchanged)
{
    PluginProcessor processor;
    processor.prepareToPlay (44100.0, 256);

    auto buffer = makeSignal (2, 256, 7);
    const auto original = buffer;
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (5, 7, 90), 3);
    midi.addEvent (juce::MidiMessage::pitchWheel (2, 9000), 100);

    processor.processBlock (buffer, midi);

    EXPECT_TRUE (isBitExact (buffer, original));
}

TEST (PluginProcessorPassThrough, ARateNoAudioRunsAtLeavesItSilentUntilARealOne)
{
    // The synth's envelopes and phases at such rates gave NaN into the host's buffer.
    const auto blockWithNotes = [] (PluginProcessor& processor, int blockSize)
    {
        processor.setAuditionNotes ({ 60, 64, 67 }, 0.8f);
        auto buffer = makeSignal (2, blockSize, 3);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 72, (juce::uint8) 100), 0);

        for (int block = 0; block < 20; ++block)
            processor.processBlock (buffer, midi);

        return buffer;
    };

    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto infinity = std::numeric_limits<double>::infinity();

    for (const auto rate : { 0.0, -48000.0, nan, infinity, -infinity, 1.0e-300, 0.5 })
    {
        SCOPED_TRACE (rate);
        PluginProcessor processor;
        processor.prepareToPlay (48000.0, 256);
        processor.prepareToPlay (rate, 256);

        const auto silent = blockWithNotes (processor, 256);
        EXPECT_EQ (silent.getMagnitude (0, 256), 0.0f);
        EXPECT_EQ (silent.getMagnitude (1, 256), 0.0f);

        // A real rate afterwards plays as ever.
        processor.prepareToPlay (44100.0, 256);
        const auto played = blockWithNotes (processor, 256);
        EXPECT_TRUE (std::isfinite (played.getMagnitude (0, 256)));
        EXPECT_GT (played.getMagnitude (0, 256), 0.0f);
    }

    // The lowest rate taken still gives finite audio.
    PluginProcessor processor;
    processor.prepareToPlay (1.0, 256);
    const auto slow = blockWithNotes (processor, 256);
    EXPECT_TRUE (std::isfinite (slow.getMagnitude (0, 256)));
}

TEST (PluginProcessorLayouts, AcceptsOnlyMonoToMonoAndStereoToStereo)
{
    const struct
    {
        Set input, output;
        bool accepted;
    } cases[] = {
        { Set::stereo(),          Set::stereo(),          true },
        { Set::mono(),            Set::mono(),            true },
        { Set::stereo(),          Set::mono(),            false },
        { Set::mono(),            Set::stereo(),          false },
        { Set::disabled(),        Set::stereo(),          false },
        { Set::stereo(),          Set::disabled(),        false },
        { Set::disabled(),        Set::disabled(),        false },
        { Set::createLCR(),       Set::createLCR(),       false },
        { Set::create5point1(),   Set::create5point1(),   false },
        { Set::discreteChannels (2), Set::discreteChannels (2), false },
    };

    PluginProcessor processor;

    for (const auto& c : cases)
        EXPECT_EQ (processor.checkBusesLayoutSupported (makeLayout (c.input, c.output)), c.accepted)
            << c.input.getDescription() << " -> " << c.output.getDescription();
}

TEST (PluginProcessorLayouts, StartsStereoWithBothBusesEnabled)
{
    PluginProcessor processor;

    EXPECT_EQ (processor.getChannelLayoutOfBus (true, 0), Set::stereo());
    EXPECT_EQ (processor.getChannelLayoutOfBus (false, 0), Set::stereo());
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
}

TEST (PluginProcessorIdentity, HasAnEditorExactlyWhenItsEntrySuppliesOne)
{
    PluginProcessor bare;
    EXPECT_FALSE (bare.hasEditor());
    EXPECT_EQ (bare.createEditor(), nullptr);

    PluginProcessor* builtFor = nullptr;
    PluginProcessor withEditor ([&builtFor] (PluginProcessor& p) -> juce::AudioProcessorEditor*
    {
        builtFor = &p;
        return new juce::GenericAudioProcessorEditor (p);
    });

    EXPECT_TRUE (withEditor.hasEditor());
    std::unique_ptr<juce::AudioProcessorEditor> editor (withEditor.createEditor());
    EXPECT_NE (editor, nullptr);
    EXPECT_EQ (builtFor, &withEditor);
}

TEST (PluginProcessorIdentity, HasOnlyItsBypassAsAHostParameterAndTheFrameworksDefaults)
{
    PluginProcessor processor;

    EXPECT_EQ (processor.getName(), juce::String());
    EXPECT_TRUE (processor.getParameters().isEmpty());
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.supportsDoublePrecisionProcessing());
    EXPECT_EQ (processor.getAlternateDisplayNames(), juce::StringArray { "BRELT" });

    auto* bypass = dynamic_cast<juce::AudioParameterBool*> (processor.getBypassParameter());
    ASSERT_NE (bypass, nullptr);
    EXPECT_EQ (bypass->getName (100), "Bypass");
    EXPECT_FALSE (bypass->get());
    EXPECT_EQ (static_cast<juce::AudioProcessorParameter*> (bypass)->getDefaultValue(), 0.0f);
    // The VST3 wrapper numbers it by this hash: the number it gave the bypass it used to make.
    EXPECT_EQ ((juce::uint32) bypass->getParameterID().hashCode(), 0x62797073u); // 'byps'

    ASSERT_NE (processor.getSynth(), nullptr);
    ASSERT_NE (processor.getAnalysisProcessor(), nullptr);
}

TEST (PluginProcessorState, KeepsTheBypassAndIgnoresEveryOtherByteString)
{
    PluginProcessor saved;
    saved.getBypassParameter()->setValueNotifyingHost (1.0f);
    juce::MemoryBlock bypassedState;
    saved.getStateInformation (bypassedState);
    ASSERT_EQ (bypassedState.getSize(), (size_t) PluginProcessor::stateSize);

    saved.getBypassParameter()->setValueNotifyingHost (0.0f);
    juce::MemoryBlock activeState;
    saved.getStateInformation (activeState);

    PluginProcessor restored;
    auto& bypass = *restored.getBypassParameter();
    restored.setStateInformation (bypassedState.getData(), (int) bypassedState.getSize());
    EXPECT_EQ (bypass.getValue(), 1.0f);
    restored.setStateInformation (activeState.getData(), (int) activeState.getSize());
    EXPECT_EQ (bypass.getValue(), 0.0f);

    // Anything else leaves the bypass as it is: nothing, too little, another record, another
    // version, a value that is neither off nor on, and sizes that say less than there is.
    struct Case { const char* name; std::vector<juce::uint8> bytes; int size; };
    auto record = [&bypassedState] { const auto* b = static_cast<const juce::uint8*> (bypassedState.getData());
                                     return std::vector<juce::uint8> (b, b + bypassedState.getSize()); };
    auto changed = [&record] (size_t index, juce::uint8 value) { auto r = record(); r[index] = value; return r; };
    const Case cases[] { { "empty", {}, 0 },
                         { "cut short", record(), PluginProcessor::stateSize - 1 },
                         { "negative size", record(), -1 },
                         { "other identifier", changed (0, 'X'), PluginProcessor::stateSize },
                         { "other version", changed (4, 2), PluginProcessor::stateSize },
                         { "bypass value 2", changed (5, 2), PluginProcessor::stateSize } };

    for (const auto& c : cases)
    {
        restored.setStateInformation (c.bytes.empty() ? nullptr : c.bytes.data(), c.size);
        EXPECT_EQ (bypass.getValue(), 0.0f) << c.name;
    }

    // A size far beyond the data, as JUCE's VST3 wrapper can pass it from a damaged state that
    // still holds its 23-byte record: only the processor's own bytes are read (AddressSanitizer
    // watches the heap block's end).
    auto shortest = record();
    shortest.resize (23, 0);
    restored.setStateInformation (shortest.data(), std::numeric_limits<int>::max());
    EXPECT_EQ (bypass.getValue(), 1.0f);
}

//==============================================================================
TEST (PluginProcessorSignal, ReportsPresenceFromTheBlocksSinceTheLastTick)
{
    auto processor = makeProcessorWithManualTicks();
    SignalRecorder recorder;
    SignalRecorder::calls.clear();
    processor->addListener (&recorder);

    // The flag starts as "a block had signal": the first tick reports presence.
    processor->timerCallback();
    EXPECT_EQ (presenceValues(), (std::vector<bool> { true }));
    EXPECT_TRUE (processor->isSignalPresent());

    processSilence (*processor);
    processor->timerCallback();
    EXPECT_EQ (presenceValues(), (std::vector<bool> { true, false }));

    // Silence again changes nothing, so nobody is told.
    processSilence (*processor);
    processor->timerCallback();
    EXPECT_EQ (presenceValues(), (std::vector<bool> { true, false }));

    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    buffer.setSample (1, 63, 1.0e-30f);
    juce::MidiBuffer midi;
    processor->processBlock (buffer, midi);
    processSilence (*processor);
    processor->timerCallback();
    EXPECT_EQ (presenceValues(), (std::vector<bool> { true, false, true }));

    // No block at all since the last tick: absent.
    processor->timerCallback();
    EXPECT_EQ (presenceValues(), (std::vector<bool> { true, false, true, false }));

    processor->removeListener (&recorder);
}

TEST (PluginProcessorSignal, ListenersAreCalledOnceEachLastAddedFirst)
{
    auto processor = makeProcessorWithManualTicks();
    SignalRecorder first, second, removed;
    SignalRecorder::calls.clear();

    processor->addListener (&first);
    processor->addListener (nullptr);
    processor->addListener (&second);
    processor->addListener (&first);
    processor->addListener (&removed);
    processor->removeListener (&removed);
    processor->removeListener (nullptr);

    processor->timerCallback();

    ASSERT_EQ (SignalRecorder::calls.size(), 2u);
    EXPECT_EQ (SignalRecorder::calls[0].who, &second);
    EXPECT_EQ (SignalRecorder::calls[1].who, &first);

    processor->removeListener (&first);
    processor->removeListener (&second);
}

TEST (PluginProcessorSignal, TheRunningTimerReportsEvery200Milliseconds)
{
    PluginProcessor processor;
    processor.prepareToPlay (48000.0, 64);
    SignalRecorder recorder;
    SignalRecorder::calls.clear();
    processor.addListener (&recorder);

    ASSERT_TRUE (brelt::test::pumpMessagesUntil ([] { return SignalRecorder::calls.size() == 1; }, 2000));
    EXPECT_TRUE (SignalRecorder::calls[0].present);

    processSilence (processor);
    ASSERT_TRUE (brelt::test::pumpMessagesUntil ([] { return SignalRecorder::calls.size() == 2; }, 2000));
    EXPECT_FALSE (SignalRecorder::calls[1].present);

    processor.removeListener (&recorder);
}

//==============================================================================
TEST (PluginProcessorAudition, AFullQueueIsEmptiedAndTheAudioStillPasses)
{
    PluginProcessor processor;
    processor.prepareToPlay (48000.0, 128);

    // The keyboards asked for 127 notes (a full queue) and then for one more while no block ran:
    // the last note-on is dropped.
    std::vector<int> notes;
    for (int note = 0; note < 127; ++note)
        notes.push_back (note);

    processor.setAuditionNotes (notes, 0.5f);
    notes.push_back (127);
    processor.setAuditionNotes (notes, 0.5f);

    // The queued notes are replaced by one all-notes-off: nothing sounds, then or later.
    for (int block = 0; block < 3; ++block)
    {
        juce::AudioBuffer<float> buffer (2, 128);
        buffer.clear();
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
        EXPECT_EQ (buffer.getMagnitude (0, buffer.getNumSamples()), 0.0f) << "block " << block;
    }

    // Releasing all 128 held notes fills the queue again; after that block the queue works as
    // before and a new note sounds.
    processor.setAuditionNotes ({}, 0.5f);
    juce::AudioBuffer<float> buffer (2, 128);
    juce::MidiBuffer midi;
    buffer.clear();
    processor.processBlock (buffer, midi);

    processor.setAuditionNotes ({ 69 }, 1.0f);
    buffer.clear();
    processor.processBlock (buffer, midi);
    EXPECT_GT (buffer.getMagnitude (0, buffer.getNumSamples()), 0.0f);
}

TEST (PluginProcessorAudition, QueuedNotesReachTheSynthWithoutHostMidi)
{
    PluginProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    processor.setAuditionNotes ({ 69 }, 0.8f);

    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    EXPECT_GT (buffer.getMagnitude (0, buffer.getNumSamples()), 0.0f);

    // Auditioned notes are not host MIDI: they do not mark notes as sounding on the keyboards.
    for (int note = 0; note < PluginProcessor::numNoteOnStates; ++note)
        EXPECT_FALSE (processor.getNoteOnStates()[note].load()) << note;
}

TEST (PluginProcessorMidi, HostNotesReachTheSynthAndAShortChordLeavesNothingSounding)
{
    PluginProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    processor.getRealtimeController().setSelectedKey (tavrel::MusicTheory::parseKeyText ("C:maj"));
    processor.getRealtimeController().setChords (true);

    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (3, 60, (juce::uint8) 100), 100);
    midi.addEvent (juce::MidiMessage::noteOff (3, 60), 300);
    processor.processBlock (buffer, midi);

    EXPECT_GT (buffer.getMagnitude (0, 512), 0.0f);

    for (int note = 0; note < PluginProcessor::numNoteOnStates; ++note)
        EXPECT_FALSE (processor.getNoteOnStates()[note].load()) << note;

    // The chord's release fades within about 528 samples; after that the output is silent.
    for (int block = 0; block < 3; ++block)
    {
        buffer.clear();
        midi.clear();
        processor.processBlock (buffer, midi);
    }

    EXPECT_EQ (buffer.getMagnitude (0, 512), 0.0f);
}

TEST (PluginProcessorMidi, NotesInBlocksLongerThanPreparedSoundAsIfTheHostHadPreparedForThem)
{
    // Host notes at the edges of the prepared size and one auditioned note, in one block four
    // times the prepared size.
    const auto render = [] (int preparedBlockSize)
    {
        PluginProcessor processor;
        processor.prepareToPlay (48000.0, preparedBlockSize);
        processor.setAuditionNotes ({ 72 }, 0.8f);

        juce::AudioBuffer<float> buffer (2, 512);
        buffer.clear();
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        midi.addEvent (juce::MidiMessage::noteOn (2, 64, (juce::uint8) 100), 127);
        midi.addEvent (juce::MidiMessage::noteOn (3, 67, (juce::uint8) 100), 128);
        midi.addEvent (juce::MidiMessage::noteOff (1, 60), 300);
        midi.addEvent (juce::MidiMessage::noteOn (4, 71, (juce::uint8) 100), 511);
        processor.processBlock (buffer, midi);
        return buffer;
    };

    const auto expected = render (512);
    ASSERT_GT (expected.getMagnitude (0, 512), 0.0f);

    for (const auto preparedBlockSize : { 128, 100, 1 })
        EXPECT_TRUE (isBitExact (render (preparedBlockSize), expected)) << "prepared for " << preparedBlockSize;
}

TEST (PluginProcessorMidi, ABlockWithoutSamplesStillDeliversItsNotes)
{
    // Hosts send MIDI in empty blocks; a note-off there must end the note.
    PluginProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;

    buffer.clear();
    midi.addEvent (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100), 0);
    processor.setAuditionNotes ({ 76 }, 0.8f);
    processor.processBlock (buffer, midi);
    ASSERT_GT (buffer.getMagnitude (0, 256), 0.0f);

    juce::AudioBuffer<float> empty (2, 0);
    midi.clear();
    midi.addEvent (juce::MidiMessage::noteOff (1, 69), 0);
    processor.setAuditionNotes ({}, 0.8f);
    processor.processBlock (empty, midi);
    EXPECT_FALSE (processor.getNoteOnStates()[69].load());

    // The releases fade within about 528 samples; after that the output is silent.
    for (int block = 0; block < 4; ++block)
    {
        buffer.clear();
        midi.clear();
        processor.processBlock (buffer, midi);
    }

    EXPECT_EQ (buffer.getMagnitude (0, 256), 0.0f);
}

TEST (PluginProcessorMidi, FoldKeysFollowsTheKeySelectedSinceTheLastBlock)
{
    PluginProcessor processor;
    processor.prepareToPlay (48000.0, 64);
    auto& controller = processor.getRealtimeController();
    controller.setFoldKeys (true);

    const auto playAndRelease = [&processor] (int note)
    {
        juce::AudioBuffer<float> buffer (2, 64);
        buffer.clear();
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
        processor.processBlock (buffer, midi);
        const auto sounded = processor.getNoteOnStates()[note].load();

        midi.clear();
        midi.addEvent (juce::MidiMessage::noteOff (1, note), 0);
        processor.processBlock (buffer, midi);
        return sounded;
    };

    // No key selected yet: every note is outside it.
    EXPECT_FALSE (playAndRelease (60));

    controller.setSelectedKey (tavrel::MusicTheory::parseKeyText ("C:maj"));
    EXPECT_TRUE (playAndRelease (60));
    EXPECT_FALSE (playAndRelease (61));

    controller.setSelectedKey (tavrel::MusicTheory::parseKeyText ("Db:maj"));
    EXPECT_TRUE (playAndRelease (61));
    EXPECT_FALSE (playAndRelease (62));
}

//==============================================================================
TEST (PluginProcessorSilence, HostBypassAndResetSilenceThePreviewWithinOneBlock)
{
    // The bypass reaches the processor as its parameter (VST3, AAX) or through processBlockBypassed.
    enum class HostAction { bypassParameter, bypassCall, reset };

    for (const auto action : { HostAction::bypassParameter, HostAction::bypassCall, HostAction::reset })
    {
        SCOPED_TRACE (action == HostAction::bypassParameter ? "bypass parameter"
                      : action == HostAction::bypassCall ? "bypass call" : "reset");
        PluginProcessor processor;
        processor.prepareToPlay (48000.0, 256);

        // A host note and an auditioned one, both held.
        auto buffer = makeSignal (2, 256, 1);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100), 0);
        processor.setAuditionNotes ({ 72 }, 0.8f);
        processor.processBlock (buffer, midi);
        ASSERT_TRUE (processor.getNoteOnStates()[69].load());

        auto original = makeSignal (2, 256, 2);
        buffer = original;
        midi.clear();

        if (action == HostAction::bypassParameter)
        {
            // The release of the host note comes while bypassed; the plug-in never sees it.
            midi.addEvent (juce::MidiMessage::noteOff (1, 69), 10);
            processor.getBypassParameter()->setValueNotifyingHost (1.0f);
            processor.processBlock (buffer, midi);
            EXPECT_TRUE (isBitExact (buffer, original));
            EXPECT_TRUE (midi.isEmpty());
            processor.getBypassParameter()->setValueNotifyingHost (0.0f);
        }
        else if (action == HostAction::bypassCall)
        {
            midi.addEvent (juce::MidiMessage::noteOff (1, 69), 10);
            processor.processBlockBypassed (buffer, midi);
            EXPECT_TRUE (isBitExact (buffer, original));
        }
        else
        {
            processor.reset();
            processor.processBlock (buffer, midi);
            EXPECT_TRUE (isBitExact (buffer, original));
        }

        EXPECT_FALSE (processor.getNoteOnStates()[69].load());

        for (int block = 0; block < 3; ++block)
        {
            original = makeSignal (2, 256, 3 + (unsigned) block);
            buffer = original;
            midi.clear();
            processor.processBlock (buffer, midi);
            EXPECT_TRUE (isBitExact (buffer, original)) << "block " << block << " after";
        }

        // The keyboards release their note afterwards; a new note plays as before.
        processor.setAuditionNotes ({}, 0.8f);
        processor.setAuditionNotes ({ 74 }, 0.8f);
        buffer.clear();
        processor.processBlock (buffer, midi);
        EXPECT_GT (buffer.getMagnitude (0, 256), 0.0f);
    }
}

//==============================================================================
TEST (PluginProcessorOfflineRender, TheLiveAnalysisKeepsItsRulesWhileTheHostRendersOffline)
{
    PluginProcessor processor;
    processor.stopTimer();
    processor.prepareToPlay (48000.0, 512);
    auto& controller = processor.getRealtimeController();
    auto* node = processor.getAnalysisProcessor();
    ASSERT_NE (node, nullptr);

    // More than four seconds of audio: enough for the engine's first query.
    const auto render = [&processor] (double seconds)
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;

        for (int done = 0; done < (int) (seconds * 48000.0); done += 512)
        {
            buffer.clear();
            processor.processBlock (buffer, midi);
        }
    };

    // A host bounce switches the plug-in to non-real-time processing; the live node is not a
    // file analysis and must not become one.
    processor.setNonRealtime (true);
    EXPECT_TRUE (processor.isNonRealtime());
    EXPECT_FALSE (node->isNonRealtime());

    // Stopped: the bounce is not analysed, so starting again afterwards shows nothing from it.
    controller.setAnalysing (false);
    render (4.2);
    processor.setNonRealtime (false);
    controller.setAnalysing (true);
    render (0.1);
    EXPECT_TRUE (node->getResult() == AnalysisResult()) << node->getResult().tuningFrequency;

    // Running, from a reset (as the page does it): the bounce is analysed and its result
    // published for the page.
    controller.resetAnalysis();
    controller.setAnalysing (false);
    controller.setAnalysing (true);
    processor.setNonRealtime (true);
    render (4.2);
    EXPECT_GT (node->getResult().tuningFrequency, 0.0f);
}

//==============================================================================
TEST (PluginProcessorSettings, TuningOptionOffPutsTheSynthBackTo440AtOnce)
{
    PluginProcessor processor;
    auto* synth = processor.getSynth();
    ASSERT_NE (synth, nullptr);

    synth->getTuningParameter() = 432.0f;
    processor.getViewController().setView (0);
    processor.getSettings().setMatchTuningFrequency (false);

    EXPECT_FLOAT_EQ (synth->getTuningParameter().get(), 440.0f);

    processor.getSettings().setMatchTuningFrequency (true);
}

TEST (PluginProcessorSettings, TheTuningOptionSwitchedInOneInstanceReachesEveryInstancesSynth)
{
    // Two plug-ins in one host read one settings file; the option switched off in one window is
    // off for both, so neither synth may keep a detected tuning.
    PluginProcessor first, second;
    second.getRealtimeController().setResult ([]
    {
        AnalysisResult result;
        result.tuningFrequency = 436.0f;
        result.fullProfileKeys[0] = { tavrel::MusicTheory::parseKeyText ("C:maj"), 0.9f };
        return result;
    }());
    ASSERT_FLOAT_EQ (second.getSynth()->getTuningParameter().get(), 436.0f);

    first.getSettings().setMatchTuningFrequency (false);
    EXPECT_FALSE (second.getSettings().getMatchTuningFrequency());
    EXPECT_FLOAT_EQ (second.getSynth()->getTuningParameter().get(), 440.0f);

    // Switched on again: the second plug-in's page shows, so its result's tuning returns.
    first.getSettings().setMatchTuningFrequency (true);
    EXPECT_FLOAT_EQ (second.getSynth()->getTuningParameter().get(), 436.0f);
}

//==============================================================================
TEST (PluginProcessorWindow, AProcessorDeletedBeforeItsWindowMakesTheWindowLetGoWhileItsPartsAreThere)
{
    // Some hosts end the plug-in with its window still open, and JUCE's wrapper then deletes the
    // processor first: on the message thread, or on the host's thread holding the message
    // thread's lock (JUCE's graph cannot go elsewhere without a message pending for it).
    for (const auto onHostThread : { false, true })
    {
        SCOPED_TRACE (onHostThread ? "deleted on a host's thread" : "deleted on the message thread");

        juce::AudioProcessorGraph windowBase;
        LettingGoWindow* window = nullptr;
        auto processor = std::make_unique<PluginProcessor> ([&] (PluginProcessor& p) -> juce::AudioProcessorEditor*
        {
            return window = new LettingGoWindow (windowBase, p);
        });

        std::unique_ptr<juce::AudioProcessorEditor> hostsWindow (processor->createEditorIfNeeded());
        ASSERT_NE (window, nullptr);

        if (onHostThread)
        {
            std::atomic<bool> deleted { false };
            std::thread host ([&]
            {
                const juce::MessageManagerLock lock;
                processor.reset();
                deleted = true;
            });

            EXPECT_TRUE (brelt::test::pumpMessagesUntil ([&] { return deleted.load(); }, 10000));
            host.join();
        }
        else
        {
            processor.reset();
        }

        // Once, and with the window's thread held; the processor then no longer counts the window
        // as its editor (JUCE asserts otherwise as the processor goes).
        EXPECT_EQ (window->releases, 1);
        EXPECT_TRUE (window->releasedUnderLock);
    }
}

//==============================================================================
namespace
{
/** Counts the parts of an object that went while the deleting thread held the message thread's
    lock. */
struct CountedAsItGoes
{
    explicit CountedAsItGoes (std::atomic<int>& countToUse) : count (countToUse) {}

    ~CountedAsItGoes()
    {
        if (juce::MessageManager::getInstance()->currentThreadHasLockedMessageManager())
            ++count;
    }

    std::atomic<int>& count;
};

/** Goes as the processor does: a base after the lock's, a member, and the lock taken first thing. */
class LockedAsItGoes final : private DestroyedUnderMessageLock,
                             private CountedAsItGoes
{
public:
    LockedAsItGoes (std::atomic<int>& count, int timeoutMillisecondsToUse, std::atomic<bool>& lockedToSet)
        : CountedAsItGoes (count), member (count), timeoutMilliseconds (timeoutMillisecondsToUse), locked (lockedToSet)
    {
    }

    ~LockedAsItGoes()
    {
        locked = lockForDestruction (timeoutMilliseconds);
    }

private:
    CountedAsItGoes member;
    int timeoutMilliseconds;
    std::atomic<bool>& locked;
};

/** Deletes the object on a thread of its own, as a host may, while this (the message) thread
    delivers; false when that did not end within a generous bound. */
template <typename Object>
bool deleteOnAHostsThread (std::unique_ptr<Object>& object)
{
    std::atomic<bool> deleted { false };
    std::thread host ([&]
    {
        object.reset();
        deleted = true;
    });

    const auto ended = brelt::test::pumpMessagesUntil ([&] { return deleted.load(); }, 20000);
    host.join();
    return ended;
}

/** Twenty minutes of a quiet tone as a 16-bit mono WAV: its analysis takes seconds even on a fast
    machine. */
juce::File writeLongWav (const juce::File& file)
{
    constexpr double rate = 8000.0;
    constexpr int seconds = 20 * 60;
    juce::AudioBuffer<float> buffer (1, (int) rate);

    for (int i = 0; i < buffer.getNumSamples(); ++i)
        buffer.setSample (0, i, 0.2f * std::sin (2.0f * juce::MathConstants<float>::pi * 220.0f * (float) i / (float) rate));

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(), rate, 1, 16, {}, 0));

    for (int second = 0; writer != nullptr && second < seconds; ++second)
        writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());

    return file;
}
} // namespace

TEST (PluginProcessorTeardown, OffTheMessageThreadTheLockIsHeldUntilTheLastBaseHasGone)
{
    // JUCE's VST3 wrapper deletes the processor on a host's thread when the host lets go of the
    // edit controller last; the message thread meanwhile delivers (here: this thread, pumping).
    std::atomic<int> partsGoneUnderLock { 0 };
    std::atomic<bool> locked { false };
    auto object = std::make_unique<LockedAsItGoes> (partsGoneUnderLock, 10000, locked);

    EXPECT_TRUE (deleteOnAHostsThread (object));
    EXPECT_TRUE (locked);
    EXPECT_EQ (partsGoneUnderLock, 2) << "the member and the base after the lock's";

    // On the message thread there is nothing to wait for.
    partsGoneUnderLock = 0;
    object = std::make_unique<LockedAsItGoes> (partsGoneUnderLock, 10000, locked);
    object.reset();
    EXPECT_TRUE (locked);
    EXPECT_EQ (partsGoneUnderLock, 2);
}

TEST (PluginProcessorTeardown, AMessageThreadThatWaitsForTheDeletingThreadHoldsItUpOnlyForTheBound)
{
    // This thread, the message thread, waits for the deleting thread without delivering anything;
    // the deletion must neither hang nor take the lock.
    std::atomic<int> partsGoneUnderLock { 0 };
    std::atomic<bool> locked { true };
    auto object = std::make_unique<LockedAsItGoes> (partsGoneUnderLock, 100, locked);
    juce::WaitableEvent deleted;

    std::thread host ([&]
    {
        object.reset();
        deleted.signal();
    });

    EXPECT_TRUE (deleted.wait (20000));
    host.join();

    EXPECT_FALSE (locked);
    EXPECT_EQ (partsGoneUnderLock, 0);

    // The lock's message, abandoned, passes harmlessly.
    brelt::test::pumpMessages (50);
}

TEST (PluginProcessorTeardown, DeletedOnAHostsThreadWhileItPlaysAndAnalysesAFileRaisesNoAssertion)
{
    // Without the lock JUCE's graph goes with an update pending that the message thread may be
    // delivering, and JUCE asserts (which fails this test); the processor's, the graph's, the file
    // controller's and the settings' timers tick meanwhile.
    brelt::test::TemporaryFolder folder;
    const auto file = writeLongWav (folder.getChildFile ("long.wav"));
    ASSERT_GT (file.getSize(), 1000000);

    // Another processor keeps the shared parts (look-and-feel, settings file) alive, as other
    // instances in a host do.
    PluginProcessor other;

    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        auto processor = std::make_unique<PluginProcessor>();
        processor->prepareToPlay (48000.0, 512);

        auto buffer = makeSignal (2, 512, (unsigned) round);
        juce::MidiBuffer midi;

        for (int block = 0; block < 4; ++block)
            processor->processBlock (buffer, midi);

        processor->getOfflineController().analyseFile (file.getFullPathName());
        brelt::test::pumpMessages (round % 4 * 20);
        ASSERT_TRUE (processor->getOfflineController().isAnalysing());
        EXPECT_TRUE (deleteOnAHostsThread (processor));
    }
}

//==============================================================================
TEST (PluginProcessorLookAndFeel, ProcessorsShareOneWhichOutlivesTheFirstAndGoesWithTheLast)
{
    const auto isOurs = [] (juce::LookAndFeel& lf) { return dynamic_cast<tavrel::RobotoTypefaceLookAndFeel*> (&lf) != nullptr; };

    auto first = std::make_unique<PluginProcessor>();
    auto second = std::make_unique<PluginProcessor>();
    auto* shared = &first->getSharedLookAndFeel();

    EXPECT_EQ (&second->getSharedLookAndFeel(), shared);
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), shared);

    first.reset();
    EXPECT_EQ (&second->getSharedLookAndFeel(), shared);
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), shared);

    second.reset();
    EXPECT_FALSE (isOurs (juce::LookAndFeel::getDefaultLookAndFeel()));

    // A later processor makes a new one and installs it again.
    PluginProcessor third;
    EXPECT_TRUE (isOurs (juce::LookAndFeel::getDefaultLookAndFeel()));
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &third.getSharedLookAndFeel());
}

TEST (PluginProcessorLookAndFeel, AProcessorBuiltOffTheMessageThreadSwitchesTheDefaultThere)
{
    std::unique_ptr<PluginProcessor> processor;
    juce::WaitableEvent built;

    std::thread host ([&] {
        processor = std::make_unique<PluginProcessor>();
        built.signal();
    });

    ASSERT_TRUE (built.wait (10000));
    host.join();

    // Nothing switched yet on the host's thread; the message loop does it.
    EXPECT_TRUE (brelt::test::pumpMessagesUntil ([&] { return &juce::LookAndFeel::getDefaultLookAndFeel()
                                                               == &processor->getSharedLookAndFeel(); }, 2000));
    processor.reset();
    EXPECT_EQ (dynamic_cast<tavrel::RobotoTypefaceLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
}
