#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavrel
{

/** Puts a component on the desktop as a window of its own whose pixels keep their alpha, so what
    it leaves transparent (a soft shadow, rounded corners) shows the windows behind it. The
    component is made non-opaque and the window is asked for as semi-transparent, which Windows
    serves with a layered window and Linux with an ARGB visual (true blending there also needs a
    compositing window manager; without one the transparent pixels show black).

    styleFlags are juce::ComponentPeer::StyleFlags. Message thread only.
*/
void addToDesktopWithTransparency (juce::Component& component, int styleFlags);

} // namespace tavrel
