/*
 * Tests the real-time and file footers under the analysis pages. Each footer has a wide button
 * that opens the keyboard area, a control row with fold-keys and chords toggles and a gain slider,
 * and two keyboards of which at most one is visible. Each footer is built from a PluginProcessor
 * and that page's controller, and most tests run on both pages. They expect the footer to mirror
 * the page state whether it changed before or after construction, and to write clicks and slider
 * moves back into that state. The file footer's button text is checked through real analyses of
 * written files, and paint tests probe snapshot pixels.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "music_theory/KeyHelpers.h"
#include "plugin/editor/FooterOffline.h"
#include "plugin/editor/FooterRealTime.h"
#include "plugin/processor/PluginProcessor.h"
#include "tests/harness/TestHelpers.h"
#include "tests/harness/UiTestSupport.h"
#include "tests/processor/offline/AudioFileWriter.h"

namespace
{
using namespace tavrel::MusicTheory;
using brelt::test::pumpMessagesUntil;

// Chooses which of the processor's two controllers, and the matching footer class, a test uses.
enum class Page
{
    realtime,
    file
};

const char* pageName (Page page)
{
    return page == Page::realtime ? "real-time footer" : "file footer";
}

// Both controllers are returned as an AnalysisPageState, so a test can drive either page through
// the same calls.
AnalysisPageState& pageStateOf (PluginProcessor& processor, Page page)
{
    if (page == Page::realtime)
        return processor.getRealtimeController();

    return processor.getOfflineController();
}

// Each footer is paired with its own page's controller, never with the other page's.
std::unique_ptr<Footer> makeFooter (PluginProcessor& processor, Page page)
{
    if (page == Page::realtime)
        return std::make_unique<FooterRealTime> (processor, processor.getRealtimeController());

    return std::make_unique<FooterOffline> (processor, processor.getOfflineController());
}

const Page bothPages[] = { Page::realtime, Page::file };

/** Counts the gain notifications of a page. */
struct GainCounter : AnalysisPageState::Listener
{
    // Counts gain notifications so a test can prove that one change sends exactly one.
    void gainChanged() override { ++count; }
    int count = 0;
};

void click (juce::Button& button)
{
    button.triggerClick();
    // The condition is never true, so the loop runs for its whole limit and the click posted by
    // triggerClick is handled before the test reads the state.
    pumpMessagesUntil ([] { return false; }, 20);
}

void pressFooter (Footer& footer, juce::Point<float> at)
{
    // Presses the footer itself with the left button, directly and without the message loop, so
    // the press reaches the footer's own mouse handling instead of a child.
    footer.mouseDown (tavrel::test::makeMouseEvent (footer, at, juce::ModifierKeys::leftButtonModifier, false));
}

//==============================================================================
TEST (Footer, VisibilityFollowsKeyboardShownAndFoldKeys)
{
    PluginProcessor processor;

    const struct
    {
        bool shown, fold;
        bool wideButton, controls, keyboard, foldKeyboard;
    } cases[] = {
        { false, false, true, false, false, false },
        { false, true, true, false, false, false },
        { true, false, false, true, true, false },
        { true, true, false, true, false, true },
    };

    for (const auto page : bothPages)
    {
        for (const bool footerFirst : { true, false })
        {
            for (const auto& c : cases)
            {
                SCOPED_TRACE (juce::String (pageName (page)) + (footerFirst ? ", notified" : ", at construction")
                              + ", shown " + juce::String ((int) c.shown) + ", fold " + juce::String ((int) c.fold));
                auto& state = pageStateOf (processor, page);
                // The opposite values are set first so that the following calls are real changes,
                // which a footer that already exists must receive as notifications.
                state.setKeyboardShown (! c.shown);
                state.setFoldKeys (! c.fold);

                std::unique_ptr<Footer> footer;

                // A footer built before the change must follow notifications; one built after must
                // read the state in its constructor.
                if (footerFirst)
                    footer = makeFooter (processor, page);

                state.setKeyboardShown (c.shown);
                state.setFoldKeys (c.fold);

                if (! footerFirst)
                    footer = makeFooter (processor, page);

                EXPECT_EQ (footer->getKeyboardButton().isVisible(), c.wideButton);
                EXPECT_EQ (footer->getFoldKeysButton().isVisible(), c.controls);
                EXPECT_EQ (footer->getChordsButton().isVisible(), c.controls);
                EXPECT_EQ (footer->getGainSlider().isVisible(), c.controls);
                EXPECT_EQ (footer->getKeyboard().isVisible(), c.keyboard);
                EXPECT_EQ (footer->getFoldKeyboard().isVisible(), c.foldKeyboard);
                // The fold toggle mirrors the state even while it is hidden.
                EXPECT_EQ (footer->getFoldKeysButton().getToggleState(), c.fold);
            }
        }
    }
}

