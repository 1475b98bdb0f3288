#include "plugin/editor/PluginEditor.h"
#include "plugin/processor/PluginProcessor.h"

// The factory that JUCE's plug-in wrappers call; they set the wrapper type around the call. The
// window is handed to the processor from here, so the processor never depends on the views.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new PluginProcessor ([] (PluginProcessor& processor) -> juce::AudioProcessorEditor*
    {
        return new PluginEditor (processor,
                                 processor.getViewController(),
                                 processor.getRealtimeController(),
                                 processor.getOfflineController());
    });
}
