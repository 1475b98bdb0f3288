#pragma once

#include <functional>

#include <juce_core/juce_core.h>

namespace tavrel
{

/** Opens a link with the system: a local file (file: URL) with its default application, any other
    URL (web page, mailto:) with the default browser or mail client. Returns whether the request was
    handed on; it does not wait for the other program.

    The call goes through a replaceable handler, so tests can see what would be opened without
    launching anything. Message thread only.
*/
bool openLink (const juce::URL& url);

using OpenLinkHandler = std::function<bool (const juce::URL&)>;

/** Replaces the handler openLink calls and returns the previous one; an empty handler restores the
    system's. Message thread only. */
OpenLinkHandler setOpenLinkHandler (OpenLinkHandler handler);

/** The system's handler. On Linux it starts "xdg-open" (found on PATH) with the file path or URL as
    its one argument (a link with "@" and no scheme as a "mailto:" link), without a shell, so no
    character of the link is ever interpreted as a command and an executable file is opened, not
    run. Returns false, launching nothing, for a missing local file, an empty link, or when
    xdg-open is not installed. */
bool openLinkWithSystem (const juce::URL& url);

} // namespace tavrel
