#include "ui_toolkit/ToolkitHelpers.h"

namespace tavrel
{

void writeToLog (const juce::String& message)
{
    // juce::Logger::writeToLog falls back to the debugger output by itself when no logger is set.
    juce::Logger::writeToLog (message);
}

std::unique_ptr<juce::ToggleButton> createToggleButton()
{
    return std::make_unique<juce::ToggleButton>();
}

} // namespace tavrel
