/*
 * Tests for tvlLookAndFeel and the free panel-drawing functions next to it. Static geometry
 * helpers are checked against worked numbers, and drawing is checked through renderImage. Dialog
 * and information-panel layout comes from static functions that the drawing methods use, so the
 * drawing tests probe pixels at the positions those functions give. Typeface tests install the
 * process-wide default look-and-feel through ScopedDefault, which also empties JUCE's typeface
 * cache before and after. Other tests cover outline colours per control state, combo box text
 * bounds, popup menu items and finding the look-and-feel through a component's parents.
 */
#include <gtest/gtest.h>

#include "BreltResources.h"
#include "tests/harness/UiTestSupport.h"
#include "ui_toolkit/drawing/TvlLookAndFeel.h"

namespace
{
using tavrel::tvlLookAndFeel;
using tavrel::test::inkBounds;
using tavrel::test::renderImage;

// Every pixel is the given colour, so any sample taken inside the drawn copy reads back exactly
// that colour.
juce::Image solidImage (juce::Colour colour, int width, int height)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    image.clear (image.getBounds(), colour);
    return image;
}

// Sets a look-and-feel as the default for the scope, with the typeface cache cleared both ways.
struct ScopedDefault
{
    explicit ScopedDefault (juce::LookAndFeel& lf)
    {
        // The cache is cleared before the switch, so fonts already resolved under the previous
        // default are looked up again through lf.
        juce::Typeface::clearTypefaceCache();
        juce::LookAndFeel::setDefaultLookAndFeel (&lf);
    }

    ~ScopedDefault()
    {
        // The default is reset first and the cache cleared afterwards, so typefaces served by lf
        // do not stay cached past the scope.
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        juce::Typeface::clearTypefaceCache();
    }
};

