// Opens the plug-in's window the way a Linux VST3 host does, through the SDK's interfaces only:
// the edit controller's "editor" view, attached to an X11 window of the host's, with a plug frame
// that provides the host's run loop. Needs an X display (CI runs it under Xvfb). No JUCE in this
// executable: the plug-in brings its own.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iostream>
#include <optional>
#include <poll.h>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "tests/harness/DisplayAccess.h"
#include "tests/host/Vst3TestHost.h"

// Last: Xlib's macros (None, Bool, Status ...) clash with the names of the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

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
    explicit HostWindow (Display* displayToUse)
        : display (displayToUse), hostThread (std::this_thread::get_id())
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

    /** Serves the plug-in's descriptors and timers for a while, as a host's event loop does, and
        hands a file offered by dropFile to the plug-in when it asks for it.

        JUCE reads its X connection when the host finds the descriptor readable, but also while it
        paints or syncs in a timer's callback; events that such a read queues inside Xlib (a click
        that came in meanwhile) then wait for the next event to arrive, however long. A host's
        loop cannot see them; this one sends the plug-in's window an event of no meaning now and
        then, so they wait no longer than that. */
    void runFor (std::chrono::milliseconds duration)
    {
        const auto end = std::chrono::steady_clock::now() + duration;
        auto nextWake = std::chrono::steady_clock::now();

        while (std::chrono::steady_clock::now() < end)
        {
            if (! offeredUri.empty())
                serveDropSelection();

            if (std::chrono::steady_clock::now() >= nextWake)
            {
                wakePlugIn();
                nextWake = std::chrono::steady_clock::now() + std::chrono::milliseconds (20);
            }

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

    /** Drops a file on the plug-in's window at a point of it, as a file manager's drag does
        (XDND): the host's window is the drag's source and owns the drop's selection, and runFor
        hands the file's URI to the plug-in when it asks. False when there is no plug-in window. */
    bool dropFile (const std::string& path, int x, int y)
    {
        const auto target = getChildWindow();

        if (target == 0)
            return false;

        offeredUri = "file://" + path + "\r\n";
        ::XSetSelectionOwner (display, atom ("XdndSelection"), window, CurrentTime);

        int rootX = 0, rootY = 0;
        Window child = 0;
        ::XTranslateCoordinates (display, target, DefaultRootWindow (display), x, y, &rootX, &rootY, &child);

        const auto send = [this, target] (const char* type, long l1, long l2, long l3, long l4)
        {
            XEvent event {};
            event.xclient.type = ClientMessage;
            event.xclient.window = target;
            event.xclient.message_type = atom (type);
            event.xclient.format = 32;
            event.xclient.data.l[0] = (long) window;
            event.xclient.data.l[1] = l1;
            event.xclient.data.l[2] = l2;
            event.xclient.data.l[3] = l3;
            event.xclient.data.l[4] = l4;
            ::XSendEvent (display, target, False, NoEventMask, &event);
            ::XFlush (display);
            runFor (std::chrono::milliseconds (50));
        };

        // Version 3 (JUCE's, which refuses later ones), the one type in the message itself; then
        // where the pointer is, and the drop.
        send ("XdndEnter", 3L << 24, (long) atom ("text/uri-list"), 0, 0);
        send ("XdndPosition", 0, ((long) rootX << 16) | (long) rootY, CurrentTime, (long) atom ("XdndActionCopy"));
        send ("XdndDrop", 0, CurrentTime, 0, 0);
        return true;
    }

    /** The window's size as the X server has it. */
    std::pair<int, int> getWindowSize (Window w) const
    {
        XWindowAttributes attributes {};
        ::XSync (display, False);
        ::XGetWindowAttributes (display, w, &attributes);
        return { attributes.width, attributes.height };
    }

    /** The plug-in's own window inside the host's; 0 when there is none. */
    Window getChildWindow() const
    {
        Window root = 0, parent = 0, *children = nullptr, first = 0;
        unsigned int count = 0;
        ::XSync (display, False);

        if (::XQueryTree (display, window, &root, &parent, &children, &count) != 0 && children != nullptr)
        {
            first = count > 0 ? children[0] : 0;
            ::XFree (children);
        }

        return first;
    }

    /** Does what an XEmbed embedder (JUCE's XEmbedComponent, GTK's socket, Qt's foreign window)
        does once the plug-in's window has appeared in the host's: sizes it to the host's window and
        tells it that it is embedded (XEMBED_EMBEDDED_NOTIFY, naming the host's window). False when
        there is no plug-in window to embed. */
    bool embedChildWindow()
    {
        const auto child = getChildWindow();

        if (child == 0)
            return false;

        const auto [width, height] = getWindowSize (window);
        ::XResizeWindow (display, child, (unsigned int) width, (unsigned int) height);

        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = child;
        event.xclient.message_type = ::XInternAtom (display, "_XEMBED", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = CurrentTime;
        event.xclient.data.l[1] = 0; // XEMBED_EMBEDDED_NOTIFY
        event.xclient.data.l[3] = (long) window;
        event.xclient.data.l[4] = 0; // the protocol's version
        ::XSendEvent (display, child, False, NoEventMask, &event);
        ::XSync (display, False);
        return true;
    }

    int resizeRequests = 0;
    ViewRect lastRequest {};

    // When set, the host answers every resize request with this size, as a host that gives the
    // view a slot of its own choosing does.
    std::optional<ViewRect> imposedSize;

    // Set by the test around IPlugView::attached: requests before it, or from a thread other than
    // the host's, are faults.
    bool attaching = false;
    int requestsBeforeAttaching = 0;
    std::atomic<int> requestsFromOtherThreads { 0 };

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

        // Counted first: a request from another thread must not touch the host's window.
        if (std::this_thread::get_id() != hostThread)
        {
            ++requestsFromOtherThreads;
            return kResultFalse;
        }

        if (! attaching)
            ++requestsBeforeAttaching;

        ++resizeRequests;
        lastRequest = *newSize;
        auto answer = imposedSize.value_or (*newSize);
        ::XResizeWindow (display, window, (unsigned int) std::max (1, answer.getWidth()), (unsigned int) std::max (1, answer.getHeight()));
        ::XSync (display, False);
        return view->onSize (&answer);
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
    Atom atom (const char* name) const    { return ::XInternAtom (display, name, False); }

    /** Makes the plug-in's X connection readable, with a client message JUCE ignores. */
    void wakePlugIn()
    {
        if (const auto child = getChildWindow())
        {
            XEvent event {};
            event.xclient.type = ClientMessage;
            event.xclient.window = child;
            event.xclient.message_type = atom ("BRELT_TEST_HOST_WAKE");
            event.xclient.format = 32;
            ::XSendEvent (display, child, False, NoEventMask, &event);
            ::XFlush (display);
        }
    }

    /** Answers the plug-in's requests for the dropped file's URI; drops the rest of this
        connection's events (the drop's status and end). */
    void serveDropSelection()
    {
        while (::XPending (display) > 0)
        {
            XEvent event {};
            ::XNextEvent (display, &event);

            if (event.type != SelectionRequest)
                continue;

            const auto& request = event.xselectionrequest;
            XEvent reply {};
            reply.xselection.type = SelectionNotify;
            reply.xselection.requestor = request.requestor;
            reply.xselection.selection = request.selection;
            reply.xselection.target = request.target;
            reply.xselection.time = request.time;
            reply.xselection.property = None;

            if (request.selection == atom ("XdndSelection") && request.target == atom ("text/uri-list"))
            {
                ::XChangeProperty (display, request.requestor, request.property, request.target, 8, PropModeReplace,
                                   reinterpret_cast<const unsigned char*> (offeredUri.data()), (int) offeredUri.size());
                reply.xselection.property = request.property;
            }

            ::XSendEvent (display, request.requestor, False, NoEventMask, &reply);
            ::XFlush (display);
        }
    }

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
    std::thread::id hostThread;
    Window window = 0;
    std::vector<Handler> handlers;
    std::vector<Timer> timers;
    std::string offeredUri;
};

/** The window's edge at a zoom, as JUCE reports it to the host: rounded to the nearest pixel, ties
    to even. */
int zoomed (int edge, float zoom)
{
    return (int) std::nearbyint ((float) edge * zoom);
}

/** Where a point of the page at zoom 1 lies on the page drawn at a zoom (truncated: the points
    probed lie away from edges). */
int atZoom (int coordinate, float zoom)
{
    return (int) ((float) coordinate * zoom);
}

/** A pixel of a captured area as 0xRRGGBB. */
struct Capture
{
    int width = 0, height = 0;
    std::vector<uint32> pixels;

    uint32 at (int x, int y) const
    {
        return x >= 0 && y >= 0 && x < width && y < height ? pixels[(size_t) (y * width + x)] : 0xffffffffu;
    }

    /** Writes a binary PPM, which ImageMagick turns into a PNG for a look at it. */
    void save (const std::string& path) const
    {
        std::ofstream out (path, std::ios::binary);
        out << "P6\n" << width << " " << height << "\n255\n";

        for (auto p : pixels)
            out << (char) ((p >> 16) & 0xff) << (char) ((p >> 8) & 0xff) << (char) (p & 0xff);
    }
};

bool near (uint32 colour, uint32 expected, int tolerance = 6)
{
    for (int shift : { 0, 8, 16 })
        if (std::abs ((int) ((colour >> shift) & 0xff) - (int) ((expected >> shift) & 0xff)) > tolerance)
            return false;

    return true;
}

constexpr uint32 windowBackground = 0x181a1f;

/** How the host holds the plug-in's window once attached: as a plain child of its own, or
    embedded with the XEmbed protocol as well. */
enum class Embedding
{
    plain,
    xembed
};

/** A host and zoom as a name, for traces and captures: "xembed-150". */
std::string describe (Embedding embedding, float zoom)
{
    return std::string (embedding == Embedding::xembed ? "xembed-" : "plain-") + std::to_string ((int) std::lround (zoom * 100.0f));
}

/** A view that the host opened: asked for its size, framed and attached as a Linux host does;
    removed and unframed when it goes. */
struct OpenView
{
    OpenView (Vst::IEditController& controller, Display* display, Embedding embedding = Embedding::plain)
        : host (display)
    {
        view.reset (controller.createView (Vst::ViewType::kEditor));

        if (view.get() == nullptr)
            return;

        // The host sizes its window from the view before it attaches it.
        view->getSize (&sizeBeforeAttaching);
        ::XResizeWindow (display, host.getWindow(), (unsigned int) std::max (1, sizeBeforeAttaching.getWidth()),
                         (unsigned int) std::max (1, sizeBeforeAttaching.getHeight()));
        ::XSync (display, False);

        framed = view->setFrame (&host) == kResultTrue;
        host.attaching = true;
        attached = view->attached (reinterpret_cast<void*> (host.getWindow()), kPlatformTypeX11EmbedWindowID) == kResultTrue;

        if (attached && embedding == Embedding::xembed)
            embedded = host.embedChildWindow();
    }

    ~OpenView()
    {
        if (view.get() == nullptr)
            return;

        if (attached)
            view->removed();

        host.attaching = false;
        host.runFor (std::chrono::milliseconds (20));
        view->setFrame (nullptr);
    }

    /** The view's reported size. */
    std::pair<int, int> getSize()
    {
        ViewRect size {};
        view->getSize (&size);
        return { size.getWidth(), size.getHeight() };
    }

    HostWindow host;
    brelt::vst3::ComPtr<IPlugView> view;
    ViewRect sizeBeforeAttaching {};
    bool framed = false, attached = false, embedded = false;
};

class Vst3EditorView : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (std::getenv ("DISPLAY") == nullptr)
            return;

        ::XInitThreads();
        ::XSetErrorHandler (recordXError);
        display = ::XOpenDisplay (nullptr);

        // The plug-in's settings go to a fresh folder, never the user's own.
        configHome = std::make_unique<brelt::vst3::ScopedConfigHome>();
        ::setenv ("HOME", configHome->getPath().c_str(), 1);
        module = std::make_unique<brelt::vst3::Vst3Module> (BRELT_VST3_BINARY);
    }

    static void TearDownTestSuite()
    {
        module.reset();
        configHome.reset();

        if (display != nullptr)
            ::XCloseDisplay (display);

        display = nullptr;
    }

    void SetUp() override
    {
        if (std::getenv ("DISPLAY") == nullptr)
            GTEST_SKIP() << "no X display: run under xvfb-run";

        ASSERT_NE (display, nullptr) << "cannot open the X display";
        ASSERT_TRUE (module->isLoaded()) << BRELT_VST3_BINARY << ": " << module->error;

        // Screen captures and XTest input must not meet another test's windows or pointer grab.
        displayLock = std::make_unique<brelt::test::DisplayLock>();
        ASSERT_TRUE (displayLock->isHeld()) << displayLock->getError();
    }

    /** Writes the settings file as it stands between sessions: only the zoom. Read by the next
        plug-in instance, once none is open. */
    static void storeZoom (float zoom)
    {
        const std::filesystem::path file (configHome->getSettingsFile());
        std::filesystem::create_directories (file.parent_path());
        std::ofstream (file, std::ios::trunc) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
                                              << "  <VALUE name=\"zoomFactor\" val=\"" << zoom << "\"/>\n</PROPERTIES>\n";
    }

    /** What the screen shows of the host's window. */
    static Capture capture (HostWindow& host)
    {
        const auto [width, height] = host.getWindowSize (host.getWindow());
        int x = 0, y = 0;
        Window child = 0;
        ::XTranslateCoordinates (display, host.getWindow(), DefaultRootWindow (display), 0, 0, &x, &y, &child);

        Capture result;
        auto* image = ::XGetImage (display, DefaultRootWindow (display), x, y, (unsigned int) width,
                                   (unsigned int) height, AllPlanes, ZPixmap);

        if (image == nullptr)
            return result;

        result.width = width;
        result.height = height;

        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
                result.pixels.push_back ((uint32) XGetPixel (image, column, row) & 0xffffff);

        XDestroyImage (image);
        return result;
    }

    /** Keeps a capture for a look at it, in the folder BRELT_VIEW_CAPTURE_DIR names (if any). */
    static void keep (const Capture& image, const std::string& name)
    {
        if (const auto* folder = std::getenv ("BRELT_VIEW_CAPTURE_DIR"))
            image.save (std::string (folder) + "/" + name + ".ppm");
    }

    /** Clicks the left button at a point of the host's window, serving the plug-in meanwhile. */
    static void click (HostWindow& host, int x, int y)
    {
        int rootX = 0, rootY = 0;
        Window child = 0;
        ::XTranslateCoordinates (display, host.getWindow(), DefaultRootWindow (display), x, y, &rootX, &rootY, &child);

        ::XTestFakeMotionEvent (display, -1, rootX, rootY, CurrentTime);
        ::XFlush (display);
        host.runFor (std::chrono::milliseconds (100));
        ::XTestFakeButtonEvent (display, 1, True, CurrentTime);
        ::XFlush (display);
        host.runFor (std::chrono::milliseconds (100));
        ::XTestFakeButtonEvent (display, 1, False, CurrentTime);
        ::XFlush (display);
        host.runFor (std::chrono::milliseconds (300));
    }

    /** The view at the zoomed size of the real-time page with or without its keyboard: reported,
        taken by the host's window and the plug-in's, and painted to its edges with the footer where
        that page has it (not the page stretched to the other height). */
    static void expectWindowAt (OpenView& open, float zoom, bool keyboardShown, const std::string& name)
    {
        const std::pair<int, int> expected { zoomed (597, zoom), zoomed (keyboardShown ? 625 : 531, zoom) };
        const auto at = [zoom] (int coordinate) { return atZoom (coordinate, zoom); };

        // A loaded machine may take a while to deliver the click and the resize; wait, bounded.
        const auto settled = [&]
        {
            return open.getSize() == expected
                && open.host.getWindowSize (open.host.getWindow()) == expected
                && open.host.getWindowSize (open.host.getChildWindow()) == expected;
        };

        for (int attempt = 0; attempt < 60 && ! settled(); ++attempt)
            open.host.runFor (std::chrono::milliseconds (50));

        open.host.runFor (std::chrono::milliseconds (100));

        EXPECT_EQ (open.getSize(), expected) << "reported size";
        EXPECT_EQ (open.host.getWindowSize (open.host.getWindow()), expected) << "the host's window";
        EXPECT_EQ (open.host.getWindowSize (open.host.getChildWindow()), expected) << "the plug-in's window";

        const auto image = capture (open.host);

        keep (image, name);

        EXPECT_TRUE (near (image.at (expected.first - 3, expected.second - 3), windowBackground)) << "bottom right corner";

        // Below the hidden footer bar, or below the keyboard, only the window's background.
        const auto belowFooter = image.at (at (300), at (keyboardShown ? 612 : 520));
        const auto inFooter = image.at (at (300), at (keyboardShown ? 560 : 490));
        EXPECT_TRUE (near (belowFooter, windowBackground)) << std::hex << belowFooter;
        EXPECT_FALSE (near (inFooter, windowBackground)) << std::hex << inFooter;
    }

    /** Serves the plug-in in short slices, as a host's event loop does, until the plug-in's first
        frame is on screen (its window background at the top left and bottom right corners, where
        the host's own window is black); then returns that frame. Empty when no whole frame was
        drawn within a generous bound. */
    static Capture captureFirstFrame (HostWindow& host)
    {
        for (int slice = 0; slice < 2000; ++slice)
        {
            host.runFor (std::chrono::milliseconds (5));
            auto image = capture (host);

            if (near (image.at (2, 2), windowBackground) && near (image.at (image.width - 3, image.height - 3), windowBackground))
                return image;
        }

        return {};
    }

    /** For each way of embedding and each zoom: stores the zoom, makes a new plug-in instance and
        has the host open its window, then runs body (open, zoom, caseName) with the case traced. */
    template <typename Body>
    static void forEachHostAndZoom (std::initializer_list<float> zooms, Body&& body)
    {
        for (const auto embedding : { Embedding::plain, Embedding::xembed })
        for (const auto zoom : zooms)
        {
            const auto caseName = describe (embedding, zoom);
            SCOPED_TRACE (caseName);
            storeZoom (zoom);

            brelt::vst3::PluginInstance instance (*module);
            ASSERT_TRUE (instance.isValid()) << instance.getError();

            OpenView open (instance.getController(), display, embedding);
            ASSERT_TRUE (open.attached);
            ASSERT_EQ (open.embedded, embedding == Embedding::xembed);

            body (open, zoom, caseName);
        }
    }

    /** Ends a death test's child with the exit code, once its settings folder is removed. */
    [[noreturn]] static void endChild (int exitCode)
    {
        configHome.reset();
        brelt::vst3::endDeathTestChild (exitCode);
    }

    /** Ends a death test's child as a host process ends once it has closed the plug-in, through
        the exit handlers (see Vst3ModuleFixture::exitChild). Only once every instance has gone. */
    [[noreturn]] static void exitChild (int exitCode)
    {
        module.reset();
        configHome.reset();
        brelt::vst3::endDeathTestChild (exitCode, brelt::vst3::ChildEnd::throughExitHandlers);
    }

    inline static Display* display = nullptr;
    inline static std::unique_ptr<brelt::vst3::ScopedConfigHome> configHome;
    inline static std::unique_ptr<brelt::vst3::Vst3Module> module;

    std::unique_ptr<brelt::test::DisplayLock> displayLock;
};

