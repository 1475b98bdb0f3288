// Opens the plug-in's window the way a Linux VST3 host does, through the SDK's interfaces only:
// the edit controller's "editor" view, attached to an X11 window of the host's, with a plug frame
// that provides the host's run loop. Needs an X display (CI runs it under Xvfb). No JUCE in this
// executable: the plug-in brings its own.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <poll.h>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstmessage.h"

// Last: Xlib's macros (None, Bool, Status ...) clash with the names of the headers above.
#include <X11/Xlib.h>

using namespace Steinberg;

// The window interfaces' identifiers, which the SDK's identifier sources leave to the host.
namespace Steinberg
{
DEF_CLASS_IID (IPlugFrame)

namespace Linux
{
DEF_CLASS_IID (IRunLoop)
}
} // namespace Steinberg

namespace
{
constexpr uint32 fourCharCode (const char (&code)[5])
{
    return ((uint32) (unsigned char) code[0] << 24) | ((uint32) (unsigned char) code[1] << 16)
         | ((uint32) (unsigned char) code[2] << 8) | (uint32) (unsigned char) code[3];
}

const FUID componentClassId (0xABCDEF01, 0x9182FAEB, fourCharCode ("Tavr"), fourCharCode ("Brlt"));

/** Releases an interface pointer when it goes. */
template <typename Interface>
struct Owned
{
    Owned() = default;
    explicit Owned (Interface* p) : pointer (p) {}
    ~Owned()                            { reset(); }
    Owned (const Owned&) = delete;
    Owned& operator= (const Owned&) = delete;

    void reset()                        { if (pointer != nullptr) pointer->release(); pointer = nullptr; }
    Interface* operator->() const       { return pointer; }
    Interface* get() const              { return pointer; }
    explicit operator bool() const      { return pointer != nullptr; }

    Interface* pointer = nullptr;
};

template <typename Interface>
Interface* queryInterface (FUnknown* object)
{
    void* result = nullptr;

    if (object == nullptr || object->queryInterface (Interface::iid, &result) != kResultOk)
        return nullptr;

    return static_cast<Interface*> (result);
}

/** Collects what the plug-in writes to stderr (JUCE logs its assertions there) while it lives. */
class StderrCapture
{
public:
    StderrCapture()
    {
        std::fflush (stderr);
        saved = ::dup (STDERR_FILENO);
        file = std::tmpfile();

        if (file != nullptr)
            ::dup2 (::fileno (file), STDERR_FILENO);
    }

    ~StderrCapture()
    {
        const auto text = finish();
        std::fputs (text.c_str(), stderr);

        if (file != nullptr)
            std::fclose (file);
    }

    /** Restores stderr and returns what was written meanwhile. */
    std::string finish()
    {
        if (saved < 0)
            return {};

        std::fflush (stderr);
        ::dup2 (saved, STDERR_FILENO);
        ::close (saved);
        saved = -1;

        std::string text;

        if (file != nullptr)
        {
            std::rewind (file);
            char buffer[4096];

            for (size_t n; (n = std::fread (buffer, 1, sizeof (buffer), file)) > 0;)
                text.append (buffer, n);
        }

        captured = text;
        return text;
    }

    std::string captured;

private:
    int saved = -1;
    std::FILE* file = nullptr;
};

/** X errors seen while the test ran. Xlib's default handler ends the process, so a host installs
    its own, as every toolkit does; the plug-in (JUCE) installs none inside a host. */
std::vector<std::string> xErrors;

int recordXError (Display* display, XErrorEvent* event)
{
    char text[128] = {};
    ::XGetErrorText (display, event->error_code, text, sizeof (text));
    xErrors.push_back (std::string (text) + " (request " + std::to_string ((int) event->request_code) + ")");
    return 0;
}

/** The host's side of an open plug-in window: an X11 window, the plug frame the view resizes
    through, and the run loop that serves the plug-in's file descriptors and timers on the host's
    (this test's) thread. */
class HostWindow : public IPlugFrame,
                   public Linux::IRunLoop
{
public:
    explicit HostWindow (Display* displayToUse) : display (displayToUse)
    {
        window = ::XCreateSimpleWindow (display, DefaultRootWindow (display), 40, 40, 400, 300, 0, 0, 0);
        ::XMapWindow (display, window);
        ::XSync (display, False);
    }

    ~HostWindow()
    {
        ::XDestroyWindow (display, window);
        ::XSync (display, False);
    }

    Window getWindow() const noexcept   { return window; }

    /** The windows the plug-in has put into the host's window. */
    int countChildWindows() const
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        ::XSync (display, False);

        if (::XQueryTree (display, window, &root, &parent, &children, &count) == 0)
            return -1;

        if (children != nullptr)
            ::XFree (children);

        return (int) count;
    }

