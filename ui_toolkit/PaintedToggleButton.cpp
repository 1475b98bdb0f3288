/*
 * Wires a self-toggling button to a swappable free drawing function.
 */
#include "ui_toolkit/PaintedToggleButton.h"

namespace tavrel::Components
{

ToggleButton::ToggleButton (PaintFunction paintFunctionToUse, const juce::String& name)
    : juce::Button (name), paintFunction (paintFunctionToUse)
{
    setClickingTogglesState (true);
}

ToggleButton::~ToggleButton() = default;

void ToggleButton::setPaintFunction (PaintFunction newPaintFunction)
{
    paintFunction = newPaintFunction;
    // Repaints so the new function draws at once, not at the next unrelated redraw.
    repaint();
}

void ToggleButton::paintButton (juce::Graphics& g, bool, bool shouldDrawButtonAsDown)
{
    // The button passes itself both as the button and as the target component.
    if (paintFunction != nullptr)
        paintFunction (g, *this, *this, shouldDrawButtonAsDown);
}

} // namespace tavrel::Components
