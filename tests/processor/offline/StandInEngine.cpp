/*
 * Provides a test engine factory whose engines do no analysis and record every call in one
 * process-wide EngineLog, where a test can also make process calls slow or stall them. The
 * factory's create and destroy functions set up and delete the engines, which update the log's
 * counters and answer queries with fixed key lists.
 */
#include "tests/processor/offline/StandInEngine.h"

#include <chrono>
#include <memory>
#include <thread>

namespace brelt::test
{
namespace
{
class StandInEngine final : public pROSiLIf
{
public:
    int getMaximumNumberOfInputFrames() override    { return 16384; }

    int process (float**, int numFrames) override
    {
        auto& log = EngineLog::get();
        log.framesProcessed += numFrames;

        // Spins on the atomic flag, so another thread clearing held lets this call return.
        if (log.slow)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));

        while (log.held)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));

        return success;
    }

    pROSiLResultIf& getResult (pROSiLResultIf& result, int templateIndex, int* status) override
    {
        auto& log = EngineLog::get();
        // The tuning grows by one per query across both templates: the first query reports 440,
        // the second 441.
        const auto callIndex = log.queries++;
        // Template 1 then template 0 gives 1, then 1 × 10 + 0 = 10.
        log.templatesQueried = log.templatesQueried * 10 + templateIndex;

        auto* keys = new KeyResult();
        keys->tuningFrequency = 440.0f + (float) callIndex;
        keys->keys.push_back (std::make_unique<KeyCandidate> (std::make_unique<KeyId> (0, 0), 0.6f));
        keys->keys.push_back (std::make_unique<KeyCandidate> (std::make_unique<KeyId> (9, 1), 0.3f));
        // The first candidate, scored 0.6, ranks ahead of the one scored 0.3.
        result.setResult (keys);

        if (status != nullptr)
            *status = success;

        return result;
    }

    void reset() override {}
};

int createStandIn (pROSiLIf*& instance, float sampleRate, int numChannels)
{
    auto& log = EngineLog::get();
    ++log.creates;
    log.sampleRate = sampleRate;
    log.numChannels = numChannels;
    // Creation always reports success; its arguments are only recorded.
    instance = new StandInEngine();
    return pROSiLIf::success;
}

void destroyStandIn (pROSiLIf*& instance)
{
    delete instance;
    // Nulling through the reference leaves the caller no dangling pointer.
    instance = nullptr;
}
} // namespace

EngineLog& EngineLog::get()
{
    // A function-local static, so all engines and tests share one log, initialised on first use.
    static EngineLog log;
    return log;
}

void EngineLog::clear()
{
    creates = 0;
    numChannels = 0;
    sampleRate = 0.0f;
    framesProcessed = 0;
    queries = 0;
    templatesQueried = 0;
    slow = false;
    held = false;
}

EngineFactory standInFactory()
{
    EngineFactory factory;
    factory.create = &createStandIn;
    factory.destroy = &destroyStandIn;
    return factory;
}
} // namespace brelt::test
