/*
 * Checks the drawable helpers against one SVG fixture: setDrawableFill recolours the visible fills
 * and strokes of shapes anywhere in the tree, addBlurredShadows adds BlurredPath children at the
 * back of the root, and createDrawableFromSvg returns null for text that is not SVG. Each test
 * parses its own drawable, so a recolour or shadow added in one test cannot carry into another.
 * Shapes are found by id or by type token through ComponentSelector with a "**" prefix, which
 * reaches nested children such as the circle inside two groups. Rendering checks draw into a
 * cleared 40 by 40 ARGB image and read single pixels.
 */
#include <gtest/gtest.h>

#include "tests/harness/UiTestSupport.h"
#include "ui_toolkit/ComponentSelector.h"
#include "ui_toolkit/DrawableFills.h"

namespace
{
// Every element has an id so the case table can look it up. Together they cover a plain fill, a
// fill with a stroke, a stroke only, a fill hidden by fill-opacity, an opaque gradient, a fully
// transparent gradient, a shape inside nested groups, and a text element whose colour is expected
// to stay as written. The shapes are placed apart so each pixel probe in the rendering test falls
// inside exactly one shape.
constexpr auto fixture = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="40" viewBox="0 0 40 40">
  <defs>
    <linearGradient id="grad"><stop offset="0" stop-color="#ff0000"/><stop offset="1" stop-color="#0000ff"/></linearGradient>
    <linearGradient id="clear"><stop offset="0" stop-color="#ff0000" stop-opacity="0"/><stop offset="1" stop-color="#0000ff" stop-opacity="0"/></linearGradient>
  </defs>
  <path id="filled" d="M0 0H10V10H0Z" fill="#ff0000"/>
  <rect id="both" x="12" y="0" width="10" height="10" fill="#00ff00" stroke="#0000ff" stroke-width="2"/>
  <rect id="outline" x="24" y="0" width="10" height="10" fill="none" stroke="#0000ff" stroke-width="2"/>
  <rect id="transparent" x="0" y="12" width="5" height="5" fill="#ff0000" fill-opacity="0" stroke="none"/>
  <rect id="gradient" x="6" y="12" width="5" height="5" fill="url(#grad)"/>
  <rect id="clearGradient" x="12" y="12" width="5" height="5" fill="url(#clear)"/>
  <g id="group"><g><circle id="nested" cx="5" cy="25" r="4" fill="#123456"/></g></g>
  <text id="label" x="0" y="38" font-size="5" fill="#abcdef">Hi</text>
</svg>)svg";

// Returns the first DrawableShape whose component id matches anywhere below root. A match that is
// not a DrawableShape, such as a group, counts as not found. Throwing instead of returning null
// makes a missing id fail the test through gtest's exception report rather than through a null
// dereference.
juce::DrawableShape& shapeWithId (juce::Drawable& root, const char* id)
{
    const auto found = tavrel::ComponentSelector ({ "**", id }).select (&root);
    auto* shape = found.isEmpty() ? nullptr : dynamic_cast<juce::DrawableShape*> (found.getFirst());

    if (shape == nullptr)
        throw std::runtime_error (std::string ("no shape with id ") + id);

    return *shape;
}

// Each case states whether the fill should end up exactly the new colour, whether it should stay
// invisible, and whether the stroke takes the colour. Fills that were invisible (fill none, zero
// opacity, transparent gradient) are expected to stay invisible rather than be painted over. A
// gradient that shows is expected to become the solid colour.
TEST (SetDrawableFill, RecoloursVisibleFillsAndStrokesOnly)
{
    const auto drawable = tavrel::test::parseSvg (fixture);
    ASSERT_NE (drawable, nullptr);

    const juce::Colour colour (0xff4d89ff);
    tavrel::setDrawableFill (*drawable, colour);

    struct Case { const char* id; bool fillRecoloured; bool fillInvisible; bool strokeRecoloured; };
    const Case cases[] = {
        { "filled",        true,  false, true },   // an unstroked shape carries an opaque zero-width stroke
        { "both",          true,  false, true },
        { "outline",       false, true,  true },
        { "transparent",   false, true,  true },    // stroke="none" leaves the zero-width default
        { "gradient",      true,  false, true },
        { "clearGradient", false, true,  true },
        { "nested",        true,  false, true },
    };

    for (const auto& c : cases)
    {
        // Tags every failure in this pass with the shape's id, so a failing row can be identified
        // in the output.
        SCOPED_TRACE (c.id);
        auto& shape = shapeWithId (*drawable, c.id);
        const auto fill = shape.getFill();
        const auto stroke = shape.getStrokeFill();

        EXPECT_EQ (fill.isInvisible(), c.fillInvisible);
        EXPECT_EQ (fill.isColour() && fill.colour == colour, c.fillRecoloured);
        EXPECT_EQ (stroke.isColour() && stroke.colour == colour, c.strokeRecoloured);
    }

    // Text is not a DrawableShape, so it is found by type token instead of id. Exactly one is
    // expected, still in the fixture's own colour.
    const auto texts = tavrel::ComponentSelector ({ "**", tavrel::typeToken (typeid (juce::DrawableText)) }).select (drawable.get());
    ASSERT_EQ (texts.size(), 1);
    EXPECT_EQ (dynamic_cast<juce::DrawableText*> (texts.getFirst())->getColour(), juce::Colour (0xffabcdef));
}

