// Runs a command on the X display named by DISPLAY while a settings manager (XSETTINGS) on that
// display names the desktop theme, and exits with the command's status.
//
// JUCE asks the display's settings manager for the theme when its desktop is first made; with none
// (a bare Xvfb), it forks /usr/bin/gsettings instead, on whichever thread makes the desktop. A
// sanitizer's forked child can deadlock on the runtime's own lock before it reaches exec, and then
// holds the pipes of the process it came from: a death test's parent waits on them until its
// timeout. With the theme named here, no test process forks for it.
//
// Usage: brelt_display_session command [arguments...]

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

extern char** environ;

namespace
{
pid_t commandProcess = 0;

void forwardSignal (int signalNumber)
{
    if (commandProcess > 0)
        ::kill (commandProcess, signalNumber);
}

void appendCard16 (std::vector<unsigned char>& bytes, unsigned int value)
{
    const auto v = (unsigned short) value;
    const auto* p = reinterpret_cast<const unsigned char*> (&v);
    bytes.insert (bytes.end(), p, p + sizeof (v));
}

void appendCard32 (std::vector<unsigned char>& bytes, unsigned int value)
{
    const auto* p = reinterpret_cast<const unsigned char*> (&value);
    bytes.insert (bytes.end(), p, p + sizeof (value));
}

void appendPadded (std::vector<unsigned char>& bytes, const std::string& text)
{
    bytes.insert (bytes.end(), text.begin(), text.end());
    bytes.resize ((bytes.size() + 3) & ~(size_t) 3, 0);
}

/** The _XSETTINGS_SETTINGS property holding one string setting, in this machine's byte order. */
std::vector<unsigned char> settingsProperty (const std::string& name, const std::string& value)
{
    const unsigned int one = 1;
    const auto littleEndian = *reinterpret_cast<const unsigned char*> (&one) == 1;

    std::vector<unsigned char> bytes { (unsigned char) (littleEndian ? LSBFirst : MSBFirst), 0, 0, 0 };
    appendCard32 (bytes, 0); // serial
    appendCard32 (bytes, 1); // number of settings

    bytes.push_back (1);     // a string
    bytes.push_back (0);
    appendCard16 (bytes, (unsigned int) name.size());
    appendPadded (bytes, name);
    appendCard32 (bytes, 0); // serial of the last change
    appendCard32 (bytes, (unsigned int) value.size());
    appendPadded (bytes, value);
    return bytes;
}

/** Owns the screen's settings selection with a window that holds the theme's name; false when the
    display cannot be opened or the selection not taken. The ownership lasts as long as the
    connection, which the caller keeps open. */
bool nameTheTheme (Display* display)
{
    const auto screen = DefaultScreen (display);
    const auto root = RootWindow (display, screen);
    const auto selection = ::XInternAtom (display, ("_XSETTINGS_S" + std::to_string (screen)).c_str(), False);
    const auto settingsAtom = ::XInternAtom (display, "_XSETTINGS_SETTINGS", False);

    const auto window = ::XCreateSimpleWindow (display, root, -1, -1, 1, 1, 0, 0, 0);
    const auto property = settingsProperty ("Net/ThemeName", "Adwaita");
    ::XChangeProperty (display, window, settingsAtom, settingsAtom, 8, PropModeReplace,
                       property.data(), (int) property.size());

    // A timestamp from the server, as the protocol asks of a selection's owner.
    ::XSelectInput (display, window, PropertyChangeMask);
    ::XChangeProperty (display, window, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                       reinterpret_cast<const unsigned char*> ("brelt"), 5);
    XEvent event {};
    ::XWindowEvent (display, window, PropertyChangeMask, &event);
    const auto time = event.xproperty.time;
    ::XSelectInput (display, window, NoEventMask);

    ::XSetSelectionOwner (display, selection, window, time);

    if (::XGetSelectionOwner (display, selection) != window)
        return false;

    // Clients already running hear of the new manager.
    XEvent announcement {};
    announcement.xclient.type = ClientMessage;
    announcement.xclient.window = root;
    announcement.xclient.message_type = ::XInternAtom (display, "MANAGER", False);
    announcement.xclient.format = 32;
    announcement.xclient.data.l[0] = (long) time;
    announcement.xclient.data.l[1] = (long) selection;
    announcement.xclient.data.l[2] = (long) window;
    ::XSendEvent (display, root, False, StructureNotifyMask, &announcement);
    ::XSync (display, False);
    return true;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: %s command [arguments...]\n", argv[0]);
        return 2;
    }

    auto* display = ::XOpenDisplay (nullptr);

    if (display == nullptr || ! nameTheTheme (display))
    {
        std::fprintf (stderr, "%s: cannot name the theme on the X display '%s'\n", argv[0],
                      std::getenv ("DISPLAY") != nullptr ? std::getenv ("DISPLAY") : "");
        return 2;
    }

    // The command must not inherit the connection that keeps the selection.
    ::fcntl (ConnectionNumber (display), F_SETFD, FD_CLOEXEC);

    std::signal (SIGINT, forwardSignal);
    std::signal (SIGTERM, forwardSignal);
    std::signal (SIGHUP, forwardSignal);

    if (const auto error = ::posix_spawnp (&commandProcess, argv[1], nullptr, nullptr, argv + 1, environ); error != 0)
    {
        std::fprintf (stderr, "%s: cannot start %s: %s\n", argv[0], argv[1], std::strerror (error));
        return 127;
    }

    int status = 0;

    while (::waitpid (commandProcess, &status, 0) < 0)
        if (errno != EINTR)
            return 1;

    ::XCloseDisplay (display);
    return WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
}
