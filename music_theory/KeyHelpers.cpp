/*
 * Converts between key texts, keys, diatonic pitch classes, triads, MIDI note numbers and simplest
 * spellings. fillKeyPitchClasses adds folded numeral intervals to the tonic, and getKeyPitches and
 * the triad lookup build on it. MIDI spelling runs through getSimplestSpelling, which uses
 * respellPitchClass to pick a letter and then searches octaves for the same MIDI number.
 */
#include "music_theory/KeyHelpers.h"

#include <cstring>

#include "music_theory/Exceptions.h"
#include "music_theory/Scale.h"
#include "music_theory/detail/ChordLookup.h"

namespace tavrel::MusicTheory
{

namespace
{
    /** The scale a key's pitch classes and triads come from; the scale held by the key itself is
        not read, so only a quality equal to Key::Quality::major counts as major. */
    const DiatonicScale& scaleOfKey (const Key& key) noexcept
    {
        return key.getQuality() == Key::Quality::major ? DiatonicScale::major : DiatonicScale::minor;
    }

    bool hasNoLetter (const PitchClass& pitchClass) noexcept
    {
        return pitchClass.getAlphabeticPitchClass() == AlphabeticPitchClass::none;
    }
}

Key noKey()
{
    return Key (PitchClass::none, Key::Quality::minor);
}

Chord noChord()
{
    return Chord (PitchClass::none, Chord::Type::none);
}

Key parseKeyText (const std::string& text)
{
    if (text.empty() || text == "---")
        return noKey();

    // With no colon, find returns npos and the copy below takes the whole text as the tonic.
    const auto colon = text.find (':');

    // Engine tonics are at most two characters, so this copy stays within the string's own buffer.
    const std::string tonicText (text, 0, colon);

    if (tonicText.empty())
        throw InvalidArgumentException ("keyText", "'keyText' must begin with a pitch-class name");

    const PitchClass tonic (tonicText);

    // The npos test must come first, because colon + 1 would wrap to 0 and compare the whole text.
    // "C:" leaves an empty suffix and falls through to the throw.
    if (colon == std::string::npos || text.compare (colon + 1, std::string::npos, "maj") == 0)
        return Key (tonic, Key::Quality::major);

    if (text.compare (colon + 1, std::string::npos, "min") == 0)
        return Key (tonic, Key::Quality::minor);

    throw InvalidArgumentException ("keyText", "'keyText' must end in \":maj\" or \":min\"");
}

Key parseKeyText (const char* text)
{
    // A null pointer reads as empty text and so yields noKey().
    return parseKeyText (std::string (text != nullptr ? text : ""));
}

int fillKeyPitchClasses (const Key& key, KeyPitchClasses& pitchClasses)
{
    const auto tonic = key.getTonic();

    if (tonic == PitchClass::none)
        return 0;

    const auto& numerals = scaleOfKey (key).getNumerals();

    pitchClasses[0] = tonic;

    // Entry i is the tonic plus the interval from the scale's first numeral to numeral i, folded
    // into one octave by getIntervalTo.
    for (std::size_t i = 1; i < pitchClasses.size(); ++i)
        pitchClasses[i] = tonic + numerals.front().getIntervalTo (numerals[i]);

    return static_cast<int> (pitchClasses.size());
}

std::vector<PitchClass> getKeyPitchClasses (const Key& key)
{
    KeyPitchClasses pitchClasses;
    const auto count = fillKeyPitchClasses (key, pitchClasses);
    return std::vector<PitchClass> (pitchClasses.begin(), pitchClasses.begin() + count);
}

std::vector<Pitch> getKeyPitches (const Key& key)
{
    KeyPitchClasses pitchClasses;
    const auto count = fillKeyPitchClasses (key, pitchClasses);

    std::vector<Pitch> pitches;
    // Exactly 49 slots for a key and none for the no-key value; octaves 0..6 always pass Pitch's
    // octave check.
    pitches.reserve (static_cast<std::size_t> (count) * 7);

    for (int octave = 0; octave <= 6; ++octave)
        for (int i = 0; i < count; ++i)
            pitches.emplace_back (pitchClasses[static_cast<std::size_t> (i)], octave);

    return pitches;
}

const Chord::Type& findChordTypeForPitchInKey (const Pitch& pitch, const Key& key)
{
    const auto pitchClass = pitch.getPitchClass();

    // The absent pitch shares B's semitone index; it is in no key.
    if (hasNoLetter (pitchClass))
        return Chord::Type::none;

    KeyPitchClasses pitchClasses;
    const auto count = fillKeyPitchClasses (key, pitchClasses);
    const auto semitones = pitchClass.getNumSemitones();

    // Matching on semitone indexes makes the test enharmonic: C#4 matches Db in Db:maj. The first
    // match gives the degree i + 1.
    for (int i = 0; i < count; ++i)
        if (pitchClasses[static_cast<std::size_t> (i)].getNumSemitones() == semitones)
            return detail::findStackedChordType (scaleOfKey (key), Numeral::Degree (static_cast<std::uint32_t> (i + 1)), 3);

    return Chord::Type::none;
}

Chord getChordForPitchInKey (const Pitch& pitch, const Key& key)
{
    const auto& type = findChordTypeForPitchInKey (pitch, key);

    // Compared by address: the lookup returns registered constants, and Chord::Type::none is the
    // one meaning no chord.
    if (&type == &Chord::Type::none)
        return noChord();

    return Chord (pitch.getPitchClass(), type);
}

Pitch pitchFromMidiNoteNumber (int midiNoteNumber)
{
    // Truncating division: 60 gives octave 4, and -1 through -11 give octave -1. -12 and below
    // give -2 or lower, which the Pitch constructor rejects.
    const auto octave = midiNoteNumber / 12 - 1;

    for (int staffPosition = 0; staffPosition <= AlphabeticPitchClass::getNumValues() - 2; ++staffPosition)
    {
        // Flat, then natural, then sharp; each candidate is respelled first and must land on the
        // target. For 61, Cb4 respells to B3 (59) and C4 is 60, but C#4 respells to Db4 (61),
        // which is returned.
        for (int accidental = -1; accidental <= 1; ++accidental)
        {
            const Pitch candidate (PitchClass (AlphabeticPitchClass (staffPosition), accidental), octave);
            const auto spelled = getSimplestSpelling (candidate);

            if (spelled.getMidiNoteNumber() == midiNoteNumber)
                return spelled;
        }
    }

    return Pitch();
}

Pitch getSimplestSpelling (const Pitch& pitch)
{
    const auto midiNoteNumber = pitch.getMidiNoteNumber();
    // Keeps the semitone index but picks a natural or flat letter, so the octave may change: Cb4
    // becomes B, found in octave 3.
    const auto pitchClass = respellPitchClass (pitch.getPitchClass(), 0);

    for (int octave = 0; octave <= 7; ++octave)
    {
        const Pitch candidate (pitchClass, octave);

        if (candidate.getMidiNoteNumber() == midiNoteNumber)
            return candidate;
    }

    // MIDI numbers that octaves 0..7 cannot reach keep their original spelling.
    return pitch;
}

PitchClass respellPitchClass (const PitchClass& pitchClass, int preference)
{
    const auto semitones = pitchClass.getNumSemitones();
    const auto lastStaffPosition = AlphabeticPitchClass::getNumValues() - 2;

    // Naturals are tried before any accidental, and the second pass uses one sharp only for
    // preferSharps and one flat otherwise. A# (10) has no natural, so the flat pass returns Bb.
    for (auto accidental : { 0, preference == preferSharps ? 1 : -1 })
    {
        for (int staffPosition = 0; staffPosition <= lastStaffPosition; ++staffPosition)
        {
            const PitchClass candidate (AlphabeticPitchClass (staffPosition), accidental);

            if (candidate.getNumSemitones() == semitones)
                return candidate;
        }
    }

    // Falls back to the input when no candidate shares its semitone index.
    return pitchClass;
}

Key respellKey (const Key& key, int preference)
{
    return Key (respellPitchClass (key.getTonic(), preference), key.getQuality());
}

} // namespace tavrel::MusicTheory
