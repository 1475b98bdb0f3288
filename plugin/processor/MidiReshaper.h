#pragma once

#include <array>
#include <atomic>

#include <juce_audio_basics/juce_audio_basics.h>

#include "plugin/processor/RealtimeSnapshot.h"

/** The chord tones added to one incoming MIDI note (below 88), so that its note-off ends them too. */
struct ChordNoteEntry
{
    int chordNote1 = -1;    // MIDI note number, -1 for none
    int chordNote2 = -1;
    bool active = false;    // the note's last event on the output was a note-on
};

/**
    Reshapes the host's MIDI to the key and the options of the real-time page, for the preview
    synthesiser:
    - every channel message moves to channel 1; other messages pass unchanged, at their positions;
    - a note-on takes its velocity from the page's gain (0 to 1 as 0 to 127); with fold keys on, a
      note-on outside the key is dropped (its note-off still passes);
    - with chords on, a note-on also plays the other two tones of its diatonic triad, at its
      position after every host event there (so a host note-off of a tone at that position, in
      either order, does not silence it), and first ends every chord still sounding from an earlier
      block (at the block's start);
    - a note-off (or a note-on of velocity 0) keeps its position and ends its chord tones there;
    - when the chords option changes, the next block that carries MIDI starts with one
      all-notes-off controller (B0 7B 00).

    It remembers, for each note below 88, the chord tones it added (the chord-note table) and
    whether the note sounds on the output (the note-on states, which the keyboards read). Notes of
    88 and above pass without chord tones and without a state.

    Audio thread only, except getNoteOnStates (any thread). No allocation: the output buffer is
    sized in the constructor for the largest burst a block can produce.
*/
class MidiReshaper
{
public:
    static constexpr int numTableNotes = 88;

    MidiReshaper();

    /** Clears the chord-note table and the note-on states (the host is preparing to play). */
    void reset() noexcept;

    /** Reshapes one block of host MIDI into getReshapedMidi, replacing its previous contents, in
        time proportional to its events. The snapshot gives the options, the gain, the semitones of
        the selected key (against which fold keys tests each note-on) and the chord tones. */
    void reshape (const juce::MidiBuffer& hostMidi, const RealtimeSnapshot& snapshot);

    /** The last block's reshaped MIDI; the caller may swap its contents away. */
    juce::MidiBuffer& getReshapedMidi() noexcept                    { return reshapedMidi; }

    /** Entry n for MIDI note n (0 to 87). */
    const ChordNoteEntry& getChordNoteEntry (int note) const        { return chordNoteTable[(size_t) note]; }

    /** The 88 flags of the notes that sound on the output; read them one by one from any thread. */
    const std::atomic<bool>* getNoteOnStates() const noexcept       { return noteOnStates.data(); }

    /** The MIDI velocity of a level from 0 to 1 (rounded half to even, as juce::roundToInt does). */
    static juce::uint8 toVelocityByte (float level) noexcept;

private:
    void addNoteOn (int note, juce::uint8 velocity, int samplePosition, const RealtimeSnapshot& snapshot);
    void addNoteOff (int note, int samplePosition);
    void addEvent (const juce::uint8* message, int numBytes, int position);
    void addNoteEvent (int status, int note, juce::uint8 velocity, int position);
    void placeStartEvents();
    void addPendingTones (int root);
    void endNotesFromEarlierBlocks();
    void updateNoteOnStates();

    bool lastChordsOption = false;      // as seen by the last block that carried MIDI
    juce::MidiBuffer reshapedMidi;

    // Events at position 0 added out of order (the all-notes-off, the note-offs of earlier
    // blocks' chords), in the buffer's layout, until they can be placed.
    juce::Array<juce::uint8> startEvents;
    bool collectingStartEvents = false;
    int lastPosition = 0;               // of the last event appended to reshapedMidi
    int startRegionEnd = 0;             // bytes of reshapedMidi at or before position 0
    std::array<ChordNoteEntry, numTableNotes> chordNoteTable {};
    std::array<bool, numTableNotes> startedThisBlock {};

    // Chord tones waiting for the host events at their root's position to pass; a full list goes
    // out early.
    struct PendingTone
    {
        int root, tone;
        juce::uint8 velocity;
        int position;
    };

    static constexpr int maxPendingTones = 256;
    std::array<PendingTone, maxPendingTones> pendingTones {};
    int numPendingTones = 0;
    std::array<std::atomic<bool>, numTableNotes> noteOnStates {};

    JUCE_DECLARE_NON_COPYABLE (MidiReshaper)
};
