/*
 * Checks IconButton against a table of image placements and against what actually gets drawn. Most
 * tests put the button in a Fixture: a parent component of matching size with two fixed text
 * colours. They then read one snapshot pixel at the centre, or the ink box of a snapshot. The
 * tests cover colour choice by toggle, hover and colour ID, the default Properties, disabled
 * dimming, rebuilding when the look and feel changes, drop shadows and broken SVG text. The pure
 * computeImageBounds table needs no component.
 */
#include <gtest/gtest.h>

#include "tests/harness/UiTestSupport.h"
#include "ui_toolkit/DrawableFills.h"
#include "ui_toolkit/HoverEffect.h"
#include "ui_toolkit/IconButton.h"

namespace
{
using tavrel::IconButton;
using juce::Justification;

// Opaque squares filling a 20 x 20 canvas, so the image covers the centre of a 26 x 26 button.
constexpr auto redSquare = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20" viewBox="0 0 20 20"><rect width="20" height="20" fill="#ff0000"/></svg>)svg";
constexpr auto blueSquare = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20" viewBox="0 0 20 20"><rect width="20" height="20" fill="#0000ff"/></svg>)svg";
// Ink box (2, 3, 23, 21).
constexpr auto offsetRect = R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="30" height="30" viewBox="0 0 30 30"><rect x="2" y="3" width="23" height="21" fill="#ffffff"/></svg>)svg";

// Every Fixture button gets these two values as its text colours, so a centre pixel equal to one
// of them shows which colour ID recoloured the image.
constexpr juce::uint32 normalColour = 0xff00ff00;
constexpr juce::uint32 onColour = 0xffffff00;

TEST (IconButtonImageBounds, Table)
{
    // One placement: the drawable's box, the button size, raw Justification flags, the scale and
    // the image bounds expected back.
    struct Case
    {
        juce::Rectangle<float> drawable;
        int width, height;
        int justification;
        float scale;
        juce::Rectangle<float> expected;
    };

    const juce::Rectangle<float> box10 (0, 0, 10, 10);

    // Trace of the first row, with an indent of 3: the inner area is (3, 3, 34, 24), and centring
    // 23 x 21 in it puts the box at (8.5, 4.5). The offsets from (2, 3) are 6.5 and 1.5, which are
    // cut to 6 and 1, giving (8, 4). In the first truncation row the target x is 3, and 3 - 10.5 =
    // -7.5 is cut to -7, so x = 10.5 - 7 = 3.5. For the 4 x 4 rows the inner size is 0, so centred
    // gives 3 + (0 - 10) / 2 = -2 and bottom-right gives 3 + 0 - 10 = -7.
    const Case cases[] = {
        { { 2, 3, 23, 21 }, 40, 30, Justification::centred,      1.0f, { 8, 4, 23, 21 } },
        { box10,            40, 40, Justification::centred,      2.0f, { 10, 10, 20, 20 } },
        { box10,            40, 40, Justification::centred,      0.5f, { 17.5f, 17.5f, 5, 5 } },
        { box10,            40, 40, Justification::centredLeft,  2.0f, { 3, 10, 20, 20 } },
        { box10,            40, 40, Justification::centredRight, 2.0f, { 17, 10, 20, 20 } },
        { box10,            40, 40, Justification::topLeft,      2.0f, { -2, -2, 20, 20 } },
        { box10,            40, 40, Justification::topRight,     2.0f, { 22, -2, 20, 20 } },
        { box10,            40, 40, Justification::bottomLeft,   2.0f, { -2, 22, 20, 20 } },
        { box10,            40, 40, Justification::bottomRight,  2.0f, { 22, 22, 20, 20 } },
        { box10,            40, 40, Justification::centredTop,   2.0f, { -5, -5, 20, 20 } },
        { box10,            40, 40, Justification::left,         1.0f, { 0, 0, 10, 10 } },
        // Offsets are cut toward zero, negative ones too.
        { { 10.5f, 0, 10, 10 }, 16, 16, Justification::centred,  1.0f, { 3.5f, 3, 10, 10 } },
        { { 0.3f, 0, 10, 10 },  13, 16, Justification::centred,  1.0f, { 1.3f, 3, 10, 10 } },
        // A button smaller than twice its indent has an inner size of 0, never a negative one.
        { box10,            4,  4,  Justification::centred,      1.0f, { -2, -2, 10, 10 } },
        { box10,            4,  4,  Justification::bottomRight,  1.0f, { -7, -7, 10, 10 } },
    };

    for (const auto& c : cases)
    {
        // The indent is fixed at 3 on each side for every row.
        const auto bounds = IconButton::computeImageBounds (c.drawable, c.width, c.height, 3,
                                                            Justification (c.justification), c.scale);
        // On failure the message names the row by its justification, scale and size, because the
        // table rows have no names.
        EXPECT_EQ (bounds, c.expected) << "justification " << c.justification << ", scale " << c.scale
                                       << ", button " << c.width << "x" << c.height
                                       << ": got " << bounds.toString();
    }
}

