// Applying layout markup to a fresh root and laying the tree out, for everyday markup and for
// hostile shapes of the same size. The argument is the markup size in KiB, except for the
// distribution shapes (see there). Diagnostics are discarded, since the hostile shapes give many.

#include <iostream>
#include <sstream>
#include <string>

#include <benchmark/benchmark.h>

#include "ui_toolkit/layout/Markup.h"

namespace
{
using tavrel::Layout::Constants;

// Repeats a piece until the text reaches the size.
std::string repeated (const std::string& piece, size_t bytes)
{
    std::string text;
    text.reserve (bytes + piece.size());

    while (text.size() < bytes)
        text += piece;

    return text;
}

struct Shape
{
    std::string markup;
    Constants constants;
};

Shape everyday (size_t bytes)
{
    return { repeated ("Row arrange=horizontal margin=[2 4] childSpacerSize=4 {\n"
                       "    Label width=<gap * 10> justification=centredLeft,\n"
                       "    Value size=big visibility=hidden, Button size=[16 16] justification=centred\n"
                       "},\n", bytes),
             { { "gap", "4" }, { "big", "[20 30]" } } };
}

Shape nestedParentheses (size_t bytes)
{
    const auto depth = bytes / 2;
    return { "A width=<" + std::string (depth, '(') + "1" + std::string (depth, ')') + ">", {} };
}

Shape longSum (size_t bytes)
{
    return { "A width=<1" + repeated ("+1", bytes) + ">", {} };
}

Shape nestedSections (size_t bytes)
{
    const auto depth = bytes / 3;
    return { repeated ("A {", depth * 3) + std::string (depth, '}'), {} };
}

// "{ X }" after a closed brace descends into the last section again without deepening the braces.
Shape descendingBraces (size_t bytes)
{
    return { "A { B }" + repeated (" { C }", bytes), {} };
}

Shape flatList (size_t bytes)
{
    return { repeated ("A, ", bytes), {} };
}

// Children whose minimum sizes add up far beyond an int.
Shape largestMinima (size_t bytes)
{
    return { repeated ("A minHeight=999999, ", bytes), {} };
}

// Distribution: a parent fixed at the largest height shares nearly a million pixels among many
// children that cannot take any and one that takes them all. The argument of these shapes is the
// number of children that cannot.
std::string times (const std::string& piece, size_t count)
{
    return repeated (piece, count * piece.size());
}

Shape zeroHeightChildren (size_t n) { return { "P height=999999 { " + times ("B height=0, ", n) + "C }", {} }; }
Shape fixedChildren (size_t n)      { return { "P height=999999 { " + times ("B height=5, ", n) + "C }", {} }; }
Shape collapsedChildren (size_t n)  { return { "P height=999999 { " + times ("B visibility=collapsed, ", n) + "C }", {} }; }

// Spacers of size 0 before, between and after the children.
Shape zeroSpacers (size_t n)
{
    return { "P height=999999 childSpacerSize=0 childSpacerPlacement=all { " + times ("B height=0, ", n) + "C }", {} };
}

// A margin of -999999 gives each level's content area two million pixels more than its cell,
// which the level's free child takes. The argument is the number of levels (36: 828 bytes).
Shape negativeMargins (size_t levels)
{
    return { times ("L margin=-999999 { X, ", levels) + std::string (levels, '}'), {} };
}

// c0 names c1 twice, c1 names c2 twice, ...: 2^31 tokens from one word.
Constants doublingWords()
{
    Constants c;

    for (int i = 0; i < 31; ++i)
        c["c" + std::to_string (i)] = "[c" + std::to_string (i + 1) + " c" + std::to_string (i + 1) + "]";

    c["c31"] = "1";
    return c;
}

Constants doublingExpressions()
{
    Constants c;

    for (int i = 0; i < 31; ++i)
        c["x" + std::to_string (i)] = "x" + std::to_string (i + 1) + " + x" + std::to_string (i + 1);

    c["x31"] = "1";
    return c;
}

Shape doublingConstant (size_t)          { return { "A size=c0", doublingWords() }; }
Shape repeatedDoublingConstant (size_t b) { return { repeated ("A size=c0, ", b), doublingWords() }; }
Shape repeatedDoublingExpression (size_t b) { return { repeated ("A width=<x0>, ", b), doublingExpressions() }; }

// A root with bounds lays the new sections out as well.
void apply (benchmark::State& state, const Shape& shape, juce::Rectangle<int> rootBounds)
{
    std::ostringstream discarded;
    auto* previous = std::cerr.rdbuf (discarded.rdbuf());

    for (auto _ : state)
    {
        tavrel::Layout::Section root ("root");
        root.setBounds (rootBounds);
        tavrel::Layout::applyMarkup (root, shape.markup, shape.constants);
        root.setBounds ({ 0, 0, 800, 600 });
        benchmark::DoNotOptimize (root.getChildren().size());
        discarded.str ({});
    }

    std::cerr.rdbuf (previous);
    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) shape.markup.size());
}

void applyShape (benchmark::State& state, Shape (*make) (size_t))
{
    apply (state, make ((size_t) state.range (0) * 1024), {});
}

void applyShapeToRootWithBounds (benchmark::State& state, Shape (*make) (size_t))
{
    apply (state, make ((size_t) state.range (0) * 1024), { 0, 0, 800, 600 });
}

// The argument of the distribution shapes is a count, not a size.
void applyDistribution (benchmark::State& state, Shape (*make) (size_t))
{
    apply (state, make ((size_t) state.range (0)), {});
}

constexpr int oneMiB = 1024;
} // namespace

BENCHMARK_CAPTURE (applyShape, everyday, everyday)->Arg (16)->Arg (64)->Arg (oneMiB)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (applyShape, nestedParentheses, nestedParentheses)->Arg (16)->Arg (64)->Arg (oneMiB)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (applyShape, longSum, longSum)->Arg (16)->Arg (64)->Arg (oneMiB)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (applyShape, nestedSections, nestedSections)->Arg (16)->Arg (64)->Arg (oneMiB)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (applyShape, descendingBraces, descendingBraces)->Arg (16)->Arg (64)->Arg (oneMiB)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (applyShape, flatList, flatList)->Arg (16)->Arg (64)->Arg (oneMiB)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (applyShape, largestMinima, largestMinima)->Arg (16)->Arg (64)->Arg (oneMiB)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (applyShapeToRootWithBounds, everyday, everyday)->Arg (16)->Arg (64)->Arg (oneMiB)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (applyShapeToRootWithBounds, flatList, flatList)->Arg (16)->Arg (64)->Arg (oneMiB)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (applyShape, doublingConstant, doublingConstant)->Arg (1)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (applyShape, repeatedDoublingConstant, repeatedDoublingConstant)->Arg (16)->Arg (64)->Arg (oneMiB)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (applyShape, repeatedDoublingExpression, repeatedDoublingExpression)->Arg (16)->Arg (64)->Arg (oneMiB)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (applyDistribution, zeroHeightChildren, zeroHeightChildren)->Arg (1024)->Arg (10000)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (applyDistribution, fixedChildren, fixedChildren)->Arg (3000)->Arg (10000)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (applyDistribution, collapsedChildren, collapsedChildren)->Arg (3000)->Arg (10000)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (applyDistribution, zeroSpacers, zeroSpacers)->Arg (3000)->Arg (10000)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (applyDistribution, negativeMargins, negativeMargins)->Arg (36)->Unit (benchmark::kMillisecond);
