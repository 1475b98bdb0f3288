/*
 * Builds the real-time page's footer; Footer supplies all of its behaviour.
 */
#include "plugin/editor/FooterRealTime.h"

#include "plugin/processor/RealtimeController.h"

FooterRealTime::FooterRealTime (PluginProcessor& processor, RealtimeController& controller)
    : Footer (processor, controller)
{
}

FooterRealTime::~FooterRealTime() = default;
