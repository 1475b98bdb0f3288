#pragma once

#include <functional>
#include <memory>

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "tests/harness/DisplayAccess.h"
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

/** The desktop for one display test, held from SetUp to the end of the test: the display's
    lock (other test processes on the same X server wait), and the real pointer grabbed away from
    every window (PointerGrab).

    So every pointer event a window handles is one the test delivered through its peer (send,
    click). The real pointer still moves, before each event unless told not to, for what JUCE
    asks of it directly (Component::isMouseOver, Desktop::getMousePosition), but no window hears
    of that move. Without the grab, X reports the move (or a window mapped under the pointer) to
    JUCE some time later, and JUCE handles it as a move with no button: an injected press then
    ends, as a click, wherever the pointer is.

    Declare it before the test's windows, so that they go first. Message thread only. */
class TestDesktop
{
public:
    TestDesktop();
    ~TestDesktop();

    /** Takes the desktop: waits for the display's lock, grabs the pointer and moves it to the
        screen's top-left corner. Call after prepareDesktop said there is a display. */
    ::testing::AssertionResult acquire();

    /** Moves the real pointer to a screen position and waits until the display reports it there.
        Does not pump the message loop. */
    ::testing::AssertionResult movePointer (juce::Point<int> screenPosition);

    /** Delivers a mouse event to a window at a window-local position through its peer, as the
        pointer's own would come, the real pointer first moved there unless told not to. A failure
        (no desktop, a window without a peer) fails the test. Does not pump the message loop. */
    void send (juce::Component& window, juce::Point<float> local, juce::ModifierKeys mods, bool movePointer = true);

    /** A left click at a window-local position: a press, then a release, the message loop pumped
        for 20 ms after each. The release goes nowhere when the press closed the window. */
    void click (juce::Component& window, juce::Point<float> local, bool movePointer = true);

    /** Where acquire puts the pointer, and where it goes back at the end: away from the windows. */
    static constexpr juce::Point<int> corner { 0, 0 };

private:
    std::unique_ptr<brelt::test::DisplayLock> lock;
    std::unique_ptr<brelt::test::PointerGrab> grab;

    JUCE_DECLARE_NON_COPYABLE (TestDesktop)
};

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
