#pragma once

// A VST3 host made of the SDK's interfaces only, for tests that load the built BRELT.vst3. No JUCE:
// the plug-in brings its own, and what it does is seen only through the interfaces a host sees.

#include <string>
#include <utility>
#include <vector>

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"
#include "pluginterfaces/vst/vsttypes.h"

namespace brelt::vst3
{
using namespace Steinberg;

constexpr uint32 fourCharCode (const char (&code)[5])
{
    return ((uint32) (unsigned char) code[0] << 24) | ((uint32) (unsigned char) code[1] << 16)
         | ((uint32) (unsigned char) code[2] << 8) | (uint32) (unsigned char) code[3];
}

const FUID componentClassId (0xABCDEF01, 0x9182FAEB, fourCharCode ("Tavr"), fourCharCode ("Brlt"));
const FUID controllerClassId (0xABCDEF01, 0x1234ABCD, fourCharCode ("Tavr"), fourCharCode ("Brlt"));

/** An interface pointer that releases its object when it goes. Move-only. */
template <typename Interface>
class ComPtr
{
public:
    ComPtr() = default;
    explicit ComPtr (Interface* p) : pointer (p) {}
    ComPtr (ComPtr&& other) noexcept : pointer (std::exchange (other.pointer, nullptr)) {}
    ComPtr& operator= (ComPtr&& other) noexcept     { reset (std::exchange (other.pointer, nullptr)); return *this; }
    ~ComPtr()                                       { reset(); }

    void reset (Interface* p = nullptr)
    {
        if (pointer != nullptr)
            pointer->release();

        pointer = p;
    }

    Interface* operator->() const   { return pointer; }
    Interface* get() const          { return pointer; }

    /** The object's other interface, or null. */
    template <typename Other>
    ComPtr<Other> query() const
    {
        void* object = nullptr;

        if (pointer == nullptr || pointer->queryInterface (Other::iid, &object) != kResultOk)
            return {};

        return ComPtr<Other> (static_cast<Other*> (object));
    }

private:
    Interface* pointer = nullptr;
};

/** The plug-in's shared library, entered and left as a Linux VST3 host does. It stays mapped until
    the process ends, as in most hosts: the library's own statics are torn down at exit. */
class Vst3Module
{
public:
    explicit Vst3Module (const char* path);
    ~Vst3Module();

    bool isLoaded() const   { return entered && factory != nullptr; }

    /** Where one of the library's own variables lives in this process, found by its (mangled)
        name in the library's symbol table, not among its exports; null when the library has no
        symbol table (stripped) or no such variable. Lets a test look at the plug-in's state from
        outside, as a host without the plug-in's framework. */
    void* findVariable (const std::string& symbolName) const;

    IPluginFactory* factory = nullptr;
    std::string error;

private:
    std::string path;
    void* handle = nullptr;
    bool (*moduleExit)() = nullptr;
    bool entered = false;
};

/** Points XDG_CONFIG_HOME at a fresh folder, so that the plug-in's settings never touch the user's
    own, and removes the folder when it goes. */
class ScopedConfigHome
{
public:
    ScopedConfigHome();
    ~ScopedConfigHome();

    const std::string& getPath() const  { return path; }

    /** The plug-in's settings file under this folder. */
    std::string getSettingsFile() const { return path + "/tavrel/BRELT/BRELT.settings"; }

private:
    std::string path;
};

/** How a death test's child process ends: at once (std::_Exit), or as a process ends normally
    (std::exit), with the destruction of the static objects of the process and of every library
    it loaded, where a library may report what it finds still alive. */
enum class ChildEnd
{
    immediately,
    throughExitHandlers
};

/** Ends a death test's child process with the exit code, once every process it started and left
    running is killed and reaped. JUCE forks a helper to ask for the desktop theme when it makes
    its desktop, gives up on it after 200 ms and never reaps it; the helper inherits the pipe on
    which the parent waits for the child's end. Under a sanitizer that helper can hang before it
    reaches exec, on a runtime lock another thread held at the fork, and would keep the parent
    waiting for good. */
[[noreturn]] void endDeathTestChild (int exitCode, ChildEnd how = ChildEnd::immediately);

/** What the plug-in's JUCE may leave in the host process once the plug-in's last instance has
    gone: its message manager (JUCE's own record of it, read through the library's symbols) and
    descriptors (the message manager's sockets, say). Made while no instance exists. */
class FrameworkLeftovers
{
public:
    explicit FrameworkLeftovers (const Vst3Module& module);