// Owns a parent component and an IconButton that fills it. Colours are set before the button gets
// its parent, so they are part of the first image build.
struct Fixture
{
    explicit Fixture (IconButton::Properties properties, int size = 26)
        : button (properties)
    {
        // The default 26 x 26 lets the 20 x 20 test squares cover the centre pixel at (13, 13).
        parent.setSize (size, size);
        button.setColour (juce::DrawableButton::textColourId, juce::Colour (normalColour));
        button.setColour (juce::DrawableButton::textColourOnId, juce::Colour (onColour));
        button.setBounds (0, 0, size, size);
        // Gaining a parent is what builds the images, as DefaultsAndConstruction shows by finding
        // no image on a button that has none.
        parent.addAndMakeVisible (button);
    }

    // Snapshots the parent rather than the button, so the pixel is what appears on screen with any
    // component effect applied.
    juce::Colour centre()
    {
        return tavrel::test::snapshot (parent).getPixelAt (parent.getWidth() / 2, parent.getHeight() / 2);
    }

    juce::Component parent;
    IconButton button;
};

TEST (IconButton, PlacesItsImageByTheImageBoundsRule)
{
    Fixture f ({ "offset", offsetRect }, 40);
    // Resizing to 40 x 30 matches the first table row, so the live image bounds must follow the
    // same rule as computeImageBounds.
    f.button.setSize (40, 30);

    auto* image = f.button.getCurrentImage();
    ASSERT_NE (image, nullptr);
    EXPECT_EQ (image->getDrawableBounds(), juce::Rectangle<float> (2, 3, 23, 21)) << "the drawable box is the ink box";
    EXPECT_EQ (f.button.getImageBounds(), juce::Rectangle<float> (8, 4, 23, 21));
    // The rendered ink must land on the same integer box, which proves the bounds are really used
    // for drawing and not only reported.
    EXPECT_EQ (tavrel::test::inkBounds (tavrel::test::snapshot (f.button)), juce::Rectangle<int> (8, 4, 23, 21));
}

TEST (IconButton, ColourTable)
{
    struct Case
    {
        const char* what;
        const char* svgOn;
        int colourId;
        bool onImageIsHoverImage;
        bool toggled;
        juce::Button::ButtonState state;
        juce::uint32 expected;
    };

    using State = juce::Button::ButtonState;
    // A negative colour ID leaves the SVG's own fill, which is the literal in redSquare. The on
    // image takes the on colour even when colourId is -1. With onImageIsHoverImage set, the toggle
    // state is ignored and only buttonOver and buttonDown show the second image.
    const Case cases[] = {
        { "normal image in the button's colour",        nullptr,    juce::DrawableButton::textColourId, false, false, State::buttonNormal, normalColour },
        { "negative colour ID keeps the SVG colour",    nullptr,    -1,                                 false, false, State::buttonNormal, 0xffff0000 },
        { "no second image: normal image when on",      nullptr,    juce::DrawableButton::textColourId, false, true,  State::buttonNormal, normalColour },
        { "on image when toggled on",                   blueSquare, -1,                                 false, true,  State::buttonNormal, onColour },
        { "normal image when toggled off",              blueSquare, -1,                                 false, false, State::buttonNormal, 0xffff0000 },
        { "hover image ignores the toggle state",       blueSquare, juce::DrawableButton::textColourId, true,  true,  State::buttonNormal, normalColour },
        { "hover image while over",                     blueSquare, juce::DrawableButton::textColourId, true,  false, State::buttonOver,   onColour },
        { "hover image while down",                     blueSquare, juce::DrawableButton::textColourId, true,  false, State::buttonDown,   onColour },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The third argument is the second SVG; nullptr means the button has only one image.
        IconButton::Properties p ("b", redSquare, c.svgOn);
        p.colourId = c.colourId;
        p.onImageIsHoverImage = c.onImageIsHoverImage;

        // A fresh Fixture for each case, so no toggle or colour state carries over between rows.
        Fixture f (p);
        f.button.setToggleState (c.toggled, juce::dontSendNotification);
        // setState forces the over and down states without any mouse events.
        f.button.setState (c.state);

        // The hover effect would dim the over and down states; only the colour matters here.
        f.button.setComponentEffect (nullptr);
        EXPECT_EQ (f.centre(), juce::Colour (c.expected));
    }
}

TEST (IconButton, DefaultsAndConstruction)
{
    const IconButton::Properties p ("name", redSquare);
    EXPECT_EQ (p.svgOn, nullptr);
    EXPECT_EQ (p.colourId, 0x1004010);
    EXPECT_EQ (p.colourIdOn, 0x1004013);
    EXPECT_EQ (p.shadow.colour.getARGB(), 0x00000000u);
    EXPECT_EQ (p.shadow.radius, 1);
    EXPECT_EQ (p.shadow.offset, juce::Point<int>());
    EXPECT_FALSE (p.onImageIsHoverImage);
    EXPECT_EQ (p.imageJustification.getFlags(), 36);
    EXPECT_FLOAT_EQ (p.imageScale, 1.0f);

    IconButton button (p);
    EXPECT_EQ (button.getName(), "name");
    EXPECT_EQ (button.getStyle(), juce::DrawableButton::ImageFitted);
    EXPECT_EQ (button.findColour (juce::DrawableButton::backgroundColourId), juce::Colour (0x00000000));
    EXPECT_EQ (button.findColour (juce::DrawableButton::backgroundOnColourId), juce::Colour (0x00000000));
    // Properties alone build nothing: the images are parsed only once the button is placed in a
    // parent.
    EXPECT_EQ (button.getNormalImage(), nullptr) << "no image before the first parent";
}

