/*
 * Drives MidiReshaper with host MIDI built from Event lists and with the audio snapshot of a
 * PluginProcessor's real-time controller, then compares the reshaped buffer event by event. The
 * cases cover channel messages moved to channel 1 and note-on velocity taken from the gain. They
 * also cover dropping note-ons outside the key when keys are folded, and adding the key's triad
 * when chords are on. Further cases cover chord tones ending at the root's note-off in the same or
 * a later block, where events added at position 0 land, and the single all-notes-off after the
 * chords option changes. The reshaper's note-on states are checked against the output, and
 * pushAuditionChanges is checked at the end.
 */
#include <memory>
#include <ostream>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "music_theory/KeyHelpers.h"
#include "plugin/processor/MidiReshaper.h"
#include "plugin/processor/PluginProcessor.h"

namespace
{
// One MIDI event as a sample position and raw bytes held as ints, so that gtest can compare and
// print it.
struct Event
{
    int position;
    std::vector<int> bytes;

    bool operator== (const Event& other) const  { return position == other.position && bytes == other.bytes; }
};

// Prints the bytes in hex; std::dec switches back so that later output is decimal again.
std::ostream& operator<< (std::ostream& out, const Event& event)
{
    out << "@" << event.position << " [";
    for (auto byte : event.bytes)
        out << " " << std::hex << byte << std::dec;
    return out << " ]";
}

// Velocity 64 is what the default gain of 0.5 gives: in the cases, gain 1 gives 127 and gain 0
// gives 0, whatever velocity the host sent.
Event on (int position, int note, int velocity = 64)    { return { position, { 0x90, note, velocity } }; }
// The reshaper sends note-offs on channel 1 with release velocity 0, whatever the host sent: 0x85
// 60 40 comes out as 0x80 60 0.
Event off (int position, int note)                      { return { position, { 0x80, note, 0 } }; }
Event allNotesOff()                                     { return { 0, { 0xb0, 0x7b, 0x00 } }; }

struct Options
{
    const char* key = "C:maj";
    float gain = 0.5f;
    bool chords = false;
    bool foldKeys = false;
};

/** A reshaper fed with the snapshots of a real real-time controller. */
class MidiReshaperTest : public ::testing::Test
{
protected:
    // Sets all four options on the processor's controller. The reshaper only sees them through the
    // snapshot taken in the next reshape call.
    void setOptions (const Options& options)
    {
        auto& controller = processor.getRealtimeController();
        controller.setSelectedKey (tavrel::MusicTheory::parseKeyText (options.key));
        controller.setGain (options.gain);
        controller.setChords (options.chords);
        controller.setFoldKeys (options.foldKeys);
    }

    // Builds the host buffer from raw bytes with addEvent, so that any bytes can be sent, system
    // exclusives and negative positions included. Each call takes a fresh snapshot.
    std::vector<Event> reshape (const std::vector<Event>& hostEvents)
    {
        juce::MidiBuffer host;

        for (const auto& event : hostEvents)
        {
            std::vector<juce::uint8> bytes (event.bytes.begin(), event.bytes.end());
            host.addEvent (bytes.data(), (int) bytes.size(), event.position);
        }

        reshaper->reshape (host, processor.getRealtimeController().acquireAudioSnapshot());

        std::vector<Event> result;
        for (const auto metadata : reshaper->getReshapedMidi())
            result.push_back ({ metadata.samplePosition, std::vector<int> (metadata.data, metadata.data + metadata.numBytes) });

        return result;
    }

    // The note-on states in ascending order, from 0 up to but not including numTableNotes.
    std::vector<int> soundingNotes() const
    {
        std::vector<int> notes;
        for (int note = 0; note < MidiReshaper::numTableNotes; ++note)
            if (reshaper->getNoteOnStates()[note].load())
                notes.push_back (note);
        return notes;
    }

    PluginProcessor processor;
    // Tests and cases replace the reshaper, which clears its chord and note state. The processor,
    // and with it the controller's options, stays.
    std::unique_ptr<MidiReshaper> reshaper = std::make_unique<MidiReshaper>();
};
} // namespace

