/*
 * Checks the editor's SVG artwork and the drawables built from it, driven by the shared iconCases
 * table. For each icon it checks the raw SVG's frame attributes and that it has no text elements.
 * It then checks that the parsed drawable keeps the expected id, has bounds, and fits inside the
 * button that draws it unscaled. It also checks that a fill colour reaches every shape and that
 * the three thumbs keep their own two colours. The last test checks that AccidentalGlyphs gives
 * glyphs only for -1 and 1.
 */
#include <gtest/gtest.h>

#include "plugin/editor/ViewArtwork.h"
#include "tests/harness/UiTestSupport.h"

namespace
{
using Icon = ViewArtwork::Icon;

// One row per icon; the strings are compared literally with the SVG root's attributes, so "100%"
// must match character for character.
struct IconCase
{
    Icon icon;
    const char* id;
    const char* width;
    const char* height;
    const char* viewBox;
    // The button that draws the artwork at its own size; empty where the artwork is scaled.
    juce::Rectangle<float> nativeBox;
};

const IconCase iconCases[] = {
    { Icon::breltLogo,        "Brelt-Logo",         "100%", "100%", "0 0 774 170", {} },
    { Icon::help,             "DK_Help_0",          "27",   "27",   "0 0 27 27",   { 20, 22 } },
    { Icon::helpOn,           "DK_Help_1",          "27",   "27",   "0 0 27 27",   { 20, 22 } },
    { Icon::settings,         "DK_Settings0",       "27",   "27",   "0 0 27 27",   { 20, 22 } },
    { Icon::settingsOn,       "DK_Settings1",       "27",   "27",   "0 0 27 27",   { 20, 22 } },
    { Icon::play,             "Pause",              "14",   "17",   "0 0 14 17",   { 110, 64 } },
    { Icon::pause,            "Pause",              "14",   "17",   "0 0 14 17",   { 110, 64 } },
    { Icon::refresh,          "Refresh",            "17",   "15",   "0 0 17 15",   { 24, 64 } },
    { Icon::close,            "DK_FocEQ_close",     "27",   "27",   "0 0 27 27",   { 25, 25 } },
    { Icon::openFile,         "OpenFile",           "14",   "17",   "0 0 14 17",   {} },
    { Icon::flat,             "b",                  "6",    "13",   "0 0 6 13",    { 30, 21 } },
    { Icon::sharp,            "#",                  "6",    "13",   "0 0 6 13",    { 30, 21 } },
    { Icon::chevronUp,        "DK_Chevron-Up-On",   "27",   "27",   "0 0 27 27",   {} },
    { Icon::chevronDown,      "DK_Chevron-Down-On", "27",   "27",   "0 0 27 27",   {} },
    { Icon::gainThumb,        "FaderHor",           "28",   "41",   "0 0 28 41",   {} },
    { Icon::gainThumbTouched, "FaderHorTouch",      "28",   "41",   "0 0 28 41",   {} },
    { Icon::preferenceThumb,  "FaderVert-",         "24",   "37",   "0 0 24 37",   {} },
};

// Depth-first search through every descendant, not just direct children; an element with no
// children gives false.
bool containsElement (const juce::XmlElement& element, const juce::String& tag)
{
    for (auto* child : element.getChildIterator())
        if (child->hasTagName (tag) || containsElement (*child, tag))
            return true;

    return false;
}

TEST (ViewArtwork, EveryIconHasItsIdFrameAndOutlinesOnly)
{
    for (const auto& c : iconCases)
    {
        SCOPED_TRACE (c.id);
        // ASSERT_NE inside the loop returns from the whole test, so a parse failure for one icon
        // leaves the later icons unchecked.
        const auto xml = juce::XmlDocument::parse (juce::String::fromUTF8 (ViewArtwork::getSvg (c.icon)));
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getStringAttribute ("width"), c.width);
        EXPECT_EQ (xml->getStringAttribute ("height"), c.height);
        EXPECT_EQ (xml->getStringAttribute ("viewBox"), c.viewBox);
        EXPECT_FALSE (containsElement (*xml, "text")) << "letters must be outlines";

        const auto drawable = ViewArtwork::createDrawable (c.icon);
        ASSERT_NE (drawable, nullptr);
        // The SVG id must survive into the drawable tree so it can be looked up by id.
        EXPECT_NE (drawable->findChildWithID (c.id), nullptr);
        EXPECT_FALSE (drawable->getDrawableBounds().isEmpty());
    }
}