/** X errors JUCE causes on a bare X server (it asks for window-manager properties that are
    missing and ignores the answers), printed once each. */
void reportXErrors()
{
    std::sort (xErrors.begin(), xErrors.end());

    for (auto it = xErrors.begin(); it != xErrors.end();)
    {
        const auto next = std::upper_bound (it, xErrors.end(), *it);
        std::cout << "X error x" << (next - it) << ": " << *it << std::endl;
        it = next;
    }

    xErrors.clear();
}
} // namespace

TEST_F (Vst3EditorView, OpensResizesAndClosesTheWindowTenTimesCleanly)
{
    storeZoom (1.0f);
    brelt::vst3::StderrCapture log;

    for (int round = 0; round < 10; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        brelt::vst3::PluginInstance instance (*module);
        ASSERT_TRUE (instance.isValid()) << instance.getError();

        OpenView open (instance.getController(), display);
        ASSERT_NE (open.view.get(), nullptr);
        EXPECT_EQ (open.view->isPlatformTypeSupported (kPlatformTypeX11EmbedWindowID), kResultTrue);

        // One editor per instance at a time.
        brelt::vst3::ComPtr<IPlugView> second (instance.getController().createView (Vst::ViewType::kEditor));
        EXPECT_EQ (second.get(), nullptr);

        ASSERT_TRUE (open.framed);
        ASSERT_TRUE (open.attached);
        EXPECT_TRUE (open.host.hasRunLoopRegistrations()) << "the plug-in uses the host's run loop";

        // The window has its final size before the host attaches it, and keeps it.
        EXPECT_EQ (open.sizeBeforeAttaching.getWidth(), 597);
        EXPECT_EQ (open.sizeBeforeAttaching.getHeight(), 531);
        open.host.runFor (std::chrono::milliseconds (400));
        EXPECT_EQ (open.getSize(), std::make_pair (597, 531));
        EXPECT_EQ (open.host.lastRequest.getHeight(), 531);
        EXPECT_GE (open.host.countChildWindows(), 1);

        // The host sizes the view as a host does after its own window changed.
        ViewRect requested { 0, 0, 597, 625 };
        EXPECT_EQ (open.view->checkSizeConstraint (&requested), kResultTrue);
        EXPECT_EQ (open.view->onSize (&requested), kResultTrue);
        open.host.runFor (std::chrono::milliseconds (100));

        EXPECT_EQ (open.view->removed(), kResultTrue);
        open.attached = false;
        open.host.runFor (std::chrono::milliseconds (50));
        EXPECT_EQ (open.host.countChildWindows(), 0) << "the plug-in's window is gone";
        EXPECT_FALSE (open.host.hasRunLoopRegistrations()) << "the plug-in left the host's run loop";
        EXPECT_EQ (open.host.requestsBeforeAttaching, 0);
        EXPECT_EQ (open.host.requestsFromOtherThreads, 0);
    }

    reportXErrors();
    const auto text = log.finish();
    EXPECT_FALSE (brelt::vst3::containsAssertion (text)) << text;
    EXPECT_EQ (text.find ("Leaked objects"), std::string::npos) << text;
}

