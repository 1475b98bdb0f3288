/*
 * Tests the editor's button widgets in two ways: it checks their pure layout helpers against
 * tables of numbers, and it renders staged widgets and checks pixel colours and the bounds of
 * their ink. The boundsWhere scan, with inkOf and inkOver built on it, turns a rendered image into
 * the bounding box of the pixels near a colour or away from a background. Most render tests follow
 * the same order: set the toggle state, render, check the hover amount and hovered render, then
 * disable, render and re-enable so the next case starts enabled. checkOneSided holds the end and
 * hover checks shared by the text and symbol one-sided buttons. Icon buttons get setIconColours
 * before their first render so their images use the colours the checks look for.
 */
#include <gtest/gtest.h>

#include "plugin/editor/Buttons.h"
#include "tests/editor/WidgetTestSupport.h"

namespace
{
using brelt::test::dimmedOnPanel;
using brelt::test::panel;
using brelt::test::Staged;
using tavrel::test::pixelIs;
using Rect = juce::Rectangle<int>;

// Foreground of buttons that are on, and of the wide button's chevron in both states.
const juce::Colour brightText (0xffccddff);
// dimButtonText and dimIcon differ by 1 in red only (0x7b against 0x7a), so any tolerance used
// here matches both.
const juce::Colour dimButtonText (0xff7b8599);
const juce::Colour dimIcon (0xff7a8599);

// Largest per-channel RGB difference, with alpha ignored; for example dimButtonText against
// dimIcon gives 1.
int channelDistance (juce::Colour a, juce::Colour b)
{
    return juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                       std::abs (a.getBlue() - b.getBlue()));
}

// The bounds of the pixels that pass a test.
template <typename Predicate>
Rect boundsWhere (const juce::Image& image, Predicate predicate)
{
    // Stays empty when no pixel passes, which is why callers check isEmpty before trusting a
    // position.
    Rect bounds;

    // Scans every pixel row by row, so one stray match far from the ink widens the whole box.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (predicate (image.getPixelAt (x, y)))
                bounds = bounds.isEmpty() ? Rect (x, y, 1, 1) : bounds.getUnion ({ x, y, 1, 1 });

    return bounds;
}

// The ink of one colour, within a tolerance per channel.
Rect inkOf (const juce::Image& image, juce::Colour colour, int tolerance = 24)
{
    // The tolerance is inclusive, so a tolerance of 0 keeps only exact colour matches.
    return boundsWhere (image, [&] (juce::Colour p) { return channelDistance (p, colour) <= tolerance; });
}

// The pixels that differ from a background by more than a threshold in some channel.
Rect inkOver (const juce::Image& image, juce::Colour background, int threshold = 40)
{
    // The threshold is strict and any colour counts, which suits antialiased icons whose edge
    // colours vary.
    return boundsWhere (image, [&] (juce::Colour p) { return channelDistance (p, background) > threshold; });
}

// Gives an icon button the pages' image colours; its images are rebuilt on a look-and-feel change.
void setIconColours (tavrel::IconButton& button)
{
    // Off images are drawn in dimIcon and on images in brightText, the two colours the icon tests
    // match.
    button.setColour (juce::DrawableButton::textColourId, dimIcon);
    button.setColour (juce::DrawableButton::textColourOnId, brightText);
    button.sendLookAndFeelChange();
}

//==============================================================================
TEST (ButtonText, AreaIsInsetByFontAndHeight)
{
    // Component size and font height, with the text area expected for them.
    struct Case { int width, height; float font; Rect expected; };

    // Traced from the rows: font 14 gives x 7 and trims 14 from the width (94 gives 80), and 4 px
    // top and bottom trim 8 from the height (20 gives 12). Font 16 gives x 8 and width 545. At
    // height 10 the inset is round (3.0) = 3, leaving 4. A width of 15 leaves 1 px, and a width of
    // 14 leaves nothing, so the area is empty.
    const Case cases[] = {
        { 94, 20, 14.0f, { 7, 4, 80, 12 } },
        { 80, 21, 14.0f, { 7, 4, 66, 13 } },
        { 137, 64, 14.0f, { 7, 4, 123, 56 } },
        { 561, 31, 16.0f, { 8, 4, 545, 23 } },
        // Low buttons lose less than 4 px: round (0.3 x height).
        { 40, 10, 14.0f, { 7, 3, 26, 4 } },
        { 40, 2, 14.0f, { 7, 1, 26, 0 } },
        // No width left: no text at all.
        { 15, 20, 14.0f, { 7, 4, 1, 12 } },
        { 14, 20, 14.0f, {} },
        { 0, 20, 14.0f, {} },
    };

    // Streaming the size names the failing row.
    for (const auto& c : cases)
        EXPECT_EQ (getButtonTextArea (c.width, c.height, c.font), c.expected) << c.width << " x " << c.height;
}

