// Markup never crashes or hangs, whatever the text and the constants. These tests are meant to
// run under AddressSanitizer and UndefinedBehaviorSanitizer too (build/asan).

#include <random>

#include <gtest/gtest.h>

#include "tests/toolkit/layout/LayoutTestSupport.h"

namespace
{
using tavrel::Layout::Constants;
using tavrel::Layout::Section;
using tavrel::test::applyToFreshRoot;
using tavrel::test::childNames;
using tavrel::test::depthBelow;
using tavrel::test::ScopedLayoutDiagnostics;
using tavrel::Layout::maxNestingDepth;

// Applies the markup, lays the tree out and looks a few paths up: everything a caller might do.
void exercise (const std::string& markup, const Constants& constants)
{
    Section root ("root");
    ScopedLayoutDiagnostics diagnostics;
    tavrel::Layout::applyMarkup (root, markup, constants);
    root.setBounds ({ 0, 0, 300, 200 });
    root.findSection ("*/A");
    root.findSection ("../x");
    root.applyMarkup (juce::String (markup), constants);
    root.setBounds ({ 10, 10, 50, 40 });
    diagnostics.take();
}

// Each case fixes two things after one fresh application: the root's children and the exact
// diagnostic lines, in order. The same input then goes through exercise, which checks that layout,
// lookups and a second application also survive it.
TEST (MarkupRobustness, FaultyMarkupIsReportedAndSurvived)
{
    // Every diagnostic line starts with this prefix, followed by "(line): " and the severity.
    const std::string m = "Section markup ";

    struct Case
    {
        std::string markup;
        // Constants applied alongside the markup; most cases use none.
        Constants constants;
        std::vector<std::string> sections; // the root's children afterwards
        std::vector<std::string> lines;
    };

    // A worked case is "A width=<max(4, 8)>". The comma still splits inside an expression, so the
    // expression shrinks to 'max(4' and ' 8)' is left over as a second child section. Lines marked
    // "(0)" carry no markup line number.
    const Case cases[] = {
        { "}, A", {}, { "A" }, { m + "(1): error: no opening '{' for '}'" } },
        { "A }, B", {}, { "A", "B" }, { m + "(1): error: no opening '{' for '}'" } },
        { "A } {", {}, { "A" },
          { m + "(1): error: no opening '{' for '}'", m + "(1): error: unexpected '{'", m + "(1): warning: missing closing '}'",
            m + "(1): error: one or more closing parentheses were missing" } },
        { "A { B } }, C", {}, { "A", "C" }, { m + "(1): error: no opening '{' for '}'" } },
        { "] width=3", {}, {},
          { m + "(1): error: unexpected ']'", m + "(1): error: no opening '[' for ']'", m + "(1): error: attribute 'width' has no section" } },
        { "[1] size=4", {}, {}, { m + "(1): error: unexpected '['", m + "(1): error: attribute 'size' has no section" } },
        { "A width=<max(4, 8)>", {}, { "A", " 8)" },
          { m + "(1): error: unexpected ','", m + "(1): error: unexpected '>'", m + "(1): error: unknown symbol 'max(4' in expression <max(4>!",
            m + "(0): error: no value tokens for vector", m + "(1): error: invalid element count for 'width'" } },
        { "A width=a", { { "a", "a" } }, { "A" },
          { m + "(1): error: constant chain 'a > a' refers back to itself", m + "(0): error: no value tokens for vector",
            m + "(1): error: invalid element count for 'width'" } },
        { "A size=a", { { "a", "[a a]" } }, { "A" },
          { m + "(1): error: constant chain 'a > a' refers back to itself", m + "(1): error: constant chain 'a > a' refers back to itself",
            m + "(1): error: invalid element count for 'size'" } },
        { "A width=<a>", { { "a", "a+1" } }, { "A" },
          { m + "(1): error: expression <a> could not be evaluated: Recursive symbol references",
            m + "(0): error: no value tokens for vector", m + "(1): error: invalid element count for 'width'" } },
        { "A size=<big>", { { "big", "[20 30]" } }, { "A" },
          { m + "(1): error: unknown symbol 'big' in expression <big>!", m + "(0): error: no value tokens for vector",
            m + "(1): error: invalid element count for 'size'" } },
        { "A width=<)(>", {}, { "A" },
          { m + "(1): error: unknown symbol ')(' in expression <)(>!", m + "(0): error: no value tokens for vector",
            m + "(1): error: invalid element count for 'width'" } },
        { "A width=<a.b>", {}, { "A" },
          { m + "(1): error: expression <a.b> could not be evaluated: Unknown symbol: a",
            m + "(0): error: no value tokens for vector", m + "(1): error: invalid element count for 'width'" } },
        { "A width=<-9999-1e3999999999>", {}, { "A" },
          { m + "(1): error: expression <-9999-1e3999999999> holds the number '1e3999999999', which is out of range",
            m + "(0): error: no value tokens for vector", m + "(1): error: invalid element count for 'width'" } },
        { "A width=<big>", { { "big", "2e308" } }, { "A" },
          { m + "(1): error: constant 'big' holds the number '2e308', which is out of range in expression <big>",
            m + "(0): error: no value tokens for vector", m + "(1): error: invalid element count for 'width'" } },
    };

    for (const auto& c : cases)
    {
        // applyToFreshRoot collects the diagnostics in its own scope, so the lines belong to this
        // input alone.
        const auto r = applyToFreshRoot (c.markup, c.constants);
        EXPECT_EQ (childNames (*r.root), c.sections) << c.markup;
        EXPECT_EQ (r.lines, c.lines) << c.markup;
        // The expectations above cover a fresh application; this repeats the input with bounds,
        // lookups and a second application.
        exercise (c.markup, c.constants);
    }
}

// Values past the pixel limit are clamped to SizeLimits::maxPixels instead of overflowing an int.
// For example, margin=2000000000 leaves a left margin of maxPixels, and width=2147483647 leaves a
// minWidth of maxPixels.
TEST (MarkupRobustness, ExtremeValuesStayInRange)
{
    const auto r = applyToFreshRoot ("A margin=2000000000 padding=[-2000000000 2000000000] width=2147483647 { B size=<1e300> }, C minHeight=999999");
    // Laying the tree out sends the clamped values through an arrangement. B's <1e300> and C's
    // minHeight=999999 are checked only by getting through this without fault.
    r.root->setBounds ({ 0, 0, 100, 100 });

    const auto& a = r.at ("A");
    EXPECT_EQ (a.getMargin().getLeft(), tavrel::Layout::SizeLimits::maxPixels);
    EXPECT_EQ (a.getLimits().minWidth, tavrel::Layout::SizeLimits::maxPixels);
    // maxWidth is held only to the upper bound, not to an exact value.
    EXPECT_LE (a.getSizeLimits().maxWidth, tavrel::Layout::SizeLimits::maxPixels);
}

//==============================================================================
/*  Random and mutated markup. A fixed seed keeps every run the same; a failure names the input. */
class MarkupFuzzer
{
public:
    // Seeding mt19937 makes one seed always give the same sequence of inputs, so a failing input
    // can be reproduced.
    explicit MarkupFuzzer (unsigned seed) : random (seed) {}

