/*
 * Test helpers shared by the music-theory tests. The PrintTo overloads give gtest readable values
 * in failure messages, and throwsWithMessage turns an expected exception into an assertion result
 * that explains any failure.
 */
#pragma once

#include <exception>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "music_theory/MusicTheory.h"

// Readable failure output: gtest finds these through argument-dependent lookup.
namespace tavrel::MusicTheory
{

inline void PrintTo (const AlphabeticPitchClass& value, std::ostream* os) { *os << value.getName(); }
// Adds the letter position and accidental to the name, since pitch classes that sound alike differ
// only in these.
inline void PrintTo (const PitchClass& value, std::ostream* os)           { *os << value.getName() << " (letter " << value.getAlphabeticPitchClass().getStaffPosition() << ", accidental " << value.getAccidental() << ")"; }
inline void PrintTo (const Pitch& value, std::ostream* os)                { *os << value.getName(); }
inline void PrintTo (const Interval::Number& value, std::ostream* os)     { *os << "number " << value.getValue(); }
inline void PrintTo (const Interval& value, std::ostream* os)             { *os << "(" << value.getNumber().getValue() << ", " << value.getNumSemitones() << ")"; }
inline void PrintTo (const Numeral::Degree& value, std::ostream* os)      { *os << "degree " << value.getValue(); }
inline void PrintTo (const Numeral& value, std::ostream* os)              { *os << "numeral (" << value.getDegree().getValue() << ", " << value.getNumSemitones() << ")"; }
inline void PrintTo (const Key& value, std::ostream* os)                  { *os << value.getName(); }
inline void PrintTo (const Chord& value, std::ostream* os)                { *os << value.getName(); }
inline void PrintTo (const Chord::Type& value, std::ostream* os)          { *os << "type " << value.getName(); }

} // namespace tavrel::MusicTheory

namespace tavrel::MusicTheory::test
{

/** Success when calling function throws exactly ExceptionType (or a subclass) whose what() is
    the expected text, blanks included. */
template <typename ExceptionType, typename Function>
::testing::AssertionResult throwsWithMessage (Function&& function, const std::string& expected)
{
    // A matching exception with another message, a different std::exception, or no throw at all
    // each yields a failure that says what happened. An exception derived from neither class is
    // not caught and leaves the helper.
    try
    {
        function();
    }
    catch (const ExceptionType& e)
    {
        // Compares as std::string, so the full text must match, trailing blanks included.
        if (std::string (e.what()) == expected)
            return ::testing::AssertionSuccess();

        return ::testing::AssertionFailure() << "message was \"" << e.what() << "\", expected \"" << expected << "\"";
    }
    catch (const std::exception& e)
    {
        return ::testing::AssertionFailure() << "another exception type, message \"" << e.what() << "\"";
    }

    return ::testing::AssertionFailure() << "nothing was thrown";
}

} // namespace tavrel::MusicTheory::test
