// The Standalone's real window on a real X display (CI runs it under Xvfb): the test starts the
// built program, drives it with xdotool, captures the screen with ImageMagick's import and probes
// the captures at the window's reference coordinates, found relative to the editor (located by
// its background colour). The captures are kept in a folder the test prints, for a person to look
// at. The test holds the display's lock throughout: its real clicks would land in other tests'
// windows, and their windows would show in its captures.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <optional>

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "tests/harness/DisplayAccess.h"
#include "tests/harness/TestHelpers.h"
#include "tests/harness/UiTestSupport.h"

namespace
{
const juce::Colour windowBackground (0xff181a1f);
const juce::Colour panel (0xff282a2e);
const juce::Colour pressed (0xff41495a);
const juce::Colour modeOff (0xff23272e);
const juce::Colour darkControl (0xff1d2026);
const juce::Colour tuningBox (0xff333740);
const juce::Colour ringBackground (0xff212226);
const juce::Colour bestArc (0xffaac6fa);
const juce::Colour selectedKey (0xff474d59);
const juce::Colour brightText (0xffccddff);
const juce::Colour tuningText (0xff656d80);
const juce::Colour logoBubbles (0xffff6201);
const juce::Colour pageText (0xffedf3ff);

constexpr int editorWidth = 597;
constexpr int timeoutMs = 20000;

/** Runs a program to its end; returns its output, or nothing when it could not run or failed. */
std::optional<juce::String> run (const juce::StringArray& command, int timeout = 10000)
{
    juce::ChildProcess process;

    if (! process.start (command))
        return std::nullopt;

    const auto output = process.readAllProcessOutput();

    if (! process.waitForProcessToFinish (timeout) || process.getExitCode() != 0)
        return std::nullopt;

    return output;
}

bool isInstalled (const juce::String& program)
{
    return run ({ "sh", "-c", "command -v " + program }).has_value();
}

/** A captured screen with the editor's top-left corner in it. */
struct Capture
{
    juce::Image image;
    juce::Point<int> editor;

    juce::Colour at (int x, int y) const    { return image.getPixelAt (editor.x + x, editor.y + y); }

    ::testing::AssertionResult is (int x, int y, juce::Colour expected, int tolerance = 2) const
    {
        return tavrel::test::pixelIs (image, editor.x + x, editor.y + y, expected, tolerance);
    }

    /** The height of the rows of an editor area that hold a pixel near the colour. */
    int inkHeight (juce::Rectangle<int> area, juce::Colour colour, int tolerance) const
    {
        int top = -1, bottom = -1;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (tavrel::test::pixelIs (image, editor.x + x, editor.y + y, colour, tolerance))
                {
                    top = top < 0 ? y : top;
                    bottom = y;
                    break;
                }

        return top < 0 ? 0 : bottom - top + 1;
    }

    int count (juce::Rectangle<int> area, juce::Colour colour, int tolerance) const
    {
        return tavrel::test::countPixelsNear (image.getClippedImage (area + editor), colour, tolerance);
    }

    /** Rows of editor background down the editor's left edge: the editor's height. */
    int height() const
    {
        int y = editor.y;

        while (y < image.getHeight() && image.getPixelAt (editor.x, y) == windowBackground)
            ++y;

        return y - editor.y;
    }
};

class StandaloneWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "no X display: run under xvfb-run";

        for (auto* program : { "xdotool", "import" })
            ASSERT_TRUE (isInstalled (program)) << program << " is missing: run scripts/setup.sh";

        lock = std::make_unique<brelt::test::DisplayLock>();
        ASSERT_TRUE (lock->isHeld()) << lock->getError();

