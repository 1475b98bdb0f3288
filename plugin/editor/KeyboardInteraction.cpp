/*
 * Turns presses on the piano and fold keyboards into preview notes and keeps both keyboards'
 * sounding and in-key displays in step. A press reaches respondToPitch through either
 * pitchClicked. That plays getNotesForPitch through playNotes, or stops on the default pitch, and
 * names the chord on the keyboard that was pressed. Separately, timerCallback polls the
 * processor's note-on flags and updates both keyboards only when the flags differ from its last
 * copy. setKey feeds the key's pitches to the piano keyboard and its scale to the fold keyboard,
 * and chord lookups read the same key.
 */
#include "plugin/editor/KeyboardInteraction.h"

#include "music_theory/KeyHelpers.h"
#include "music_theory/Scale.h"

using namespace tavrel::MusicTheory;

// The key starts as C minor, and the default note sink calls the processor, capturing this.
// Listening and the timer start only after every member is set.
KeyboardInteraction::KeyboardInteraction (Keyboard& keyboardToUse, FoldKeyboard& foldKeyboardToUse,
                                          PluginProcessor& processorToUse, std::function<float()> getGainToUse,
                                          NoteSink noteSinkToUse)
    : key (PitchClass ("C"), Key::Quality::minor),
      keyboard (keyboardToUse),
      foldKeyboard (foldKeyboardToUse),
      processor (processorToUse),
      getGain (std::move (getGainToUse)),
      noteSink (std::move (noteSinkToUse))
{
    if (noteSink == nullptr)
        noteSink = [this] (const std::vector<int>& notes, float velocity) { processor.setAuditionNotes (notes, velocity); };

    keyboard.addListener (this);
    foldKeyboard.addListener (this);
    startTimer (timerIntervalMilliseconds);
}

// Unlike playNotes, this release copes with an empty gain function and then sends velocity 0.
KeyboardInteraction::~KeyboardInteraction()
{
    // A note held while the window closes would otherwise sound until the next preview.
    if (notesHeld)
        noteSink ({}, getGain != nullptr ? getGain() : 0.0f);

    keyboard.removeListener (this);
    foldKeyboard.removeListener (this);
    stopTimer();
}

//==============================================================================
Pitch KeyboardInteraction::getScaleStart (const PitchClass& tonic)
{
    const Pitch inOctave4 (tonic, 4);
    // Tonics less than 7 semitones above C4 stay in octave 4, and the rest drop to octave 3: F#
    // gives F#4 (6 semitones), G gives G3 (7) and A gives A3 (9).
    return (inOctave4 - Pitch::C4).getNumSemitones() < 7 ? inOctave4 : Pitch (tonic, 3);
}

void KeyboardInteraction::setKey (const Key& newKey)
{
    key = newKey;
    // Clearing first makes the no-key branch leave getKeyPitches empty.
    keyPitches.clear();

    if (key.getTonic().getAlphabeticPitchClass() == AlphabeticPitchClass::none)
    {
        keyboard.setLowestPitch (Pitch (PitchClass::C, 3));
        keyboard.setMarkedPitch (Pitch::C4);
        keyboard.setKeyPitches ({});
        foldKeyboard.showNaturalNotes();
        return;
    }

    // The piano keyboard gets the key's pitches across octaves, while the fold keyboard gets one
    // note per scale numeral, built upward from getScaleStart.
    keyPitches = tavrel::MusicTheory::getKeyPitches (key);

    const auto tonic = getScaleStart (key.getTonic());
    const auto& scale = key.getQuality() == Key::Quality::major ? DiatonicScale::major : DiatonicScale::minor;
    std::vector<Pitch> scalePitches;

    for (const auto& numeral : scale.getNumerals())
        scalePitches.push_back (tonic + numeral.getInterval());

    keyboard.setKeyPitches (keyPitches);
    foldKeyboard.setPitches (scalePitches);
}

std::vector<Pitch> KeyboardInteraction::getNotesForPitch (const Pitch& pitch) const
{
    if (! chords)
        return { pitch };

    const auto chord = getChordForPitchInKey (pitch, key);

    // When the key has no chord on this pitch, the pitch sounds alone even with chords on.
    if (chord == noChord())
        return { pitch };

    std::vector<Pitch> notes;

    for (int i = 0; i < chord.getNumPitchClasses(); ++i)
    {
        Pitch note (chord.getPitchClass (i), pitch.getOctave());

        // Voiced upward from the pressed note.
        if (note.getMidiNoteNumber() < pitch.getMidiNoteNumber())
            note = note + Interval::octave;

        notes.push_back (note);
    }

    return notes;
}

void KeyboardInteraction::playNotes (const std::vector<Pitch>& notes)
{
    keyboard.setSoundingPitches (notes);
    foldKeyboard.setSoundingPitches (notes);

    std::vector<int> numbers;
    numbers.reserve (notes.size());

    for (const auto& note : notes)
        numbers.push_back (note.getMidiNoteNumber());

    const auto velocity = getGain();
    noteSink (numbers, velocity);
    // This flag tells the destructor whether it must send a release.
    notesHeld = ! numbers.empty();
}

void KeyboardInteraction::stopNotes()
{
    playNotes ({});
}

//==============================================================================
Chord KeyboardInteraction::respondToPitch (const Pitch& pitch)
{
    // getPitchAt returns the default pitch when no key lies under the point; here it stops the
    // notes and names no chord.
    if (pitch == Pitch())
    {
        stopNotes();
        return noChord();
    }

    playNotes (getNotesForPitch (pitch));
    return chords ? getChordForPitchInKey (pitch, key) : noChord();
}

void KeyboardInteraction::pitchClicked (Keyboard& clicked, const Pitch& pitch)
{
    clicked.showChordName (respondToPitch (pitch));
}

void KeyboardInteraction::pitchClicked (FoldKeyboard& clicked, const Pitch& pitch)
{
    clicked.showChordName (respondToPitch (pitch));
}

void KeyboardInteraction::timerCallback()
{
    const auto* states = processor.getNoteOnStates();
    std::array<bool, PluginProcessor::numNoteOnStates> current {};

    // Each atomic flag is loaded once into a plain array, so the comparison and the scan below see
    // the same snapshot.
    for (size_t i = 0; i < current.size(); ++i)
        current[i] = states[i].load();

    // When the flags are unchanged the update is skipped, so the keyboards are not redrawn on
    // every tick.
    if (current == noteOnCopy)
        return;

    std::vector<Pitch> sounding;

    // Scanning in ascending index order makes sounding.front() the lowest note, and its chord is
    // the one shown.
    for (size_t i = 0; i < current.size(); ++i)
        if (current[i])
            sounding.push_back (pitchFromMidiNoteNumber ((int) i));

    keyboard.setSoundingPitches (sounding);
    foldKeyboard.setSoundingPitches (sounding);

    const auto chord = chords && ! sounding.empty() ? getChordForPitchInKey (sounding.front(), key) : noChord();
    keyboard.showChordName (chord);
    foldKeyboard.showChordName (chord);

    noteOnCopy = current;
}
