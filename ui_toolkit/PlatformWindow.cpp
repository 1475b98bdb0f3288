/*
 * Opens a component as its own desktop window with per-pixel alpha, clearing its opacity first.
 */
#include "ui_toolkit/PlatformWindow.h"

namespace tavrel
{

void addToDesktopWithTransparency (juce::Component& component, int styleFlags)
{
    component.setOpaque (false);
    component.addToDesktop (styleFlags | juce::ComponentPeer::windowIsSemiTransparent);
}

} // namespace tavrel