    /** Serves the plug-in's descriptors and timers for a while, as a host's event loop does. */
    void runFor (std::chrono::milliseconds duration)
    {
        const auto end = std::chrono::steady_clock::now() + duration;

        while (std::chrono::steady_clock::now() < end)
        {
            std::vector<pollfd> fds;

            for (const auto& h : handlers)
                fds.push_back ({ h.fd, POLLIN, 0 });

            ::poll (fds.data(), (nfds_t) fds.size(), 5);

            // A handler may register or unregister others while it runs: each is looked up again.
            for (const auto& fd : fds)
                if ((fd.revents & POLLIN) != 0)
                    for (const auto& h : std::vector<Handler> (handlers))
                        if (h.fd == fd.fd && isRegistered (h))
                            h.handler->onFDIsSet (h.fd);

            const auto now = std::chrono::steady_clock::now();

            for (auto& t : std::vector<Timer> (timers))
                if (now >= t.due && std::find_if (timers.begin(), timers.end(), [&t] (const Timer& o) { return o.handler == t.handler; }) != timers.end())
                {
                    t.handler->onTimer();

                    for (auto& live : timers)
                        if (live.handler == t.handler)
                            live.due = now + live.interval;
                }
        }
    }

    bool hasRunLoopRegistrations() const noexcept   { return ! handlers.empty() || ! timers.empty(); }

    int resizeRequests = 0;
    ViewRect lastRequest {};

    // FUnknown: the host owns this object; counting is not needed.
    tresult PLUGIN_API queryInterface (const TUID iid, void** object) override
    {
        if (FUnknownPrivate::iidEqual (iid, IPlugFrame::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid))
        {
            *object = static_cast<IPlugFrame*> (this);
            return kResultOk;
        }

        if (FUnknownPrivate::iidEqual (iid, Linux::IRunLoop::iid))
        {
            *object = static_cast<Linux::IRunLoop*> (this);
            return kResultOk;
        }

        *object = nullptr;
        return kNoInterface;
    }

    uint32 PLUGIN_API addRef() override     { return 1; }
    uint32 PLUGIN_API release() override    { return 1; }

    // IPlugFrame: the host follows the window's own size changes.
    tresult PLUGIN_API resizeView (IPlugView* view, ViewRect* newSize) override
    {
        if (view == nullptr || newSize == nullptr)
            return kInvalidArgument;

        ++resizeRequests;
        lastRequest = *newSize;
        ::XResizeWindow (display, window, (unsigned int) std::max (1, newSize->getWidth()), (unsigned int) std::max (1, newSize->getHeight()));
        ::XSync (display, False);
        return view->onSize (newSize);
    }

    // Linux::IRunLoop
    tresult PLUGIN_API registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
    {
        handlers.push_back ({ handler, fd });
        return kResultTrue;
    }

    tresult PLUGIN_API unregisterEventHandler (Linux::IEventHandler* handler) override
    {
        handlers.erase (std::remove_if (handlers.begin(), handlers.end(), [handler] (const Handler& h) { return h.handler == handler; }),
                        handlers.end());
        return kResultTrue;
    }

