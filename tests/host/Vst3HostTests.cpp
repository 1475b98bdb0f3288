// Loads the built BRELT.vst3 the way a VST3 host does, through the SDK's factory, component and
// audio-processor interfaces only, and checks what the plug-in tells a host and that it passes
// audio through. No JUCE in this executable: the plug-in brings its own.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/host/Vst3HostFixture.h"

using namespace brelt::vst3;

namespace
{
constexpr double pi = 3.141592653589793;
constexpr int blockSize = 512;

// Builds on Vst3HostFixture, so every test here starts with the module loaded and standard error
// captured, and fails afterwards if the plug-in reported a failed assertion.
class Vst3Host : public Vst3HostFixture
{
protected:
    /** A new, initialised component of the plug-in, or null. */
    static ComPtr<Vst::IComponent> createComponent()
    {
        TUID classId;
        componentClassId.toTUID (classId);

        void* object = nullptr;
        // Returns an empty pointer when the factory refuses the class or hands back null; callers
        // assert on that rather than crash on it.
        if (module->factory->createInstance (classId, Vst::IComponent::iid, &object) != kResultOk || object == nullptr)
            return {};

        ComPtr<Vst::IComponent> component (static_cast<Vst::IComponent*> (object));

        // Initialised with no host context; each test that creates a component calls terminate on
        // it at its end to pair this call.
        if (component->initialize (nullptr) != kResultOk)
            return {};

        return component;
    }
};

void fillImpulse (AudioBlock& block)
{
    for (int channel = 0; channel < block.getNumChannels(); ++channel)
        std::fill (block.getInput (channel), block.getInput (channel) + blockSize, 0.0f);

    // The two channels get impulses at different samples and with different values, so the stereo
    // channels differ from each other.
    block.getInput (0)[10] = 1.0f;

    if (block.getNumChannels() > 1)
        block.getInput (1)[20] = -0.25f;
}

void fillSine (AudioBlock& block, int blockIndex)
{
    for (int channel = 0; channel < block.getNumChannels(); ++channel)
        for (int i = 0; i < blockSize; ++i)
        {
            // The sample index runs on across blocks (block 1 starts at n = 512), so the sine's
            // phase stays continuous from block to block.
            const auto n = blockIndex * blockSize + i;
            // Channel 0 is 440 Hz and channel 1 is 550 Hz at the 48 kHz rate the instance is
            // started with; with amplitude 0.5 and the 0.001 offset, samples lie between -0.499
            // and 0.501.
            block.getInput (channel)[i] = (float) (0.5 * std::sin (2.0 * pi * (440.0 + 110.0 * channel) * n / 48000.0)) + 1.0e-3f;
        }
}

// Each TChar is narrowed to a char, keeping just its low byte, which keeps ASCII names such as
// "Output" intact; it stops at the first zero.
std::string toString (const Vst::TChar* text)
{
    std::string result;
    for (; *text != 0; ++text)
        result += (char) *text;
    return result;
}
} // namespace

TEST_F (Vst3Host, FactoryStatesTheVendorAndTheTwoClasses)
{
    PFactoryInfo factoryInfo;
    ASSERT_EQ (module->factory->getFactoryInfo (&factoryInfo), kResultOk);
    EXPECT_STREQ (factoryInfo.vendor, "tavrel");

    void* object = nullptr;
    ASSERT_EQ (module->factory->queryInterface (IPluginFactory2::iid, &object), kResultOk);
    ComPtr<IPluginFactory2> factory2 (static_cast<IPluginFactory2*> (object));

    // Exactly two classes are expected, and the loop below reads index 0 as the component and
    // index 1 as the controller, so their order counts.
    ASSERT_EQ (factory2->countClasses(), 2);

    const struct
    {
        const FUID& classId;
        const char* category;
    } expected[] = { { componentClassId, "Audio Module Class" },
                     { controllerClassId, "Component Controller Class" } };

    for (int32 index = 0; index < 2; ++index)
    {
        PClassInfo2 info;
        ASSERT_EQ (factory2->getClassInfo2 (index, &info), kResultOk);

        EXPECT_TRUE (FUID::fromTUID (info.cid) == expected[index].classId) << "class " << index;
        EXPECT_STREQ (info.category, expected[index].category);
        EXPECT_STREQ (info.name, "BRELT");
        EXPECT_STREQ (info.subCategories, "Fx");
        EXPECT_STREQ (info.vendor, "tavrel");
        EXPECT_STREQ (info.version, "1.1.0");
        EXPECT_STREQ (info.sdkVersion, "VST 3.7.2");
    }
}