TEST (Footer, LayoutHiddenAndShown)
{
    PluginProcessor processor;

    for (const auto page : bothPages)
    {
        SCOPED_TRACE (pageName (page));
        auto& state = pageStateOf (processor, page);
        state.setKeyboardShown (false);
        auto footer = makeFooter (processor, page);

        footer->setSize (561, Footer::hiddenHeight);
        // With the keyboard hidden, the wide button fills the 31-pixel row across the whole width,
        // and both keyboards have empty bounds.
        EXPECT_EQ (footer->getKeyboardButton().getBounds(), juce::Rectangle<int> (0, 0, 561, 31));
        EXPECT_TRUE (footer->getKeyboard().getBounds().isEmpty());
        EXPECT_TRUE (footer->getFoldKeyboard().getBounds().isEmpty());

        // The page answers the change with the taller footer; the layout follows either way.
        state.setKeyboardShown (true);
        // Showing the keyboard lays out the control row at once, before the resize, so its x
        // position and width are already final.
        EXPECT_EQ (footer->getFoldKeysButton().getX(), 20);
        EXPECT_EQ (footer->getFoldKeysButton().getWidth(), 94);
        footer->setSize (561, Footer::shownHeight);

        // The row runs from 20 to 114 for fold keys, 130 to 224 for chords and 284 to 516 for the
        // slider; the keyboards sit below the 31-pixel row, inset 6 on each side, giving 561 - 12
        // = 549.
        EXPECT_EQ (footer->getFoldKeysButton().getBounds(), juce::Rectangle<int> (20, 6, 94, 20));
        EXPECT_EQ (footer->getChordsButton().getBounds(), juce::Rectangle<int> (130, 6, 94, 20));
        EXPECT_EQ (footer->getGainSlider().getBounds(), juce::Rectangle<int> (284, 2, 232, 27));
        EXPECT_EQ (footer->getKeyboard().getBounds(), juce::Rectangle<int> (6, 31, 549, 84));
        // Both keyboards share one rectangle; only their visibility differs.
        EXPECT_EQ (footer->getFoldKeyboard().getBounds(), juce::Rectangle<int> (6, 31, 549, 84));
        EXPECT_EQ (footer->getKeyboardButton().getBounds(), juce::Rectangle<int> (0, 0, 561, 31));
    }
}

TEST (Footer, TheChevronBoxHidesTheKeyboardArea)
{
    PluginProcessor processor;
    auto& state = processor.getRealtimeController();
    state.setKeyboardShown (true);
    FooterRealTime footer (processor, state);
    footer.setSize (561, Footer::shownHeight);
    footer.setVisible (true);

    const struct
    {
        float x, y;
        bool hides;
    } cases[] = {
        { 561 - 30, 15, true },
        { 561 - 35, 10, true },     // top left of the box, inclusive
        { 561 - 21, 19, true },
        { 561 - 20, 15, false },    // right and bottom edges exclusive
        { 561 - 30, 20, false },
        { 561 - 36, 15, false },
        { 561 - 30, 9, false },
        { 100, 60, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.x) + ", " + juce::String (c.y));
        // Each case starts shown, so one case's hide cannot carry into the next.
        state.setKeyboardShown (true);
        pressFooter (footer, { c.x, c.y });
        EXPECT_EQ (state.getKeyboardShown(), ! c.hides);
    }

    // While hidden, the wide button covers the box and takes the click.
    state.setKeyboardShown (false);
    footer.setSize (561, Footer::hiddenHeight);
    // While hidden, the point inside the box belongs to the wide button, so the press never
    // reaches the footer's own handling.
    EXPECT_EQ (footer.getComponentAt (561 - 30, 15), &footer.getKeyboardButton());
    click (footer.getKeyboardButton());
    EXPECT_TRUE (state.getKeyboardShown());
}