        // One folder per display: tests on other displays may run meanwhile.
        const auto display = juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).retainCharacters ("0123456789.");
        shots = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("brelt-window-test-" + display);
        shots.deleteRecursively();
        ASSERT_TRUE (shots.createDirectory());
        std::cout << "Screenshots: " << shots.getFullPathName() << std::endl;

        ASSERT_TRUE (standalone.start (juce::StringArray { BRELT_STANDALONE_BINARY }, 0)) << BRELT_STANDALONE_BINARY;
        ASSERT_TRUE (waitForWindow ("^BRELT$")) << "the Standalone's window did not appear";
    }

    void TearDown() override
    {
        if (standalone.isRunning())
            standalone.kill();
    }

    std::optional<juce::String> waitForWindow (const juce::String& name)
    {
        for (auto start = juce::Time::getMillisecondCounter(); juce::Time::getMillisecondCounter() - start < (juce::uint32) timeoutMs;)
        {
            if (auto found = run ({ "xdotool", "search", "--name", name }))
                return found->trim().upToFirstOccurrenceOf ("\n", false, false);

            juce::Thread::sleep (200);
        }

        return std::nullopt;
    }

    static void pause (int milliseconds)    { juce::Thread::sleep (milliseconds); }

    /** Moves the pointer to the screen's corner, off every control, and lets the window settle.
        It passes over a bare corner of the editor on the way: a leave that X reports as the
        click's pointer grab ends can be lost, and the control under the click would keep its
        hover dimming. */
    void pointerAway()
    {
        const auto bare = editorOrigin + juce::Point<int> (4, 4);
        run ({ "xdotool", "mousemove", juce::String (bare.x), juce::String (bare.y) });
        pause (150);
        run ({ "xdotool", "mousemove", "0", "0" });
        pause (600);
    }

    /** Clicks at a point of the editor, then moves the pointer away. */
    void click (juce::Point<int> editorPoint)
    {
        const auto p = editorPoint + editorOrigin;
        ASSERT_TRUE (run ({ "xdotool", "mousemove", juce::String (p.x), juce::String (p.y), "click", "1" }).has_value());
        pointerAway();
    }

    /** Captures the whole screen into the screenshot folder and finds the editor in it, as wide
        as the zoom makes it. The program draws in its own time, later on a busy machine: until a
        capture has the editor and shows what the step leads to, it is taken again, for at most
        the timeout. The test's own checks then say what is wrong with the last one. */
    Capture capture (const juce::String& name, int width = editorWidth,
                     const std::function<bool (const Capture&)>& shows = nullptr, int timeout = 10000)
    {
        std::optional<Capture> shot;

        for (const auto start = juce::Time::getMillisecondCounter();;)
        {
            shot = captureOnce (name, width);

            if ((shot.has_value() && (shows == nullptr || shows (*shot)))
                || juce::Time::getMillisecondCounter() - start > (juce::uint32) timeout)
                break;

            pause (200);
        }

        if (! shot.has_value())
        {
            ADD_FAILURE() << "no editor on the screen, or import could not capture it";
            return {};
        }

        editorOrigin = shot->editor;
        return *shot;
    }

    std::optional<Capture> captureOnce (const juce::String& name, int width) const
    {
        const auto file = shots.getChildFile (name + ".png");

        if (! run ({ "import", "-window", "root", file.getFullPathName() }))
            return std::nullopt;

        Capture shot;
        shot.image = juce::ImageFileFormat::loadFrom (file).convertedToFormat (juce::Image::ARGB);

        if (const auto editor = findEditor (shot.image, width))
        {
            shot.editor = *editor;
            return shot;
        }

        return std::nullopt;
    }

    /** The top-left corner of the editor: the start of the first run, top down, of at least the
        editor's width of its background colour (its top rows are background from edge to edge). */
    static std::optional<juce::Point<int>> findEditor (const juce::Image& image, int width)
    {
        for (int y = 0; y < image.getHeight(); ++y)
        {
            int run = 0;

            for (int x = 0; x < image.getWidth(); ++x)
            {
                run = image.getPixelAt (x, y) == windowBackground ? run + 1 : 0;

                if (run == width)
                    return juce::Point<int> (x - width + 1, y);
            }
        }

        return std::nullopt;
    }

    std::unique_ptr<brelt::test::DisplayLock> lock;
    juce::File shots;
    juce::ChildProcess standalone;
    juce::Point<int> editorOrigin;
};

/** Whether an analysis page shows a detected key and a tuning, rather than "---" and "ANALYSING":
    the key's letter and the tuning's digits are much taller than the dashes and the word. */
bool showsKeyAndTuning (const Capture& shot)
{
    return shot.inkHeight ({ 219, 148, 159, 80 }, brightText, 24) > 20
        && shot.inkHeight ({ 41, 409, 137, 33 }, tuningText, 16) > 19;
}
} // namespace