TEST (OneSidedRoundPath, RoundsTheChosenEnds)
{
    // An 80 x 21 button: the corners (0.5, 0.5) and (79.5, 0.5) lie outside a half disc of
    // diameter 21, the points beside the edges' middles inside. Each shape runs on square past the
    // other end, so with both ends rounded each covers the other's round end: a plain rectangle.
    struct Case { bool right, left; bool topLeft, middleLeft, middleRight, topRight; };

    // With right set, the top-right corner is cut and the top-left stays square; left mirrors
    // this. With neither flag the path contains none of the four points.
    const Case cases[] = {
        { true,  false, true,  true,  true,  false },
        { false, true,  false, true,  true,  true },
        { true,  true,  true,  true,  true,  true },
        { false, false, false, false, false, false },
    };

    for (const auto& c : cases)
    {
        // The radius is 10.5. (79.5, 0.5) lies sqrt (10² + 10²) ≈ 14.1 from the end's centre
        // (69.5, 10.5), so it is outside. (79.5, 10.5) lies 10 away, so it is inside.
        const auto path = createOneSidedRoundPath (80.0f, 21.0f, c.right, c.left);
        const auto trace = juce::String ("right ") + (c.right ? "1" : "0") + ", left " + (c.left ? "1" : "0");
        EXPECT_EQ (path.contains (0.5f, 0.5f), c.topLeft) << trace;
        EXPECT_EQ (path.contains (0.5f, 10.5f), c.middleLeft) << trace;
        EXPECT_EQ (path.contains (79.5f, 10.5f), c.middleRight) << trace;
        EXPECT_EQ (path.contains (79.5f, 0.5f), c.topRight) << trace;
    }
}

//==============================================================================
TEST (SmallRectangleButton, OnOffHoverAndDisabledColours)
{
    // 94 x 20 is the first text-area row, so the text box is (7, 4, 80, 12).
    Staged<SmallRectangleButton> staged (94, 20);
    staged.widget.setButtonText ("Fold Keys");

    struct Case { bool on; juce::Colour background, text; };

    for (const auto& c : { Case { false, juce::Colour (0xff1d2026), dimButtonText },
                           Case { true, juce::Colour (0xff596580), brightText } })
    {
        // dontSendNotification changes only the state, so no listeners fire.
        staged.widget.setToggleState (c.on, juce::dontSendNotification);
        const auto image = staged.render();

        // Pixels near opposite corners show that the fill covers the whole button.
        EXPECT_TRUE (pixelIs (image, 2, 2, c.background)) << "on " << c.on;
        EXPECT_TRUE (pixelIs (image, 91, 17, c.background)) << "on " << c.on;
        // The text stays in its box (7, 4, 80, 12).
        const auto text = inkOf (image, c.text, 12);
        EXPECT_FALSE (text.isEmpty());
        // The allowed box is 1 px taller above and below the text area, to leave room for
        // antialiased glyph edges.
        EXPECT_TRUE (Rect (7, 3, 80, 14).contains (text)) << text.toString();

        EXPECT_FLOAT_EQ (staged.hoverAmount(), 0.7f);
        // Hovering changes the background to the dimmed-on-panel colour, within 2 per channel.
        EXPECT_TRUE (pixelIs (staged.renderHovered(), 2, 2, dimmedOnPanel (c.background), 2)) << "on " << c.on;

        // Disabling gives the same dimmed colour as hovering, and the widget is re-enabled so the
        // next case starts enabled.
        staged.widget.setEnabled (false);
        EXPECT_TRUE (pixelIs (staged.render(), 2, 2, dimmedOnPanel (c.background), 2)) << "on " << c.on;
        staged.widget.setEnabled (true);
    }
}

