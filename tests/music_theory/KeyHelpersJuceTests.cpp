/*
 * Checks that the juce::String overload of parseKeyText gives the same key as the std::string
 * overload, and that a tonic outside the accepted letters throws the same invalid-name message
 * when passed as UTF-8.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "music_theory/juce/KeyHelpersJuce.h"
#include "tests/music_theory/TestSupport.h"

namespace tavrel::MusicTheory
{
namespace
{

TEST (KeyHelpersJuce, ParsesJuceStringsLikeStandardStrings)
{
    // Covers the empty and --- no-key texts, a tonic without quality and a lower-case b.
    for (const char* text : { "", "---", "C:maj", "Db:min", "Bb:min", "F#:min", "Ab", "b:maj" })
        EXPECT_EQ (parseKeyText (juce::String (text)), parseKeyText (std::string (text))) << text;

    // A literal picks the const char* overload; neither string type makes the call ambiguous.
    EXPECT_EQ (parseKeyText ("Eb:maj").getName(), "Eb:maj");

    EXPECT_TRUE (test::throwsWithMessage<InvalidArgumentException> ([] { (void) parseKeyText (juce::String (juce::CharPointer_UTF8 ("\xc3\xa9:maj"))); },
                                                                    "Argument 'name' was invalid. 'name' must be empty or one of C, D, E, F, G, A, B, c, d, e, f, g, a, b"));
}

} // namespace
} // namespace tavrel::MusicTheory