TEST_F (Vst3EditorView, OpensAtTheZoomedSizeOfTheKeyboardStateItShowsAtEveryStoredZoom)
{
    brelt::vst3::StderrCapture log;

    for (int step = 5; step <= 15; ++step)
    {
        const auto zoom = (float) step / 10.0f;
        const auto percent = std::to_string (step * 10);
        SCOPED_TRACE ("zoom " + percent + " %");
        storeZoom (zoom);

        brelt::vst3::PluginInstance instance (*module);
        ASSERT_TRUE (instance.isValid()) << instance.getError();

        {
            OpenView open (instance.getController(), display);
            ASSERT_TRUE (open.attached);
            EXPECT_EQ (open.sizeBeforeAttaching.getWidth(), zoomed (597, zoom));
            EXPECT_EQ (open.sizeBeforeAttaching.getHeight(), zoomed (531, zoom));
            open.host.runFor (std::chrono::milliseconds (400));
            expectWindowAt (open, zoom, false, "zoom" + percent + "-hidden");

            // The footer's chevron shows the keyboard: the window grows while open.
            // A click that took no effect within a few seconds on a stalled machine is sent again
            // (a late first one would show up as a wrong size below).
            for (int attempt = 0; attempt < 3; ++attempt)
            {
                click (open.host, (int) (551.0f * zoom), (int) (486.0f * zoom));

                for (int wait = 0; wait < 60 && open.getSize().second != zoomed (625, zoom); ++wait)
                    open.host.runFor (std::chrono::milliseconds (50));

                if (open.getSize().second == zoomed (625, zoom))
                    break;
            }

            expectWindowAt (open, zoom, true, "zoom" + percent + "-shown");
            EXPECT_EQ (open.host.requestsBeforeAttaching, 0);
        }

        {
            OpenView open (instance.getController(), display);
            ASSERT_TRUE (open.attached);
            EXPECT_EQ (open.sizeBeforeAttaching.getHeight(), zoomed (625, zoom));
            open.host.runFor (std::chrono::milliseconds (400));
            expectWindowAt (open, zoom, true, "zoom" + percent + "-reopened-shown");
            EXPECT_EQ (open.host.requestsBeforeAttaching, 0);
            EXPECT_EQ (open.host.requestsFromOtherThreads, 0);
        }
    }

    reportXErrors();
    const auto text = log.finish();
    EXPECT_FALSE (brelt::vst3::containsAssertion (text)) << text;
}

