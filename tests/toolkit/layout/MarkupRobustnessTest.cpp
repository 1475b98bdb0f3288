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
using tavrel::test::ScopedLayoutDiagnostics;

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

TEST (MarkupRobustness, FaultyMarkupIsReportedAndSurvived)
{
    const std::string m = "Section markup ";

    struct Case
    {
        std::string markup;
        Constants constants;
        std::vector<std::string> sections; // the root's children afterwards
        std::vector<std::string> lines;
    };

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
    };

    for (const auto& c : cases)
    {
        const auto r = applyToFreshRoot (c.markup, c.constants);
        EXPECT_EQ (childNames (*r.root), c.sections) << c.markup;
        EXPECT_EQ (r.lines, c.lines) << c.markup;
        exercise (c.markup, c.constants);
    }
}

TEST (MarkupRobustness, ExtremeValuesStayInRange)
{
    const auto r = applyToFreshRoot ("A margin=2000000000 padding=[-2000000000 2000000000] width=2147483647 { B size=<1e300> }, C minHeight=999999");
    r.root->setBounds ({ 0, 0, 100, 100 });

    const auto& a = r.at ("A");
    EXPECT_EQ (a.getMargin().getLeft(), tavrel::Layout::SizeLimits::maxPixels);
    EXPECT_EQ (a.getLimits().minWidth, tavrel::Layout::SizeLimits::maxPixels);
    EXPECT_LE (a.getSizeLimits().maxWidth, tavrel::Layout::SizeLimits::maxPixels);
}

//==============================================================================
/*  Random and mutated markup. A fixed seed keeps every run the same; a failure names the input. */
class MarkupFuzzer
{
public:
    explicit MarkupFuzzer (unsigned seed) : random (seed) {}

    std::string randomMarkup()
    {
        static const std::vector<std::string> pieces {
            "A", "B", "Row", "Label", "width", "height", "size", "margin", "padding", "justification", "visibility",
            "arrange", "childSpacerSize", "childSpacerPlacement", "relativeWidth", "maxRelativeSize", "minHeight",
            "centred", "collapsed", "hidden", "horizontal", "all", "inBetween", "gap", "big", "self", "loop", "expr",
            "=", ",", "[", "]", "{", "}", "<", ">", " ", " ", " ", "\n", "\t", "\r", "\v", "0", "1", "12", "-3", "0.5",
            "12px", "+", "*", "/", "(", ")", "max", "..", "\xff", "\xc3\xa9", std::string (1, '\0'),
        };

        std::string text;
        const auto count = pick (40);

        for (size_t i = 0; i < count; ++i)
            text += pieces[pick (pieces.size())];

        return text;
    }

    std::string mutated (std::string text)
    {
        static const std::string characters = "AB=,[]{}<> \n0123456789.-+*/()xw\xfe";
        const auto edits = 1 + pick (4);

        for (size_t i = 0; i < edits; ++i)
        {
            const auto at = pick (text.size() + 1);
            const auto c = characters[pick (characters.size())];

            switch (pick (3))
            {
                case 0: text.insert (at, 1, c); break;
                case 1: if (at < text.size()) text.erase (at, 1); break;
                default: if (at < text.size()) text[at] = c; break;
            }
        }

        return text;
    }

    size_t pick (size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<size_t> (0, n - 1) (random); }

private:
    std::mt19937 random;
};

TEST (MarkupRobustness, RandomAndMutatedMarkupNeverCrashes)
{
    const Constants constants {
        { "gap", "4" }, { "big", "[20 30]" }, { "self", "self" }, { "loop", "[loop gap]" },
        { "expr", "<gap * 2>" }, { "A", "1" }, { "bad", "<)>" }, { "deep", "<expr + self>" },
    };

    const std::vector<std::string> seeds {
        "Main arrange=horizontal { Label, DeleteButton size=[16 16] justification=centred visibility=collapsed }",
        "P childSpacerSize=8 childSpacerPlacement=all { A height=10, B relativeHeight=0.5 margin=[1 2 3 4], C }",
        "X minHeight=30 padding=2, Y width=<gap * 2 + 1>, Z size=big { Q maxRelativeSize=[0.5 0.25] }",
        "A width=<max(4, 8)> margin=[4 2] { B visibility=hidden, C justification=bottomRight }",
    };

    MarkupFuzzer fuzzer (20240611u);

    for (int i = 0; i < 3000; ++i)
    {
        const auto markup = (i % 2 == 0) ? fuzzer.randomMarkup() : fuzzer.mutated (seeds[(size_t) i % seeds.size()]);
        SCOPED_TRACE (testing::PrintToString (markup));
        exercise (markup, constants);

        if (HasFatalFailure() || HasNonfatalFailure())
            break;
    }
}

} // namespace
