// Loads the built BRELT.vst3 the way a VST3 host does, through the SDK's factory, component and
// audio-processor interfaces only, and checks what the plug-in tells a host and that it passes
// audio through. No JUCE in this executable: the plug-in brings its own.

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/vsttypes.h"

using namespace Steinberg;

namespace
{
constexpr uint32 fourCharCode (const char (&code)[5])
{
    return ((uint32) (unsigned char) code[0] << 24) | ((uint32) (unsigned char) code[1] << 16)
         | ((uint32) (unsigned char) code[2] << 8) | (uint32) (unsigned char) code[3];
}

constexpr double pi = 3.141592653589793;

const FUID componentClassId (0xABCDEF01, 0x9182FAEB, fourCharCode ("Tavr"), fourCharCode ("Brlt"));
const FUID controllerClassId (0xABCDEF01, 0x1234ABCD, fourCharCode ("Tavr"), fourCharCode ("Brlt"));

/** The plug-in's shared library, entered and left as a Linux VST3 host does. It stays mapped until
    the process ends, as in most hosts: the library's own statics are torn down at exit. */
class Vst3Module
{
public:
    Vst3Module()
    {
        handle = ::dlopen (BRELT_VST3_BINARY, RTLD_NOW | RTLD_LOCAL);

        if (handle == nullptr)
        {
            error = std::string ("dlopen failed: ") + ::dlerror();
            return;
        }

        using ModuleEntryFunction = bool (*) (void*);
        using GetFactoryFunction = IPluginFactory* (*)();

        auto moduleEntry = reinterpret_cast<ModuleEntryFunction> (::dlsym (handle, "ModuleEntry"));
        moduleExit = reinterpret_cast<ModuleExitFunction> (::dlsym (handle, "ModuleExit"));
        auto getFactory = reinterpret_cast<GetFactoryFunction> (::dlsym (handle, "GetPluginFactory"));

        if (moduleEntry == nullptr || moduleExit == nullptr || getFactory == nullptr)
        {
            error = "the library lacks ModuleEntry, ModuleExit or GetPluginFactory";
            return;
        }

        entered = moduleEntry (handle);
        factory = getFactory();
    }

    ~Vst3Module()
    {
        if (factory != nullptr)
            factory->release();

        if (entered)
            moduleExit();
    }

    bool isLoaded() const   { return entered && factory != nullptr; }

    IPluginFactory* factory = nullptr;
    std::string error;

private:
    using ModuleExitFunction = bool (*)();

    void* handle = nullptr;
    ModuleExitFunction moduleExit = nullptr;
    bool entered = false;
};

/** Releases an interface pointer when it goes. */
template <typename Interface>
struct Releaser
{
    explicit Releaser (Interface* p) : pointer (p) {}
    ~Releaser() { if (pointer != nullptr) pointer->release(); }

    Interface* operator->() const   { return pointer; }
    Interface* get() const          { return pointer; }

    Interface* pointer;
};

class Vst3Host : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The plug-in's settings go to a fresh folder, never the user's own.
        char folderTemplate[] = "/tmp/brelt-vst3-host-XXXXXX";

        if (auto* folder = ::mkdtemp (folderTemplate))
        {
            configHome = folder;
            ::setenv ("XDG_CONFIG_HOME", folder, 1);
        }

        module = new Vst3Module();
    }

    static void TearDownTestSuite()
    {
        delete module;
        module = nullptr;

        if (! configHome.empty())
        {
            std::error_code ignored;
            std::filesystem::remove_all (configHome, ignored);
        }
    }

    void SetUp() override
    {
        ASSERT_TRUE (module->isLoaded()) << BRELT_VST3_BINARY << ": " << module->error;
    }

    /** A new, initialised component of the plug-in, or null. */
    static Vst::IComponent* createComponent()
    {
        TUID classId;
        componentClassId.toTUID (classId);

        void* object = nullptr;
        if (module->factory->createInstance (classId, Vst::IComponent::iid, &object) != kResultOk || object == nullptr)
            return nullptr;

        auto* component = static_cast<Vst::IComponent*> (object);

        if (component->initialize (nullptr) != kResultOk)
        {
            component->release();
            return nullptr;
        }

        return component;
    }

    static Vst3Module* module;
    static std::string configHome;
};

Vst3Module* Vst3Host::module = nullptr;
std::string Vst3Host::configHome;

/** One plug-in instance that a host has set up for processing with a given layout. */
class ProcessingInstance
{
public:
    ProcessingInstance (Vst::IComponent& componentToUse, Vst::SpeakerArrangement arrangement, int numChannelsToUse)
        : component (componentToUse), numChannels (numChannelsToUse)
    {
        void* object = nullptr;
        if (component.queryInterface (Vst::IAudioProcessor::iid, &object) != kResultOk || object == nullptr)
            return;

        processor = static_cast<Vst::IAudioProcessor*> (object);

        auto in = arrangement, out = arrangement;
        if (processor->setBusArrangements (&in, 1, &out, 1) != kResultTrue)
            return;

        component.activateBus (Vst::kAudio, Vst::kInput, 0, true);
        component.activateBus (Vst::kAudio, Vst::kOutput, 0, true);
        component.activateBus (Vst::kEvent, Vst::kInput, 0, true);

        Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, blockSize, 48000.0 };
        if (processor->setupProcessing (setup) != kResultTrue)
            return;

