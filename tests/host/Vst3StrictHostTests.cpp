// The built BRELT.vst3 under a host as strict as a plug-in validator: block sizes that change
// every block, rate changes and restarts, play heads in every state, every parameter changed every
// block with values in and out of range, damaged states, and inputs no musician would send. The
// plug-in must pass its input through bit for bit where no preview sounds, keep its output finite,
// never report a failed assertion, and never crash.

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/host/Vst3HostFixture.h"

using namespace brelt::vst3;

namespace
{
struct Layout
{
    Vst::SpeakerArrangement arrangement;
    int numChannels;
    const char* name;
};

const Layout layouts[] { { Vst::SpeakerArr::kStereo, 2, "stereo" }, { Vst::SpeakerArr::kMono, 1, "mono" } };

constexpr double sampleRates[] { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 };

/** One preview voice stays within 0.15 x (pi / 2) / 1.57 of the input; four may sound at once. */
constexpr float maxPreviewLevel = 4.0f * 0.1501f;

/** A chord of drifting sines with a little noise: music enough for the analysis to work on. */
class TestSignal
{
public:
    explicit TestSignal (double sampleRateToUse, unsigned seed = 1)
        : sampleRate (sampleRateToUse), random (seed) {}

    void fill (AudioBlock& block, int numSamples)
    {
        std::uniform_real_distribution<float> noise (-0.01f, 0.01f);

        for (int i = 0; i < numSamples; ++i, ++frame)
        {
            const auto t = (double) frame / sampleRate;
            double value = 0.0;

            for (const auto frequency : { 261.63, 329.63, 392.0, 130.81 })
                value += std::sin (2.0 * 3.141592653589793 * frequency * (1.0 + 0.001 * std::sin (t)) * t);

            for (int channel = 0; channel < block.getNumChannels(); ++channel)
                block.getInput (channel)[i] = (float) (0.08 * value) + noise (random) * (float) (channel + 1);
        }
    }

private:
    double sampleRate;
    long long frame = 0;
    std::minstd_rand random;
};

/** The plug-in's library, and instances of it. */
class StrictHostBase : public Vst3HostFixture
{
protected:
    /** A plug-in with the layout, not yet started. */
    static std::unique_ptr<PluginInstance> makeInstance (const Layout& layout)
    {
        auto instance = std::make_unique<PluginInstance> (*module);
        EXPECT_TRUE (instance->isValid()) << instance->getError();
        EXPECT_TRUE (instance->isValid() && instance->setLayout (layout.arrangement));
        return instance;
    }
};

class Vst3StrictHost : public StrictHostBase,
                       public ::testing::WithParamInterface<Layout>
{
protected:
    std::unique_ptr<PluginInstance> makeInstance()  { return StrictHostBase::makeInstance (GetParam()); }
    int numChannels() const                         { return GetParam().numChannels; }
};

using Vst3ManyInstances = StrictHostBase;

/** Processes blocks of the signal and checks that each passes bit for bit; returns the number of
    blocks that did not. */
int processPassingThrough (PluginInstance& instance, AudioBlock& block, TestSignal& signal,
                           const std::vector<int>& blockSizes)
{
    int failures = 0;

    for (const auto numSamples : blockSizes)
    {
        signal.fill (block, numSamples);
        block.poisonOutput();

        if (! instance.process (block, numSamples) || ! block.outputEqualsInput (numSamples))
            ++failures;
    }

    return failures;
}

std::vector<int> randomBlockSizes (std::minstd_rand& random, int maxSize, long long totalSamples)
{
    std::vector<int> sizes;

    for (long long done = 0; done < totalSamples;)
    {
        // Empty blocks and full ones more often than chance would give them.
        const auto pick = (int) (random() % 10);
        const auto size = pick == 0 ? 0 : pick == 1 ? maxSize : (int) (random() % (unsigned) (maxSize + 1));
        sizes.push_back (size);
        done += size;
    }

    return sizes;
}

// The record that JUCE's VST3 wrapper appends to a state when it keeps a bypass of its own.
constexpr char wrapperRecordIdentifier[] = "JUCEPrivateData";
constexpr size_t wrapperIdentifierSize = sizeof (wrapperRecordIdentifier) - 1;

/** The bytes of a state with the wrapper's record at its end: what comes first, eight zero bytes,
    the record, its size as 64 bits little-endian (which need not be the record's) and the
    identifier. */
std::vector<char> withWrapperRecord (const std::vector<char>& front, const std::vector<char>& record, uint64_t size)
{
    auto bytes = front;
    bytes.insert (bytes.end(), 8, '\0');
    bytes.insert (bytes.end(), record.begin(), record.end());

    for (int i = 0; i < 8; ++i)
        bytes.push_back ((char) (size >> (8 * i)));

    bytes.insert (bytes.end(), wrapperRecordIdentifier, wrapperRecordIdentifier + wrapperIdentifierSize);
    return bytes;
}

/** A state as the plug-in's build before this one saved it: no bytes of the plug-in's own, then
    the wrapper's record, a juce::ValueTree "JUCEPrivateData" holding the one property "Bypass". */
std::vector<char> olderState (bool bypassed)
{
    std::vector<char> tree;
    const auto addText = [&tree] (const char* text) { tree.insert (tree.end(), text, text + std::strlen (text) + 1); };

    addText (wrapperRecordIdentifier);
    tree.insert (tree.end(), { 1, 1 });                 // one property
    addText ("Bypass");
    tree.insert (tree.end(), { 1, 1 });                 // a value of one byte:
    tree.push_back (bypassed ? 1 : 2);                  // true or false
    tree.push_back (0);                                 // no children

    return withWrapperRecord ({}, tree, tree.size());
}

/** The size field of a state that ends in the wrapper's record, replaced. */
std::vector<char> withRecordSize (std::vector<char> bytes, uint64_t size)
{
    const auto offset = bytes.size() - wrapperIdentifierSize - 8;

    for (size_t i = 0; i < 8; ++i)
        bytes[offset + i] = (char) (size >> (8 * i));

    return bytes;
}

uint64_t recordSize (const std::vector<char>& bytes)
{
    const auto offset = bytes.size() - wrapperIdentifierSize - 8;
    uint64_t size = 0;

    for (size_t i = 0; i < 8; ++i)
        size |= (uint64_t) (unsigned char) bytes[offset + i] << (8 * i);

    return size;
}

std::string toString (const Vst::TChar* text)
{
    std::string result;
    for (; *text != 0; ++text)
        result += (char) *text;
    return result;
}
} // namespace

