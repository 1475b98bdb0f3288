#include <gtest/gtest.h>

#include "plugin/editor/KeyNameDrawing.h"
#include "tests/harness/UiTestSupport.h"

namespace
{
using Rect = juce::Rectangle<int>;

TEST (KeyNameText, SplitsLetterQualityAndAccidental)
{
    struct Case { const char* text; const char* letter; const char* quality; int accidental; };

    const Case cases[] = {
        { "Db:min",  "D",   "min", -1 },
        { "F#:maj",  "F",   "maj", 1 },
        { "Bb:maj",  "B",   "maj", -1 },
        { "C:maj",   "C",   "maj", 0 },
        { "---",     "---", "",    0 },
        { "",        "---", "",    0 },
        // Five characters never carry a glyph, whatever they hold.
        { "b#:mn",   "b#",  "mn",  0 },
        // A "b" or "#" only at index 0 is no accidental.
        { "bC:maj",  "b",   "maj", 0 },
        // A colon at index 0 of a six-character text cuts nothing before the text's start.
        { ":major",  "",    "major", 0 },
        { "Ab:",     "Ab",  "",    -1 },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (getKeyLetterText (c.text), c.letter) << c.text;
        EXPECT_EQ (getKeyQualityText (c.text), c.quality) << c.text;
        EXPECT_EQ (getKeyAccidental (c.text), c.accidental) << c.text;

        const KeyNameLayout layout (c.text);
        EXPECT_EQ (layout.letter, c.letter) << c.text;
        EXPECT_EQ (layout.quality, c.quality) << c.text;
        EXPECT_EQ (layout.accidental, c.accidental) << c.text;
    }
}

TEST (KeyNameLayout, DividesTheAreaAmongTheParts)
{
    struct Case { const char* text; Rect area, letter, glyph, quality; };

    const Case cases[] = {
        { "C:maj",  { 0, 0, 150, 44 },   { 27, 3, 39, 37 },   {},                  { 66, 15, 57, 22 } },
        { "---",    { 0, 0, 150, 44 },   { 27, 3, 39, 37 },   {},                  { 66, 15, 57, 22 } },
        { "Db:min", { 0, 0, 150, 44 },   { 23, 3, 38, 37 },   { 62, 10, 12, 18 },  { 73, 15, 54, 22 } },
        { "F#:maj", { 0, 0, 150, 44 },   { 23, 3, 38, 37 },   { 62, 10, 12, 18 },  { 73, 15, 54, 22 } },
        // The layout follows the area's position.
        { "Db:min", { 100, 50, 150, 44 }, { 123, 53, 38, 37 }, { 162, 60, 12, 18 }, { 173, 65, 54, 22 } },
        // An area of height 0 leaves every part without height.
        { "Db:min", { 0, 0, 150, 0 },    { 23, 0, 38, 0 },    { 62, 10, 12, 0 },   { 73, 0, 54, 0 } },
    };

    for (const auto& c : cases)
    {
        KeyNameLayout layout (c.text);
        layout.layout (c.area);
        EXPECT_EQ (layout.letterArea, c.letter) << c.text << " " << layout.letterArea.toString();
        EXPECT_EQ (layout.accidentalArea, c.glyph) << c.text << " " << layout.accidentalArea.toString();
        EXPECT_EQ (layout.qualityArea, c.quality) << c.text << " " << layout.qualityArea.toString();
    }
}

// Renders a key name in a 150 x 44 area on a transparent image.
struct KeyNameRender
{
    explicit KeyNameRender (const juce::String& text)
    {
        juce::Graphics g (image);
        drawKeyName (g, text, { 0, 0, 150, 44 }, colour);
    }

    Rect inkWithin (Rect area) const
    {
        return tavrel::test::inkBounds (image.getClippedImage (area), 96).translated (area.getX(), area.getY());
    }

    tavrel::test::ScopedRobotoDefault roboto;
    const juce::Colour colour { 0xffccddff };
    juce::Image image { juce::Image::ARGB, 150, 44, true };
};

TEST (DrawKeyName, SetsLetterGlyphAndQualityInTheirAreas)
{
    struct Case { const char* text; Rect letter, glyph, quality; };

    // The columns of each part, from the layout above, over the whole height.
    const Case cases[] = {
        { "Db:min", { 23, 0, 39, 44 }, { 62, 0, 11, 44 }, { 73, 0, 77, 44 } },
        { "F#:maj", { 23, 0, 39, 44 }, { 62, 0, 11, 44 }, { 73, 0, 77, 44 } },
        { "C:maj",  { 27, 0, 39, 44 }, {},                { 66, 0, 84, 44 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const KeyNameRender render (c.text);

        const auto letter = render.inkWithin (c.letter);
        const auto quality = render.inkWithin (c.quality);
        ASSERT_FALSE (letter.isEmpty());
        ASSERT_FALSE (quality.isEmpty());

        // A capital of Roboto Medium at 0.86 x 44 px (cap height 23, round letters overshoot), centred on the area's middle
        // line and starting at the letter area's left.
        EXPECT_NEAR (letter.getHeight(), 23, 2) << letter.toString();
        EXPECT_NEAR (letter.getCentreY(), 22, 1) << letter.toString();
        EXPECT_NEAR (letter.getX(), c.letter.getX() + 2, 2) << letter.toString();
        // The quality's lower-case letters start well below the capital's top, inside the quality
        // area (y 15 to 37).
        EXPECT_GE (quality.getY(), letter.getY() + 8) << quality.toString();
        EXPECT_GE (quality.getY(), 15);
        EXPECT_LE (quality.getBottom(), 37);

        if (c.glyph.isEmpty())
        {
            // No glyph: nothing between the letter and the quality.
            EXPECT_LE (letter.getRight(), quality.getX()) << letter.toString() << " " << quality.toString();
        }
        else
        {
            // The glyph fills the height of its box (10 to 28) and keeps its proportions.
            const auto glyph = render.inkWithin (c.glyph);
            EXPECT_NEAR (glyph.getY(), 10, 1) << glyph.toString();
            EXPECT_NEAR (glyph.getBottom(), 28, 1) << glyph.toString();
            EXPECT_LE (glyph.getWidth(), 9) << glyph.toString();
        }

        // Everything in the one colour.
        EXPECT_GT (tavrel::test::countPixelsNear (render.image, render.colour, 4), 150);
    }
}

TEST (DrawKeyName, PlaceholderIsCentredInTheWholeArea)
{
    const KeyNameRender render ("---");
    const auto ink = tavrel::test::inkBounds (render.image, 96);

    ASSERT_FALSE (ink.isEmpty());
    EXPECT_NEAR (ink.getCentreX(), 75, 2) << ink.toString();
    EXPECT_NEAR (ink.getCentreY(), 22, 4) << ink.toString();
    EXPECT_LT (ink.getHeight(), 8) << "dashes only, no quality";
}

TEST (DrawKeyName, AreaWithoutHeightDrawsNothing)
{
    tavrel::test::ScopedRobotoDefault roboto;
    juce::Image image (juce::Image::ARGB, 150, 44, true);
    {
        juce::Graphics g (image);
        drawKeyName (g, "Db:min", { 0, 10, 150, 0 }, juce::Colours::white);
    }

    EXPECT_TRUE (tavrel::test::inkBounds (image).isEmpty());
}
} // namespace