TEST_F (Vst3EditorView, OpensAndClosesFiftyTimesWhileAudioRuns)
{
    storeZoom (1.0f);
    brelt::vst3::StderrCapture log;

    brelt::vst3::PluginInstance instance (*module);
    ASSERT_TRUE (instance.isValid()) << instance.getError();
    ASSERT_TRUE (instance.setLayout (Vst::SpeakerArr::kStereo));
    constexpr int blockSize = 512;
    ASSERT_TRUE (instance.start (48000.0, blockSize));

    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };

    std::thread audio ([&]
    {
        brelt::vst3::AudioBlock block (2, blockSize);

        for (int n = 0; running; ++n)
        {
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < blockSize; ++i)
                    block.getInput (channel)[i] = (float) (0.3 * std::sin (2.0 * 3.141592653589793 * 261.63 * (n * blockSize + i) / 48000.0));

            instance.process (block, blockSize);
            ++blocks;
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    });

    for (int round = 0; round < 50; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        OpenView open (instance.getController(), display);
        ASSERT_TRUE (open.attached);
        EXPECT_EQ (open.sizeBeforeAttaching.getHeight(), 531);
        open.host.runFor (std::chrono::milliseconds (60));
        EXPECT_EQ (open.getSize(), std::make_pair (597, 531));
        EXPECT_EQ (open.host.requestsBeforeAttaching, 0);
        EXPECT_EQ (open.host.requestsFromOtherThreads, 0);
    }

    running = false;
    audio.join();
    instance.stop();
    EXPECT_GT (blocks.load(), 50);

    reportXErrors();
    const auto text = log.finish();
    EXPECT_FALSE (brelt::vst3::containsAssertion (text)) << text;
}

