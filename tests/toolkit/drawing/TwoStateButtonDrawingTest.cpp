/*
 * Checks the two-state button painting helpers against fixed numbers and rendered pixels.
 * findTwoStateButtonColour is probed with colour ids set on a plain TextButton, and
 * computeSwitchButtonLayout with sizes and toggle states. The two painters are drawn through a
 * ToggleButton and inspected with the harness's snapshot, inkBounds and countPixelsNear. Caption
 * and label text come from the button's properties under OnTextId and OffTextId, and corner radius
 * and shadow width come from further property keys.
 */
#include <gtest/gtest.h>

#include "tests/harness/UiTestSupport.h"
#include "ui_toolkit/ComponentProperties.h"
#include "ui_toolkit/PaintedToggleButton.h"
#include "ui_toolkit/drawing/TwoStateButtonDrawing.h"

namespace
{
using tavrel::TwoStateButtonRole;
using tavrel::test::inkBounds;
using tavrel::test::snapshot;

// Adapts the painter to the four-argument callback that the ToggleButton constructor takes; the
// component and flag arguments are ignored.
void drawSwitch (juce::Graphics& g, juce::Button& b, juce::Component&, bool) { tavrel::drawSwitchButton (g, b); }
void drawTextToggle (juce::Graphics& g, juce::Button& b, juce::Component&, bool) { tavrel::drawTextToggleButton (g, b); }

TEST (TwoStateButtonColours, OffFallsBackToOnThenToTheGeneralId)
{
    // One lookup: the role, the toggle and enabled states, the colours set on the button
    // beforehand as id and ARGB pairs, and the ARGB the lookup must return.
    struct Case
    {
        const char* what;
        TwoStateButtonRole role;
        bool on, enabled;
        std::vector<std::pair<int, juce::uint32>> colours;
        juce::uint32 expected;
    };

    const Case cases[] = {
        { "default fill", TwoStateButtonRole::fill, false, true, {}, 0x00ffffff },
        { "default outline", TwoStateButtonRole::outline, true, true, {}, 0xff9c9c9c },
        { "default shadow", TwoStateButtonRole::shadow, false, true, {}, 0xff171817 },
        { "default knob", TwoStateButtonRole::knob, false, true, {}, 0xffffffff },
        { "disabled outline at half brightness", TwoStateButtonRole::outline, false, false, {}, 0xff4e4e4e },
        { "off fill from the on id", TwoStateButtonRole::fill, false, true, { { 0x200101, 0xff112233 } }, 0xff112233 },
        { "off fill from the general id", TwoStateButtonRole::fill, false, true, { { 0x200001, 0xff445566 } }, 0xff445566 },
        { "off id wins", TwoStateButtonRole::fill, false, true, { { 0x200106, 0xff010203 }, { 0x200101, 0xff112233 } }, 0xff010203 },
        { "on ignores the off id", TwoStateButtonRole::fill, true, true, { { 0x200106, 0xff010203 }, { 0x200001, 0xff445566 } }, 0xff445566 },
        { "mouse-over outline falls back to the outline", TwoStateButtonRole::outlineMouseOver, false, true, { { 0x200107, 0xff778899 } }, 0xff778899 },
        { "off knob from the on knob", TwoStateButtonRole::knob, false, true, { { 0x200201, 0xffaabbcc } }, 0xffaabbcc },
        { "off text", TwoStateButtonRole::text, false, true, { { 0x200105, 0xff0000ff }, { 0x200100, 0xffff0000 } }, 0xff0000ff },
    };

    // A fresh button per case, so colours set for one case never leak into the next.
    for (const auto& c : cases)
    {
        juce::TextButton button;
        button.setToggleState (c.on, juce::dontSendNotification);
        button.setEnabled (c.enabled);

        for (const auto& [id, colour] : c.colours)
            button.setColour (id, juce::Colour (colour));

        // The case name is streamed into the failure message so a mismatch names its row.
        EXPECT_EQ (tavrel::findTwoStateButtonColour (button, c.role).getARGB(), c.expected) << c.what;
    }

    // A disabled parent disables the button's colours too.
    juce::Component parent;
    // Only the parent is disabled, never the child itself, so the half-brightness outline shows
    // that the enabled state is read through the parent chain.
    juce::TextButton child;
    parent.addChildComponent (child);
    parent.setEnabled (false);
    EXPECT_EQ (tavrel::findTwoStateButtonColour (child, TwoStateButtonRole::outline).getARGB(), 0xff4e4e4eu);
}

TEST (SwitchButton, LayoutOfTrackKnobAndCaptions)
{
    // One layout: a size and a state in, and the expected track, knob and caption boxes out.
    struct Case
    {
        float w, h;
        bool on;
        juce::Rectangle<float> track, knob;
        bool captions;
        juce::Rectangle<float> onCaption, offCaption;
    };

    const Case cases[] = {
        { 100, 30, true, { 0, 0, 12, 30 }, { 2, 2, 8, 10 }, true, { 17, 0, 83, 12 }, { 17, 18, 83, 12 } },
        { 100, 30, false, { 0, 0, 12, 30 }, { 2, 18, 8, 10 }, true, { 17, 0, 83, 12 }, { 17, 18, 83, 12 } },
        { 20, 60, true, { 0, 0, 20, 60 }, { 2, 2, 16, 22 }, false, {}, {} },
        { 3, 4, false, { 0, 0, 1.6f, 4 }, { 2, 2, 0, 0 }, false, {}, {} },
    };

    // In the 100 by 30 rows the track is 12 wide and full height. The knob is 8 by 10, inset 2
    // from the track, at the top when on (y 2) and at the bottom when off (y 18, ending at 28).
    // Captions take x 17 to 100 in two 12-high rows at y 0 and y 18. At 20 by 60 there is no room
    // for captions and the track fills the width; at 3 by 4 the knob shrinks to nothing.
    for (const auto& c : cases)
    {
        const auto layout = tavrel::computeSwitchButtonLayout (c.w, c.h, c.on);
        EXPECT_EQ (layout.track, c.track) << c.w << "x" << c.h;
        EXPECT_EQ (layout.knob, c.knob) << c.w << "x" << c.h << " on " << c.on;
        EXPECT_EQ (layout.showsCaptions, c.captions) << c.w << "x" << c.h;

        if (c.captions)
        {
            // Caption boxes may be fractional, so they are compared after rounding to whole
            // pixels.
            EXPECT_EQ (layout.onCaption.toNearestInt(), c.onCaption.toNearestInt());
            EXPECT_EQ (layout.offCaption.toNearestInt(), c.offCaption.toNearestInt());
        }
    }
}

TEST (SwitchButton, DrawsTheKnobInsideItsBoxWithAbsentCornerRadius)
{
    for (const bool on : { true, false })
    {
        tavrel::Components::ToggleButton button (drawSwitch);
        button.setSize (100, 30);
        button.setToggleState (on, juce::dontSendNotification);

        const auto image = snapshot (button);
        // These knob boxes are the ones from the 100 by 30 rows of the layout test.
        const auto knob = on ? juce::Rectangle<int> (2, 2, 8, 10) : juce::Rectangle<int> (2, 18, 8, 10);

        EXPECT_EQ (image.getPixelAt (knob.getCentreX(), knob.getCentreY()), juce::Colours::white) << on;
        // A corner of -2 would push the knob a pixel or two past its box on every side.
        EXPECT_NE (image.getPixelAt (1, knob.getCentreY()), juce::Colours::white) << on;
        // x 10 is one past the knob's right edge (2 + 8), as x 1 is one before its left edge.
        EXPECT_NE (image.getPixelAt (10, knob.getCentreY()), juce::Colours::white) << on;
        EXPECT_NE (image.getPixelAt (6, knob.getY() - 1), juce::Colours::white) << on;
        // Row 0 at the track's middle column is its top edge, which must be the default outline
        // grey.
        EXPECT_EQ (image.getPixelAt (6, 0), juce::Colour (0xff9c9c9c)) << "the track's outline";
        EXPECT_EQ (inkBounds (image), juce::Rectangle<int> (0, 0, 12, 30)) << "no captions without texts";
    }
}

TEST (SwitchButton, ShowsBothCaptionsWhenThereIsRoom)
{
    tavrel::Components::ToggleButton button (drawSwitch);
    button.setSize (100, 30);
    button.getProperties().set (tvl::OnTextId, "On");
    button.getProperties().set (tvl::OffTextId, "Off");
    button.setColour (tavrel::twoStateTextColourId, juce::Colours::red);

    const auto image = snapshot (button);
    // Counts pixels within a tolerance of 40 of red inside an area, so anti-aliased caption edges
    // still count.
    const auto redIn = [&image] (juce::Rectangle<int> area)
    {
        return tavrel::test::countPixelsNear (image.getClippedImage (area), juce::Colours::red, 40);
    };

    EXPECT_GT (redIn ({ 17, 0, 83, 12 }), 0) << "on caption at the top";
    EXPECT_GT (redIn ({ 17, 18, 83, 12 }), 0) << "off caption at the bottom";
    // The 6 rows between the captions, y 12 to 18, stay free of text.
    EXPECT_EQ (redIn ({ 12, 12, 88, 6 }), 0);
    // The clip starts at x 12, so ink at 5 or more inside it means nothing right of the track is
    // painted before x 17, the captions' left edge.
    EXPECT_GE (inkBounds (image.getClippedImage ({ 12, 0, 88, 30 })).getX(), 5);

    // Too narrow for captions: the switch stays alone.
    button.setSize (40, 60);
    // At 40 by 60 no captions are drawn and the ink ends at x 24, well inside the 40-pixel width.
    EXPECT_EQ (inkBounds (snapshot (button)).getRight(), 24);
}

TEST (TextToggleButton, BoxWithTheCurrentStatesText)
{
    tavrel::Components::ToggleButton button (drawTextToggle);
    button.setSize (80, 24);

    // No colours anywhere: a transparent box with the grey outline, no shadow, no text.
    const auto plain = snapshot (button);
    EXPECT_EQ (plain.getPixelAt (40, 0), juce::Colour (0xff9c9c9c));
    EXPECT_EQ (plain.getPixelAt (40, 12).getAlpha(), 0);
    // Row 2 lies under the top edge, where a shadow would fall; with no shadow width set it stays
    // transparent.
    EXPECT_EQ (plain.getPixelAt (40, 2).getAlpha(), 0) << "shadow of width 0";

    button.getProperties().set (tvl::OnTextId, "Enabled");
    button.setColour (tavrel::twoStateTextColourId, juce::Colours::red);
    // The clip leaves out the 2-pixel border, so only painting inside the box would show up here.
    EXPECT_EQ (inkBounds (snapshot (button).getClippedImage ({ 2, 2, 76, 20 })), juce::Rectangle<int>())
        << "off with only an on text: just the box";

    button.setToggleState (true, juce::dontSendNotification);
    const auto on = snapshot (button);
    // More than 10 red pixels show that the on text was drawn in the text colour.
    EXPECT_GT (tavrel::test::countPixelsNear (on, juce::Colours::red, 40), 10);

    button.setEnabled (false);
    const auto disabled = snapshot (button);
    // When disabled, the outline turns the darker grey and no red text pixels remain.
    EXPECT_EQ (disabled.getPixelAt (40, 0), juce::Colour (0xff4e4e4e));
    EXPECT_EQ (tavrel::test::countPixelsNear (disabled, juce::Colours::red, 40), 0);
}

TEST (TextToggleButton, CornerAndShadowFromTheProperties)
{
    tavrel::Components::ToggleButton button (drawTextToggle);
    button.setSize (80, 24);
    // These property values replace the defaults seen in the previous test, which were square
    // corners and no shadow.
    button.getProperties().set (tvl::roundedOutlineCornerRadiusInPx, 8);
    button.getProperties().set (tvl::ShadowWidthInPxId, 4);

    const auto image = snapshot (button);
    // An 8-pixel radius leaves the very corner pixel unpainted.
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << "rounded corner";
    EXPECT_GT (image.getPixelAt (40, 2).getAlpha(), 0) << "shadow under the top edge";
    EXPECT_EQ (image.getPixelAt (40, 12).getAlpha(), 0);
}
} // namespace
