#pragma once

#include "plugin/editor/Footer.h"

class RealtimeController;

/** The footer of the real-time page, following the real-time controller (see Footer). Message
    thread only. */
class FooterRealTime : public Footer
{
public:
    FooterRealTime (PluginProcessor& processor, RealtimeController& controller);
    ~FooterRealTime() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FooterRealTime)
};
