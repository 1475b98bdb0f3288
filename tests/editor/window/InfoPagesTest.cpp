/*
 * Checks the help page's three link rows, their texts and layout, and that clicking a row opens
 * its link, and the preferences page's tuning checkbox and zoom slider. The checkbox writes its
 * setting at once, and a window built afterwards reads it back. LinkCatcher swaps the open-link
 * handler for one that only records URLs, so clicks launch nothing.
 */
#include <gtest/gtest.h>

#include "tests/editor/window/EditorTestSupport.h"
#include "tests/harness/UiTestSupport.h"
#include "ui_toolkit/PlatformOpen.h"

using brelt::test::EditorHarness;
using brelt::test::settle;

namespace
{
/** Catches what would be opened, so that nothing is launched. */
class LinkCatcher
{
public:
    // setOpenLinkHandler hands back the handler it replaces; it is kept and put back by the
    // destructor, so catchers can nest. The new handler records each URL with its parameters and
    // reports it as opened.
    LinkCatcher()
        : previous (tavrel::setOpenLinkHandler ([this] (const juce::URL& url) { opened.add (url.toString (true)); return true; }))
    {
    }

    ~LinkCatcher()  { tavrel::setOpenLinkHandler (previous); }

    juce::StringArray opened;

private:
    tavrel::OpenLinkHandler previous;
};

// Sends only a left-button mouseUp at the row's centre, so the row must act on the button's
// release.
void clickInside (juce::Component& row)
{
    const auto centre = row.getLocalBounds().getCentre().toFloat();
    row.mouseUp (tavrel::test::makeMouseEvent (row, centre, juce::ModifierKeys::leftButtonModifier, false));
}
} // namespace

//==============================================================================
TEST (HelpPage, ListsTheManualTheProductPageAndTheSupportRequest)
{
    EditorHarness harness;
    auto& help = harness.openAndSettle().getHelpPage();
    const auto& links = help.getLinks();
    ASSERT_EQ (links.getNumLinks(), 3);

    struct Row
    {
        const char* title;
        const char* kind;
        juce::String detail;
        juce::String url;
    };

    // The manual is not installed here: its size counts as 0.
    ASSERT_FALSE (BRELT::HelpView::getManualFile().exists());
    const Row rows[] = {
        { "Manual", "PDF", "0 bytes", juce::URL (BRELT::HelpView::getManualFile()).toString (true) },
        { "tavrel Products", "Web", {}, "https://tavrel.example.com/brelt" },
        { "Support Request", "Email", {}, "mailto:support@tavrel.example.com?subject=tavrel%20plug-ins%20%22BRELT%22" },
    };

    for (int i = 0; i < 3; ++i)
    {
        const auto& link = links.getLink (i);
        SCOPED_TRACE (rows[i].title);
        EXPECT_EQ (link.getTitle(), rows[i].title);
        EXPECT_EQ (link.getKind(), rows[i].kind);
        EXPECT_EQ (link.getDetail(), rows[i].detail);
        EXPECT_EQ (link.getUrl().toString (true), rows[i].url);
    }

    EXPECT_EQ (links.getLink (0).getDetailLabel().getText(), "(PDF, 0 bytes)");
    EXPECT_TRUE (BRELT::HelpView::getManualFile().getFullPathName().endsWith ("/tavrel/BRELT/BRELT User Manual.pdf"));
    // The subject parameter is compared in its decoded form.
    EXPECT_EQ (BRELT::HelpView::getSupportRequestUrl().getParameterValues()[0], "tavrel plug-ins \"BRELT\"");
    EXPECT_EQ (help.getVersionLabel().getText(), PluginProcessor::getVersionText());

    // The notices say what the controls do: a key is selected above and heard on the keyboard.
    EXPECT_EQ (help.getNoticeLabel (0).getText(), "BRELT detects the key and tuning of live audio or of an audio file.");
    EXPECT_EQ (help.getNoticeLabel (1).getText(), "Select a detected key above; hear its notes and chords on the keyboard below.");
}

