/*
 * Checks that the music-theory constants carry the expected values. These cover interval numbers,
 * intervals, letters, pitch classes, chord types, degrees and numerals, scales, key qualities,
 * pitches and clefs. Most tests build a table of rows that pair a constant with its expected name,
 * number, semitones or members, then compare each getter against the row. The registry checks
 * compare whole vectors of pointers, so they test both the identity and the order of the
 * registered constants. The tests share no state and may run in any order.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/music_theory/TestSupport.h"

namespace tavrel::MusicTheory
{
namespace
{

// The list is ordered by value, so each index must equal its number's value: none is 0, unison 1
// and thirteenth 13.
TEST (Constants, IntervalNumbers)
{
    const std::vector<const Interval::Number*> numbers {
        &Interval::Number::none, &Interval::Number::unison, &Interval::Number::second, &Interval::Number::third,
        &Interval::Number::fourth, &Interval::Number::fifth, &Interval::Number::sixth, &Interval::Number::seventh,
        &Interval::Number::octave, &Interval::Number::ninth, &Interval::Number::tenth, &Interval::Number::eleventh,
        &Interval::Number::twelfth, &Interval::Number::thirteenth,
    };

    for (std::size_t i = 0; i < numbers.size(); ++i)
        EXPECT_EQ (numbers[i]->getValue(), static_cast<int> (i));
}

TEST (Constants, Intervals)
{
    // Number and semitones are checked apart because some intervals share a semitone count under
    // different numbers, for example majorThird (3, 4) and diminishedFourth (4, 4), or
    // augmentedFourth (4, 6) and diminishedFifth (5, 6).
    struct Row { const Interval* interval; int number, semitones; };

    const std::vector<Row> rows {
        { &Interval::unison, 1, 0 }, { &Interval::minorSecond, 2, 1 }, { &Interval::majorSecond, 2, 2 },
        { &Interval::minorThird, 3, 3 }, { &Interval::majorThird, 3, 4 }, { &Interval::diminishedFourth, 4, 4 },
        { &Interval::perfectFourth, 4, 5 }, { &Interval::augmentedFourth, 4, 6 }, { &Interval::diminishedFifth, 5, 6 },
        { &Interval::perfectFifth, 5, 7 }, { &Interval::augmentedFifth, 5, 8 }, { &Interval::minorSixth, 6, 8 },
        { &Interval::majorSixth, 6, 9 }, { &Interval::diminishedSeventh, 7, 9 }, { &Interval::minorSeventh, 7, 10 },
        { &Interval::majorSeventh, 7, 11 }, { &Interval::octave, 8, 12 }, { &Interval::minorNinth, 9, 13 },
        { &Interval::majorNinth, 9, 14 }, { &Interval::perfectEleventh, 11, 17 }, { &Interval::augmentedEleventh, 11, 18 },
        { &Interval::minorThirteenth, 13, 20 }, { &Interval::majorThirteenth, 13, 21 },
    };

    for (const auto& row : rows)
    {
        // PrintToString puts the interval into the failure message, so a failing row can be told
        // apart from its neighbours.
        EXPECT_EQ (row.interval->getNumber().getValue(), row.number) << ::testing::PrintToString (*row.interval);
        EXPECT_EQ (row.interval->getNumSemitones(), row.semitones) << ::testing::PrintToString (*row.interval);
    }
}

TEST (Constants, LettersAndTheirRegistry)
{
    const std::vector<const AlphabeticPitchClass*> letters {
        &AlphabeticPitchClass::none, &AlphabeticPitchClass::C, &AlphabeticPitchClass::D, &AlphabeticPitchClass::E,
        &AlphabeticPitchClass::F, &AlphabeticPitchClass::G, &AlphabeticPitchClass::A, &AlphabeticPitchClass::B,
    };

    // The staff position is the index minus one: none sits at -1, C at 0 and B at 6.
    for (std::size_t i = 0; i < letters.size(); ++i)
        EXPECT_EQ (letters[i]->getStaffPosition(), static_cast<int> (i) - 1);

    // The registry holds pointers to these very constants, with none first. Comparing pointer
    // vectors therefore fails if the registry holds equal copies instead.
    EXPECT_EQ (AlphabeticPitchClass::registry, letters);
    // The count includes none, which is why it is 8 rather than 7.
    EXPECT_EQ (AlphabeticPitchClass::getNumValues(), 8);
}

TEST (Constants, PitchClasses)
{
    // The none pitch class carries the none letter, no accidental and the literal name "none".
    EXPECT_EQ (PitchClass::none.getAlphabeticPitchClass(), AlphabeticPitchClass::none);
    EXPECT_EQ (PitchClass::none.getAccidental(), 0);
    EXPECT_EQ (PitchClass::none.getName(), "none");

    // Each row is one letter from C to B, and each column is one accidental from double flat to
    // double sharp, in the same order as marks below.
    const std::vector<std::vector<const PitchClass*>> byLetter {
        { &PitchClass::CdoubleFlat, &PitchClass::Cflat, &PitchClass::C, &PitchClass::Csharp, &PitchClass::CdoubleSharp },
        { &PitchClass::DdoubleFlat, &PitchClass::Dflat, &PitchClass::D, &PitchClass::Dsharp, &PitchClass::DdoubleSharp },
        { &PitchClass::EdoubleFlat, &PitchClass::Eflat, &PitchClass::E, &PitchClass::Esharp, &PitchClass::EdoubleSharp },
        { &PitchClass::FdoubleFlat, &PitchClass::Fflat, &PitchClass::F, &PitchClass::Fsharp, &PitchClass::FdoubleSharp },
        { &PitchClass::GdoubleFlat, &PitchClass::Gflat, &PitchClass::G, &PitchClass::Gsharp, &PitchClass::GdoubleSharp },
        { &PitchClass::AdoubleFlat, &PitchClass::Aflat, &PitchClass::A, &PitchClass::Asharp, &PitchClass::AdoubleSharp },
        { &PitchClass::BdoubleFlat, &PitchClass::Bflat, &PitchClass::B, &PitchClass::Bsharp, &PitchClass::BdoubleSharp },
    };

    const std::vector<std::string> letterNames { "C", "D", "E", "F", "G", "A", "B" };
    const std::vector<std::string> marks { "bb", "b", "", "#", "##" };

    for (std::size_t letter = 0; letter < byLetter.size(); ++letter)
    {
        for (std::size_t i = 0; i < marks.size(); ++i)
        {
            const auto& pitchClass = *byLetter[letter][i];
            // Within this table the staff position equals the row index, since C is at 0 and none
            // is not part of it.
            EXPECT_EQ (pitchClass.getAlphabeticPitchClass().getStaffPosition(), static_cast<int> (letter));
            // The accidental is the column minus two: Cdoubleflat in column 0 gives -2 and "Cbb",
            // while Fsharp in column 3 gives +1 and "F#".
            EXPECT_EQ (pitchClass.getAccidental(), static_cast<int> (i) - 2);
            EXPECT_EQ (pitchClass.getName(), letterNames[letter] + marks[i]);
        }
    }

    // The engine's tonic indexes 0..11.
    const std::vector<const PitchClass*> engineTonics {
        &PitchClass::C, &PitchClass::Dflat, &PitchClass::D, &PitchClass::Eflat, &PitchClass::E, &PitchClass::F,
        &PitchClass::Gflat, &PitchClass::G, &PitchClass::Aflat, &PitchClass::A, &PitchClass::Bflat, &PitchClass::B,
    };

    // Semitones are counted up from C. Dflat is 1, Gflat is 6 and B is 11, so the index into this
    // list is the semitone count.
    for (std::size_t i = 0; i < engineTonics.size(); ++i)
        EXPECT_EQ (engineTonics[i]->getNumSemitones(), static_cast<int> (i)) << engineTonics[i]->getName();
}

TEST (Constants, ChordTypesAndTheirRegistry)
{
    const auto& u = Interval::unison;
    // Each row gives a type's expected name and its intervals in stored order. The none type has
    // the name "N" and an empty list.
    struct Row { const Chord::Type* type; std::string name; std::vector<Interval> intervals; };

    const std::vector<Row> rows {
        { &Chord::Type::none, "N", {} },
        { &Chord::Type::power, "5", { u, Interval::perfectFifth } },
        { &Chord::Type::major, "maj", { u, Interval::majorThird, Interval::perfectFifth } },
        { &Chord::Type::minor, "min", { u, Interval::minorThird, Interval::perfectFifth } },
        { &Chord::Type::diminished, "dim", { u, Interval::minorThird, Interval::diminishedFifth } },
        { &Chord::Type::augmented, "aug", { u, Interval::majorThird, Interval::augmentedFifth } },
        { &Chord::Type::suspendedSecond, "sus2", { u, Interval::majorSecond, Interval::perfectFifth } },
        { &Chord::Type::suspendedFourth, "sus4", { u, Interval::perfectFourth, Interval::perfectFifth } },
        { &Chord::Type::majorSeventh, "maj7", { u, Interval::majorThird, Interval::perfectFifth, Interval::majorSeventh } },
        { &Chord::Type::minorSeventh, "min7", { u, Interval::minorThird, Interval::perfectFifth, Interval::minorSeventh } },
        { &Chord::Type::dominantSeventh, "7", { u, Interval::majorThird, Interval::perfectFifth, Interval::minorSeventh } },
        { &Chord::Type::diminishedSeventh, "dim7", { u, Interval::minorThird, Interval::diminishedFifth, Interval::diminishedSeventh } },
        { &Chord::Type::halfDiminishedSeventh, "hdim7", { u, Interval::minorThird, Interval::diminishedFifth, Interval::minorSeventh } },
        { &Chord::Type::majorSixth, "maj6", { u, Interval::majorThird, Interval::perfectFifth, Interval::majorSixth } },
        { &Chord::Type::minorSixth, "min6", { u, Interval::minorThird, Interval::perfectFifth, Interval::majorSixth } },
        { &Chord::Type::dominantNinth, "9", { u, Interval::majorThird, Interval::perfectFifth, Interval::minorSeventh, Interval::majorNinth } },
        { &Chord::Type::majorNinth, "maj9", { u, Interval::majorThird, Interval::perfectFifth, Interval::majorSeventh, Interval::majorNinth } },
        { &Chord::Type::minorNinth, "min9", { u, Interval::minorThird, Interval::perfectFifth, Interval::minorSeventh, Interval::majorNinth } },
    };

    // This is an ASSERT rather than an EXPECT, so a size mismatch stops the test before
    // registry[i] is indexed past its end.
    ASSERT_EQ (Chord::Type::registry.size(), rows.size());

    for (std::size_t i = 0; i < rows.size(); ++i)
    {
        const auto& row = rows[i];
        SCOPED_TRACE (row.name);
        EXPECT_EQ (row.type->getName(), row.name);
        EXPECT_EQ (row.type->getIntervals(), row.intervals);
        // The registry must hold the types in the table's order, and compares by pointer, not by
        // value.
        EXPECT_EQ (Chord::Type::registry[i], row.type);

        // Each registered type is found as the very constant, from its list in any order.
        EXPECT_EQ (Chord::Type::findByIntervals (row.type->getIntervals()), row.type);
        // Reversing checks that the lookup ignores order. For maj, {unison, majorThird,
        // perfectFifth} becomes {perfectFifth, majorThird, unison} and must still yield
        // Chord::Type::major. For none, the empty list stays empty and must yield none.
        auto reversed = row.intervals;
        std::reverse (reversed.begin(), reversed.end());
        EXPECT_EQ (Chord::Type::findByIntervals (reversed), row.type);
    }
}

TEST (Constants, DegreesAndNumerals)
{
    const std::vector<const Numeral::Degree*> degrees {
        &Numeral::Degree::first, &Numeral::Degree::second, &Numeral::Degree::third, &Numeral::Degree::fourth,
        &Numeral::Degree::fifth, &Numeral::Degree::sixth, &Numeral::Degree::seventh,
    };

    // Degree values run from 1 to 7, one more than the index.
    for (std::size_t i = 0; i < degrees.size(); ++i)
        EXPECT_EQ (degrees[i]->getValue(), i + 1);

    // Sharp and flat numerals that share a semitone count are told apart by degree: sharpIV is
    // degree 4 and flatV is degree 5, both at 6 semitones.
    struct Row { const Numeral* numeral; std::uint32_t degree, semitones; const Interval* interval; };

    const std::vector<Row> rows {
        { &Numeral::I, 1, 0, &Interval::unison },
        { &Numeral::flatII, 2, 1, &Interval::minorSecond },
        { &Numeral::II, 2, 2, &Interval::majorSecond },
        { &Numeral::flatIII, 3, 3, &Interval::minorThird },
        { &Numeral::III, 3, 4, &Interval::majorThird },
        { &Numeral::IV, 4, 5, &Interval::perfectFourth },
        { &Numeral::sharpIV, 4, 6, &Interval::augmentedFourth },
        { &Numeral::flatV, 5, 6, &Interval::diminishedFifth },
        { &Numeral::V, 5, 7, &Interval::perfectFifth },
        { &Numeral::flatVI, 6, 8, &Interval::minorSixth },
        { &Numeral::VI, 6, 9, &Interval::majorSixth },
        { &Numeral::flatVII, 7, 10, &Interval::minorSeventh },
        { &Numeral::VII, 7, 11, &Interval::majorSeventh },
    };

    for (const auto& row : rows)
    {
        EXPECT_EQ (row.numeral->getDegree().getValue(), row.degree);
        EXPECT_EQ (row.numeral->getNumSemitones(), row.semitones);
        // The numeral's interval must equal the listed interval constant, so flatVI compares equal
        // to minorSixth, for example.
        EXPECT_EQ (row.numeral->getInterval(), *row.interval) << ::testing::PrintToString (*row.numeral);
    }

    EXPECT_EQ (Interval::Number::unison.getValue(), Numeral::I.getInterval().getNumber().getValue());
}

TEST (Constants, Scales)
{
    using N = Numeral;
    // Each scale is described by its name and its numerals from the tonic upward.
    struct Row { const Scale* scale; std::string name; std::vector<Numeral> numerals; };

    // Some scales share their numerals but not their names: ionian and maj, and aeolian and min.
    // The name check is the only thing that tells each such pair apart.
    const std::vector<Row> rows {
        { &Mode::ionian, "ionian", { N::I, N::II, N::III, N::IV, N::V, N::VI, N::VII } },
        { &Mode::dorian, "dorian", { N::I, N::II, N::flatIII, N::IV, N::V, N::VI, N::flatVII } },
        { &Mode::phrygian, "phrygian", { N::I, N::flatII, N::flatIII, N::IV, N::V, N::flatVI, N::flatVII } },
        { &Mode::lydian, "lydian", { N::I, N::II, N::III, N::sharpIV, N::V, N::VI, N::VII } },
        { &Mode::mixolydian, "mixolydian", { N::I, N::II, N::III, N::IV, N::V, N::VI, N::flatVII } },
        { &Mode::aeolian, "aeolian", { N::I, N::II, N::flatIII, N::IV, N::V, N::flatVI, N::flatVII } },
        { &Mode::locrian, "locrian", { N::I, N::flatII, N::flatIII, N::IV, N::flatV, N::flatVI, N::flatVII } },
        { &DiatonicScale::major, "maj", { N::I, N::II, N::III, N::IV, N::V, N::VI, N::VII } },
        { &DiatonicScale::minor, "min", { N::I, N::II, N::flatIII, N::IV, N::V, N::flatVI, N::flatVII } },
        { &DiatonicScale::harmonicMinor, "harmmin", { N::I, N::II, N::flatIII, N::IV, N::V, N::flatVI, N::VII } },
        { &DiatonicScale::melodicMinor, "melomin", { N::I, N::II, N::flatIII, N::IV, N::V, N::VI, N::VII } },
        { &PentatonicScale::major, "pentMaj", { N::I, N::II, N::III, N::V, N::VI } },
        { &PentatonicScale::minor, "pentMin", { N::I, N::II, N::flatIII, N::V, N::flatVI } },
        { &ChromaticScale::chromatic, "chromatic", { N::I, N::flatII, N::II, N::flatIII, N::III, N::IV, N::sharpIV, N::V, N::flatVI, N::VI, N::flatVII, N::VII } },
    };

    for (const auto& row : rows)
    {
        EXPECT_EQ (row.scale->getName(), row.name);
        EXPECT_EQ (row.scale->getNumerals(), row.numerals) << row.name;
    }

    const std::vector<const DiatonicScale*> diatonic {
        &DiatonicScale::major, &DiatonicScale::minor, &DiatonicScale::harmonicMinor, &DiatonicScale::melodicMinor,
    };
    // The diatonic registry lists only these four scales in this order; the modes and the
    // pentatonic scales are not in it.
    EXPECT_EQ (DiatonicScale::registry, diatonic);
}

TEST (Constants, KeyQualities)
{
    EXPECT_EQ (Key::Quality::major.getName(), "maj");
    EXPECT_EQ (Key::Quality::major.getScale().getName(), "maj");
    // The quality's scale is compared by numerals, so this holds whether or not it is the very
    // DiatonicScale::major object.
    EXPECT_EQ (Key::Quality::major.getScale().getNumerals(), DiatonicScale::major.getNumerals());
    EXPECT_EQ (Key::Quality::minor.getName(), "min");
    EXPECT_EQ (Key::Quality::minor.getScale().getName(), "min");
    EXPECT_EQ (Key::Quality::minor.getScale().getNumerals(), DiatonicScale::minor.getNumerals());
    EXPECT_NE (Key::Quality::major, Key::Quality::minor);

    // The test expects a quality to equal major whenever its own name is "maj" and its scale's
    // numerals match, even when the scale has another name. A different quality name, or a
    // different set of numerals, must make the two unequal.
    const DiatonicScale renamedMajor ("other", Numeral::I, Numeral::II, Numeral::III, Numeral::IV, Numeral::V, Numeral::VI, Numeral::VII);
    EXPECT_EQ (Key::Quality ("maj", renamedMajor), Key::Quality::major);
    EXPECT_NE (Key::Quality ("major", DiatonicScale::major), Key::Quality::major);
    EXPECT_NE (Key::Quality ("maj", DiatonicScale::harmonicMinor), Key::Quality::major);
}

TEST (Constants, PitchesAndClefs)
{
    // A pitch's name is its letter followed by its octave number.
    EXPECT_EQ (Pitch::G4.getName(), "G4");
    EXPECT_EQ (Pitch::C4.getName(), "C4");
    EXPECT_EQ (Pitch::F3.getName(), "F3");

    // Each row gives a clef's reference pitch and the line, counted from 0, on which that pitch
    // sits.
    struct Row { const Clef* clef; const Pitch* pitch; int line; };

    const std::vector<Row> rows {
        { &Clef::frenchViolin, &Pitch::G4, 0 }, { &Clef::treble, &Pitch::G4, 1 },
        { &Clef::soprano, &Pitch::C4, 0 }, { &Clef::mezzoSoprano, &Pitch::C4, 1 }, { &Clef::alto, &Pitch::C4, 2 },
        { &Clef::tenor, &Pitch::C4, 3 }, { &Clef::baritoneC, &Pitch::C4, 4 },
        { &Clef::baritoneF, &Pitch::F3, 2 }, { &Clef::bass, &Pitch::F3, 3 }, { &Clef::subBass, &Pitch::F3, 4 },
    };

    for (const auto& row : rows)
    {
        EXPECT_EQ (row.clef->getPitch(), *row.pitch);
        EXPECT_EQ (row.clef->getLine(), row.line);
        // Every clef listed here has a five-line staff.
        EXPECT_EQ (row.clef->getNumLines(), 5);
    }
}

} // namespace
} // namespace tavrel::MusicTheory
