/*
 * Backs the UI tests: a scoped default look-and-feel, a check for an X display that also silences
 * X errors, TestDesktop, which takes the display lock and then the pointer grab before injecting
 * mouse events through a window's peer, and helpers that render components or drawings into images
 * and inspect their pixels. acquire must succeed before movePointer or send can move the real
 * pointer; failures come back as AssertionResults or are recorded as test failures. SVG parsing
 * and synthetic MouseEvents round it out.
 */
#include "tests/harness/UiTestSupport.h"

#include <cstdlib>

#include <dlfcn.h>

#include <gtest/gtest.h>

#include "tests/harness/TestHelpers.h"

namespace tavrel::test
{

ScopedRobotoDefault::ScopedRobotoDefault()
{
    juce::Typeface::clearTypefaceCache();
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    juce::Typeface::clearTypefaceCache();
}

ScopedRobotoDefault::~ScopedRobotoDefault()
{
    // Resetting the default before the member lookAndFeel is destroyed means JUCE's default never
    // points at a destroyed object.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    juce::Typeface::clearTypefaceCache();
}

namespace
{
    // Has the shape of an Xlib error handler with both arguments left opaque; because it does
    // nothing, an error never reaches Xlib's default handler, which ends the process.
    int ignoreXError (void*, void*) { return 0; }
} // namespace

void ignoreXErrors()
{
    using Handler = int (*) (void*, void*);
    using SetHandler = Handler (*) (Handler);

    // RTLD_NOLOAD first finds the libX11 the process has already loaded for JUCE's connection;
    // only when none is loaded is it opened here. The handle is never closed, so the handler stays
    // in place.
    auto* lib = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);

    if (lib == nullptr)
        lib = dlopen ("libX11.so.6", RTLD_LAZY);

    if (lib != nullptr)
        if (auto setHandler = reinterpret_cast<SetHandler> (dlsym (lib, "XSetErrorHandler")))
            setHandler (ignoreXError);
}

bool prepareDesktop()
{
    // DISPLAY is checked first so that JUCE is asked for its displays only when there is a server
    // to ask; an empty list means no screen to put windows on.
    if (std::getenv ("DISPLAY") == nullptr || juce::Desktop::getInstance().getDisplays().displays.isEmpty())
        return false;

    ignoreXErrors();
    return true;
}

TestDesktop::TestDesktop() = default;

TestDesktop::~TestDesktop()
{
    // Members go in reverse order after this body: the grab is released before the lock, so a
    // process waiting on the lock never finds the pointer still grabbed.
    if (grab != nullptr && grab->isHeld())
        grab->warp (corner.x, corner.y);
}

::testing::AssertionResult TestDesktop::acquire()
{
    // JUCE opens its own connection first, as the first Xlib call of the process.
    if (! prepareDesktop())
        return ::testing::AssertionFailure() << "no X display";

    // The lock comes before the grab: another test process then waits here, for up to five
    // minutes, instead of losing the single grab after its five-second retry.
    lock = std::make_unique<brelt::test::DisplayLock>();

    if (! lock->isHeld())
        return ::testing::AssertionFailure() << lock->getError();

    grab = std::make_unique<brelt::test::PointerGrab>();

    if (! grab->isHeld())
        return ::testing::AssertionFailure() << grab->getError();

    // acquire's result is that of the first warp, so a pointer that cannot be placed fails the
    // test's setup.
    return movePointer (corner);
}

::testing::AssertionResult TestDesktop::movePointer (juce::Point<int> screenPosition)
{
    // Without a held grab nothing is warped, so a test that skipped acquire cannot move the
    // pointer under other processes' windows.
    if (grab == nullptr || ! grab->isHeld())
        return ::testing::AssertionFailure() << "the test has not acquired the desktop";

    if (! grab->warp (screenPosition.x, screenPosition.y))
        return ::testing::AssertionFailure() << grab->getError();

    // The warp waited until the server reports the pointer there, and the server answers JUCE's
    // own query (what the code under test asks) alike. No message loop runs: this may be called
    // from inside a message callback.
    if (const auto seen = juce::Desktop::getMousePosition(); seen != screenPosition)
        return ::testing::AssertionFailure() << "JUCE sees the pointer at " << seen.toString() << ", not at " << screenPosition.toString();

    return ::testing::AssertionSuccess();
}

void TestDesktop::send (juce::Component& window, juce::Point<float> local, juce::ModifierKeys mods, bool movePointer)
{
    auto* peer = window.getPeer();

    if (peer == nullptr)
    {
        ADD_FAILURE() << "the window \"" << window.getName() << "\" is not on the desktop";
        return;
    }

    if (movePointer)
    {
        // Window-local to screen, rounded: local (10.6, 4.2) on a peer at (100, 50) goes to
        // (110.6, 54.2), then (111, 54). A failed move is recorded, and the event is still
        // delivered.
        EXPECT_TRUE (this->movePointer (peer->localToGlobal (local).roundToInt()));
    }

    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, local, mods,
                            juce::MouseInputSource::defaultPressure,
                            juce::MouseInputSource::defaultOrientation,
                            juce::Time::currentTimeMillis());
}

void TestDesktop::click (juce::Component& window, juce::Point<float> local, bool movePointer)
{
    // The SafePointer turns null if handling the press deleted the window, so the release is never
    // sent to a freed component.
    juce::Component::SafePointer<juce::Component> target (&window);
    send (window, local, juce::ModifierKeys::leftButtonModifier, movePointer);
    brelt::test::pumpMessages (20);

    if (target == nullptr || target->getPeer() == nullptr)
        return;

    // Empty modifiers mean no button is down, which JUCE treats as the release. The pointer stays
    // where the press left it, so it is not moved again.
    send (*target, local, {}, false);
    brelt::test::pumpMessages (20);
}