TEST (HelpPage, TheListIsCentredAtItsRequiredWidthAndItsRowsOpenTheirLinks)
{
    EditorHarness harness;
    auto& editor = harness.openAndSettle();
    harness.views().setView (ViewController::helpPage);
    auto& help = editor.getHelpPage();
    const auto& links = help.getLinks();

    const auto listBounds = editor.getLocalArea (&help, links.getBounds());
    EXPECT_EQ (links.getWidth(), links.getRequiredWidth());
    // Positions are compared in the editor's coordinates, so they hold whatever the page's offset.
    EXPECT_NEAR (listBounds.getCentreX(), 298, 1);
    EXPECT_EQ (listBounds.getY(), 173);
    EXPECT_EQ (editor.getLocalArea (&help, help.getCloseButton().getBounds()), juce::Rectangle<int> (544, 58, 25, 25));

    // A page narrower than the list keeps the list whole, centred.
    help.setSize (200, 400);
    EXPECT_EQ (links.getWidth(), links.getRequiredWidth());
    EXPECT_NEAR (links.getBounds().getCentreX(), 100, 1);
    // The page's bounds are put back before clicking, so the rows are laid out as in the window.
    help.setBounds (PluginEditor::getPageBounds (597, 531));

    LinkCatcher catcher;

    // The clicks start at row 1; the manual's row is left out, as its file does not exist here.
    for (int i = 1; i < 3; ++i)
        clickInside (const_cast<tavrel::HyperlinkComponent&> (links.getLink (i)));

    EXPECT_EQ (catcher.opened, juce::StringArray ({ "https://tavrel.example.com/brelt",
                                                    "mailto:support@tavrel.example.com?subject=tavrel%20plug-ins%20%22BRELT%22" }));
}

//==============================================================================
TEST (PreferencesPage, TheTuningOptionIsStoredAtOnceAndReadWhenThePageIsBuilt)
{
    EditorHarness harness;
    auto& settings = harness.getProcessor().getSettings();
    auto& editor = harness.openAndSettle();
    auto& checkbox = editor.getPreferencesPage().getRetuneCheckbox();

    EXPECT_EQ (checkbox.getButtonText(), "Match keyboard preview tuning to analyzed tuning");
    EXPECT_TRUE (checkbox.getToggleState());

    checkbox.triggerClick();
    settle();
    EXPECT_FALSE (checkbox.getToggleState());
    EXPECT_FALSE (settings.getMatchTuningFrequency());

    // The window is closed and a new one built, so the unticked box must come from the stored
    // setting.
    harness.close();
    EXPECT_FALSE (harness.openAndSettle().getPreferencesPage().getRetuneCheckbox().getToggleState());
}

TEST (PreferencesPage, LaysOutItsOptionsAndShowsTheZoomInPercent)
{
    EditorHarness harness;
    auto& editor = harness.openAndSettle();
    auto& preferences = editor.getPreferencesPage();
    // Maps a child's bounds into the editor's coordinates.
    const auto inEditor = [&] (juce::Component& c) { return editor.getLocalArea (&preferences, c.getBounds()); };

    EXPECT_EQ (inEditor (preferences.getRetuneCheckbox()), juce::Rectangle<int> (143, 319, 310, 30));
    EXPECT_EQ (inEditor (const_cast<juce::Label&> (preferences.getZoomLabel())), juce::Rectangle<int> (143, 359, 80, 30));
    EXPECT_EQ (inEditor (preferences.getZoomSlider()), juce::Rectangle<int> (223, 359, 230, 30));
    EXPECT_EQ (editor.getLocalArea (&preferences, preferences.getVersionLabel().getBounds()), juce::Rectangle<int> (18, 158, 561, 15));
    EXPECT_EQ (editor.getLocalArea (&preferences, preferences.getLogo().getBounds()), juce::Rectangle<int> (191, 73, 215, 75));

    auto& slider = preferences.getZoomSlider();
    // The harness resets the zoom to 1.0, which the slider shows as "100%".
    EXPECT_EQ (slider.getTextFromValue (slider.getValue()), "100%");
    EXPECT_EQ (slider.getTextBoxWidth(), 38);
    // The zoom runs from 0.5 to 1.5 in steps of 0.1, shown as 50% to 150%.
    EXPECT_EQ (slider.getInterval(), 0.1);
    EXPECT_EQ (slider.getMinimum(), 0.5);
    EXPECT_EQ (slider.getMaximum(), 1.5);
}
