#pragma once

#include <functional>

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavrel
{

/** The kind of pointer behind an event, as juce::MouseInputSource::InputSourceType numbers it:
    0 mouse, 1 touch, 2 pen. */
namespace InputType
{
    enum : int
    {
        mouse = juce::MouseInputSource::InputSourceType::mouse,
        touch = juce::MouseInputSource::InputSourceType::touch,
        pen = juce::MouseInputSource::InputSourceType::pen
    };

    /** Whether a kind is one of the three above. */
    constexpr bool isKnown (int type) noexcept { return type >= mouse && type <= pen; }
}

/** Tells the pointer kind of an event. The gesture classes take one so that a caller (a test, or a
    host that knows better than JUCE) can decide it; without one, the event's source decides. It
    must answer a known kind and not throw; see ConsecutiveClickAggregator::getInputType for what
    happens when it does not. */
using InputTypeFunction = std::function<int (const juce::MouseEvent&)>;

/** The pointer kind of an event as its juce::MouseInputSource reports it. */
int getSourceInputType (const juce::MouseEvent& e);

/** A mouse event together with its positions in screen coordinates (JUCE's logical pixels).
    A plain value: copies are independent. The component is held weakly and reads null once it has
    been deleted.
*/
struct ScreenMouseEvent
{
    /** The record of a plain event: the press and event positions of e converted from e's event
        component to the screen (the press position rounded to whole pixels), and the pointer kind
        of e's source. An event without an event component keeps its positions as they are. */
    explicit ScreenMouseEvent (const juce::MouseEvent& e);

    /** The same with the pointer kind given. */
    ScreenMouseEvent (const juce::MouseEvent& e, int inputType);

    ScreenMouseEvent (const juce::MouseEvent& e,
                      juce::Component* component,
                      juce::Point<int> screenMouseDownPosition,
                      juce::Point<int> screenPosition,
                      int inputType);

    /** This record as a listener may use it: once the event's component has been deleted (an
        earlier listener may do that), the event is replaced by a copy that names no component,
        at the record's screen positions (see withoutComponent). */
    ScreenMouseEvent withoutDeletedComponent() const;

    /** The event of withoutDeletedComponent: how a plain event kept in a record is passed on
        across calls that may delete its component (a listener called on the way may close the
        panel that was pressed). */
    juce::MouseEvent getEventWithoutDeletedComponent() const { return withoutDeletedComponent().event; }

    /** The event; its numberOfClicks is the series count where an aggregator delivers it. Its
        component pointers are plain ones: component tells whether the event component still
        exists. */
    juce::MouseEvent event;
    juce::Component::SafePointer<juce::Component> component;
    juce::Point<int> screenMouseDownPosition;
    juce::Point<int> screenPosition;
    /** 0 mouse, 1 touch, 2 pen (see InputType). */
    int inputType = InputType::mouse;
};

/** Receives mouse events in screen coordinates, typically from a ConsecutiveClickAggregator.
    Called on the message thread. */
class ScreenMouseListener
{
public:
    virtual ~ScreenMouseListener() = default;

    /** A press that opens a new series, delivered the moment it happens. */
    virtual void mouseDownImmediate (const ScreenMouseEvent&) = 0;
    virtual void mouseDown (const ScreenMouseEvent&) = 0;
    virtual void mouseDrag (const ScreenMouseEvent&) = 0;
    virtual void mouseUp (const ScreenMouseEvent&) = 0;
};

/** A copy of e whose numberOfClicks is the given count (0 to 255); everything else is e's. */
juce::MouseEvent withNumberOfClicks (const juce::MouseEvent& e, int numberOfClicks);

/** A copy of e for an event whose component is gone: it names no component (event or original),
    so that nothing reaches the deleted one through it, and its position and press position are
    the given screen positions; modifiers, time and the moved-since-press flag as given, the rest
    as e's. */
juce::MouseEvent withoutComponent (const juce::MouseEvent& e, juce::Point<int> screenPosition,
                                   juce::Point<int> screenMouseDownPosition, juce::ModifierKeys mods,
                                   juce::Time eventTime, bool draggedSincePress);

/** e's integer position (x, y) in screen coordinates; e's own position when it has no event
    component. */
juce::Point<int> getScreenPosition (const juce::MouseEvent& e);

/** e's press position in screen coordinates, rounded to whole pixels; e's own press position
    (rounded) when it has no event component. */
juce::Point<int> getScreenMouseDownPosition (const juce::MouseEvent& e);

/** A length on the screen in millimetres: pixels (JUCE's logical pixels) × 25.4 × scale / dpi of
    the display that holds screenPoint. Without such a display (no display at all, as on a machine
    without one) 300 dpi and scale 1 apply. */
double pixelsToMillimetres (double pixels, juce::Point<int> screenPoint);

/** The inverse of pixelsToMillimetres, rounded to whole pixels. */
int millimetresToPixels (double millimetres, juce::Point<int> screenPoint);

} // namespace tavrel
