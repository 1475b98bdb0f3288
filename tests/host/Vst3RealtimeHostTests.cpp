// The built BRELT.vst3's audio thread under a strict host: after the first blocks, the plug-in
// allocates only in the blocks where its analysis queries the engine (every four seconds of
// analysed audio, by design) and never waits for a lock that another thread holds, whatever the
// block sizes, parameters, notes, bypass and play head. The counting allocator and mutex of
// AudioThreadChecks see the plug-in's calls too: its library resolves them through this program.

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "tests/host/Vst3TestHost.h"
#include "instrumentation/AudioThreadChecks.h"

using namespace brelt::vst3;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int maxBlockSize = 512;
constexpr double queryIntervalSeconds = 4.0;

// JUCE 7.0.5's VST3 wrapper copies a channel map (a std::vector) of the input bus in every process
// call, in its own code before the plug-in's; the plug-in may add nothing to that.
constexpr long wrapperAllocationsPerCall = 1;

/** The blocks a host sends: sizes, notes, every parameter, play-head states, bypass. */
class HostileBlocks
{
public:
    HostileBlocks (PluginInstance& instanceToUse, unsigned seed)
        : instance (instanceToUse), changes (someParameters (instanceToUse)), random (seed)
    {
    }

    /** Runs one block; returns whether the plug-in analysed it (it was not bypassed). */
    bool run (AudioBlock& block, int numSamples)
    {
        for (int channel = 0; channel < block.getNumChannels(); ++channel)
            for (int i = 0; i < numSamples; ++i)
                block.getInput (channel)[i] = (float) (0.3 * std::sin (0.031 * (double) (frame + i) * (channel + 1)));

        frame += numSamples;
        events.clear();
        changes.clear();

        if (numSamples > 0 && random() % 4 == 0)
        {
            const auto pitch = (int16) (40 + random() % 50);
            events.addNoteOn ((int32) (random() % (unsigned) numSamples), 0, pitch, 0.8f);
            events.addNoteOff ((int32) (numSamples - 1), 0, pitch);
        }

        const auto bypassed = random() % 8 == 0;

        for (size_t p = 0; p < changes.size(); ++p)
            changes.queue (p).add (0, p == 0 ? (bypassed ? 1.0 : 0.0) : (double) (random() % 1000) / 999.0);

        context.state = random() % 2 == 0 ? Vst::ProcessContext::kPlaying | Vst::ProcessContext::kTempoValid
                                          | Vst::ProcessContext::kTimeSigValid
                                          : 0;
        context.sampleRate = sampleRate;
        context.tempo = 60.0 + (double) (random() % 120);
        context.timeSigNumerator = 3 + (int32) (random() % 2);
        context.timeSigDenominator = 4;
        context.projectTimeSamples = frame;

        EXPECT_TRUE (instance.process (block, numSamples, &events, &changes, random() % 3 == 0 ? nullptr : &context));
        return ! bypassed;
    }

private:
    /** The bypass first, then every hundredth parameter (MIDI controllers, to the plug-in). */
    static std::vector<Vst::ParamID> someParameters (PluginInstance& instance)
    {
        std::vector<Vst::ParamID> ids { instance.getBypassId() };

        for (size_t p = 0; p < instance.getParameterIds().size(); p += 100)
            if (instance.getParameterIds()[p] != instance.getBypassId())
                ids.push_back (instance.getParameterIds()[p]);

        return ids;
    }

    PluginInstance& instance;
    EventList events;
    ParameterChanges changes;
    Vst::ProcessContext context {};
    long long frame = 0;
    std::minstd_rand random;
};
} // namespace

TEST (Vst3Realtime, AfterTheFirstBlocksOnlyTheEngineQueriesAllocateAndNothingWaits)
{
    const ScopedConfigHome configHome;
    Vst3Module module (BRELT_VST3_BINARY);
    ASSERT_TRUE (module.isLoaded()) << module.error;

    PluginInstance instance (module);
    ASSERT_TRUE (instance.isValid()) << instance.getError();
    ASSERT_TRUE (instance.setLayout (Vst::SpeakerArr::kStereo));
    ASSERT_TRUE (instance.start (sampleRate, maxBlockSize));

    AudioBlock block (2, maxBlockSize);
    HostileBlocks blocks (instance, 9);
    std::minstd_rand random (10);

    // The analysis queries its engine in the first block that completes more than four seconds of
    // analysed audio since its last query (or since it was prepared).
    long long samplesSinceQuery = 0;
    const auto analyse = [&samplesSinceQuery] (int numSamples)
    {
        samplesSinceQuery += numSamples;

        if ((double) samplesSinceQuery / sampleRate <= queryIntervalSeconds)
            return false;

        samplesSinceQuery = 0;
        return true;
    };

    // The first blocks, the largest first, size what grows once.
    for (int index = 0; index < 20; ++index)
        if (blocks.run (block, maxBlockSize))
            analyse (maxBlockSize);

    int allocatingBlocks = 0, queryBlocks = 0;
    brelt::test::resetAudioThreadCounts();

    for (int index = 0; index < 1600; ++index)
    {
        const auto numSamples = (int) (random() % (maxBlockSize + 1));
        const auto allocationsBefore = brelt::test::getAllocationCount();
        bool analysed = false;

        {
            const brelt::test::ScopedAudioThreadChecks counting;
            analysed = blocks.run (block, numSamples);
        }

        const auto queried = analysed && analyse (numSamples);
        queryBlocks += queried ? 1 : 0;

        if (brelt::test::getAllocationCount() - allocationsBefore > wrapperAllocationsPerCall && ! queried)
            ++allocatingBlocks;
    }

    EXPECT_EQ (allocatingBlocks, 0);
    EXPECT_GT (queryBlocks, 0);
    EXPECT_EQ (brelt::test::getContendedLockCount(), 0);
}
