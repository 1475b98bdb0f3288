/*
 * Helpers for tests that need an X display. DisplayLock serialises tests across processes on one
 * display by taking an fcntl write lock on a per-display file in /tmp. It records the holder's pid
 * in an environment variable, so a child of the holder counts as holding the lock. PointerGrab
 * opens its own X connection and grabs the pointer on the root window; warp then moves the pointer
 * and waits until a query reports it at the target. Failures are reported through held and error
 * rather than exceptions.
 */
#include "tests/harness/DisplayAccess.h"
#include "tests/harness/Polling.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

#include <X11/Xlib.h>

namespace brelt::test
{
namespace
{
/** Calls attempt every few milliseconds until it succeeds or the time is up; returns its last answer. */
template <typename Attempt>
bool retryFor (int timeoutMilliseconds, Attempt attempt)
{
    return pollUntil (attempt, timeoutMilliseconds, [] { std::this_thread::sleep_for (std::chrono::milliseconds (10)); });
}

constexpr const char* holderVariable = "BRELT_DISPLAY_LOCK_HOLDER";

// Any character other than a letter, digit, '.' or '-' becomes '_', so ":0.0" gives
// /tmp/brelt-display-_0.0.lock.
std::string lockFileFor (const char* display)
{
    std::string name;

    for (const char* c = display; *c != 0; ++c)
        name += std::isalnum ((unsigned char) *c) != 0 || *c == '.' || *c == '-' ? *c : '_';

    return "/tmp/brelt-display-" + name + ".lock";
}
} // namespace

//==============================================================================
DisplayLock::DisplayLock (int timeoutMilliseconds)
{
    const auto* display = std::getenv ("DISPLAY");

    if (display == nullptr || *display == 0)
    {
        error = "no DISPLAY";
        return;
    }

    // fcntl record locks are per process, so a child of the holder would otherwise wait on its
    // parent; the child sets no descriptor, so its destructor releases nothing.
    if (const auto* holder = std::getenv (holderVariable); holder != nullptr && holder == std::to_string (::getppid()))
    {
        held = true;
        return;
    }

    const auto path = lockFileFor (display);
    // Close-on-exec: a program the test starts must not keep the file open once the test ends.
    const auto fd = ::open (path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);

    if (fd < 0)
    {
        error = "cannot open " + path + ": " + std::strerror (errno);
        return;
    }

    // Value-initialisation leaves l_start and l_len at 0, which locks the whole file.
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;

    const Deadline deadline (timeoutMilliseconds);

    for (;;)
    {
        // F_SETLK does not wait, so the loop retries every 10 ms until the deadline.
        if (::fcntl (fd, F_SETLK, &whole) == 0)
        {
            descriptor = fd;
            held = true;
            ::setenv (holderVariable, std::to_string (::getpid()).c_str(), 1);
            return;
        }

        const auto failure = errno;

        // EACCES and EAGAIN mean another process holds the lock and EINTR means the call was
        // interrupted; any other error ends the attempt at once.
        if (failure != EACCES && failure != EAGAIN && failure != EINTR)
        {
            error = "cannot lock " + path + ": " + std::strerror (failure);
            break;
        }

        if (deadline.hasPassed())
        {
            // Whole seconds are truncated: 2500 ms is reported as "2 s".
            error = "another test kept the display " + std::string (display) + " (" + path + ") for "
                  + std::to_string (timeoutMilliseconds / 1000) + " s";
            break;
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }

    ::close (fd);
}

DisplayLock::~DisplayLock()
{
    // Only a lock this object took itself is released and its variable cleared; one held through a
    // parent is left alone.
    if (descriptor >= 0)
    {
        ::unsetenv (holderVariable);
        ::close (descriptor);   // closing releases the process's record locks on the file
    }
}

//==============================================================================
struct PointerGrab::Connection
{
    ~Connection()
    {
        if (display != nullptr)
            ::XCloseDisplay (display);
    }

    ::Display* display = nullptr;
    ::Window root = 0;
};

PointerGrab::PointerGrab (int timeoutMilliseconds)
    : connection (std::make_unique<Connection>())
{
    auto& c = *connection;
    // nullptr connects to the display named by DISPLAY.
    c.display = ::XOpenDisplay (nullptr);

    if (c.display == nullptr)
    {
        error = "cannot open the X display";
        return;
    }

    c.root = DefaultRootWindow (c.display);
    int status = GrabSuccess;

    // No events selected and owner_events false: the pointer's events go to nobody.
    held = retryFor (timeoutMilliseconds, [&]
    {
        // Retried because another client may hold the pointer; status keeps the last answer for
        // the error text.
        status = ::XGrabPointer (c.display, c.root, False, 0, GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
        return status == GrabSuccess;
    });

    if (! held)
        error = "cannot grab the pointer (X status " + std::to_string (status) + ")";
}

PointerGrab::~PointerGrab()
{
    // XSync waits until the server has handled the ungrab before Connection's destructor closes
    // the display.
    if (held)
    {
        ::XUngrabPointer (connection->display, CurrentTime);
        ::XSync (connection->display, False);
    }
}

// Returns false at once without a grab; otherwise returns true only once a query on the root
// window reports the pointer exactly at (x, y).
bool PointerGrab::warp (int x, int y, int timeoutMilliseconds)
{
    if (! held)
        return false;

    auto& c = *connection;
    ::XWarpPointer (c.display, None, c.root, 0, 0, 0, 0, x, y);
    ::XSync (c.display, False);

    // The server moves the pointer when it next processes its input queue, which need not be before
    // it answers the sync.
    const auto arrived = retryFor (timeoutMilliseconds, [&]
    {
        ::Window root = 0, child = 0;
        int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
        unsigned int buttons = 0;

        return ::XQueryPointer (c.display, c.root, &root, &child, &rootX, &rootY, &windowX, &windowY, &buttons) != False
            && rootX == x && rootY == y;
    });

    if (! arrived)
        error = "the pointer did not arrive at (" + std::to_string (x) + ", " + std::to_string (y) + ")";

    return arrived;
}
} // namespace brelt::test