    // Joins pick(40) pieces, that is 0 to 39, so the text may also be empty. The pieces mix
    // keywords, names of constants defined in the test, punctuation, several kinds of whitespace,
    // numbers, non-ASCII bytes, an embedded NUL and values at the size limits.
    std::string randomMarkup()
    {
        static const std::vector<std::string> pieces {
            "A", "B", "Row", "Label", "width", "height", "size", "margin", "padding", "justification", "visibility",
            "arrange", "childSpacerSize", "childSpacerPlacement", "relativeWidth", "maxRelativeSize", "minHeight",
            "centred", "collapsed", "hidden", "horizontal", "all", "inBetween", "gap", "big", "self", "loop", "expr",
            "=", ",", "[", "]", "{", "}", "<", ">", " ", " ", " ", "\n", "\t", "\r", "\v", "0", "1", "12", "-3", "0.5",
            "12px", "+", "*", "/", "(", ")", "max", "..", "\xff", "\xc3\xa9", std::string (1, '\0'),
            "999999", "1e3999999999", "minHeight=999999", "childSpacerSize=[999999 999999]",
        };

        std::string text;
        // The count is drawn once; each piece is then drawn independently, and repeats are
        // allowed.
        const auto count = pick (40);

        for (size_t i = 0; i < count; ++i)
            text += pieces[pick (pieces.size())];

        return text;
    }