TEST_F (Vst3EditorView, DrawsEveryFrameFromTheFirstAtTheStoredZoom)
{
    // Points of the real-time page at zoom 1 and the colour each shows when the page opens: inside
    // the tuning box, the start/stop button (on: analysing) and the selected key's button, each
    // away from edges and text. Drawn at any other scale, other parts of the page land there.
    struct Probe
    {
        const char* what;
        int x, y;
        uint32 colour;
    };

    const Probe probes[] { { "tuning box",        52, 392, 0x333740 },
                           { "start/stop button", 456, 392, 0x41495a },
                           { "selected key",      240, 170, 0x474d59 },
                           { "header background", 150, 8,   windowBackground } };

    brelt::vst3::StderrCapture log;

    // Hosts that embed with XEmbed tell the plug-in's window so once it is attached; JUCE then sets
    // the window's bounds from its physical size, as if the zoom were 1.
    forEachHostAndZoom ({ 1.5f, 0.5f }, [&] (OpenView& open, float zoom, const std::string& caseName)
    {
        const auto expectAtZoom = [&] (const Capture& image, const std::string& frame)
        {
            ASSERT_GT (image.width, 0) << frame << ": no whole frame drawn";

            keep (image, "first-frames-" + caseName + "-" + frame);

            for (const auto& probe : probes)
            {
                const auto colour = image.at (atZoom (probe.x, zoom), atZoom (probe.y, zoom));
                EXPECT_TRUE (near (colour, probe.colour)) << frame << ", " << probe.what << ": " << std::hex << colour;
            }
        };

        expectAtZoom (captureFirstFrame (open.host), "first");

        // The frames that follow within about a second, without any input.
        for (int frame = 1; frame <= 10; ++frame)
        {
            open.host.runFor (std::chrono::milliseconds (100));
            expectAtZoom (capture (open.host), std::to_string (frame));
        }

        const std::pair<int, int> zoomedSize { zoomed (597, zoom), zoomed (531, zoom) };
        EXPECT_EQ (open.host.getWindowSize (open.host.getChildWindow()), zoomedSize) << "the plug-in's window";
    });

    reportXErrors();
    const auto text = log.finish();
    EXPECT_FALSE (brelt::vst3::containsAssertion (text)) << text;
}