        active = component.setActive (true) == kResultOk;
        processing = active && processor->setProcessing (true) == kResultTrue;
    }

    ~ProcessingInstance()
    {
        if (processing)
            processor->setProcessing (false);

        if (active)
            component.setActive (false);

        if (processor != nullptr)
            processor->release();
    }

    bool isReady() const    { return processing; }

    /** Runs one block through the plug-in: input channels in, output channels out. */
    bool process (const std::vector<std::vector<float>>& input, std::vector<std::vector<float>>& output)
    {
        const auto numSamples = (int32) input[0].size();
        output.assign ((size_t) numChannels, std::vector<float> ((size_t) numSamples, 12345.0f));

        std::vector<float*> inputPointers, outputPointers;
        auto inputCopy = input;

        for (int channel = 0; channel < numChannels; ++channel)
        {
            inputPointers.push_back (inputCopy[(size_t) channel].data());
            outputPointers.push_back (output[(size_t) channel].data());
        }

        Vst::AudioBusBuffers inputBus {};
        inputBus.numChannels = numChannels;
        inputBus.channelBuffers32 = inputPointers.data();

        Vst::AudioBusBuffers outputBus {};
        outputBus.numChannels = numChannels;
        outputBus.channelBuffers32 = outputPointers.data();

        Vst::ProcessData data;
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = numSamples;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &inputBus;
        data.outputs = &outputBus;

        return processor->process (data) == kResultTrue;
    }

    static constexpr int32 blockSize = 512;

private:
    Vst::IComponent& component;
    Vst::IAudioProcessor* processor = nullptr;
    int numChannels;
    bool active = false;
    bool processing = false;
};

std::vector<std::vector<float>> makeImpulse (int numChannels)
{
    std::vector<std::vector<float>> block ((size_t) numChannels, std::vector<float> (ProcessingInstance::blockSize, 0.0f));
    block[0][10] = 1.0f;

    if (numChannels > 1)
        block[1][20] = -0.25f;

    return block;
}

std::vector<std::vector<float>> makeSine (int numChannels, int blockIndex)
{
    std::vector<std::vector<float>> block ((size_t) numChannels, std::vector<float> (ProcessingInstance::blockSize));

    for (int channel = 0; channel < numChannels; ++channel)
        for (int i = 0; i < ProcessingInstance::blockSize; ++i)
        {
            const auto n = blockIndex * ProcessingInstance::blockSize + i;
            block[(size_t) channel][(size_t) i] = (float) (0.5 * std::sin (2.0 * pi * (440.0 + 110.0 * channel) * n / 48000.0)) + 1.0e-3f;
        }

    return block;
}

bool isBitExact (const std::vector<std::vector<float>>& a, const std::vector<std::vector<float>>& b)
{
    if (a.size() != b.size())
        return false;

    for (size_t channel = 0; channel < a.size(); ++channel)
        if (a[channel].size() != b[channel].size()
            || std::memcmp (a[channel].data(), b[channel].data(), sizeof (float) * a[channel].size()) != 0)
            return false;

    return true;
}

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
    Releaser<IPluginFactory2> factory2 (static_cast<IPluginFactory2*> (object));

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
    Releaser<Vst::IComponent> component (createComponent());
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
        Releaser<Vst::IComponent> component (createComponent());
        ASSERT_NE (component.get(), nullptr);

        void* object = nullptr;
        ASSERT_EQ (component->queryInterface (Vst::IAudioProcessor::iid, &object), kResultOk);
        Releaser<Vst::IAudioProcessor> processor (static_cast<Vst::IAudioProcessor*> (object));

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
        SCOPED_TRACE (layout.name);
        Releaser<Vst::IComponent> component (createComponent());
        ASSERT_NE (component.get(), nullptr);

        {
            ProcessingInstance instance (*component.get(), layout.arrangement, layout.numChannels);
            ASSERT_TRUE (instance.isReady());

            // From the first block on, activated from this thread while the plug-in's own message
            // thread does whatever it does.
            const auto impulse = makeImpulse (layout.numChannels);
            std::vector<std::vector<float>> output;
            ASSERT_TRUE (instance.process (impulse, output));
            EXPECT_TRUE (isBitExact (output, impulse));

            for (int block = 0; block < 20; ++block)
            {
                const auto sine = makeSine (layout.numChannels, block);
                std::vector<std::vector<float>> output;
                ASSERT_TRUE (instance.process (sine, output));
                EXPECT_TRUE (isBitExact (output, sine)) << "sine block " << block;
            }
        }

        component->terminate();
    }
}