    /** False when the library's symbols do not show where JUCE keeps its message manager. */
    bool canTell() const                { return messageManager != nullptr; }

    /** What there is now that there was not when this was made, as text (" a message manager;
        2 more descriptors: socket:[1] socket:[2]"); empty when nothing. Call it while no instance
        exists, on the thread that ended the last or one that waited for that thread. */
    std::string find() const;

private:
    void* const* messageManager;
    std::vector<std::string> descriptorsBefore;
};

//==============================================================================
/** The host's side of the process data. The plug-in only reads them during a process call, so
    they live with the host and count no references. Filling them again allocates nothing once
    they have held as many entries before. */
class EventList final : public Vst::IEventList
{
public:
    explicit EventList (size_t capacity = 256)          { events.reserve (capacity); }

    void clear()                                        { events.clear(); }
    void addNoteOn (int32 offset, int16 channel, int16 pitch, float velocity);
    void addNoteOff (int32 offset, int16 channel, int16 pitch);

    int32 PLUGIN_API getEventCount() override           { return (int32) events.size(); }
    tresult PLUGIN_API getEvent (int32 index, Vst::Event& e) override;
    tresult PLUGIN_API addEvent (Vst::Event& e) override;

    tresult PLUGIN_API queryInterface (const TUID iid, void** object) override;
    uint32 PLUGIN_API addRef() override                 { return 1; }
    uint32 PLUGIN_API release() override                { return 1; }

private:
    std::vector<Vst::Event> events;
};

class ParameterQueue final : public Vst::IParamValueQueue
{
public:
    explicit ParameterQueue (Vst::ParamID id = 0) : parameterId (id)   { points.reserve (8); }

    void clear()                                        { points.clear(); }
    void add (int32 offset, Vst::ParamValue value)      { points.emplace_back (offset, value); }

    Vst::ParamID PLUGIN_API getParameterId() override   { return parameterId; }
    int32 PLUGIN_API getPointCount() override           { return (int32) points.size(); }
    tresult PLUGIN_API getPoint (int32 index, int32& sampleOffset, Vst::ParamValue& value) override;
    tresult PLUGIN_API addPoint (int32 sampleOffset, Vst::ParamValue value, int32& index) override;

    tresult PLUGIN_API queryInterface (const TUID iid, void** object) override;
    uint32 PLUGIN_API addRef() override                 { return 1; }
    uint32 PLUGIN_API release() override                { return 1; }

private:
    Vst::ParamID parameterId;
    std::vector<std::pair<int32, Vst::ParamValue>> points;
};

/** One queue for each of the given parameters, every one reported: give each at least one point. */
class ParameterChanges final : public Vst::IParameterChanges
{
public:
    explicit ParameterChanges (const std::vector<Vst::ParamID>& ids);

    /** Empties every queue. */
    void clear();

    ParameterQueue& queue (size_t index)                { return queues[index]; }
    size_t size() const                                 { return queues.size(); }

    int32 PLUGIN_API getParameterCount() override       { return (int32) queues.size(); }
    Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 index) override;
    Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID& id, int32& index) override;

    tresult PLUGIN_API queryInterface (const TUID iid, void** object) override;
    uint32 PLUGIN_API addRef() override                 { return 1; }
    uint32 PLUGIN_API release() override                { return 1; }

private:
    std::vector<ParameterQueue> queues;
};

/** Input and output channels for blocks of up to a given size, and the bus structures that point
    at them. */
class AudioBlock
{
public:
    AudioBlock (int numChannels, int maxSamples);

    int getNumChannels() const                          { return (int) input.size(); }
    int getMaxSamples() const                           { return maxSamples; }
    float* getInput (int channel)                       { return input[(size_t) channel].data(); }
    const float* getOutput (int channel) const          { return output[(size_t) channel].data(); }

    /** Fills the output with a value the plug-in must overwrite. */
    void poisonOutput();

    /** True when the first numSamples output samples equal the input's, bit for bit. */
    bool outputEqualsInput (int numSamples) const;

    /** The largest |output - input| over the first numSamples where the input is finite;
        infinite when an output sample is not finite there. */
    float maxDifference (int numSamples) const;

    Vst::AudioBusBuffers inputBus {}, outputBus {};

private:
    std::vector<std::vector<float>> input, output;
    std::vector<float*> inputPointers, outputPointers;
    int maxSamples;
};

