#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class PluginProcessor;
class ViewController;
class RealtimeController;
class OfflineController;

/** The plug-in window. The host owns it; it is built with the processor and its three controllers,
    which hold all the state it shows and outlive it. Message thread only.
*/
class PluginEditor : public juce::AudioProcessorEditor
{
public:
    PluginEditor (PluginProcessor& processor,
                  ViewController& viewController,
                  RealtimeController& realtimeController,
                  OfflineController& offlineController);
    ~PluginEditor() override;

    void paint (juce::Graphics& g) override;

private:
    PluginProcessor& pluginProcessor;
    ViewController& viewController;
    RealtimeController& realtimeController;
    OfflineController& offlineController;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginEditor)
};
