/*
 * Splits key texts such as "Db:min" into a letter, an accidental and a quality, places those parts
 * with a flex row and draws them. drawKeyName builds a KeyNameLayout, whose constructor parses the
 * text through the three free functions and whose layout computes the areas. The letter and
 * quality are drawn as fitted text, and the accidental as a tinted glyph from an AccidentalGlyphs
 * holder. The placeholder is drawn across the whole area rather than in the letter's box.
 */
#include "plugin/editor/KeyNameDrawing.h"

#include "plugin/editor/ViewArtwork.h"
#include "ui_toolkit/DrawableFills.h"

namespace
{
    constexpr auto noKey = "---";

    // Two-character tonics ("Db") sit in six-character texts ("Db:min").
    constexpr int textLengthWithAccidental = 6;
    constexpr int textLengthWithoutAccidental = 5;

    constexpr float letterHeightFactor = 0.86f;
    constexpr float qualityHeightFactor = 0.6f;

    juce::FlexItem spacer (float grow)
    {
        return juce::FlexItem().withFlex (grow);
    }
} // namespace

juce::String getKeyLetterText (const juce::String& keyText)
{
    const auto colon = keyText.indexOfChar (':');

    if (colon < 0)
        return noKey;

    // In "Db:min" (6 characters, colon at 2) the end is 1, giving "D". In "C:maj" the end is the
    // colon at 1, giving "C". jmax keeps the end at 0 when a six-character text starts with ":".
    const auto end = keyText.length() == textLengthWithAccidental ? colon - 1 : colon;
    return keyText.substring (0, juce::jmax (0, end));
}

juce::String getKeyQualityText (const juce::String& keyText)
{
    const auto colon = keyText.indexOfChar (':');
    return colon < 0 ? juce::String() : keyText.substring (colon + 1);
}

int getKeyAccidental (const juce::String& keyText)
{
    // A five-character text such as "C:maj" is taken to have no accidental without any search.
    if (! keyText.containsChar (':') || keyText.length() == textLengthWithoutAccidental)
        return 0;

    // The search starts at index 1 and so skips the tonic letter: in "Bb:maj" it finds the flat at
    // 1. A flat is checked before a sharp.
    if (keyText.indexOfChar (1, 'b') >= 1)
        return -1;

    return keyText.indexOfChar (1, '#') >= 1 ? 1 : 0;
}

//==============================================================================
KeyNameLayout::KeyNameLayout (const juce::String& keyText)
    : letter (getKeyLetterText (keyText)),
      quality (getKeyQualityText (keyText)),
      accidental (getKeyAccidental (keyText))
{
}

void KeyNameLayout::layout (juce::Rectangle<int> area)
{
    const auto h = (float) area.getHeight();
    const bool hasGlyph = accidental != 0;

    // Items with a flex and no width share the width in their flex ratios. With a glyph and an
    // area 195 wide (total 1.95), this gives 30 for each margin, 50 for the letter, 15 for the
    // glyph and 70 for the quality.
    juce::FlexBox box;
    box.items.add (spacer (hasGlyph ? 0.3f : 0.325f));
    box.items.add (juce::FlexItem().withFlex (hasGlyph ? 0.5f : 0.48f).withHeight (0.85f * h)
                                   .withAlignSelf (juce::FlexItem::AlignSelf::center));

    if (hasGlyph)
        box.items.add (juce::FlexItem().withFlex (0.15f).withHeight (0.4f * h)
                                       .withMargin (juce::FlexItem::Margin (10.0f, 0.0f, 0.0f, 0.0f)));

    box.items.add (juce::FlexItem().withFlex (0.7f).withHeight (0.5f * h)
                                   .withMargin (juce::FlexItem::Margin (0.34f * h, 0.0f, 0.0f, 0.0f)));
    box.items.add (spacer (hasGlyph ? 0.3f : 0.325f));

    box.performLayout (area.toFloat());

    // The glyph's item moves the quality from index 2 to index 3.
    letterArea = box.items.getReference (1).currentBounds.toNearestInt();
    accidentalArea = hasGlyph ? box.items.getReference (2).currentBounds.toNearestInt() : juce::Rectangle<int>();
    qualityArea = box.items.getReference (hasGlyph ? 3 : 2).currentBounds.toNearestInt();
}

//==============================================================================
void drawKeyName (juce::Graphics& g, const juce::String& keyText, juce::Rectangle<int> area,
                  juce::Colour colour, AccidentalGlyphs& glyphs)
{
    KeyNameLayout name (keyText);
    name.layout (area);

    // An area 50 high gives a 43 px letter font and a 25.8 px quality font.
    const auto letterHeight = letterHeightFactor * (float) area.getHeight();

    g.setColour (colour);
    g.setFont (juce::Font ("Roboto", "Medium", letterHeight));

    if (name.letter == noKey)
        g.drawFittedText (name.letter, area, juce::Justification::centred, 1);
    else
        g.drawFittedText (name.letter, name.letterArea, juce::Justification::centredLeft, 1);

    // Drawn only when the holder returns a glyph for this accidental.
    if (auto* glyph = glyphs.getGlyph (name.accidental))
    {
        // The fill is set on each draw because the same glyph may be drawn in other colours.
        tavrel::setDrawableFill (*glyph, colour);
        glyph->drawWithin (g, name.accidentalArea.toFloat(), juce::RectanglePlacement::centred, 1.0f);
    }

    g.setFont (juce::Font (qualityHeightFactor * letterHeight));
    g.drawFittedText (name.quality, name.qualityArea, juce::Justification::centredLeft, 1);
}

void drawKeyName (juce::Graphics& g, const juce::String& keyText, juce::Rectangle<int> area, juce::Colour colour)
{
    // The pointer lives only for this call, so while no other holder exists the glyphs are created
    // and released on each draw.
    const juce::SharedResourcePointer<AccidentalGlyphs> glyphs;
    drawKeyName (g, keyText, area, colour, *glyphs);
}
