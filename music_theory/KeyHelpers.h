#pragma once

#include <array>
#include <string>
#include <vector>

#include "music_theory/Chord.h"
#include "music_theory/Key.h"
#include "music_theory/Pitch.h"
#include "music_theory/PitchClass.h"

/*  The plug-in's helpers between the engine's key texts, keys, MIDI note numbers and spellings.
    They hold no state and read only the library's constants, so any thread may call them; the
    processor calls some of them on the audio thread.

    Audio thread: none of them throws for the engine's key texts (tonics C Db D Eb E F Gb G Ab A Bb
    B with ":maj" or ":min"), for keys parsed from them, or for MIDI note numbers 0..127.

    Allocation (all else here never allocates):
    - parseKeyText, noKey and respellKey build a Key, whose scale copy allocates one numeral list.
    - getKeyPitchClasses and getKeyPitches allocate the returned vector;
      fillKeyPitchClasses is the allocation-free form of getKeyPitchClasses.
    - getChordForPitchInKey allocates the chord's interval list unless it returns the no-chord
      value; findChordTypeForPitchInKey is its allocation-free form.
    pitchFromMidiNoteNumber, getSimplestSpelling and respellPitchClass never allocate.

    JUCE-side code that holds a juce::String includes music_theory/juce/KeyHelpersJuce.h.
*/
namespace tavrel::MusicTheory
{

/** The no-key value: tonic PitchClass::none with Key::Quality::minor, named "none:min". Use this
    instead of a namespace-scope copy of the constants. */
Key noKey();

/** The no-chord value: root PitchClass::none with Chord::Type::none, named "N". */
Chord noChord();

/** The key named by a key text: a pitch-class name (as PitchClass::getName writes it), then
    ":maj" or ":min"; a text without ":" is major ("Ab" is Ab:maj). "" and "---" give noKey().
    Throws InvalidArgumentException for a tonic that is not a pitch-class name ("name") or any
    other quality ("keyText"). */
Key parseKeyText (const std::string& text);
Key parseKeyText (const char* text);

/** The seven pitch classes of the key in scale order, tonic first, spelled letter by letter
    (Gb:min gives Gb Ab Bbb Cb Db Ebb Fb). A major key (quality equal to Key::Quality::major)
    uses the major scale, every other key the natural minor. Empty for a key whose tonic equals
    PitchClass::none. */
std::vector<PitchClass> getKeyPitchClasses (const Key& key);

using KeyPitchClasses = std::array<PitchClass, 7>;

/** As getKeyPitchClasses, into a caller's array; returns the number of entries written, 0 or 7. */
int fillKeyPitchClasses (const Key& key, KeyPitchClasses& pitchClasses);

/** Every pitch class of getKeyPitchClasses in each of the octaves 0 to 6, octave by octave, in
    scale order within an octave, each with that octave number unchanged (for A:min the first
    seven are A0 B0 C0 D0 E0 F0 G0): 49 pitches, none for the no-key value. */
std::vector<Pitch> getKeyPitches (const Key& key);

/** The diatonic triad that the key builds on the pitch's scale degree (matched enharmonically),
    rooted on the pitch's own spelling: C#4 in Db:maj gives "C#:maj". The no-chord value when the
    pitch is not in the key, for the no-key value, and for the default (absent) pitch. */
Chord getChordForPitchInKey (const Pitch& pitch, const Key& key);

/** The type of getChordForPitchInKey's chord, as the registered constant (Chord::Type::none when
    there is no chord). */
const Chord::Type& findChordTypeForPitchInKey (const Pitch& pitch, const Key& key);

/** The pitch of a MIDI note number, spelled natural or flat from 12 to 107 (60 C4, 61 Db4,
    70 Bb4). Below 12 and above 107 the first of C, D, E ... B with a flat, natural or sharp that
    fits wins, sharps included (1 C#-1, 109 C#8). -1 gives Cb-1, -11..-2 the default pitch; below
    -11 it throws InvalidArgumentException ("iOctave"). */
Pitch pitchFromMidiNoteNumber (int midiNoteNumber);

/** The pitch of the same MIDI number respelled with respellPitchClass (flats), searched in the
    octaves 0 to 7: Cb4 gives B3, C#5 Db5; a pitch that no octave of 0..7 fits (MIDI numbers
    below 12 or above 107) comes back unchanged, so C#8 stays C#8. */
Pitch getSimplestSpelling (const Pitch& pitch);

/** Which accidental a respelling prefers where no natural letter fits. */
enum SpellingPreference : int
{
    preferFlats = 0,
    preferSharps = 1
};

/** The pitch class of the same semitone index written as a natural letter when one exists, else
    with one sharp (preferSharps) or one flat (any other preference): E# gives F, A# gives Bb or
    A#. PitchClass::none gives B (its semitone index is 11). */
PitchClass respellPitchClass (const PitchClass& pitchClass, int preference);

/** The key with the same quality and its tonic respelled by respellPitchClass. */
Key respellKey (const Key& key, int preference);

} // namespace tavrel::MusicTheory
