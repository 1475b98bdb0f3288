#pragma once

#include <memory>
#include <string>

// The X display as a resource that test processes share: a parallel ctest under one xvfb-run runs
// several display tests at once, on one screen with one pointer and one keyboard focus. No JUCE
// here, so that test hosts without JUCE can take part.

namespace brelt::test
{
/** The X display named by DISPLAY, for one test process at a time.

    A test that puts windows on the screen, moves the pointer, takes the keyboard focus or captures
    the screen holds this for as long as it does, and every such test on the same display waits for
    it. It is a POSIX record lock on a file in /tmp named after the display: the kernel lets it go
    when the process ends, however it ends, and processes the test starts never hold it. A
    process started by the holder (a death test's child) holds the display through its parent:
    the holder names itself in the environment its children inherit.

    One per process (record locks of one process never exclude each other). Any thread. */
class DisplayLock
{
public:
    /** Waits, for at most the given time, until no other process holds the display's lock. */
    explicit DisplayLock (int timeoutMilliseconds = 300000);
    ~DisplayLock();

    /** Whether this process holds the display; when not, getError says why. */
    bool isHeld() const noexcept                { return held; }
    const std::string& getError() const noexcept { return error; }

private:
    int descriptor = -1;
    bool held = false;
    std::string error;

    DisplayLock (const DisplayLock&) = delete;
    DisplayLock& operator= (const DisplayLock&) = delete;
};

/** The X pointer grabbed, for the object's lifetime, by an X connection of its own that selects
    none of its events.

    While it is held no other client hears of the pointer: no motion, crossing or button events,
    also none from windows mapped or unmapped under it, reach any other window. The pointer can
    still be moved (warp) and read (any client's XQueryPointer, e.g. JUCE's
    Desktop::getMousePosition). Only one client on a display can hold a grab; hold the display's
    DisplayLock first.

    Not for tests that drive a window with real input (XTest, xdotool), which would go nowhere.
    The thread that made it only. */
class PointerGrab
{
public:
    /** Opens a connection to DISPLAY and grabs the pointer, retrying for at most the given time
        while another client has it. */
    explicit PointerGrab (int timeoutMilliseconds = 5000);

    /** Releases the grab and closes the connection. */
    ~PointerGrab();

    /** Whether the grab is held; when not, getError says why. */
    bool isHeld() const noexcept                { return held; }
    const std::string& getError() const noexcept { return error; }

    /** Moves the pointer to a position on the root window and waits, for at most the given time,
        until the server reports it there; false (with getError) when it does not. */
    bool warp (int x, int y, int timeoutMilliseconds = 2000);

private:
    struct Connection;
    std::unique_ptr<Connection> connection;
    bool held = false;
    std::string error;

    PointerGrab (const PointerGrab&) = delete;
    PointerGrab& operator= (const PointerGrab&) = delete;
};
} // namespace brelt::test