    tresult PLUGIN_API registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds) override
    {
        const auto interval = std::chrono::milliseconds (std::max<Linux::TimerInterval> (1, milliseconds));
        timers.push_back ({ handler, interval, std::chrono::steady_clock::now() + interval });
        return kResultTrue;
    }

    tresult PLUGIN_API unregisterTimer (Linux::ITimerHandler* handler) override
    {
        timers.erase (std::remove_if (timers.begin(), timers.end(), [handler] (const Timer& t) { return t.handler == handler; }),
                      timers.end());
        return kResultTrue;
    }

private:
    struct Handler
    {
        Linux::IEventHandler* handler;
        Linux::FileDescriptor fd;
    };

    struct Timer
    {
        Linux::ITimerHandler* handler;
        std::chrono::milliseconds interval;
        std::chrono::steady_clock::time_point due;
    };

    bool isRegistered (const Handler& h) const
    {
        return std::any_of (handlers.begin(), handlers.end(), [&h] (const Handler& o) { return o.handler == h.handler && o.fd == h.fd; });
    }

    Display* display;
    Window window = 0;
    std::vector<Handler> handlers;
    std::vector<Timer> timers;
};

/** One plug-in instance as a host sets it up for its window: component and edit controller,
    initialised and connected to each other. */
struct Instance
{
    explicit Instance (IPluginFactory& factory)
    {
        TUID classId;
        componentClassId.toTUID (classId);
        void* object = nullptr;

        if (factory.createInstance (classId, Vst::IComponent::iid, &object) != kResultOk || object == nullptr)
            return;

        component.pointer = static_cast<Vst::IComponent*> (object);

        if (component->initialize (nullptr) != kResultOk)
            return;

        TUID controllerId;

        if (component->getControllerClassId (controllerId) != kResultTrue)
            return;

        object = nullptr;

        if (factory.createInstance (controllerId, Vst::IEditController::iid, &object) != kResultOk || object == nullptr)
            return;

        controller.pointer = static_cast<Vst::IEditController*> (object);

        if (controller->initialize (nullptr) != kResultOk)
            return;

        componentConnection.pointer = queryInterface<Vst::IConnectionPoint> (component.get());
        controllerConnection.pointer = queryInterface<Vst::IConnectionPoint> (controller.get());

        if (componentConnection && controllerConnection)
        {
            componentConnection->connect (controllerConnection.get());
            controllerConnection->connect (componentConnection.get());
        }

        ready = true;
    }

    ~Instance()
    {
        if (componentConnection && controllerConnection)
        {
            componentConnection->disconnect (controllerConnection.get());
            controllerConnection->disconnect (componentConnection.get());
        }

        componentConnection.reset();
        controllerConnection.reset();

        if (controller)
            controller->terminate();

        if (component)
            component->terminate();
    }

    Owned<Vst::IComponent> component;
    Owned<Vst::IEditController> controller;
    Owned<Vst::IConnectionPoint> componentConnection;
    Owned<Vst::IConnectionPoint> controllerConnection;
    bool ready = false;
};

