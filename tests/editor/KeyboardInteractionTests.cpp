/*
 * Tests how KeyboardInteraction ties a piano Keyboard and a FoldKeyboard to a PluginProcessor. A
 * press on either keyboard sends notes through a callback, with the gain as velocity. With chords
 * on and a key selected, the press sends the key's triad built upward from the pressed note and
 * names it on that keyboard. Selecting a key sets the in-key states and the fold keyboard's
 * pitches. Host MIDI fed to the processor reaches both keyboards only when timerCallback runs. The
 * fixture records every send, so each test can check the exact sequence of note lists, including
 * the empty list that a release or the interaction's destruction sends.
 */
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "music_theory/KeyHelpers.h"
#include "plugin/editor/KeyboardInteraction.h"
#include "plugin/processor/PluginProcessor.h"
#include "plugin/processor/Synth.h"
#include "tests/harness/UiTestSupport.h"

namespace
{
using namespace tavrel::MusicTheory;
using tavrel::test::makeMouseEvent;

// One call of the interaction's note callback; an empty note list is what a release sends, as the
// checks after each release expect { {}, gain }.
struct SentNotes
{
    std::vector<int> notes;
    float velocity;

    bool operator== (const SentNotes& other) const
    {
        // Velocities are compared exactly, so a test passes only if the gain value reaches the
        // callback unchanged, as 0.7f or 0.25f.
        return notes == other.notes && velocity == other.velocity;
    }
};

// Lets gtest print SentNotes in failure messages, for example "{ 64 67 71 } at 0.7".
std::ostream& operator<< (std::ostream& os, const SentNotes& sent)
{
    os << "{";
    for (auto n : sent.notes)
        os << " " << n;
    return os << " } at " << sent.velocity;
}

/** The point at which a press hits the key with this MIDI number: below the black keys for a
    white key, half-way down a black one. */
juce::Point<float> keyPoint (const Keyboard& keyboard, int midiNoteNumber)
{
    const auto bounds = keyboard.getKeyBounds (midiNoteNumber);
    // At 549 x 84 a black key is 63 px high and a white one 84. So Db3 at { 16, 0, 17, 63 } is hit
    // at (24.5, 33), and C3 at { 2, 0, 25, 84 } at (14.5, 80), below every black key.
    return { bounds.getCentreX(), bounds.getBottom() - (bounds.getHeight() < 80.0f ? 30.0f : 4.0f) };
}

juce::Point<float> keyPoint (const FoldKeyboard& keyboard, int midiNoteNumber)
{
    // Fold keys sit in equal slots, so the centre of a key's bounds lies inside that key.
    for (const auto& key : keyboard.getKeys())
        if (key.pitch.getMidiNoteNumber() == midiNoteNumber)
            return key.bounds.getCentre();

    // A non-fatal failure; the test goes on with the origin, which lies left of every key and hits
    // none.
    ADD_FAILURE() << "no fold key for MIDI " << midiNoteNumber;
    return {};
}

template <typename KeyboardType>
void pressKey (KeyboardType& keyboard, int midiNoteNumber)
{
    keyboard.mouseDown (makeMouseEvent (keyboard, keyPoint (keyboard, midiNoteNumber),
                                        juce::ModifierKeys::leftButtonModifier, false));
}

template <typename KeyboardType>
void releaseKey (KeyboardType& keyboard)
{
    // The release point (1, 1) lies left of the keys, which start at x 2, so the release hits no
    // key whichever key was pressed.
    keyboard.mouseUp (makeMouseEvent (keyboard, { 1.0f, 1.0f }, {}, false));
}

/** The keys of a keyboard (only the sounding ones, or all), each as the projection gives it. */
template <typename KeyboardType, typename Projection>
auto collectKeys (const KeyboardType& keyboard, bool soundingOnly, Projection project)
{
    // decltype does not evaluate front(), so the element type comes from the projection's return
    // type even when the keyboard has no keys.
    std::vector<decltype (project (keyboard.getKeys().front()))> result;

    // Keys come out in getKeys order: rising MIDI numbers on the piano keyboard, slots from left
    // to right on the fold keyboard.
    for (const auto& key : keyboard.getKeys())
        if (! soundingOnly || key.state == KeyState::sounding)
            result.push_back (project (key));

    return result;
}

std::vector<int> soundingMidiNumbers (const Keyboard& keyboard)
{
    return collectKeys (keyboard, true, [] (const Keyboard::Key& key) { return key.pitch.getMidiNoteNumber(); });
}

std::vector<std::string> soundingNames (const FoldKeyboard& keyboard)
{
    return collectKeys (keyboard, true, [] (const FoldKeyboard::Key& key) { return key.pitch.getName(); });
}

std::vector<std::string> foldKeyNames (const FoldKeyboard& keyboard)
{
    return collectKeys (keyboard, false, [] (const FoldKeyboard::Key& key) { return key.pitch.getName(); });
}

void processMidi (PluginProcessor& processor, const juce::MidiMessage& message)
{
    // A stereo block of 64 samples, the block size given to prepareToPlay, with the one message at
    // sample 0.
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    juce::MidiBuffer midi;
    midi.addEvent (message, 0);
    processor.processBlock (buffer, midi);
}

/** Two keyboards at the footers' size, driven by an interaction whose notes are recorded. */
class KeyboardInteractionTest : public ::testing::Test
{
protected:
    KeyboardInteractionTest()
    {
        // At this height keyPoint's 80 px threshold separates black keys (63 px) from white ones
        // (84 px).
        keyboard.setSize (549, 84);
        foldKeyboard.setSize (549, 84);
        processor.prepareToPlay (48000.0, 64);
        // The gain lambda reads the member at each call. A test that changes gain after
        // construction therefore sends the new value as velocity with its next press.
        interaction = std::make_unique<KeyboardInteraction> (keyboard, foldKeyboard, processor,
                                                             [this] { return gain; },
                                                             [this] (const std::vector<int>& notes, float velocity)
                                                             {
                                                                 sent.push_back ({ notes, velocity });
                                                             });
    }

