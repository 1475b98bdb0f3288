#include <gtest/gtest.h>

#include "tests/toolkit/layout/LayoutTestSupport.h"
#include "ui_toolkit/layout/Attributes.h"
#include "ui_toolkit/layout/BasicArranger.h"

namespace
{
using tavrel::Layout::BasicArranger;
using tavrel::Layout::Section;
using tavrel::Layout::SizeLimits;
using tavrel::Layout::Token;
using tavrel::test::applyToFreshRoot;
using tavrel::test::arrangerOf;
using tavrel::test::ScopedLayoutDiagnostics;

// The maximum a Section reports when none is set, and where too-large maxima end up.
constexpr int unlimited = SizeLimits::maxPixels;
// Prefix of every expected diagnostic line.
const std::string m = "Section markup ";

Token word (const std::string& text, const std::string& constantName = {})
{
    Token t;
    t.text = text;
    t.line = 4;
    t.constantName = constantName;
    return t;
}

// Tokenises value text and runs the structure check, giving the token list that the vector and
// pair parsers take.
std::vector<Token> values (const std::string& markupValue)
{
    return tavrel::Layout::checkStructure (tavrel::Layout::tokenise (markupValue), true);
}

// Each name must appear exactly once; two entries are also checked for their attribute class.
TEST (LayoutAttributes, TableHoldsTheTwentyFiveNames)
{
    const auto& table = tavrel::Layout::getAttributes();
    EXPECT_EQ (table.size(), 25u);

    for (const auto* name : { "margin", "padding", "size", "minSize", "maxSize", "relativeSize", "minRelativeSize",
                              "maxRelativeSize", "width", "minWidth", "maxWidth", "height", "minHeight", "maxHeight",
                              "relativeWidth", "minRelativeWidth", "maxRelativeWidth", "relativeHeight", "minRelativeHeight",
                              "maxRelativeHeight", "justification", "visibility", "arrange", "childSpacerSize",
                              "childSpacerPlacement" })
        EXPECT_EQ (table.count (name), 1u) << name;

    EXPECT_NE (dynamic_cast<tavrel::Layout::DimensionAttribute*> (table.at ("maxHeight").get()), nullptr);
    EXPECT_NE (dynamic_cast<tavrel::Layout::RelativeSizeAttribute*> (table.at ("minRelativeSize").get()), nullptr);
}

// Text is accepted but warned about when the number printed back differs from it: "007" reads 7,
// "1e+06" reads only the leading 1, "1.0" prints as 1. Unparsable or out-of-range text is an error
// and gives 0.
TEST (LayoutAttributes, ScalarsReadNumbersAndWarnWhenTheTextDiffers)
{
    struct Case
    {
        std::string text;
        bool isFloat;
        double value;
        std::vector<std::string> lines;
    };

    const Case cases[] = {
        { "12", false, 12, {} },
        { "-3", false, -3, {} },
        { "12px", false, 12, { m + "(4): warning: value '12px' may be parsed incorrectly to (int)12" } },
        { "+5", false, 5, { m + "(4): warning: value '+5' may be parsed incorrectly to (int)5" } },
        { "007", false, 7, { m + "(4): warning: value '007' may be parsed incorrectly to (int)7" } },
        { "1e+06", false, 1, { m + "(4): warning: value '1e+06' may be parsed incorrectly to (int)1" } },
        { "abc", false, 0, { m + "(4): error: value 'abc' could not be parsed as int" } },
        { "99999999999", false, 0, { m + "(4): error: value '99999999999' could not be parsed as int" } },
        { "0.5", true, 0.5, {} },
        { "1.0", true, 1, { m + "(4): warning: value '1.0' may be parsed incorrectly to (float)1" } },
        { ".5", true, 0.5, { m + "(4): warning: value '.5' may be parsed incorrectly to (float)0.5" } },
        { "inf", true, 0, { m + "(4): error: value 'inf' could not be parsed as float" } },
    };

    for (const auto& c : cases)
    {
        ScopedLayoutDiagnostics diagnostics;
        const auto v = c.isFloat ? (double) tavrel::Layout::parseScalar<float> (word (c.text))
                                 : (double) tavrel::Layout::parseScalar<int> (word (c.text));

        EXPECT_EQ (v, c.value) << c.text;
        EXPECT_EQ (diagnostics.take(), c.lines) << c.text;
    }

    ScopedLayoutDiagnostics diagnostics;
    // A token taken from a named constant names that constant in the warning.
    tavrel::Layout::parseScalar<int> (word ("12px", "w"));
    EXPECT_EQ (diagnostics.take(), (std::vector<std::string> { m + "(4): warning: value '12px' (constant 'w') may be parsed incorrectly to (int)12" }));
}

TEST (LayoutAttributes, VectorsAndTheirShapes)
{
    struct Case
    {
        std::string value;
        std::vector<int> expected;
        std::vector<std::string> lines;
    };

    const Case cases[] = {
        { "3", { 3 }, {} },
        { "[1 2 3]", { 1, 2, 3 }, {} },
        { "[]", {}, {} },
        { "", {}, { m + "(0): error: no value tokens for vector" } },
        { "[1 2", {}, { m + "(7): error: expected square brackets" } },
        { "[", { 0 }, { m + "(7): error: expected scalar", m + "(1): error: value '[' could not be parsed as int" } },
    };

    for (const auto& c : cases)
    {
        ScopedLayoutDiagnostics diagnostics;
        const auto tokens = values (c.value);
        diagnostics.take(); // the checker's own diagnostics are not wanted here

        EXPECT_EQ (tavrel::Layout::parseVector<int> (tokens, 7), c.expected) << c.value;
        EXPECT_EQ (diagnostics.take(), c.lines) << c.value;
    }
}

TEST (LayoutAttributes, PairsRangesAndBordersFromElementCounts)
{
    ScopedLayoutDiagnostics diagnostics;

    EXPECT_EQ (tavrel::Layout::parsePair<int> (values ("5"), 1, "size"), juce::Point<int> (5, 5));
    EXPECT_EQ (tavrel::Layout::parsePair<float> (values ("[0.5 0.25]"), 1, "relativeSize"), juce::Point<float> (0.5f, 0.25f));
    EXPECT_EQ (tavrel::Layout::parseIntRange (values ("[4 2]"), 1, "r"), juce::Range<int> (4, 4));
    EXPECT_EQ (tavrel::Layout::parseIntRange (values ("[2 4]"), 1, "r"), juce::Range<int> (2, 4));
    EXPECT_EQ (tavrel::Layout::parseSingle<int> (values ("[2]"), 1, "width"), 2);
    EXPECT_TRUE (diagnostics.take().empty());

    EXPECT_EQ (tavrel::Layout::parsePair<int> (values ("[1 2 3]"), 2, "size"), juce::Point<int>());
    EXPECT_EQ (tavrel::Layout::parseIntRange (values ("[1 2 3]"), 2, "r"), juce::Range<int>());
    EXPECT_EQ (tavrel::Layout::parseSingle<int> (values ("[1 2]"), 2, "width"), 1);
    EXPECT_EQ (tavrel::Layout::parseSingle<int> (values ("[]"), 2, "width"), std::nullopt);
    EXPECT_EQ (tavrel::Layout::parseBorder (values ("[1 2 3]"), 2, "margin"), juce::BorderSize<int>());
    EXPECT_EQ (diagnostics.take(), (std::vector<std::string> { m + "(2): error: invalid element count for 'size'",
                                                              m + "(2): error: invalid element count for 'r'",
                                                              m + "(2): error: invalid element count for 'width'",
                                                              m + "(2): error: invalid element count for 'width'",
                                                              m + "(2): error: invalid element count for 'margin'" }));
}

//==============================================================================
TEST (LayoutAttributes, ChangeTheSectionTheyFollow)
{
    using J = juce::Justification;

    struct Case
    {
        std::string attributes;
        std::function<void (Section&)> check;
        std::vector<std::string> lines;
    };

    // Checks the pixel limits and expects isSizeFromChildren to give flags for both arguments. In
    // these rows it is true after a width-family attribute and false otherwise.
    const auto limits = [] (int minW, int maxW, int minH, int maxH, bool flags)
    {
        return [=] (Section& a)
        {
            const auto& l = a.getLimits();
            EXPECT_EQ (l.minWidth, minW);
            EXPECT_EQ (l.maxWidth, maxW);
            EXPECT_EQ (l.minHeight, minH);
            EXPECT_EQ (l.maxHeight, maxH);
            EXPECT_EQ (a.isSizeFromChildren (false), flags);
            EXPECT_EQ (a.isSizeFromChildren (true), flags);
        };
    };

    // Relative limits that no attribute set read -1.
    const auto relative = [] (float minW, float maxW, float minH, float maxH, bool flags)
    {
        return [=] (Section& a)
        {
            const auto& l = a.getLimits();
            EXPECT_EQ (l.minRelativeWidth, minW);
            EXPECT_EQ (l.maxRelativeWidth, maxW);
            EXPECT_EQ (l.minRelativeHeight, minH);
            EXPECT_EQ (l.maxRelativeHeight, maxH);
            EXPECT_EQ (a.isSizeFromChildren (false), flags);
        };
    };

    const auto border = [] (bool isMargin, int top, int left, int bottom, int right)
    {
        return [=] (Section& a)
        {
            // BorderSize takes top, left, bottom, right.
            EXPECT_EQ (isMargin ? a.getMargin() : a.getPadding(), juce::BorderSize<int> (top, left, bottom, right));
        };
    };

    const auto justification = [] (int j) { return [=] (Section& a) { EXPECT_EQ (a.getJustification(), j); }; };
    const auto visibility = [] (int v) { return [=] (Section& a) { EXPECT_EQ (a.getVisibility(), v); }; };
    const auto orientation = [] (int o) { return [=] (Section& a) { EXPECT_EQ (arrangerOf (a).getOrientation(), o); }; };
    const auto spacers = [] (int min, int max, int placement)
    {
        return [=] (Section& a)
        {
            EXPECT_EQ (arrangerOf (a).getChildSpacerSize(), juce::Range<int> (min, max));
            EXPECT_EQ (arrangerOf (a).getChildSpacerPlacement(), placement);
        };
    };

    // minWidth=-5 is clamped to 0, and maxWidth=2000000 to unlimited. minWidth=50 then maxWidth=10
    // gives 10 for both. relativeWidth=1.5 and the 2 in maxRelativeSize become 1. margin=[4 2]
    // gives left and right 4, top and bottom 2. After an invalid value, arrange keeps horizontal,
    // visibility is visible and placement is none. childSpacerSize=0 sets placement none;
    // placement alone leaves the size 0..unlimited. [before after] rejects each bracket but
    // combines both words.
    const Case cases[] = {
        { "size=20", limits (20, 20, 20, 20, false), {} },
        { "size=[20 30]", limits (20, 20, 30, 30, false), {} },
        { "size=[1 2 3]", limits (0, 0, 0, 0, false), { m + "(1): error: invalid element count for 'size'" } },
        { "size", limits (0, 0, 0, 0, false), { m + "(0): error: no value tokens for vector", m + "(1): error: invalid element count for 'size'" } },
        { "minSize=[5 6]", limits (5, unlimited, 6, unlimited, false), {} },
        { "maxSize=[5 6]", limits (0, 5, 0, 6, false), {} },
        { "width=12", limits (12, 12, 0, unlimited, true), {} },
        { "width=12px", limits (12, 12, 0, unlimited, true), { m + "(1): warning: value '12px' may be parsed incorrectly to (int)12" } },
        { "minWidth=-5", limits (0, unlimited, 0, unlimited, true), {} },
        { "maxWidth=2000000", limits (0, unlimited, 0, unlimited, true), {} },
        { "minWidth=50 maxWidth=10", limits (10, 10, 0, unlimited, true), {} },
        { "height=7", limits (0, unlimited, 7, 7, false), {} },
        { "minHeight=7", limits (0, unlimited, 7, unlimited, false), {} },
        { "maxHeight=7", limits (0, unlimited, 0, 7, false), {} },
        { "width", limits (0, unlimited, 0, unlimited, true),
          { m + "(0): error: no value tokens for vector", m + "(1): error: invalid element count for 'width'" } },
        { "width=[3 4]", limits (3, 3, 0, unlimited, true), { m + "(1): error: invalid element count for 'width'" } },
        { "relativeWidth=1.5", relative (1.0f, 1.0f, -1.0f, -1.0f, true), {} },
        { "minRelativeWidth=0.25", relative (0.25f, -1.0f, -1.0f, -1.0f, true), {} },
        { "maxRelativeHeight=0.5", relative (-1.0f, -1.0f, -1.0f, 0.5f, false), {} },
        { "relativeHeight=0.5", relative (-1.0f, -1.0f, 0.5f, 0.5f, false), {} },
        { "relativeSize=[0.5 0.25]", relative (0.5f, 0.5f, 0.25f, 0.25f, false), {} },
        { "minRelativeSize=0.5", relative (0.5f, -1.0f, 0.5f, -1.0f, false), {} },
        { "maxRelativeSize=[0.5 2]", relative (-1.0f, 0.5f, -1.0f, 1.0f, false), {} },
        { "relativeWidth=1.0", relative (1.0f, 1.0f, -1.0f, -1.0f, true),
          { m + "(1): warning: value '1.0' may be parsed incorrectly to (float)1" } },
        { "margin=3", border (true, 3, 3, 3, 3), {} },
        { "margin=[4 2]", border (true, 2, 4, 2, 4), {} },
        { "margin=[1 2 3 4]", border (true, 1, 2, 3, 4), {} },
        { "margin=[1 2 3]", border (true, 0, 0, 0, 0), { m + "(1): error: invalid element count for 'margin'" } },
        { "padding=[1 2 3 4]", border (false, 1, 2, 3, 4), {} },
        { "justification=centredLeft", justification (J::centredLeft), {} },
        { "justification=topRight", justification (J::topRight), {} },
        { "justification=middle", justification (0), { m + "(1): error: invalid value 'middle' for juce::Justification" } },
        { "justification", justification (J::centred), { m + "(1): error: invalid element count for juce::Justification" } },
        { "justification=[left right]", justification (0),
          { m + "(1): error: invalid element count for juce::Justification", m + "(1): error: invalid value '[' for juce::Justification" } },
        { "visibility=hidden", visibility (tavrel::Layout::hidden), {} },
        { "visibility=collapsed", visibility (tavrel::Layout::collapsed), {} },
        { "visibility=hidden visibility=gone", visibility (tavrel::Layout::visible),
          { m + "(1): error: invalid value 'gone' for tavrel::Layout::Visibility" } },
        { "visibility", visibility (tavrel::Layout::visible), { m + "(1): error: invalid element count for tavrel::Layout::Visibility" } },
        { "arrange=horizontal", orientation (BasicArranger::horizontal), {} },
        { "arrange=horizontal arrange=vertical", orientation (BasicArranger::vertical), {} },
        { "arrange=horizontal arrange=diagonal", orientation (BasicArranger::horizontal),
          { m + "(1): error: invalid value 'diagonal' for 'arrange'" } },
        { "arrange", orientation (BasicArranger::vertical), { m + "(1): error: invalid element count for 'arrange'" } },
        { "childSpacerSize=8", spacers (8, 8, BasicArranger::inBetween), {} },
        { "childSpacerSize=[4 2]", spacers (4, 4, BasicArranger::inBetween), {} },
        { "childSpacerSize=0", spacers (0, 0, BasicArranger::none), {} },
        { "childSpacerPlacement=after childSpacerSize=[2 6]", spacers (2, 6, BasicArranger::after), {} },
        { "childSpacerPlacement=all", spacers (0, unlimited, BasicArranger::all), {} },
        { "childSpacerPlacement=beforeAndAfter", spacers (0, unlimited, BasicArranger::beforeAndAfter), {} },
        { "childSpacerPlacement=[before after]", spacers (0, unlimited, BasicArranger::beforeAndAfter),
          { m + "(1): error: invalid value '[' for 'childSpacerPlacement'", m + "(1): error: invalid value ']' for 'childSpacerPlacement'" } },
        { "childSpacerPlacement=all childSpacerPlacement", spacers (0, unlimited, BasicArranger::none),
          { m + "(1): error: invalid element count for 'childSpacerPlacement'" } },
    };

    for (const auto& c : cases)
    {
        // Applies the row as attributes of section A on a fresh root; the check runs on A and the
        // captured lines follow.
        const auto r = applyToFreshRoot ("A " + c.attributes);
        SCOPED_TRACE (c.attributes);
        c.check (r.at ("A"));
        EXPECT_EQ (r.lines, c.lines);
    }
}

TEST (LayoutAttributes, ArrangerSettingsNeedABasicArranger)
{
    Section s ("S");
    s.setArranger (nullptr);
    Token name = word ("arrange");
    name.line = 3;

    ScopedLayoutDiagnostics diagnostics;

    for (const auto* attribute : { "arrange", "childSpacerSize", "childSpacerPlacement" })
    {
        name.text = attribute;
        tavrel::Layout::getAttributes().at (attribute)->apply (s, name, values ("1"));
    }

    const std::string tail = "' is only supported if the Section has an arranger of type BasicArranger";
    EXPECT_EQ (diagnostics.take(), (std::vector<std::string> { m + "(3): warning: setting 'arrange" + tail,
                                                              m + "(3): warning: setting 'childSpacerSize" + tail,
                                                              m + "(3): warning: setting 'childSpacerPlacement" + tail }));
}

} // namespace
