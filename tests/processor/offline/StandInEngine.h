#pragma once

#include <atomic>

#include <juce_core/juce_core.h>

#include "plugin/processor/Prosil.h"

namespace brelt::test
{
/** What the stand-in engines saw, and how they behave. One log is in effect at a time; tests clear
    it before each job. Written by the analysis thread; any thread may read it meanwhile. */
struct EngineLog
{
    std::atomic<int> creates { 0 };
    std::atomic<int> numChannels { 0 };
    std::atomic<float> sampleRate { 0.0f };
    std::atomic<juce::int64> framesProcessed { 0 };
    std::atomic<int> queries { 0 };             // getResult calls, both templates
    std::atomic<int> templatesQueried { 0 };    // template indexes in call order, as decimal digits
    std::atomic<bool> slow { false };           // sleep a millisecond in every process call
    std::atomic<bool> held { false };           // every process call waits while this is set

    static EngineLog& get();
    void clear();
};

/** An EngineFactory of stand-in engines that log to EngineLog::get() and answer query n (counting
    both templates) with tuning 440 + n and C major best. */
EngineFactory standInFactory();
} // namespace brelt::test
