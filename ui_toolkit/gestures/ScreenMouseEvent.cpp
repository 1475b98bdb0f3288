/*
 * Builds screen-coordinate records of JUCE mouse events and converts lengths between logical
 * pixels and millimetres. A record keeps the event, a weak pointer to its component, and its press
 * and current positions already converted to the screen. The positions are converted while the
 * component exists, so withoutDeletedComponent can later rebuild an event that names no component
 * from those stored positions. Conversions to millimetres ask the display under a point for its
 * density, and fall back to fixed values when there is none.
 */
#include "ui_toolkit/gestures/ScreenMouseEvent.h"

namespace tavrel
{
namespace
{
// The fallback density (300 dpi, scale 1), used whenever no display gives usable values.
struct DisplayDensity
{
    double dpi = 300.0;
    double scale = 1.0;
};

DisplayDensity getDisplayDensity (juce::Point<int> screenPoint)
{
    // A machine without displays (a build server, a test run) has none to ask; so has a display
    // that reports no density, which would otherwise divide by zero.
    DisplayDensity density;

    // The false argument makes the lookup treat screenPoint as logical coordinates, the same
    // pixels the records hold.
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint (screenPoint, false))
        if (display->dpi > 0.0 && display->scale > 0.0)
            density = { display->dpi, display->scale };

    return density;
}
} // namespace

int getSourceInputType (const juce::MouseEvent& e)
{
    // InputType is numbered like juce::MouseInputSource::InputSourceType, so the cast gives 0
    // mouse, 1 touch or 2 pen directly.
    return static_cast<int> (e.source.getType());
}

ScreenMouseEvent::ScreenMouseEvent (const juce::MouseEvent& e)
    : ScreenMouseEvent (e, getSourceInputType (e))
{
}

ScreenMouseEvent::ScreenMouseEvent (const juce::MouseEvent& e, int type)
    : ScreenMouseEvent (e, e.eventComponent, getScreenMouseDownPosition (e), getScreenPosition (e), type)
{
}

ScreenMouseEvent::ScreenMouseEvent (const juce::MouseEvent& e,
                                    juce::Component* c,
                                    juce::Point<int> downPosition,
                                    juce::Point<int> position,
                                    int type)
    : event (e),
      component (c),
      screenMouseDownPosition (downPosition),
      screenPosition (position),
      inputType (type)
{
}

// Returns the record unchanged both when the event never named a component and when its component
// is still alive; it is rebuilt only when the component has been deleted.
ScreenMouseEvent ScreenMouseEvent::withoutDeletedComponent() const
{
    if (event.eventComponent == nullptr || component != nullptr)
        return *this;

    // The stored screen positions are used because the event's own positions are local to the
    // deleted component and can no longer be converted.
    const auto withoutIt = withoutComponent (event, screenPosition, screenMouseDownPosition, event.mods,
                                             event.eventTime, event.mouseWasDraggedSinceMouseDown());
    return { withoutIt, nullptr, screenMouseDownPosition, screenPosition, inputType };
}

juce::MouseEvent withoutComponent (const juce::MouseEvent& e, juce::Point<int> screenPosition,
                                   juce::Point<int> screenMouseDownPosition, juce::ModifierKeys mods,
                                   juce::Time eventTime, bool draggedSincePress)
{
    return juce::MouseEvent (e.source, screenPosition.toFloat(), mods, e.pressure, e.orientation, e.rotation,
                             e.tiltX, e.tiltY, nullptr, nullptr, eventTime, screenMouseDownPosition.toFloat(),
                             e.mouseDownTime, e.getNumberOfClicks(), draggedSincePress);
}

juce::MouseEvent withNumberOfClicks (const juce::MouseEvent& e, int numberOfClicks)
{
    // The count is clamped, so 300 becomes 255 and -1 becomes 0.
    return juce::MouseEvent (e.source, e.position, e.mods, e.pressure, e.orientation, e.rotation,
                             e.tiltX, e.tiltY, e.eventComponent, e.originalComponent, e.eventTime,
                             e.mouseDownPosition, e.mouseDownTime, juce::jlimit (0, 255, numberOfClicks),
                             e.mouseWasDraggedSinceMouseDown());
}

juce::Point<int> getScreenPosition (const juce::MouseEvent& e)
{
    const juce::Point<int> local (e.x, e.y);
    return e.eventComponent != nullptr ? e.eventComponent->localPointToGlobal (local) : local;
}

juce::Point<int> getScreenMouseDownPosition (const juce::MouseEvent& e)
{
    // mouseDownPosition is fractional, so it is converted first and rounded afterwards, not
    // rounded in local coordinates.
    const auto screen = e.eventComponent != nullptr ? e.eventComponent->localPointToGlobal (e.mouseDownPosition)
                                                    : e.mouseDownPosition;
    return { juce::roundToInt (screen.x), juce::roundToInt (screen.y) };
}

double pixelsToMillimetres (double pixels, juce::Point<int> screenPoint)
{
    const auto density = getDisplayDensity (screenPoint);
    // For example, 100 px at 300 dpi and scale 1 gives 100 × 25.4 / 300 ≈ 8.47 mm; at scale 2 it
    // gives about 16.93 mm.
    return pixels * 25.4 * density.scale / density.dpi;
}

int millimetresToPixels (double millimetres, juce::Point<int> screenPoint)
{
    const auto density = getDisplayDensity (screenPoint);
    // For example, 10 mm at 300 dpi and scale 1 gives 10 × 300 / 25.4 ≈ 118.1, which rounds to 118
    // px.
    return juce::roundToInt (millimetres * density.dpi / (density.scale * 25.4));
}

} // namespace tavrel
