// The file page's open dialog on a real desktop (CI runs this under xvfb-run): the dialog is a
// desktop window of its own, which JUCE would centre on the screen when no window of its own is
// active, as in a plug-in host.

#include <gtest/gtest.h>

#include "plugin/editor/MainContentOffline.h"
#include "tests/editor/window/EditorTestSupport.h"
#include "tests/harness/TestHelpers.h"
#include "tests/harness/UiTestSupport.h"

namespace
{
using brelt::test::EditorHarness;
using brelt::test::pumpMessagesUntil;

juce::FileChooserDialogBox* findFileDialog()
{
    return dynamic_cast<juce::FileChooserDialogBox*> (juce::Component::getCurrentlyModalComponent());
}
} // namespace

TEST (FileDialogDisplay, OpensOverTheWindowAndCancelledTurnsTheOpenButtonOff)
{
    if (! tavrel::test::prepareDesktop())
        GTEST_SKIP() << "needs an X display";

    tavrel::test::TestDesktop desktop;
    ASSERT_TRUE (desktop.acquire());

    // Away from the screen's centre, where JUCE alone would put the dialog.
    EditorHarness harness;
    auto& editor = harness.openOnDesktop (ViewController::filePage, { 660, 0 });

    auto& button = editor.getFilePage().getOpenButton();
    desktop.click (editor, editor.getLocalArea (&button, button.getLocalBounds()).getCentre().toFloat());
    ASSERT_TRUE (pumpMessagesUntil ([] { return findFileDialog() != nullptr; }, 5000)) << "no dialog";

    juce::Component::SafePointer<juce::FileChooserDialogBox> dialog (findFileDialog());
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName(), MainContentOffline::dialogTitle);
    EXPECT_EQ (dialog->getScreenBounds().getCentre(), editor.getScreenBounds().getCentre());
    EXPECT_TRUE (button.getToggleState());

    dialog->exitModalState (0);
    EXPECT_TRUE (pumpMessagesUntil ([&button] { return ! button.getToggleState(); }, 5000));
    EXPECT_FALSE (harness.offline().isAnalysing());

    editor.removeFromDesktop();
}
