#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/**
    What the plug-in's inner graph nodes (the analysis node, the synthesiser) share: one stereo
    input bus "Input" and one stereo output bus "Output", both enabled, and the answers of a node
    that only its owner sees: no tail, MIDI in but none out, no editor, one program without a
    name, no state of its own. Subclasses add the name, the processing and their layouts.
    Thread-safe as juce::AudioProcessor; nothing here touches state.
*/
class GraphNode : public juce::AudioProcessor
{
public:
    GraphNode();

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

private:
    JUCE_DECLARE_NON_COPYABLE (GraphNode)
};
