/*
 * Listens to one key-mapping set and, on each change it broadcasts, writes the set's XML into the
 * user settings found through the application properties.
 */
#include "ui_toolkit/KeyMappingAutoSaver.h"

#include "ui_toolkit/state/UserSettings.h"

namespace tavrel
{

KeyMappingAutoSaver::KeyMappingAutoSaver (juce::KeyPressMappingSet& mappingsToWatch,
                                          juce::ApplicationProperties& propertiesToUse)
    : mappings (mappingsToWatch),
      properties (propertiesToUse)
{
    mappings.addChangeListener (this);
}

KeyMappingAutoSaver::~KeyMappingAutoSaver()
{
    mappings.removeChangeListener (this);
}

void KeyMappingAutoSaver::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // The cast yields null for any other kind of broadcaster, which never equals the watched set.
    if (dynamic_cast<juce::KeyPressMappingSet*> (source) != &mappings)
        return;

    if (auto* settings = findUserSettings (properties))
    {
        // true asks createXml for only the differences from the default mappings.
        const auto xml = mappings.createXml (true);
        settings->setValue ("KeyMapping", xml.get());
    }
}

} // namespace tavrel
