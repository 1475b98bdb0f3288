#include "plugin/processor/PluginProcessor.h"

// The processor tests link no views: their entry makes a processor without a window.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new PluginProcessor();
}