// Checks the recolour through real rendering. Pixel (29, 5) lies inside the outline-only rect,
// which spans x 24 to 34; its zero alpha shows the "none" fill stayed invisible. Pixel (24, 5) is
// on that rect's left edge, which the 2-wide stroke covers.
TEST (SetDrawableFill, RecolourShowsWhenRendered)
{
    const auto drawable = tavrel::test::parseSvg (fixture);
    ASSERT_NE (drawable, nullptr);
    tavrel::setDrawableFill (*drawable, juce::Colour (0xff00ffff));

    // The final true clears the image, so any nonzero alpha can only come from the drawing.
    juce::Image image (juce::Image::ARGB, 40, 40, true);
    {
        // The Graphics is scoped so the context is released before the image's pixels are read.
        juce::Graphics g (image);
        drawable->drawAt (g, 0.0f, 0.0f, 1.0f);
    }

    EXPECT_EQ (image.getPixelAt (5, 5), juce::Colour (0xff00ffff));     // filled
    EXPECT_EQ (image.getPixelAt (17, 5), juce::Colour (0xff00ffff));    // fill of "both"
    EXPECT_EQ (image.getPixelAt (29, 5).getAlpha(), 0);                 // inside the outline-only rect
    EXPECT_EQ (image.getPixelAt (24, 5), juce::Colour (0xff00ffff));    // its stroke
    EXPECT_EQ (image.getPixelAt (5, 25), juce::Colour (0xff00ffff));    // nested circle
}

// Covers two things. First, a lone DrawablePath given as the root is itself recoloured, so the
// root is not skipped. Second, BlurredPath children added beforehand keep their black shadow
// colour through a later recolour.
TEST (SetDrawableFill, ColoursARootShapeAndLeavesShadowsAlone)
{
    juce::DrawablePath path;
    // An empty path is enough here, because only the fill colour is checked.
    path.setPath (juce::Path());
    path.setFill (juce::Colours::red);
    tavrel::setDrawableFill (path, juce::Colours::green);
    EXPECT_EQ (path.getFill().colour, juce::Colours::green);

    const auto drawable = tavrel::test::parseSvg (fixture);
    ASSERT_NE (drawable, nullptr);
    tavrel::addBlurredShadows (*drawable, juce::DropShadow (juce::Colours::black, 4, { 1, 1 }));
    tavrel::setDrawableFill (*drawable, juce::Colours::green);

    int shadows = 0;

    for (auto* child : drawable->getChildren())
    {
        if (auto* blurred = dynamic_cast<tavrel::BlurredPath*> (child))
        {
            EXPECT_EQ (blurred->getShadow().colour, juce::Colours::black);
            ++shadows;
        }
    }

    EXPECT_GT (shadows, 0);
}