//==============================================================================
TEST_P (Vst3StrictHost, BlocksOfEverySizeUpToTheMaximumPassBitExact)
{
    auto instance = makeInstance();
    ASSERT_TRUE (instance->start (48000.0, 512));

    AudioBlock block (numChannels(), 512);
    TestSignal signal (48000.0);
    std::minstd_rand random (1);

    // Ten seconds: the analysis queries its engine twice meanwhile.
    EXPECT_EQ (processPassingThrough (*instance, block, signal, randomBlockSizes (random, 512, 480000)), 0);
}

TEST_P (Vst3StrictHost, RateChangesAndRestartsWhileAnalysingPassFromTheFirstBlock)
{
    auto instance = makeInstance();
    std::minstd_rand random (2);
    std::vector<double> rates (std::begin (sampleRates), std::end (sampleRates));
    std::shuffle (rates.begin(), rates.end(), random);

    for (const auto rate : rates)
    {
        SCOPED_TRACE (std::to_string (rate) + " Hz");
        const int maxSizes[] { 32, 256, 1024, 4096 };
        const auto maxSize = maxSizes[random() % 4];

        // Deactivated and set up again, as hosts do for a new rate.
        instance->stop();
        ASSERT_TRUE (instance->start (rate, maxSize));

        AudioBlock block (numChannels(), maxSize);
        TestSignal signal (rate, (unsigned) rate);

        // A little over four seconds at each rate: the analysis queries the new engine once.
        EXPECT_EQ (processPassingThrough (*instance, block, signal, { maxSize }), 0) << "first block";
        EXPECT_EQ (processPassingThrough (*instance, block, signal, randomBlockSizes (random, maxSize, (long long) (4.2 * rate))), 0);
    }
}