TEST (Footer, TogglesFollowThePageStateNotTheClicks)
{
    PluginProcessor processor;

    for (const auto page : bothPages)
    {
        SCOPED_TRACE (pageName (page));
        auto& state = pageStateOf (processor, page);
        auto& other = pageStateOf (processor, page == Page::realtime ? Page::file : Page::realtime);
        state.setKeyboardShown (true);
        auto footer = makeFooter (processor, page);

        // The toggle state is read after the click, and it comes from the page state the click
        // changed, as the following direct state changes confirm.
        click (footer->getFoldKeysButton());
        EXPECT_TRUE (state.getFoldKeys());
        EXPECT_TRUE (footer->getFoldKeysButton().getToggleState());
        EXPECT_TRUE (footer->getFoldKeyboard().isVisible());
        EXPECT_FALSE (footer->getKeyboard().isVisible());

        click (footer->getChordsButton());
        EXPECT_TRUE (state.getChords());
        EXPECT_TRUE (footer->getChordsButton().getToggleState());
        EXPECT_TRUE (footer->getInteraction().getChordsEnabled());

        // The other page's options stay as they were.
        EXPECT_FALSE (other.getFoldKeys());
        EXPECT_FALSE (other.getChords());

        // A change made elsewhere shows as well.
        state.setFoldKeys (false);
        state.setChords (false);
        EXPECT_FALSE (footer->getFoldKeysButton().getToggleState());
        EXPECT_FALSE (footer->getChordsButton().getToggleState());
        EXPECT_FALSE (footer->getInteraction().getChordsEnabled());
        EXPECT_TRUE (footer->getKeyboard().isVisible());

        // Clicking the wide button while the keyboard is hidden shows it again.
        state.setKeyboardShown (false);
        click (footer->getKeyboardButton());
        EXPECT_TRUE (state.getKeyboardShown());
    }
}

