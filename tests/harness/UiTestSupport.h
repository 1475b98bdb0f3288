#pragma once

#include <functional>

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "ui_toolkit/RobotoTypefaceLookAndFeel.h"

namespace tavrel::test
{

/** Makes a RobotoTypefaceLookAndFeel the default for its lifetime, with the process-wide typeface
    cache cleared on both ends so no face leaks between tests. */
class ScopedRobotoDefault
{
public:
    ScopedRobotoDefault();
    ~ScopedRobotoDefault();

    RobotoTypefaceLookAndFeel& get() noexcept { return lookAndFeel; }

private:
    RobotoTypefaceLookAndFeel lookAndFeel;
};

/** A component that fills itself with one colour. */
class SolidComponent : public juce::Component
{
public:
    explicit SolidComponent (juce::Colour c = juce::Colours::white) : colour (c) {}
    void paint (juce::Graphics& g) override { g.fillAll (colour); }

private:
    juce::Colour colour;
};

/** Renders a component (with its effect and children) at scale 1 into an ARGB image. */
juce::Image snapshot (juce::Component& component);

/** Writes the component, enlarged by the scale and laid over the background colour, to
    <temporary folder>/<name>.png, for a person to look at what a test drew; returns that file. */
juce::File savePicture (juce::Component& component, const juce::String& name, float scale = 2.0f,
                        juce::Colour background = juce::Colours::transparentBlack);

/** Runs a drawing function on a transparent ARGB image of the given size and returns the image. */
juce::Image renderImage (int width, int height, const std::function<void (juce::Graphics&)>& draw);

/** The smallest rectangle holding every pixel whose alpha is above the threshold; empty if none. */
juce::Rectangle<int> inkBounds (const juce::Image& image, juce::uint8 alphaAbove = 0);

/** The number of pixels within a per-channel tolerance of a colour (alpha ignored). */
int countPixelsNear (const juce::Image& image, juce::Colour colour, int tolerance);

/** Whether the pixel at (x, y) is within a per-channel tolerance of a colour, alpha included; a
    failure names both colours in hex. */
::testing::AssertionResult pixelIs (const juce::Image& image, int x, int y, juce::Colour expected, int tolerance = 0);

/** Parses an SVG text; fails the test (and returns null) when it does not parse. */
std::unique_ptr<juce::Drawable> parseSvg (const char* text);

/** Makes X errors non-fatal for the process, as a plug-in host would: without a window manager some
    of JUCE's window properties are refused, and Xlib's default handler would end the test. Does
    nothing where libX11 cannot be loaded. */
void ignoreXErrors();

/** True when an X display is there for windows and a real pointer; it then also makes X errors
    non-fatal (ignoreXErrors). Tests that need a desktop skip themselves when it returns false. */
bool prepareDesktop();

/** Delivers a mouse event to a window on the desktop at a window-local position through its peer,
    as the pointer's own would come; the real pointer is first moved there unless told not to
    (where its own motion must not move a click). Does not pump the message loop. */
void sendThroughPeer (juce::Component& window, juce::Point<float> local, juce::ModifierKeys mods,
                      bool movePointer = true);

/** A left click through the peer at a window-local position, the real pointer left where it is:
    a press, then a release, the message loop pumped for 20 ms after each. Message thread only. */
void clickThroughPeer (juce::Component& window, juce::Point<float> local);

/** A mouse event on a component as JUCE would deliver it. */
juce::MouseEvent makeMouseEvent (juce::Component& component, juce::Point<float> position,
                                 juce::ModifierKeys mods, bool wasDragged);

/** A mouse event from the main mouse source at a given time, carrying the position and time of
    the press it belongs to, for sequences of events. */
juce::MouseEvent makeMouseEvent (juce::Component& component, juce::Point<float> position,
                                 juce::Point<float> mouseDownPosition, juce::Time eventTime,
                                 juce::Time mouseDownTime, juce::ModifierKeys mods,
                                 int numberOfClicks, bool wasDragged);

} // namespace tavrel::test