TEST (DialogGeometry, TextAreaLeavesRoomForHalfTheIcon)
{
    // With no icon the text starts at x 23 and ends 20 short of the right edge: 300 - 23 - 20 =
    // 257. A 64-wide icon adds half its width, 23 + 32 = 55 and width 225; 63 adds 31 for 54. The
    // height is 200 - 20 = 180 from y 10. A 10x10 dialog clamps the size to 0.
    struct Case { int w, h, iconWidth; juce::Rectangle<int> expected; };
    const Case cases[] = {
        { 300, 200, 64, { 55, 10, 225, 180 } },
        { 300, 200, 0, { 23, 10, 257, 180 } },
        { 300, 200, 63, { 54, 10, 226, 180 } },
        { 10, 10, 64, { 55, 10, 0, 0 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (tvlLookAndFeel::computeDialogTextArea (c.w, c.h, c.iconWidth), c.expected) << c.w << "x" << c.h << " " << c.iconWidth;

    // getDialogTextArea reads the dialog's size and the width of the icon set for that type. Type
    // 3 has none, so it gets the no-icon area.
    tvlLookAndFeel lf;
    lf.setDialogIcon (2, solidImage (juce::Colours::red, 64, 64));
    juce::Component dialog;
    dialog.setSize (300, 200);
    EXPECT_EQ (lf.getDialogTextArea (dialog, 2), juce::Rectangle<int> (55, 10, 225, 180));
    EXPECT_EQ (lf.getDialogTextArea (dialog, 3), juce::Rectangle<int> (23, 10, 257, 180));
}

TEST (DialogGeometry, IconsByType)
{
    tvlLookAndFeel lf;

    // Each type's width differs (8 + type x 2 + 2), so the icon read back shows which entry
    // answered.
    for (int type : { 0, 1, 2, 3, 4, 5, -1 })
        lf.setDialogIcon (type, solidImage (juce::Colours::red, 8 + type * 2 + 2, 8));

    // Only types 0, 1, 2 and 4 keep their icons; 3, 5 and -1 return an invalid image.
    for (int type : { 0, 1, 2, 4 })
        EXPECT_EQ (lf.getDialogIcon (type).getWidth(), 8 + type * 2 + 2) << type;

    for (int type : { 3, 5, -1 })
        EXPECT_FALSE (lf.getDialogIcon (type).isValid()) << type;
}

TEST (DialogGeometry, TitleBesideTheHalfSizeIcon)
{
    // The title width is the dialog width minus 50, minus half the icon width rounded up: 300 - 50
    // - 32 = 218 for both 64 and 63. A 20-wide dialog clamps to 0.
    EXPECT_EQ (tvlLookAndFeel::computeDialogTitleWidth (300, 0, 0), 250.0f) << "no icon: w - 50";
    EXPECT_EQ (tvlLookAndFeel::computeDialogTitleWidth (300, 64, 64), 218.0f);
    EXPECT_EQ (tvlLookAndFeel::computeDialogTitleWidth (300, 63, 63), 218.0f) << "half of 63 rounds up to 32";
    EXPECT_EQ (tvlLookAndFeel::computeDialogTitleWidth (20, 64, 64), 0.0f);

    struct Case { const char* what; int w, h, iw, ih; float titleHeight; juce::Point<float> icon; juce::Rectangle<float> title; };
    // The icon is drawn at half size, 32 pixels at x 20, and whichever of icon and title is
    // shorter is centred against the other. A 40 title puts the icon at y 10 + (40 - 32) / 2 = 14;
    // a 20 title sits at y 10 + (32 - 20) / 2 = 16. The title starts at 52 and is 300 - 52 - 20 =
    // 228 wide. A 100 title in a 50-high dialog is cut to 30, while the icon still centres on the
    // full 100 at y 44.
    const Case cases[] = {
        { "title taller than the icon", 300, 200, 64, 64, 40.0f, { 20, 14 }, { 52, 10, 228, 40 } },
        { "icon taller than the title", 300, 200, 64, 64, 20.0f, { 20, 10 }, { 52, 16, 228, 20 } },
        { "no icon", 300, 200, 0, 0, 30.0f, { 20, 25 }, { 20, 10, 260, 30 } },
        { "title cut to the dialog", 300, 50, 64, 64, 100.0f, { 20, 44 }, { 52, 10, 228, 30 } },
        { "tiny dialog", 10, 10, 64, 64, 10.0f, { 20, 10 }, { 52, 21, 0, 0 } },
    };

    for (const auto& c : cases)
    {
        const auto header = tvlLookAndFeel::computeDialogHeader (c.w, c.h, c.iw, c.ih, c.titleHeight);
        EXPECT_EQ (header.iconPosition, c.icon) << c.what;
        EXPECT_EQ (header.titleArea, c.title) << c.what;
    }
}

TEST (DialogGeometry, DrawsTheIconAtHalfSizeAndTheTitleBesideIt)
{
    tvlLookAndFeel lf;
    lf.setDialogIcon (0, solidImage (juce::Colours::red, 64, 64));

    juce::Component dialog;
    dialog.setSize (300, 200);

    juce::AttributedString title;
    title.append ("A title", juce::Font (30.0f), juce::Colours::white);

    juce::Rectangle<float> titleArea;
    // drawDialogIconAndTitle returns the title area it used, which the checks below use to find
    // the icon.
    const auto image = renderImage (300, 200, [&] (juce::Graphics& g) { titleArea = lf.drawDialogIconAndTitle (g, dialog, 0, title); });

    EXPECT_EQ (titleArea.getX(), 52.0f);
    // The icon's top is 10 plus the centring offset between the 32-pixel icon and the title, |16 -
    // titleHeight / 2|.
    const auto redBox = juce::Rectangle<int> (20, 10 + juce::roundToInt (std::abs (16.0f - titleArea.getHeight() * 0.5f)), 32, 32);
    EXPECT_EQ (image.getPixelAt (redBox.getCentreX(), redBox.getCentreY()), juce::Colours::red);
    // Equal red and green just right of the icon show that no red was drawn past the half-size
    // square.
    EXPECT_EQ (image.getPixelAt (redBox.getRight() + 1, redBox.getCentreY()).getRed(), image.getPixelAt (redBox.getRight() + 1, redBox.getCentreY()).getGreen())
        << "nothing red right of the half-size icon";
    EXPECT_GE (inkBounds (image).getRight(), 60) << "the title is drawn";

    // Type 3 has no icon, so the title's ink starts close to the 20-pixel margin.
    const auto noIcon = renderImage (300, 200, [&] (juce::Graphics& g) { lf.drawDialogIconAndTitle (g, dialog, 3, title); });
    EXPECT_GE (inkBounds (noIcon).getX(), 20);
    EXPECT_LT (inkBounds (noIcon).getX(), 30);
}

TEST (InformationsPanel, AreasOfTheContent)
{
    // With a 460x360 panel and a 200x100 picture, the picture is drawn at half size, 100x50,
    // ending 30 from the right (330 + 100 = 430). The text bands are 460 - 2 x 30 = 400 wide from
    // x 30, and the lower text band ends 20 above the bottom: 320 + 20 = 340.
    const auto areas = tvlLookAndFeel::computeInformationsPanelAreas (460, 360, { 0, 0, 200, 100 }, 15.0f, 30.0f, 20.0f);
    EXPECT_EQ (areas.picture, juce::Rectangle<float> (330, 20, 100, 50));
    EXPECT_EQ (areas.logo, juce::Rectangle<float> (329, 299 - 15, 101, 41));
    EXPECT_EQ (areas.lowerText, juce::Rectangle<float> (30, 320, 400, 20));
    EXPECT_EQ (areas.upperText, juce::Rectangle<float> (30, 20, 400, 30));
    EXPECT_EQ (areas.informationText, juce::Rectangle<float> (30, 75, 400, 25));

    // A panel too small for its content keeps the positions but clamps the widths and the lower
    // areas' sizes to 0.
    const auto tiny = tvlLookAndFeel::computeInformationsPanelAreas (50, 30, { 0, 0, 200, 100 }, 15.0f, 30.0f, 20.0f);
    EXPECT_EQ (tiny.picture, juce::Rectangle<float> (30, 20, 0, 50));
    EXPECT_EQ (tiny.logo, juce::Rectangle<float> (30, 5, 0, 0));
    EXPECT_EQ (tiny.lowerText, juce::Rectangle<float> (30, 20, 0, 0));
}

TEST (InformationsPanel, DrawsPictureLogoAndTexts)
{
    tvlLookAndFeel lf;
    // The 4x4 red image is stretched into the picture area, so 380,45 falls inside 330..430 by
    // 20..70.
    lf.getInformationsPanelImages() = tavrel::ImageSequence ({ solidImage (juce::Colours::red, 4, 4) }, { 0, 0, 200, 100 });
    // The lime 101x41 rectangle fills the logo area exactly, so 379,304 falls inside 329..430 by
    // 284..325.
    lf.getInformationsPanelLogo() = std::make_unique<juce::DrawableRectangle>();
    auto* logo = dynamic_cast<juce::DrawableRectangle*> (lf.getInformationsPanelLogo().get());
    logo->setRectangle (juce::Parallelogram<float> (juce::Rectangle<float> (0, 0, 101, 41)));
    logo->setFill (juce::Colours::lime);
    lf.setInformationFont (juce::Font (15.0f));

    tavrel::InformationsPanelBackground background;
    background.setSize (460, 360);

    juce::AttributedString lower;
    lower.append ("Lower", juce::Font (14.0f), juce::Colours::blue);
    juce::TextLayout lowerLayout;
    lowerLayout.createLayout (lower, 400.0f);
    background.setLowerText (lowerLayout);

    const auto image = renderImage (460, 360, [&] (juce::Graphics& g) { lf.drawInformationsPanel (g, background, true); });

    EXPECT_EQ (image.getPixelAt (380, 45), juce::Colours::red) << "picture";
    EXPECT_EQ (image.getPixelAt (379, 304), juce::Colours::lime) << "logo";
    // Blue pixels anywhere in the 30..230 by 300..340 band show that the lower text layout was
    // drawn.
    EXPECT_GT (tavrel::test::countPixelsNear (image.getClippedImage ({ 30, 300, 200, 40 }), juce::Colours::blue, 60), 0) << "lower text";

    // Any other background still gets the picture and logo, and nothing breaks.
    juce::Component plain;
    plain.setSize (460, 360);
    const auto plainImage = renderImage (460, 360, [&] (juce::Graphics& g) { lf.drawInformationsPanel (g, plain, false); });
    EXPECT_EQ (plainImage.getPixelAt (380, 45), juce::Colours::red);

    // A look-and-feel with no picture or logo set leaves the picture area transparent.
    tvlLookAndFeel bare;
    const auto bareImage = renderImage (460, 360, [&] (juce::Graphics& g) { bare.drawInformationsPanel (g, background, true); });
    EXPECT_EQ (bareImage.getPixelAt (380, 45).getAlpha(), 0) << "no picture, no logo";
}

TEST (PanelDrawing, OutlineColoursByState)
{
    struct Case { bool down, highlighted; juce::uint32 expected; };
    // Down wins over highlighted, and highlighted wins over the idle colour.
    for (const auto& c : { Case { true, false, 0xfff1f1f1 }, Case { true, true, 0xfff1f1f1 },
                           Case { false, true, 0xffa5a5a5 }, Case { false, false, 0xff666666 } })
        EXPECT_EQ (tavrel::getComponentOutlineColour (c.down, c.highlighted).getARGB(), c.expected) << c.down << c.highlighted;
}

TEST (PanelDrawing, RoundedDarkPanelWithAGradedOutline)
{
    const auto image = renderImage (200, 100, [] (juce::Graphics& g) { tavrel::drawPanel (g, 200, 100); });

    // The corner pixel lies outside the rounded shape, while the centre is the solid panel fill.
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << "rounded corner";
    EXPECT_EQ (image.getPixelAt (100, 50), juce::Colour (0xff333333));
    EXPECT_EQ (inkBounds (image), juce::Rectangle<int> (0, 0, 200, 100));

    // The outline is graded from darker than the fill at the top to lighter than the fill at the
    // bottom.
    const auto top = image.getPixelAt (100, 0).getRed();
    const auto bottom = image.getPixelAt (100, 99).getRed();
    EXPECT_LT (top, 0x33) << "dark outline at the top";
    EXPECT_GT (bottom, 0x33) << "light outline at the bottom";

    // A zero width or a negative height draws nothing.
    const auto empty = renderImage (20, 20, [] (juce::Graphics& g) { tavrel::drawPanel (g, 0, 20); tavrel::drawPanel (g, 20, -3); });
    EXPECT_TRUE (inkBounds (empty).isEmpty());
}

TEST (PanelDrawing, InnerShadowAlongTopAndSidesOnly)
{
    const auto image = renderImage (40, 30, [] (juce::Graphics& g) { tavrel::drawInnerShadow (g, { 0, 0, 40, 30 }, 4.0f); });

    const auto alphaAt = [&image] (int x, int y) { return (int) image.getPixelAt (x, y).getAlpha(); };
    // The shadow runs 4 pixels in from the top and both sides, strongest along the top, and leaves
    // the centre and the bottom untouched.
    EXPECT_GT (alphaAt (20, 1), alphaAt (1, 15)) << "the top is strongest";
    EXPECT_GT (alphaAt (1, 15), 0);
    EXPECT_GT (alphaAt (38, 15), 0);
    EXPECT_EQ (alphaAt (20, 15), 0);
    EXPECT_EQ (alphaAt (20, 29), 0) << "no shadow along the bottom";

    // An area only 1 pixel wide draws no shadow at all.
    const auto empty = renderImage (10, 10, [] (juce::Graphics& g) { tavrel::drawInnerShadow (g, { 0, 0, 1, 10 }, 4.0f); });
    EXPECT_TRUE (inkBounds (empty).isEmpty());
}

TEST (PanelDrawing, TwoWeightTextSplitsAtTheFirstCapital)
{
    // The first word is always Medium. The second text is Light from its leading space up to its
    // first capital, and Medium from that capital on.
    struct Case { const char* second; std::vector<std::pair<std::string, std::string>> runs; };
    const Case cases[] = {
        { "alphaBeta", { { "tavrel", "Medium" }, { " alpha", "Light" }, { "Beta", "Medium" } } },
        { "alpha", { { "tavrel", "Medium" }, { " alpha", "Light" } } },
        { "Beta", { { "tavrel", "Medium" }, { " ", "Light" }, { "Beta", "Medium" } } },
        { "\xc3\x89toileX", { { "tavrel", "Medium" }, { " \xc3\x89toile", "Light" }, { "X", "Medium" } } },
    };

    for (const auto& c : cases)
    {
        const auto second = juce::String::fromUTF8 (c.second);
        const auto layout = tavrel::createTwoWeightTextLayout ("tavrel", second);
        ASSERT_EQ (layout.getNumLines(), 1) << c.second;

        // Run ranges index into the joined string, the first word plus one space plus the second
        // text, so it is rebuilt here to slice each run.
        const auto text = "tavrel " + second;
        std::vector<std::pair<std::string, std::string>> runs;
        std::vector<juce::Colour> colours;

        for (auto* run : layout.getLine (0).runs)
        {
            runs.emplace_back (text.substring (run->stringRange.getStart(), run->stringRange.getEnd()).toStdString(),
                               run->font.getTypefaceStyle().toStdString());
            colours.push_back (run->colour);
        }

        EXPECT_EQ (runs, c.runs) << c.second;

        // Every run after the first must use the colour 0xff9c9c9c; the first run's colour is not
        // checked.
        for (size_t i = 1; i < colours.size(); ++i)
            EXPECT_EQ (colours[i], juce::Colour (0xff9c9c9c)) << c.second << " run " << i;
    }
}

TEST (TvlLookAndFeel, ServesItsOwnRobotoFacesAndFallsBackWhenUnset)
{
    tvlLookAndFeel lf;
    const ScopedDefault scope (lf);

    // Unset faces: the base class answers, and text can be measured.
    EXPECT_NE (lf.getTypefaceForFont (juce::Font ("Roboto", "Thin", 12.0f)), nullptr);
    EXPECT_GT (juce::Font ("Roboto", "Thin", 12.0f).getStringWidthFloat ("measure me"), 0.0f);
    EXPECT_GT (juce::Font (12.0f).getStringWidthFloat ("measure me"), 0.0f);

    using tavrel::RobotoTypefaceLookAndFeel;
    // Each face is loaded from font data compiled into the resources.
    const auto thin = RobotoTypefaceLookAndFeel::loadTypeface (BreltResources::RobotoThin_ttf, (size_t) BreltResources::RobotoThin_ttfSize);
    const auto regular = RobotoTypefaceLookAndFeel::loadTypeface (BreltResources::RobotoRegular_ttf, (size_t) BreltResources::RobotoRegular_ttfSize);
    const auto bold = RobotoTypefaceLookAndFeel::loadTypeface (BreltResources::RobotoBold_ttf, (size_t) BreltResources::RobotoBold_ttfSize);
    // Two of the five slots stay null. The Light lookup below has no face here and falls through
    // to the base class.
    lf.setTypefaces (thin, nullptr, regular, nullptr, bold);

    // Lower-case "thin" still reaches the Thin face, so style matching ignores case.
    EXPECT_EQ (lf.getTypefaceForFont (juce::Font ("Roboto", "thin", 12.0f)), thin);
    EXPECT_EQ (lf.getTypefaceForFont (juce::Font ("Roboto", "Bold", 12.0f)), bold);
    // An Italic request is answered with the regular face.
    EXPECT_EQ (lf.getTypefaceForFont (juce::Font ("Roboto", "Italic", 12.0f)), regular);
    // The default sans-serif family name is served from the Roboto faces as well.
    EXPECT_EQ (lf.getTypefaceForFont (juce::Font (juce::Font::getDefaultSansSerifFontName(), "Thin", 12.0f)), thin);

    const auto light = lf.getTypefaceForFont (juce::Font ("Roboto", "Light", 12.0f));
    EXPECT_NE (light, nullptr) << "an unset weight goes to the base class";
    EXPECT_NE (light, regular);

    // Any other family is passed to the base class rather than taking a Roboto face.
    const auto arial = lf.getTypefaceForFont (juce::Font ("Arial", "thin", 12.0f));
    EXPECT_NE (arial, nullptr);
    EXPECT_NE (arial, thin);
}

TEST (TvlLookAndFeel, StartsWithOneDefaultConfiguration)
{
    tvlLookAndFeel lf;
    // The look-and-feel owns a stack with the same rules: one configuration that pop cannot
    // remove, with a positive outline thickness.
    EXPECT_EQ (lf.getConfigurations().size(), 1u);
    tavrel::DrawHelpers::pop (lf.getConfigurations());
    EXPECT_EQ (lf.getConfigurations().size(), 1u);
    EXPECT_GT (tavrel::DrawHelpers::currentStyle (lf.getConfigurations(), true).outlineThickness, 0.0f);
}

TEST (TvlLookAndFeel, ButtonsGetTheControlOutlineAndInnerShadow)
{
    tvlLookAndFeel lf;
    juce::TextButton button;
    button.setSize (60, 20);

    struct Case { bool highlighted, down; juce::uint32 outline; };
    // The outline at each edge matches getComponentOutlineColour for the same state, and the
    // yellow background argument leaves no ink in the middle.
    for (const auto& c : { Case { false, false, 0xff666666 }, Case { true, false, 0xffa5a5a5 }, Case { false, true, 0xfff1f1f1 } })
    {
        const auto image = renderImage (60, 20, [&] (juce::Graphics& g)
        {
            lf.drawButtonBackground (g, button, juce::Colours::yellow, c.highlighted, c.down);
        });

        EXPECT_EQ (image.getPixelAt (30, 0), juce::Colour (c.outline)) << std::hex << c.outline;
        EXPECT_EQ (image.getPixelAt (0, 10), juce::Colour (c.outline));
        EXPECT_GT (image.getPixelAt (30, 2).getAlpha(), 0) << "inner shadow under the top edge";
        EXPECT_EQ (image.getPixelAt (30, 12).getAlpha(), 0) << "the background colour is not used";
    }

    juce::TextEditor editor;
    editor.setSize (50, 20);
    // A text editor's outline uses the idle control outline colour.
    const auto image = renderImage (50, 20, [&] (juce::Graphics& g) { lf.drawTextEditorOutline (g, 50, 20, editor); });
    EXPECT_EQ (image.getPixelAt (25, 0), juce::Colour (0xff666666));
}

TEST (TvlLookAndFeel, ComboBoxTextBoxLeavesRoomForTheArrow)
{
    struct Case { int w, h; juce::Rectangle<int> expected; };
    // At 20 high, 15 pixels are kept free on the right and the top row is skipped: 100 - 15 = 85
    // wide, 19 high. At 10 wide the width clamps to 0, and at 0 high the full width is kept and
    // the height is 0.
    const Case cases[] = {
        { 100, 20, { 0, 1, 85, 19 } },
        { 10, 30, { 0, 1, 0, 29 } },
        { 100, 0, { 0, 1, 100, 0 } },
    };

    for (const auto& c : cases)
        EXPECT_EQ (tvlLookAndFeel::getComboBoxTextBounds (c.w, c.h), c.expected) << c.w << "x" << c.h;

    tvlLookAndFeel lf;
    lf.setColour (juce::Label::textColourId, juce::Colour (0xff123456));
    juce::ComboBox box;
    box.setSize (100, 20);

    // createComboBoxTextBox returns a new label, which the unique_ptr owns. The label has no
    // border and no text.
    const std::unique_ptr<juce::Label> label (lf.createComboBoxTextBox (box));
    EXPECT_TRUE (label->getBorderSize().getTopAndBottom() == 0 && label->getBorderSize().getLeftAndRight() == 0);
    EXPECT_TRUE (label->getText().isEmpty());

    // positionComboBoxText places the label at the same bounds as getComboBoxTextBounds and gives
    // it the look-and-feel's label text colour.
    lf.positionComboBoxText (box, *label);
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (0, 1, 85, 19));
    EXPECT_EQ (label->findColour (juce::Label::textColourId), juce::Colour (0xff123456));
}

TEST (TvlLookAndFeel, PopupSeparatorAcrossTheCentreAndItemTextColours)
{
    tvlLookAndFeel lf;
    lf.setColour (juce::PopupMenu::textColourId, juce::Colours::white);
    lf.setColour (juce::PopupMenu::highlightedTextColourId, juce::Colours::red);

    const auto separator = renderImage (100, 10, [&] (juce::Graphics& g)
    {
        // A separator is a 1-pixel line across the centre row, inset 4 on each side: 4 to 96 on
        // row 5, drawn in the menu text colour.
        lf.drawPopupMenuItem (g, { 0, 0, 100, 10 }, true, true, false, false, false, {}, {}, nullptr, nullptr);
    });
    EXPECT_EQ (inkBounds (separator), juce::Rectangle<int> (4, 5, 92, 1));
    EXPECT_EQ (separator.getPixelAt (50, 5), juce::Colours::white);

    const auto narrow = renderImage (8, 10, [&] (juce::Graphics& g)
    {
        // At 8 pixels wide, the two 4-pixel insets leave no length, so no line is drawn.
        lf.drawPopupMenuItem (g, { 0, 0, 8, 10 }, true, true, false, false, false, {}, {}, nullptr, nullptr);
    });
    EXPECT_TRUE (inkBounds (narrow).isEmpty());

    struct Case { bool highlighted, ticked; juce::Colour colour; };
    // Highlighted and ticked items both use the highlighted text colour. Text always starts at
    // least 4 pixels in.
    for (const auto& c : { Case { false, false, juce::Colours::white }, Case { true, false, juce::Colours::red }, Case { false, true, juce::Colours::red } })
    {
        const auto item = renderImage (100, 24, [&] (juce::Graphics& g)
        {
            lf.drawPopupMenuItem (g, { 0, 0, 100, 24 }, false, true, c.highlighted, c.ticked, false, "Item", {}, nullptr, nullptr);
        });
        EXPECT_GT (tavrel::test::countPixelsNear (item, c.colour, 10), 0);
        EXPECT_GE (inkBounds (item).getX(), 4);
    }

    juce::DrawableRectangle icon;
    icon.setRectangle (juce::Parallelogram<float> (juce::Rectangle<float> (0, 0, 32, 32)));
    icon.setFill (juce::Colours::lime);
    // The 32-pixel icon is drawn into a 16-pixel square, so x 10 is lime while x 21, beyond the
    // square, holds no green.
    const auto withIcon = renderImage (100, 24, [&] (juce::Graphics& g)
    {
        lf.drawPopupMenuItem (g, { 0, 0, 100, 24 }, false, true, false, false, false, "Item", {}, &icon, nullptr);
    });
    EXPECT_EQ (withIcon.getPixelAt (10, 12), juce::Colours::lime) << "icon in the 16-pixel square";
    EXPECT_EQ (withIcon.getPixelAt (21, 12).getGreen(), withIcon.getPixelAt (21, 12).getRed()) << "no icon beyond its square";
}

TEST (TvlLookAndFeel, IsFoundThroughTheComponentHierarchy)
{
    tvlLookAndFeel lf;
    juce::LookAndFeel_V4 other;
    juce::Component parent, child;
    parent.addChildComponent (child);

    // getTvlLookAndFeel follows the parent chain to the nearest look-and-feel that was set. It
    // returns null when there is none, or when the nearest one is of another type.
    EXPECT_EQ (tavrel::getTvlLookAndFeel (child), nullptr);
    parent.setLookAndFeel (&lf);
    EXPECT_EQ (tavrel::getTvlLookAndFeel (child), &lf);
    child.setLookAndFeel (&other);
    EXPECT_EQ (tavrel::getTvlLookAndFeel (child), nullptr);

    // Both are detached before the locals go out of scope, so no component is left pointing at a
    // look-and-feel.
    child.setLookAndFeel (nullptr);
    parent.setLookAndFeel (nullptr);
}
} // namespace
