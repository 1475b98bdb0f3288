#pragma once

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavrel
{

/** Passes the message to the current juce::Logger when one is set, otherwise writes it to the
    debugger output (juce::Logger::outputDebugString). Any thread, as the logger allows. */
void writeToLog (const juce::String& message);

/** A new juce::ToggleButton with default settings. */
std::unique_ptr<juce::ToggleButton> createToggleButton();

} // namespace tavrel