TEST (ViewArtwork, ArtworkFitsTheButtonsThatDrawItAtItsOwnSize)
{
    for (const auto& c : iconCases)
    {
        // An empty box marks scaled artwork, which has no size limit to check.
        if (c.nativeBox.isEmpty())
            continue;

        SCOPED_TRACE (c.id);
        const auto drawable = ViewArtwork::createDrawable (c.icon);
        ASSERT_NE (drawable, nullptr);
        const auto bounds = drawable->getDrawableBounds();
        // For example, the help icon declares a 27 by 27 viewBox, yet its drawn content must
        // measure at most 20 wide and 22 high.
        EXPECT_LE (bounds.getWidth(), c.nativeBox.getWidth()) << bounds.toString();
        EXPECT_LE (bounds.getHeight(), c.nativeBox.getHeight()) << bounds.toString();
    }
}

// A shape the fill cannot reach (text, an image, a second colour) would show in its own colour.
TEST (ViewArtwork, RecolouringReachesEveryShape)
{
    const juce::Colour colour (0xffccddff);

    for (const auto& c : iconCases)
    {
        // The thumbs have their own fixed colours, checked by ThumbsKeepTheirOwnColours, so
        // recolouring is not expected to reach them.
        if (c.icon == Icon::gainThumb || c.icon == Icon::gainThumbTouched || c.icon == Icon::preferenceThumb)
            continue;

        SCOPED_TRACE (c.id);
        const auto drawable = ViewArtwork::createDrawable (c.icon, colour);
        ASSERT_NE (drawable, nullptr);

        // The final true clears the image to transparent, so pixels the icon does not touch have
        // alpha 0 and are skipped below.
        juce::Image image (juce::Image::ARGB, 96, 96, true);
        {
            juce::Graphics g (image);
            drawable->drawWithin (g, { 0.0f, 0.0f, 96.0f, 96.0f }, juce::RectanglePlacement::centred, 1.0f);
        }

        // Edge pixels of low alpha carry rounding noise in their unpremultiplied colour.
        int ink = 0, wrong = 0;
        for (int y = 0; y < image.getHeight(); ++y)
        {
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto p = image.getPixelAt (x, y);

                // Alpha below 64 of 255 marks anti-aliased edges.
                if (p.getAlpha() < 64)
                    continue;

                ++ink;
                // Each channel may differ by at most 3; a pixel whose red is off by 4 counts as
                // wrong.
                wrong += std::abs (p.getRed() - colour.getRed()) > 3 || std::abs (p.getGreen() - colour.getGreen()) > 3
                         || std::abs (p.getBlue() - colour.getBlue()) > 3 ? 1 : 0;
            }
        }

        // At least 51 inked pixels are required, so an icon that draws nothing cannot pass with
        // zero wrong pixels.
        EXPECT_GT (ink, 50);
        EXPECT_EQ (wrong, 0);
    }
}

// Each thumb is drawn in its own colours: a body and a darker or bluer line, never the page's.
TEST (ViewArtwork, ThumbsKeepTheirOwnColours)
{
    struct Case { Icon icon; juce::uint32 body, line; };
    const Case cases[] = {
        { Icon::gainThumb,        0xff7a8599, 0xff3d424d },
        { Icon::gainThumbTouched, 0xffccddff, 0xff467cea },
        { Icon::preferenceThumb,  0xff7a8599, 0xff3b5c78 },
    };

    for (const auto& c : cases)
    {
        const auto drawable = ViewArtwork::createDrawable (c.icon);
        ASSERT_NE (drawable, nullptr);

        // The thumb is scaled to fit this 32 by 60 image and centred in it.
        juce::Image image (juce::Image::ARGB, 32, 60, true);
        {
            juce::Graphics g (image);
            drawable->drawWithin (g, { 0.0f, 0.0f, 32.0f, 60.0f }, juce::RectanglePlacement::centred, 1.0f);
        }

        // The middle column at row 30 must show the line colour and column 10 the body colour,
        // with no tolerance.
        EXPECT_EQ (image.getPixelAt (16, 30), juce::Colour (c.line));
        EXPECT_EQ (image.getPixelAt (10, 30), juce::Colour (c.body));
    }
}

TEST (AccidentalGlyphs, GivesTheFlatAndSharpGlyphsByAccidental)
{
    const juce::SharedResourcePointer<AccidentalGlyphs> glyphs;

    ASSERT_NE (glyphs->getGlyph (-1), nullptr);
    ASSERT_NE (glyphs->getGlyph (1), nullptr);
    EXPECT_NE (glyphs->getGlyph (-1)->findChildWithID ("b"), nullptr);
    EXPECT_NE (glyphs->getGlyph (1)->findChildWithID ("#"), nullptr);

    // Zero and double accidentals have no glyph.
    for (const int other : { 0, 2, -2 })
        EXPECT_EQ (glyphs->getGlyph (other), nullptr) << other;
}
} // namespace
