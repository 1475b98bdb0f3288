// The help page's links on a real desktop (CI runs this under xvfb-run): clicks go through the
// window's peer as the pointer's would, and the dialogs they raise are desktop windows.

#include <gtest/gtest.h>

#include "tests/editor/window/EditorTestSupport.h"
#include "tests/harness/TestHelpers.h"
#include "tests/harness/UiTestSupport.h"
#include "ui_toolkit/Dialog.h"
#include "ui_toolkit/PlatformOpen.h"

namespace
{
using brelt::test::EditorHarness;
using brelt::test::pumpMessagesUntil;

// Searches only top-level desktop components and returns the first visible Dialog whose title
// matches, or null, so callers can either poll until it appears or check that it is absent.
tavrel::Dialog* findDialog (const juce::String& title)
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* dialog = dynamic_cast<tavrel::Dialog*> (desktop.getComponent (i)))
            if (dialog->getTitle().getText() == title && dialog->isVisible())
                return dialog;

    return nullptr;
}
} // namespace

TEST (HelpPageDisplay, AClickOnTheMissingManualSaysItIsNotInstalledAndOtherLinksStillOpen)
{
    if (! tavrel::test::prepareDesktop())
        GTEST_SKIP() << "needs an X display";

    tavrel::test::TestDesktop desktop;
    ASSERT_TRUE (desktop.acquire());

    // The manual-missing dialog can only appear when no manual file exists.
    ASSERT_FALSE (BRELT::HelpView::getManualFile().exists()) << "the manual is installed here";

    juce::StringArray opened;
    // The handler records each URL instead of opening it; the previous handler is kept so it can
    // be restored afterwards.
    const auto previous = tavrel::setOpenLinkHandler ([&opened] (const juce::URL& url) { opened.add (url.toString (false)); return true; });

    {
        EditorHarness harness;
        auto& editor = harness.openOnDesktop (ViewController::helpPage, { 660, 0 });

        auto& help = editor.getHelpPage();
        // Gives a link row's centre in editor coordinates, the space desktop.click takes.
        const auto rowCentre = [&] (int index)
        {
            const auto& row = help.getLinks().getLink (index);
            return editor.getLocalArea (&row, row.getLocalBounds()).getCentre().toFloat();
        };

        EXPECT_EQ (findDialog (BRELT::HelpView::manualMissingTitle), nullptr);
        desktop.click (editor, rowCentre (0));
        ASSERT_TRUE (pumpMessagesUntil ([] { return findDialog (BRELT::HelpView::manualMissingTitle) != nullptr; }, 2000))
            << "nothing told the user";

        juce::Component::SafePointer<tavrel::Dialog> dialog (findDialog (BRELT::HelpView::manualMissingTitle));
        ASSERT_NE (dialog, nullptr);
        EXPECT_TRUE (dialog->getMessage().getText().startsWith ("The user manual is not installed."));
        EXPECT_EQ (dialog->getType(), 2);
        EXPECT_TRUE (opened.isEmpty());
        tavrel::test::savePicture (*dialog, "help-manual-missing-dialog", 1.0f);

        // The SafePointer turns null once the dialog is deleted, which ends the wait on the next
        // line.
        dialog->getButton (0)->triggerClick();
        EXPECT_TRUE (pumpMessagesUntil ([&dialog] { return dialog == nullptr; }, 2000));

        // The product page opens as before, with no dialog.
        desktop.click (editor, rowCentre (1));
        // Exactly one URL is expected, which also shows that the manual click opened nothing.
        EXPECT_EQ (opened, juce::StringArray ({ BRELT::HelpView::getProductPageUrl().toString (false) }));
        EXPECT_EQ (findDialog (BRELT::HelpView::manualMissingTitle), nullptr);

        tavrel::test::savePicture (editor, "help-page", 1.0f);
        editor.removeFromDesktop();
    }

    // This runs after the harness's scope ends, so the editor is gone before the handler is
    // replaced.
    tavrel::setOpenLinkHandler (previous);
}
