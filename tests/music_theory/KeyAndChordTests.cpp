/*
 * Pins the behaviour of keys, chord types, chords and chords derived from scales. Key combines a
 * tonic pitch class with a quality that carries a scale; Chord::Type holds a validated list of
 * intervals, and Chord applies a type to a root to produce pitch classes. Scale::getChordType
 * builds a chord type from a degree and a note count and fails when no registered type matches.
 * Several cases fix the order in which validation errors are reported, so reordering checks in the
 * library changes which message a caller sees.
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

// Message expected when the notes taken from a scale match no registered chord type.
const std::string invalidArgument = "One or more argument was invalid.";
// Message for any operation that needs a real letter but meets the none pitch class.
const std::string notOnNone = "Operation is not defined on AlphabeticPitchClass::none.";

Interval makeInterval (int number, int semitones)
{
    return Interval (Interval::Number (number), semitones);
}

// The no-key value used throughout: the none tonic with the minor quality, named none:min.
Key makeNoKey()
{
    return Key (PitchClass::none, Key::Quality::minor);
}

TEST (Key, NamesAndEquality)
{
    EXPECT_EQ (Key (PitchClass::C, Key::Quality::major).getName(), "C:maj");
    EXPECT_EQ (Key (PitchClass::Dflat, Key::Quality::minor).getName(), "Db:min");
    EXPECT_EQ (Key (PitchClass::Fsharp, Key::Quality::minor).getName(), "F#:min");
    EXPECT_EQ (makeNoKey().getName(), "none:min");

    EXPECT_EQ (makeNoKey(), makeNoKey());
    EXPECT_NE (makeNoKey(), Key (PitchClass::B, Key::Quality::minor));
    EXPECT_NE (Key (PitchClass::Dflat, Key::Quality::minor), Key (PitchClass::Csharp, Key::Quality::minor));
    EXPECT_NE (Key (PitchClass::C, Key::Quality::minor), Key (PitchClass::C, Key::Quality::major));

    // Self-assignment must leave the key equal to its copy, and reassignment must replace tonic
    // and quality together.
    Key key (PitchClass::E, Key::Quality::major);
    const Key copy (key);
    key = key;
    EXPECT_EQ (key, copy);
    key = Key (PitchClass::A, Key::Quality::minor);
    EXPECT_EQ (key.getName(), "A:min");
    EXPECT_EQ (key.getQuality().getScale().getName(), "min");
    EXPECT_EQ (key.getTonic(), PitchClass::A);
}

TEST (Key, RelativeKeysMoveTheLetterByTwo)
{
    struct Case { Key key; std::string relative; };

    // A major key's relative is a minor third down and a minor key's a minor third up, with the
    // letter moving by two: E flat major goes to C minor, and G flat minor goes up two letters to
    // B, needing a double flat to stay three semitones away.
    const std::vector<Case> cases {
        { Key (PitchClass::C, Key::Quality::major), "A:min" },
        { Key (PitchClass::A, Key::Quality::minor), "C:maj" },
        { Key (PitchClass::Eflat, Key::Quality::major), "C:min" },
        { Key (PitchClass::Dflat, Key::Quality::major), "Bb:min" },
        { Key (PitchClass::B, Key::Quality::major), "G#:min" },
        { Key (PitchClass::Fsharp, Key::Quality::minor), "A:maj" },
        { Key (PitchClass::Gflat, Key::Quality::minor), "Bbb:maj" },
        // Named "maj" but holding another scale: not the major quality, so its relative lies above.
        { Key (PitchClass::C, Key::Quality ("maj", DiatonicScale::harmonicMinor)), "Eb:maj" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.key.getRelativeKey().getName(), c.relative) << c.key.getName();

    EXPECT_EQ (Key (PitchClass::C, Key::Quality::major).getRelativeKey(), Key (PitchClass::A, Key::Quality::minor));
    // The no-key value has no relative key and throws.
    EXPECT_TRUE (throwsWithMessage<InvalidOperationException> ([] { (void) makeNoKey().getRelativeKey(); }, notOnNone));
}

TEST (ChordType, ValidationOrder)
{
    struct Case { std::vector<Interval> intervals; std::string expected; };

    const std::string prefix = "Argument 'intervals' was invalid. ";

    // The expected messages fix the checking order: size comes first; a repeated interval is
    // reported before the ordering problem it also causes; and intervals below the unison are
    // reported even when the list is also out of order, as with (unison, (3, -3)). A diminished
    // fourth after a major third has equal semitones and counts as unsorted, not as a duplicate,
    // because the two intervals are unequal.
    const std::vector<Case> cases {
        { {}, prefix + "intervals.size() < 2" },
        { { Interval::unison }, prefix + "intervals.size() < 2" },
        { { Interval::unison, Interval::majorThird, Interval::majorThird }, prefix + "'intervals' contains multiple instances of the same interval" },
        { { Interval::unison, Interval::perfectFifth, Interval::majorThird }, prefix + "'intervals' should be sorted in ascending order" },
        { { Interval::unison, Interval::majorThird, Interval::diminishedFourth }, prefix + "'intervals' should be sorted in ascending order" },
        { { Interval::unison, makeInterval (3, -3) }, prefix + "'intervals' contains one or more intervals smaller than Interval::unison" },
        { { makeInterval (-2, -1), Interval::unison }, prefix + "'intervals' contains one or more intervals smaller than Interval::unison" },
    };

    for (const auto& c : cases)
        EXPECT_TRUE (throwsWithMessage<InvalidArgumentException> ([&c] { Chord::Type type ("x", c.intervals); }, c.expected))
            << c.expected;

    // The list need not start at the unison.
    const Chord::Type upper ("upper", { Interval::majorThird, Interval::perfectFifth });
    EXPECT_EQ (upper.getNumIntervals(), 2);
    EXPECT_EQ (upper.getName(), "upper");
}

TEST (ChordType, EqualityIgnoresNamesAndOrder)
{
    // Types compare by their intervals only, so a type named other with the major triad's
    // intervals equals Chord::Type::major, and a type with no intervals equals none.
    const Chord::Type renamed ("other", { Interval::unison, Interval::majorThird, Interval::perfectFifth });
    EXPECT_EQ (renamed, Chord::Type::major);
    EXPECT_NE (Chord::Type::major, Chord::Type::minor);
    EXPECT_NE (Chord::Type::major, Chord::Type::majorSeventh);
    EXPECT_EQ (Chord::Type ("empty"), Chord::Type::none);
}

TEST (ChordType, FindByIntervals)
{
    // findByIntervals returns the address of the registered constant, so identity is checked by
    // pointer; input order does not matter, an unmatched set gives nullptr and an empty set gives
    // the none type.
    EXPECT_EQ (Chord::Type::findByIntervals ({ Interval::unison, Interval::perfectFifth, Interval::majorThird }), &Chord::Type::major);
    EXPECT_EQ (Chord::Type::findByIntervals ({ Interval::unison, Interval::majorThird }), nullptr);
    EXPECT_EQ (Chord::Type::findByIntervals ({}), &Chord::Type::none);
    EXPECT_EQ (Chord::Type::findByIntervals ({ Interval::majorNinth, Interval::unison, Interval::minorSeventh, Interval::perfectFifth, Interval::majorThird }),
               &Chord::Type::dominantNinth);

    // A repeated interval must not pass for a different note of a registered type.
    EXPECT_EQ (Chord::Type::findByIntervals ({ Interval::unison, Interval::unison, Interval::perfectFifth }), nullptr);
    EXPECT_EQ (Chord::Type::findByIntervals ({ Interval::unison, Interval::perfectFifth, Interval::perfectFifth }), nullptr);
}

TEST (Chord, NamesPitchClassesAndEquality)
{
    // A chord with the none type is named N whatever its root.
    EXPECT_EQ (Chord (PitchClass::none, Chord::Type::none).getName(), "N");
    EXPECT_EQ (Chord (PitchClass::E, Chord::Type::none).getName(), "N");
    EXPECT_EQ (Chord (PitchClass::C, Chord::Type::majorSeventh).getName(), "C:maj7");
    EXPECT_EQ (Chord (PitchClass::A, Chord::Type::minor).getName(), "A:min");
    EXPECT_EQ (Chord (PitchClass::Bflat, Chord::Type::diminished).getName(), "Bb:dim");
    EXPECT_EQ (Chord (PitchClass::Fsharp, Chord::Type::halfDiminishedSeventh).getName(), "F#:hdim7");

    const Chord g7 (PitchClass::G, Chord::Type::dominantSeventh);
    const std::vector<PitchClass> expected { PitchClass::G, PitchClass::B, PitchClass::D, PitchClass::F };
    ASSERT_EQ (g7.getNumPitchClasses(), 4);

    // G7's pitch classes are the root plus each of the type's intervals in order: G, B, D, F.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (g7.getPitchClass (i), expected[static_cast<std::size_t> (i)]) << i;

    // Indexes outside 0..3 throw, INT_MIN included.
    for (int index : { 4, -1, INT_MIN })
        EXPECT_TRUE (throwsWithMessage<OutOfRangeException> ([&g7, index] { (void) g7.getPitchClass (index); }, "Argument 'iAtIndex' was out of range. "));

    // The index is checked before the root.
    EXPECT_TRUE (throwsWithMessage<OutOfRangeException> ([] { (void) Chord (PitchClass::none, Chord::Type::none).getPitchClass (0); },
                                                         "Argument 'iAtIndex' was out of range. "));
    // With a real type, index 0 is in range, so the none root is what fails.
    EXPECT_TRUE (throwsWithMessage<InvalidOperationException> ([] { (void) Chord (PitchClass::none, Chord::Type::major).getPitchClass (0); }, notOnNone));

    // Chord equality follows type equality, so the differently named type matches; C sharp and D
    // flat roots differ because pitch classes compare by spelling.
    EXPECT_EQ (Chord (PitchClass::C, Chord::Type::major), Chord (PitchClass::C, Chord::Type ("x", { Interval::unison, Interval::majorThird, Interval::perfectFifth })));
    EXPECT_NE (Chord (PitchClass::Csharp, Chord::Type::major), Chord (PitchClass::Dflat, Chord::Type::major));
    EXPECT_EQ (Chord (PitchClass::none, Chord::Type::none), Chord (PitchClass::none, Chord::Type::none));
}

TEST (Scale, TriadsAndSeventhChordsOfTheMajorAndMinorScales)
{
    // Each row gives the expected type names for one degree: triad and seventh chord of the major
    // scale, then of the minor scale.
    struct Row { std::uint32_t degree; std::string majorTriad, majorSeventh, minorTriad, minorSeventh; };

    const std::vector<Row> table {
        { 1, "maj", "maj7", "min", "min7" },
        { 2, "min", "min7", "dim", "hdim7" },
        { 3, "min", "min7", "maj", "maj7" },
        { 4, "maj", "maj7", "min", "min7" },
        { 5, "maj", "7", "min", "min7" },
        { 6, "min", "min7", "maj", "maj7" },
        { 7, "dim", "hdim7", "maj", "7" },
    };

    for (const auto& row : table)
    {
        const Numeral::Degree degree (row.degree);
        SCOPED_TRACE ("degree " + std::to_string (row.degree));

        EXPECT_EQ (DiatonicScale::major.getChordType (degree, 3).getName(), row.majorTriad);
        EXPECT_EQ (DiatonicScale::major.getChordType (degree, 4).getName(), row.majorSeventh);
        EXPECT_EQ (DiatonicScale::minor.getChordType (degree, 3).getName(), row.minorTriad);
        EXPECT_EQ (DiatonicScale::minor.getChordType (degree, 4).getName(), row.minorSeventh);

        const auto majorTriad = DiatonicScale::major.getTriad (degree);
        EXPECT_EQ (majorTriad.getType().getName(), row.majorTriad);
        // Degrees count from 1 while getNumeral takes a zero-based index, hence degree - 1.
        EXPECT_EQ (majorTriad.getNumeral(), DiatonicScale::major.getNumeral (static_cast<int> (row.degree) - 1));
        EXPECT_EQ (DiatonicScale::minor.getTriad (degree).getType().getName(), row.minorTriad);
    }

    EXPECT_EQ (DiatonicScale::major.getChordType (Numeral::Degree::first, 3), Chord::Type::major);
}

TEST (Scale, ChordTypesThatCannotBeStacked)
{
    const auto iIndex = "Argument 'iIndex' was out of range. ";
    const auto iNumNotes = "Argument 'iNumNotes' was out of range. ";

    // outOfRange picks the expected exception: OutOfRangeException for index and count errors,
    // InvalidArgumentException when the notes match no type.
    struct Case { const Scale* scale; std::uint32_t degree; int numNotes; std::string expected; bool outOfRange; };

    // Degree 2 of the pentatonic scale and INT_MAX notes on it fail on the index, while the
    // diatonic scale with INT_MAX notes gets past the index and fails on the lookup.
    const std::vector<Case> cases {
        // I, III and the fifth entry VI of the pentatonic scale match no type.
        { &PentatonicScale::major, 1, 3, invalidArgument, false },
        { &PentatonicScale::major, 2, 3, iIndex, true },
        // Folded into one octave, five notes never reach the ninth chords.
        { &DiatonicScale::major, 5, 5, invalidArgument, false },
        { &DiatonicScale::major, 1, 8, invalidArgument, false },
        { &DiatonicScale::major, 1, INT_MAX, invalidArgument, false },
        { &PentatonicScale::major, 1, INT_MAX, iIndex, true },
        // A count below one would otherwise "find" the empty type.
        { &DiatonicScale::major, 1, 0, iNumNotes, true },
        { &DiatonicScale::major, 1, -3, iNumNotes, true },
        { &DiatonicScale::major, 1, INT_MIN, iNumNotes, true },
    };

    for (const auto& c : cases)
    {
        auto call = [&c] { (void) c.scale->getChordType (Numeral::Degree (c.degree), c.numNotes); };

        if (c.outOfRange)
            EXPECT_TRUE (throwsWithMessage<OutOfRangeException> (call, c.expected)) << c.scale->getName() << " " << c.degree << " " << c.numNotes;
        else
            EXPECT_TRUE (throwsWithMessage<InvalidArgumentException> (call, c.expected)) << c.scale->getName() << " " << c.degree << " " << c.numNotes;
    }

    EXPECT_TRUE (throwsWithMessage<InvalidArgumentException> ([] { (void) PentatonicScale::major.getTriad (Numeral::Degree::first); }, invalidArgument));

    // A scale with no notes fails on the index even for the first degree.
    const Scale empty ("empty", {});
    EXPECT_TRUE (throwsWithMessage<OutOfRangeException> ([&empty] { (void) empty.getTriad (Numeral::Degree::first); }, iIndex));
}

} // namespace
} // namespace tavrel::MusicTheory