TEST (IconButton, DimsWhenDisabledOnTopOfTheButtonsOwnDimming)
{
    Fixture f ({ "b", redSquare });
    // The hover effect registers an object under HoverEffectKeys::setter in the button's
    // properties; that object is what adds the disabled dimming.
    ASSERT_NE (f.button.getProperties()[tavrel::HoverEffectKeys::setter].getObject(), nullptr);

    EXPECT_EQ (f.centre().getAlpha(), 255);
    // 255 x 0.4 x 0.7 = 71.4, and the tolerance of 2 allows for rounding in the two alpha steps.
    f.button.setEnabled (false);
    // juce::DrawableButton draws a disabled image at 0.4; the effect multiplies by 0.7.
    EXPECT_NEAR (f.centre().getAlpha(), 71, 2);
    f.button.setEnabled (true);
    EXPECT_EQ (f.centre().getAlpha(), 255);
}

TEST (IconButton, RebuildsOnLookAndFeelChange)
{
    Fixture f ({ "b", redSquare });
    f.button.setColour (juce::DrawableButton::textColourId, juce::Colours::magenta);
    // setColour alone does not rebuild the images, so the colour set by the Fixture is still
    // drawn.
    EXPECT_EQ (f.centre(), juce::Colour (normalColour)) << "a colour set later shows at the next rebuild";

    f.button.sendLookAndFeelChange();
    EXPECT_EQ (f.centre(), juce::Colours::magenta);

    // Colours are inherited from the parents too.
    Fixture inherited ({ "b", redSquare });
    // Without its own colour the button's findColour falls through to the parent, so cyan can only
    // come from there.
    inherited.button.removeColour (juce::DrawableButton::textColourId);
    inherited.parent.setColour (juce::DrawableButton::textColourId, juce::Colours::cyan);
    inherited.button.sendLookAndFeelChange();
    EXPECT_EQ (inherited.centre(), juce::Colours::cyan);
}

TEST (IconButton, ShadowsOnlyWhenVisible)
{
    // Counts only direct children of the image that are BlurredPath, which is how a shadow appears
    // in the built drawable.
    const auto countShadows = [] (const juce::Drawable* image)
    {
        int n = 0;
        for (auto* child : image->getChildren())
            n += dynamic_cast<const tavrel::BlurredPath*> (child) != nullptr ? 1 : 0;
        return n;
    };

    Fixture plain ({ "b", redSquare });
    ASSERT_NE (plain.button.getNormalImage(), nullptr);
    // The default shadow colour is fully transparent (see DefaultsAndConstruction), so no shadow
    // child is added.
    EXPECT_EQ (countShadows (plain.button.getNormalImage()), 0);

    IconButton::Properties p ("b", redSquare, blueSquare);
    p.shadow = juce::DropShadow (juce::Colours::black, 3, { 1, 1 });
    Fixture shadowed (p);
    EXPECT_EQ (countShadows (shadowed.button.getNormalImage()), 1);
    shadowed.button.setToggleState (true, juce::dontSendNotification);
    // After toggling, getNormalImage must still carry exactly one shadow, so the shadow is added
    // for each image and not once for the button.
    EXPECT_EQ (countShadows (shadowed.button.getNormalImage()), 1) << "the on image is shadowed too";
}

TEST (IconButton, MalformedSvgGivesNoImageAndNoCrash)
{
    // Each string covers a different failure: empty, not XML, XML that is not SVG, and truncated
    // SVG.
    for (auto* bad : { "", "this is not svg", "<html/>", "<svg><rect" })
    {
        SCOPED_TRACE (bad);
        Fixture f ({ "b", bad });
        EXPECT_EQ (f.button.getNormalImage(), nullptr);
        EXPECT_EQ (f.centre().getAlpha(), 0);
        // A rebuild of an image that failed to parse must also return without crashing.
        f.button.sendLookAndFeelChange();
    }

    Fixture nullSvg ({ "b", nullptr });
    EXPECT_EQ (nullSvg.button.getNormalImage(), nullptr);

    // A broken second image leaves the normal one in every state.
    Fixture brokenOn ({ "b", redSquare, "<nope" });
    brokenOn.button.setToggleState (true, juce::dontSendNotification);
    // Toggled on with an unparsable on image, the normal image stays in the normal colour rather
    // than disappearing.
    EXPECT_EQ (brokenOn.centre(), juce::Colour (normalColour));
}
} // namespace