TEST_F (Vst3EditorView, TakesAClickOnFileRightAfterOpeningAtTheStoredZoom)
{
    // The header's File button, away from its text, and a point that the real-time page's
    // start/stop button covers and the file page's Open box, at zoom 1; the Open box's colour.
    constexpr int fileX = 222, fileY = 30, pageX = 456, pageY = 392;
    constexpr uint32 openBox = 0x1d2026;

    brelt::vst3::StderrCapture log;

    forEachHostAndZoom ({ 0.5f, 1.5f }, [&] (OpenView& open, float zoom, const std::string& caseName)
    {
        ASSERT_GT (captureFirstFrame (open.host).width, 0) << "no whole frame drawn";

        const auto at = [zoom] (int coordinate) { return atZoom (coordinate, zoom); };
        const auto showsFilePage = [&] { return near (capture (open.host).at (at (pageX), at (pageY)), openBox); };
        ASSERT_FALSE (showsFilePage()) << "the real-time page shows first";

        // Xvfb under load now and then drops a synthetic click: one that took no effect is sent again.
        for (int attempt = 0; attempt < 3 && ! showsFilePage(); ++attempt)
            click (open.host, at (fileX), at (fileY));

        const auto image = capture (open.host);

        keep (image, "file-click-" + caseName);
        EXPECT_TRUE (near (image.at (at (pageX), at (pageY)), openBox)) << "no file page: " << std::hex << image.at (at (pageX), at (pageY));
    });

    reportXErrors();
    const auto text = log.finish();
    EXPECT_FALSE (brelt::vst3::containsAssertion (text)) << text;
}