TEST_P (Vst3StrictHost, AHundredStartsAndStopsPassFromTheFirstBlock)
{
    auto instance = makeInstance();
    std::minstd_rand random (3);
    int failures = 0;

    int maxSize = 0;

    for (int cycle = 0; cycle < 100; ++cycle)
    {
        const auto rate = sampleRates[random() % std::size (sampleRates)];

        if (cycle % 3 == 2)
        {
            // Processing paused and resumed without a deactivation: the wrapper resets the plug-in.
            instance->getProcessor().setProcessing (false);
            instance->getProcessor().setProcessing (true);
        }
        else
        {
            maxSize = 16 << (random() % 8);
            instance->stop();
            ASSERT_TRUE (instance->start (rate, maxSize));
        }

        AudioBlock block (numChannels(), maxSize);
        TestSignal signal (rate, (unsigned) cycle);
        failures += processPassingThrough (*instance, block, signal, { maxSize, (int) (random() % (unsigned) (maxSize + 1)), 0, maxSize });
    }

    EXPECT_EQ (failures, 0);
}

TEST_P (Vst3StrictHost, PlayHeadStoppedPlayingJumpingAbsentOrNonsensePassesBitExact)
{
    auto instance = makeInstance();
    ASSERT_TRUE (instance->start (44100.0, 512));

    AudioBlock block (numChannels(), 512);
    TestSignal signal (44100.0);
    std::minstd_rand random (4);
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto infinity = std::numeric_limits<double>::infinity();

    Vst::ProcessContext context {};
    context.sampleRate = 44100.0;
    long long position = 0;
    int failures = 0;

    for (int index = 0; index < 1200; ++index)
    {
        const auto numSamples = (int) (random() % 513);
        signal.fill (block, numSamples);
        block.poisonOutput();

        constexpr auto musicalFlags = Vst::ProcessContext::kTempoValid | Vst::ProcessContext::kTimeSigValid
                                    | Vst::ProcessContext::kProjectTimeMusicValid | Vst::ProcessContext::kBarPositionValid;
        Vst::ProcessContext* given = &context;

        switch ((index / 50) % 6)
        {
            case 0: // absent
                given = nullptr;
                break;

            case 1: // stopped, tempo and metre known
                context.state = musicalFlags;
                context.tempo = 96.0;
                context.timeSigNumerator = 3;
                context.timeSigDenominator = 4;
                break;

            case 2: // playing, the position advancing
                context.state = musicalFlags | Vst::ProcessContext::kPlaying;
                context.tempo = 90.0 + (index % 7);
                context.timeSigNumerator = 4;
                context.timeSigDenominator = 4;
                position += numSamples;
                break;

            case 3: // playing and jumping: loops, locates, negative positions
                context.state = musicalFlags | Vst::ProcessContext::kPlaying | Vst::ProcessContext::kCycleActive
                              | Vst::ProcessContext::kCycleValid;
                position = (long long) (random() % 10000000) - 5000000;
                context.cycleStartMusic = 8.0;
                context.cycleEndMusic = 4.0;
                break;

            case 4: // nonsense the host claims is valid
            {
                const double tempos[] { 0.0, -120.0, nan, infinity, 1.0e9, 0.4, -0.4 };
                const int32 numerators[] { 0, -3, 1000000, 7 };
                const int32 denominators[] { 0, -4, 3, 1 << 30 };
                context.state = musicalFlags | Vst::ProcessContext::kPlaying;
                context.tempo = tempos[random() % std::size (tempos)];
                context.timeSigNumerator = numerators[random() % std::size (numerators)];
                context.timeSigDenominator = denominators[random() % std::size (denominators)];
                position += numSamples;
                context.projectTimeMusic = (random() % 2 == 0) ? nan : -1.0e12;
                break;
            }

            default: // nothing flagged valid
                context.state = 0;
                break;
        }

        context.projectTimeSamples = position;
        context.continousTimeSamples = position;

        if ((index / 50) % 6 != 4)
            context.projectTimeMusic = (double) position / 44100.0 * context.tempo / 60.0;

        if (! instance->process (block, numSamples, nullptr, nullptr, given) || ! block.outputEqualsInput (numSamples))
            ++failures;
    }

    EXPECT_EQ (failures, 0);
}

