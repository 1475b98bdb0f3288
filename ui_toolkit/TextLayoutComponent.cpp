/*
 * Holds a copy of a text layout for other code to draw or measure; it paints nothing itself.
 */
#include "ui_toolkit/TextLayoutComponent.h"

namespace tavrel
{

TextLayoutComponent::TextLayoutComponent() = default;
TextLayoutComponent::~TextLayoutComponent() = default;

void TextLayoutComponent::setTextLayout (const juce::TextLayout& layout)
{
    textLayout = layout;
}

} // namespace tavrel
