/*
 * Checks the embedded logo artwork and the component that draws it. The parsed resource must hold
 * two even-odd paths at top level, with ids tavrel then bubbles, and no text element. The
 * component must colour those two paths from the two fill types it is given. It must scale the
 * drawing so the ink fills a wide box, and it must leave its transform alone when either side of
 * its size is zero.
 */
#include <gtest/gtest.h>

#include "BreltResources.h"
#include "tests/harness/UiTestSupport.h"
#include "ui_toolkit/TavrelLogo.h"

namespace
{
// The two fills the tests pass in; the pixel counts below look for these same colours to tell the
// two parts apart in a snapshot.
const juce::Colour bubbles (0xffff6201);
const juce::Colour lettering (0xff3b5c78);

TEST (TavrelLogo, ArtworkHasTheTwoTopLevelPaths)
{
    const auto xml = juce::XmlDocument::parse (juce::String::fromUTF8 (BreltResources::TavrelLogo_svg,
                                                                       BreltResources::TavrelLogo_svgSize));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("viewBox"), "0 0 800 800");

    juce::StringArray pathIds;
    // Only direct children are visited, so paths nested inside groups are neither collected nor
    // checked for their fill rule.
    for (auto* e : xml->getChildIterator())
        if (e->hasTagName ("path"))
        {
            pathIds.add (e->getStringAttribute ("id"));
            EXPECT_EQ (e->getStringAttribute ("fill-rule"), "evenodd");
        }

    EXPECT_EQ (pathIds.joinIntoString (","), "tavrel,bubbles");
    EXPECT_FALSE (xml->getChildByName ("text") != nullptr) << "letters are outlines";
}

TEST (TavrelLogo, ColoursItsTwoPartsFromTheFills)
{
    // The bubbles fill comes first and the lettering fill second; the loop below expects the path
    // with id tavrel to take the second one.
    tavrel::TavrelLogo logo ((juce::FillType (bubbles)), juce::FillType (lettering));
    auto* drawable = logo.getDrawable();
    ASSERT_NE (drawable, nullptr);
    EXPECT_EQ (drawable->getParentComponent(), &logo);
    EXPECT_TRUE (drawable->isVisible());

    struct Case { const char* id; juce::Colour colour; };
    for (const auto& c : { Case { "tavrel", lettering }, Case { "bubbles", bubbles } })
    {
        auto* shape = dynamic_cast<juce::DrawableShape*> (drawable->findChildWithID (c.id));
        ASSERT_NE (shape, nullptr) << c.id;
        EXPECT_EQ (shape->getFill().colour, c.colour) << c.id;
    }

    // Only the colour of a fill type is used; a gradient's colour is black.
    juce::ColourGradient gradient (juce::Colours::red, 0, 0, juce::Colours::blue, 10, 0, false);
    tavrel::TavrelLogo fromGradient ((juce::FillType (gradient)), juce::FillType (lettering));
    auto* bubblesShape = dynamic_cast<juce::DrawableShape*> (fromGradient.getDrawable()->findChildWithID ("bubbles"));
    ASSERT_NE (bubblesShape, nullptr);
    EXPECT_TRUE (bubblesShape->getFill().isColour());
}

TEST (TavrelLogo, FitsItsInkCentredAndKeepsItsTransformAtZeroSize)
{
    tavrel::TavrelLogo logo ((juce::FillType (bubbles)), juce::FillType (lettering));
    logo.setSize (215, 75);

    const auto image = tavrel::test::snapshot (logo);
    const auto ink = tavrel::test::inkBounds (image, 60);
    ASSERT_FALSE (ink.isEmpty());

    // Wider than the box: the ink spans the width and is centred vertically.
    EXPECT_LE (ink.getX(), 1);
    EXPECT_GE (ink.getRight(), 214);
    EXPECT_NEAR (ink.getY(), 75 - ink.getBottom(), 2);
    EXPECT_GT (ink.getHeight(), 60);

    EXPECT_GT (tavrel::test::countPixelsNear (image, bubbles, 10), 400);
    EXPECT_GT (tavrel::test::countPixelsNear (image, lettering, 10), 400);

    // The transform recorded at 215 x 75 must survive each resize that has a zero side, so an
    // empty size never replaces the last fit.
    const auto transform = logo.getDrawable()->getTransform();
    logo.setSize (0, 75);
    EXPECT_TRUE (logo.getDrawable()->getTransform() == transform);
    logo.setSize (215, 0);
    EXPECT_TRUE (logo.getDrawable()->getTransform() == transform);
}
} // namespace
