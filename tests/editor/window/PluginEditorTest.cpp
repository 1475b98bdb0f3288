/*
 * Tests the plug-in window through EditorHarness: which of its four pages shows and which header
 * button is lit, how its height follows the shown page and the two analysis pages' keyboard flags,
 * how a stored zoom is clamped and snapped, and where the header and realtime controls sit and
 * what colours they paint. Each test opens the window through the harness and acts on the view,
 * realtime and offline controllers or clicks the window's own buttons. It then calls settle() so
 * that posted work has run before the checks. Two helpers read the visible page indices and the
 * header's toggle states in a fixed order, and a listener counts zoom notifications.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "tests/editor/window/EditorTestSupport.h"
#include "tests/harness/UiTestSupport.h"

using brelt::test::EditorHarness;
using brelt::test::settle;
using tavrel::test::pixelIs;

namespace
{
// Collects the indices of the visible pages in ascending order, so a window showing exactly one
// page gives a one-element vector. The result of getPage is dereferenced without a check, so pages
// 0 to 3 must all exist when this is called.
std::vector<int> visiblePages (PluginEditor& editor)
{
    std::vector<int> pages;

    for (int page = 0; page < 4; ++page)
        if (editor.getPage (page)->isVisible())
            pages.push_back (page);

    return pages;
}

// The order is file, realtime, help, settings, so { false, true, false, false } means only the
// Realtime button is lit.
std::vector<bool> headerToggles (Header& header)
{
    return { header.getFileButton().getToggleState(), header.getRealtimeButton().getToggleState(),
             header.getHelpButton().getToggleState(), header.getSettingsButton().getToggleState() };
}

// Lets the drag test tell a zoom applied on every drag step apart from one applied once on
// release.
struct ZoomCounter : ViewController::Listener
{
    void zoomFactorChanged() override   { ++calls; }
    int calls = 0;
};
} // namespace

//==============================================================================
TEST (PluginEditorPages, TheFirstWindowShowsTheRealtimePageAndAReopenedOneThePageLastShown)
{
    EditorHarness harness;
    auto& editor = harness.openAndSettle();

    EXPECT_EQ (visiblePages (editor), std::vector<int> { ViewController::realtimePage });
    EXPECT_EQ (headerToggles (editor.getHeader()), (std::vector<bool> { false, true, false, false }));
    // 597 by 531 is the window with no keyboard showing; later tests show the height growing to
    // 625 with one.
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 597, 531));

    editor.getHeader().getFileButton().triggerClick();
    settle();
    EXPECT_EQ (harness.views().getView(), (int) ViewController::filePage);
    harness.close();

    // The page last shown, from the start.
    auto& reopened = harness.open();
    // The view state outlives the closed window, so the reopened one already shows the file page
    // before anything posted runs. The check after settle shows that nothing posted switches it
    // back.
    EXPECT_EQ (visiblePages (reopened), std::vector<int> { ViewController::filePage });
    EXPECT_EQ (headerToggles (reopened.getHeader()), (std::vector<bool> { true, false, false, false }));
    settle();
    EXPECT_EQ (visiblePages (reopened), std::vector<int> { ViewController::filePage });
}

TEST (PluginEditorPages, TheHeaderSwitchesPagesAndTheCloseButtonsReturnToTheLastAnalysisPage)
{
    EditorHarness harness;
    auto& editor = harness.openAndSettle();
    auto& header = editor.getHeader();

    struct Step
    {
        juce::Button* button;
        int page;
        std::vector<bool> toggles;
    };

    // The steps run in order and each depends on the one before. The help close button returns to
    // the file page because file was the last analysis page shown. The preferences close button
    // returns to realtime because Realtime was clicked just before. The last step clicks Realtime
    // while it already shows, and the page and its lit toggle stay.
    const Step steps[] = {
        { &header.getFileButton(),                      ViewController::filePage,        { true, false, false, false } },
        { &header.getHelpButton(),                      ViewController::helpPage,        { false, false, true, false } },
        { &editor.getHelpPage().getCloseButton(),       ViewController::filePage,        { true, false, false, false } },
        { &header.getSettingsButton(),                  ViewController::preferencesPage, { false, false, false, true } },
        { &header.getRealtimeButton(),                  ViewController::realtimePage,    { false, true, false, false } },
        { &header.getSettingsButton(),                  ViewController::preferencesPage, { false, false, false, true } },
        { &editor.getPreferencesPage().getCloseButton(), ViewController::realtimePage,   { false, true, false, false } },
        { &header.getRealtimeButton(),                  ViewController::realtimePage,    { false, true, false, false } },
    };

    for (const auto& step : steps)
    {
        // Names a failing step by the clicked button's tooltip and text.
        SCOPED_TRACE (step.button->getTooltip() + " " + step.button->getButtonText());
        step.button->triggerClick();
        settle();
        EXPECT_EQ (harness.views().getView(), step.page);
        EXPECT_EQ (visiblePages (editor), std::vector<int> { step.page });
        EXPECT_EQ (headerToggles (header), step.toggles);
    }
}

//==============================================================================
TEST (PluginEditorSize, FollowsTheShowingPagesKeyboardFlag)
{
    // The height is 531 without the keyboard and 625 with it. The 94-pixel difference equals the
    // footer's growth from 31 to 125. The realtime page follows its own flag; file, help and
    // preferences follow the file flag.
    struct Case
    {
        int page;
        bool realtimeKeyboard, fileKeyboard;
        int height;
    };

    // Help and preferences keep the file page's size.
    const Case cases[] = {
        { ViewController::realtimePage,    true,  false, 625 },
        { ViewController::realtimePage,    false, true,  531 },
        { ViewController::filePage,        false, true,  625 },
        { ViewController::filePage,        true,  false, 531 },
        { ViewController::helpPage,        true,  false, 531 },
        { ViewController::helpPage,        false, true,  625 },
        { ViewController::preferencesPage, false, true,  625 },
        { ViewController::preferencesPage, true,  false, 531 },
    };

    EditorHarness harness;
    auto& editor = harness.openAndSettle();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.page) + " " + juce::String ((int) c.realtimeKeyboard) + juce::String ((int) c.fileKeyboard));
        EXPECT_EQ (PluginEditor::getWindowHeight (c.page, c.realtimeKeyboard, c.fileKeyboard), c.height);

        // No settle follows these calls, so the checks below show that the window resizes at once
        // when the view or a flag changes.
        harness.views().setView (c.page);
        harness.realtime().setKeyboardShown (c.realtimeKeyboard);
        harness.offline().setKeyboardShown (c.fileKeyboard);

        EXPECT_EQ (editor.getWidth(), 597);
        EXPECT_EQ (editor.getHeight(), c.height);
        // The page sits 18 pixels in from each side (597 - 36 = 561) and 48 from the top, and 67
        // pixels shorter than the window: at 531, 531 - 67 = 464.
        EXPECT_EQ (editor.getPage (c.page)->getBounds(), juce::Rectangle<int> (18, 48, 561, c.height - 67));

        // Every analysis page lays its footer out for its own flag, shown or not.
        EXPECT_EQ (editor.getRealtimePage().getFooter().getHeight(), c.realtimeKeyboard ? 125 : 31);
        EXPECT_EQ (editor.getFilePage().getFooter().getHeight(), c.fileKeyboard ? 125 : 31);
    }
}

TEST (PluginEditorSize, OpensAtTheSizeOfThePageAndKeyboardItShowsAndKeepsIt)
{
    struct Case
    {
        ViewController::Page page;
        bool realtimeKeyboard, fileKeyboard;
        int height;
    };

    const Case cases[] = {
        { ViewController::realtimePage,    false, false, 531 },
        { ViewController::realtimePage,    true,  false, 625 },
        { ViewController::filePage,        true,  false, 531 },
        { ViewController::filePage,        false, true,  625 },
        { ViewController::helpPage,        false, true,  625 },
        { ViewController::preferencesPage, true,  false, 531 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::to_string ((int) c.page) + " " + std::to_string (c.realtimeKeyboard) + std::to_string (c.fileKeyboard));
        EditorHarness harness;
        // The page and flags are set on the controllers before any window exists, so open must
        // read them while the window is built.
        harness.views().setView (c.page);
        harness.realtime().setKeyboardShown (c.realtimeKeyboard);
        harness.offline().setKeyboardShown (c.fileKeyboard);

        // A host reads the size before anything posted can run: it must be the final one.
        auto& editor = harness.open();
        // Checked before settle, since a host reads the size straight away. The checks after
        // settle show that nothing posted changes the size or flips a flag.
        EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 597, c.height));
        EXPECT_EQ (visiblePages (editor), std::vector<int> { (int) c.page });
        EXPECT_EQ (harness.realtime().getKeyboardShown(), c.realtimeKeyboard);
        EXPECT_EQ (harness.offline().getKeyboardShown(), c.fileKeyboard);

        settle();
        EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 597, c.height));
        EXPECT_EQ (harness.realtime().getKeyboardShown(), c.realtimeKeyboard);
        EXPECT_EQ (harness.offline().getKeyboardShown(), c.fileKeyboard);
    }
}

TEST (PluginEditorSize, WhileInAParentOnNoScreenSizeAndZoomChangesWaitForIt)
{
    EditorHarness harness;
    auto& editor = harness.open();

    // A plug-in wrapper that the host has not attached yet: a parent with no peer.
    juce::Component wrapper;
    // While the window sits in a parent with no peer, the keyboard flag and zoom change below are
    // held back. The height stays 531 and the scale stays 1.0 until the window leaves the parent;
    // then it becomes 625 and 1.5.
    wrapper.addAndMakeVisible (editor);

    harness.realtime().setKeyboardShown (true);
    harness.views().setZoomFactor (1.5f);
    EXPECT_EQ (editor.getHeight(), 531);
    EXPECT_FLOAT_EQ (juce::Desktop::getInstance().getGlobalScaleFactor(), 1.0f);

    // Out of it, what waited applies.
    wrapper.removeChildComponent (&editor);
    EXPECT_EQ (editor.getHeight(), 625);
    EXPECT_FLOAT_EQ (juce::Desktop::getInstance().getGlobalScaleFactor(), 1.5f);
}

//==============================================================================
TEST (PluginEditorZoom, AStoredZoomOpensWithinTheSliderRangeAndIsStoredSnapped)
{
    struct Case
    {
        float stored;
        float openingScale;
        double sliderValue;
        float storedAfterwards;
    };

    // Per these cases, 2.0 clamps to the top of 1.5, and 0.3 and 0.0 clamp to the bottom of 0.5.
    // NaN and infinity fall back to 1.0. A stored 1.25 opens at a scale of 1.25, but the slider
    // shows 1.3, and after settle both the stored zoom and the scale become 1.3. The width stays
    // 597 at every scale, since the zoom works through the global scale factor and not the
    // window's own size.
    const Case cases[] = {
        { 1.0f,  1.0f, 1.0, 1.0f },
        { 1.5f,  1.5f, 1.5, 1.5f },
        { 2.0f,  1.5f, 1.5, 1.5f },
        { 0.3f,  0.5f, 0.5, 0.5f },
        { 0.0f,  0.5f, 0.5, 0.5f },
        { 1.25f, 1.25f, 1.3, 1.3f },
        { std::numeric_limits<float>::quiet_NaN(), 1.0f, 1.0, 1.0f },
        { std::numeric_limits<float>::infinity(),  1.0f, 1.0, 1.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        EditorHarness harness;
        harness.getProcessor().getSettings().setZoomFactor (c.stored);

        auto& editor = harness.open();
        auto& desktop = juce::Desktop::getInstance();
        EXPECT_FLOAT_EQ (desktop.getGlobalScaleFactor(), c.openingScale);
        EXPECT_EQ (editor.getWidth(), 597);
        EXPECT_DOUBLE_EQ (editor.getPreferencesPage().getZoomSlider().getValue(), c.sliderValue);

        settle();
        // Compared within a tolerance because snapped values such as 1.3 are not exact as floats.
        EXPECT_NEAR (harness.views().getZoomFactor(), c.storedAfterwards, 1.0e-6);
        EXPECT_NEAR (desktop.getGlobalScaleFactor(), c.storedAfterwards, 1.0e-6);
        EXPECT_EQ (editor.getWidth(), 597);
    }
}

TEST (PluginEditorZoom, DraggingTheSliderAppliesTheZoomOnceOnRelease)
{
    EditorHarness harness;
    auto& editor = harness.openAndSettle();
    harness.views().setView (ViewController::preferencesPage);

    auto& slider = editor.getPreferencesPage().getZoomSlider();
    ZoomCounter counter;
    harness.views().addListener (&counter);

    // The drag starts at the slider's middle and moves to its right edge in 4-pixel steps; at
    // release the value is the top of the range, 1.5.
    const auto y = (float) slider.getHeight() * 0.5f;
    const auto from = (float) slider.getWidth() * 0.5f;
    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);

    slider.mouseDown (tavrel::test::makeMouseEvent (slider, { from, y }, left, false));

    for (float x = from; x <= (float) slider.getWidth(); x += 4.0f)
    {
        slider.mouseDrag (tavrel::test::makeMouseEvent (slider, { x, y }, left, true));
        settle();
        // Settling after each step lets any zoom that was posted during the drag run, so a zero
        // count proves none was applied.
        EXPECT_EQ (counter.calls, 0) << "applied while dragging at x " << x;
        EXPECT_FLOAT_EQ (juce::Desktop::getInstance().getGlobalScaleFactor(), 1.0f);
    }

    // The release carries no button modifiers, as the mouse button has come up.
    slider.mouseUp (tavrel::test::makeMouseEvent (slider, { (float) slider.getWidth(), y }, {}, true));
    settle();

    EXPECT_EQ (counter.calls, 1);
    EXPECT_DOUBLE_EQ (slider.getValue(), 1.5);
    EXPECT_FLOAT_EQ (harness.views().getZoomFactor(), 1.5f);
    EXPECT_FLOAT_EQ (juce::Desktop::getInstance().getGlobalScaleFactor(), 1.5f);
    EXPECT_EQ (slider.getTextFromValue (slider.getValue()), "150%");
    // Removed before the counter goes out of scope at the end of the test.
    harness.views().removeListener (&counter);
}

//==============================================================================
TEST (PluginEditorLook, TheHeaderAndTheRealtimePageSitWhereTheWindowPutsThem)
{
    EditorHarness harness;
    auto& editor = harness.openAndSettle();
    auto& header = editor.getHeader();
    auto& page = editor.getRealtimePage();

    // Maps a child's bounds into the editor's coordinates, as the controls sit inside the header
    // and the page.
    const auto inEditor = [&editor] (juce::Component& c) { return editor.getLocalArea (&c, c.getLocalBounds()); };

    EXPECT_EQ (header.getLogoBounds(), juce::Rectangle<int> (26, 16, 100, 22));
    // File and Realtime are each 80 wide and one pixel apart: 216 + 80 = 296, and Realtime starts
    // at 297.
    EXPECT_EQ (inEditor (header.getFileButton()), juce::Rectangle<int> (216, 16, 80, 21));
    EXPECT_EQ (inEditor (header.getRealtimeButton()), juce::Rectangle<int> (297, 16, 80, 21));
    EXPECT_EQ (inEditor (header.getHelpButton()), juce::Rectangle<int> (526, 16, 20, 22));
    EXPECT_EQ (inEditor (header.getSettingsButton()), juce::Rectangle<int> (551, 16, 20, 22));

    EXPECT_EQ (inEditor (page.getDetectedKeys()), juce::Rectangle<int> (18, 82, 561, 300));
    EXPECT_EQ (inEditor (page.getTuningDisplay()), juce::Rectangle<int> (41, 382, 137, 64));
    // Sharp and flat touch: 268 + 30 = 298, where flat begins.
    EXPECT_EQ (inEditor (page.getSharpButton()), juce::Rectangle<int> (268, 425, 30, 21));
    EXPECT_EQ (inEditor (page.getFlatButton()), juce::Rectangle<int> (298, 425, 30, 21));
    EXPECT_EQ (inEditor (page.getResetButton()), juce::Rectangle<int> (419, 382, 24, 64));
    EXPECT_EQ (inEditor (page.getStartStopButton()), juce::Rectangle<int> (446, 382, 110, 64));
    EXPECT_EQ (inEditor (page.getFooter()), juce::Rectangle<int> (18, 471, 561, 31));

    harness.views().setView (ViewController::filePage);
    // The file page's Open button covers the span of reset and start/stop on the realtime page:
    // from 419 to 556 (446 + 110), so 137 wide.
    EXPECT_EQ (inEditor (editor.getFilePage().getOpenButton()), juce::Rectangle<int> (419, 382, 137, 64));
}

TEST (PluginEditorLook, TheWindowPaintsItsPanelsAndRoundsEachPairAtItsOuterEnds)
{
    EditorHarness harness;
    auto& editor = harness.openAndSettle();
    const auto image = tavrel::test::snapshot (editor);

    // When BRELT_REVIEW_FOLDER is set, the snapshot is also written there as editor.png. Setting
    // the position to zero and truncating makes an existing file be overwritten, since a JUCE
    // FileOutputStream on an existing file otherwise appends.
    if (auto folder = juce::SystemStats::getEnvironmentVariable ("BRELT_REVIEW_FOLDER", {}); folder.isNotEmpty())
    {
        juce::FileOutputStream out (juce::File (folder).getChildFile ("editor.png"));
        out.setPosition (0); out.truncate();
        juce::PNGImageFormat().writeImageToStream (image, out);
    }

    const juce::Colour background (0xff181a1f), panel (0xff282a2e);
    // These two points lie outside every panel, one near the top-left corner and one near the
    // bottom-right.
    EXPECT_TRUE (pixelIs (image, 3, 3, background));
    EXPECT_TRUE (pixelIs (image, 590, 520, background));

    // The panel (24, 54, 549, 407), inside each corner.
    for (auto corner : { juce::Point<int> (25, 55), juce::Point<int> (571, 55), juce::Point<int> (25, 459), juce::Point<int> (571, 459) })
        EXPECT_TRUE (pixelIs (image, corner.x, corner.y, panel)) << corner.toString();

    EXPECT_TRUE (pixelIs (image, 10, 300, background)) << "beside the page";
    EXPECT_TRUE (pixelIs (image, 60, 400, juce::Colour (0xff333740))) << "the tuning box";

    // File (off) is rounded at its left end, Realtime (on) at its right end; the inner ends meet
    // square.
    const juce::Colour fileOff (0xff23272e), realtimeOn (0xff41495a);
    // Each pixel is one in from a button's corner. Where the corner is rounded, the background
    // shows through; where two buttons meet square, the button's own colour fills it.
    EXPECT_TRUE (pixelIs (image, 217, 17, background)) << "File's outer corner";
    EXPECT_TRUE (pixelIs (image, 295, 17, fileOff, 2)) << "File's inner corner";
    EXPECT_TRUE (pixelIs (image, 298, 17, realtimeOn)) << "Realtime's inner corner";
    EXPECT_TRUE (pixelIs (image, 376, 17, background)) << "Realtime's outer corner";

    // Sharp (on) at (268, 425) rounded on the left, flat (off) at (298, 425) on the right.
    const juce::Colour flatOff (0xff1d2026);
    // Sharp and flat sit on the panel, so their rounded outer corners show the panel colour and
    // not the window background.
    EXPECT_TRUE (pixelIs (image, 269, 426, panel)) << "sharp's outer corner";
    EXPECT_TRUE (pixelIs (image, 296, 426, realtimeOn)) << "sharp's inner corner";
    EXPECT_TRUE (pixelIs (image, 299, 426, flatOff)) << "flat's inner corner";
    EXPECT_TRUE (pixelIs (image, 327, 426, panel)) << "flat's outer corner";

    // The start/stop button is on (analysing) and the footer bar shows at (24, 471, 549, 31).
    EXPECT_TRUE (pixelIs (image, 450, 386, realtimeOn));
    // This pixel lies inside the footer bar, which spans 471 to 502 and is painted in the panel
    // colour.
    EXPECT_TRUE (pixelIs (image, 30, 475, panel));
}