//==============================================================================
TEST (OpenFileButton, ProgressBarTable)
{
    struct Case { float progress; juce::Rectangle<float> expected; };

    // The bar spans progress x width at full height: 0.25 x 137 = 34.25 and 0.999 x 137 = 136.863.
    // Zero, negative, NaN and values of 1 or more give no bar.
    const Case cases[] = {
        { 0.25f, { 0.0f, 0.0f, 34.25f, 64.0f } },
        { 0.0f, {} },
        { 0.999f, { 0.0f, 0.0f, 136.863f, 64.0f } },
        // The analysis ends slightly above 1: no bar.
        { 1.0f, {} },
        { 1.002f, {} },
        { -0.5f, {} },
        { std::numeric_limits<float>::quiet_NaN(), {} },
    };

    for (const auto& c : cases)
    {
        const auto bar = OpenFileButton::getProgressBarBounds (c.progress, 137, 64);
        // Emptiness and width are compared apart from position, so a tiny width error still
        // reports clearly.
        EXPECT_EQ (bar.isEmpty(), c.expected.isEmpty()) << c.progress;
        EXPECT_NEAR (bar.getWidth(), c.expected.getWidth(), 0.001f) << c.progress;

        if (! c.expected.isEmpty())
        {
            // The expected width is swapped for the actual one, so the exact comparison checks
            // only position and height.
            EXPECT_EQ (bar, c.expected.withWidth (bar.getWidth())) << c.progress;
        }
    }
}

TEST (OpenFileButton, ShowsProgressOnlyBelowOne)
{
    Staged<OpenFileButton> staged (137, 64);
    staged.widget.setButtonText ("Open");
    // A new button reports full progress, which draws no bar.
    EXPECT_FLOAT_EQ (staged.widget.getProgress(), 1.0f);

    const juce::Colour bar (0xff3f7eff);
    const juce::Colour off (0xff1d2026);

    // x 10 lies inside where a 0.25 bar would be, so this pixel would turn blue if a bar were
    // drawn.
    EXPECT_TRUE (pixelIs (staged.render(), 10, 50, off)) << "no bar at construction";

    staged.widget.setProgress (0.25f);
    auto image = staged.render();

    // Checking the top, middle and bottom rows shows the bar spans the full height.
    for (const auto y : { 0, 30, 63 })
    {
        EXPECT_TRUE (pixelIs (image, 0, y, bar));
        // With a bar 34.25 wide, column 33 is fully covered, column 34 is partly covered and left
        // unchecked, and column 35 is clear.
        EXPECT_TRUE (pixelIs (image, 33, y, bar));
        EXPECT_TRUE (pixelIs (image, 35, y, off));
        EXPECT_TRUE (pixelIs (image, 136, y, off));
    }

    // The bar lies over the background of a button that is on, too.
    staged.widget.setToggleState (true, juce::dontSendNotification);
    image = staged.render();
    EXPECT_TRUE (pixelIs (image, 20, 32, bar));
    // x 100 lies past the bar, where the on background shows.
    EXPECT_TRUE (pixelIs (image, 100, 32, juce::Colour (0xff596580)));

    staged.widget.setProgress (1.0f);
    // Setting the progress back to 1 removes the bar, leaving the on background where it was.
    EXPECT_TRUE (pixelIs (staged.render(), 20, 32, juce::Colour (0xff596580)));
}

TEST (OpenFileButton, OnOffHoverAndDisabledColours)
{
    Staged<OpenFileButton> staged (137, 64);
    staged.widget.setButtonText ("Open");

    struct Case { bool on; juce::Colour middle, top, foreground; };

    // On, a gradient darkens the top edge. (Its grey stop lies exactly at the bottom edge, where
    // no pixel centre reaches it.)
    const Case cases[] = {
        { false, juce::Colour (0xff1d2026), juce::Colour (0xff1d2026), dimIcon },
        { true, juce::Colour (0xff596580), juce::Colour (0xff424f68), brightText },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.on ? "on" : "off");
        staged.widget.setToggleState (c.on, juce::dontSendNotification);
        const auto image = staged.render();

        EXPECT_TRUE (pixelIs (image, 130, 32, c.middle));
        EXPECT_TRUE (pixelIs (image, 130, 0, c.top, 12));
        EXPECT_TRUE (pixelIs (image, 130, 63, c.middle));

        // "Open" at the top, the symbol below it in (23, 33, 91, 18), both in the foreground colour.
        const auto text = inkOf (image.getClippedImage ({ 0, 0, 137, 30 }), c.foreground, 12);
        EXPECT_FALSE (text.isEmpty());
        EXPECT_NEAR (text.getCentreX(), 68, 2) << text.toString();
        EXPECT_LE (text.getY(), 8) << text.toString();

        // The translation puts the symbol's bounds back into button coordinates before comparing
        // them with the symbol box.
        const auto symbol = inkOf (image.getClippedImage ({ 0, 30, 137, 34 }), c.foreground, 12).translated (0, 30);
        EXPECT_FALSE (symbol.isEmpty());
        EXPECT_TRUE (Rect (23, 33, 91, 18).contains (symbol)) << symbol.toString();
        EXPECT_NEAR (symbol.getCentreX(), 68, 2) << symbol.toString();
        // At least 16 of the box's 18 rows hold ink, so the symbol is drawn near full size.
        EXPECT_GE (symbol.getHeight(), 16) << symbol.toString();

        EXPECT_FLOAT_EQ (staged.hoverAmount(), 0.7f);
        EXPECT_TRUE (pixelIs (staged.renderHovered(), 130, 32, dimmedOnPanel (c.middle), 2));
        staged.widget.setEnabled (false);
        EXPECT_TRUE (pixelIs (staged.render(), 130, 32, dimmedOnPanel (c.middle), 2));
        staged.widget.setEnabled (true);
    }
}

