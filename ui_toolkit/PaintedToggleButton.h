#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavrel::Components
{

/** A button that toggles its state on each click and is drawn entirely by a plain function, so one
    drawing routine (such as drawSwitchButton) can serve any number of buttons. Without a function
    nothing is drawn. Message thread only.
*/
class ToggleButton : public juce::Button
{
public:
    /** Draws the button: the context, the button, the component to draw into (the button again) and
        whether the button is held down. */
    using PaintFunction = void (*) (juce::Graphics& g, juce::Button& button, juce::Component& target, bool isButtonDown);

    explicit ToggleButton (PaintFunction paintFunction = nullptr, const juce::String& name = {});
    ~ToggleButton() override;

    void setPaintFunction (PaintFunction newPaintFunction);
    PaintFunction getPaintFunction() const noexcept { return paintFunction; }

protected:
    /** Calls the paint function; the highlight is not passed on (the function can ask the button). */
    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    PaintFunction paintFunction = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToggleButton)
};

} // namespace tavrel::Components
