/*
 * Helpers for the gesture tests. They convert pixels to millimetres at the screen origin and build
 * thresholds scaled to behave like a 300-dpi screen. They also build strokes from point lists,
 * script the mouse events of one pointer, and provide a logger that counts JUCE assertions for the
 * lifetime of an object.
 */
#include "tests/toolkit/gestures/GestureTestSupport.h"

#include "tests/harness/UiTestSupport.h"

namespace tavrel::test
{

double millimetresPerPixel()
{
    return pixelsToMillimetres (1.0, {});
}

double pixelsAsMillimetres (double pixels)
{
    return pixels * millimetresPerPixel();
}

GestureThresholds thresholdsAt300Dpi()
{
    // The ratio of this machine's millimetres per pixel to 300 dpi's 25.4 / 300. It is 1 at 300
    // dpi and 2 at 150 dpi, where the 10 mm swipe distance becomes 20 mm, still about 118 px.
    const auto densityFactor = millimetresPerPixel() / (25.4 / 300.0);

    GestureThresholds t;
    t.tapMaxDistanceMm = 1.0 * densityFactor;
    t.swipeDistanceMm = 10.0 * densityFactor;
    t.swipeSpeedMmPerSecond = 100.0 * densityFactor;
    t.pinchDistanceMm = 2.0 * densityFactor;
    t.clickMaxDistanceMm = 2.0 * densityFactor;
    return t;
}

Stroke makeStroke (std::initializer_list<TimedPoint> points, bool keepAllPoints)
{
    // The list must hold at least one point, because its first element is dereferenced to start
    // the stroke.
    Stroke stroke (*points.begin(), keepAllPoints);

    for (auto p = points.begin() + 1; p != points.end(); ++p)
        stroke.addPoint (*p);

    return stroke;
}

PointerScript::PointerScript (juce::Component& c, juce::Point<int> position, juce::int64 timeMs)
    : component (c),
      pressPosition (position.toFloat()),
      pressTime (timeMs)
{
}

juce::MouseEvent PointerScript::press (int numberOfClicks) const
{
    return makeMouseEvent (component, pressPosition, pressPosition, pressTime, pressTime,
                           juce::ModifierKeys::leftButtonModifier, numberOfClicks, false);
}

juce::MouseEvent PointerScript::drag (juce::Point<int> position, juce::int64 timeMs) const
{
    return makeMouseEvent (component, position.toFloat(), pressPosition, juce::Time (timeMs), pressTime,
                           juce::ModifierKeys::leftButtonModifier, 1, position.toFloat() != pressPosition);
}

juce::MouseEvent PointerScript::release (juce::Point<int> position, juce::int64 timeMs, int numberOfClicks) const
{
    // Empty modifiers, so no button is down at release.
    return makeMouseEvent (component, position.toFloat(), pressPosition, juce::Time (timeMs), pressTime, {},
                           numberOfClicks, position.toFloat() != pressPosition);
}

ExpectedAssertions::ExpectedAssertions()
    : previous (juce::Logger::getCurrentLogger())
{
    // The logger is replaced for this object's lifetime and restored by the destructor. Nested
    // instances must therefore end in reverse order of creation.
    juce::Logger::setCurrentLogger (this);
}

ExpectedAssertions::~ExpectedAssertions()
{
    juce::Logger::setCurrentLogger (previous);
}

void ExpectedAssertions::logMessage (const juce::String& message)
{
    if (message.startsWith ("JUCE Assertion failure"))
        ++numAssertions;
    else
        std::fputs ((message + "\n").toRawUTF8(), stderr);
}

} // namespace tavrel::test
