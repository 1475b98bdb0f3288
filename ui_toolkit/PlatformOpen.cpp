#include "ui_toolkit/PlatformOpen.h"

#if JUCE_LINUX || JUCE_BSD
 #include <cerrno>
 #include <sys/wait.h>
 #include <unistd.h>
#endif

namespace tavrel
{

namespace
{
    OpenLinkHandler& currentHandler()
    {
        static OpenLinkHandler handler;
        return handler;
    }

   #if JUCE_LINUX || JUCE_BSD
    juce::String findProgram (const juce::String& name)
    {
        const auto path = juce::SystemStats::getEnvironmentVariable ("PATH", "/usr/local/bin:/usr/bin:/bin");

        for (const auto& folder : juce::StringArray::fromTokens (path, ":", {}))
        {
            if (! juce::File::isAbsolutePath (folder))
                continue;

            const auto candidate = juce::File (folder).getChildFile (name);

            if (candidate.existsAsFile() && access (candidate.getFullPathName().toRawUTF8(), X_OK) == 0)
                return candidate.getFullPathName();
        }

        return {};
    }

    bool startXdgOpen (const juce::String& target)
    {
        // xdg-open would read a leading '-' as an option.
        if (target.isEmpty() || target.startsWithChar ('-'))
            return false;

        const auto program = findProgram ("xdg-open");

        if (program.isEmpty())
            return false;

        // Everything the child needs is prepared before fork: only exec and _exit run after it.
        const char* const argv[] = { program.toRawUTF8(), target.toRawUTF8(), nullptr };

        const auto child = fork();

        if (child < 0)
            return false;

        if (child == 0)
        {
            // A grandchild does the work, so the host never keeps a zombie and never waits for it.
            setsid();

            if (fork() == 0)
            {
                execv (argv[0], const_cast<char* const*> (argv));
                _exit (127);
            }

            _exit (0);
        }

        int status = 0;
        while (waitpid (child, &status, 0) < 0 && errno == EINTR) {}
        return true;
    }
   #endif
} // namespace

bool openLink (const juce::URL& url)
{
    if (auto& handler = currentHandler())
        return handler (url);

    return openLinkWithSystem (url);
}

OpenLinkHandler setOpenLinkHandler (OpenLinkHandler handler)
{
    auto previous = std::move (currentHandler());
    currentHandler() = std::move (handler);
    return previous;
}

bool openLinkWithSystem (const juce::URL& url)
{
    if (url.isLocalFile())
    {
        const auto file = url.getLocalFile();

        if (! file.exists())
            return false;

       #if JUCE_LINUX || JUCE_BSD
        return startXdgOpen (file.getFullPathName());
       #else
        return file.startAsProcess();
       #endif
    }

    if (url.isEmpty())
        return false;

   #if JUCE_LINUX || JUCE_BSD
    auto target = url.toString (true);

    // As juce::URL::launchInDefaultBrowser does: an address with "@" and no scheme is an e-mail.
    if (target.containsChar ('@') && ! target.containsChar (':'))
        target = "mailto:" + target;

    return startXdgOpen (target);
   #else
    return url.launchInDefaultBrowser();
   #endif
}

} // namespace tavrel
