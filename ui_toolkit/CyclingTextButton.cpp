/*
 * A TextButton that shows one text of a list at a time. clicked() calls next(), and setIndex() is
 * the one place where the index, the button text and the listener call change together.
 */
#include "ui_toolkit/CyclingTextButton.h"

namespace tavrel
{

CyclingTextButton::CyclingTextButton (const juce::StringArray& textsToUse, int fixedWidthToUse)
    : texts (textsToUse), fixedWidth (fixedWidthToUse)
{
    if (! texts.isEmpty())
        setButtonText (texts[0]);
}

CyclingTextButton::~CyclingTextButton() = default;

void CyclingTextButton::next()
{
    // With three texts, index 2 goes to 0. With one text this asks for 0 again, and setIndex
    // ignores it.
    setIndex (currentIndex + 1 < texts.size() ? currentIndex + 1 : 0);
}

void CyclingTextButton::setIndex (int index)
{
    if (! juce::isPositiveAndBelow (index, texts.size()) || index == currentIndex)
        return;

    currentIndex = index;
    setButtonText (texts[index]);
    listeners.call ([this] (Listener& l) { l.cyclingTextButtonChanged (*this); });
}

int CyclingTextButton::getBestWidth()
{
    constexpr int padding = 16;

    if (texts.isEmpty())
        return padding;

    const auto font = getLookAndFeel().getTextButtonFont (*this, getHeight());
    float widest = 0.0f;

    for (const auto& text : texts)
        widest = juce::jmax (widest, font.getStringWidthFloat (text));

    // For example, a widest text of 57.8 pixels gives 57 + 16 = 73.
    return (int) widest + padding;
}

void CyclingTextButton::addListener (Listener* listener)
{
    listeners.add (listener);
}

void CyclingTextButton::removeListener (Listener* listener)
{
    listeners.remove (listener);
}

void CyclingTextButton::clicked()
{
    next();
}

} // namespace tavrel
