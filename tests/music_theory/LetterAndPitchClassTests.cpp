/*
 * Unit tests for the music-theory value types: range wrapping, the exception message formats, the
 * seven-letter class with its absent value, and the pitch class that adds an accidental to a
 * letter. Most tests are table-driven, running one assertion per row and streaming that row's
 * input so a failure names it. Error cases go through throwsWithMessage, which needs both the
 * exception type and the exact message text, so the shared strings below must match the library
 * character for character.
 */
#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "music_theory/AlphabeticPitchClass.h"
#include "music_theory/Exceptions.h"
#include "music_theory/PitchClass.h"
#include "music_theory/WrapToRange.h"
#include "tests/music_theory/TestSupport.h"

namespace tavrel::MusicTheory
{
namespace
{

using test::throwsWithMessage;

// A single wrong character passed to the letter's text constructor draws this message, while
// longer text draws mustBeLetter; the pitch-class reader also uses it when its first character is
// no letter.
const std::string mustBeEmptyOrLetter = "Argument 'name' was invalid. 'name' must be empty or one of C, D, E, F, G, A, B, c, d, e, f, g, a, b";
const std::string mustBeLetter = "Argument 'name' was invalid. 'name' must be one of C, D, E, F, G, A, B, c, d, e, f, g, a, b";
// Expected from the pitch-class reader when the letter is valid but what follows is not a run of
// only '#' or only lowercase 'b'.
const std::string mustBeGetNameText = "Argument 'name' was invalid. 'name' must be a string as returned by PitchClass::getName()";
const std::string notOnNone = "Operation is not defined on AlphabeticPitchClass::none.";

TEST (WrapToRange, WrapsIntoTheInclusiveRangeIncludingNegatives)
{
    struct Case { int value, low, high, expected; };

    // Each row wraps value into low..high inclusive, with a period of high - low + 1. For -1 into
    // 0..11 the period is 12, so -1 lands on 11, and 25 is 1 past two periods, giving 1. INT_MIN
    // into 0..11 is 8 short of a multiple of 12, so it lands on 4. A one-value range such as 3..3
    // maps everything to 3.
    const std::vector<Case> cases {
        { -1, 0, 11, 11 }, { -12, 0, 11, 0 }, { -13, 0, 11, 11 }, { -24, 0, 11, 0 },
        { 12, 0, 11, 0 }, { 11, 0, 11, 11 }, { 0, 0, 11, 0 }, { 25, 0, 11, 1 },
        { -6, -5, 6, 6 }, { 7, -5, 6, -5 }, { -5, -5, 6, -5 }, { 6, -5, 6, 6 },
        { 9, 1, 7, 2 }, { 0, 1, 7, 7 }, { -7, 1, 7, 7 }, { 3, 3, 3, 3 },
        // Differences beyond 32 bits must not overflow.
        { INT_MIN, 0, 11, 4 }, { INT_MAX, 0, 11, 7 }, { INT_MIN, INT_MIN, INT_MAX, INT_MIN }, { 5, INT_MIN, INT_MAX, 5 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (wrapToRange (c.value, c.low, c.high), c.expected) << c.value << " into " << c.low << ".." << c.high;
}

// An argument exception's text is a fixed prefix plus the given reason, so an empty reason still
// leaves the blank after the prefix; the default-constructed one carries a generic sentence.
TEST (Exceptions, ComposeTheirMessagesExactly)
{
    EXPECT_STREQ (InvalidArgumentException ("iOctave", "'iOctave' is smaller than -1").what(),
                  "Argument 'iOctave' was invalid. 'iOctave' is smaller than -1");
    EXPECT_STREQ (InvalidArgumentException().what(), "One or more argument was invalid.");
    EXPECT_STREQ (OutOfRangeException ("iIndex", "").what(), "Argument 'iIndex' was out of range. ");
    EXPECT_STREQ (InvalidOperationException ("x y").what(), "x y");
    EXPECT_STREQ (InternalErrorException ("").what(), "");

    // Throwing may copy the exception object, so a copy must keep the original's message.
    const InvalidArgumentException original;
    const InvalidArgumentException copy (original);
    EXPECT_STREQ (copy.what(), "One or more argument was invalid.");

    // Every kind is caught as the library's base class.
    EXPECT_TRUE (throwsWithMessage<Exception> ([] { throw OutOfRangeException ("a", "b"); }, "Argument 'a' was out of range. b"));
}

// Position -1 is the absent letter and equals both none and a default-constructed value; anything
// outside -1..6 throws out of range with an empty reason.
TEST (AlphabeticPitchClass, StaffPositionsFromMinusOneToSixAreAccepted)
{
    for (int position = -1; position <= 6; ++position)
        EXPECT_EQ (AlphabeticPitchClass (position).getStaffPosition(), position);

    EXPECT_EQ (AlphabeticPitchClass (-1), AlphabeticPitchClass::none);
    EXPECT_EQ (AlphabeticPitchClass(), AlphabeticPitchClass::none);

    for (int position : { -2, 7, INT_MIN, INT_MAX })
        EXPECT_TRUE (throwsWithMessage<OutOfRangeException> ([position] { AlphabeticPitchClass letter (position); },
                                                             "Argument 'iStaffPosition' was out of range. "))
            << position;
}

TEST (AlphabeticPitchClass, TextConstructorReadsOneLetterOfEitherCase)
{
    struct Case { std::string text; int staffPosition; };

    // The empty string maps to -1, and either case of C through B maps to 0 through 6 in that
    // order.
    const std::vector<Case> cases {
        { "", -1 }, { "C", 0 }, { "D", 1 }, { "E", 2 }, { "F", 3 }, { "G", 4 }, { "A", 5 }, { "B", 6 },
        { "c", 0 }, { "d", 1 }, { "e", 2 }, { "f", 3 }, { "g", 4 }, { "a", 5 }, { "b", 6 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (AlphabeticPitchClass (c.text).getStaffPosition(), c.staffPosition) << c.text;

    // Single characters that are not a letter C to B, including a blank and a lone non-ASCII byte,
    // get the empty-or-letter message.
    for (const std::string text : { "H", "1", "h", " ", "\xc3", "@" })
        EXPECT_TRUE (throwsWithMessage<InvalidArgumentException> ([text] { AlphabeticPitchClass letter (text); }, mustBeEmptyOrLetter)) << text;

    // Longer text gets the letter-only message even when it starts with a valid letter, as "Cb"
    // does.
    for (const std::string text : { "Cb", "none", "CC", "\xc3\xa9" })
        EXPECT_TRUE (throwsWithMessage<InvalidArgumentException> ([text] { AlphabeticPitchClass letter (text); }, mustBeLetter)) << text;
}

TEST (AlphabeticPitchClass, NamesSemitonesAndStepping)
{
    // Both tables are indexed by position + 1, so the absent letter fills slot 0, with a semitone
    // count of -1.
    const std::vector<std::string> names { "none", "C", "D", "E", "F", "G", "A", "B" };
    const std::vector<int> semitones { -1, 0, 2, 4, 5, 7, 9, 11 };

    for (int position = -1; position <= 6; ++position)
    {
        EXPECT_EQ (AlphabeticPitchClass (position).getName(), names[static_cast<size_t> (position + 1)]);
        EXPECT_EQ (AlphabeticPitchClass (position).getNumSemitones(), semitones[static_cast<size_t> (position + 1)]);
    }

    struct Step { AlphabeticPitchClass from; int steps; AlphabeticPitchClass expected; };

    // Steps move round the seven letters with wraparound: D + 9 is 1 + 9 = 10, which wraps to 3,
    // F. The rows with INT_MAX and INT_MIN expect B and F, so the sum must not overflow.
    const std::vector<Step> steps {
        { AlphabeticPitchClass::B, 1, AlphabeticPitchClass::C },
        { AlphabeticPitchClass::C, -1, AlphabeticPitchClass::B },
        { AlphabeticPitchClass::C, -8, AlphabeticPitchClass::B },
        { AlphabeticPitchClass::D, 9, AlphabeticPitchClass::F },
        { AlphabeticPitchClass::G, 0, AlphabeticPitchClass::G },
        { AlphabeticPitchClass::A, INT_MAX, AlphabeticPitchClass::B },
        { AlphabeticPitchClass::A, INT_MIN, AlphabeticPitchClass::F },
    };

    for (const auto& s : steps)
        EXPECT_EQ (s.from + s.steps, s.expected) << s.from.getName() << " + " << s.steps;

    // Stepping the absent letter throws, even by zero steps.
    EXPECT_TRUE (throwsWithMessage<InvalidOperationException> ([] { (void) (AlphabeticPitchClass::none + 0); }, notOnNone));
    EXPECT_EQ (AlphabeticPitchClass::getNumValues(), 8);
}

TEST (PitchClass, TextConstructorReadsWhatGetNameWrites)
{
    struct Case { std::string text; int staffPosition; int accidental; std::string name; };

    // Each row parses the text and then checks the letter, the accidental (+1 per '#', -1 per 'b')
    // and getName, which uppercases the letter. A 'b' after the letter is a flat, so "bb" is B
    // flat.
    const std::vector<Case> cases {
        { "", -1, 0, "none" },
        { "C", 0, 0, "C" },
        { "bb", 6, -1, "Bb" },
        { "Bbb", 6, -2, "Bbb" },
        { "b", 6, 0, "B" },
        { "c#", 0, 1, "C#" },
        { "F##", 3, 2, "F##" },
        { "Dbbbbbbb", 1, -7, "Dbbbbbbb" },
    };

    for (const auto& c : cases)
    {
        const PitchClass pitchClass (c.text);
        EXPECT_EQ (pitchClass.getAlphabeticPitchClass().getStaffPosition(), c.staffPosition) << c.text;
        EXPECT_EQ (pitchClass.getAccidental(), c.accidental) << c.text;
        EXPECT_EQ (pitchClass.getName(), c.name) << c.text;
    }

    EXPECT_EQ (PitchClass (""), PitchClass::none);

    for (const std::string text : { "Cb#", "CB", "Cx", "C#b", "C b", "Cbx" })
        EXPECT_TRUE (throwsWithMessage<InvalidArgumentException> ([text] { PitchClass pitchClass (text); }, mustBeGetNameText)) << text;

    // The first character alone decides the letter, so "none" fails on its "n".
    for (const std::string text : { "none", "H", "1#", "\xc3\xa9" })
        EXPECT_TRUE (throwsWithMessage<InvalidArgumentException> ([text] { PitchClass pitchClass (text); }, mustBeEmptyOrLetter)) << text;
}

TEST (PitchClass, SemitoneIndexWrapsLetterAndAccidental)
{
    struct Case { PitchClass pitchClass; int semitones; };

    // Semitones are the letter's count plus the accidental, wrapped into 0..11: C with -7 gives
    // -7, which wraps to 5; B with 13 gives 24, which wraps to 0. The extreme accidentals expect 4
    // and 6, so the sum must not overflow.
    const std::vector<Case> cases {
        { PitchClass::C, 0 }, { PitchClass::CdoubleFlat, 10 }, { PitchClass::Cflat, 11 },
        { PitchClass::Bsharp, 0 }, { PitchClass::DdoubleFlat, 0 }, { PitchClass::BdoubleSharp, 1 },
        { PitchClass::Fflat, 4 }, { PitchClass (AlphabeticPitchClass::C, -7), 5 },
        { PitchClass (AlphabeticPitchClass::B, 13), 0 },
        // The absent pitch class wraps its letter's -1 to 11.
        { PitchClass::none, 11 },
        { PitchClass (AlphabeticPitchClass::C, INT_MIN), 4 }, { PitchClass (AlphabeticPitchClass::B, INT_MAX), 6 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.pitchClass.getNumSemitones(), c.semitones) << c.pitchClass.getAccidental();

    EXPECT_EQ (PitchClass (AlphabeticPitchClass::C, -7).getName(), "Cbbbbbbb");
}

// == compares letter and accidental, while isEnharmonicTo compares only the wrapped semitone
// count.
TEST (PitchClass, EqualityComparesSpellingAndEnharmonyComparesSound)
{
    EXPECT_NE (PitchClass::Csharp, PitchClass::Dflat);
    EXPECT_TRUE (PitchClass::Csharp.isEnharmonicTo (PitchClass::Dflat));
    EXPECT_TRUE (PitchClass::Bsharp.isEnharmonicTo (PitchClass::C));
    EXPECT_TRUE (PitchClass::none.isEnharmonicTo (PitchClass::B));
    EXPECT_FALSE (PitchClass::C.isEnharmonicTo (PitchClass::Csharp));
    EXPECT_EQ (PitchClass (AlphabeticPitchClass::E, -1), PitchClass::Eflat);
    EXPECT_EQ (PitchClass(), PitchClass::none);
}

} // namespace
} // namespace tavrel::MusicTheory
