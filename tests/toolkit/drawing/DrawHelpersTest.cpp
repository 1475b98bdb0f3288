/*
 * Unit tests for the DrawHelpers drawing toolkit. Each test either renders into an offscreen image
 * through renderImage or checks returned paths, rectangles and colours directly. Most tests build
 * a ConfigurationStack from plainConfiguration, whose opaque white fill, black shades and distinct
 * outline colours let a pixel's colour show which shade or outline reached it. The stack tests fix
 * its push and pop rules. The rest trace geometry through worked cases, such as corner rounding
 * per connected edge, half-pixel outline insets, image halving and text fitting, and check that
 * empty, zero or negative sizes draw nothing.
 */
#include <gtest/gtest.h>

#include "tests/harness/UiTestSupport.h"
#include "ui_toolkit/drawing/DrawHelpers.h"

namespace
{
namespace dh = tavrel::DrawHelpers;
using tavrel::test::inkBounds;
using tavrel::test::renderImage;

// Opaque, clearly distinguishable colours and no outline, so each shade shows on its own.
dh::Configuration plainConfiguration()
{
    dh::BoxStyle style;
    style.fillColour = juce::Colours::white;
    style.topShadeColour = juce::Colours::black;
    style.sideShadeColour = juce::Colours::black;
    // Each outline state gets its own colour (red plain, lime highlighted, blue on), so the colour
    // read back shows which branch getOutlineColour took.
    style.outlineColour = juce::Colours::red;
    style.outlineHighlightedColour = juce::Colours::lime;
    style.outlineOnColour = juce::Colours::blue;
    style.cornerRadius = 6.0f;
    style.shadeSize = 5.0f;
    style.outlineThickness = 0.0f;

    // The disabled style is a copy of the enabled one that differs only in fill and outline
    // colour. A grey fill or a yellow outline therefore proves the disabled half was chosen.
    auto disabled = style;
    disabled.fillColour = juce::Colours::grey;
    disabled.outlineColour = juce::Colours::yellow;
    return { style, disabled };
}

TEST (ConfigurationStack, NeverDropsBelowOneConfiguration)
{
    dh::ConfigurationStack stack (plainConfiguration());
    EXPECT_EQ (stack.size(), 1u);

    // Popping the only configuration is ignored: the size stays 1 and the original white fill is
    // still current.
    dh::pop (stack);
    EXPECT_EQ (stack.size(), 1u);
    EXPECT_EQ (dh::current (stack).enabled.fillColour, juce::Colours::white);

    {
        // ScopedConfiguration pushes a copy of the current configuration and pops it when the
        // guard ends. Edits made through get() change only that copy.
        dh::ScopedConfiguration scope (stack);
        EXPECT_EQ (stack.size(), 2u);
        EXPECT_EQ (scope.get().enabled.fillColour, juce::Colours::white) << "the pushed copy starts equal";

        scope.get().enabled.fillColour = juce::Colours::orange;
        // currentStyle returns the enabled style for true and the disabled one for false, so the
        // orange edit shows only on the enabled side.
        EXPECT_EQ (dh::currentStyle (stack, true).fillColour, juce::Colours::orange);
        EXPECT_EQ (dh::currentStyle (stack, false).fillColour, juce::Colours::grey);
    }

    // Leaving the scope popped the copy, which brings the white fill underneath back into view.
    EXPECT_EQ (stack.size(), 1u);
    EXPECT_EQ (dh::currentStyle (stack, true).fillColour, juce::Colours::white);

    // A guard that outlives the configuration it pushed (someone popped it) keeps the last one.
    {
        dh::ScopedConfiguration scope (stack);
        dh::pop (stack);
    }
    EXPECT_EQ (stack.size(), 1u);

    // A default-constructed stack also starts with one configuration. Unlike plainConfiguration,
    // its enabled outline has a positive thickness.
    dh::ConfigurationStack defaultStack;
    EXPECT_EQ (defaultStack.size(), 1u);
    EXPECT_GT (dh::currentStyle (defaultStack, true).outlineThickness, 0.0f);
}

TEST (ConfigurationStack, OutlineColourFollowsOnThenHighlighted)
{
    const dh::ConfigurationStack stack (plainConfiguration());

    // The first flag (on) wins over the second (highlighted), which wins over the plain outline
    // colour. The last flag false selects the disabled style, whose outline is yellow.
    EXPECT_EQ (dh::getOutlineColour (stack, true, true, true), juce::Colours::blue);
    EXPECT_EQ (dh::getOutlineColour (stack, true, false, true), juce::Colours::blue);
    EXPECT_EQ (dh::getOutlineColour (stack, false, true, true), juce::Colours::lime);
    EXPECT_EQ (dh::getOutlineColour (stack, false, false, true), juce::Colours::red);
    EXPECT_EQ (dh::getOutlineColour (stack, false, false, false), juce::Colours::yellow);
}

TEST (BoxPath, RoundsOnlyCornersAwayFromConnectedEdges)
{
    const dh::ConfigurationStack stack (plainConfiguration());
    const juce::Rectangle<int> area (0, 0, 40, 20);

    // Each case lists which corners must stay rounded for a set of connected-edge flags. A corner
    // is rounded only when neither edge meeting there is connected; for example, connectedRight
    // squares both right-hand corners.
    struct Case { const char* what; int edges; bool topLeft, topRight, bottomLeft, bottomRight; };
    const Case cases[] = {
        { "free", 0, true, true, true, true },
        { "left and top", dh::connectedLeft | dh::connectedTop, false, false, false, true },
        { "right", dh::connectedRight, true, false, true, false },
        { "bottom", dh::connectedBottom, true, true, false, false },
        { "all", 15, false, false, false, false },
    };

    for (const auto& c : cases)
    {
        const auto path = dh::createBoxPath (stack, area, c.edges, true);
        // A rounded corner leaves its outermost pixel outside the path.
        EXPECT_EQ (! path.contains (0.5f, 0.5f), c.topLeft) << c.what;
        EXPECT_EQ (! path.contains (39.5f, 0.5f), c.topRight) << c.what;
        EXPECT_EQ (! path.contains (0.5f, 19.5f), c.bottomLeft) << c.what;
        EXPECT_EQ (! path.contains (39.5f, 19.5f), c.bottomRight) << c.what;
        // Rounding only trims corners, so the path bounds stay the full 40x20 area in every case.
        EXPECT_EQ (path.getBounds(), area.toFloat()) << c.what;
    }
}

TEST (DrawBox, ShadesOnlyTheEdgesThatAreNotConnected)
{
    const dh::ConfigurationStack stack (plainConfiguration());

    // Only the top and side edges can be shaded. Each case lists which of those three show a dark
    // band, and the bottom is checked on its own below.
    struct Case { const char* what; int edges; bool top, left, right; };
    const Case cases[] = {
        { "free", 0, true, true, true },
        { "left and top connected", dh::connectedLeft | dh::connectedTop, false, false, true },
        { "right connected", dh::connectedRight, true, true, false },
        { "bottom connected (never shaded anyway)", dh::connectedBottom, true, true, true },
    };

    // The fill is white and the shades are black, so a red channel below 200 marks a pixel that a
    // shade darkened.
    const auto isShaded = [] (juce::Colour c) { return c.getRed() < 200; };

    for (const auto& c : cases)
    {
        const auto image = renderImage (60, 30, [&] (juce::Graphics& g)
        {
            dh::drawBox (stack, g, { 0, 0, 60, 30 }, false, false, c.edges);
        });

        // The samples sit 1 pixel in from the top, left and right edges, inside the 5-pixel shade.
        // The centre sample must remain the pure fill.
        EXPECT_EQ (isShaded (image.getPixelAt (30, 1)), c.top) << c.what;
        EXPECT_EQ (isShaded (image.getPixelAt (1, 15)), c.left) << c.what;
        EXPECT_EQ (isShaded (image.getPixelAt (58, 15)), c.right) << c.what;
        EXPECT_FALSE (isShaded (image.getPixelAt (30, 28))) << c.what << ": bottom";
        EXPECT_EQ (image.getPixelAt (30, 15), juce::Colours::white) << c.what << ": middle";
    }
}

TEST (DrawBox, EmptyAreasDrawNothing)
{
    const dh::ConfigurationStack stack;

    // Zero width, zero height and negative width must all leave the image blank, even with both
    // state flags set.
    for (const auto area : { juce::Rectangle<int> (5, 5, 0, 10), juce::Rectangle<int> (5, 5, 10, 0),
                             juce::Rectangle<int> (5, 5, -4, 10) })
    {
        const auto image = renderImage (20, 20, [&] (juce::Graphics& g) { dh::drawBox (stack, g, area, true, true, 0); });
        EXPECT_TRUE (inkBounds (image).isEmpty()) << area.toString();
    }
}

TEST (Outline, LiesHalfAPixelInsideThePath)
{
    const dh::ConfigurationStack stack;
    const auto path = dh::createBoxPath (stack, { 0, 0, 100, 20 }, 0, true);

    // fitPathForOutline insets the path by half a pixel on each side: 100x20 at 0,0 becomes 99x19
    // at 0.5,0.5. A 1-pixel stroke centred on that line then covers whole pixels.
    EXPECT_EQ (dh::fitPathForOutline (path).getBounds(), juce::Rectangle<float> (0.5f, 0.5f, 99.0f, 19.0f));

    // getOutlineBounds applies the same inset to a rectangle and stops at zero. A 1 by 0.5
    // rectangle would shrink to 0 by -0.5, so it comes out as 0 by 0.
    struct Case { juce::Rectangle<float> bounds, expected; };
    const Case cases[] = {
        { { 0, 0, 100, 20 }, { 0.5f, 0.5f, 99, 19 } },
        { { 10, 4, 1, 0.5f }, { 10.5f, 4.5f, 0, 0 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (dh::getOutlineBounds (c.bounds), c.expected);

    // An outline 1 pixel thick stays inside the box's pixels.
    auto style = plainConfiguration();
    // With a thickness of 1 and a transparent fill, only the outline leaves ink.
    style.enabled.outlineThickness = 1.0f;
    style.enabled.fillColour = juce::Colours::transparentBlack;
    const dh::ConfigurationStack outlined (style);

    const auto image = renderImage (120, 40, [&] (juce::Graphics& g)
    {
        dh::strokeBoxOutline (outlined, g, dh::createBoxPath (outlined, { 10, 10, 100, 20 }, 15, true), false, false, true);
    });
    // Thanks to the inset, the ink stays within 10,10 to 110,30. With neither on nor highlighted
    // set, a left-edge pixel carries the plain red outline.
    EXPECT_EQ (inkBounds (image, 128), juce::Rectangle<int> (10, 10, 100, 20));
    EXPECT_EQ (image.getPixelAt (10, 20), juce::Colours::red);
}

TEST (Outline, PathsWithoutSizeAreLeftAloneAndDrawNothing)
{
    // A straight line has zero height, so fitting must not shrink it to a negative size; its
    // bounds come back unchanged.
    juce::Path line;
    line.startNewSubPath (0.0f, 5.0f);
    line.lineTo (10.0f, 5.0f);

    const auto fitted = dh::fitPathForOutline (line);
    EXPECT_EQ (fitted.getBounds(), line.getBounds());

    const auto image = renderImage (20, 20, [&] (juce::Graphics& g)
    {
        // strokeFittedPath draws nothing for either the zero-area line or the empty path.
        dh::strokeFittedPath (g, line, juce::Colours::white, 1.0f);
        dh::strokeFittedPath (g, juce::Path(), juce::Colours::white, 1.0f);
    });
    EXPECT_TRUE (inkBounds (image).isEmpty());
}

TEST (EdgeShade, UnknownEdgesAndZeroSizesDrawNothing)
{
    const auto path = dh::createRoundedRectanglePath ({ 0, 0, 20, 20 }, 0.0f);

    // Edges 4 and 0 are cases the test treats as unknown, and sizes 0 and -2 leave no room for a
    // shade. Every pair must leave the image blank.
    for (const auto& [edge, size] : { std::pair { 4, 5.0f }, std::pair { 0, 5.0f }, std::pair { 8, 0.0f }, std::pair { 1, -2.0f } })
    {
        // The structured bindings are copied into e and s because C++17 does not let a lambda
        // capture structured bindings directly.
        const auto image = renderImage (20, 20, [&, e = edge, s = size] (juce::Graphics& g)
        {
            dh::fillEdgeShade (g, path, e, s, juce::Colours::black);
        });
        EXPECT_TRUE (inkBounds (image).isEmpty()) << edge << " " << size;
    }

    // The bottom shade is strongest at the bottom.
    const auto image = renderImage (20, 20, [&] (juce::Graphics& g) { dh::fillEdgeShade (g, path, dh::bottomEdge, 5.0f, juce::Colours::black); });
    // A 5-pixel bottom shade on the 20-pixel square covers rows 15 to 19 across the full width.
    EXPECT_EQ (inkBounds (image), juce::Rectangle<int> (0, 15, 20, 5));
    EXPECT_GT (image.getPixelAt (10, 19).getAlpha(), image.getPixelAt (10, 16).getAlpha());
}

TEST (RoundedBox, SideShadowsAtHalfTheAlphaRoundedToEven)
{
    struct Case { juce::uint8 alpha, expected; };
    // Half the alpha rounded to even: 0x99 (153) gives 76.5 and becomes 76 (0x4c); 0xff (255)
    // gives 127.5 and becomes 128; 1 gives 0.5 and becomes 0; 3 gives 1.5 and becomes 2.
    const Case cases[] = { { 0x99, 0x4c }, { 0xff, 0x80 }, { 0x01, 0x00 }, { 0x03, 0x02 }, { 0x00, 0x00 } };

    for (const auto& c : cases)
    {
        // Only the alpha changes; the red channel 0x17 passes through unchanged.
        const auto side = dh::getSideShadowColour (juce::Colour (0x00171817).withAlpha (c.alpha));
        EXPECT_EQ (side.getAlpha(), c.expected) << (int) c.alpha;
        EXPECT_EQ (side.getRed(), 0x17);
    }

    // Rendered: the top edge's first row is darker than the side edges' first column.
    const auto shadow = juce::Colour (0x99000000);
    const auto image = renderImage (40, 40, [&] (juce::Graphics& g)
    {
        // Fill and outline are transparent, so only the 8-pixel shadow leaves ink.
        dh::drawRoundedBox (g, { 0, 0, 40, 40 }, 0.0f, 0.0f, juce::Colours::transparentBlack,
                            juce::Colours::transparentBlack, 8.0f, shadow);
    });
    // The top row's alpha is checked against the full shadow alpha and the side column's against
    // the halved side alpha 0x4c. Both are scaled by 15/16, within a tolerance of 4.
    EXPECT_NEAR (image.getPixelAt (20, 0).getAlpha(), 0x99 * 15 / 16, 4);
    EXPECT_NEAR (image.getPixelAt (0, 20).getAlpha(), 0x4c * 15 / 16, 4);
    // The centre lies 20 pixels from every edge, beyond the 8-pixel shadow.
    EXPECT_EQ (image.getPixelAt (20, 20).getAlpha(), 0);
}

TEST (RoundedBox, DrawsNoOutlineInTheFillAndNothingForAnEmptyArea)
{
    const auto colour = juce::Colour (0x80ff0000);

    const auto sameOutline = renderImage (30, 30, [&] (juce::Graphics& g)
    {
        // Fill and outline share one half-transparent colour, so any stroke over the fill would
        // show as a difference.
        dh::drawRoundedBox (g, { 0, 0, 30, 30 }, 0.0f, 2.0f, colour, colour, 0.0f, {});
    });
    // A stroke over the fill would make the edge more opaque than the middle.
    EXPECT_EQ (sameOutline.getPixelAt (0, 15), sameOutline.getPixelAt (15, 15));

    const auto otherOutline = renderImage (30, 30, [&] (juce::Graphics& g)
    {
        dh::drawRoundedBox (g, { 0, 0, 30, 30 }, 0.0f, 1.0f, colour, juce::Colours::blue, 0.0f, {});
    });
    // With a different outline colour, the outline does appear at the left edge as full blue.
    EXPECT_EQ (otherOutline.getPixelAt (0, 15).getBlue(), 255);

    const auto empty = renderImage (30, 30, [&] (juce::Graphics& g)
    {
        // A zero-width area draws nothing, even with a corner radius, outline and shadow all set.
        dh::drawRoundedBox (g, { 5, 5, 0, 20 }, 3.0f, 1.0f, colour, juce::Colours::blue, 4.0f, juce::Colours::black);
    });
    EXPECT_TRUE (inkBounds (empty).isEmpty());
}

TEST (RoundedRectanglePath, NegativeCornersCountAsSquare)
{
    // A negative radius gives a plain rectangle, so the bounds equal the area exactly.
    EXPECT_EQ (dh::createRoundedRectanglePath ({ 2, 2, 8, 10 }, -2.0f).getBounds(), juce::Rectangle<float> (2, 2, 8, 10));
}

TEST (Arrow, PointsUpOrDownCentredAndScaled)
{
    const juce::Rectangle<float> area (0, 0, 20, 20);

    // At scale 1 the arrow spans the full 20-pixel width, and its height is 0.71 x 20 = 14.2,
    // centred vertically in the area.
    const auto up = dh::createArrowPath (area, 1.0f, 0.71f, false);
    const auto upBounds = up.getBounds();
    EXPECT_NEAR (upBounds.getWidth(), 20.0f, 1e-4f);
    EXPECT_NEAR (upBounds.getHeight(), 14.2f, 1e-4f);
    EXPECT_NEAR (upBounds.getCentreY(), 10.0f, 1e-4f);
    // Near the top, the up arrow covers the middle but not the edge: a narrow tip above a wide
    // base.
    EXPECT_TRUE (up.contains (10.0f, upBounds.getY() + 1.0f)) << "tip at the top";
    EXPECT_FALSE (up.contains (1.0f, upBounds.getY() + 1.0f));
    EXPECT_TRUE (up.contains (1.0f, upBounds.getBottom() - 0.5f));

    const auto down = dh::createArrowPath (area, 1.0f, 0.71f, true);
    EXPECT_TRUE (down.contains (10.0f, down.getBounds().getBottom() - 1.0f)) << "tip at the bottom";
    EXPECT_FALSE (down.contains (1.0f, down.getBounds().getBottom() - 1.0f));

    // Scale 0.4 gives 0.4 x 20 = 8 pixels of width, still centred on the area.
    const auto small = dh::createArrowPath (area, 0.4f, 0.71f, true).getBounds();
    EXPECT_NEAR (small.getWidth(), 8.0f, 1e-4f);
    EXPECT_NEAR (small.getCentreX(), 10.0f, 1e-4f);
    EXPECT_NEAR (small.getCentreY(), 10.0f, 1e-4f);

    // A zero-width area or a zero height factor gives an empty path, and drawArrow then leaves no
    // ink.
    EXPECT_TRUE (dh::createArrowPath ({ 0, 0, 0, 20 }, 1.0f, 0.71f, false).isEmpty());
    EXPECT_TRUE (dh::createArrowPath (area, 1.0f, 0.0f, false).isEmpty());

    const auto image = renderImage (20, 20, [&] (juce::Graphics& g) { dh::drawArrow (g, area, juce::Colours::white, 1.0f, 0.0f, false); });
    EXPECT_TRUE (inkBounds (image).isEmpty());
}

TEST (TextPath, ShrinksToFitAndPlacesByJustification)
{
    const juce::Font font (20.0f);
    // A very large area lets the text keep its natural size, which becomes the reference for the
    // later cases.
    const auto natural = dh::createTextPath ("Hello", font, { 0, 0, 1000, 1000 }, 9).getBounds();
    ASSERT_FALSE (natural.isEmpty());

    // Half as wide as the text: the path comes out at half its size, centred.
    const juce::Rectangle<float> narrow (10, 10, natural.getWidth() * 0.5f, 100);
    // The scaling is uniform, so the height halves as well, and centred justification puts the
    // path's centre on the area's centre.
    const auto halved = dh::createTextPath ("Hello", font, narrow, juce::Justification::centred).getBounds();
    EXPECT_NEAR (halved.getWidth(), natural.getWidth() * 0.5f, 0.01f);
    EXPECT_NEAR (halved.getHeight(), natural.getHeight() * 0.5f, 0.01f);
    EXPECT_NEAR (halved.getCentreX(), narrow.getCentreX(), 0.01f);
    EXPECT_NEAR (halved.getCentreY(), narrow.getCentreY(), 0.01f);

    const juce::Rectangle<float> area (10, 20, 300, 100);

    // The right flag aligns the path to x 310 (10 + 300) and the bottom flag to y 120 (20 + 100);
    // otherwise x 10 and y 20 are used.
    struct Case { int justification; float x, y; bool alignRight, alignBottom; };
    const Case cases[] = {
        { 1 | 8, 10, 20, false, false },    // top-left
        { 2 | 16, 310, 120, true, true },   // bottom-right
        { 1 | 2 | 8 | 16, 310, 120, true, true }, // right and bottom win
        { 17, 10, 120, false, true },       // bottom-left
    };

    for (const auto& c : cases)
    {
        const auto b = dh::createTextPath ("Hello", font, area, c.justification).getBounds();
        EXPECT_NEAR (c.alignRight ? b.getRight() : b.getX(), c.x, 0.01f) << c.justification;
        EXPECT_NEAR (c.alignBottom ? b.getBottom() : b.getY(), c.y, 0.01f) << c.justification;
        EXPECT_NEAR (b.getWidth(), natural.getWidth(), 0.01f) << "fits, so not scaled";
    }

    // Justification 0 centres the text both ways.
    const auto centred = dh::createTextPath ("Hello", font, area, 0).getBounds();
    EXPECT_NEAR (centred.getCentreX(), area.getCentreX(), 0.01f);
    EXPECT_NEAR (centred.getCentreY(), area.getCentreY(), 0.01f);

    // A zero-height or zero-width area, and null or empty text, each give an empty path.
    EXPECT_TRUE (dh::createTextPath ("Hello", font, { 0, 0, 100, 0 }, 36).isEmpty());
    EXPECT_TRUE (dh::createTextPath ("Hello", font, { 0, 0, 0, 100 }, 36).isEmpty());
    EXPECT_TRUE (dh::createTextPath (nullptr, font, area, 36).isEmpty());
    EXPECT_TRUE (dh::createTextPath ("", font, area, 36).isEmpty());
}

TEST (ImageFitting, HalvesUntilTheImageFitsAndCentres)
{
    // The image halves until it fits and is then centred, with halves rounded up. A 100x100 image
    // in 30x60 goes 100 to 50 to 25, so x = 2.5 becomes 3 and y = 17.5 becomes 18. A 21x10 image
    // in 20x10 halves once to 10x5 at 5, 3. A negative area gives size 0 at its origin, and a
    // negative image width counts as 0.
    struct Case { int iw, ih; juce::Rectangle<int> area, expected; };
    const Case cases[] = {
        { 100, 100, { 0, 0, 30, 60 }, { 3, 18, 25, 25 } },
        { 100, 100, { 10, 20, 30, 60 }, { 13, 38, 25, 25 } },
        { 20, 10, { 0, 0, 20, 10 }, { 0, 0, 20, 10 } },
        { 21, 10, { 0, 0, 20, 10 }, { 5, 3, 10, 5 } },
        { 100, 100, { 0, 0, 0, 0 }, { 0, 0, 0, 0 } },
        { 100, 100, { 5, 5, -30, -60 }, { 5, 5, 0, 0 } },
        { 0, 0, { 0, 0, 30, 60 }, { 15, 30, 0, 0 } },
        { -4, 8, { 0, 0, 30, 60 }, { 15, 26, 0, 8 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (dh::getFittedImageBounds (c.iw, c.ih, c.area), c.expected) << c.iw << "x" << c.ih << " in " << c.area.toString();
}

TEST (ImageFitting, DrawsTheImageAsAMaskInTheCurrentColour)
{
    // The opaque white picture works as a mask: drawImageFitted fills its shape with the context's
    // current colour, so red appears rather than white.
    juce::Image picture (juce::Image::ARGB, 100, 100, true);
    picture.clear (picture.getBounds(), juce::Colours::white);

    const auto image = renderImage (30, 60, [&] (juce::Graphics& g)
    {
        g.setColour (juce::Colours::red);
        dh::drawImageFitted (g, picture, { 0, 0, 30, 60 });
    });

    // The ink matches the bounds from the first ImageFitting case, 25x25 at 3,18.
    EXPECT_EQ (inkBounds (image, 128), juce::Rectangle<int> (3, 18, 25, 25));
    EXPECT_EQ (image.getPixelAt (15, 30), juce::Colours::red);

    const auto nothing = renderImage (30, 60, [&] (juce::Graphics& g)
    {
        // An invalid image, a negative-width area and a zero-width area through drawImageWithin
        // each draw nothing.
        dh::drawImageFitted (g, juce::Image(), { 0, 0, 30, 60 });
        dh::drawImageFitted (g, picture, { 0, 0, -30, 60 });
        dh::drawImageWithin (g, picture, { 0, 0, 0, 60 }, juce::RectanglePlacement::centred);
    });
    EXPECT_TRUE (inkBounds (nothing).isEmpty());
}

TEST (ColourVariants, LightenAndDarkenByFiveSeventhsTruncated)
{
    // lightened moves each channel five sevenths of the way back from white, truncated; darkened
    // keeps five sevenths of the channel, truncated. For 0x66 (102): 255 - 153 x 5/7 = 145.7 gives
    // 145 (0x91), and 102 x 5/7 = 72.9 gives 72 (0x48). Alpha is kept in both.
    struct Case { juce::uint32 colour, lighter, darker; };
    const Case cases[] = {
        { 0xff666666, 0xff919191, 0xff484848 },
        { 0xff040404, 0xff4b4b4b, 0xff020202 },
        { 0x80000000, 0x80484848, 0x80000000 },
        { 0xffffffff, 0xffffffff, 0xffb6b6b6 },
        { 0x33ff0780, 0x33ff4da4, 0x33b6055b },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (dh::lightened (juce::Colour (c.colour)).getARGB(), c.lighter) << std::hex << c.colour;
        EXPECT_EQ (dh::darkened (juce::Colour (c.colour)).getARGB(), c.darker) << std::hex << c.colour;
    }
}
} // namespace