juce::Image snapshot (juce::Component& component)
{
    // Converting to ARGB makes getPixelAt report real alpha whatever format the snapshot was drawn
    // in.
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f)
                    .convertedToFormat (juce::Image::ARGB);
}

juce::File savePicture (juce::Component& component, const juce::String& name, float scale,
                        juce::Colour background)
{
    const auto drawn = component.createComponentSnapshot (component.getLocalBounds(), true, scale);
    // The cleared picture is filled with the background first and the snapshot drawn over it, so
    // the component's transparent parts show the background.
    juce::Image picture (juce::Image::ARGB, drawn.getWidth(), drawn.getHeight(), true);

    {
        juce::Graphics g (picture);
        g.fillAll (background);
        g.drawImageAt (drawn, 0, 0);
    }

    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (name + ".png");
    // Deleted first because JUCE's file output stream writes after any content already in the
    // file.
    file.deleteFile();

    // If no stream can be opened, the file is still returned, but nothing is written to it.
    if (auto stream = file.createOutputStream())
        juce::PNGImageFormat().writeImageToStream (picture, *stream);

    return file;
}

juce::Image renderImage (int width, int height, const std::function<void (juce::Graphics&)>& draw)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    draw (g);
    return image;
}

juce::Rectangle<int> inkBounds (const juce::Image& image, juce::uint8 alphaAbove)
{
    juce::Rectangle<int> bounds;
    bool any = false;

    for (int y = 0; y < image.getHeight(); ++y)
    {
        for (int x = 0; x < image.getWidth(); ++x)
        {
            // The comparison is strict: a pixel whose alpha equals alphaAbove is left out, so the
            // default of 0 counts every pixel that is not fully transparent.
            if (image.getPixelAt (x, y).getAlpha() <= alphaAbove)
                continue;

            const juce::Rectangle<int> pixel (x, y, 1, 1);
            // Pixels at (2, 3) and (5, 1) give the rectangle at (2, 1), 4 wide and 3 high. With
            // none found, the default empty rectangle is returned.
            bounds = any ? bounds.getUnion (pixel) : pixel;
            any = true;
        }
    }

    return bounds;
}

int countPixelsNear (const juce::Image& image, juce::Colour colour, int tolerance)
{
    int count = 0;

    for (int y = 0; y < image.getHeight(); ++y)
    {
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto p = image.getPixelAt (x, y);

            // Fully transparent pixels never count, whatever their colour channels hold.
            if (p.getAlpha() == 0)
                continue;

            // With tolerance 2 and colour (255, 0, 0), a pixel (254, 2, 0) counts but (252, 0, 0)
            // does not.
            if (std::abs (p.getRed() - colour.getRed()) <= tolerance
                && std::abs (p.getGreen() - colour.getGreen()) <= tolerance
                && std::abs (p.getBlue() - colour.getBlue()) <= tolerance)
                ++count;
        }
    }

    return count;
}

::testing::AssertionResult pixelIs (const juce::Image& image, int x, int y, juce::Colour expected, int tolerance)
{
    const auto actual = image.getPixelAt (x, y);
    // The channels are widened to int so that a - b can go negative instead of wrapping as an
    // unsigned byte.
    const auto near = [tolerance] (juce::uint8 a, juce::uint8 b) { return std::abs ((int) a - (int) b) <= tolerance; };

    if (near (actual.getAlpha(), expected.getAlpha()) && near (actual.getRed(), expected.getRed())
        && near (actual.getGreen(), expected.getGreen()) && near (actual.getBlue(), expected.getBlue()))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << actual.toDisplayString (true)
                                         << ", expected " << expected.toDisplayString (true)
                                         << " (tolerance " << tolerance << ")";
}

std::unique_ptr<juce::Drawable> parseSvg (const char* text)
{
    const auto xml = juce::XmlDocument::parse (juce::String::fromUTF8 (text));
    // EXPECT rather than ASSERT: the test goes on and gets null back.
    EXPECT_NE (xml, nullptr) << "fixture SVG does not parse";

    if (xml == nullptr)
        return {};

    auto drawable = juce::Drawable::createFromSVG (*xml);
    EXPECT_NE (drawable, nullptr) << "fixture is not an SVG document";
    return drawable;
}

juce::MouseEvent makeMouseEvent (juce::Component& component, juce::Point<float> position,
                                 juce::ModifierKeys mods, bool wasDragged)
{
    const auto now = juce::Time::getCurrentTime();
    // The event's own position and time also serve as those of the press, with a click count of
    // one.
    return makeMouseEvent (component, position, position, now, now, mods, 1, wasDragged);
}

juce::MouseEvent makeMouseEvent (juce::Component& component, juce::Point<float> position,
                                 juce::Point<float> mouseDownPosition, juce::Time eventTime,
                                 juce::Time mouseDownTime, juce::ModifierKeys mods,
                                 int numberOfClicks, bool wasDragged)
{
    // The component is both the event's target and its originator, so positions are already local
    // to it.
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure,
                             juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation,
                             juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY,
                             &component, &component, eventTime, mouseDownPosition, mouseDownTime,
                             numberOfClicks, wasDragged);
}

} // namespace tavrel::test
