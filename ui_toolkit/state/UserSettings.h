#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace tavrel
{

/** The user settings of an ApplicationProperties, opened on first use; null, without opening
    anything, while the properties have no storage parameters (no application name). Message
    thread only. */
juce::PropertiesFile* findUserSettings (juce::ApplicationProperties& properties);

} // namespace tavrel
