#pragma once

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui_toolkit/CyclingTextButton.h"

namespace tavrel
{

/** A row of two parts: a main component on the left (typically a label) and a cycling text button
    on the right, as wide as the button asks (its fixed width, else its widest text) and never wider
    than the row; the main component takes what is left. Owns both. Message thread only.
*/
class LabelledCyclingButtonRow : public juce::Component
{
public:
    /** mainComponent may be null (the button alone); fixedButtonWidth as CyclingTextButton's. */
    LabelledCyclingButtonRow (std::unique_ptr<juce::Component> mainComponent,
                              const juce::StringArray& buttonTexts,
                              int fixedButtonWidth = 0);
    ~LabelledCyclingButtonRow() override;

    juce::Component* getMainComponent() const noexcept { return mainComponent.get(); }
    CyclingTextButton& getButton() noexcept             { return button; }

    void resized() override;

    struct Bounds
    {
        juce::Rectangle<int> main, button;
    };

    /** The parts' bounds in a row of the given size for a button that asks for buttonWidth pixels:
        the button at the right, at most the row's width; the main component the rest (never a
        negative width). */
    static Bounds computeBounds (int width, int height, int buttonWidth);

private:
    std::unique_ptr<juce::Component> mainComponent;
    CyclingTextButton button;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LabelledCyclingButtonRow)
};

} // namespace tavrel
