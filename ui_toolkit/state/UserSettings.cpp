#include "ui_toolkit/state/UserSettings.h"

namespace tavrel
{

juce::PropertiesFile* findUserSettings (juce::ApplicationProperties& properties)
{
    // Without an application name JUCE cannot name the file: it asserts and returns null.
    if (properties.getStorageParameters().applicationName.isEmpty())
        return nullptr;

    return properties.getUserSettings();
}

} // namespace tavrel
