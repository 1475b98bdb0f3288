#include "plugin/WrapperMessageThread.h"
#include "plugin/editor/PluginEditor.h"
#include "plugin/processor/PluginProcessor.h"

// The factory that JUCE's plug-in wrappers call; they set the wrapper type around the call. The
// window is handed to the processor from here, so the processor never depends on the views; so is
// the wrapper's message thread, which the processor keeps running for as long as it keeps JUCE up.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    auto makeEditor = [] (PluginProcessor& processor) -> juce::AudioProcessorEditor*
    {
        return new PluginEditor (processor,
                                 processor.getViewController(),
                                 processor.getRealtimeController(),
                                 processor.getOfflineController());
    };

    return new PluginProcessor (std::move (makeEditor),
                                holdWrapperMessageThread (juce::PluginHostType::getPluginLoadedAs()));
}