//==============================================================================
/** One plug-in as a host holds it: the component and its edit controller, each initialised, the
    two connected, the controller given the component's state. */
class PluginInstance
{
public:
    explicit PluginInstance (Vst3Module& module);

    /** terminate(), unless done already. */
    ~PluginInstance();

    PluginInstance (const PluginInstance&) = delete;
    PluginInstance& operator= (const PluginInstance&) = delete;

    /** Whether everything above succeeded; the reason when not. */
    bool isValid() const                                { return error.empty(); }
    const std::string& getError() const                 { return error; }

    Vst::IComponent& getComponent()                     { return *component.get(); }
    Vst::IAudioProcessor& getProcessor()                { return *processor.get(); }
    Vst::IEditController& getController()               { return *controller.get(); }

    /** Every parameter the controller lists, in its order. */
    const std::vector<Vst::ParamID>& getParameterIds() const    { return parameterIds; }

    /** The id of the parameter flagged as the bypass (kNoParamId when there is none). */
    Vst::ParamID getBypassId() const                    { return bypassId; }

    /** Asks for the arrangement on both audio buses and activates them and the event input. */
    bool setLayout (Vst::SpeakerArrangement arrangement);

    /** setupProcessing, setActive (true), setProcessing (true). */
    bool start (double sampleRate, int32 maxSamplesPerBlock, int32 processMode = Vst::kRealtime);

    /** setProcessing (false), setActive (false); nothing when not started. */
    void stop();

    /** Which half a host lets go of last as it ends the plug-in. JUCE's VST3 wrapper deletes the
        processor with the last of the two: with the component, holding the message thread's lock,
        or inside the controller's terminate(), without it. */
    enum class LastReleased
    {
        component,
        controller
    };

    /** Ends the plug-in as a host does when it closes it: stops it, disconnects the two, terminates
        the controller and the component and releases everything the host holds of them, the
        controller first unless asked otherwise (then the component is terminated and released
        before the controller is terminated). What the host got from them and still holds (a view,
        say) lives on, and with it whatever the plug-in keeps for it. Only the destructor may
        follow. */
    void terminate (LastReleased last = LastReleased::component);

    /** The first half of terminate (LastReleased::controller): the component is stopped,
        disconnected, terminated and released, while the controller stays initialised, as some
        hosts keep it a while longer. Only terminate and the destructor may follow. */
    void releaseComponent();

    bool isStarted() const                              { return started; }

    /** One process call of numSamples samples (at most the block's size). Allocates nothing. */
    bool process (AudioBlock& block, int32 numSamples,
                  Vst::IEventList* events = nullptr,
                  Vst::IParameterChanges* parameters = nullptr,
                  Vst::ProcessContext* context = nullptr);

    /** The component's or the controller's state; empty when getState fails. */
    std::vector<char> getComponentState();
    std::vector<char> getControllerState();

    /** Hands bytes to the component's setState and then, as hosts do, to the controller's
        setComponentState; returns the component's answer. */
    tresult setComponentState (const std::vector<char>& bytes);

    /** Hands bytes to the controller's setState; returns its answer. */
    tresult setControllerState (const std::vector<char>& bytes);

private:
    /** Stops the plug-in and disconnects the two halves; nothing when done already. */
    void disconnect();

    /** Terminates the component, unless released already. */
    void terminateComponent();

    std::string error;
    ComPtr<Vst::IComponent> component;
    ComPtr<Vst::IAudioProcessor> processor;
    ComPtr<Vst::IEditController> controller;
    ComPtr<Vst::IConnectionPoint> componentConnection, controllerConnection;
    std::vector<Vst::ParamID> parameterIds;
    Vst::ParamID bypassId = Vst::kNoParamId;
    int32 processMode = Vst::kRealtime;
    bool started = false;
};

//==============================================================================
/** Collects what the process writes to its standard error while the object lives: the plug-in's
    JUCE reports every failed assertion there ("JUCE Assertion failure in ..."). In the sanitizer
    builds it collects nothing, so that their reports reach the log. */
class StderrCapture
{
public:
    StderrCapture();
    ~StderrCapture();

    /** Restores the standard error and returns what was written; later calls return "". */
    std::string finish();

private:
    int savedDescriptor = -1;
    std::string path;
};

/** Whether a captured text holds a JUCE assertion report. */
bool containsAssertion (const std::string& text);
} // namespace brelt::vst3
