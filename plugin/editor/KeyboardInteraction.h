#pragma once

#include <array>
#include <functional>
#include <vector>

#include <juce_events/juce_events.h>

#include "music_theory/Chord.h"
#include "music_theory/Key.h"
#include "music_theory/Pitch.h"
#include "plugin/editor/FoldKeyboard.h"
#include "plugin/editor/Keyboard.h"
#include "plugin/processor/PluginProcessor.h"

/**
    The logic between a footer's two keyboards and the preview synthesiser.

    A press on either keyboard plays the pressed pitch, or with the chords option its diatonic
    triad in the selected key voiced upward from it, and names that chord on the pressed keyboard;
    a release stops the notes. Notes go to a note sink, by default the processor's
    setAuditionNotes, with the owner's gain (0 to 1) as velocity. Every 60 ms the interaction
    compares the processor's 88 note-on flags with its last copy and, when they changed, shows the
    sounding notes (host MIDI included) and the chord of the lowest of them on both keyboards.

    Held notes are released when the interaction goes, so no preview outlives a closed window.

    The keyboards and the processor must outlive the interaction. Message thread only.
*/
class KeyboardInteraction : public Keyboard::Listener,
                            public FoldKeyboard::Listener,
                            public juce::Timer
{
public:
    /** Receives the MIDI note numbers that should sound now (empty to stop) and the velocity. */
    using NoteSink = std::function<void (const std::vector<int>& notes, float velocity)>;

    static constexpr int timerIntervalMilliseconds = 60;

    /** Listens to both keyboards and starts the 60 ms timer. Without a note sink the notes go to
        processor.setAuditionNotes. getGain gives the velocity (0 to 1); with an empty
        function, playNotes throws std::bad_function_call. */
    KeyboardInteraction (Keyboard& keyboard, FoldKeyboard& foldKeyboard, PluginProcessor& processor,
                         std::function<float()> getGain, NoteSink noteSink = {});

    /** Releases held notes, leaves both keyboards and stops the timer. */
    ~KeyboardInteraction() override;

    /** Shows the key on both keyboards: its notes in key on the piano keyboard (rebuilt from C3,
        marker on C4), its seven scale notes from the tonic on the fold keyboard (the tonic lies
        between G3 and F#4). The no-key value shows nothing in key and the naturals C4 to B4. */
    void setKey (const tavrel::MusicTheory::Key& newKey);
    const tavrel::MusicTheory::Key& getKey() const noexcept     { return key; }

    void setChordsEnabled (bool shouldPlayChords) noexcept      { chords = shouldPlayChords; }
    bool getChordsEnabled() const noexcept                      { return chords; }

    /** The pitch alone, or with chords on its triad in the selected key voiced upward from it; the
        pitch alone when the key has no chord on it. */
    std::vector<tavrel::MusicTheory::Pitch> getNotesForPitch (const tavrel::MusicTheory::Pitch& pitch) const;

    /** Shows the notes as sounding on both keyboards and sends them to the note sink. */
    void playNotes (const std::vector<tavrel::MusicTheory::Pitch>& notes);
    void stopNotes();

    /** The selected key's pitches in octaves 0 to 6, as the piano keyboard shows them. */
    const std::vector<tavrel::MusicTheory::Pitch>& getKeyPitches() const noexcept  { return keyPitches; }

    void pitchClicked (Keyboard& keyboard, const tavrel::MusicTheory::Pitch& pitch) override;
    void pitchClicked (FoldKeyboard& keyboard, const tavrel::MusicTheory::Pitch& pitch) override;

    /** Compares the processor's note-on flags with the last copy and shows what changed. */
    void timerCallback() override;

    /** The octave in which the fold keyboard starts a key's scale: the tonic in octave 4 when it
        lies less than 7 semitones above C, else in octave 3. */
    static tavrel::MusicTheory::Pitch getScaleStart (const tavrel::MusicTheory::PitchClass& tonic);

private:
    /** Plays or stops, and returns the chord the pressed keyboard should name. */
    tavrel::MusicTheory::Chord respondToPitch (const tavrel::MusicTheory::Pitch& pitch);

    std::vector<tavrel::MusicTheory::Pitch> keyPitches;
    tavrel::MusicTheory::Key key;
    bool chords = false;
    std::array<bool, PluginProcessor::numNoteOnStates> noteOnCopy {};
    Keyboard& keyboard;
    FoldKeyboard& foldKeyboard;
    PluginProcessor& processor;
    std::function<float()> getGain;
    NoteSink noteSink;
    bool notesHeld = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyboardInteraction)
};