//==============================================================================
struct OneSidedCase { bool right, left; int squareX, roundX; };

// The square end is filled, the rounded one shows the panel; the rounded side's middle is filled.
const OneSidedCase oneSidedCases[] = {
    { true,  false, 0, 79 },
    { false, true,  79, 0 },
};

// The toggle state, with the background and foreground expected for it.
struct OneSidedState { bool on; juce::Colour background, foreground; };

// Renders a one-sided button in both states and checks its ends, its hover colour and what
// checkForeground finds of its text or icon.
template <typename Widget, typename CheckForeground>
void checkOneSided (Staged<Widget>& staged, const OneSidedCase& c, std::initializer_list<OneSidedState> states,
                    CheckForeground checkForeground)
{
    const auto w = staged.widget.getWidth();
    // The table stores 0 or 79 only as a marker for the left or right edge, so the same table
    // serves buttons 80 and 30 px wide.
    const auto squareX = c.squareX == 0 ? 0 : w - 1;
    const auto roundX = c.roundX == 0 ? 0 : w - 1;

    for (const auto& s : states)
    {
        SCOPED_TRACE (juce::String ("right ") + (c.right ? "1" : "0") + ", on " + (s.on ? "1" : "0"));
        staged.widget.setToggleState (s.on, juce::dontSendNotification);
        const auto image = staged.render();

        // The shape runs past the square end, where the clip may leave a trace of antialiasing.
        EXPECT_TRUE (pixelIs (image, squareX, 0, s.background, 1));
        EXPECT_TRUE (pixelIs (image, roundX, 0, panel));
        // The edge column is only partly covered by the half disc (10 < 10.5 from its centre),
        // hence the wide tolerance.
        EXPECT_TRUE (pixelIs (image, roundX, 10, s.background, 40)) << "the half disc reaches the end";
        checkForeground (image, s);

        EXPECT_FLOAT_EQ (staged.hoverAmount(), 0.7f);
        // The top row at mid-width lies away from both ends.
        EXPECT_TRUE (pixelIs (staged.renderHovered(), w / 2, 1, dimmedOnPanel (s.background), 2));
        staged.widget.setEnabled (false);
        EXPECT_TRUE (pixelIs (staged.render(), w / 2, 1, dimmedOnPanel (s.background), 2));
        staged.widget.setEnabled (true);
    }
}

TEST (OneSidedRoundButtonWithText, FillsTheRoundedEndAndColoursByState)
{
    for (const auto& c : oneSidedCases)
    {
        // The right and left flags go to the widget's constructor.
        Staged<OneSidedRoundButtonWithText> staged (80, 21, c.right, c.left);
        staged.widget.setButtonText ("File");

        checkOneSided (staged, c, { { false, juce::Colour (0xff23272e), dimButtonText }, { true, juce::Colour (0xff41495a), brightText } },
                       [] (const juce::Image& image, const OneSidedState& s)
                       {
                           const auto text = inkOf (image, s.foreground, 12);
                           // 40 is half the 80 px width, so the text is centred.
                           EXPECT_NEAR (text.getCentreX(), 40, 2) << text.toString();
                       });
    }
}

