// Looking sections up by path: paths of 500 KB, which once recursed once per part, "*" searches
// that climb back with ".." into subtrees already searched, "*" searches among many sibling
// sections, which once kept a record of every search for the whole walk, and "*" followed by more
// parts over many sections, which the first of them satisfies. The first argument is the number of
// times the path's piece repeats. Misses are reported on std::cerr, which is discarded.

#include <iostream>
#include <sstream>
#include <string>

#include <benchmark/benchmark.h>

#include "ui_toolkit/layout/Section.h"

namespace
{
using tavrel::Layout::Section;

//  root
//   +- A
//   +- * +- * +- * +- X
//   +- Fan +- B0 ... B7, each +- A
struct Tree
{
    Tree()
    {
        root.addSection ("A");
        root.addSection ("*").addSection ("*").addSection ("*").addSection ("X");

        for (int i = 0; i < 8; ++i)
            fan.addSection ("B" + juce::String (i)).addSection ("A");
    }

    Section root { "root" };
    Section& fan = root.addSection ("Fan");
};

void measure (benchmark::State& state, Section& from, const std::string& path)
{
    const juce::String text (path);
    std::ostringstream discarded;
    auto* previous = std::cerr.rdbuf (discarded.rdbuf());

    for (auto _ : state)
    {
        benchmark::DoNotOptimize (from.findSection (text));
        discarded.str ({});
    }

    std::cerr.rdbuf (previous);
    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) path.size());
}

std::string repeat (const char* piece, int64_t times)
{
    std::string path;

    while (--times >= 0)
        path += piece;

    return path;
}

void find (benchmark::State& state, const char* piece, const char* end, bool fromFan)
{
    Tree tree;
    measure (state, fromFan ? tree.fan : tree.root, repeat (piece, state.range (0)) + end);
}

//  root +- s0 ... s(n-2), z    with n, the second argument, sibling sections
void findAmongSiblings (benchmark::State& state, const char* piece)
{
    Section root ("root");

    for (int i = 0; i < state.range (1) - 1; ++i)
        root.addSection ("s" + juce::String (i));

    root.addSection ("z");
    measure (state, root, repeat (piece, state.range (0)));
}

//  root +- s0 ... s(n-1)    with n, the second argument, sections that each hold what `fill` adds
// A "*" followed by more parts finds its way through the first of them, and the search must end
// there rather than take every part over all of them.
void findInTheFirstOfMany (benchmark::State& state, const char* start, const char* piece, void (*fill) (Section&))
{
    Section root ("root");

    for (int i = 0; i < state.range (1); ++i)
        fill (root.appendSection ("s" + juce::String (i)));

    measure (state, root, start + repeat (piece, state.range (0)));
}

void panel (Section& s)
{
    s.appendSection ("Header").appendSection ("Title");
    s.appendSection ("Body");
}

void holdK (Section& s)
{
    s.appendSection ("k");
}
} // namespace

BENCHMARK_CAPTURE (find, upAndDown, "A/../", "A", false)->Arg (1000)->Arg (100000)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (find, starChain, "*/", "", false)->Arg (1000)->Arg (250000)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (find, starsClimbingBackMiss, "*/A/../../", "Nope", true)->Arg (1000)->Arg (50000)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (find, starsInEachBranch, "*/A/../", "Nope", true)->Arg (1000)->Arg (70000)->Unit (benchmark::kMillisecond);

// 500 KB and 5 MB of "*/z/../": each "*" tries every sibling before z, then climbs back to the root.
BENCHMARK_CAPTURE (findAmongSiblings, starsAmongSiblings, "*/z/../")
    ->ArgNames ({ "repeats", "siblings" })
    ->Args ({ 71429, 100 })
    ->Args ({ 71429, 1000 })
    ->Args ({ 714286, 100 })
    ->Unit (benchmark::kMillisecond);
// 500 KB of the same steps without "*".
BENCHMARK_CAPTURE (findAmongSiblings, stepsAmongSiblings, "z/../")
    ->ArgNames ({ "repeats", "siblings" })
    ->Args ({ 100000, 100 })
    ->Unit (benchmark::kMillisecond);
// "*/Header/Title" over 1,000 sections, each holding "Header/Title" and "Body".
BENCHMARK_CAPTURE (findInTheFirstOfMany, panels, "*/Header/Title", "", panel)
    ->ArgNames ({ "repeats", "sections" })
    ->Args ({ 0, 1000 })
    ->Unit (benchmark::kMicrosecond);
// "*/k" and 1,000 times "/../k" over 100,000 sections, each holding "k".
BENCHMARK_CAPTURE (findInTheFirstOfMany, climbingBack, "*/k", "/../k", holdK)
    ->ArgNames ({ "repeats", "sections" })
    ->Args ({ 1000, 100000 })
    ->Unit (benchmark::kMillisecond);
