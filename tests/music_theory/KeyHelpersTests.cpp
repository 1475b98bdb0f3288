/*
 * Pins the free helper functions built on the key and pitch types: parsing key text, the no-key
 * and no-chord values, spelling the notes of a key, finding the diatonic chord on a pitch,
 * converting MIDI numbers to pitches and respelling pitch classes. Key text is parsed into a Key,
 * getKeyPitchClasses spells its seven notes, and getChordForPitchInKey matches a pitch against
 * those notes by sound to choose a triad type. Most tests loop over the twelve tonic names in
 * engineTonics with both qualities.
 */
#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/music_theory/TestSupport.h"

namespace tavrel::MusicTheory
{
namespace
{

using test::throwsWithMessage;

// The twelve tonic names, one per semitone from C, written with flats for the black keys; every
// key text built from them must parse and come back unchanged from getName.
const std::vector<std::string> engineTonics { "C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B" };

// Converts pitch classes to their names so whole spellings compare as string vectors and failures
// print readably.
std::vector<std::string> namesOf (const std::vector<PitchClass>& pitchClasses)
{
    std::vector<std::string> names;

    for (const auto& pitchClass : pitchClasses)
        names.push_back (pitchClass.getName());

    return names;
}

Key keyOf (const PitchClass& tonic, bool isMajor)
{
    return Key (tonic, isMajor ? Key::Quality::major : Key::Quality::minor);
}

TEST (KeyHelpers, NoKeyAndNoChordValues)
{
    EXPECT_EQ (noKey().getName(), "none:min");
    EXPECT_EQ (noKey(), Key (PitchClass::none, Key::Quality::minor));
    EXPECT_EQ (noChord().getName(), "N");
    EXPECT_EQ (noChord(), Chord (PitchClass::none, Chord::Type::none));
}

TEST (KeyHelpers, ParseKeyTextReadsEveryEngineKeyText)
{
    for (const auto& tonic : engineTonics)
    {
        // Each tonic gets both qualities, giving 24 texts such as Db:min, each of which must parse
        // without throwing and give back the same text, quality and tonic.
        for (const std::string quality : { "maj", "min" })
        {
            const auto text = tonic + ":" + quality;
            Key key = noKey();
            EXPECT_NO_THROW (key = parseKeyText (text)) << text;
            EXPECT_EQ (key.getName(), text);
            EXPECT_EQ (key.getQuality(), quality == "maj" ? Key::Quality::major : Key::Quality::minor);
            EXPECT_EQ (key.getTonic(), PitchClass (tonic));
        }
    }
}

// Tonics are read as pitch-class names, so sharps count and a lone lower-case "b" is B natural;
// the quality must be "maj" or "min" (no colon means major).
TEST (KeyHelpers, ParseKeyTextReadsTonicsAsPitchClassNamesAndOnlyTwoQualities)
{
    struct Case { std::string text; std::string expected; };

    // A text with no colon takes the major quality, the empty string and --- both give the no-key
    // value, and lower-case tonic letters are accepted and printed upper-case.
    const std::vector<Case> cases {
        { "", "none:min" }, { "---", "none:min" },
        { "Bb:min", "Bb:min" }, { "B:maj", "B:maj" }, { "Ab", "Ab:maj" }, { "C", "C:maj" },
        { "F#:min", "F#:min" }, { "C##:min", "C##:min" }, { "Cbb:maj", "Cbb:maj" },
        { "b:maj", "B:maj" }, { "bb:min", "Bb:min" }, { "c#:maj", "C#:maj" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (parseKeyText (c.text).getName(), c.expected) << c.text;

    EXPECT_EQ (parseKeyText (std::string ("Db:min")), parseKeyText ("Db:min"));
    // A null pointer gives the no-key value, like empty text.
    EXPECT_EQ (parseKeyText (nullptr), noKey());

    const std::string nameMustBeEmptyOrLetter = "Argument 'name' was invalid. 'name' must be empty or one of C, D, E, F, G, A, B, c, d, e, f, g, a, b";
    const std::string nameMustBeGetNameText = "Argument 'name' was invalid. 'name' must be a string as returned by PitchClass::getName()";
    const std::string qualityMustBeMajOrMin = "Argument 'keyText' was invalid. 'keyText' must end in \":maj\" or \":min\"";
    const std::string tonicMissing = "Argument 'keyText' was invalid. 'keyText' must begin with a pitch-class name";

    // Errors name the part that failed: a letter outside C..B (the word none and -- included,
    // since -- is not the --- no-key text), an accidental or trailing text no pitch-class name
    // has, a quality that is not exactly maj or min after one colon, or a colon with nothing
    // before it.
    const std::vector<Case> failures {
        { "H:maj", nameMustBeEmptyOrLetter }, { "\xc3\xa9:maj", nameMustBeEmptyOrLetter }, { "none:min", nameMustBeEmptyOrLetter },
        { "Cx:maj", nameMustBeGetNameText }, { "C :min", nameMustBeGetNameText }, { "--", nameMustBeEmptyOrLetter },
        { "C:min7", qualityMustBeMajOrMin }, { "C:Min", qualityMustBeMajOrMin }, { "C:", qualityMustBeMajOrMin },
        { "C:maj:min", qualityMustBeMajOrMin }, { "C:minor", qualityMustBeMajOrMin },
        { ":min", tonicMissing }, { ":", tonicMissing },
    };

    for (const auto& c : failures)
        EXPECT_TRUE (throwsWithMessage<InvalidArgumentException> ([&c] { (void) parseKeyText (c.text); }, c.expected)) << c.text;
}

TEST (KeyHelpers, KeyPitchClassesAreSpelledLetterByLetter)
{
    struct Case { Key key; std::vector<std::string> names; };

    // Each key's notes are spelled on seven successive letters from the tonic, with whatever
    // accidental gives the scale's semitones, so G flat minor needs B double flat and E double
    // flat. Both no-key values, minor and major, give an empty list.
    const std::vector<Case> cases {
        { keyOf (PitchClass::C, true), { "C", "D", "E", "F", "G", "A", "B" } },
        { keyOf (PitchClass::Dflat, true), { "Db", "Eb", "F", "Gb", "Ab", "Bb", "C" } },
        { keyOf (PitchClass::B, true), { "B", "C#", "D#", "E", "F#", "G#", "A#" } },
        { keyOf (PitchClass::E, false), { "E", "F#", "G", "A", "B", "C", "D" } },
        { keyOf (PitchClass::Gflat, false), { "Gb", "Ab", "Bbb", "Cb", "Db", "Ebb", "Fb" } },
        { keyOf (PitchClass::A, false), { "A", "B", "C", "D", "E", "F", "G" } },
        // Named "maj" but not the major quality: the natural minor scale is used.
        { Key (PitchClass::C, Key::Quality ("maj", DiatonicScale::harmonicMinor)), { "C", "D", "Eb", "F", "G", "Ab", "Bb" } },
        { noKey(), {} },
        { Key (PitchClass::none, Key::Quality::major), {} },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (namesOf (getKeyPitchClasses (c.key)), c.names) << c.key.getName();

        // fillKeyPitchClasses writes into a fixed-size KeyPitchClasses and returns how many
        // entries it filled; only that prefix is compared with the vector form.
        KeyPitchClasses filled;
        const auto count = fillKeyPitchClasses (c.key, filled);
        EXPECT_EQ (std::vector<PitchClass> (filled.begin(), filled.begin() + count), getKeyPitchClasses (c.key));
    }

    // A tonic on the letter none with an accidental is not the no-key value.
    EXPECT_TRUE (throwsWithMessage<InvalidOperationException> ([] { (void) getKeyPitchClasses (Key (PitchClass (AlphabeticPitchClass::none, -1), Key::Quality::major)); },
                                                               "Operation is not defined on AlphabeticPitchClass::none."));
}

TEST (KeyHelpers, KeyPitchesCoverOctavesZeroToSix)
{
    // The key's seven notes repeat for octaves 0..6, giving 7 × 7 = 49 pitches. The octave number
    // is fixed per block, so in A minor C0 follows B0 in the list although it sounds lower, and
    // the eighth entry starts the next block at A1.
    const auto pitches = getKeyPitches (keyOf (PitchClass::A, false));
    ASSERT_EQ (pitches.size(), 49u);

    const std::vector<std::string> firstOctave { "A0", "B0", "C0", "D0", "E0", "F0", "G0" };

    for (std::size_t i = 0; i < firstOctave.size(); ++i)
        EXPECT_EQ (pitches[i].getName(), firstOctave[i]);

    EXPECT_EQ (pitches.back().getName(), "G6");
    EXPECT_EQ (pitches[7].getName(), "A1");

    for (const auto& tonic : engineTonics)
        EXPECT_EQ (getKeyPitches (parseKeyText (tonic + ":maj")).size(), 49u) << tonic;

    // The no-key value yields no pitches.
    EXPECT_TRUE (getKeyPitches (noKey()).empty());
}

TEST (KeyHelpers, ChordForPitchInKey)
{
    struct Case { Pitch pitch; std::string key; std::string chord; };

    // The pitch's sound is looked up among the key's notes and the triad on that degree is used,
    // named with the pitch's own spelling: D flat 2 matches C sharp, the tonic of C sharp minor,
    // giving Db:min. A pitch outside the key, the no-key value or a default pitch gives N.
    const std::vector<Case> cases {
        { Pitch (PitchClass::E, 4), "C:maj", "E:min" },
        { Pitch (PitchClass::Fsharp, 4), "C:maj", "N" },
        { Pitch (PitchClass::B, 3), "C:maj", "B:dim" },
        { Pitch (PitchClass::C, 4), "C:maj", "C:maj" },
        { Pitch (PitchClass::G, 2), "C:maj", "G:maj" },
        { Pitch (PitchClass::Dflat, 2), "C#:min", "Db:min" },
        // Matched by sound, named by the pitch's own spelling.
        { Pitch (PitchClass::Csharp, 4), "Db:maj", "C#:maj" },
        { Pitch (PitchClass::Eflat, 5), "C:min", "Eb:maj" },
        { Pitch (PitchClass::Bflat, 3), "C:min", "Bb:maj" },
        { Pitch (PitchClass::D, 4), "C:min", "D:dim" },
        { Pitch (PitchClass::Aflat, 4), "C:min", "Ab:maj" },
        { Pitch (PitchClass::C, 4), "---", "N" },
        // The absent pitch shares B's semitone index but lies in no key.
        { Pitch(), "C:maj", "N" },
    };

    for (const auto& c : cases)
    {
        const auto key = parseKeyText (c.key);
        const auto chord = getChordForPitchInKey (c.pitch, key);
        EXPECT_EQ (chord.getName(), c.chord) << c.pitch.getName() << " in " << c.key;
        // findChordTypeForPitchInKey returns a reference to a registered type, and it must be the
        // same object findByIntervals finds for the chord's intervals; for N that is the none
        // type, found from an empty list.
        EXPECT_EQ (&findChordTypeForPitchInKey (c.pitch, key), Chord::Type::findByIntervals (chord.getType().getIntervals()));

        if (c.chord == "N")
        {
            EXPECT_EQ (chord, noChord());
        }
        else
        {
            EXPECT_EQ (chord.getRoot(), c.pitch.getPitchClass());
        }
    }
}

TEST (KeyHelpers, ChordsOfEveryEngineKeyFollowTheDiatonicTriads)
{
    // Expected triad types per degree for major and minor keys, in scale order.
    const std::vector<std::string> majorTriads { "maj", "min", "min", "maj", "maj", "min", "dim" };
    const std::vector<std::string> minorTriads { "min", "dim", "maj", "min", "min", "maj", "maj" };

    for (const auto& tonic : engineTonics)
    {
        for (bool isMajor : { true, false })
        {
            const auto key = parseKeyText (tonic + (isMajor ? ":maj" : ":min"));
            const auto pitchClasses = getKeyPitchClasses (key);

            for (std::size_t degree = 0; degree < 7; ++degree)
            {
                const auto chord = getChordForPitchInKey (Pitch (pitchClasses[degree], 4), key);
                EXPECT_EQ (chord.getType().getName(), (isMajor ? majorTriads : minorTriads)[degree]) << key.getName() << " degree " << degree + 1;
                EXPECT_EQ (chord.getRoot(), pitchClasses[degree]);
            }

            // Of the twelve MIDI numbers from 60 to 71, exactly five lie outside a seven-note key
            // and must give the no-chord value.
            int numNotInKey = 0;

            for (int midi = 60; midi < 72; ++midi)
                numNotInKey += getChordForPitchInKey (pitchFromMidiNoteNumber (midi), key) == noChord() ? 1 : 0;

            EXPECT_EQ (numNotInKey, 5) << key.getName();
        }
    }
}

TEST (KeyHelpers, PitchFromMidiNoteNumberRoundTripsAndPrefersFlats)
{
    // Every MIDI number from 0 to 127 must round-trip; from 12 to 107 the spelling uses at most
    // one flat and no sharps.
    for (int midi = 0; midi <= 127; ++midi)
    {
        const auto pitch = pitchFromMidiNoteNumber (midi);
        EXPECT_EQ (pitch.getMidiNoteNumber(), midi);

        if (midi >= 12 && midi <= 107)
        {
            EXPECT_GE (pitch.getPitchClass().getAccidental(), -1) << midi;
            EXPECT_LE (pitch.getPitchClass().getAccidental(), 0) << midi;
        }
    }

    struct Case { int midi; std::string name; };

    // Outside 12..107 the spelling uses sharps, with E sharp for MIDI 5 and 113 rather than F.
    // MIDI -1 is C flat -1, -2 and -11 give the default pitch named none0, and -12, -13 and
    // INT_MIN throw the octave error.
    const std::vector<Case> cases {
        { 0, "C-1" }, { 1, "C#-1" }, { 5, "E#-1" }, { 6, "F#-1" }, { 10, "A#-1" }, { 11, "B-1" },
        { 12, "C0" }, { 13, "Db0" }, { 21, "A0" }, { 59, "B3" }, { 60, "C4" }, { 61, "Db4" }, { 66, "Gb4" },
        { 70, "Bb4" }, { 97, "Db7" }, { 107, "B7" }, { 108, "C8" }, { 109, "C#8" }, { 113, "E#8" },
        { 125, "E#9" }, { 127, "G9" }, { -1, "Cb-1" }, { -2, "none0" }, { -11, "none0" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (pitchFromMidiNoteNumber (c.midi).getName(), c.name) << c.midi;

    for (int midi : { -12, -13, INT_MIN })
        EXPECT_TRUE (throwsWithMessage<InvalidArgumentException> ([midi] { (void) pitchFromMidiNoteNumber (midi); },
                                                                 "Argument 'iOctave' was invalid. 'iOctave' is smaller than -1"))
            << midi;

    // The largest int still round-trips.
    EXPECT_EQ (pitchFromMidiNoteNumber (INT_MAX).getMidiNoteNumber(), INT_MAX);
}

TEST (KeyHelpers, SimplestSpellingSearchesOctavesZeroToSeven)
{
    struct Case { Pitch pitch; std::string expected; };

    // The simplest spelling is searched only in octaves 0 to 7: C flat 4 becomes B3 and B double
    // sharp 3, MIDI 61, becomes Db4, but C sharp 8 and C sharp -1 stay as given, and B sharp 7
    // stays because its respelling C8 would fall outside.
    const std::vector<Case> cases {
        { Pitch (PitchClass::Cflat, 4), "B3" }, { Pitch (PitchClass::Esharp, 2), "F2" },
        { Pitch (PitchClass::Csharp, 5), "Db5" }, { Pitch (PitchClass::Csharp, 8), "C#8" },
        { Pitch (PitchClass::BdoubleSharp, 3), "Db4" }, { Pitch (PitchClass::DdoubleFlat, 4), "C4" },
        { Pitch (PitchClass::Csharp, -1), "C#-1" }, { Pitch (PitchClass::Bsharp, -1), "C0" },
        { Pitch (PitchClass::Bsharp, 7), "B#7" }, { Pitch(), "none0" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (getSimplestSpelling (c.pitch).getName(), c.expected) << c.pitch.getName();
}

TEST (KeyHelpers, RespellPitchClassPrefersNaturalsThenOneAccidental)
{
    struct Case { PitchClass pitchClass; int preference; PitchClass expected; };

    // A natural spelling wins whenever one exists, whatever the preference. Otherwise preference 1
    // picks the sharp and every other value here (0, 2, -1) picks the flat; double accidentals are
    // replaced too, so C double flat becomes B flat or A sharp. The none class respells to B.
    const std::vector<Case> cases {
        { PitchClass::DdoubleSharp, 0, PitchClass::E }, { PitchClass::DdoubleSharp, 1, PitchClass::E },
        { PitchClass::Asharp, 0, PitchClass::Bflat }, { PitchClass::Asharp, 1, PitchClass::Asharp },
        { PitchClass::Asharp, 2, PitchClass::Bflat }, { PitchClass::Asharp, -1, PitchClass::Bflat },
        { PitchClass::CdoubleFlat, 0, PitchClass::Bflat }, { PitchClass::CdoubleFlat, 1, PitchClass::Asharp },
        { PitchClass::Esharp, 0, PitchClass::F }, { PitchClass::Esharp, 1, PitchClass::F },
        { PitchClass::Fflat, 1, PitchClass::E }, { PitchClass::Bsharp, 1, PitchClass::C },
        { PitchClass::Dflat, 1, PitchClass::Csharp }, { PitchClass::Fsharp, 0, PitchClass::Gflat },
        { PitchClass::Gsharp, 0, PitchClass::Aflat }, { PitchClass::Eflat, 1, PitchClass::Dsharp },
        { PitchClass::none, 0, PitchClass::B }, { PitchClass::none, 1, PitchClass::B },
    };

    for (const auto& c : cases)
        EXPECT_EQ (respellPitchClass (c.pitchClass, c.preference), c.expected) << c.pitchClass.getName() << " preference " << c.preference;

    // respellKey respells the tonic by the same rule and keeps the quality.
    EXPECT_EQ (respellKey (parseKeyText ("F#:min"), 0).getName(), "Gb:min");
    EXPECT_EQ (respellKey (parseKeyText ("Gb:maj"), 1).getName(), "F#:maj");
    EXPECT_EQ (respellKey (parseKeyText ("Cb:maj"), 1).getName(), "B:maj");
}

} // namespace
} // namespace tavrel::MusicTheory