TEST_F (Vst3EditorView, AsksForItsOwnSizeWhenTheHostSizesItOtherwise)
{
    constexpr float zoom = 1.5f;
    storeZoom (zoom);
    brelt::vst3::StderrCapture log;

    brelt::vst3::PluginInstance instance (*module);
    ASSERT_TRUE (instance.isValid()) << instance.getError();

    OpenView open (instance.getController(), display);
    ASSERT_TRUE (open.attached);
    open.host.runFor (std::chrono::milliseconds (400));

    // The window has no other size: stretched, it would lay its page out at the host's size.
    ViewRect other { 0, 0, 1000, 1000 };
    auto requests = open.host.resizeRequests;
    EXPECT_EQ (open.view->onSize (&other), kResultTrue);
    EXPECT_EQ (open.host.resizeRequests, requests + 1);
    EXPECT_EQ (std::make_pair (open.host.lastRequest.getWidth(), open.host.lastRequest.getHeight()),
               std::make_pair (zoomed (597, zoom), zoomed (531, zoom)));
    expectWindowAt (open, zoom, false, "host-sized");

    // A host that answers with its own size again: one request, not an endless exchange, and the
    // window keeps its size in the host's larger one.
    open.host.imposedSize = other;
    requests = open.host.resizeRequests;
    EXPECT_EQ (open.view->onSize (&other), kResultTrue);
    EXPECT_EQ (open.host.resizeRequests, requests + 1);
    open.host.runFor (std::chrono::milliseconds (200));
    EXPECT_EQ (open.getSize(), std::make_pair (zoomed (597, zoom), zoomed (531, zoom)));

    reportXErrors();
    const auto text = log.finish();
    EXPECT_FALSE (brelt::vst3::containsAssertion (text)) << text;
}

// A host that ends the plug-in while its window is attached: it terminates and releases the
// component and the edit controller, then keeps serving, sizing and clicking the window. JUCE's
// wrapper deletes the processor first; from then on the window must touch nothing of it. Run under
// AddressSanitizer, a use of what the processor held is a failure. The host stops before removing
// the view: JUCE 7.0.5's wrapper itself then tells the deleted processor that its editor goes.
TEST_F (Vst3EditorView, EndedWithItsWindowAttachedTouchesNothingOfThePlugIn)
{
    storeZoom (1.0f);

    // The child starts afresh (its own display connection and module) rather than as a copy of
    // this process and its threads.
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    const auto endThePlugInWithItsWindowAttached = []
    {
        const auto fail = [] (const char* what)
        {
            std::cerr << "host: " << what << std::endl;
            endChild (1);
        };

        auto instance = std::make_unique<brelt::vst3::PluginInstance> (*module);

        if (! instance->isValid() || ! instance->setLayout (Vst::SpeakerArr::kStereo) || ! instance->start (48000.0, 512))
            fail ("the plug-in did not start");

        // Never destroyed: its destructor would remove the view.
        auto* open = new OpenView (instance->getController(), display);

        if (! open->attached)
            fail ("the view was not attached");

        open->host.runFor (std::chrono::milliseconds (300));
        instance->terminate();

        // The host goes on: its run loop serves the window's timers and repaints, it sizes the
        // window, and the user clicks the header's "File" and the start/stop button.
        open->host.runFor (std::chrono::milliseconds (300));
        ViewRect requested { 0, 0, 597, 625 };
        ::XResizeWindow (display, open->host.getWindow(), 597, 625);
        open->view->onSize (&requested);
        click (open->host, 222, 30);
        click (open->host, 456, 392);
        open->host.runFor (std::chrono::milliseconds (500));

        ViewRect reported {};

        if (open->view->getSize (&reported) != kResultTrue || reported.getWidth() != 597 || reported.getHeight() != 625)
            fail ("the view does not report the size it was given");

        endChild (0);
    };

    EXPECT_EXIT (endThePlugInWithItsWindowAttached(), ::testing::ExitedWithCode (0),
                 ::testing::Not (::testing::HasSubstr ("JUCE Assertion failure")));
}

