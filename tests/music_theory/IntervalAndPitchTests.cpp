/*
 * Pins the arithmetic of interval numbers, intervals, pitch classes and pitches with table-driven
 * cases, each loop comparing a computed value to an expected one and streaming the input into the
 * failure message. Interval::Number folds by wrapping its step count, Interval pairs that number
 * with a semitone count, PitchClass adds an interval by moving the letter by the steps and the
 * semitone index by the semitones, and Pitch adds an octave on top of that. Errors are checked
 * through throwsWithMessage with the expected exception type and message text.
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

// Message expected whenever a Pitch would land below octave -1, whether it is built directly or
// reached by subtracting an interval.
const std::string octaveTooLow = "Argument 'iOctave' was invalid. 'iOctave' is smaller than -1";

// Builds an interval from a raw number and semitone count, so cases can state values with no named
// constant, such as a descending third (-3, -4) or the none number 0.
Interval makeInterval (int number, int semitones)
{
    return Interval (Interval::Number (number), semitones);
}

TEST (IntervalNumber, StepsAndFoldingIntoOneOctave)
{
    // Each case gives the raw number, its expected step count and its number after folding into
    // one octave.
    struct Case { int value, steps, folded; };

    // Positive numbers have steps value - 1 and negative ones value + 1; folding wraps the steps
    // into 0..6 and adds one. Example: -2 has steps -1, which wraps to 6, giving 7; 13 has steps
    // 12, which wraps to 5, giving 6. The limit rows check the step count at the int extremes:
    // INT_MAX - 1 is a multiple of 7, so it folds to 1, and INT_MIN + 1 wraps to 6, giving 7.
    const std::vector<Case> cases {
        { 1, 0, 1 }, { 2, 1, 2 }, { 7, 6, 7 }, { 8, 7, 1 }, { 9, 8, 2 }, { 13, 12, 6 }, { 15, 14, 1 },
        { -1, 0, 1 }, { -2, -1, 7 }, { -3, -2, 6 }, { -7, -6, 2 }, { -8, -7, 1 },
        { INT_MAX, INT_MAX - 1, 1 }, { INT_MIN, INT_MIN + 1, 7 },
    };

    for (const auto& c : cases)
    {
        Interval::Number number (c.value);
        EXPECT_EQ (number.getNumSteps(), c.steps) << c.value;
        // mapToBaseOctave changes the number in place, so the step check has to run on the
        // unfolded value first.
        number.mapToBaseOctave();
        EXPECT_EQ (number.getValue(), c.folded) << c.value;
    }

    // Number 0 is the none value: it has zero steps like a unison, but folding it throws, both
    // directly and through an Interval built on it.
    EXPECT_EQ (Interval::Number::none.getNumSteps(), 0);
    EXPECT_TRUE (throwsWithMessage<InvalidOperationException> ([] { Interval::Number (0).mapToBaseOctave(); },
                                                               "mapToBaseOctave() is not allowed on Interval::Number::none"));
    EXPECT_TRUE (throwsWithMessage<InvalidOperationException> ([] { makeInterval (0, 5).mapToBaseOctave(); },
                                                               "mapToBaseOctave() is not allowed on Interval::Number::none"));
}

TEST (Interval, FoldingIntoOneOctave)
{
    // Each case pairs an interval with the value it must have after folding.
    struct Case { Interval interval; Interval folded; };

    // Semitones wrap into 0..11 alongside the number: the descending third (-3, -4) folds to (6,
    // 8), the major ninth (9, 14) to (2, 2), and a perfect fifth is already in range and stays as
    // it is.
    const std::vector<Case> cases {
        { Interval::majorNinth, makeInterval (2, 2) },
        { makeInterval (-3, -4), makeInterval (6, 8) },
        { Interval::octave, makeInterval (1, 0) },
        { Interval::majorThirteenth, makeInterval (6, 9) },
        { Interval::perfectFifth, Interval::perfectFifth },
    };

    // Each case is copied by value because mapToBaseOctave mutates the interval it is called on.
    for (auto c : cases)
    {
        SCOPED_TRACE (::testing::PrintToString (c.interval));
        c.interval.mapToBaseOctave();
        EXPECT_EQ (c.interval, c.folded);
    }
}

TEST (Interval, EqualityNeedsNumberAndSemitonesButOrderUsesSemitonesOnly)
{
    // A diminished fourth and a major third share four semitones but differ in number, so they are
    // unequal, yet neither is less than the other and each is <= the other: ordering looks at
    // semitones only.
    EXPECT_NE (Interval::diminishedFourth, Interval::majorThird);
    EXPECT_FALSE (Interval::diminishedFourth < Interval::majorThird);
    EXPECT_FALSE (Interval::majorThird < Interval::diminishedFourth);
    EXPECT_TRUE (Interval::diminishedFourth <= Interval::majorThird);
    EXPECT_TRUE (Interval::majorThird <= Interval::diminishedFourth);
    EXPECT_TRUE (Interval::minorThird < Interval::majorThird);
    EXPECT_EQ (makeInterval (3, 4), Interval::majorThird);
    // Negation flips the sign of both the number and the semitones.
    EXPECT_EQ (-Interval::majorThird, makeInterval (-3, -4));
}

TEST (Interval, Multiplication)
{
    struct Case { Interval interval; int factor; Interval expected; };

    // The product multiplies the step count and the semitones, then turns the steps back into a
    // number: positive steps s give s + 1, negative ones s - 1, and zero gives the unison 1.
    // Example: a major third has 2 steps, so times 3 gives 6 steps, number 7, with 12 semitones;
    // times -1 gives -2 steps, number -3. The INT_MAX and INT_MIN rows expect both fields to stop
    // at the int limits rather than wrap.
    const std::vector<Case> cases {
        { Interval::majorThird, 2, makeInterval (5, 8) },
        { Interval::majorThird, 3, makeInterval (7, 12) },
        { Interval::majorThird, -1, makeInterval (-3, -4) },
        { Interval::majorThird, -2, makeInterval (-5, -8) },
        { Interval::perfectFifth, 2, makeInterval (9, 14) },
        { Interval::octave, 3, makeInterval (22, 36) },
        { Interval::octave, 1, Interval::octave },
        { Interval::majorSixth, 0, makeInterval (1, 0) },
        { makeInterval (-3, -4), 2, makeInterval (-5, -8) },
        { makeInterval (-3, -4), -2, makeInterval (5, 8) },
        // A step count of 0 stays a unison; a single copy keeps the number as it is.
        { makeInterval (0, 0), 1, makeInterval (0, 0) },
        { makeInterval (0, 0), 2, makeInterval (1, 0) },
        { makeInterval (-1, 0), 2, makeInterval (1, 0) },
        // Repeated addition over a large factor, done in closed form without overflow.
        { Interval::minorSecond, 100000, makeInterval (100001, 100000) },
        { Interval::octave, INT_MAX, makeInterval (INT_MAX, INT_MAX) },
        { Interval::octave, INT_MIN, makeInterval (INT_MIN, INT_MIN) },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.interval * c.factor, c.expected) << ::testing::PrintToString (c.interval) << " * " << c.factor;
}

TEST (PitchClass, PlusAndMinusAnInterval)
{
    struct Case { PitchClass from; Interval interval; bool up; PitchClass expected; };

    // The letter moves by the interval's steps and the accidental is whatever makes the semitones
    // fit, so double accidentals appear: G flat up a minor third moves two letters to B and needs
    // a double flat to land three semitones up. Compound intervals act like their folded form, so
    // C plus a major ninth is D.
    const std::vector<Case> cases {
        { PitchClass::B, Interval::majorThird, true, PitchClass::Dsharp },
        { PitchClass::Gflat, Interval::minorThird, true, PitchClass::BdoubleFlat },
        { PitchClass::E, Interval::diminishedFifth, true, PitchClass::Bflat },
        { PitchClass::F, Interval::augmentedFourth, true, PitchClass::B },
        { PitchClass::C, Interval::majorNinth, true, PitchClass::D },
        { PitchClass::C, Interval::minorThird, false, PitchClass::A },
        { PitchClass::Gflat, Interval::minorThird, false, PitchClass::Eflat },
        { PitchClass::C, Interval::unison, true, PitchClass::C },
        { PitchClass::Bsharp, Interval::octave, true, PitchClass::Bsharp },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.up ? c.from + c.interval : c.from - c.interval, c.expected)
            << c.from.getName() << (c.up ? " + " : " - ") << ::testing::PrintToString (c.interval);

    // Adding to the none pitch class throws instead of returning none.
    EXPECT_TRUE (throwsWithMessage<InvalidOperationException> ([] { (void) (PitchClass::none + Interval::unison); },
                                                               "Operation is not defined on AlphabeticPitchClass::none."));
}

TEST (PitchClass, ArithmeticKeepsAccidentalsWithinFiveFlatsAndSixSharps)
{
    // Includes (2, 13) and (3, -9), whose semitones are far from what their numbers normally span,
    // to push the needed accidental well away from natural.
    std::vector<Interval> intervals {
        Interval::unison, Interval::minorSecond, Interval::majorSecond, Interval::minorThird, Interval::majorThird,
        Interval::diminishedFourth, Interval::perfectFourth, Interval::augmentedFourth, Interval::diminishedFifth,
        Interval::perfectFifth, Interval::augmentedFifth, Interval::minorSixth, Interval::majorSixth,
        Interval::diminishedSeventh, Interval::minorSeventh, Interval::majorSeventh, Interval::octave,
        Interval::minorNinth, Interval::majorNinth, Interval::perfectEleventh, Interval::augmentedEleventh,
        Interval::minorThirteenth, Interval::majorThirteenth, makeInterval (2, 13), makeInterval (3, -9),
    };

    // n is fixed before the loop, so only the original intervals are negated and the appended ones
    // are not revisited.
    for (std::size_t i = 0, n = intervals.size(); i < n; ++i)
        intervals.push_back (-intervals[i]);

    // Every letter is tried with accidentals -7..7, wider than the accepted output range, so the
    // results must be pulled back to between five flats and six sharps while the semitone index
    // still wraps into 0..11 and the letter moves exactly by the interval's steps.
    for (int letter = 0; letter <= 6; ++letter)
    {
        for (int accidental = -7; accidental <= 7; ++accidental)
        {
            const PitchClass from (AlphabeticPitchClass (letter), accidental);

            for (const auto& interval : intervals)
            {
                const auto result = from + interval;
                EXPECT_GE (result.getAccidental(), -5);
                EXPECT_LE (result.getAccidental(), 6);
                EXPECT_EQ (result.getNumSemitones(), wrapToRange (from.getNumSemitones() + interval.getNumSemitones(), 0, 11));
                EXPECT_EQ (result.getAlphabeticPitchClass(), from.getAlphabeticPitchClass() + interval.getNumber().getNumSteps());
            }
        }
    }
}

TEST (Pitch, ConstructionMidiNumbersAndNames)
{
    struct Case { PitchClass pitchClass; int octave; int midi; std::string name; };

    // The MIDI number is 12 × (octave + 1) plus the pitch class's semitones, accidental included,
    // and the octave follows the letter rather than the sound: C flat 4 is 60 - 1 = 59 and B sharp
    // 3 is 48 + 11 + 1 = 60. Octave -1 is the lowest allowed, where C flat gives -1.
    const std::vector<Case> cases {
        { PitchClass::C, 4, 60, "C4" }, { PitchClass::A, 4, 69, "A4" }, { PitchClass::Cflat, 4, 59, "Cb4" },
        { PitchClass::Bsharp, 3, 60, "B#3" }, { PitchClass::DdoubleFlat, 4, 60, "Dbb4" }, { PitchClass::Esharp, 4, 65, "E#4" },
        { PitchClass::C, -1, 0, "C-1" }, { PitchClass::Cflat, -1, -1, "Cb-1" }, { PitchClass::Bflat, -1, 10, "Bb-1" },
        { PitchClass::Fsharp, 3, 54, "F#3" }, { PitchClass::G, 9, 127, "G9" },
    };

    for (const auto& c : cases)
    {
        const Pitch pitch (c.pitchClass, c.octave);
        EXPECT_EQ (pitch.getMidiNoteNumber(), c.midi) << c.name;
        EXPECT_EQ (pitch.getName(), c.name);
        EXPECT_EQ (pitch.getPitchClass(), c.pitchClass);
        EXPECT_EQ (pitch.getOctave(), c.octave);
    }

    // A default pitch holds the none class at octave 0; its MIDI number 11 and its name none0 are
    // pinned here.
    const Pitch defaultPitch;
    EXPECT_EQ (defaultPitch.getPitchClass(), PitchClass::none);
    EXPECT_EQ (defaultPitch.getOctave(), 0);
    EXPECT_EQ (defaultPitch.getMidiNoteNumber(), 11);
    EXPECT_EQ (defaultPitch.getName(), "none0");

    // Equality compares spelling and octave, so two names for MIDI 59 differ, while a pitch class
    // parsed from "Cb" equals the constant.
    EXPECT_NE (Pitch (PitchClass::Cflat, 4), Pitch (PitchClass::B, 3));
    EXPECT_EQ (Pitch (PitchClass::Cflat, 4), Pitch (PitchClass ("Cb"), 4));

    // Octaves below -1 throw, INT_MIN included, with the same message as arithmetic that goes too
    // low.
    EXPECT_TRUE (throwsWithMessage<InvalidArgumentException> ([] { Pitch pitch (PitchClass::C, -2); }, octaveTooLow));
    EXPECT_TRUE (throwsWithMessage<InvalidArgumentException> ([] { Pitch pitch (PitchClass::C, INT_MIN); }, octaveTooLow));
}

TEST (Pitch, PlusAndMinusAnIntervalRoundOctavesDown)
{
    struct Case { Pitch from; Interval interval; bool up; Pitch expected; };

    // Adding moves the MIDI number and the letter together, so the octave changes when the letter
    // crosses between B and C: B3 plus a minor second is C4, and E0 minus a perfect fifth is MIDI
    // 16 - 7 = 9, which is A-1. B sharp 3 plus a minor second moves the letter to C and the MIDI
    // number from 60 to 61, giving C sharp 4.
    const std::vector<Case> cases {
        { Pitch (PitchClass::B, 3), Interval::minorSecond, true, Pitch (PitchClass::C, 4) },
        { Pitch (PitchClass::A, 3), Interval::majorThird, true, Pitch (PitchClass::Csharp, 4) },
        { Pitch (PitchClass::C, 4), Interval::majorNinth, true, Pitch (PitchClass::D, 5) },
        { Pitch (PitchClass::C, 4), Interval::minorSecond, false, Pitch (PitchClass::B, 3) },
        { Pitch (PitchClass::D, -1), Interval::unison, true, Pitch (PitchClass::D, -1) },
        { Pitch (PitchClass::C, 0), Interval::minorSecond, false, Pitch (PitchClass::B, -1) },
        { Pitch (PitchClass::E, 0), Interval::perfectFifth, false, Pitch (PitchClass::A, -1) },
        { Pitch (PitchClass::C, 3), Interval::octave * 3, true, Pitch (PitchClass::C, 6) },
        { Pitch (PitchClass::C, 6), Interval::octave * 3, false, Pitch (PitchClass::C, 3) },
        { Pitch (PitchClass::Cflat, 4), Interval::unison, true, Pitch (PitchClass::Cflat, 4) },
        { Pitch (PitchClass::Bsharp, 3), Interval::minorSecond, true, Pitch (PitchClass::Csharp, 4) },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.up ? c.from + c.interval : c.from - c.interval, c.expected)
            << c.from.getName() << (c.up ? " + " : " - ") << ::testing::PrintToString (c.interval);

    // Results below octave -1 throw: C-1 minus a minor second would be B-2, and C0 minus a major
    // ninth reaches MIDI 12 - 14 = -2, also in octave -2.
    EXPECT_TRUE (throwsWithMessage<InvalidArgumentException> ([] { (void) (Pitch (PitchClass::C, -1) - Interval::minorSecond); }, octaveTooLow));
    EXPECT_TRUE (throwsWithMessage<InvalidArgumentException> ([] { (void) (Pitch (PitchClass::C, 0) - Interval::majorNinth); }, octaveTooLow));
    // A default pitch has the none class, so adding even a unison throws the pitch-class error,
    // not an octave error.
    EXPECT_TRUE (throwsWithMessage<InvalidOperationException> ([] { (void) (Pitch() + Interval::unison); },
                                                               "Operation is not defined on AlphabeticPitchClass::none."));
}

// An accidental beyond the usual five flats or six sharps must not move the pitch by an octave:
// adding an interval always moves the MIDI number by exactly its semitones.
TEST (Pitch, IntervalArithmeticMovesTheMidiNumberByExactlyTheSemitones)
{
    // C with six flats in octave 4 is MIDI 60 - 6 = 54; adding a major third must give 58 while
    // the octave number stays tied to the letter.
    const Pitch lowC (PitchClass (AlphabeticPitchClass::C, -6), 4);
    EXPECT_EQ (lowC.getMidiNoteNumber(), 54);
    EXPECT_EQ (lowC + Interval::unison, lowC);
    EXPECT_EQ ((lowC + Interval::majorThird).getMidiNoteNumber(), 58);

    const std::vector<Interval> intervals {
        Interval::unison, Interval::minorSecond, Interval::majorThird, Interval::augmentedFourth, Interval::perfectFifth,
        Interval::majorSeventh, Interval::octave, Interval::majorNinth, Interval::majorThirteenth, makeInterval (2, 13),
    };

    // Accidentals -8..8 go beyond what pitch-class arithmetic keeps, so these pitches check the
    // MIDI invariant exactly where respelling could shift the octave.
    for (int letter = 0; letter <= 6; ++letter)
    {
        for (int accidental = -8; accidental <= 8; ++accidental)
        {
            const Pitch from (PitchClass (AlphabeticPitchClass (letter), accidental), 4);

            for (const auto& interval : intervals)
            {
                EXPECT_EQ ((from + interval).getMidiNoteNumber(), from.getMidiNoteNumber() + interval.getNumSemitones()) << from.getName();
                EXPECT_EQ ((from - interval).getMidiNoteNumber(), from.getMidiNoteNumber() - interval.getNumSemitones()) << from.getName();

                // Within the usual accidentals the spelling is that of pitch-class arithmetic.
                if (accidental >= -2 && accidental <= 2 && interval.getNumSemitones() < 13)
                {
                    EXPECT_EQ ((from + interval).getPitchClass(), from.getPitchClass() + interval) << from.getName();
                }
            }
        }
    }
}

// Subtracting one pitch from another compares pitch-class semitone indexes and ignores octaves: C4
// minus C5 is 0, and F sharp 3 minus C4 is 6 - 0 = 6 even though F sharp 3 sounds lower.
TEST (Pitch, DifferenceOfTwoPitchesCountsSemitoneIndexesOnly)
{
    const Pitch c4 (PitchClass::C, 4);
    const Pitch c5 (PitchClass::C, 5);
    const Pitch a4 (PitchClass::A, 4);

    EXPECT_EQ ((c4 - c5).getNumSemitones(), 0);
    EXPECT_EQ ((a4 - c4).getNumSemitones(), 9);
    EXPECT_EQ ((c4 - a4).getNumSemitones(), -9);
    EXPECT_EQ ((Pitch (PitchClass::Fsharp, 3) - c4).getNumSemitones(), 6);
}

} // namespace
} // namespace tavrel::MusicTheory
