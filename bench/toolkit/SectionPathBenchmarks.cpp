// Looking sections up by path: paths of 500 KB, which once recursed once per part, and "*" searches
// that climb back with ".." into subtrees already searched. The argument is the number of times the
// path's piece repeats. Misses are reported on std::cerr, which is discarded.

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

void find (benchmark::State& state, const char* piece, const char* end, bool fromFan)
{
    std::string path;

    for (auto i = state.range (0); --i >= 0;)
        path += piece;

    path += end;
    const juce::String text (path);
    Tree tree;
    auto& from = fromFan ? tree.fan : tree.root;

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
} // namespace

BENCHMARK_CAPTURE (find, upAndDown, "A/../", "A", false)->Arg (1000)->Arg (100000)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (find, starChain, "*/", "", false)->Arg (1000)->Arg (250000)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (find, starsClimbingBackMiss, "*/A/../../", "Nope", true)->Arg (1000)->Arg (50000)->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (find, starsInEachBranch, "*/A/../", "Nope", true)->Arg (1000)->Arg (70000)->Unit (benchmark::kMillisecond);
