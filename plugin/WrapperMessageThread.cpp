#include <juce_core/system/juce_TargetPlatform.h>

// The wrapper's thread is declared in a header of JUCE's plug-in client that needs JUCE's X11
// declarations, which only come with the first inclusion of the GUI module's header.
#if JUCE_LINUX || JUCE_BSD
 #define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#endif

#include <juce_gui_basics/juce_gui_basics.h>

#if JUCE_LINUX || JUCE_BSD
 #include <juce_audio_plugin_client/utility/juce_LinuxMessageThread.h>
#endif

#include "plugin/WrapperMessageThread.h"

std::shared_ptr<void> holdWrapperMessageThread ([[maybe_unused]] juce::AudioProcessor::WrapperType wrapperType)
{
   #if JUCE_LINUX || JUCE_BSD
    // The same shared thread as the wrapper's: JUCE keeps one per type and library.
    if (wrapperType == juce::AudioProcessor::wrapperType_VST3)
        return std::make_shared<juce::SharedResourcePointer<juce::MessageThread>>();
   #endif

    return nullptr;
}