TEST_F (StandaloneWindow, ShowsItsPagesWhereTheyBelongAndAnalysesAFileFromTheOpenButton)
{
    pointerAway();

    // The real-time page as the window opens: keyboard area hidden, analysis running, no result.
    {
        const auto shot = capture ("1-realtime", editorWidth, [] (const Capture& s)
        {
            return s.height() == 531 && s.is (310, 26, pressed) && s.is (450, 386, pressed);
        });
        EXPECT_EQ (shot.height(), 531);
        EXPECT_TRUE (shot.is (3, 3, windowBackground));

        for (auto corner : { juce::Point<int> (25, 55), juce::Point<int> (571, 55), juce::Point<int> (25, 459), juce::Point<int> (571, 459) })
            EXPECT_TRUE (shot.is (corner.x, corner.y, panel)) << "panel at " << corner.toString();

        EXPECT_TRUE (shot.is (230, 26, modeOff)) << "File off";
        EXPECT_TRUE (shot.is (310, 26, pressed)) << "Realtime on";
        EXPECT_TRUE (shot.is (217, 17, windowBackground)) << "File rounded at its outer end";
        EXPECT_TRUE (shot.is (376, 17, windowBackground)) << "Realtime rounded at its outer end";
        EXPECT_GT (shot.count ({ 526, 16, 20, 22 }, juce::Colour (0xff7a8599), 8), 20) << "help icon";

        EXPECT_TRUE (shot.is (298, 92, ringBackground)) << "empty ring";
        EXPECT_TRUE (shot.is (240, 215, selectedKey)) << "selected key button";
        EXPECT_TRUE (shot.is (45, 386, tuningBox));
        EXPECT_TRUE (shot.is (296, 427, pressed)) << "sharp on";
        EXPECT_TRUE (shot.is (299, 427, darkControl)) << "flat off";
        EXPECT_TRUE (shot.is (421, 386, darkControl)) << "reset";
        EXPECT_TRUE (shot.is (450, 386, pressed)) << "start/stop on";
        EXPECT_TRUE (shot.is (30, 475, panel)) << "footer bar";
        EXPECT_FALSE (showsKeyAndTuning (shot));
    }

    // Help, then preferences, then back to the real-time page through the close button.
    click ({ 536, 27 });
    {
        const auto shot = capture ("2-help", editorWidth, [] (const Capture& s)
        {
            return s.count ({ 191, 73, 215, 75 }, logoBubbles, 16) > 100 && s.count ({ 526, 16, 20, 22 }, brightText, 8) > 20;
        });
        EXPECT_TRUE (shot.is (30, 200, panel));
        EXPECT_GT (shot.count ({ 191, 73, 215, 75 }, logoBubbles, 16), 100) << "the maker's logo";
        EXPECT_GT (shot.count ({ 526, 16, 20, 22 }, brightText, 8), 20) << "help icon on";
        EXPECT_GT (shot.count ({ 544, 58, 25, 25 }, juce::Colours::white, 16), 10) << "close button";
        EXPECT_GT (shot.count ({ 18, 158, 561, 15 }, pageText, 40), 50) << "version text";
    }

    click ({ 561, 27 });
    {
        const auto shot = capture ("3-preferences", editorWidth, [] (const Capture& s)
        {
            return s.count ({ 223, 359, 38, 30 }, juce::Colours::white, 40) > 20 && s.is (155, 334, pageText, 24);
        });
        EXPECT_TRUE (shot.is (30, 200, panel));
        EXPECT_TRUE (shot.is (155, 334, pageText, 24)) << "the tuning option is ticked";
        EXPECT_GT (shot.count ({ 223, 359, 38, 30 }, juce::Colours::white, 40), 20) << "zoom text";
    }

    click ({ 556, 70 });
    const auto isBack = [] (const Capture& s) { return s.is (310, 26, pressed) && s.is (298, 92, ringBackground); };
    EXPECT_TRUE (isBack (capture ("4-back", editorWidth, isBack))) << "Realtime on again";

    // The file page, then a real audio file through its own open dialog.
    click ({ 256, 26 });
    {
        const auto shot = capture ("5-file", editorWidth, [] (const Capture& s)
        {
            return s.is (230, 26, pressed) && s.is (425, 440, darkControl);
        });
        EXPECT_TRUE (shot.is (310, 26, modeOff));
        EXPECT_TRUE (shot.is (230, 26, pressed)) << "File on";
        EXPECT_TRUE (shot.is (425, 440, darkControl)) << "Open button";
    }

    // The corpus lies beside the repository, or where the build's BRELT_CORPUS_DIR points.
    const auto corpus = juce::File (BRELT_CORPUS_DIR)
                            .getChildFile ("pub_003.ogg");

    if (! corpus.existsAsFile())
    {
        std::cout << "No corpus at " << corpus.getFullPathName() << ": the file analysis is skipped" << std::endl;
        return;
    }

    click ({ 487, 400 });
    const auto dialog = waitForWindow ("Please select an audio file");
    ASSERT_TRUE (dialog.has_value()) << "the open dialog did not appear";
    capture ("6-dialog");

    // The dialog's file name box sits 64 px above its bottom edge.
    const auto geometry = run ({ "xdotool", "getwindowgeometry", "--shell", *dialog });
    ASSERT_TRUE (geometry.has_value());
    const auto value = [&geometry] (const char* key)
    {
        return geometry->fromFirstOccurrenceOf (juce::String (key) + "=", false, false).getIntValue();
    };

    const auto boxX = value ("X") + value ("WIDTH") / 2, boxY = value ("Y") + value ("HEIGHT") - 64;
    ASSERT_TRUE (run ({ "xdotool", "mousemove", juce::String (boxX), juce::String (boxY), "click", "1" }).has_value());
    ASSERT_TRUE (run ({ "xdotool", "type", "--delay", "5", corpus.getFullPathName() }).has_value());

    // Return goes to the file's folder and names it; a second Return opens it.
    for (int i = 0; i < 3 && waitForWindow ("Please select an audio file"); ++i)
    {
        run ({ "xdotool", "key", "Return" });
        pause (700);
    }

    pointerAway();

    const auto result = capture ("7-result", editorWidth, showsKeyAndTuning, 60000);
    ASSERT_TRUE (showsKeyAndTuning (result)) << "no key and tuning appeared";
    EXPECT_TRUE (result.is (298, 92, bestArc, 12)) << "the best key's arc at twelve o'clock";
    // Off again (the gradient of "on" is far brighter); the pointer left the button while the dialog
    // was modal, so its hover dimming may still show.
    EXPECT_TRUE (result.is (425, 440, darkControl, 4)) << "the open button is off again";
    EXPECT_TRUE (result.is (230, 26, pressed)) << "still on the file page";
}