    std::string mutated (std::string text)
    {
        // Markup punctuation, digits, expression operators, two letters and one high byte.
        static const std::string characters = "AB=,[]{}<> \n0123456789.-+*/()xw\xfe";
        // 1 + pick(4) gives between 1 and 4 edits.
        const auto edits = 1 + pick (4);

        for (size_t i = 0; i < edits; ++i)
        {
            // The position ranges up to text.size(), so an insertion can also append at the end.
            // Erasing or replacing at that position has no character to act on, so those two cases
            // check at < size and otherwise do nothing.
            const auto at = pick (text.size() + 1);
            const auto c = characters[pick (characters.size())];

            // pick(3) chooses insert, erase or replace with equal chance.
            switch (pick (3))
            {
                case 0: text.insert (at, 1, c); break;
                case 1: if (at < text.size()) text.erase (at, 1); break;
                default: if (at < text.size()) text[at] = c; break;
            }
        }

        return text;
    }

    // Uniform in [0, n - 1]. The guard for n == 0 is needed because n - 1 would wrap around to the
    // largest size_t and allow indices far past any container.
    size_t pick (size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<size_t> (0, n - 1) (random); }

private:
    std::mt19937 random;
};

TEST (MarkupRobustness, RandomAndMutatedMarkupNeverCrashes)
{
    // Some constants refer to themselves ("self"), some contain themselves in a list ("loop") and
    // one holds an expression. "A" shares a section's name, "bad" holds a malformed expression and
    // "deep" chains through an expression to a self-reference. Fuzzed text that names any of them
    // reaches those error paths.
    const Constants constants {
        { "gap", "4" }, { "big", "[20 30]" }, { "self", "self" }, { "loop", "[loop gap]" },
        { "expr", "<gap * 2>" }, { "A", "1" }, { "bad", "<)>" }, { "deep", "<expr + self>" },
    };

    // Well-formed markup to mutate. A few edits keep most of its structure, so parsing gets
    // further into attributes and values than with random pieces.
    const std::vector<std::string> seeds {
        "Main arrange=horizontal { Label, DeleteButton size=[16 16] justification=centred visibility=collapsed }",
        "P childSpacerSize=8 childSpacerPlacement=all { A height=10, B relativeHeight=0.5 margin=[1 2 3 4], C }",
        "X minHeight=30 padding=2, Y width=<gap * 2 + 1>, Z size=big { Q maxRelativeSize=[0.5 0.25] }",
        "A width=<max(4, 8)> margin=[4 2] { B visibility=hidden, C justification=bottomRight }",
    };

    // A fixed seed, so every run sees the same 3000 inputs.
    MarkupFuzzer fuzzer (20240611u);

    for (int i = 0; i < 3000; ++i)
    {
        // Even i uses random pieces; odd i mutates a seed string chosen from i.
        const auto markup = (i % 2 == 0) ? fuzzer.randomMarkup() : fuzzer.mutated (seeds[(size_t) i % seeds.size()]);
        // PrintToString escapes control bytes and NUL, so the failure message shows the exact
        // input.
        SCOPED_TRACE (testing::PrintToString (markup));
        exercise (markup, constants);

        // Stops at the first failure, so one faulty input does not bury the report under thousands
        // more.
        if (HasFatalFailure() || HasNonfatalFailure())
            break;
    }
}

//==============================================================================
/*  Markup far deeper, longer or more self-multiplying than any real layout: each once as it is
    and a few times mutated. Before their limits these overflowed the stack (in JUCE's expression
    parser and evaluator, and in measuring the tree) or took from seconds to minutes. */
std::string repeated (const std::string& piece, size_t count)
{
    // A count of 0 gives an empty string.
    std::string text;

    for (size_t i = 0; i < count; ++i)
        text += piece;

    return text;
}

// One oversized input, with the diagnostic that shows it was cut off. A firstLine that is empty
// means no diagnostic is expected at all.
struct HostileShape
{
    const char* name;
    std::string markup;
    Constants constants;
    std::string firstLine; // the first diagnostic it gives
    std::string laterLine = {}; // and one more it must give
};

std::vector<HostileShape> hostileShapes()
{
    const std::string m = "Section markup (1): error: ";
    // c_i is a list naming c_{i+1} twice, so fully expanding c0 would give 2^31 tokens. x_i is the
    // sum x_{i+1} + x_{i+1}, the same doubling in expression form.
    Constants doublingWords, doublingExpressions;

    for (int i = 0; i < 31; ++i)
    {
        const auto next = std::to_string (i + 1);
        doublingWords["c" + std::to_string (i)] = "[c" + next + " c" + next + "]";
        doublingExpressions["x" + std::to_string (i)] = "x" + next + " + x" + next;
    }

    // Both chains end at index 31 with the value 1.
    doublingWords["c31"] = doublingExpressions["x31"] = "1";
    // 30000 parentheses on each side plus the digit make 60001 characters, far past the
    // 1024-character limit.
    const auto parentheses = std::string (30000, '(') + "1" + std::string (30000, ')');
    // "1" followed by 100000 copies of "+1" makes 200001 characters.
    const auto sum = "1" + repeated ("+1", 100000);

    // Messages about long expressions quote only the first 40 characters, followed by "...". For
    // "doubling expressions", x0 evaluates once per constant to 2^31 = 2147483648, printed as
    // '2.14748e+09', which draws the warning that it may be read as (int)2. "flat list", "largest
    // minima" and "largest spacers" must give no diagnostics.
    return {
        { "parentheses", "A width=<" + parentheses + ">", {}, m + "expression <" + parentheses.substr (0, 40) + "...> is longer than 1024 characters" },
        { "long sum", "A width=<" + sum + ">", {}, m + "expression <" + sum.substr (0, 40) + "...> is longer than 1024 characters" },
        { "sum in a constant", "A width=<s>", { { "s", sum } }, m + "constant 's' is longer than 1024 characters in expression <s>" },
        { "nested sections", repeated ("A {", 50000) + std::string (50000, '}'), {},
          m + "'{' opens more than 256 nested levels; it is skipped up to its closing '}'" },
        { "descending braces", "A { B }" + repeated (" { C }", 5000), {}, m + "unexpected '{'" },
        { "unclosed brackets", "A size=" + std::string (100000, '['), {}, m + "unexpected '['" },
        { "flat list", repeated ("A, ", 64000), {}, {} },
        { "doubling words", "A size=c0", doublingWords, m + "constant expansion stopped after 100000 tokens" },
        { "repeated doubling words", repeated ("A size=c0, ", 100), doublingWords, m + "constant expansion stopped after 100000 tokens",
          m + "expanding constants and expressions stopped after 500000 steps; the rest of the markup gets no values from them" },
        { "doubling expressions", repeated ("A width=<x0>, ", 10000), doublingExpressions,
          "Section markup (1): warning: value '2.14748e+09' may be parsed incorrectly to (int)2" },
        { "largest minima", repeated ("A minHeight=999999, ", 2200), {}, {} },
        { "largest spacers", "A childSpacerSize=[999999 999999] childSpacerPlacement=all { " + repeated ("B, ", 2000) + "}", {}, {} },
        { "huge exponents", repeated ("A width=<-9999-1e3999999999>, ", 2000), {},
          m + "expression <-9999-1e3999999999> holds the number '1e3999999999', which is out of range" },
        { "a thousand-digit exponent", "A width=<1e" + std::string (1000, '9') + ">", {},
          m + "expression <1e" + std::string (1000, '9') + "> holds the number '1e" + std::string (1000, '9') + "', which is out of range" },
    };
}

TEST (MarkupRobustness, HostileShapesAreCutOffAndReported)
{
    // A seed separate from the random-markup test, so the mutations here do not depend on that
    // test.
    MarkupFuzzer fuzzer (20261213u);

    for (const auto& shape : hostileShapes())
    {
        SCOPED_TRACE (shape.name);
        const auto r = applyToFreshRoot (shape.markup, shape.constants);

        // An empty result compares as an empty string, which matches the shapes that expect no
        // diagnostic.
        EXPECT_EQ (r.lines.empty() ? std::string() : r.lines.front(), shape.firstLine);

        if (! shape.laterLine.empty())
        {
            // laterLine may appear anywhere after the first line; only its presence is checked.
            EXPECT_NE (std::find (r.lines.begin(), r.lines.end(), shape.laterLine), r.lines.end());
        }

        // Each shape runs once as it is and then twice mutated, so the limits must also hold after
        // small edits near them.
        exercise (shape.markup, shape.constants);

        for (int i = 0; i < 2; ++i)
            exercise (fuzzer.mutated (shape.markup), shape.constants);
    }
}

TEST (MarkupRobustness, StacksLongerThanAnySectionSaturate)
{
    // Thousands of children at the largest size, applied, laid out and applied again: their sizes
    // add up far beyond an int. No stack is longer than the largest size a section takes, so the
    // children past that point all start there, and the result is the same every time.
    constexpr auto most = tavrel::Layout::SizeLimits::maxPixels;

    // One markup whose stacked children overflow, with the bounds expected for the root, the stack
    // and its first and last child.
    struct Case
    {
        const char* what;
        std::string markup;
        juce::String stack; // the section whose children are checked; the root when empty
        juce::Rectangle<int> rootBounds, stackBounds, firstChild, lastChild;
    };

    // In the first case, 2200 children of minHeight 999999 add up to about 2.2 billion pixels. The
    // root ends 300 wide and maxPixels tall, the first child fills it and the last child starts at
    // y = maxPixels.
    const Case cases[] = {
        { "children at the largest minimum", repeated ("A minHeight=999999, ", 2200), {},
          { 0, 0, 300, most }, { 0, 0, 300, most }, { 0, 0, 300, most }, { 0, most, 300, most } },
        { "spacers of the largest size", "A childSpacerSize=[999999 999999] childSpacerPlacement=all { " + repeated ("B, ", 2000) + "}", "A",
          // A spacer needs a square of its size, so the stack is as wide as it is long.
          { 0, 0, most, most }, { 0, 0, most, most }, { 0, most, most, 0 }, { 0, most, most, 0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        // Two runs on fresh trees must give identical bounds.
        for (int run = 0; run < 2; ++run)
        {
            Section root ("root");
            ScopedLayoutDiagnostics diagnostics;
            // The markup is applied, the root is given a size, and then the same markup is applied
            // again, which appends a second set of children and lays the tree out once more.
            tavrel::Layout::applyMarkup (root, c.markup, {});
            root.setBounds ({ 0, 0, 300, 200 });
            tavrel::Layout::applyMarkup (root, c.markup, {});

            // Saturating at the limit gives no diagnostics.
            EXPECT_TRUE (diagnostics.take().empty());
            EXPECT_EQ (root.getBounds(), c.rootBounds);

            auto& stack = c.stack.isEmpty() ? root : *root.findSection (c.stack);
            const auto children = stack.getChildren();
            EXPECT_EQ (stack.getBounds(), c.stackBounds);
            EXPECT_EQ (children.getFirst()->getBounds(), c.firstChild);
            EXPECT_EQ (children.getLast()->getBounds(), c.lastChild);
        }
    }
}

TEST (MarkupRobustness, NestingStopsAtItsLimit)
{
    // nested(d) gives d copies of "A {", then d closing braces, then ", B". The innermost A
    // therefore lies d levels below the root, and B is a sibling of the outermost A.
    const auto nested = [] (int depth) { return repeated ("A {", (size_t) depth) + std::string ((size_t) depth, '}') + ", B"; };

    // 256 levels of braces, A nested 256 deep.
    const auto atLimit = applyToFreshRoot (nested (maxNestingDepth) + " width=1");
    // At exactly maxNestingDepth braces the markup is accepted without a diagnostic.
    EXPECT_TRUE (atLimit.lines.empty());
    EXPECT_EQ (depthBelow (*atLimit.root), maxNestingDepth);
    EXPECT_EQ (childNames (*atLimit.root), (std::vector<std::string> { "A", "B" }));

    // One more: that "{" and what it holds are dropped, and what follows still applies.
    const auto past = applyToFreshRoot (nested (maxNestingDepth + 1) + " width=1");
    EXPECT_EQ (past.lines, (std::vector<std::string> {
                               "Section markup (1): error: '{' opens more than 256 nested levels; it is skipped up to its closing '}'" }));
    // Depth 257: the A in front of the dropped brace is still made at level 257; only what the
    // brace holds is skipped.
    EXPECT_EQ (depthBelow (*past.root), maxNestingDepth + 1);
    EXPECT_EQ (childNames (*past.root), (std::vector<std::string> { "A", "B" }));
    // B's width=1 still applies, which shows parsing resumes after the skipped block.
    EXPECT_EQ (past.at ("B").getLimits().minWidth, 1);

    // Braces that do not match cannot go deeper either: each "{ C }" after a "}" enters the last
    // section made, until the limit, where the sections stay one level up.
    const auto descending = applyToFreshRoot ("A { B }" + repeated (" { C }", 300));
    // Each unmatched "{ C }" descends one level until level 257; after that the C sections are
    // added beside each other.
    EXPECT_EQ (depthBelow (*descending.root), maxNestingDepth + 1);
    EXPECT_NE (std::find (descending.lines.begin(), descending.lines.end(),
                          "Section markup (1): error: '{' would nest sections deeper than 256 levels; its sections are added to 'C'"),
               descending.lines.end());

    // The limit counts from the top of the tree, not from the section the markup is applied to.
    Section root ("root");
    // A chain of 254 D sections under root. Applied to the last D, A lands at level 255, B at 256
    // and C at 257. E's brace would go deeper, so E is added to B beside C, and depthBelow stays
    // 257.
    auto* deep = &root;

    for (int i = 0; i < maxNestingDepth - 2; ++i)
        deep = &deep->addSection ("D");

    ScopedLayoutDiagnostics diagnostics;
    tavrel::Layout::applyMarkup (*deep, "A { B { C { E } } }", {});
    EXPECT_EQ (depthBelow (root), maxNestingDepth + 1);
    EXPECT_EQ (diagnostics.take(), (std::vector<std::string> {
                                       "Section markup (1): error: '{' would nest sections deeper than 256 levels; its sections are added to 'B'" }));
}

TEST (MarkupRobustness, MarkupAtTheDepthLimitIsLaidOutWhereItsSectionsGo)
{
    // A section at the depth limit hands the sections of markup applied to it to its parent, which
    // has bounds: they are laid out there beside it, as laying that parent out again would.
    using tavrel::Layout::maxSectionDepth;
    Section root ("root");
    // 120x90 is the space the sections added at the bottom of the chain are laid out in.
    root.setBounds ({ 0, 0, 120, 90 });
    auto* deepest = &root;

    // Builds maxSectionDepth levels of D, so deepest sits at the depth limit itself.
    for (int i = 0; i < maxSectionDepth; ++i)
        deepest = &deepest->appendSection ("D");

    auto& parent = *deepest->getParentSection();
    // Sets the same bounds again once the chain exists, so the deepest section's parent ends with
    // the full 120 by 90 seen in the expected rectangles.
    root.setBounds (root.getBounds());

    ScopedLayoutDiagnostics diagnostics;
    deepest->applyMarkup ("X height=30, Y { Z }", {});
    // Both quoted names are 'D', because every level of the chain shares that name.
    const auto up = [] (const char* name)
    {
        return "tavrel::Layout::Section: '" + std::string (name) + "' would lie deeper than 257 levels below the root; it is added to 'D' instead of 'D'!";
    };
    EXPECT_EQ (diagnostics.take(), (std::vector<std::string> {
                                       up ("X"), up ("Y"),
                                       "Section markup (1): error: '{' would nest sections deeper than 256 levels; its sections are added to 'D'",
                                       up ("Z") }));
    ASSERT_EQ (childNames (parent), (std::vector<std::string> { "D", "X", "Y", "Z" }));

    const auto children = parent.getChildren();
    // Worked numbers: X takes its height of 30, and the other three share the remaining 90 - 30 =
    // 60 equally, 20 each. D sits at 0, X at 20, Y at 50 and Z at 70.
    const std::vector<juce::Rectangle<int>> expected { { 0, 0, 120, 20 }, { 0, 20, 120, 30 }, { 0, 50, 120, 20 }, { 0, 70, 120, 20 } };

    for (int i = 0; i < children.size(); ++i)
        EXPECT_EQ (children[i]->getBounds(), expected[(size_t) i]) << children[i]->getName();

    // Laying the parent out again must change nothing: name, bounds, limits or visibility.
    const auto laidOut = tavrel::test::describeTree (parent);
    parent.setBounds (parent.getBounds());
    EXPECT_EQ (tavrel::test::describeTree (parent), laidOut);
}

TEST (MarkupRobustness, ExpressionsStopAtTheirLimits)
{
    const std::string m = "Section markup (1): error: ";
    const auto widthOf = [] (const tavrel::test::AppliedMarkup& r) { return r.at ("A").getLimits().minWidth; };

    // 1024 characters: "1+1+...+1" with 512 ones and a blank, which belongs to the expression.
    const auto sum = [] (size_t ones) { return "1" + repeated ("+1", ones - 1); };
    const auto longest = applyToFreshRoot ("A width=<" + sum (512) + " >");
    EXPECT_TRUE (longest.lines.empty());
    EXPECT_EQ (widthOf (longest), 512);

    // Two blanks make 1025 characters, one past the limit.
    const auto tooLong = applyToFreshRoot ("A width=<" + sum (512) + "  >");
    ASSERT_FALSE (tooLong.lines.empty());
    EXPECT_EQ (tooLong.lines.front(), m + "expression <1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+1+...> is longer than 1024 characters");

    const auto parenthesised = [] (int depth) { return std::string ((size_t) depth, '(') + "7" + std::string ((size_t) depth, ')'); };
    // 256 levels of parentheses evaluate; 257 are rejected.
    const auto deepest = applyToFreshRoot ("A width=<" + parenthesised (maxNestingDepth) + ">");
    EXPECT_TRUE (deepest.lines.empty());
    EXPECT_EQ (widthOf (deepest), 7);

    const auto tooDeep = applyToFreshRoot ("A width=<" + parenthesised (maxNestingDepth + 1) + ">");
    ASSERT_FALSE (tooDeep.lines.empty());
    EXPECT_EQ (tooDeep.lines.front(), m + "expression <" + parenthesised (maxNestingDepth + 1) + "> nests parentheses deeper than 256 levels");

    // A chain of constants in an expression: 32 names evaluate, 33 are too deep.
    const auto chainOf = [] (int names)
    {
        Constants c;

        // Each c_i is "c_{i+1} + 0", so the value passes unchanged down the chain to the last
        // name's 3.
        for (int i = 0; i + 1 < names; ++i)
            c["c" + std::to_string (i)] = "c" + std::to_string (i + 1) + " + 0";

        c["c" + std::to_string (names - 1)] = "3";
        return c;
    };

    const auto longestChain = applyToFreshRoot ("A width=<c0>", chainOf (tavrel::Layout::maxConstantDepth));
    EXPECT_TRUE (longestChain.lines.empty());
    EXPECT_EQ (widthOf (longestChain), 3);

    // Numbers as juce::Expression reads them, at the edges of a double's range and past them.
    struct Number
    {
        std::string expression;
        int width; // -1: reported as out of range
    };

    // Worked values: 1e308/1e306 = 100. The largest double times 0, plus 3, gives 3. 1.8e308
    // exceeds a double and is rejected. The smallest positive subnormal 5e-324 times 0, plus 7,
    // gives 7, while 2e-324 is rejected. A zero-padded exponent reads as 1e2 = 100. 0e123456 is
    // rejected even though its value would be zero. A 1 followed by 300 zeros times e-300 is 1, a
    // 1 followed by 309 zeros is rejected, and .5e1 is 5.
    const Number numbers[] = {
        { "1e308/1e306", 100 },
        { "1.7976931348623157e308*0+3", 3 },
        { "1.8e308", -1 },
        { "5e-324*0+7", 7 },
        { "2e-324", -1 },
        { "1e000000000000000000002", 100 },
        { "0e123456", -1 },
        { "-9999-1e3999999999", -1 },
        { "1" + std::string (300, '0') + "e-300", 1 },
        { "1" + std::string (309, '0'), -1 },
        { ".5e1", 5 },
    };

    for (const auto& n : numbers)
    {
        SCOPED_TRACE (n.expression);
        const auto r = applyToFreshRoot ("A width=<" + n.expression + ">");

        if (n.width >= 0)
        {
            EXPECT_TRUE (r.lines.empty());
            EXPECT_EQ (widthOf (r), n.width);
        }
        else
        {
            ASSERT_FALSE (r.lines.empty());
            // rfind(prefix, 0) == 0 checks that the line starts with the prefix, because the
            // quoted number after it is not fixed by the table.
            EXPECT_EQ (r.lines.front().rfind (m + "expression <" + n.expression + "> holds the number '", 0), 0u);
        }
    }

    // Digits in a name are no number.
    EXPECT_EQ (applyToFreshRoot ("A width=<a1e3999999999>").lines.front(),
               m + "unknown symbol 'a1e3999999999' in expression <a1e3999999999>!");

    const auto tooLongChain = applyToFreshRoot ("A width=<c0>", chainOf (tavrel::Layout::maxConstantDepth + 1));
    std::string chain = "c0";

    // The expected chain lists c0 through c32, which is 33 names, one more than the limit.
    for (int i = 1; i <= tavrel::Layout::maxConstantDepth; ++i)
        chain += " > c" + std::to_string (i);

    ASSERT_FALSE (tooLongChain.lines.empty());
    EXPECT_EQ (tooLongChain.lines.front(), m + "constant chain '" + chain + "' is nested deeper than 32 levels");
}

TEST (MarkupRobustness, OneCallHasABudgetForExpansion)
{
    // Using w costs one step plus its length, and one step for its token: two uses spend the
    // budget exactly, a third finds none left, and later sections are still made.
    const Constants constants { { "w", "1" + std::string ((size_t) tavrel::Layout::maxExpansionSteps / 2 - 3, ' ') } };
    const auto r = applyToFreshRoot ("A width=w, B width=w,\nC width=w, D width=2, E width=<1>", constants);

    EXPECT_EQ (r.at ("A").getLimits().minWidth, 1);
    EXPECT_EQ (r.at ("B").getLimits().minWidth, 1);
    EXPECT_EQ (r.at ("D").getLimits().minWidth, 2);
    EXPECT_EQ (r.lines, (std::vector<std::string> {
                            "Section markup (2): error: expanding constants and expressions stopped after 500000 steps; the rest of the markup gets no values from them",
                            "Section markup (0): error: no value tokens for vector",
                            "Section markup (2): error: invalid element count for 'width'",
                            "Section markup (0): error: no value tokens for vector",
                            "Section markup (2): error: invalid element count for 'width'" }));
}

} // namespace