TEST_P (Vst3StrictHost, EveryParameterChangedEveryBlockInAndOutOfRangeLeavesTheAudioUnchanged)
{
    auto instance = makeInstance();
    ASSERT_TRUE (instance->start (48000.0, 256));
    ASSERT_FALSE (instance->getParameterIds().empty());
    ASSERT_NE (instance->getBypassId(), Vst::kNoParamId);

    AudioBlock block (numChannels(), 256);
    TestSignal signal (48000.0);
    ParameterChanges changes (instance->getParameterIds());
    std::minstd_rand random (5);
    std::uniform_real_distribution<double> unit (0.0, 1.0);
    const double outOfRange[] { -1.0, 2.0, 1.0e9, -1.0e-300, std::numeric_limits<double>::quiet_NaN(),
                                std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity() };
    int failures = 0;

    for (int index = 0; index < 50; ++index)
    {
        const auto numSamples = (int) (random() % 257);
        signal.fill (block, numSamples);
        block.poisonOutput();
        changes.clear();

        // A point a block for every parameter, three for every tenth, the bypass among them. (The
        // wrapper turns the 2080 MIDI-controller parameters into controller messages.)
        for (size_t p = 0; p < changes.size(); ++p)
        {
            const auto numPoints = p % 10 == 0 ? 3 : 1;

            for (int point = 0; point < numPoints; ++point)
            {
                const auto offset = numSamples == 0 ? 0 : (int32) ((point * numSamples) / numPoints);
                const auto value = random() % 4 == 0 ? outOfRange[random() % std::size (outOfRange)] : unit (random);
                changes.queue (p).add (offset, value);
            }
        }

        if (! instance->process (block, numSamples, nullptr, &changes) || ! block.outputEqualsInput (numSamples))
            ++failures;
    }

    EXPECT_EQ (failures, 0);
}

TEST_P (Vst3StrictHost, StatesRoundTripAndEmptyOrDamagedStatesAreRefusedHarmlessly)
{
    auto instance = makeInstance();
    ASSERT_TRUE (instance->start (48000.0, 256));
    AudioBlock block (numChannels(), 256);
    TestSignal signal (48000.0);

    const auto componentState = instance->getComponentState();
    const auto controllerState = instance->getControllerState();
    ASSERT_FALSE (componentState.empty());

    instance->setComponentState (componentState);
    instance->setControllerState (controllerState);
    EXPECT_EQ (instance->getComponentState(), componentState);
    EXPECT_EQ (instance->getControllerState(), controllerState);

    // Nothing, noise of every length, the real state cut short. (The plug-in's state is its bypass,
    // followed by the wrapper's record, which is empty.)
    std::vector<std::vector<char>> damaged { {} };
    std::minstd_rand random (6);

    for (int i = 0; i < 40; ++i)
    {
        std::vector<char> noise ((size_t) (1 + random() % 5000));
        std::generate (noise.begin(), noise.end(), [&random] { return (char) random(); });
        damaged.push_back (noise);
    }

    for (size_t length = 0; length < componentState.size(); length += 1 + length / 3)
        damaged.emplace_back (componentState.begin(), componentState.begin() + (std::ptrdiff_t) length);


    int failures = 0;

    for (const auto& bytes : damaged)
    {
        instance->setComponentState (bytes);
        instance->setControllerState (bytes);
        failures += processPassingThrough (*instance, block, signal, { 256, 17 });
    }

    EXPECT_EQ (failures, 0);

    // A good state restores the plug-in as it was.
    instance->setComponentState (componentState);
    EXPECT_EQ (instance->getComponentState(), componentState);
}

