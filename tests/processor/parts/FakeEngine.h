#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "plugin/processor/Prosil.h"

namespace brelt::test
{
/** What the fake engines report and how they answer. One script is in effect at a time; tests
    reset it in their fixture. */
struct FakeEngineScript
{
    // Answers
    int createResult = pROSiLIf::success;
    int resultStatus = pROSiLIf::success;
    bool throwOnResult = false;
    float tuning = 442.0f;
    std::function<void()> onProcess;        // called first by every process call, on its thread
    std::vector<std::pair<std::string, float>> template0 { { "A:min", 0.5f }, { "C:maj", 0.3f }, { "E:min", 0.1f }, { "G:maj", 0.1f } };
    std::vector<std::pair<std::string, float>> template1 { { "C:maj", 0.6f }, { "A:min", 0.2f }, { "F:maj", 0.1f }, { "G:maj", 0.1f } };

    // Observations
    int creates = 0;
    int destroys = 0;
    int resets = 0;
    int liveEngines = 0;
    long long framesProcessed = 0;
    int largestChunk = 0;
    std::vector<int> templatesQueried;
    float lastSampleRate = 0.0f;
    int lastNumChannels = 0;
    std::vector<float> lastChannelSums;     // sum of each channel of the last process call

    static FakeEngineScript& get();
    void clear()    { *this = FakeEngineScript(); }
};

/** An EngineFactory that makes fake engines following FakeEngineScript::get(). */
EngineFactory makeFakeEngineFactory();
} // namespace brelt::test
