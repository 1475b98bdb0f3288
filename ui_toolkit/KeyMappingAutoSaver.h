#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_data_structures/juce_data_structures.h>

namespace tavrel
{

/** Keeps a user's keyboard shortcuts: whenever the watched mapping set changes, its differences
    from the default mappings replace the XML under "KeyMapping" in the user settings of the
    application properties. When the settings file is written is up to the properties.

    Neither the mapping set nor the properties is owned; both must outlive the saver. While the
    properties have no storage parameters nothing is stored. Message thread only.
*/
class KeyMappingAutoSaver : public juce::ChangeListener
{
public:
    KeyMappingAutoSaver (juce::KeyPressMappingSet& mappings, juce::ApplicationProperties& properties);
    ~KeyMappingAutoSaver() override;

    /** Stores the mappings when the source is the watched set; ignores any other broadcaster. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    juce::KeyPressMappingSet& mappings;
    juce::ApplicationProperties& properties;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyMappingAutoSaver)
};

} // namespace tavrel