TEST_P (Vst3StrictHost, StatesEndingInTheWrappersRecordWithAnySizeLoadHarmlessly)
{
    // JUCE's wrapper takes the size in front of its record on trust. Sizes that do not match the
    // record once made it read far outside the state, or before its start.
    auto instance = makeInstance();
    ASSERT_TRUE (instance->start (48000.0, 256));
    AudioBlock block (numChannels(), 256);
    TestSignal signal (48000.0);

    const auto current = instance->getComponentState();
    ASSERT_GE (current.size(), wrapperIdentifierSize + 8);
    ASSERT_EQ (std::string (current.end() - (std::ptrdiff_t) wrapperIdentifierSize, current.end()), wrapperRecordIdentifier);

    std::vector<std::vector<char>> states;

    for (const auto& source : { current, olderState (false), olderState (true) })
    {
        const auto size = recordSize (source);

        for (int bit = 0; bit < 64; ++bit)
            states.push_back (withRecordSize (source, size ^ ((uint64_t) 1 << bit)));

        for (const auto lie : { (uint64_t) 1 << 20, ((uint64_t) 1 << 63) - 1, ~(uint64_t) 0,
                                (uint64_t) source.size(), (uint64_t) source.size() - wrapperIdentifierSize - 8 })
            states.push_back (withRecordSize (source, lie));

        for (size_t cut = 1; cut < source.size(); cut += 1 + cut / 4)
            states.emplace_back (source.begin() + (std::ptrdiff_t) cut, source.end());
    }

    // The size field and the identifier alone.
    for (const auto size : { (uint64_t) 0, (uint64_t) 1, (uint64_t) 8, (uint64_t) 23, (uint64_t) 1 << 20,
                             ((uint64_t) 1 << 63) - 1, ~(uint64_t) 0 })
    {
        auto bytes = withRecordSize (std::vector<char> (8 + wrapperIdentifierSize), size);
        std::copy (wrapperRecordIdentifier, wrapperRecordIdentifier + wrapperIdentifierSize, bytes.end() - (std::ptrdiff_t) wrapperIdentifierSize);
        states.push_back (bytes);
    }

    int failures = 0;

    for (const auto& bytes : states)
    {
        instance->setComponentState (bytes);
        failures += processPassingThrough (*instance, block, signal, { 256, 17 });
    }

    EXPECT_EQ (failures, 0);

    instance->setComponentState (current);
    EXPECT_EQ (instance->getComponentState(), current);
}

TEST_P (Vst3StrictHost, TheBypassIsOneParameterKeptInTheStateAndOlderStatesStillLoad)
{
    auto instance = makeInstance();
    ASSERT_TRUE (instance->start (48000.0, 256));
    AudioBlock block (numChannels(), 256);
    TestSignal signal (48000.0);

    // One parameter flagged as the bypass, under the name and the number hosts have known.
    auto& controller = instance->getController();
    int numBypasses = 0;

    for (int32 i = 0; i < controller.getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};
        ASSERT_EQ (controller.getParameterInfo (i, info), kResultOk);

        if ((info.flags & Vst::ParameterInfo::kIsBypass) == 0)
            continue;

        ++numBypasses;
        EXPECT_EQ (toString (info.title), "Bypass");
        EXPECT_EQ (info.stepCount, 1);
        EXPECT_EQ (info.defaultNormalizedValue, 0.0);
    }

    EXPECT_EQ (numBypasses, 1);
    EXPECT_EQ (instance->getBypassId(), (Vst::ParamID) 0x62797073); // 'byps'

    // Bypassed by the host, saved, and restored into another instance.
    ParameterChanges bypass ({ instance->getBypassId() });
    bypass.queue (0).add (0, 1.0);
    signal.fill (block, 256);
    ASSERT_TRUE (instance->process (block, 256, nullptr, &bypass));
    const auto bypassedState = instance->getComponentState();

    auto other = makeInstance();
    ASSERT_TRUE (other->start (48000.0, 256));
    EXPECT_EQ (other->getController().getParamNormalized (other->getBypassId()), 0.0);
    EXPECT_EQ (other->setComponentState (bypassedState), kResultOk);
    EXPECT_EQ (other->getController().getParamNormalized (other->getBypassId()), 1.0);
    EXPECT_EQ (other->getComponentState(), bypassedState);

    // States of the build before load; the bypass they recorded is not restored.
    for (const auto bypassed : { false, true })
    {
        SCOPED_TRACE (bypassed ? "older state, bypassed" : "older state");
        auto fresh = makeInstance();
        ASSERT_TRUE (fresh->start (48000.0, 256));
        const auto freshState = fresh->getComponentState();

        EXPECT_EQ (fresh->setComponentState (olderState (bypassed)), kResultOk);
        EXPECT_EQ (fresh->getComponentState(), freshState);
        EXPECT_EQ (processPassingThrough (*fresh, block, signal, { 256, 100 }), 0);
    }
}