class Vst3EditorView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP() << "no X display: run under xvfb-run";

        ::XInitThreads();
        ::XSetErrorHandler (recordXError);
        display = ::XOpenDisplay (nullptr);
        ASSERT_NE (display, nullptr) << "cannot open the X display";

        // The plug-in's settings go to a fresh folder, never the user's own.
        char folderTemplate[] = "/tmp/brelt-vst3-view-XXXXXX";
        ASSERT_NE (::mkdtemp (folderTemplate), nullptr);
        configHome = folderTemplate;
        ::setenv ("XDG_CONFIG_HOME", folderTemplate, 1);
        ::setenv ("HOME", folderTemplate, 1);

        library = ::dlopen (BRELT_VST3_BINARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE (library, nullptr) << ::dlerror();

        using EntryFunction = bool (*) (void*);
        using FactoryFunction = IPluginFactory* (*)();
        auto entry = reinterpret_cast<EntryFunction> (::dlsym (library, "ModuleEntry"));
        moduleExit = reinterpret_cast<ExitFunction> (::dlsym (library, "ModuleExit"));
        auto getFactory = reinterpret_cast<FactoryFunction> (::dlsym (library, "GetPluginFactory"));
        ASSERT_TRUE (entry != nullptr && moduleExit != nullptr && getFactory != nullptr);

        entered = entry (library);
        ASSERT_TRUE (entered);
        factory.pointer = getFactory();
        ASSERT_TRUE (factory);
    }

    void TearDown() override
    {
        factory.reset();

        if (entered)
            moduleExit();

        // The library stays mapped until the process ends, as in most hosts.
        if (display != nullptr)
            ::XCloseDisplay (display);

        if (! configHome.empty())
        {
            std::error_code ignored;
            std::filesystem::remove_all (configHome, ignored);
        }
    }

    using ExitFunction = bool (*)();

    Display* display = nullptr;
    void* library = nullptr;
    ExitFunction moduleExit = nullptr;
    bool entered = false;
    Owned<IPluginFactory> factory;
    std::string configHome;
};
} // namespace

TEST_F (Vst3EditorView, OpensResizesAndClosesTheWindowTenTimesCleanly)
{
    StderrCapture log;

    for (int round = 0; round < 10; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        Instance instance (*factory.get());
        ASSERT_TRUE (instance.ready);

        Owned<IPlugView> view (instance.controller->createView (Vst::ViewType::kEditor));
        ASSERT_TRUE (view);
        EXPECT_EQ (view->isPlatformTypeSupported (kPlatformTypeX11EmbedWindowID), kResultTrue);

        // One editor per instance at a time.
        Owned<IPlugView> second (instance.controller->createView (Vst::ViewType::kEditor));
        EXPECT_FALSE (second);

        HostWindow host (display);
        ASSERT_EQ (view->setFrame (&host), kResultTrue);
        ASSERT_EQ (view->attached (reinterpret_cast<void*> (host.getWindow()), kPlatformTypeX11EmbedWindowID), kResultTrue);
        EXPECT_TRUE (host.hasRunLoopRegistrations()) << "the plug-in uses the host's run loop";

        // The window opens tall, then settles at its stored size once its posted call has run.
        host.runFor (std::chrono::milliseconds (400));
        ViewRect size {};
        ASSERT_EQ (view->getSize (&size), kResultTrue);
        EXPECT_EQ (size.getWidth(), 597);
        EXPECT_EQ (size.getHeight(), 531);
        EXPECT_GE (host.resizeRequests, 1);
        EXPECT_EQ (host.lastRequest.getHeight(), 531);
        EXPECT_GE (host.countChildWindows(), 1);

        // The host sizes the view as a host does after its own window changed.
        ViewRect requested { 0, 0, 597, 625 };
        EXPECT_EQ (view->checkSizeConstraint (&requested), kResultTrue);
        EXPECT_EQ (view->onSize (&requested), kResultTrue);
        host.runFor (std::chrono::milliseconds (100));

        EXPECT_EQ (view->removed(), kResultTrue);
        host.runFor (std::chrono::milliseconds (50));
        EXPECT_EQ (host.countChildWindows(), 0) << "the plug-in's window is gone";
        EXPECT_FALSE (host.hasRunLoopRegistrations()) << "the plug-in left the host's run loop";

        view->setFrame (nullptr);
        view.reset();
    }

    // JUCE asks for window-manager properties that a bare X server lacks (BadAtom); it ignores
    // the answers, and so does this host.
    std::sort (xErrors.begin(), xErrors.end());

    for (auto it = xErrors.begin(); it != xErrors.end();)
    {
        const auto next = std::upper_bound (it, xErrors.end(), *it);
        std::cout << "X error x" << (next - it) << ": " << *it << std::endl;
        it = next;
    }

    const auto text = log.finish();
    EXPECT_EQ (text.find ("JUCE Assertion failure"), std::string::npos) << text;
    EXPECT_EQ (text.find ("Leaked objects"), std::string::npos) << text;
}