TEST_F (MidiReshaperTest, OneBlockCases)
{
    // Worked cases in C major. 62 is the second degree, so chords give D minor: 62, 65, 69. 66
    // lies outside the key and gets no tones, and neither does 91, which is 88 or above. With fold
    // keys in Db minor, 64 passes although that key spells it Fb, because the check goes by
    // semitone, while 62 is dropped.
    const struct
    {
        const char* name;
        Options options;
        std::vector<Event> input, expected;
    } cases[] = {
        { "note-on moves to channel 1 with the gain's velocity", {},
          { { 100, { 0x94, 60, 100 } } }, { on (100, 60) } },
        { "controller moves to channel 1", {},
          { { 50, { 0xb2, 7, 90 } } }, { { 50, { 0xb0, 7, 90 } } } },
        { "pitch wheel and program change move to channel 1", {},
          { { 7, { 0xe1, 0x10, 0x40 } }, { 9, { 0xcf, 5 } } }, { { 7, { 0xe0, 0x10, 0x40 } }, { 9, { 0xc0, 5 } } } },
        { "system messages pass unchanged", {},
          { { 3, { 0xf8 } }, { 4, { 0xf0, 0x7e, 0x01, 0xf7 } } }, { { 3, { 0xf8 } }, { 4, { 0xf0, 0x7e, 0x01, 0xf7 } } } },
        { "note-on of velocity 0 is a note-off", {},
          { { 12, { 0x93, 60, 0 } } }, { off (12, 60) } },
        { "note-off keeps its position", {},
          { { 300, { 0x85, 60, 40 } } }, { off (300, 60) } },
        { "gain 1 gives velocity 127", { "C:maj", 1.0f },
          { on (0, 60, 5) }, { on (0, 60, 127) } },
        { "gain 0 gives velocity 0", { "C:maj", 0.0f },
          { on (0, 60, 5) }, { on (0, 60, 0) } },
        { "fold keys drops a note-on outside the key", { "C:maj", 0.5f, false, true },
          { on (10, 61), on (20, 60) }, { on (20, 60) } },
        { "fold keys never drops a note-off", { "C:maj", 0.5f, false, true },
          { on (10, 61), off (30, 61) }, { off (30, 61) } },
        { "fold keys without a key drops every note-on", { "", 0.5f, false, true },
          { on (0, 60), off (5, 60) }, { off (5, 60) } },
        { "fold keys follows the key's spelling by semitone", { "Db:min", 0.5f, false, true },
          { on (0, 61), on (1, 64), on (2, 62) }, { on (0, 61), on (1, 64) } },
        { "chords add the triad at the note's position", { "C:maj", 0.5f, true },
          { on (100, 60) }, { allNotesOff(), on (100, 60), on (100, 64), on (100, 67) } },
        { "chords on the second degree give the minor triad", { "C:maj", 0.5f, true },
          { on (50, 62) }, { allNotesOff(), on (50, 62), on (50, 65), on (50, 69) } },
        { "chords add nothing to a note outside the key", { "C:maj", 0.5f, true },
          { on (5, 66) }, { allNotesOff(), on (5, 66) } },
        { "chords add nothing to a note of 88 or above", { "C:maj", 0.5f, true },
          { on (5, 91) }, { allNotesOff(), on (5, 91) } },
        { "a chord that starts and ends in one block ends at its note-off", { "C:maj", 0.5f, true },
          { on (100, 60), off (300, 60) },
          { allNotesOff(), on (100, 60), on (100, 64), on (100, 67), off (300, 60), off (300, 64), off (300, 67) } },
        { "a chord that starts and ends at one position still ends", { "C:maj", 0.5f, true },
          { on (100, 60), off (100, 60) },
          { allNotesOff(), on (100, 60), on (100, 64), on (100, 67), off (100, 60), off (100, 64), off (100, 67) } },
        { "two chords of one block both sound", { "C:maj", 0.5f, true },
          { on (10, 60), on (20, 65) },
          { allNotesOff(), on (10, 60), on (10, 64), on (10, 67), on (20, 65), on (20, 69), on (20, 72) } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh reshaper sends the all-notes-off whenever its first snapshot has chords on. That
        // is why every chords case expects it first, and no other case does.
        reshaper = std::make_unique<MidiReshaper>();
        setOptions (c.options);
        EXPECT_EQ (reshape (c.input), c.expected);
    }
}

TEST_F (MidiReshaperTest, ChordTonesSoundWhateverTheOrderOfHostEventsAtTheirPosition)
{
    // C major: 60 adds 64 and 67. A host note-off of a chord tone at the root's position, before or
    // after the root's note-on there, leaves the tone sounding.
    const struct
    {
        const char* name;
        std::vector<Event> input, expected;
        // The note-on states after the block. In the last case, 65 is a root, so 69 and 72 are
        // added, and 64 and 67 from 60's chord stay sounding.
        std::vector<int> sounding;
    } cases[] = {
        { "the tone's note-off first", { off (100, 64), on (100, 60) },
          { off (100, 64), on (100, 60), on (100, 64), on (100, 67) }, { 60, 64, 67 } },
        { "the tone's note-off after the root", { on (100, 60), off (100, 64) },
          { on (100, 60), off (100, 64), on (100, 64), on (100, 67) }, { 60, 64, 67 } },
        { "both tones' note-offs after the root", { on (100, 60), off (100, 67), off (100, 64) },
          { on (100, 60), off (100, 67), off (100, 64), on (100, 64), on (100, 67) }, { 60, 64, 67 } },
        { "the tone's note-off one sample later ends it", { on (100, 60), off (101, 64) },
          { on (100, 60), on (100, 64), on (100, 67), off (101, 64) }, { 60, 67 } },
        { "the root's own note-off there ends its tones", { on (100, 60), off (100, 64), off (100, 60) },
          { on (100, 60), off (100, 64), on (100, 64), on (100, 67), off (100, 60), off (100, 64), off (100, 67) }, {} },
        { "two roots at one position", { on (100, 60), on (100, 65), off (100, 64) },
          { on (100, 60), on (100, 65), off (100, 64), on (100, 64), on (100, 67), on (100, 69), on (100, 72) },
          { 60, 64, 65, 67, 69, 72 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        reshaper = std::make_unique<MidiReshaper>();
        setOptions ({ "C:maj", 0.5f, true });

        auto expected = c.expected;
        // Every case starts with the all-notes-off of a fresh reshaper with chords on.
        expected.insert (expected.begin(), allNotesOff());
        EXPECT_EQ (reshape (c.input), expected);
        EXPECT_EQ (soundingNotes(), c.sounding);
    }
}

TEST_F (MidiReshaperTest, EventsAtTheStartAddedOutOfOrderGoWhereTheBufferWouldPutThem)
{
    // The all-notes-off of a switched option and the note-offs of earlier blocks' chords belong
    // at position 0: behind the host's earlier events there and any before it, ahead of the rest.
    setOptions ({ "C:maj", 0.5f, true });
    // Leaves the chord of 60 (60, 64, 67) sounding into the next block.
    reshape ({ on (10, 60) });

    const Event controller0 { 0, { 0xb0, 1, 2 } }, controllerBefore { -5, { 0xb0, 3, 4 } };

    // The host's on (0, 62) ends the earlier chord: its note-offs go in at 0 after
    // controllerBefore and controller0, then D minor follows. Later, on (30, 65) is a root of its
    // own, giving F major: 65, 69, 72. In the next block, 69 gets two note-offs, one for each
    // chord that holds it.
    EXPECT_EQ (reshape ({ controllerBefore, controller0, on (0, 62), { 20, { 0xb0, 5, 6 } }, on (30, 65) }),
               (std::vector<Event> { controllerBefore, controller0, off (0, 60), off (0, 64), off (0, 67),
                                     on (0, 62), on (0, 65), on (0, 69), { 20, { 0xb0, 5, 6 } },
                                     on (30, 65), on (30, 69), on (30, 72) }));

    // The chord of 62 holds 65, itself a chord's root: its tones end with it.
    EXPECT_EQ (reshape ({ { 40, { 0xb0, 7, 8 } }, on (50, 67) }),
               (std::vector<Event> { off (0, 62), off (0, 65), off (0, 69), off (0, 72), off (0, 69),
                                     { 40, { 0xb0, 7, 8 } }, on (50, 67), on (50, 71), on (50, 74) }));

    // A switched option's all-notes-off between the events before the start and those at it.
    processor.getRealtimeController().setChords (false);
    // Unlike the chord note-offs, the all-notes-off goes ahead of the host's controller at 0, but
    // after the events at -5 and -1.
    EXPECT_EQ (reshape ({ controllerBefore, { -1, { 0xb0, 9, 9 } }, controller0 }),
               (std::vector<Event> { controllerBefore, { -1, { 0xb0, 9, 9 } }, allNotesOff(), controller0 }));
}

TEST_F (MidiReshaperTest, TheOutputIsTheBufferThatAddEventWouldBuildFromItsEvents)
{
    // Random blocks of notes, controllers, system exclusives and meta events, with every option:
    // the reshaped buffer, rebuilt event by event with MidiBuffer::addEvent, is the same bytes.
    std::mt19937 random (11);
    int numEvents = 0;

    for (int block = 0; block < 300; ++block)
    {
        // The options change every 20 blocks. The key alternates between C major and F# minor,
        // chords are on in two of every three groups, and fold keys alternates. So chords switch
        // on and off within the run.
        if (block % 20 == 0)
            setOptions ({ block % 40 == 0 ? "C:maj" : "F#:min", 0.7f, (block / 20) % 3 != 1, (block / 20) % 2 == 1 });

        juce::MidiBuffer host;
        const auto count = (int) (random() % 60);

        for (int i = 0; i < count; ++i)
        {
            // Positions run from -2 to 61, so some events lie before the block's start.
            const auto position = (int) (random() % 64) - 2;
            // Kinds 0 and 1 are note-ons, so these are twice as common as a note-off, controller,
            // system exclusive or tempo meta event.
            const auto kind = random() % 6;
            const auto channel = (int) (random() % 16);
            const auto note = 40 + (int) (random() % 60);

            if (kind <= 1)
                host.addEvent (juce::MidiMessage::noteOn (channel + 1, note, (juce::uint8) (random() % 128)), position);
            else if (kind == 2)
                host.addEvent (juce::MidiMessage::noteOff (channel + 1, note), position);
            else if (kind == 3)
                host.addEvent (juce::MidiMessage::controllerEvent (channel + 1, (int) (random() % 120), 5), position);
            else if (kind == 4)
            {
                const juce::uint8 sysex[] = { 0xf0, 0x7e, (juce::uint8) (random() % 100), 0x09, 0xf7 };
                host.addEvent (sysex, (int) sizeof (sysex), position);
            }
            else
                host.addEvent (juce::MidiMessage::tempoMetaEvent (500000), position);
        }

        reshaper->reshape (host, processor.getRealtimeController().acquireAudioSnapshot());
        const auto& reshaped = reshaper->getReshapedMidi();

        juce::MidiBuffer rebuilt;
        // addEvent keeps events in position order, ties in the order they were added. Equal raw
        // bytes therefore mean the reshaper placed every event exactly where addEvent would have.
        for (const auto metadata : reshaped)
            rebuilt.addEvent (metadata.data, metadata.numBytes, metadata.samplePosition);

        ASSERT_EQ (reshaped.data, rebuilt.data) << "block " << block;
        numEvents += reshaped.getNumEvents();
    }

    // Makes sure the comparison covered many events and did not pass on mostly empty blocks.
    EXPECT_GT (numEvents, 3000);
}

TEST_F (MidiReshaperTest, AChordsNoteOffInALaterBlockEndsItsTonesAtItsOwnPosition)
{
    setOptions ({ "C:maj", 0.5f, true });
    reshape ({ on (100, 60) });

    // The chord entry stores the tones it added, 64 and 67, so that a later note-off can end them
    // even if the key changes.
    const auto& entry = reshaper->getChordNoteEntry (60);
    EXPECT_TRUE (entry.active);
    EXPECT_EQ (entry.chordNote1, 64);
    EXPECT_EQ (entry.chordNote2, 67);
    EXPECT_EQ (soundingNotes(), (std::vector<int> { 60, 64, 67 }));

    // A root's note-off in a later block ends its tones at the note-off's own position, 300, and
    // the entry goes back to inactive with its tone set to -1.
    EXPECT_EQ (reshape ({ off (300, 60) }), (std::vector<Event> { off (300, 60), off (300, 64), off (300, 67) }));
    EXPECT_FALSE (reshaper->getChordNoteEntry (60).active);
    EXPECT_EQ (reshaper->getChordNoteEntry (60).chordNote1, -1);
    EXPECT_TRUE (soundingNotes().empty());
}

TEST_F (MidiReshaperTest, AChordsNoteOnEndsTheChordsOfEarlierBlocksFirst)
{
    setOptions ({ "C:maj", 0.5f, true });
    reshape ({ on (100, 60) });

    // The earlier chord ends at position 0, not at the new note-on's position 50.
    EXPECT_EQ (reshape ({ on (50, 62) }),
               (std::vector<Event> { off (0, 60), off (0, 64), off (0, 67), on (50, 62), on (50, 65), on (50, 69) }));
    EXPECT_EQ (soundingNotes(), (std::vector<int> { 62, 65, 69 }));
}

TEST_F (MidiReshaperTest, TheChordsSwitchSendsOneAllNotesOffWithTheNextMidi)
{
    setOptions ({ "C:maj", 0.5f, true });
    EXPECT_EQ (reshape ({ on (0, 60) }).front(), allNotesOff());

    // Unchanged option: no second all-notes-off.
    EXPECT_EQ (reshape ({ off (8, 60) }), (std::vector<Event> { off (8, 60), off (8, 64), off (8, 67) }));

    // Switched off, then blocks without MIDI (the processor does not reshape those): the
    // all-notes-off waits for the next block that carries MIDI, and comes once.
    processor.getRealtimeController().setChords (false);
    EXPECT_EQ (reshape ({ on (4, 62) }), (std::vector<Event> { allNotesOff(), on (4, 62) }));
    EXPECT_EQ (reshape ({ off (4, 62) }), (std::vector<Event> { off (4, 62) }));
}

TEST_F (MidiReshaperTest, NoteOnStatesFollowTheOutputAndIgnoreHighNotes)
{
    setOptions ({ "C:maj", 0.5f, false });
    // 87 is recorded, but 90 is not among the states that soundingNotes reads.
    reshape ({ on (0, 60), on (1, 90), on (2, 87) });
    EXPECT_EQ (soundingNotes(), (std::vector<int> { 60, 87 }));

    reshape ({ off (0, 87) });
    EXPECT_EQ (soundingNotes(), (std::vector<int> { 60 }));

    // reset clears both the note-on states and the chord entries.
    reshaper->reset();
    EXPECT_TRUE (soundingNotes().empty());
    EXPECT_FALSE (reshaper->getChordNoteEntry (60).active);
}

TEST_F (MidiReshaperTest, TheSelectedKeyDecidesTheChordTones)
{
    setOptions ({ "A:min", 0.5f, true });
    EXPECT_EQ (reshape ({ on (0, 57) }), (std::vector<Event> { allNotesOff(), on (0, 57), on (0, 60), on (0, 64) }));

    processor.getRealtimeController().setSelectedKey (tavrel::MusicTheory::parseKeyText ("E:maj"));
    // The A minor chord still ends with its stored tones 60 and 64. In E major, 64 is the tonic
    // and gives 64, 68, 71.
    EXPECT_EQ (reshape ({ off (0, 57), on (10, 64) }),
               (std::vector<Event> { off (0, 57), off (0, 60), off (0, 64), on (10, 64), on (10, 68), on (10, 71) }));
}

//==============================================================================
TEST (AuditionChanges, QueueTheDifferencesOfTheHeldNotes)
{
    AuditionFifo fifo;
    std::vector<int> held;

    const auto drain = [&fifo]
    {
        std::vector<Event> events;
        fifo.readAll ([&events] (juce::MidiMessage& m)
                      { events.push_back ({ 0, std::vector<int> (m.getRawData(), m.getRawData() + m.getRawDataSize()) }); });
        return events;
    };

    // From {} to {60, 64}: two note-ons, with velocity 64 at gain 0.5.
    pushAuditionChanges (fifo, held, { 60, 64 }, 0.5f);
    EXPECT_EQ (drain(), (std::vector<Event> { on (0, 60), on (0, 64) }));

    // 64 is held in both sets, so it sends nothing. 60 is released with a note-off carrying the
    // gain's velocity, 64, unlike the reshaper's note-offs.
    pushAuditionChanges (fifo, held, { 64, 67 }, 0.5f);
    EXPECT_EQ (drain(), (std::vector<Event> { { 0, { 0x80, 60, 64 } }, on (0, 67) }));

    pushAuditionChanges (fifo, held, { 64, 67 }, 0.5f);
    EXPECT_TRUE (drain().empty());

    // At gain 1, both releases carry velocity 127, in ascending order, and held is left empty.
    pushAuditionChanges (fifo, held, {}, 1.0f);
    EXPECT_EQ (drain(), (std::vector<Event> { { 0, { 0x80, 64, 127 } }, { 0, { 0x80, 67, 127 } } }));
    EXPECT_TRUE (held.empty());
}

TEST (AuditionChanges, MaskNoteNumbersToSevenBits)
{
    AuditionFifo fifo;
    std::vector<int> held;

    // 128 + 60 = 188, and masking to seven bits gives 188 & 127 = 60.
    pushAuditionChanges (fifo, held, { 128 + 60 }, 0.5f);

    std::vector<int> notes;
    fifo.readAll ([&notes] (juce::MidiMessage& m) { notes.push_back (m.getNoteNumber()); });
    EXPECT_EQ (notes, std::vector<int> { 60 });
}
