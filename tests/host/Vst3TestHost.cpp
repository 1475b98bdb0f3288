/*
 * Loads a VST3 library with dlopen, enters it through its ModuleEntry and takes its factory;
 * PluginInstance then builds a component and an edit controller from that factory, connects them
 * both ways, hands the component's state to the controller and gathers the parameter ids. Audio
 * goes through process() with an AudioBlock's buffers, plus optional EventList and
 * ParameterChanges objects that only ever serve what the test put in them. Teardown runs through
 * disconnect, terminateComponent and releaseComponent, in the order the chosen LastReleased asks
 * for. For death tests, FrameworkLeftovers reads a plug-in variable found through the library's
 * ELF symbol table and compares open descriptors with a baseline, endDeathTestChild kills forked
 * children before exiting, and StderrCapture diverts the standard error into a temporary file.
 */
#include "tests/host/Vst3TestHost.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <dirent.h>
#include <dlfcn.h>
#include <elf.h>
#include <filesystem>
#include <link.h>
#include <fstream>
#include <iterator>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "public.sdk/source/common/memorystream.h"

namespace brelt::vst3
{
namespace
{
// Answers both the interface itself and FUnknown with the same pointer, without adding a
// reference; any other id gets a null object and kNoInterface.
template <typename Interface>
tresult queryOwnInterface (Interface* self, const TUID iid, void** object)
{
    if (FUnknownPrivate::iidEqual (iid, Interface::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid))
    {
        *object = self;
        return kResultOk;
    }

    *object = nullptr;
    return kNoInterface;
}

// The getter writes into a fresh memory stream whose bytes are copied out; a getter that fails
// gives an empty vector, so failure and an empty state look alike to callers.
std::vector<char> readState (const std::function<tresult (IBStream*)>& getState)
{
    ComPtr<MemoryStream> stream (new MemoryStream());

    if (getState (stream.get()) != kResultOk)
        return {};

    return std::vector<char> (stream->getData(), stream->getData() + stream->getSize());
}

ComPtr<MemoryStream> makeStream (const std::vector<char>& bytes)
{
    ComPtr<MemoryStream> stream (new MemoryStream());
    int32 written = 0;

    // An empty vector writes nothing, leaving an empty stream.
    if (! bytes.empty())
        stream->write (const_cast<char*> (bytes.data()), (int32) bytes.size(), &written);

    // Rewound so that the plug-in reads from the first byte; left at the end, every read would
    // find nothing.
    stream->seek (0, IBStream::kIBSeekSet, nullptr);
    return stream;
}
} // namespace

//==============================================================================
Vst3Module::Vst3Module (const char* pathToLoad)
    : path (pathToLoad)
{
    // RTLD_NOW resolves every symbol now, so an unresolved one fails here rather than mid-test;
    // RTLD_LOCAL keeps the library's symbols out of the global namespace.
    handle = ::dlopen (pathToLoad, RTLD_NOW | RTLD_LOCAL);

    if (handle == nullptr)
    {
        error = std::string ("dlopen failed: ") + ::dlerror();
        return;
    }

    using ModuleEntryFunction = bool (*) (void*);
    using GetFactoryFunction = IPluginFactory* (*)();

    auto moduleEntry = reinterpret_cast<ModuleEntryFunction> (::dlsym (handle, "ModuleEntry"));
    moduleExit = reinterpret_cast<bool (*)()> (::dlsym (handle, "ModuleExit"));
    auto getFactory = reinterpret_cast<GetFactoryFunction> (::dlsym (handle, "GetPluginFactory"));

    // All three entry points must exist; otherwise ModuleEntry is never called and the error
    // explains why.
    if (moduleEntry == nullptr || moduleExit == nullptr || getFactory == nullptr)
    {
        error = "the library lacks ModuleEntry, ModuleExit or GetPluginFactory";
        return;
    }

    // entered records ModuleEntry's result, so the destructor calls ModuleExit only after a
    // successful entry.
    entered = moduleEntry (handle);
    factory = getFactory();
}

Vst3Module::~Vst3Module()
{
    // The factory is released before ModuleExit runs.
    if (factory != nullptr)
        factory->release();

    if (entered)
        moduleExit();
}

namespace
{
/** Reads count objects of type T at the offset of the file; false when the file is shorter. */
template <typename T>
bool readAt (std::ifstream& file, std::uint64_t offset, std::vector<T>& objects, size_t count)
{
    objects.resize (count);
    file.seekg ((std::streamoff) offset);
    file.read (reinterpret_cast<char*> (objects.data()), (std::streamsize) (count * sizeof (T)));
    return file.good();
}
} // namespace

// Finds a data symbol that need not be exported, by reading the static symbol table (SHT_SYMTAB)
// from the file on disk and adding the load bias l_addr from the link map; a stripped or
// non-64-bit library, or a missing symbol, gives null.
void* Vst3Module::findVariable (const std::string& symbolName) const
{
    link_map* map = nullptr;

    if (handle == nullptr || ::dlinfo (handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr)
        return nullptr;

    std::ifstream file (path, std::ios::binary);
    std::vector<Elf64_Ehdr> header;

    // The magic, the 64-bit class and the section header size must match, or the Elf64_Shdr reads
    // below would misparse.
    if (! readAt (file, 0, header, 1) || std::memcmp (header[0].e_ident, ELFMAG, SELFMAG) != 0
        || header[0].e_ident[EI_CLASS] != ELFCLASS64 || header[0].e_shentsize != sizeof (Elf64_Shdr))
        return nullptr;

    std::vector<Elf64_Shdr> sections;

    if (! readAt (file, header[0].e_shoff, sections, header[0].e_shnum))
        return nullptr;

    for (const auto& section : sections)
    {
        // A symbol table's sh_link names its string table section; an index outside the section
        // list is skipped.
        if (section.sh_type != SHT_SYMTAB || section.sh_link >= sections.size())
            continue;

        const auto& names = sections[section.sh_link];
        std::vector<Elf64_Sym> symbols;
        std::vector<char> text;

        if (! readAt (file, section.sh_offset, symbols, section.sh_size / sizeof (Elf64_Sym))
            || ! readAt (file, names.sh_offset, text, names.sh_size))
            return nullptr;

        // Only defined object symbols count. For a symbol with st_value 0x4000 in a library mapped
        // with l_addr 0x7f0000000000, the result is 0x7f0000004000.
        for (const auto& symbol : symbols)
            if (ELF64_ST_TYPE (symbol.st_info) == STT_OBJECT && symbol.st_shndx != SHN_UNDEF
                && symbol.st_name < text.size() && symbolName == text.data() + symbol.st_name)
                return reinterpret_cast<char*> (map->l_addr) + symbol.st_value;
    }

    return nullptr;
}

ScopedConfigHome::ScopedConfigHome()
{
    // mkdtemp fills in the X's; on failure path stays empty, XDG_CONFIG_HOME is left alone and the
    // destructor removes nothing.
    char folderTemplate[] = "/tmp/brelt-vst3-host-XXXXXX";

    if (auto* folder = ::mkdtemp (folderTemplate))
    {
        path = folder;
        ::setenv ("XDG_CONFIG_HOME", folder, 1);
    }
}

ScopedConfigHome::~ScopedConfigHome()
{
    if (! path.empty())
    {
        std::error_code ignored;
        std::filesystem::remove_all (path, ignored);
    }
}

//==============================================================================
namespace
{
/** The parent of a process, from the field after its name in /proc/<pid>/stat (the name may hold
    spaces and parentheses, so the last ')' ends it); -1 when it cannot be read. */
pid_t getParentOf (const char* pid)
{
    // For "1234 (my (app)) S 1 …", rfind finds the ')' after "app)", and the scan reads state 'S'
    // and parent 1.
    std::ifstream stat (std::string ("/proc/") + pid + "/stat");
    const std::string line ((std::istreambuf_iterator<char> (stat)), std::istreambuf_iterator<char>());
    const auto nameEnd = line.rfind (')');

    if (nameEnd == std::string::npos)
        return -1;

    char state = 0;
    int parent = -1;
    return std::sscanf (line.c_str() + nameEnd + 1, " %c %d", &state, &parent) == 2 ? (pid_t) parent : -1;
}

// Kills and reaps every direct child of this process, found by scanning the numeric /proc entries
// for a parent equal to our pid; grandchildren are not looked for.
void killChildProcesses()
{
    const auto self = ::getpid();
    auto* proc = ::opendir ("/proc");

    if (proc == nullptr)
        return;

    while (auto* entry = ::readdir (proc))
    {
        const auto* name = entry->d_name;

        // Non-numeric entries such as "self" are not processes.
        if (name[0] < '0' || name[0] > '9' || getParentOf (name) != self)
            continue;

        const auto child = (pid_t) std::atoi (name);
        ::kill (child, SIGKILL);
        ::waitpid (child, nullptr, 0);
    }

    ::closedir (proc);
}
} // namespace

// Kills children first, so that no forked copy outlives the child and keeps the parent's pipe
// open; then exits either through exit handlers (static destructors and atexit) or with _Exit,
// which skips them.
void endDeathTestChild (int exitCode, ChildEnd how)
{
    killChildProcesses();

    if (how == ChildEnd::throughExitHandlers)
        std::exit (exitCode);

    std::_Exit (exitCode);
}

namespace
{
/** The descriptors the process holds open, each as what it refers to (a path, "socket:[inode]",
    "pipe:[inode]"), sorted. */
std::vector<std::string> listOpenDescriptors()
{
    std::vector<std::string> descriptors;
    auto* folder = ::opendir ("/proc/self/fd");

    if (folder == nullptr)
        return descriptors;

    // The directory's own descriptor is open only for this listing and is left out, so it never
    // counts as a leftover.
    const auto own = ::dirfd (folder);

    while (auto* entry = ::readdir (folder))
    {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9' || std::atoi (entry->d_name) == own)
            continue;

        // One byte is kept for the terminator; an unreadable link is listed as "?".
        char target[512] {};
        const auto length = ::readlinkat (own, entry->d_name, target, sizeof (target) - 1);
        descriptors.emplace_back (length > 0 ? std::string (target, (size_t) length) : std::string ("?"));
    }

    ::closedir (folder);
    // Sorted so that find() can look descriptors up with binary_search.
    std::sort (descriptors.begin(), descriptors.end());
    return descriptors;
}
} // namespace

// The variable's address and the descriptor baseline are both taken at construction, so leftovers
// are measured against the state before the first instance this object sees.
FrameworkLeftovers::FrameworkLeftovers (const Vst3Module& module)
    : messageManager (static_cast<void* const*> (module.findVariable ("_ZN4juce14MessageManager8instanceE"))),
      descriptorsBefore (listOpenDescriptors())
{
}

std::string FrameworkLeftovers::find() const
{
    std::string found;

    // messageManager points at the plug-in's variable; a non-null value stored there means a
    // message manager is still alive.
    if (messageManager != nullptr && *messageManager != nullptr)
        found += " a message manager;";

    const auto descriptors = listOpenDescriptors();

    // Only a larger count is reported, listing descriptors absent from the baseline: before {a, b}
    // and now {a, b, c, d} gives " 2 more descriptors: c d".
    if (descriptors.size() > descriptorsBefore.size())
    {
        found += " " + std::to_string (descriptors.size() - descriptorsBefore.size()) + " more descriptors:";

        for (const auto& descriptor : descriptors)
            if (! std::binary_search (descriptorsBefore.begin(), descriptorsBefore.end(), descriptor))
                found += " " + descriptor;
    }

    return found;
}

//==============================================================================
void EventList::addNoteOn (int32 offset, int16 channel, int16 pitch, float velocity)
{
    Vst::Event e {};
    e.sampleOffset = offset;
    e.type = Vst::Event::kNoteOnEvent;
    e.noteOn.channel = channel;
    e.noteOn.pitch = pitch;
    e.noteOn.velocity = velocity;
    // An id of -1 marks the note as having no id.
    e.noteOn.noteId = -1;
    events.push_back (e);
}

void EventList::addNoteOff (int32 offset, int16 channel, int16 pitch)
{
    Vst::Event e {};
    e.sampleOffset = offset;
    e.type = Vst::Event::kNoteOffEvent;
    e.noteOff.channel = channel;
    e.noteOff.pitch = pitch;
    e.noteOff.noteId = -1;
    events.push_back (e);
}

// Any index outside the list gives kInvalidArgument and leaves e untouched.
tresult PLUGIN_API EventList::getEvent (int32 index, Vst::Event& e)
{
    if (index < 0 || index >= (int32) events.size())
        return kInvalidArgument;

    e = events[(size_t) index];
    return kResultOk;
}

tresult PLUGIN_API EventList::addEvent (Vst::Event& e)
{
    events.push_back (e);
    return kResultOk;
}

tresult PLUGIN_API EventList::queryInterface (const TUID iid, void** object)
{
    return queryOwnInterface<Vst::IEventList> (this, iid, object);
}

tresult PLUGIN_API ParameterQueue::getPoint (int32 index, int32& sampleOffset, Vst::ParamValue& value)
{
    if (index < 0 || index >= (int32) points.size())
        return kInvalidArgument;

    sampleOffset = points[(size_t) index].first;
    value = points[(size_t) index].second;
    return kResultOk;
}

// Points are appended in call order, without any check on sample order.
tresult PLUGIN_API ParameterQueue::addPoint (int32 sampleOffset, Vst::ParamValue value, int32& index)
{
    index = (int32) points.size();
    points.emplace_back (sampleOffset, value);
    return kResultOk;
}

tresult PLUGIN_API ParameterQueue::queryInterface (const TUID iid, void** object)
{
    return queryOwnInterface<Vst::IParamValueQueue> (this, iid, object);
}

// One queue per id, in the order given; addParameterData never adds one, so the pointers
// getParameterData returns stay valid.
ParameterChanges::ParameterChanges (const std::vector<Vst::ParamID>& ids)
{
    queues.reserve (ids.size());

    for (const auto id : ids)
        queues.emplace_back (id);
}

void ParameterChanges::clear()
{
    for (auto& q : queues)
        q.clear();
}

Vst::IParamValueQueue* PLUGIN_API ParameterChanges::getParameterData (int32 index)
{
    if (index < 0 || index >= (int32) queues.size())
        return nullptr;

    return &queues[(size_t) index];
}

// Refuses every queue the plug-in tries to add: index -1 and a null queue.
Vst::IParamValueQueue* PLUGIN_API ParameterChanges::addParameterData (const Vst::ParamID&, int32& index)
{
    index = -1;
    return nullptr;
}

tresult PLUGIN_API ParameterChanges::queryInterface (const TUID iid, void** object)
{
    return queryOwnInterface<Vst::IParameterChanges> (this, iid, object);
}

//==============================================================================
AudioBlock::AudioBlock (int numChannels, int maxSamplesToUse)
    : input ((size_t) numChannels, std::vector<float> ((size_t) std::max (1, maxSamplesToUse), 0.0f)),
      output (input),
      maxSamples (maxSamplesToUse)
{
    // Each channel holds at least one sample, so data() is usable even for a zero block size;
    // output starts as a zeroed copy of input, and these pointers hold only while the channel
    // vectors are never resized.
    for (auto& channel : input)
        inputPointers.push_back (channel.data());

    for (auto& channel : output)
        outputPointers.push_back (channel.data());

    // The buses point into the pointer arrays, which process() hands to the plug-in as its input
    // and output.
    inputBus.numChannels = numChannels;
    inputBus.channelBuffers32 = inputPointers.data();
    outputBus.numChannels = numChannels;
    outputBus.channelBuffers32 = outputPointers.data();
}

void AudioBlock::poisonOutput()
{
    // A value that processing leaves in place only if it never wrote the output, so a skipped
    // write shows up in comparisons.
    for (auto& channel : output)
        std::fill (channel.begin(), channel.end(), 12345.0f);
}

bool AudioBlock::outputEqualsInput (int numSamples) const
{
    // Compares bit for bit; numSamples must not exceed the block's length.
    for (size_t channel = 0; channel < input.size(); ++channel)
        if (std::memcmp (input[channel].data(), output[channel].data(), sizeof (float) * (size_t) numSamples) != 0)
            return false;

    return true;
}

// Input samples that are not finite are skipped; a non-finite output where the input was finite
// gives infinity. Input 0.5 and output 0.25 give 0.25.
float AudioBlock::maxDifference (int numSamples) const
{
    float largest = 0.0f;

    for (size_t channel = 0; channel < input.size(); ++channel)
        for (size_t i = 0; i < (size_t) numSamples; ++i)
        {
            const auto in = input[channel][i], out = output[channel][i];

            if (! std::isfinite (in))
                continue;

            if (! std::isfinite (out))
                return INFINITY;

            largest = std::max (largest, std::abs (out - in));
        }

    return largest;
}

//==============================================================================
PluginInstance::PluginInstance (Vst3Module& module)
{
    // Each failure sets error and returns, leaving the members after it unset.
    if (! module.isLoaded())
    {
        error = "the module is not loaded: " + module.error;
        return;
    }

    TUID classId;
    componentClassId.toTUID (classId);
    void* object = nullptr;

    if (module.factory->createInstance (classId, Vst::IComponent::iid, &object) != kResultOk || object == nullptr)
    {
        error = "the factory made no component";
        return;
    }

    component.reset (static_cast<Vst::IComponent*> (object));

    // Initialised with no host context.
    if (component->initialize (nullptr) != kResultOk)
    {
        error = "the component failed to initialise";
        component.reset();
        return;
    }

    processor = component.query<Vst::IAudioProcessor>();

    controllerClassId.toTUID (classId);
    object = nullptr;

    if (module.factory->createInstance (classId, Vst::IEditController::iid, &object) != kResultOk || object == nullptr)
    {
        error = "the factory made no edit controller";
        return;
    }

    controller.reset (static_cast<Vst::IEditController*> (object));

    if (controller->initialize (nullptr) != kResultOk)
    {
        error = "the edit controller failed to initialise";
        controller.reset();
        return;
    }

    componentConnection = component.query<Vst::IConnectionPoint>();
    controllerConnection = controller.query<Vst::IConnectionPoint>();

    if (processor.get() == nullptr || componentConnection.get() == nullptr || controllerConnection.get() == nullptr)
    {
        error = "the plug-in lacks IAudioProcessor or IConnectionPoint";
        return;
    }

    // Connected in both directions, so each side can send messages to the other.
    componentConnection->connect (controllerConnection.get());
    controllerConnection->connect (componentConnection.get());

    // The controller mirrors the component's state, as a host does after making both.
    const auto state = getComponentState();
    auto stream = makeStream (state);
    controller->setComponentState (stream.get());

    for (int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo info {};

        if (controller->getParameterInfo (i, info) != kResultOk)
            continue;

        parameterIds.push_back (info.id);

        // When several parameters carry the bypass flag, the last one wins.
        if ((info.flags & Vst::ParameterInfo::kIsBypass) != 0)
            bypassId = info.id;
    }
}

// A second terminate finds every pointer already reset and does nothing further.
PluginInstance::~PluginInstance()
{
    terminate();
}

// Processing is stopped while the component still exists, then both connections are broken.
void PluginInstance::disconnect()
{
    if (component.get() != nullptr)
        stop();

    if (componentConnection.get() != nullptr && controllerConnection.get() != nullptr)
    {
        componentConnection->disconnect (controllerConnection.get());
        controllerConnection->disconnect (componentConnection.get());
    }

    componentConnection.reset();
    controllerConnection.reset();
}

void PluginInstance::terminateComponent()
{
    // The processor reference is dropped before the component is terminated.
    processor.reset();

    if (component.get() != nullptr)
        component->terminate();
}

// Ends and drops the component while the controller lives on, so the controller holds the last
// reference.
void PluginInstance::releaseComponent()
{
    disconnect();
    terminateComponent();
    component.reset();
}

void PluginInstance::terminate (LastReleased last)
{
    // With the controller last, the component is gone before controller->terminate runs; otherwise
    // the controller is terminated first and the component after it.
    if (last == LastReleased::controller)
        releaseComponent();

    disconnect();

    if (controller.get() != nullptr)
        controller->terminate();

    terminateComponent();
    controller.reset();
    component.reset();
}

bool PluginInstance::setLayout (Vst::SpeakerArrangement arrangement)
{
    // The same arrangement for input and output, one bus each; the activateBus results are not
    // checked.
    auto in = arrangement, out = arrangement;

    if (processor->setBusArrangements (&in, 1, &out, 1) != kResultTrue)
        return false;

    component->activateBus (Vst::kAudio, Vst::kInput, 0, true);
    component->activateBus (Vst::kAudio, Vst::kOutput, 0, true);
    component->activateBus (Vst::kEvent, Vst::kInput, 0, true);
    return true;
}

bool PluginInstance::start (double sampleRate, int32 maxSamplesPerBlock, int32 mode)
{
    // Stops first, so that a restart passes through the inactive state.
    stop();

    Vst::ProcessSetup setup { mode, Vst::kSample32, maxSamplesPerBlock, sampleRate };

    if (processor->setupProcessing (setup) != kResultTrue)
        return false;

    if (component->setActive (true) != kResultOk)
        return false;

    processMode = mode;
    // started is set before setProcessing, so stop() undoes the activation even when setProcessing
    // fails.
    started = true;
    return processor->setProcessing (true) == kResultTrue;
}

void PluginInstance::stop()
{
    if (! started)
        return;

    processor->setProcessing (false);
    component->setActive (false);
    started = false;
}

bool PluginInstance::process (AudioBlock& block, int32 numSamples,
                              Vst::IEventList* events,
                              Vst::IParameterChanges* parameters,
                              Vst::ProcessContext* context)
{
    // One input and one output bus, both from the block; events, parameter changes and context go
    // through as given.
    Vst::ProcessData data;
    data.processMode = processMode;
    data.symbolicSampleSize = Vst::kSample32;
    data.numSamples = numSamples;
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &block.inputBus;
    data.outputs = &block.outputBus;
    data.inputEvents = events;
    data.inputParameterChanges = parameters;
    data.processContext = context;

    // Only kResultTrue counts as success.
    return processor->process (data) == kResultTrue;
}

std::vector<char> PluginInstance::getComponentState()
{
    return readState ([this] (IBStream* s) { return component->getState (s); });
}

std::vector<char> PluginInstance::getControllerState()
{
    return readState ([this] (IBStream* s) { return controller->getState (s); });
}

tresult PluginInstance::setComponentState (const std::vector<char>& bytes)
{
    auto stream = makeStream (bytes);
    const auto result = component->setState (stream.get());

    // A fresh stream, since the component has read the first one to its end; only the component's
    // result is returned.
    stream = makeStream (bytes);
    controller->setComponentState (stream.get());
    return result;
}

tresult PluginInstance::setControllerState (const std::vector<char>& bytes)
{
    auto stream = makeStream (bytes);
    return controller->setState (stream.get());
}

//==============================================================================
StderrCapture::StderrCapture()
{
    // A sanitizer that stops the process writes its report to the standard error first; captured,
    // the report would be lost with the process.
   #if ! (defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__))
    char pathTemplate[] = "/tmp/brelt-vst3-stderr-XXXXXX";
    const auto descriptor = ::mkstemp (pathTemplate);

    if (descriptor < 0)
        return;

    path = pathTemplate;
    // Flushed before the switch, so text buffered earlier goes to the real standard error rather
    // than into the file.
    std::fflush (stderr);
    savedDescriptor = ::dup (STDERR_FILENO);
    ::dup2 (descriptor, STDERR_FILENO);
    ::close (descriptor);
   #endif
}

StderrCapture::~StderrCapture()
{
    finish();
}

// Restores the original standard error, reads the file back, deletes it and echoes it;
// savedDescriptor is set to -1, so a later call, the destructor's included, returns nothing.
std::string StderrCapture::finish()
{
    if (savedDescriptor < 0)
        return {};

    std::fflush (stderr);
    ::dup2 (savedDescriptor, STDERR_FILENO);
    ::close (savedDescriptor);
    savedDescriptor = -1;

    std::ifstream file (path);
    std::string text ((std::istreambuf_iterator<char> (file)), std::istreambuf_iterator<char>());
    std::remove (path.c_str());

    // Shown again, so that a failing test's log keeps what the plug-in said.
    std::fputs (text.c_str(), stderr);
    return text;
}

// True when the text holds JUCE's assertion message.
bool containsAssertion (const std::string& text)
{
    return text.find ("JUCE Assertion failure") != std::string::npos;
}
} // namespace brelt::vst3