TEST_P (Vst3StrictHost, SilenceDenormalsNansInfinitiesAndFullScaleNoisePassBitExact)
{
    auto instance = makeInstance();
    ASSERT_TRUE (instance->start (96000.0, 1024));
    AudioBlock block (numChannels(), 1024);
    std::minstd_rand random (7);

    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto signallingNan = std::numeric_limits<float>::signaling_NaN();
    const auto infinity = std::numeric_limits<float>::infinity();
    const auto denormal = std::numeric_limits<float>::denorm_min();
    std::uniform_real_distribution<float> fullScale (-1.0f, 1.0f);

    const std::vector<std::function<float (int)>> inputs {
        [] (int) { return 0.0f; },
        [] (int) { return -0.0f; },
        [denormal] (int i) { return (float) (i % 7 - 3) * denormal * 1000.0f; },
        [denormal] (int i) { return i % 2 == 0 ? denormal : -denormal; },
        [nan] (int) { return nan; },
        [signallingNan, nan] (int i) { return i % 2 == 0 ? signallingNan : -nan; },
        [infinity] (int i) { return i % 3 == 0 ? infinity : -infinity; },
        [&] (int) { return fullScale (random); },
        [&] (int i) { return i % 2 == 0 ? 1.0f : -1.0f; },
        [&] (int) { return fullScale (random) * 1.0e30f; },
        [&] (int i) { return i % 97 == 0 ? nan : fullScale (random); },
    };

    int failures = 0;

    // Each kind for a second, then all of them mixed block by block.
    for (int round = 0; round < 2; ++round)
    {
        for (size_t kind = 0; kind < inputs.size(); ++kind)
        {
            for (int index = 0; index < (round == 0 ? 94 : 3); ++index)
            {
                const auto numSamples = round == 0 ? 1024 : (int) (random() % 1025);

                for (int channel = 0; channel < numChannels(); ++channel)
                    for (int i = 0; i < numSamples; ++i)
                        block.getInput (channel)[i] = inputs[(round == 0 ? kind : random() % inputs.size())] (i + channel);

                block.poisonOutput();

                if (! instance->process (block, numSamples) || ! block.outputEqualsInput (numSamples))
                    ++failures;
            }
        }
    }

    EXPECT_EQ (failures, 0);

    // Music afterwards still passes unchanged.
    TestSignal signal (96000.0);
    EXPECT_EQ (processPassingThrough (*instance, block, signal, std::vector<int> (50, 1024)), 0);
}

