#include "plugin/editor/PluginEditor.h"

#include "plugin/processor/PluginProcessor.h"

namespace
{
constexpr int defaultWidth = 800;
constexpr int defaultHeight = 560;
constexpr juce::uint32 windowBackground = 0xff181a1f;
} // namespace

PluginEditor::PluginEditor (PluginProcessor& processor,
                            ViewController& views,
                            RealtimeController& realtime,
                            OfflineController& offline)
    : juce::AudioProcessorEditor (processor),
      pluginProcessor (processor),
      viewController (views),
      realtimeController (realtime),
      offlineController (offline)
{
    setSize (defaultWidth, defaultHeight);
}

PluginEditor::~PluginEditor() = default;

void PluginEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (windowBackground));
}