TEST (Footer, TheGainSliderSetsThePageGainOnce)
{
    PluginProcessor processor;

    for (const auto page : bothPages)
    {
        SCOPED_TRACE (pageName (page));
        auto& state = pageStateOf (processor, page);
        auto footer = makeFooter (processor, page);
        GainCounter counter;
        state.addPageListener (&counter);

        // A synchronous slider change writes the gain into the page state and sends exactly one
        // notification.
        footer->getGainSlider().setValue (0.3, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (state.getGain(), 0.3f);
        EXPECT_EQ (counter.count, 1);

        // Setting the gain on the state moves the slider; a count of 2 shows that this slider
        // update sent no second gain change back.
        state.setGain (0.8f);
        // The slider holds the float gain widened to double, so the comparison uses the same
        // widened value.
        EXPECT_EQ (footer->getGainSlider().getValue(), (double) 0.8f);
        EXPECT_EQ (counter.count, 2);

        state.removePageListener (&counter);
    }
}

TEST (Footer, KeyAndSpellingReachTheKeyboards)
{
    PluginProcessor processor;

    for (const auto page : bothPages)
    {
        SCOPED_TRACE (pageName (page));
        auto& state = pageStateOf (processor, page);
        auto footer = makeFooter (processor, page);

        // The selected key reaches both the interaction and the fold keyboard, whose first key
        // then names A3.
        state.setSelectedKey (parseKeyText ("A:min"));
        EXPECT_EQ (footer->getInteraction().getKey(), parseKeyText ("A:min"));
        EXPECT_EQ (footer->getFoldKeyboard().getKeys().front().pitch.getName(), "A3");

        // The spelling is flipped from whatever it is, so the call is always a real change.
        state.setSpelling (state.getSpelling() == preferSharps ? preferFlats : preferSharps);
        EXPECT_EQ (footer->getKeyboard().getSpelling(), state.getSpelling());
        EXPECT_EQ (footer->getFoldKeyboard().getSpelling(), state.getSpelling());
    }
}

TEST (Footer, ANewFooterTakesEverythingFromThePageState)
{
    PluginProcessor processor;

    for (const auto page : bothPages)
    {
        SCOPED_TRACE (pageName (page));
        auto& state = pageStateOf (processor, page);
        // Every option is set before the footer exists, so each expectation below can only pass if
        // the constructor reads it from the state.
        state.setSelectedKey (parseKeyText ("D:maj"));
        state.setKeyboardShown (true);
        state.setFoldKeys (true);
        state.setChords (true);
        state.setGain (0.25f);
        state.setSpelling (preferFlats);

        auto footer = makeFooter (processor, page);

        EXPECT_EQ (footer->getInteraction().getKey(), parseKeyText ("D:maj"));
        EXPECT_EQ (footer->getFoldKeyboard().getKeys().front().pitch.getName(), "D4");
        // Index 2 of the full keyboard is expected to be in key for D major; the trailing comment
        // names that key D3.
        EXPECT_EQ (footer->getKeyboard().getKeys()[2].state, KeyState::inKey);     // D3
        EXPECT_TRUE (footer->getFoldKeysButton().getToggleState());
        EXPECT_TRUE (footer->getChordsButton().getToggleState());
        EXPECT_TRUE (footer->getInteraction().getChordsEnabled());
        EXPECT_EQ (footer->getGainSlider().getValue(), (double) 0.25f);
        EXPECT_EQ (footer->getKeyboard().getSpelling(), (int) preferFlats);
        EXPECT_EQ (footer->getFoldKeyboard().getSpelling(), (int) preferFlats);
        EXPECT_TRUE (footer->getFoldKeyboard().isVisible());
    }
}

TEST (Footer, KeyboardPressesPlayAtThePageGain)
{
    PluginProcessor processor;
    // The processor needs a sample rate and block size before processBlock can render the
    // 64-sample block used below.
    processor.prepareToPlay (48000.0, 64);
    auto& state = processor.getOfflineController();
    state.setKeyboardShown (true);
    state.setGain (0.9f);
    FooterOffline footer (processor, state);
    footer.setSize (561, Footer::shownHeight);

    auto& keyboard = footer.getKeyboard();
    // The bounds of MIDI note 64, E4; the press is placed at its centre and at a height of 80.
    const auto e4 = keyboard.getKeyBounds (64);
    keyboard.mouseDown (tavrel::test::makeMouseEvent (keyboard, { e4.getCentreX(), 80.0f },
                                                      juce::ModifierKeys::leftButtonModifier, false));

    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    // A nonzero magnitude on channel 0 shows that the key press was turned into sound within the
    // first block.
    EXPECT_GT (buffer.getMagnitude (0, 64), 0.0f);
}

//==============================================================================
class FileFooterTest : public ::testing::Test
{
protected:
    juce::File writeSong (const juce::String& name) const
    {
        const auto file = folder.getChildFile (name);
        // Writes half a second (11025 samples at 22050 Hz) of a 440 Hz sine as 16-bit mono; a
        // failed write is reported but the file is still returned.
        EXPECT_TRUE (brelt::test::writeAudioFile (file, 22050.0, 1, 16, 11025, brelt::test::sine440 (22050.0)));
        return file;
    }

    void finishAnalysis()
    {
        // A failed ASSERT here returns only from this helper; the calling test keeps running with
        // the analysis still unfinished.
        ASSERT_TRUE (pumpMessagesUntil ([this] { return ! controller().isAnalysing(); }, 20000));
    }

    OfflineController& controller() { return processor.getOfflineController(); }

    brelt::test::TemporaryFolder folder;
    PluginProcessor processor;
};

TEST_F (FileFooterTest, TheWideButtonNamesTheAnalysedFileUntilTheNextAnalysisStarts)
{
    FooterOffline footer (processor, controller());
    FooterRealTime realtimeFooter (processor, processor.getRealtimeController());
    const auto& button = footer.getKeyboardButton();
    // Before any analysis, the wide button shows its default text.
    EXPECT_EQ (button.getButtonText(), "Keyboard and Chords");

    controller().analyseFile (writeSong ("song.wav").getFullPathName());
    // analyseFile does not finish at once; the text stays the default until the analysis ends.
    EXPECT_EQ (button.getButtonText(), "Keyboard and Chords");
    finishAnalysis();
    EXPECT_EQ (button.getButtonText(), "song.wav");
    // The file name appears only on the file footer; the real-time footer keeps its default text.
    EXPECT_EQ (realtimeFooter.getKeyboardButton().getButtonText(), "Keyboard and Chords");

    // A window opened again names the same file as the result it shows.
    {
        FooterOffline reopened (processor, controller());
        EXPECT_EQ (reopened.getKeyboardButton().getButtonText(), "song.wav");
    }

    controller().analyseFile (writeSong ("other.wav").getFullPathName());
    // Starting a new analysis clears the previous name at once, before the new one finishes.
    EXPECT_EQ (button.getButtonText(), "Keyboard and Chords");

    {
        FooterOffline openedDuringAnalysis (processor, controller());
        // A footer opened while an analysis is running shows the default text, not the previous
        // file's name.
        EXPECT_EQ (openedDuringAnalysis.getKeyboardButton().getButtonText(), "Keyboard and Chords");
    }

    finishAnalysis();
    EXPECT_EQ (button.getButtonText(), "other.wav");

    // A file that cannot be read still ends its analysis, and is named with the reason.
    const auto broken = folder.getChildFile ("broken.wav");
    ASSERT_TRUE (broken.replaceWithText ("not audio"));
    controller().analyseFile (broken.getFullPathName());
    finishAnalysis();
    // A file that cannot be read as audio still ends the analysis, and the button shows its name
    // followed by the reason.
    EXPECT_EQ (button.getButtonText(), "broken.wav - Not an audio file");
}

//==============================================================================
TEST (FooterPaint, ControlRowChevronAndBackground)
{
    tavrel::test::ScopedRobotoDefault lookAndFeel;
    PluginProcessor processor;
    auto& state = processor.getRealtimeController();
    state.setKeyboardShown (true);
    FooterRealTime footer (processor, state);
    footer.setSize (561, Footer::shownHeight);

    auto image = tavrel::test::snapshot (footer);

    // Exact colours are expected for the control row, the keyboard area and the lower background.
    EXPECT_EQ (image.getPixelAt (10, 28), juce::Colour (0xff282a2e));
    EXPECT_EQ (image.getPixelAt (3, 60), juce::Colour (0xff181a1f));
    EXPECT_EQ (image.getPixelAt (300, 120), juce::Colour (0xff181a1f));
    // Zero alpha means the footer paints nothing there, so the page's panel shows through.
    EXPECT_EQ (image.getPixelAt (2, 15).getAlpha(), 0);     // the page's panel shows beside the row
    // More than 10 pixels near the chevron colour inside the chevron bounds show that the chevron
    // was drawn.
    EXPECT_GT (tavrel::test::countPixelsNear (image.getClippedImage (WideRectangleButton::getChevronBounds (561).toNearestInt()),
                                              juce::Colour (0xffccddff), 10), 10);
    EXPECT_EQ (image.getPixelAt (20, 110), juce::Colour (0xff8d94a6));  // C3 of the keyboard at (6, 31)

    tavrel::test::savePicture (footer, "brelt-footer-shown");

    // The same checks after hiding: the row keeps its colour, and the chevron pixels now come from
    // the wide button.
    state.setKeyboardShown (false);
    footer.setSize (561, Footer::hiddenHeight);
    image = tavrel::test::snapshot (footer);
    tavrel::test::savePicture (footer, "brelt-footer-hidden");
    EXPECT_EQ (image.getPixelAt (10, 28), juce::Colour (0xff282a2e));
    EXPECT_GT (tavrel::test::countPixelsNear (image.getClippedImage (WideRectangleButton::getChevronBounds (561).toNearestInt()),
                                              juce::Colour (0xffccddff), 10), 10);     // the wide button's own chevron
}
} // namespace
