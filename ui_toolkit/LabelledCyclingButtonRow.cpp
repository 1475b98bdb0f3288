/*
 * Places an optional main component and a cycling text button side by side. The button sits at the
 * right, at the width it asks for, clipped to the row, and the main component fills the rest.
 */
#include "ui_toolkit/LabelledCyclingButtonRow.h"

namespace tavrel
{

LabelledCyclingButtonRow::LabelledCyclingButtonRow (std::unique_ptr<juce::Component> mainComponentToUse,
                                                    const juce::StringArray& buttonTexts,
                                                    int fixedButtonWidth)
    : mainComponent (std::move (mainComponentToUse)),
      button (buttonTexts, fixedButtonWidth)
{
    if (mainComponent != nullptr)
        addAndMakeVisible (*mainComponent);

    addAndMakeVisible (button);
}

LabelledCyclingButtonRow::~LabelledCyclingButtonRow() = default;

LabelledCyclingButtonRow::Bounds LabelledCyclingButtonRow::computeBounds (int width, int height, int buttonWidth)
{
    width = juce::jmax (0, width);
    height = juce::jmax (0, height);
    // A 100-pixel row with a button asking for 140 shows the button 100 wide and the main
    // component 0 wide; a negative request gives a 0-wide button.
    const auto shownButtonWidth = juce::jlimit (0, width, buttonWidth);

    return { { 0, 0, width - shownButtonWidth, height },
             { width - shownButtonWidth, 0, shownButtonWidth, height } };
}

void LabelledCyclingButtonRow::resized()
{
    // The button measures its texts at the row's height, so it gets that height first.
    button.setBounds (getLocalBounds());

    // A fixed width of 1 or more wins; otherwise the button's best width is used, measured at the
    // height it was just given.
    const auto wanted = button.getFixedWidth() >= 1 ? button.getFixedWidth() : button.getBestWidth();
    const auto bounds = computeBounds (getWidth(), getHeight(), wanted);

    if (mainComponent != nullptr)
        mainComponent->setBounds (bounds.main);

    // This overrides the whole-row bounds set above, which served only for measuring.
    button.setBounds (bounds.button);
}

} // namespace tavrel