TEST_P (Vst3StrictHost, HostNotesMixInBoundedAndLeaveNothingAfterReleaseBypassOrReset)
{
    auto instance = makeInstance();
    ASSERT_TRUE (instance->start (48000.0, 512));
    AudioBlock block (numChannels(), 512);
    TestSignal signal (48000.0);
    EventList events;
    ParameterChanges bypass ({ instance->getBypassId() });
    std::minstd_rand random (8);
    int unboundedBlocks = 0;

    enum class Ending { release, bypass, reset };

    for (const auto ending : { Ending::release, Ending::bypass, Ending::reset })
    {
        SCOPED_TRACE (ending == Ending::release ? "release" : ending == Ending::bypass ? "bypass" : "reset");
        std::vector<int16> held;

        // Chords pressed and released at random places in blocks of random size.
        for (int index = 0; index < 200; ++index)
        {
            const auto numSamples = (int) (random() % 513);
            signal.fill (block, numSamples);
            block.poisonOutput();
            events.clear();

            if (numSamples > 0 && random() % 3 == 0)
            {
                const auto offset = (int32) (random() % (unsigned) numSamples);

                if (! held.empty() && random() % 2 == 0)
                {
                    for (const auto pitch : held)
                        events.addNoteOff (offset, (int16) (random() % 16), pitch);

                    held.clear();
                }
                else
                {
                    const auto pitch = (int16) (36 + random() % 60);
                    held.push_back (pitch);
                    events.addNoteOn (offset, (int16) (random() % 16), pitch, 0.1f + 0.9f * (float) (random() % 100) / 100.0f);
                }
            }

            ASSERT_TRUE (instance->process (block, numSamples, &events));

            if (! (block.maxDifference (numSamples) <= maxPreviewLevel))
                ++unboundedBlocks;
        }

        // Something still sounds; then the host ends it its way.
        const auto pitch = (int16) 69;
        events.clear();
        events.addNoteOn (0, 0, pitch, 1.0f);
        signal.fill (block, 512);
        ASSERT_TRUE (instance->process (block, 512, &events));
        ASSERT_FALSE (block.outputEqualsInput (512));

        events.clear();
        held.push_back (pitch);

        for (const auto note : held)
            events.addNoteOff (0, 0, note);

        const auto endedWithin = [&] (int numBlocks)
        {
            for (int i = 0; i < numBlocks; ++i)
            {
                signal.fill (block, 512);
                block.poisonOutput();
                instance->process (block, 512);
            }

            return block.outputEqualsInput (512);
        };

        if (ending == Ending::release)
        {
            // The release fades within about 528 samples.
            signal.fill (block, 512);
            instance->process (block, 512, &events);
            EXPECT_TRUE (endedWithin (2));
        }
        else if (ending == Ending::bypass)
        {
            // The releases come while bypassed and never reach the plug-in.
            bypass.clear();
            bypass.queue (0).add (0, 1.0);
            signal.fill (block, 512);
            block.poisonOutput();
            instance->process (block, 512, &events, &bypass);
            EXPECT_TRUE (block.outputEqualsInput (512)) << "while bypassed";

            bypass.clear();
            bypass.queue (0).add (0, 0.0);
            signal.fill (block, 512);
            block.poisonOutput();
            instance->process (block, 512, nullptr, &bypass);
            EXPECT_TRUE (block.outputEqualsInput (512)) << "the first block after the bypass";
        }
        else
        {
            instance->getProcessor().setProcessing (false);
            instance->getProcessor().setProcessing (true);
            EXPECT_TRUE (endedWithin (1)) << "the first block after the reset";
        }
    }

    EXPECT_EQ (unboundedBlocks, 0);
}

//==============================================================================
TEST_F (Vst3ManyInstances, EightInstancesInEightThreadsEachPassTheirOwnAudio)
{
    // Eight instances of the library, each processing on an audio thread of its own, all at once,
    // at rates and block sizes of their own; between rounds the host restarts them at new rates.
    // The host makes, sets up and releases them on its own thread, as VST3 asks (JUCE's factory
    // is not safe to call from several threads at once).
    constexpr int numInstances = 8;
    std::vector<std::unique_ptr<PluginInstance>> instances;

    for (int t = 0; t < numInstances; ++t)
    {
        instances.push_back (makeInstance (layouts[t % 2]));
        ASSERT_TRUE (instances.back()->isValid());
    }

    std::atomic<int> failures { 0 };

    for (int round = 0; round < 3; ++round)
    {
        std::vector<std::thread> threads;

        for (int t = 0; t < numInstances; ++t)
        {
            const auto rate = sampleRates[(size_t) (t + round) % std::size (sampleRates)];
            const auto maxSize = 64 << ((t + round) % 5);
            ASSERT_TRUE (instances[(size_t) t]->start (rate, maxSize));

            threads.emplace_back ([&instance = *instances[(size_t) t], t, round, rate, maxSize, &failures]
            {
                AudioBlock block (layouts[t % 2].numChannels, maxSize);
                TestSignal signal (rate, (unsigned) t);
                std::minstd_rand random ((unsigned) (100 * round + t));
                failures += processPassingThrough (instance, block, signal, randomBlockSizes (random, maxSize, (long long) (2.0 * rate)));
            });
        }

        for (auto& thread : threads)
            thread.join();

        for (auto& instance : instances)
            instance->stop();
    }

    EXPECT_EQ (failures.load(), 0);
}

INSTANTIATE_TEST_SUITE_P (Layouts, Vst3StrictHost, ::testing::ValuesIn (layouts),
                          [] (const auto& info) { return std::string (info.param.name); });
