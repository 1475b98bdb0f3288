#pragma once

#include <map>
#include <string>

namespace tavrel::Layout
{

/** One token of layout markup. The tokeniser makes the punctuation kinds and word; the structure
    checker reclassifies words as section names, attribute names or expressions. */
struct Token
{
    /** Each kind is a single bit, so a set of kinds is their bitwise OR. */
    enum Kind : int
    {
        word = 1,
        sectionName = 2,
        comma = 4,
        attributeName = 8,
        equals = 16,
        openBracket = 32,
        closeBracket = 64,
        openBrace = 128,
        closeBrace = 256,
        openAngle = 512,
        closeAngle = 1024,
        expression = 2048
    };

    int kind = word;

    /** The token's characters (for punctuation, the character itself), as 8-bit text. */
    std::string text;

    /** The line the token stands on, the first line being 1. Tokens that come from a constant carry
        the line of the word that named the constant. */
    int line = 1;

    /** Empty, or the constant whose value produced this token; through nested constants the chain
        from outermost to innermost, as "outer > inner". */
    std::string constantName;

    bool is (int kinds) const noexcept { return (kind & kinds) != 0; }
};

/** Constant name to the constant's raw value text, written in the markup's value syntax
    ("12", "[4 8]", "<gap * 2>"). */
using Constants = std::map<std::string, std::string>;

/** Writes one diagnostic line to the debugger output (juce::Logger::outputDebugString, which every
    build keeps): "Section markup (" + line + "): " + "error" or "warning" + ": " + message.
    The message is 8-bit text, usually UTF-8; any thread. */
void logDiagnostic (const std::string& message, int line, bool isError);

} // namespace tavrel::Layout