//==============================================================================
TEST (WideRectangleButton, BarTextAndChevronByState)
{
    Staged<WideRectangleButton> staged (561, 31);
    staged.widget.setButtonText ("Keyboard and Chords");
    // For a width of 561, the chevron box ends at x 541, 20 px in from the right edge.
    EXPECT_EQ (WideRectangleButton::getChevronBounds (561), juce::Rectangle<float> (526.0f, 10.0f, 15.0f, 10.0f));

    for (const auto on : { false, true })
    {
        SCOPED_TRACE (on ? "on" : "off");
        staged.widget.setToggleState (on, juce::dontSendNotification);
        const auto image = staged.render();

        // The bar is 6 px in from both sides, over a shadow that darkens the panel beside it.
        EXPECT_TRUE (pixelIs (image, 6, 15, juce::Colour (0xff282a2e)));
        EXPECT_TRUE (pixelIs (image, 554, 15, juce::Colour (0xff282a2e)));

        // Searching only the first 500 columns keeps the chevron out; the text is matched in
        // dimIcon whether the button is on or off.
        const auto text = inkOf (image.getClippedImage ({ 0, 0, 500, 31 }), dimIcon, 12);
        EXPECT_NEAR (text.getCentreX(), 280, 3) << text.toString();

        // An up chevron has its point at the top of its box, a down chevron at the bottom.
        const auto chevron = inkOf (image, brightText, 12);
        EXPECT_TRUE (Rect (526, 10, 15, 10).contains (chevron)) << chevron.toString();
        // x 533 is near the middle of the chevron box. Rows 11 and 18 lie near its top and bottom,
        // so the brighter one shows where the point is.
        const auto pointAtTop = image.getPixelAt (533, 11).getBrightness() > image.getPixelAt (533, 18).getBrightness();
        EXPECT_EQ (pointAtTop, ! on);
    }

    // No hover or disable effect.
    EXPECT_FLOAT_EQ (staged.hoverAmount(), 0.0f);
    staged.widget.setEnabled (false);
    EXPECT_TRUE (pixelIs (staged.render(), 100, 15, juce::Colour (0xff282a2e)));
}

