/*
 * Unit tests for numerals, which are scale degrees carrying semitone offsets, for the intervals
 * between them, and for the scale classes that validate lists of numerals. Rejections are checked
 * through throwsWithMessage with exact message text. The tests also fix which check fires first
 * when a list breaks several rules.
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

const std::string repeatedNumeral = "Argument 'numerals' was invalid. 'numerals' contains multiple instances of the same numeral";
const std::string unsortedNumerals = "Argument 'numerals' was invalid. 'numerals' must be sorted in ascending order";
const std::string invalidArgument = "One or more argument was invalid.";

// Builds an interval from a raw number and semitone count, for results that have no named
// constant.
Interval makeInterval (int number, int semitones)
{
    return Interval (Interval::Number (number), semitones);
}

// Degrees run 1..7 and semitone offsets 0..11. Both take unsigned values, so the negative offsets
// cast in below arrive as huge numbers and are rejected with the same out-of-range message.
TEST (Numeral, DegreeAndSemitoneRanges)
{
    for (std::uint32_t degree = 1; degree <= 7; ++degree)
        EXPECT_EQ (Numeral::Degree (degree).getValue(), degree);

    for (std::uint32_t degree : { 0u, 8u, 0xffffffffu })
        EXPECT_TRUE (throwsWithMessage<OutOfRangeException> ([degree] { Numeral::Degree d (degree); }, "Argument 'iDegree' was out of range. ")) << degree;

    EXPECT_EQ (Numeral (Numeral::Degree::seventh, 11).getNumSemitones(), 11u);

    for (int semitones : { 12, -1, INT_MIN })
        EXPECT_TRUE (throwsWithMessage<OutOfRangeException> ([semitones] { Numeral n (Numeral::Degree::first, static_cast<std::uint32_t> (semitones)); },
                                                             "Argument 'iNumSemitones' was out of range. "))
            << semitones;

    EXPECT_EQ (Numeral::V.getInterval(), Interval::perfectFifth);
    // Equality compares the degree as well as the semitones, so two numerals one semitone above
    // the root still differ.
    EXPECT_NE (Numeral (Numeral::Degree::second, 1), Numeral (Numeral::Degree::first, 1));
    EXPECT_NE (Numeral::IV, Numeral::sharpIV);
}

TEST (Numeral, IntervalToAnotherNumeralIsFoldedIntoOneOctave)
{
    struct Case { Numeral from; Numeral to; Interval expected; };

    const std::vector<Case> cases {
        { Numeral::I, Numeral::III, Interval::majorThird },
        { Numeral::V, Numeral::I, Interval::perfectFourth },
        { Numeral::VII, Numeral::II, Interval::minorThird },
        { Numeral::flatVII, Numeral::I, Interval::majorSecond },
        { Numeral::IV, Numeral::IV, Interval::unison },
        { Numeral::I, Numeral::VII, Interval::majorSeventh },
        { Numeral::VII, Numeral::I, Interval::minorSecond },
        { Numeral::II, Numeral::flatII, makeInterval (1, 11) },
        { Numeral::flatV, Numeral::I, Interval::augmentedFourth },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.from.getIntervalTo (c.to), c.expected)
            << ::testing::PrintToString (c.from) << " to " << ::testing::PrintToString (c.to);
}

TEST (Scale, ValidationChecksEachNumeralForRepeatsThenOrder)
{
    struct Case { std::vector<Numeral> numerals; std::string expectedError; };

    // An empty list is accepted, and so are two numerals on the same degree. sharpIV and flatV are
    // rejected as unsorted in either order, never as repeats.
    const std::vector<Case> cases {
        { { Numeral::I, Numeral::I }, repeatedNumeral },
        { { Numeral::I, Numeral::III, Numeral::II }, unsortedNumerals },
        { { Numeral::I, Numeral::sharpIV, Numeral::flatV }, unsortedNumerals },
        { { Numeral::V, Numeral::I }, unsortedNumerals },
        // Degrees are not a scale's business.
        { { Numeral::I, Numeral::flatII, Numeral::II }, "" },
        { { Numeral::I, Numeral::flatV, Numeral::sharpIV }, unsortedNumerals },
        { {}, "" },
    };

    for (const auto& c : cases)
    {
        if (c.expectedError.empty())
        {
            const Scale scale ("x", c.numerals);
            EXPECT_EQ (scale.getNumNumerals(), static_cast<int> (c.numerals.size()));
            EXPECT_EQ (scale.getNumerals(), c.numerals);
            EXPECT_EQ (scale.getName(), "x");
        }
        else
        {
            EXPECT_TRUE (throwsWithMessage<InvalidArgumentException> ([&c] { Scale scale ("x", c.numerals); }, c.expectedError))
                << c.numerals.size() << " numerals";
        }
    }
}

TEST (Scale, ModesAndPentatonicScalesCheckDegreesAfterTheScaleChecks)
{
    using N = Numeral;

    // Seven numerals with repeated degrees pass the scale checks but fail the mode's degree check,
    // which throws with only the default message.
    EXPECT_TRUE (throwsWithMessage<InvalidArgumentException> ([] { Mode m ("x", N::I, N::flatII, N::II, N::flatIII, N::III, N::IV, N::V); }, invalidArgument));
    EXPECT_TRUE (throwsWithMessage<InvalidArgumentException> ([] { DiatonicScale d ("x", N::I, N::flatII, N::II, N::flatIII, N::III, N::IV, N::V); }, invalidArgument));

    // VII before VI breaks the scale's order, which is checked before the degrees.
    EXPECT_TRUE (throwsWithMessage<InvalidArgumentException> ([] { Mode m ("x", N::I, N::II, N::III, N::IV, N::V, N::VII, N::VI); }, unsortedNumerals));

    // The pentatonic degree check rejects this flat-third set with the default message. A repeated
    // III is caught earlier, by the scale's repeat check.
    EXPECT_TRUE (throwsWithMessage<InvalidArgumentException> ([] { PentatonicScale p ("x", N::I, N::flatIII, N::IV, N::V, N::flatVII); }, invalidArgument));
    EXPECT_TRUE (throwsWithMessage<InvalidArgumentException> ([] { PentatonicScale p ("x", N::I, N::II, N::III, N::III, N::VI); }, repeatedNumeral));

    // Built from the same numerals as dorian, this scale compares equal despite its different
    // name.
    const DiatonicScale dorian ("dorian copy", N::I, N::II, N::flatIII, N::IV, N::V, N::VI, N::flatVII);
    EXPECT_EQ (dorian, Mode::dorian);

    const PentatonicScale pentatonic ("p", N::I, N::II, N::III, N::V, N::VI);
    EXPECT_EQ (pentatonic.getNumNumerals(), 5);
}

TEST (Scale, EqualityIgnoresNamesAndOrder)
{
    const Scale renamedMajor ("other", { Numeral::I, Numeral::II, Numeral::III, Numeral::IV, Numeral::V, Numeral::VI, Numeral::VII });
    EXPECT_EQ (DiatonicScale::major, renamedMajor);
    EXPECT_EQ (renamedMajor, DiatonicScale::major);
    EXPECT_NE (DiatonicScale::major, DiatonicScale::minor);
    EXPECT_EQ (DiatonicScale::minor, Mode::aeolian);

    // Both comparison directions are checked, and lists of different length differ either way
    // round.
    const Scale sixNotes ("six", { Numeral::I, Numeral::II, Numeral::III, Numeral::IV, Numeral::V, Numeral::VI });
    EXPECT_NE (DiatonicScale::major, sixNotes);
    EXPECT_NE (sixNotes, DiatonicScale::major);
}

TEST (Scale, GetNumeralChecksTheIndex)
{
    // Index 11 is the last numeral, VII; indices outside 0..11, including the int extremes, throw
    // out of range.
    EXPECT_EQ (ChromaticScale::chromatic.getNumeral (11), Numeral::VII);
    EXPECT_EQ (ChromaticScale::chromatic.getNumeral (0), Numeral::I);

    for (int index : { 12, -1, INT_MIN, INT_MAX })
        EXPECT_TRUE (throwsWithMessage<OutOfRangeException> ([index] { (void) ChromaticScale::chromatic.getNumeral (index); },
                                                             "Argument 'iIndex' was out of range. "))
            << index;
}

} // namespace
} // namespace tavrel::MusicTheory