TEST (AddBlurredShadows, AddsOneShadowPerPathBehindEverything)
{
    const auto pathsIn = [] (juce::Drawable& d)
    {
        return tavrel::ComponentSelector ({ "**", tavrel::typeToken (typeid (juce::DrawablePath)) }).select (&d);
    };

    const auto drawable = tavrel::test::parseSvg (fixture);
    ASSERT_NE (drawable, nullptr);
    const auto childrenBefore = drawable->getNumChildComponents();
    // The path list is taken before any shadow exists. It therefore holds only the fixture's own
    // DrawablePaths, and its order decides which shadow belongs to which path.
    const auto paths = pathsIn (*drawable);

    // A fully transparent shadow is expected to add no children at all, not even invisible ones.
    tavrel::addBlurredShadows (*drawable, juce::DropShadow (juce::Colour (0x00000000), 4, { 1, 1 }));
    EXPECT_EQ (drawable->getNumChildComponents(), childrenBefore) << "a transparent shadow adds nothing";

    const juce::DropShadow shadow (juce::Colour (0x80000000), 4, { 2, 3 });
    tavrel::addBlurredShadows (*drawable, shadow);
    // Exactly one shadow per path is expected, counting paths nested in groups. All of them are
    // added as direct children of the root.
    ASSERT_EQ (drawable->getNumChildComponents(), childrenBefore + paths.size());

    // The shadow made last lies rearmost: child i shadows the path found (n - 1 - i)-th.
    for (int i = 0; i < paths.size(); ++i)
    {
        // Only the first n children are examined; the fixture's original children come after them.
        auto* blurred = dynamic_cast<tavrel::BlurredPath*> (drawable->getChildComponent (i));
        ASSERT_NE (blurred, nullptr);
        auto* source = dynamic_cast<juce::DrawablePath*> (paths[paths.size() - 1 - i]);
        // Comparing bounds checks that each outline sits exactly where its source path is, not
        // merely that it has the same shape.
        EXPECT_EQ (blurred->getOutlineAsPath().getBounds(), source->getPath().getBounds());
        EXPECT_TRUE (blurred->isVisible());
        EXPECT_EQ (blurred->getShadow().radius, 4);
    }

    // Copies (as juce::DrawableButton keeps them) carry the shadows along.
    const auto copy = drawable->createCopy();
    // A copy whose first child is still a BlurredPath shows that createCopy carries the shadows'
    // own type along.
    EXPECT_NE (dynamic_cast<tavrel::BlurredPath*> (copy->getChildComponent (0)), nullptr);
}

// The rectangle starts at (10.6, 20.4). The drawable bounds stay those of the original path. The
// shadow path is shifted by whole pixels: 10.6 - 11 gives -0.4 and 20.4 - 20 gives 0.4. This
// matches subtracting the position rounded to the nearest integer, which keeps only the sub-pixel
// remainder. The copy is expected to keep the same moved outline.
TEST (BlurredPath, MovesItsShadowOutlineToTheOrigin)
{
    juce::Path path;
    path.addRectangle (10.6f, 20.4f, 5.0f, 6.0f);
    const tavrel::BlurredPath blurred (path, juce::DropShadow (juce::Colours::black, 3, {}));

    EXPECT_EQ (blurred.getDrawableBounds(), path.getBounds());
    const auto moved = blurred.getShadowPath().getBounds();
    EXPECT_NEAR (moved.getX(), -0.4f, 1.0e-5f);
    EXPECT_NEAR (moved.getY(), 0.4f, 1.0e-5f);
    EXPECT_EQ (moved.getWidth(), 5.0f);
    EXPECT_EQ (moved.getHeight(), 6.0f);

    const auto copy = blurred.createCopy();
    auto* copied = dynamic_cast<tavrel::BlurredPath*> (copy.get());
    ASSERT_NE (copied, nullptr);
    EXPECT_EQ (copied->getShadowPath().getBounds(), blurred.getShadowPath().getBounds());
}

// The rect has neither fill nor stroke, so any ink must come from the shadow. A centre alpha above
// 200 shows the shadow covers the path's area. Corner (2, 2) is more than the 2-pixel radius away
// from the rect's edge at 10, so it is expected to stay empty.
TEST (BlurredPath, PaintsAShadowOnceInATree)
{
    auto drawable = tavrel::test::parseSvg (R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 40 40"><rect x="10" y="10" width="20" height="20" fill="none" stroke="none"/></svg>)svg");
    ASSERT_NE (drawable, nullptr);
    tavrel::addBlurredShadows (*drawable, juce::DropShadow (juce::Colours::black, 2, {}));

    juce::Image image (juce::Image::ARGB, 40, 40, true);
    {
        juce::Graphics g (image);
        drawable->drawAt (g, 0.0f, 0.0f, 1.0f);
    }

    EXPECT_GT (image.getPixelAt (20, 20).getAlpha(), 200) << "the shadow fills the path's area";
    EXPECT_EQ (image.getPixelAt (2, 2).getAlpha(), 0);
}

TEST (CreateDrawableFromSvg, RejectsTextsThatAreNotSvg)
{
    // An empty string, plain text, and well-formed XML with a non-svg root are all expected to
    // give null. Each is passed with its explicit length.
    for (auto* text : { "", "not xml at all", "<html><body/></html>" })
        EXPECT_EQ (tavrel::createDrawableFromSvg (text, (int) std::strlen (text)), nullptr) << text;

    // A null pointer with a nonzero length must also come back as null.
    EXPECT_EQ (tavrel::createDrawableFromSvg (nullptr, 10), nullptr);

    // A minimal valid SVG must give a drawable, which shows the rejections above are not a
    // function that always returns null.
    const char* svg = R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 4 4"><rect width="4" height="4"/></svg>)svg";
    EXPECT_NE (tavrel::createDrawableFromSvg (svg, (int) std::strlen (svg)), nullptr);
}
} // namespace
