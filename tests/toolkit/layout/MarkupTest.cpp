/*
 * Tests each stage of the markup pipeline on its own and then all of it together. tokenise splits
 * text into tokens carrying line numbers, and checkStructure reclassifies words as section names,
 * attributes or expressions by their position. expandConstants replaces constants and expressions
 * with value tokens, and applyMarkup runs all of these on a section, then adds children, sets
 * limits, reports diagnostics and lays the tree out. kindName and describe turn tokens into
 * strings so that whole token lists can be compared at once.
 */
#include <gtest/gtest.h>

#include "tests/toolkit/layout/LayoutTestSupport.h"
#include "ui_toolkit/layout/BasicArranger.h"

namespace
{
using tavrel::Layout::BasicArranger;
using tavrel::Layout::Constants;
using tavrel::Layout::Section;
using tavrel::Layout::Token;
using tavrel::test::applyToFreshRoot;
using tavrel::test::childNames;
using tavrel::test::ScopedLayoutDiagnostics;

std::string kindName (int kind)
{
    // Unlisted kinds print as "?", so a mismatch still shows up in the comparison.
    switch (kind)
    {
        case Token::word: return "word";
        case Token::sectionName: return "section";
        case Token::comma: return "comma";
        case Token::attributeName: return "attribute";
        case Token::equals: return "equals";
        case Token::openBracket: return "[";
        case Token::closeBracket: return "]";
        case Token::openBrace: return "{";
        case Token::closeBrace: return "}";
        case Token::openAngle: return "<";
        case Token::closeAngle: return ">";
        case Token::expression: return "expression";
        default: return "?";
    }
}

// Each token as "kind 'text' line".
std::vector<std::string> describe (const std::vector<Token>& tokens)
{
    std::vector<std::string> result;

    // The line is the token's own line, counted from 1, as the cases below show.
    for (const auto& t : tokens)
        result.push_back (kindName (t.kind) + " '" + t.text + "' " + std::to_string (t.line));

    return result;
}

//==============================================================================
TEST (Markup, TokeniserSplitsWordsAndPunctuationWithLines)
{
    struct Case
    {
        std::string text;
        std::vector<std::string> tokens;
    };

    // Several cases need reading closely. "\r\n" counts as one line break, and a trailing newline
    // adds no token. \v and \f do not split, so "A\vB\fC" stays one word. The two non-ASCII bytes
    // before '=' also stay one word.
    const Case cases[] = {
        { "A,B", { "word 'A' 1", "comma ',' 1", "word 'B' 1" } },
        { "A , B", { "word 'A' 1", "comma ',' 1", "word 'B' 1" } },
        { "A\n  width=12px", { "word 'A' 1", "word 'width' 2", "equals '=' 2", "word '12px' 2" } },
        { "A\r\nB", { "word 'A' 1", "word 'B' 2" } },
        { "A\n", { "word 'A' 1" } },
        { "\n\nA", { "word 'A' 3" } },
        { "A\vB\fC", { "word 'A\vB\fC' 1" } },
        { "\xc3\xa9=1", { "word '\xc3\xa9' 1", "equals '=' 1", "word '1' 1" } },
        { "[]{}", { "[ '[' 1", "] ']' 1", "{ '{' 1", "} '}' 1" } },
        // Blanks do not split inside an expression; leading ones stay unless a blank came before "<".
        { "w=< x>", { "word 'w' 1", "equals '=' 1", "< '<' 1", "word ' x' 1", "> '>' 1" } },
        { "w= < x>", { "word 'w' 1", "equals '=' 1", "< '<' 1", "word 'x' 1", "> '>' 1" } },
        { "<1\n+ 2>", { "< '<' 1", "word '1\n+ 2' 2", "> '>' 2" } },
        // Punctuation still splits inside an expression.
        { "<max(4, 8)>", { "< '<' 1", "word 'max(4' 1", "comma ',' 1", "word ' 8)' 1", "> '>' 1" } },
        { "", {} },
        { " \t\n\r ", {} },
    };

    for (const auto& c : cases)
        EXPECT_EQ (describe (tavrel::Layout::tokenise (c.text)), c.tokens) << c.text;
}

TEST (Markup, CheckerClassifiesWordsByTheirPlace)
{
    struct Case
    {
        std::string text;
        bool isConstantValue;
        std::vector<std::string> tokens;
    };

    // isConstantValue marks the text as a constant's value, so no word becomes a section name
    // there. In markup, the first word of an entry becomes the section and a following word an
    // attribute. "<2>" collapses to one expression token with the text '2'.
    const Case cases[] = {
        { "A B", false, { "section 'A' 1", "attribute 'B' 1" } },
        { "A w=[1 <2> 3]", false,
          { "section 'A' 1", "attribute 'w' 1", "equals '=' 1", "[ '[' 1", "word '1' 1", "expression '2' 1", "word '3' 1", "] ']' 1" } },
        { "A { B, C, }", false,
          { "section 'A' 1", "{ '{' 1", "section 'B' 1", "comma ',' 1", "section 'C' 1", "comma ',' 1", "} '}' 1" } },
        { "A w=<1>, B", false, { "section 'A' 1", "attribute 'w' 1", "equals '=' 1", "expression '1' 1", "comma ',' 1", "section 'B' 1" } },
        { "[20 30]", true, { "[ '[' 1", "word '20' 1", "word '30' 1", "] ']' 1" } },
        { "12", true, { "word '12' 1" } },
        { "<gap>", true, { "expression 'gap' 1" } },
    };

    for (const auto& c : cases)
    {
        ScopedLayoutDiagnostics diagnostics;
        // tokenise and checkStructure are chained as applyMarkup chains them, with diagnostics
        // captured for the check below.
        const auto checked = tavrel::Layout::checkStructure (tavrel::Layout::tokenise (c.text), c.isConstantValue);

        EXPECT_EQ (describe (checked), c.tokens) << c.text;
        EXPECT_TRUE (diagnostics.take().empty()) << c.text;
    }
}

//==============================================================================
TEST (Markup, ReportsExactDiagnostics)
{
    struct Case
    {
        std::string markup;
        Constants constants;
        std::vector<std::string> lines;
    };

    const std::string m = "Section markup ";

    const Case cases[] = {
        { "A\n=", {}, { m + "(2): error: unexpected '='" } },
        { "A,\nB\n= 3", {}, { m + "(3): error: unexpected '='" } },
        { "A\n  width=12px", {}, { m + "(2): warning: value '12px' may be parsed incorrectly to (int)12" } },
        { "A {", {}, { m + "(1): warning: missing closing '}'", m + "(1): error: one or more closing parentheses were missing" } },
        { "A { B {\n", {}, { m + "(1): warning: missing closing '}'", m + "(1): warning: missing closing '}'",
                             m + "(1): error: one or more closing parentheses were missing" } },
        { "]", {}, { m + "(1): error: unexpected ']'", m + "(1): error: no opening '[' for ']'" } },
        { "A { B } C", {}, { m + "(1): error: unexpected word 'C' after '}'" } },
        { "A width=[1 2", {}, { m + "(1): warning: missing closing ']'", m + "(1): error: one or more closing parentheses were missing",
                                m + "(1): error: expected square brackets", m + "(1): error: invalid element count for 'width'" } },
        { "A width=<3", {}, { m + "(1): warning: missing closing '>'", m + "(1): error: one or more closing parentheses were missing" } },
        { "A width=< x>", {}, { m + "(1): error: unknown symbol 'x' in expression < x>!", m + "(0): error: no value tokens for vector",
                                m + "(1): error: invalid element count for 'width'" } },
        { "A width= < x>", {}, { m + "(1): error: unknown symbol 'x' in expression <x>!", m + "(0): error: no value tokens for vector",
                                 m + "(1): error: invalid element count for 'width'" } },
        { "A width=<1 +>", {}, { m + "(1): error: unknown symbol '1 +' in expression <1 +>!", m + "(0): error: no value tokens for vector",
                                 m + "(1): error: invalid element count for 'width'" } },
        { "A width=<max(4, 8)>", {}, { m + "(1): error: unexpected ','", m + "(1): error: unexpected '>'",
                                       m + "(1): error: unknown symbol 'max(4' in expression <max(4>!",
                                       m + "(0): error: no value tokens for vector", m + "(1): error: invalid element count for 'width'" } },
        { "A width=<1/0>", {}, { m + "(1): error: value 'inf' could not be parsed as int" } },
        { "A width=<foo(1)>", {}, { m + "(1): error: expression <foo(1)> could not be evaluated: Unknown function: \"foo\"",
                                    m + "(0): error: no value tokens for vector", m + "(1): error: invalid element count for 'width'" } },
        { "A w=3", {}, { m + "(1): warning: unknown attribute 'w'" } },
        { "] width=3", {}, { m + "(1): error: unexpected ']'", m + "(1): error: no opening '[' for ']'",
                             m + "(1): error: attribute 'width' has no section" } },

        // Constants: diagnostics inside a constant's text count lines within it; value
        // diagnostics name the constant.
        { "\n\nA size=big", { { "big", "[20 30" } },
          { m + "(1): warning: missing closing ']'", m + "(1): error: one or more closing parentheses were missing",
            m + "(3): error: expected square brackets", m + "(3): error: invalid element count for 'size'" } },
        { "A width=c", { { "c", "\n]" } },
          { m + "(2): error: unexpected ']'", m + "(2): error: no opening '[' for ']'", m + "(1): error: expected scalar",
            m + "(1): error: value ']' (constant 'c') could not be parsed as int" } },
        { "B width=w", { { "w", "12px" } }, { m + "(1): warning: value '12px' (constant 'w') may be parsed incorrectly to (int)12" } },
        { "B\nwidth=outer", { { "outer", "inner" }, { "inner", "12px" } },
          { m + "(2): warning: value '12px' (constant 'outer > inner') may be parsed incorrectly to (int)12" } },
        { "A width=<gap * 2 + 1>", { { "gap", "4" } }, {} },
        { "C size=big", { { "big", "[20 30]" } }, {} },
        { "D size=<big>", { { "big", "[20 30]" } },
          { m + "(1): error: unknown symbol 'big' in expression <big>!", m + "(0): error: no value tokens for vector",
            m + "(1): error: invalid element count for 'size'" } },
        { "A width=g", { { "g", "\n<h>" } },
          { m + "(2): error: unknown symbol 'h' in expression <h>!", m + "(0): error: no value tokens for vector",
            m + "(1): error: invalid element count for 'width'" } },
        { "A width=a", { { "a", "a" } },
          { m + "(1): error: constant chain 'a > a' refers back to itself", m + "(0): error: no value tokens for vector",
            m + "(1): error: invalid element count for 'width'" } },
        { "A width=a", { { "a", "b" }, { "b", "[1 a]" } }, { m + "(1): error: constant chain 'a > b > a' refers back to itself" } },
        { "A width=<a>", { { "a", "a+1" } },
          { m + "(1): error: expression <a> could not be evaluated: Recursive symbol references",
            m + "(0): error: no value tokens for vector", m + "(1): error: invalid element count for 'width'" } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (applyToFreshRoot (c.markup, c.constants).lines, c.lines) << c.markup;
}

TEST (Markup, ConstantChainsStopAtTheDepthLimit)
{
    Constants constants;
    std::string chain = "c0";

    // Defines c0 to c39, each naming the next. The chain stops at the depth limit long before c40,
    // which is never defined.
    for (int i = 0; i < 40; ++i)
        constants["c" + std::to_string (i)] = "c" + std::to_string (i + 1);

    for (int i = 1; i <= tavrel::Layout::maxConstantDepth; ++i)
        chain += " > c" + std::to_string (i);

    const auto r = applyToFreshRoot ("A width=c0", constants);

    ASSERT_FALSE (r.lines.empty());
    EXPECT_EQ (r.lines.front(), "Section markup (1): error: constant chain '" + chain + "' is nested deeper than 32 levels");
}

TEST (Markup, ConstantsThatMultiplyAreCutOff)
{
    // Each constant names the next one four times over: 4^20 tokens if nothing stopped it.
    Constants tokens, lookups;

    for (int i = 0; i < 20; ++i)
    {
        const auto next = "c" + std::to_string (i + 1);
        tokens["c" + std::to_string (i)] = "[" + next + " " + next + " " + next + " " + next + "]";
        lookups["c" + std::to_string (i)] = next + " + " + next;
    }

    tokens["c20"] = "1";
    // Since c_i = c_{i+1} + c_{i+1}, c0 = 2^20 * c20 = 1048576 * (1 / 1048576) = 1.
    lookups["c20"] = "1 / 1048576";

    const auto fromTokens = applyToFreshRoot ("A width=c0", tokens);
    ASSERT_FALSE (fromTokens.lines.empty());
    // Only the first line is checked; its message names the 100000-token cut-off.
    EXPECT_EQ (fromTokens.lines.front(), "Section markup (1): error: constant expansion stopped after 100000 tokens");

    // An expression evaluates each constant once, so the doubling costs nothing and c0 is 1.
    const auto fromLookups = applyToFreshRoot ("A width=<c0>", lookups);
    EXPECT_EQ (fromLookups.lines, std::vector<std::string>());
    EXPECT_EQ (fromLookups.at ("A").getLimits().minWidth, 1);
}

TEST (Markup, ExpressionsAndConstantsGiveValues)
{
    // half evaluates gap / 8 = 0.5.
    const Constants constants { { "gap", "4" }, { "big", "[20 30]" }, { "half", "<gap / 8>" } };
    // Worked values: A gets 4 * 2 + 1 = 9 as both its minimum and maximum width. B gets 20 by 30
    // from big, C gets 10.5 * 2 = 21 and D gets 0.5.
    const auto r = applyToFreshRoot ("A width=<gap * 2 + 1>, B size=big, C width=<10.5 * 2>, D minRelativeWidth=half", constants);

    EXPECT_EQ (r.at ("A").getLimits().minWidth, 9);
    EXPECT_EQ (r.at ("A").getLimits().maxWidth, 9);
    EXPECT_EQ (r.at ("B").getLimits().minWidth, 20);
    EXPECT_EQ (r.at ("B").getLimits().maxHeight, 30);
    EXPECT_EQ (r.at ("C").getLimits().minWidth, 21);
    EXPECT_EQ (r.at ("D").getLimits().minRelativeWidth, 0.5f);
    EXPECT_TRUE (r.lines.empty());

    // big expands in place to its own bracketed tokens inside the outer brackets, and <1/3>
    // becomes the word '0.333333'.
    const auto expanded = tavrel::Layout::expandConstants (
        tavrel::Layout::checkStructure (tavrel::Layout::tokenise ("X w=[big <1/3>]"), false), constants);
    EXPECT_EQ (describe (expanded), (std::vector<std::string> { "section 'X' 1", "attribute 'w' 1", "equals '=' 1", "[ '[' 1",
                                                               "[ '[' 1", "word '20' 1", "word '30' 1", "] ']' 1",
                                                               "word '0.333333' 1", "] ']' 1" }));
    // Index 5 is the word '20', which came from big and records that name. Index 8 is the
    // expression's result, which records no constant.
    EXPECT_EQ (expanded[5].constantName, "big");
    EXPECT_EQ (expanded[8].constantName, "");
}

//==============================================================================
TEST (Markup, BuildsTheTreeItDescribes)
{
    // A trailing comma before '}' is accepted without a diagnostic.
    const auto r = applyToFreshRoot ("A { B, C, }, D { E { F } }");
    EXPECT_TRUE (r.lines.empty());
    EXPECT_EQ (childNames (*r.root), (std::vector<std::string> { "A", "D" }));
    EXPECT_EQ (childNames (r.at ("A")), (std::vector<std::string> { "B", "C" }));
    EXPECT_EQ (childNames (r.at ("D/E")), (std::vector<std::string> { "F" }));

    // A second call appends.
    ScopedLayoutDiagnostics diagnostics;
    r.root->applyMarkup ("G", {});
    EXPECT_EQ (childNames (*r.root), (std::vector<std::string> { "A", "D", "G" }));
    EXPECT_TRUE (diagnostics.take().empty());
}

TEST (Markup, EmptyMarkupChangesNothing)
{
    // Both empty and whitespace-only markup are tried.
    for (const auto* markup : { "", " \n\t " })
    {
        Section root ("root");
        root.setBounds ({ 1, 2, 3, 4 });
        ScopedLayoutDiagnostics diagnostics;
        root.applyMarkup (markup, {});

        EXPECT_TRUE (root.getChildren().isEmpty());
        // The bounds stay as they were, so no layout changes them.
        EXPECT_EQ (root.getBounds(), juce::Rectangle<int> (1, 2, 3, 4));
        EXPECT_TRUE (diagnostics.take().empty());
    }
}

TEST (Markup, AStrayClosingBraceNeverLeavesTheSectionItWasAppliedTo)
{
    Section root ("root");
    auto& nested = root.addSection ("N");
    ScopedLayoutDiagnostics diagnostics;
    // The stray '}' is reported, and Y still goes into N, not up into root.
    nested.applyMarkup ("X }, Y", {});

    EXPECT_EQ (childNames (root), (std::vector<std::string> { "N" }));
    EXPECT_EQ (childNames (nested), (std::vector<std::string> { "X", "Y" }));
    EXPECT_EQ (diagnostics.take(), (std::vector<std::string> { "Section markup (1): error: no opening '{' for '}'" }));
}

TEST (Markup, LaysTheRootOutAtItsRequiredSize)
{
    // The fresh root has no size, so it is laid out at the size its children require.
    const auto r = applyToFreshRoot ("A size=[20 30], B size=[40 10]");

    // The new leaves needed no space yet; after this layout they have their sizes, which the
    // next application's layout adds up.
    EXPECT_EQ (r.at ("A").getBounds().getWidth(), 20);
    EXPECT_EQ (r.at ("B").getBounds().getHeight(), 10);

    ScopedLayoutDiagnostics diagnostics;
    r.root->applyMarkup ("C", {});
    // Worked numbers: children stack vertically, so the width is the largest, max(20, 40, 0) = 40,
    // and the height is the sum, 30 + 10 + 0 = 40.
    EXPECT_EQ (r.root->getBounds(), juce::Rectangle<int> (0, 0, 40, 40));
}

TEST (Markup, LaysTheNewSectionsOutOnARootWithBounds)
{
    // Adding a section lays its parent out when the parent's bounds have a size; markup leaves the
    // same bounds, laying out once.
    struct Case
    {
        const char* markup;
        std::vector<std::pair<juce::String, juce::Rectangle<int>>> bounds; // by path; "" is the root
    };

    // margin=1 insets B by 1 on every side: 5 + 1 = 6 for the position and 10 - 2 = 8 for the
    // size.
    const Case cases[] = {
        { "A", { { "", { 5, 5, 10, 10 } }, { "A", { 5, 5, 10, 10 } } } },
        { "A { B }", { { "", { 5, 5, 10, 10 } }, { "A", { 5, 5, 10, 10 } }, { "A/B", { 5, 5, 10, 10 } } } },
        { "A margin=1 { B }", { { "", { 5, 5, 10, 10 } }, { "A", { 5, 5, 10, 10 } }, { "A/B", { 6, 6, 8, 8 } } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.markup);
        Section root ("root");
        root.setBounds ({ 5, 5, 10, 10 });
        ScopedLayoutDiagnostics diagnostics;
        root.applyMarkup (c.markup, {});

        for (const auto& [path, bounds] : c.bounds)
        {
            // An empty path finds the root itself.
            auto* s = root.findSection (path);
            ASSERT_NE (s, nullptr) << path;
            EXPECT_EQ (s->getBounds(), bounds) << path;
        }

        EXPECT_TRUE (diagnostics.take().empty());
    }
}

//==============================================================================
TEST (Markup, ArrangesWhatItDescribes)
{
    {
        // X takes its minimum of 30, and Y and Z split the remaining 30 into 15 each. At a height
        // of 61 the odd pixel goes to Y, making it 16.
        const auto r = applyToFreshRoot ("X minHeight=30, Y, Z");
        r.root->setBounds ({ 0, 0, 40, 60 });
        EXPECT_EQ (r.at ("X").getBounds(), juce::Rectangle<int> (0, 0, 40, 30));
        EXPECT_EQ (r.at ("Y").getBounds(), juce::Rectangle<int> (0, 30, 40, 15));
        EXPECT_EQ (r.at ("Z").getBounds(), juce::Rectangle<int> (0, 45, 40, 15));

        r.root->setBounds ({ 0, 0, 40, 61 });
        EXPECT_EQ (r.at ("Y").getBounds().getHeight(), 16);
    }
    {
        // 100 split three ways gives 33, 34 and 33; the middle child takes the extra pixel.
        const auto r = applyToFreshRoot ("A minHeight=10, B minHeight=10, C minHeight=10");
        r.root->setBounds ({ 0, 0, 50, 100 });
        EXPECT_EQ (r.at ("A").getBounds(), juce::Rectangle<int> (0, 0, 50, 33));
        EXPECT_EQ (r.at ("B").getBounds(), juce::Rectangle<int> (0, 33, 50, 34));
        EXPECT_EQ (r.at ("C").getBounds(), juce::Rectangle<int> (0, 67, 50, 33));
    }
    {
        // Worked numbers with an 8-pixel spacer between fixed heights of 10: B starts at 10 + 8 =
        // 18 and C at 18 + 10 + 8 = 36. The space below C stays unused.
        const auto r = applyToFreshRoot ("P childSpacerSize=8 { A height=10, B height=10, C height=10 }");
        auto& p = r.at ("P");
        p.setBounds ({ 0, 0, 50, 100 });
        EXPECT_EQ (r.at ("P/A").getBounds(), juce::Rectangle<int> (0, 0, 50, 10));
        EXPECT_EQ (r.at ("P/B").getBounds(), juce::Rectangle<int> (0, 18, 50, 10));
        EXPECT_EQ (r.at ("P/C").getBounds(), juce::Rectangle<int> (0, 36, 50, 10));
        // With no childSpacerPlacement given, the arranger uses inBetween.
        EXPECT_EQ (dynamic_cast<BasicArranger&> (*p.getArranger()).getChildSpacerPlacement(), BasicArranger::inBetween);
    }
}

} // namespace