    PluginProcessor processor;
    Keyboard keyboard;
    FoldKeyboard foldKeyboard;
    float gain = 0.7f;
    std::vector<SentNotes> sent;
    // Declared last, so it is destroyed first, while the keyboards and processor it refers to
    // still exist. Tests reset it explicitly to check what destruction sends.
    std::unique_ptr<KeyboardInteraction> interaction;
};

//==============================================================================
TEST_F (KeyboardInteractionTest, WithChordsOffAPressSendsOneNoteAndTheReleaseStopsIt)
{
    // Chords are off unless setChordsEnabled is called, so the press sends only the pressed note.
    interaction->setKey (parseKeyText ("C:maj"));
    pressKey (keyboard, 57);
    releaseKey (keyboard);

    EXPECT_EQ (sent, (std::vector<SentNotes> { { { 57 }, 0.7f }, { {}, 0.7f } }));
    EXPECT_FALSE (keyboard.getChordNameTooltip().isVisible());
    EXPECT_TRUE (soundingMidiNumbers (keyboard).empty());
}

TEST_F (KeyboardInteractionTest, WithChordsOnAPressPlaysTheKeysTriadVoicedUpwardAndNamesIt)
{
    interaction->setKey (parseKeyText ("C:maj"));
    interaction->setChordsEnabled (true);

    // Each press plays the triad of the key's own notes stacked upward from the pressed note: in C
    // major, E4 (64) gives 64, 67, 71. F#4 (66) lies outside the key and falls back to the single
    // note with no name.
    const struct
    {
        int pressed;
        std::vector<int> notes;
        const char* name;   // nullptr: hidden
        std::vector<std::string> foldSounding;
    } cases[] = {
        { 64, { 64, 67, 71 }, "Emin", { "E4", "G4", "B4" } },
        { 55, { 55, 59, 62 }, "Gmaj", { "D4", "G4", "B4" } },
        { 71, { 71, 74, 77 }, "Bdim", { "D4", "F4", "B4" } },
        { 66, { 66 }, nullptr, {} },    // F#4 lies outside C major
        { 57, { 57, 60, 64 }, "Amin", { "C4", "E4", "A4" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.pressed);
        // Cleared per case so sent[0] is this press's send.
        sent.clear();
        pressKey (keyboard, c.pressed);

        ASSERT_EQ (sent.size(), 1u);
        EXPECT_EQ (sent[0], (SentNotes { c.notes, 0.7f }));
        EXPECT_EQ (soundingMidiNumbers (keyboard), c.notes);
        // The fold keyboard marks sounding keys by pitch class within its own row C4 ... B4. So
        // the G major triad from G3 shows as D4, G4, B4, in the row's order.
        EXPECT_EQ (soundingNames (foldKeyboard), c.foldSounding);

        const auto& name = keyboard.getChordNameTooltip();
        EXPECT_EQ (name.isVisible(), c.name != nullptr);

        if (c.name != nullptr)
        {
            EXPECT_EQ (name.getText(), c.name);
        }

        // Only the pressed keyboard names the chord.
        EXPECT_FALSE (foldKeyboard.getChordNameTooltip().isVisible());

        releaseKey (keyboard);
        // The release sends an empty list at the same velocity.
        EXPECT_EQ (sent.back(), (SentNotes { {}, 0.7f }));
        EXPECT_FALSE (name.isVisible());
    }
}

TEST_F (KeyboardInteractionTest, TheFoldKeyboardPlaysAndNamesOnItsOwn)
{
    interaction->setKey (parseKeyText ("D:maj"));
    interaction->setChordsEnabled (true);
    // Set after construction; the velocity 0.25 below shows that the gain is read at press time.
    gain = 0.25f;

    // D major's fold keys run D4 ... C#5 (Db5 in the keys' simplest spelling).
    ASSERT_EQ (foldKeyNames (foldKeyboard), (std::vector<std::string> { "D4", "E4", "Gb4", "G4", "A4", "B4", "Db5" }));
    // MIDI 66 is the fold key named Gb4. Its triad in D major is 66, 69, 73, named in the flat
    // spelling as Gbmin.
    pressKey (foldKeyboard, 66);

    ASSERT_EQ (sent.size(), 1u);
    EXPECT_EQ (sent[0], (SentNotes { { 66, 69, 73 }, 0.25f }));
    EXPECT_TRUE (foldKeyboard.getChordNameTooltip().isVisible());
    EXPECT_EQ (foldKeyboard.getChordNameTooltip().getText(), "Gbmin");
    EXPECT_FALSE (keyboard.getChordNameTooltip().isVisible());
    // A press on the fold keyboard still lights its notes on the piano keyboard, by MIDI number.
    EXPECT_EQ (soundingMidiNumbers (keyboard), (std::vector<int> { 66, 69, 73 }));

    releaseKey (foldKeyboard);
    EXPECT_FALSE (foldKeyboard.getChordNameTooltip().isVisible());
}

TEST_F (KeyboardInteractionTest, WithNoKeySelectedNoChordIsPlayedOrNamed)
{
    // With no key there is no triad, so a press plays one note even with chords on.
    interaction->setKey (noKey());
    interaction->setChordsEnabled (true);
    pressKey (keyboard, 64);

    EXPECT_EQ (sent, (std::vector<SentNotes> { { { 64 }, 0.7f } }));
    EXPECT_FALSE (keyboard.getChordNameTooltip().isVisible());

    // Host notes name no chord either.
    processMidi (processor, juce::MidiMessage::noteOn (1, 60, 0.8f));
    // The timer is ticked by hand; host notes reach the keyboards only on a tick.
    interaction->timerCallback();
    EXPECT_EQ (soundingMidiNumbers (keyboard), (std::vector<int> { 60 }));
    EXPECT_FALSE (keyboard.getChordNameTooltip().isVisible());
    EXPECT_FALSE (foldKeyboard.getChordNameTooltip().isVisible());
}

TEST_F (KeyboardInteractionTest, SelectingAKeyShowsItOnBothKeyboards)
{
    const struct
    {
        const char* key;
        std::vector<std::string> foldKeys;
    } cases[] = {
        { "C:maj", { "C4", "D4", "E4", "F4", "G4", "A4", "B4" } },
        { "F#:maj", { "Gb4", "Ab4", "Bb4", "B4", "Db5", "Eb5", "F5" } },   // tonic 6 semitones above C: octave 4
        { "G:maj", { "G3", "A3", "B3", "C4", "D4", "E4", "Gb4" } },        // 7 semitones: octave 3
        { "A:min", { "A3", "B3", "C4", "D4", "E4", "F4", "G4" } },
        { "Eb:min", { "Eb4", "F4", "Gb4", "Ab4", "Bb4", "B4", "Db5" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.key);
        const auto key = parseKeyText (c.key);
        interaction->setKey (key);

        EXPECT_EQ (foldKeyNames (foldKeyboard), c.foldKeys);
        // The fold keyboard's marker pitch follows its first key.
        EXPECT_EQ (foldKeyboard.getFirstPitch().getMidiNoteNumber(), foldKeyboard.getKeys().front().pitch.getMidiNoteNumber());

        // The piano keyboard shows the key's pitch classes in key, every other key normal.
        std::vector<int> inKeySemitones;

        // In-key states are compared by semitone number, so a pitch class spelled F# in the key
        // matches a key spelled Gb.
        for (const auto& pc : getKeyPitchClasses (key))
            inKeySemitones.push_back (pc.getNumSemitones());

        for (const auto& k : keyboard.getKeys())
        {
            const auto inKey = std::find (inKeySemitones.begin(), inKeySemitones.end(),
                                          k.pitch.getPitchClass().getNumSemitones()) != inKeySemitones.end();
            EXPECT_EQ (k.state, inKey ? KeyState::inKey : KeyState::normal) << k.pitch.getName();
        }
    }

    // The no-key value: nothing in key, the naturals C4 ... B4 and the piano keyboard from C3.
    interaction->setKey (noKey());
    EXPECT_EQ (foldKeyNames (foldKeyboard), (std::vector<std::string> { "C4", "D4", "E4", "F4", "G4", "A4", "B4" }));
    EXPECT_EQ (keyboard.getKeys().front().pitch.getName(), "C3");
    // 36 keys from C3, MIDI 48 to 83.
    EXPECT_EQ (keyboard.getKeys().size(), 36u);
    EXPECT_EQ (keyboard.getMarkedPitch(), Pitch::C4);
    EXPECT_TRUE (interaction->getKeyPitches().empty());

    for (const auto& k : keyboard.getKeys())
        EXPECT_EQ (k.state, KeyState::normal) << k.pitch.getName();
}

// getScaleStart places each tonic in the span G3 ... F#4 and keeps its spelling. G and B go to
// octave 3; C, Db and F#/Gb go to octave 4, and Gb stays Gb4.
TEST (KeyboardInteractionScaleStart, TonicBetweenG3AndFSharp4)
{
    const struct
    {
        PitchClass tonic;
        const char* expected;
    } cases[] = {
        { PitchClass::C, "C4" }, { PitchClass::Fsharp, "F#4" }, { PitchClass::Gflat, "Gb4" },
        { PitchClass::G, "G3" }, { PitchClass::B, "B3" }, { PitchClass::Dflat, "Db4" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (KeyboardInteraction::getScaleStart (c.tonic).getName(), c.expected);
}

TEST_F (KeyboardInteractionTest, HostNotesShowAfterOneTimerTick)
{
    interaction->setKey (parseKeyText ("C:maj"));
    interaction->setChordsEnabled (true);

    processMidi (processor, juce::MidiMessage::noteOn (1, 60, 0.8f));
    // Before a tick the processor's notes are not yet shown.
    EXPECT_TRUE (soundingMidiNumbers (keyboard).empty());

    interaction->timerCallback();
    EXPECT_EQ (soundingMidiNumbers (keyboard), (std::vector<int> { 60 }));
    EXPECT_EQ (soundingNames (foldKeyboard), (std::vector<std::string> { "C4" }));

    // Host notes name the chord on both keyboards, whereas a press names it only on the pressed
    // one.
    for (const PitchKeyboard* k : { static_cast<const PitchKeyboard*> (&keyboard), static_cast<const PitchKeyboard*> (&foldKeyboard) })
    {
        EXPECT_TRUE (k->getChordNameTooltip().isVisible());
        EXPECT_EQ (k->getChordNameTooltip().getText(), "Cmaj");
    }

    // Unchanged flags change nothing: a press shows its own notes until the flags change again.
    pressKey (keyboard, 64);
    interaction->timerCallback();
    // The press replaced the shown notes with its triad. The tick that follows finds the host's
    // notes unchanged, so it keeps the triad.
    EXPECT_EQ (soundingMidiNumbers (keyboard), (std::vector<int> { 64, 67, 71 }));

    // The lowest sounding note names the chord.
    processMidi (processor, juce::MidiMessage::noteOn (1, 57, 0.8f));
    interaction->timerCallback();
    // Once the host's notes change, the tick shows only the host's notes again and drops the
    // still-held press. A3 and C4 name A minor.
    EXPECT_EQ (soundingMidiNumbers (keyboard), (std::vector<int> { 57, 60 }));
    EXPECT_EQ (foldKeyboard.getChordNameTooltip().getText(), "Amin");

    processMidi (processor, juce::MidiMessage::noteOff (1, 60));
    processMidi (processor, juce::MidiMessage::noteOff (1, 57));
    interaction->timerCallback();
    EXPECT_TRUE (soundingMidiNumbers (keyboard).empty());
    EXPECT_FALSE (keyboard.getChordNameTooltip().isVisible());
    EXPECT_FALSE (foldKeyboard.getChordNameTooltip().isVisible());
}

TEST_F (KeyboardInteractionTest, DestroyingTheInteractionReleasesHeldNotesOnly)
{
    interaction->setKey (parseKeyText ("C:maj"));
    interaction->setChordsEnabled (true);

    pressKey (keyboard, 64);
    // Destroying the interaction while the E4 triad is held sends an empty list, releasing it.
    interaction.reset();
    EXPECT_EQ (sent.back(), (SentNotes { {}, 0.7f }));

    // Nothing held: nothing sent; and the keyboards no longer talk to a destroyed interaction.
    sent.clear();
    interaction = std::make_unique<KeyboardInteraction> (keyboard, foldKeyboard, processor, [this] { return gain; },
                                                         [this] (const std::vector<int>& notes, float velocity)
                                                         {
                                                             sent.push_back ({ notes, velocity });
                                                         });
    // Pressed and released, so nothing is held when this interaction is destroyed.
    pressKey (keyboard, 60);
    releaseKey (keyboard);
    sent.clear();
    interaction.reset();
    EXPECT_TRUE (sent.empty());

    // The keyboard outlives the interaction. A press afterwards sends nothing, so the interaction
    // detached itself from the keyboards.
    pressKey (keyboard, 60);
    EXPECT_TRUE (sent.empty());
}

TEST (KeyboardInteractionProcessor, NotesReachThePreviewSynthAndStopWhenTheInteractionGoes)
{
    PluginProcessor processor;
    processor.prepareToPlay (48000.0, 64);
    Keyboard keyboard;
    FoldKeyboard foldKeyboard;
    keyboard.setSize (549, 84);
    // Built without a note callback; notes go to the processor's synth.
    auto interaction = std::make_unique<KeyboardInteraction> (keyboard, foldKeyboard, processor,
                                                              [] { return 0.5f; });

    // Runs one empty block through the processor, then lists, sorted, the notes of the synth's
    // voices whose key is down.
    const auto playingNotes = [&processor]
    {
        juce::AudioBuffer<float> buffer (2, 64);
        buffer.clear();
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);

        std::vector<int> notes;
        auto& synth = processor.getSynth()->getSynthesiser();

        for (int i = 0; i < synth.getNumVoices(); ++i)
            if (synth.getVoice (i)->isKeyDown())
                notes.push_back (synth.getVoice (i)->getCurrentlyPlayingNote());

        std::sort (notes.begin(), notes.end());
        return notes;
    };

    pressKey (keyboard, 62);
    EXPECT_EQ (playingNotes(), (std::vector<int> { 62 }));

    // Destroying the interaction also releases the pressed D4 in the synth.
    interaction.reset();
    EXPECT_TRUE (playingNotes().empty());
}
} // namespace