TEST_F (Vst3Host, ComponentTakesMidiInAndSendsNoMidi)
{
    auto component = createComponent();
    ASSERT_NE (component.get(), nullptr);

    EXPECT_EQ (component->getBusCount (Vst::kEvent, Vst::kInput), 1);
    EXPECT_EQ (component->getBusCount (Vst::kEvent, Vst::kOutput), 0);
    EXPECT_EQ (component->getBusCount (Vst::kAudio, Vst::kInput), 1);
    EXPECT_EQ (component->getBusCount (Vst::kAudio, Vst::kOutput), 1);

    Vst::BusInfo midiInput;
    ASSERT_EQ (component->getBusInfo (Vst::kEvent, Vst::kInput, 0, midiInput), kResultTrue);
    EXPECT_EQ (midiInput.mediaType, Vst::kEvent);

    Vst::BusInfo audioOutput;
    ASSERT_EQ (component->getBusInfo (Vst::kAudio, Vst::kOutput, 0, audioOutput), kResultTrue);
    EXPECT_EQ (audioOutput.channelCount, 2);
    EXPECT_EQ (toString (audioOutput.name), "Output");

    TUID controllerId;
    ASSERT_EQ (component->getControllerClassId (controllerId), kResultTrue);
    EXPECT_TRUE (FUID::fromTUID (controllerId) == controllerClassId);

    component->terminate();
}

TEST_F (Vst3Host, AcceptsMonoAndStereoAndRefusesStereoToMono)
{
    const struct
    {
        Vst::SpeakerArrangement input, output;
        tresult expected;
        const char* name;
    } cases[] = {
        { Vst::SpeakerArr::kMono,   Vst::SpeakerArr::kMono,   kResultTrue,  "mono -> mono" },
        { Vst::SpeakerArr::kStereo, Vst::SpeakerArr::kStereo, kResultTrue,  "stereo -> stereo" },
        { Vst::SpeakerArr::kStereo, Vst::SpeakerArr::kMono,   kResultFalse, "stereo -> mono" },
        { Vst::SpeakerArr::kMono,   Vst::SpeakerArr::kStereo, kResultFalse, "mono -> stereo" },
        { Vst::SpeakerArr::k51,     Vst::SpeakerArr::k51,     kResultFalse, "5.1 -> 5.1" },
    };

    for (const auto& c : cases)
    {
        // Each case gets a fresh component, so a refused arrangement in one case has no effect on
        // the next.
        auto component = createComponent();
        ASSERT_NE (component.get(), nullptr);

        auto processor = component.query<Vst::IAudioProcessor>();
        ASSERT_NE (processor.get(), nullptr);

        // Copied into locals because setBusArrangements takes non-const pointers to the
        // arrangements.
        auto in = c.input, out = c.output;
        EXPECT_EQ (processor->setBusArrangements (&in, 1, &out, 1), c.expected) << c.name;

        component->terminate();
    }
}

TEST_F (Vst3Host, PassesAnImpulseAndASineThroughBitExact)
{
    const struct
    {
        Vst::SpeakerArrangement arrangement;
        int numChannels;
        const char* name;
    } layouts[] = { { Vst::SpeakerArr::kStereo, 2, "stereo" }, { Vst::SpeakerArr::kMono, 1, "mono" } };

    for (const auto& layout : layouts)
    {
        // Tags every failure in this iteration with the layout's name.
        SCOPED_TRACE (layout.name);
        // A new instance for each layout, ended when the iteration ends, while the module stays
        // loaded for the whole suite.
        PluginInstance instance (*module);
        ASSERT_TRUE (instance.isValid()) << instance.getError();
        ASSERT_TRUE (instance.setLayout (layout.arrangement));
        // The 48000 Hz here matches the rate fillSine assumes.
        ASSERT_TRUE (instance.start (48000.0, blockSize));

        // From the first block on, activated from this thread while the plug-in's own message
        // thread does whatever it does.
        AudioBlock block (layout.numChannels, blockSize);
        fillImpulse (block);
        // Called before each process call, after the input is filled, so the block's output is
        // reset before the plug-in writes it.
        block.poisonOutput();
        ASSERT_TRUE (instance.process (block, blockSize));
        EXPECT_TRUE (block.outputEqualsInput (blockSize));

        // Twenty sine blocks follow the impulse block, covering samples 0 to 10239 of the sine.
        for (int index = 0; index < 20; ++index)
        {
            // The input changes on every block, so an output that merely repeated the previous
            // block would not equal it.
            fillSine (block, index);
            block.poisonOutput();
            ASSERT_TRUE (instance.process (block, blockSize));
            EXPECT_TRUE (block.outputEqualsInput (blockSize)) << "sine block " << index;
        }
    }
}