//==============================================================================
TEST (RoundedRectangleKeyDetectionButton, ShapeTable)
{
    struct Case { int width, height; bool on; juce::Rectangle<float> expected; };

    // Off insets are 6 and 4 (200 - 12 = 188, 60 - 8 = 52); on insets are 12 and 6 (176, 44).
    // Sizes too small for the inset keep the inset origin with zero width and height.
    const Case cases[] = {
        { 200, 60, false, { 6, 4, 188, 52 } },
        { 200, 60, true,  { 12, 6, 176, 44 } },
        { 183, 96, true,  { 12, 6, 159, 80 } },
        { 10, 5, true,    { 12, 6, 0, 0 } },
        { 10, 5, false,   { 6, 4, 0, 0 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (RoundedRectangleKeyDetectionButton::getShapeBounds (c.width, c.height, c.on), c.expected)
            << c.width << " x " << c.height << " on " << c.on;
}

TEST (RoundedRectangleKeyDetectionButton, DrawsShapeAndKeyNameByState)
{
    Staged<RoundedRectangleKeyDetectionButton> staged (200, 60);
    staged.widget.setButtonText ("Db:min");
    // The off shape has the panel's colour; a brighter backdrop shows where it ends.
    const juce::Colour backdrop (0xff8090a0);
    staged.parent.colour = backdrop;
    // The default corner size is 0, so the shape is a sharp rectangle.
    EXPECT_FLOAT_EQ (staged.widget.getCornerSize(), 0.0f);

    struct Case { bool on; juce::Colour fill, text; Rect shape; };

    const Case cases[] = {
        { false, juce::Colour (0xff282a2e), juce::Colour (0xff515766), { 6, 4, 188, 52 } },
        { true,  juce::Colour (0xff474d59), brightText,                { 12, 6, 176, 44 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.on ? "on" : "off");
        staged.widget.setToggleState (c.on, juce::dontSendNotification);
        const auto image = staged.render();

        // With square corners, the shape's exact colour covers exactly the shape.
        EXPECT_EQ (inkOf (image, c.fill, 0), c.shape) << inkOf (image, c.fill, 0).toString();
        EXPECT_TRUE (pixelIs (image, c.shape.getX(), c.shape.getCentreY(), c.fill));
        // The pixel one column left of the shape is not the fill, so the edge is sharp.
        EXPECT_FALSE (pixelIs (image, c.shape.getX() - 1, c.shape.getCentreY(), c.fill));

        const auto name = inkOf (image, c.text, 6);
        EXPECT_FALSE (name.isEmpty());
        EXPECT_TRUE (c.shape.contains (name)) << name.toString();

        EXPECT_FLOAT_EQ (staged.hoverAmount(), 0.7f);
        // The backdrop replaces the panel here, so the expected dimmed colour blends 30% backdrop
        // with 70% fill.
        const auto dimmed = backdrop.interpolatedWith (c.fill, 0.7f);
        EXPECT_TRUE (pixelIs (staged.renderHovered(), 100, c.shape.getY() + 2, dimmed, 2));
        staged.widget.setEnabled (false);
        EXPECT_TRUE (pixelIs (staged.render(), 100, c.shape.getY() + 2, dimmed, 2));
        staged.widget.setEnabled (true);
    }

    // The off shape's shadow has no offset; the on shape's is cast 2 px down, so the panel below
    // the shape is darker than above it.
    const auto image = staged.render();
    EXPECT_LT (image.getPixelAt (100, 52).getBrightness(), image.getPixelAt (100, 3).getBrightness());
}

TEST (RoundedRectangleKeyDetectionButton, CornerSizeRoundsTheShape)
{
    Staged<RoundedRectangleKeyDetectionButton> staged (200, 60);
    staged.widget.setToggleState (true, juce::dontSendNotification);
    const juce::Colour fill (0xff474d59);

    EXPECT_TRUE (pixelIs (staged.render(), 12, 6, fill));
    staged.widget.setCornerSize (16.0f);
    const auto image = staged.render();
    // With corner size 16, (13, 7) falls outside the rounded corner, while the middle of the top
    // edge stays filled.
    EXPECT_FALSE (pixelIs (image, 13, 7, fill, 8));
    EXPECT_TRUE (pixelIs (image, 100, 6, fill));
}

//==============================================================================
TEST (OptionsButton, DrawsItsIconAtNativeSizeWithoutBackground)
{
    struct Case { const char* name; ViewArtwork::Icon normal, on; int width, height; };

    const Case cases[] = {
        { "help",     ViewArtwork::Icon::help,     ViewArtwork::Icon::helpOn,     20, 22 },
        { "settings", ViewArtwork::Icon::settings, ViewArtwork::Icon::settingsOn, 20, 22 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The normal and on artwork are passed in, so each state shows its own icon.
        Staged<OptionsButton> staged (c.width, c.height, ViewArtwork::getSvg (c.normal), ViewArtwork::getSvg (c.on));
        setIconColours (staged.widget);

        for (const auto on : { false, true })
        {
            staged.widget.setToggleState (on, juce::dontSendNotification);
            const auto image = staged.render();
            const auto colour = on ? brightText : dimIcon;

            // The corner shows the panel, so nothing fills the button's background.
            EXPECT_TRUE (pixelIs (image, 0, 0, panel));
            const auto icon = inkOf (image, colour, 8);
            // The whole 18 x 18 artwork, inside the button.
            EXPECT_GE (icon.getWidth(), 17) << icon.toString();
            EXPECT_GE (icon.getHeight(), 17) << icon.toString();
            EXPECT_TRUE (Rect (0, 0, c.width, c.height).contains (icon)) << icon.toString();
        }

        staged.widget.setToggleState (false, juce::dontSendNotification);
        EXPECT_FLOAT_EQ (staged.hoverAmount(), 0.7f);
        // The hovered icon is checked by a pixel count near the dimmed colour, since the icon has
        // no solid area at fixed coordinates.
        EXPECT_GT (brelt::test::countPixelsNear (staged.renderHovered(), { 0, 0, c.width, c.height }, dimmedOnPanel (dimIcon), 3), 10);
    }
}

TEST (OptionsButton, DefaultIsTheCloseCross)
{
    // No artwork is given, so the button draws its default cross.
    Staged<OptionsButton> staged (25, 25);
    const auto image = staged.render();

    // The look-and-feel's colour (white in the dark scheme) shows the whole cross, centred.
    const auto cross = inkOver (image, panel, 100);
    EXPECT_GE (cross.getWidth(), 12) << cross.toString();
    // 12 is the centre of 25 px in both directions.
    EXPECT_NEAR (cross.getCentreX(), 12, 1) << cross.toString();
    EXPECT_NEAR (cross.getCentreY(), 12, 1) << cross.toString();
    EXPECT_TRUE (pixelIs (image, 12, 12, juce::Colours::white, 8));
    // Five pixels straight above the centre the panel shows, while the centre itself is white.
    EXPECT_TRUE (pixelIs (image, 12, 7, panel));

    staged.widget.setToggleState (true, juce::dontSendNotification);
    EXPECT_TRUE (pixelIs (staged.render(), 12, 12, juce::Colours::white, 8)) << "the same cross when on";
}

//==============================================================================
TEST (RectangleButtonWithSymbol, StartStopShowsTriangleOrBars)
{
    Staged<RectangleButtonWithSymbol> staged (110, 64, ViewArtwork::getSvg (ViewArtwork::Icon::play),
                                              ViewArtwork::getSvg (ViewArtwork::Icon::pause));
    setIconColours (staged.widget);

    // The 14 x 16 artwork is centred at its own size: x 48 to 62, y 24 to 40.
    auto image = staged.render();
    // Centring gives (110 - 14) / 2 = 48 and (64 - 16) / 2 = 24, and the triangle's bounds may
    // miss these by at most 2 px in total.
    EXPECT_TRUE (pixelIs (image, 2, 2, juce::Colour (0xff1d2026)));
    EXPECT_TRUE (pixelIs (image, 50, 32, dimIcon));
    EXPECT_TRUE (pixelIs (image, 55, 32, dimIcon)) << "the triangle is solid";
    const auto triangle = inkOver (image, juce::Colour (0xff1d2026));
    EXPECT_LE (std::abs (triangle.getX() - 48) + std::abs (triangle.getY() - 24)
               + std::abs (triangle.getRight() - 62) + std::abs (triangle.getBottom() - 40), 2) << triangle.toString();

    staged.widget.setToggleState (true, juce::dontSendNotification);
    image = staged.render();
    const juce::Colour onBackground (0xff41495a);
    EXPECT_TRUE (pixelIs (image, 2, 2, onBackground));
    // The two pause bars cover x 50 and x 60, and x 55 between them shows the on background.
    EXPECT_TRUE (pixelIs (image, 50, 32, brightText));
    EXPECT_TRUE (pixelIs (image, 60, 32, brightText));
    EXPECT_TRUE (pixelIs (image, 55, 32, onBackground)) << "the gap between the bars";

    EXPECT_FLOAT_EQ (staged.hoverAmount(), 0.7f);
    // Hover and disable dim the on background in the same way as on the other buttons.
    EXPECT_TRUE (pixelIs (staged.renderHovered(), 2, 2, dimmedOnPanel (onBackground), 2));
    staged.widget.setEnabled (false);
    EXPECT_TRUE (pixelIs (staged.render(), 2, 2, dimmedOnPanel (onBackground), 2));
}

TEST (RectangleButtonWithSymbol, RefreshWithoutOnImage)
{
    // No on image is given; the arrow is checked in both states.
    Staged<RectangleButtonWithSymbol> staged (24, 64, ViewArtwork::getSvg (ViewArtwork::Icon::refresh), nullptr);
    setIconColours (staged.widget);

    for (const auto on : { false, true })
    {
        staged.widget.setToggleState (on, juce::dontSendNotification);
        // Ink is measured against the background of the current state.
        const auto arrow = inkOver (staged.render(), juce::Colour (on ? 0xff41495a : 0xff1d2026));
        // In a 24 px width, an 18 px box starts at (24 - 18) / 2 = 3.
        EXPECT_TRUE (Rect (3, 20, 18, 24).contains (arrow)) << arrow.toString();
        EXPECT_GE (arrow.getHeight(), 12) << arrow.toString();
        EXPECT_GE (arrow.getWidth(), 10) << arrow.toString();
    }
}

//==============================================================================
TEST (OneSidedRoundButtonWithSymbol, FillsTheRoundedEndWithItsIcon)
{
    for (const auto& c : oneSidedCases)
    {
        const auto icon = c.right ? ViewArtwork::Icon::flat : ViewArtwork::Icon::sharp;
        // A 30 px width turns the table's 79 marker into column 29.
        Staged<OneSidedRoundButtonWithSymbol> staged (30, 21, ViewArtwork::getSvg (icon), c.right, c.left);
        setIconColours (staged.widget);

        checkOneSided (staged, c, { { false, juce::Colour (0xff1d2026), dimIcon }, { true, juce::Colour (0xff41495a), brightText } },
                       [] (const juce::Image& image, const OneSidedState& s)
                       {
                           // The 6 x 13 glyph at its own size in the middle, in the image colour.
                           EXPECT_GT (brelt::test::countPixelsNear (image, { 11, 3, 8, 15 }, s.foreground, 24), 3);
                           // Columns 6 to 24 leave out both ends, whose antialiased edges differ
                           // from the background; the translation restores button coordinates.
                           const auto glyph = inkOver (image.getClippedImage ({ 6, 0, 18, 21 }), s.background).translated (6, 0);
                           EXPECT_TRUE (Rect (11, 3, 8, 15).contains (glyph)) << glyph.toString();
                           EXPECT_GE (glyph.getHeight(), 12) << glyph.toString();
                       });
    }
}

//==============================================================================
TEST (Checkbox, BoxTable)
{
    struct Case { int height; float font; juce::Rectangle<float> box, tick; };

    // The box side is 1.1 x font (15 gives 16.5, 12 gives 13.2) and is centred vertically ((30 -
    // 16.5) / 2 = 6.75). The tick side is 0.56 x box (9.24) and centred in the box (4 + 3.63 =
    // 7.63). Zero height collapses both to x 4.
    const Case cases[] = {
        { 30, 15.0f, { 4.0f, 6.75f, 16.5f, 16.5f },  { 7.63f, 10.38f, 9.24f, 9.24f } },
        { 16, 12.0f, { 4.0f, 1.4f, 13.2f, 13.2f },   { 6.904f, 4.304f, 7.392f, 7.392f } },
        { 0,  0.0f,  { 4.0f, 0.0f, 0.0f, 0.0f },     { 4.0f, 0.0f, 0.0f, 0.0f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.height);
        EXPECT_FLOAT_EQ (Checkbox::getFontHeight (c.height), c.font);

        const auto box = Checkbox::getBoxBounds (c.height);
        const auto tick = Checkbox::getTickBounds (c.height);

        // The box and the tick are each checked per coordinate within 0.01, to allow for float
        // rounding.
        for (const auto& [actual, expected] : { std::pair (box, c.box), std::pair (tick, c.tick) })
        {
            EXPECT_NEAR (actual.getX(), expected.getX(), 0.01f);
            EXPECT_NEAR (actual.getY(), expected.getY(), 0.01f);
            EXPECT_NEAR (actual.getWidth(), expected.getWidth(), 0.01f);
            EXPECT_NEAR (actual.getHeight(), expected.getHeight(), 0.01f);
        }
    }
}

TEST (Checkbox, BoxTickAndTextColours)
{
    Staged<Checkbox> staged (310, 30);
    staged.widget.setButtonText ("Match keyboard preview tuning to analyzed tuning");

    const juce::Colour light (0xffedf3ff);
    // The box fill lays light at alpha 0x1a (26/255) over the panel, and the outline adds light at
    // 0x4c (76/255) over that fill.
    const auto boxFill = panel.overlaidWith (juce::Colour (0x1aedf3ff));
    const auto outline = boxFill.overlaidWith (juce::Colour (0x4cedf3ff));

    auto image = staged.render();
    // x 12 is near the box's centre (4 + 16.5 / 2 = 12.25), x 4 is its outline and x 2 lies
    // outside it.
    EXPECT_TRUE (pixelIs (image, 12, 15, boxFill, 1)) << "off: no tick";
    EXPECT_TRUE (pixelIs (image, 6, 15, boxFill, 1));
    EXPECT_TRUE (pixelIs (image, 4, 15, outline, 2));
    EXPECT_TRUE (pixelIs (image, 2, 15, panel));

    // The text starts 10 px right of the box's rounded side.
    const Rect textArea (21, 0, 289, 30);
    // Starting the search at x 21 keeps the box out; translating by 21 gives button coordinates.
    const auto text = inkOf (image.getClippedImage (textArea), light, 12).translated (textArea.getX(), 0);
    EXPECT_GE (text.getX(), 26) << text.toString();
    EXPECT_LE (text.getX(), 29) << text.toString();

    staged.widget.setToggleState (true, juce::dontSendNotification);
    image = staged.render();
    EXPECT_TRUE (pixelIs (image, 12, 15, light));
    // x 6 keeps the box fill when on, so the tick does not reach the box's inner edge.
    EXPECT_TRUE (pixelIs (image, 6, 15, boxFill, 1)) << "the tick leaves a margin";

    // Disabled, itself or through its parent: the text at half opacity, the box unchanged.
    for (auto* disabled : { static_cast<juce::Component*> (&staged.widget), static_cast<juce::Component*> (&staged.parent) })
    {
        disabled->setEnabled (false);
        image = staged.render();
        // No pixel keeps the full light colour, while more than 20 show the half blend, yet the
        // tick at (12, 15) stays light.
        EXPECT_EQ (brelt::test::countPixelsNear (image, textArea, light, 12), 0);
        EXPECT_GT (brelt::test::countPixelsNear (image, textArea, panel.interpolatedWith (light, 0.5f), 12), 20);
        EXPECT_TRUE (pixelIs (image, 12, 15, light));
        disabled->setEnabled (true);
    }
}
} // namespace
