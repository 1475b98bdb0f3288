#include "tests/processor/parts/FakeEngine.h"

#include <memory>
#include <new>

namespace brelt::test
{
namespace
{
    // Matches flat spellings only. Any other name, such as "C#", falls through to 11, the index of
    // "B"; "Eb" gives 3.
    int tonicIndex (const std::string& name)
    {
        static const char* const names[] = { "C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab", "A", "Bb", "B" };

        for (int i = 0; i < 12; ++i)
            if (name == names[i])
                return i;

        return 11;
    }

    class FakeEngine final : public pROSiLIf
    {
    public:
        FakeEngine (float sampleRate, int channels) : numChannels (channels)
        {
            auto& script = FakeEngineScript::get();
            script.lastSampleRate = sampleRate;
            script.lastNumChannels = channels;
            ++script.liveEngines;
        }

        ~FakeEngine() override    { --FakeEngineScript::get().liveEngines; }

        int getMaximumNumberOfInputFrames() override    { return 16384; }

        // Counts outside 0 to 16384 are rejected before the script is touched. The hook runs
        // first, then totals are updated. lastChannelSums is rebuilt on each call, so it reflects
        // only the last block.
        int process (float** channels, int numFrames) override
        {
            if (numFrames < 0 || numFrames > 16384)
                return invalidArgument;

            auto& script = FakeEngineScript::get();

            if (script.onProcess)
                script.onProcess();

            script.framesProcessed += numFrames;
            script.largestChunk = std::max (script.largestChunk, numFrames);
            script.lastChannelSums.assign ((size_t) numChannels, 0.0f);

            for (int c = 0; c < numChannels; ++c)
                for (int i = 0; i < numFrames; ++i)
                    script.lastChannelSums[(size_t) c] += channels[c][i];

            return success;
        }

        // Every query is logged, including ones that then throw or fail. The status is written
        // only when a pointer is given. On a failure status the result is returned unchanged.
        // Template 1 selects template1, and any other index selects template0.
        pROSiLResultIf& getResult (pROSiLResultIf& result, int templateIndex, int* status) override
        {
            auto& script = FakeEngineScript::get();
            script.templatesQueried.push_back (templateIndex);

            if (script.throwOnResult)
                throw std::bad_alloc();

            if (status != nullptr)
                *status = script.resultStatus;

            if (script.resultStatus != success)
                return result;

            auto* keyResult = new KeyResult();
            keyResult->tuningFrequency = script.tuning;

            for (const auto& [text, score] : templateIndex == 1 ? script.template1 : script.template0)
            {
                const auto colon = text.find (':');
                // "A:min" gives a KeyId of (9, 1); a quality other than "min" gives 0.
                auto key = std::make_unique<KeyId> (tonicIndex (text.substr (0, colon)), text.substr (colon + 1) == "min" ? 1 : 0);
                keyResult->keys.push_back (std::make_unique<KeyCandidate> (std::move (key), score));
            }

            result.setResult (keyResult);
            return result;
        }

        void reset() override    { ++FakeEngineScript::get().resets; }

    private:
        int numChannels;
    };

    // Every attempt is counted, including refused ones. On refusal the instance pointer is left as
    // the caller passed it.
    int createFake (pROSiLIf*& instance, float sampleRate, int numChannels)
    {
        auto& script = FakeEngineScript::get();
        ++script.creates;

        if (script.createResult != pROSiLIf::success)
            return script.createResult;

        instance = new FakeEngine (sampleRate, numChannels);
        return pROSiLIf::success;
    }

    // Only non-null instances are counted. Nulling the pointer means a second destroy of the same
    // handle adds nothing.
    void destroyFake (pROSiLIf*& instance)
    {
        if (instance != nullptr)
            ++FakeEngineScript::get().destroys;

        delete instance;
        instance = nullptr;
    }
} // namespace

// A function-local static, so all engines and tests in the process share one script until clear()
// resets it.
FakeEngineScript& FakeEngineScript::get()
{
    static FakeEngineScript script;
    return script;
}

EngineFactory makeFakeEngineFactory()
{
    EngineFactory factory;
    factory.create = &createFake;
    factory.destroy = &destroyFake;
    return factory;
}
} // namespace brelt::test
