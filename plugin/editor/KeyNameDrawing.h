#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class AccidentalGlyphs;

/** Key names typeset for the detected-key buttons: a large letter, a small flat or sharp glyph
    beside it and the quality ("maj", "min") smaller and lower, or the placeholder "---".

    The key text is a tonic with at most one accidental, ":" and a quality ("Db:min", "C:maj"), as
    the detected keys give it; any text without ":" reads as no key. Texts of other shapes are
    split by the same rules without failing, though not meaningfully.
*/

/** The tonic's letter without its accidental: "Db:min" gives "D"; "---" for a text without ":". */
juce::String getKeyLetterText (const juce::String& keyText);

/** The text after the first ":", or empty when there is none. */
juce::String getKeyQualityText (const juce::String& keyText);

/** -1 for a flat, +1 for a sharp, 0 for none. A text without ":" or of exactly 5 characters has
    none; otherwise a "b" after the first character makes a flat, else a "#" there a sharp. */
int getKeyAccidental (const juce::String& keyText);

/** Where the parts of one key name go inside a rectangle. */
struct KeyNameLayout
{
    /** Splits the key text; the areas stay empty until layout. */
    explicit KeyNameLayout (const juce::String& keyText);

    /** Divides the area's width among the parts: 0.325 : 0.48 : 0.7 : 0.325 for margin, letter,
        quality and margin, or 0.3 : 0.5 : 0.15 : 0.7 : 0.3 with the accidental's glyph after the
        letter. The letter is 0.85 of the height and centred vertically; the glyph 0.4 of the
        height, 10 px below the top; the quality half the height, 0.34 of the height below the top.
        Each coordinate is rounded to the nearest pixel. */
    void layout (juce::Rectangle<int> area);

    juce::String letter;
    juce::String quality;
    int accidental = 0;

    juce::Rectangle<int> letterArea;
    juce::Rectangle<int> accidentalArea;    // stays empty without an accidental
    juce::Rectangle<int> qualityArea;
};

/** Draws the key name in one colour inside the area: the letter in Roboto Medium at 0.86 of the
    area's height, the glyph tinted to the colour, the quality in the default typeface at 0.6 of the
    letter's height. "---" is drawn centred in the whole area. The glyphs are shared with the other
    users of the given holder and recoloured here. Message thread only.
*/
void drawKeyName (juce::Graphics& g, const juce::String& keyText, juce::Rectangle<int> area,
                  juce::Colour colour, AccidentalGlyphs& glyphs);

/** The same with the process's shared glyphs; they are parsed again only when nothing else
    holds them (see AccidentalGlyphs). */
void drawKeyName (juce::Graphics& g, const juce::String& keyText, juce::Rectangle<int> area, juce::Colour colour);