//==============================================================================
/** The Standalone started with settings of its own that hold a zoom; the window must open at that
    zoom's size. */
class StandaloneWindowAtZoom : public StandaloneWindow
{
protected:
    static constexpr float zoom = 0.8f;

    void SetUp() override
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
            GTEST_SKIP() << "no X display: run under xvfb-run";

        previousConfigHome = juce::SystemStats::getEnvironmentVariable ("XDG_CONFIG_HOME", {});
        const auto settings = configHome.getChildFile ("tavrel/BRELT/BRELT.settings");
        ASSERT_TRUE (settings.getParentDirectory().createDirectory());
        ASSERT_TRUE (settings.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
                                               "  <VALUE name=\"zoomFactor\" val=\"0.8\"/>\n</PROPERTIES>\n"));

        // The program inherits the folder of its settings from this process.
        ::setenv ("XDG_CONFIG_HOME", configHome.getFolder().getFullPathName().toRawUTF8(), 1);
        StandaloneWindow::SetUp();
    }

    void TearDown() override
    {
        StandaloneWindow::TearDown();

        if (previousConfigHome.isEmpty())
            ::unsetenv ("XDG_CONFIG_HOME");
        else
            ::setenv ("XDG_CONFIG_HOME", previousConfigHome.toRawUTF8(), 1);
    }

    static int zoomed (int edge)    { return (int) std::nearbyint ((float) edge * zoom); }

    brelt::test::TemporaryFolder configHome;
    juce::String previousConfigHome;
};

TEST_F (StandaloneWindowAtZoom, OpensAtTheZoomedSizeAndFollowsTheKeyboard)
{
    pointerAway();

    const auto ofHeight = [] (int height) { return [height] (const Capture& s) { return std::abs (s.height() - height) <= 1; }; };

    // The editor's background runs down its left edge over its whole height.
    const auto closed = capture ("zoom-1-hidden", zoomed (597), ofHeight (zoomed (531)));
    EXPECT_NEAR (closed.height(), zoomed (531), 1);

    // The footer bar shows the keyboard; the window grows to the tall height at the same zoom.
    click ({ zoomed (300), zoomed (486) });
    const auto open = capture ("zoom-2-shown", zoomed (597), ofHeight (zoomed (625)));
    EXPECT_NEAR (open.height(), zoomed (625), 1);
    EXPECT_EQ (open.editor, closed.editor);
}