namespace
{
/** Twenty minutes of a quiet tone as a 16-bit mono WAV at 8 kHz: its analysis takes seconds even
    on a fast machine. */
void writeLongWav (const std::string& path)
{
    constexpr uint32 rate = 8000, seconds = 20 * 60, dataBytes = rate * seconds * 2;
    std::ofstream out (path, std::ios::binary);

    const auto put = [&out] (uint32 value, int bytes)
    {
        for (int i = 0; i < bytes; ++i)
            out.put ((char) ((value >> (8 * i)) & 0xff));
    };

    out << "RIFF";
    put (36 + dataBytes, 4);
    out << "WAVEfmt ";
    put (16, 4);
    put (1, 2);             // PCM
    put (1, 2);             // mono
    put (rate, 4);
    put (rate * 2, 4);
    put (2, 2);
    put (16, 2);
    out << "data";
    put (dataBytes, 4);

    std::vector<char> second;

    for (uint32 i = 0; i < rate; ++i)
    {
        const auto sample = (int16) std::lround (6000.0 * std::sin (2.0 * 3.141592653589793 * 220.0 * i / rate));
        second.push_back ((char) (sample & 0xff));
        second.push_back ((char) ((sample >> 8) & 0xff));
    }

    for (uint32 s = 0; s < seconds; ++s)
        out.write (second.data(), (std::streamsize) second.size());
}
} // namespace

// A host that lets go of the edit controller after the component while the plug-in analyses a file
// that the user dropped on its window, which the host has opened and closed again. JUCE's wrapper
// deletes the processor inside the controller's terminate() on the host's thread, without the
// message thread's lock, while JUCE's own message thread (the plug-in's again once no window is
// open) delivers the file page's timer, the graph's update and the other timers. Each round's
// instance is the only one, so JUCE must stay up until its processor has gone, and then leave
// nothing behind (see Vst3TeardownOrderTests), after a session in which the host's run loop
// delivered JUCE's messages. The rounds run in a child process that ends as a host process does and
// whose standard error must hold no JUCE assertion; under the sanitizers a delivery into the
// processor being deleted ends it.
TEST_F (Vst3EditorView, EndedControllerLastWhileAnalysingADroppedFileOnAnyThread)
{
    storeZoom (1.0f);
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    const auto song = configHome->getPath() + "/long.wav";
    writeLongWav (song);

    // A point of the real-time page away from its controls; the header's File button, which shows
    // pressed once the file page shows (a drop on either page analyses the file there); and a
    // point of the file page's Open box, lit while an analysis runs.
    constexpr int dropX = 150, dropY = 200, fileButtonX = 230, fileButtonY = 26, openX = 456, openY = 392;
    constexpr uint32 pressed = 0x41495a, openBoxIdle = 0x1d2026;
    constexpr int rounds = 6;

    const auto endWhileAnalysing = [&song] (bool onWorkerThread)
    {
        const auto fail = [] (const std::string& what)
        {
            std::cerr << "host: " << what << std::endl;
            endChild (1);
        };

        const auto start = [&fail]
        {
            auto instance = std::make_unique<brelt::vst3::PluginInstance> (*module);

            if (! instance->isValid() || ! instance->setLayout (Vst::SpeakerArr::kStereo) || ! instance->start (48000.0, 512))
                fail ("the plug-in did not start");

            return instance;
        };

        const brelt::vst3::FrameworkLeftovers leftovers (*module);
        bool outlived = false;

        if (! leftovers.canTell())
            fail ("JUCE's message manager is not among the plug-in's symbols");

        for (int round = 0; round < rounds; ++round)
        {
            auto instance = start();

            {
                OpenView open (instance->getController(), display);

                if (! open.attached || captureFirstFrame (open.host).width == 0)
                    fail ("the window did not open");

                // A loaded machine may take a while to deliver the drop; one that took no effect
                // within seconds is made again.
                bool analysing = false;

                for (int attempt = 0; attempt < 3 && ! analysing; ++attempt)
                {
                    if (! open.host.dropFile (song, dropX, dropY))
                        fail ("no window to drop the file on");

                    for (int wait = 0; wait < 100 && ! analysing; ++wait)
                    {
                        open.host.runFor (std::chrono::milliseconds (20));
                        const auto image = capture (open.host);
                        analysing = near (image.at (fileButtonX, fileButtonY), pressed) && ! near (image.at (openX, openY), openBoxIdle);
                    }
                }

                keep (capture (open.host), "controller-last-dropped-" + std::to_string (round));

                if (! analysing)
                    fail ("round " + std::to_string (round) + ": the dropped file was not analysed");
            }

            const auto end = [&instance] { instance->terminate (brelt::vst3::PluginInstance::LastReleased::controller); };

            if (onWorkerThread)
                std::thread (end).join();
            else
                end();

            // An analysis that could not stop at once ends on its own a moment later, and only
            // then closes the file.
            auto left = leftovers.find();

            for (int wait = 0; wait < 1000 && ! left.empty(); ++wait)
            {
                std::this_thread::sleep_for (std::chrono::milliseconds (10));
                left = leftovers.find();
            }

            if (! left.empty())
            {
                std::cerr << "host: after round " << round << " the instance left" << left << std::endl;
                outlived = true;
            }
        }

        exitChild (outlived ? 1 : 0);
    };

    for (const auto onWorkerThread : { false, true })
    {
        SCOPED_TRACE (onWorkerThread ? "worker thread" : "main thread");
        EXPECT_EXIT (endWhileAnalysing (onWorkerThread), ::testing::ExitedWithCode (0),
                     ::testing::Not (::testing::HasSubstr ("JUCE Assertion failure")));
    }
}
