/*
 * Fills in the fixed answers for the plug-in's inner graph nodes: the constructor declares the two
 * enabled stereo buses, and every override returns a constant or does nothing, so a subclass
 * supplies only its name, processing and layouts.
 */
#include "plugin/processor/GraphNode.h"

// The true flags start both buses enabled, so a node reports two input and two output channels
// until its layout is changed.
GraphNode::GraphNode()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
}

double GraphNode::getTailLengthSeconds() const                      { return 0.0; }
bool GraphNode::acceptsMidi() const                                 { return true; }
bool GraphNode::producesMidi() const                                { return false; }
bool GraphNode::isMidiEffect() const                                { return false; }
juce::AudioProcessorEditor* GraphNode::createEditor()               { return nullptr; }
bool GraphNode::hasEditor() const                                   { return false; }
int GraphNode::getNumPrograms()                                     { return 1; }
int GraphNode::getCurrentProgram()                                  { return 0; }
// The index is ignored, since getNumPrograms reports a single program, 0.
void GraphNode::setCurrentProgram (int)                             {}
const juce::String GraphNode::getProgramName (int)                  { return {}; }
void GraphNode::changeProgramName (int, const juce::String&)        {}
// Leaves destData untouched, and setStateInformation ignores its bytes, so a node carries nothing
// of its own through a save and load.
void GraphNode::getStateInformation (juce::MemoryBlock&)            {}
void GraphNode::setStateInformation (const void*, int)              {}
