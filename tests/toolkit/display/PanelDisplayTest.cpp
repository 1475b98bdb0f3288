// Panels, dialogs, the information panel and the path editor's dialog on a real desktop (CI runs
// this under xvfb-run). Modal loops are ended from messages posted before they start. Panels and
// dialogs that the code under test makes delete themselves, so the tests hold them through safe
// pointers.

#include <gtest/gtest.h>

#include "tests/harness/TestHelpers.h"
#include "tests/harness/UiTestSupport.h"
#include "ui_toolkit/Dialog.h"
#include "ui_toolkit/DirectoryPathEditorValueSyncronizer.h"
#include "ui_toolkit/InformationsPanel.h"
#include "ui_toolkit/Panel.h"
#include "ui_toolkit/PlatformOpen.h"
#include "ui_toolkit/SystemInformation.h"

namespace
{
using tavrel::Dialog;
using tavrel::InformationsPanel;
using tavrel::Panel;
using DialogPointer = juce::Component::SafePointer<Dialog>;
using brelt::test::pumpMessages;
using brelt::test::pumpMessagesUntil;

/** A panel whose host is chosen by the test. */
struct HostedPanel : public Panel
{
    // Uses the base panel's 200 x 100 size. The host pointer is not owned, so each test keeps the
    // host alive or checks what happens when it goes.
    HostedPanel (juce::Component* hostToUse, juce::Component* lookAndFeelSource = nullptr)
        : Panel ({ 0, 0, 200, 100 }, lookAndFeelSource), hostComponent (hostToUse) {}

    // Overrides the hook the panel asks for its host, so a test can name the window the panel is
    // tied to.
    juce::Component* getHostComponent() override { return hostComponent; }

    juce::Component* hostComponent;
};

class PanelDisplayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! tavrel::test::prepareDesktop())
            GTEST_SKIP() << "needs an X display";

        ASSERT_TRUE (desktop.acquire());
    }

    // Only panels that own themselves are deleted here; panels a test created on its stack are
    // left to it.
    void TearDown() override
    {
        // Self-owned panels a failed test left behind.
        for (auto* panel : panelsOnDesktop())
            if (! panel->isOwnedByCaller())
                delete panel;

        // Pumps so deletions that closed panels queued finish before the next test looks at the
        // desktop.
        pumpMessages (20);
    }

    // Collects every top-level desktop component that is a panel; dialogs are panels, so
    // findDialog searches the same list.
    static juce::Array<Panel*> panelsOnDesktop()
    {
        juce::Array<Panel*> panels;
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* panel = dynamic_cast<Panel*> (desktop.getComponent (i)))
                panels.add (panel);

        return panels;
    }

    // Returns the first visible dialog with that title, or null; a closed dialog that is hidden
    // but not yet deleted is not found.
    static Dialog* findDialog (const juce::String& title)
    {
        for (auto* panel : panelsOnDesktop())
            if (auto* dialog = dynamic_cast<Dialog*> (panel))
                if (dialog->getTitle().getText() == title && dialog->isVisible())
                    return dialog;

        return nullptr;
    }

    // A dialog raised by a click may appear a message later, so this polls before the final
    // lookup. It still returns null if none appears, and callers assert on that.
    static DialogPointer waitForDialog (const juce::String& title)
    {
        pumpMessagesUntil ([&title] { return findDialog (title) != nullptr; }, 2000);
        return findDialog (title);
    }

    /** Clicks a button as the user would and lets what it starts run. */
    static void click (juce::Button& button)
    {
        // triggerClick posts the click as a message rather than running it at once, hence the
        // pumping before the caller checks the outcome.
        button.triggerClick();
        pumpMessages (30);
    }

    /** Clicks a dialog's button by its text; a dialog that is gone or has no such button fails
        the test. */
    static void clickButton (const DialogPointer& dialog, const juce::String& text)
    {
        // ASSERT inside a helper returns only from the helper; the calling test goes on but is
        // already marked failed.
        ASSERT_NE (dialog, nullptr) << "the dialog is gone";

        for (int i = 0; i < dialog->getNumButtons(); ++i)
        {
            // Buttons are matched by their visible text, so a renamed button shows up as the
            // failure below.
            if (auto* button = dialog->getButton (i); button->getButtonText() == text)
            {
                click (*button);
                return;
            }
        }

        ADD_FAILURE() << "no button \"" << text << "\"";
    }

    static void pressKey (juce::Component& window, int keyCode)
    {
        ASSERT_NE (window.getPeer(), nullptr);
        // Goes through the window's peer so the key reaches the focused component as a real key
        // press would.
        window.getPeer()->handleKeyPress (juce::KeyPress (keyCode));
    }

    static void showWindow (juce::Component& window, juce::Rectangle<int> bounds)
    {
        // Puts a plain component on the desktop as a window of its own; pumping lets the window
        // system give it a peer.
        window.setBounds (bounds);
        window.addToDesktop (0);
        window.setVisible (true);
        pumpMessages (30);
    }

    /** Delivers a mouse event to a window at a window-local position; pumps the message loop
        afterwards unless told not to (from inside a message callback, which must not pump). */
    void sendMouse (juce::Component& window, juce::Point<float> local, juce::ModifierKeys mods, bool pump = true)
    {
        // The tests pass button modifiers for a press or drag and none for a release.
        desktop.send (window, local, mods);

        if (pump)
            pumpMessages (10);
    }

    /** Ends a self-owned panel and waits until the modal manager has deleted it. */
    static bool closeAndWait (juce::Component::SafePointer<Panel> panel)
    {
        // Closing a self-owned panel leaves its deletion to the modal manager, so the safe pointer
        // is polled until it turns null; false means the panel outlived the wait.
        if (panel != nullptr)
            panel->close();

        return pumpMessagesUntil ([&panel] { return panel == nullptr; }, 2000);
    }

    tavrel::test::TestDesktop desktop;
};

//==============================================================================
TEST_F (PanelDisplayTest, LandsCentredOnItsTargetSourceHostOrDisplay)
{
    juce::Component source, hostWindow;
    showWindow (source, { 300, 200, 400, 300 });
    showWindow (hostWindow, { 100, 500, 200, 200 });

    // Each panel is 200 x 100 and centred on what it is given. The target (0, 0, 400, 300) gives
    // (100, 100). The source at (300, 200, 400, 300) centres at (500, 350), giving (400, 300). The
    // host at (100, 500, 200, 200) gives (100, 550).
    juce::Component::SafePointer<Panel> onTarget (new Panel ({ 0, 0, 200, 100 }, nullptr));
    onTarget->show ({ 0, 0, 400, 300 });
    ASSERT_NE (onTarget, nullptr);
    EXPECT_EQ (onTarget->getScreenBounds(), juce::Rectangle<int> (100, 100, 200, 100));
    EXPECT_TRUE (onTarget->isCurrentlyModal());
    EXPECT_TRUE (onTarget->isAlwaysOnTop()) << "a test is no stand-alone application";
    EXPECT_TRUE (closeAndWait (onTarget));

    juce::Component::SafePointer<Panel> onSource (new Panel ({ 0, 0, 200, 100 }, &source));
    onSource->show();
    ASSERT_NE (onSource, nullptr);
    EXPECT_EQ (onSource->getScreenBounds(), juce::Rectangle<int> (400, 300, 200, 100));
    EXPECT_TRUE (closeAndWait (onSource));

    juce::Component::SafePointer<Panel> onHost (new HostedPanel (&hostWindow));
    onHost->show();
    ASSERT_NE (onHost, nullptr);
    EXPECT_EQ (onHost->getScreenBounds(), juce::Rectangle<int> (100, 550, 200, 100));
    EXPECT_EQ (onHost->getHost(), &hostWindow);
    EXPECT_TRUE (closeAndWait (onHost));

    // Nothing to centre on: the middle of the display under the mouse.
    juce::Component::SafePointer<Panel> onDisplay (new Panel ({ 0, 0, 200, 100 }, nullptr));
    onDisplay->show();
    ASSERT_NE (onDisplay, nullptr);
    // The display is looked up at the test desktop's corner point, where the panel is expected to
    // find the mouse.
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint (tavrel::test::TestDesktop::corner);
    ASSERT_NE (display, nullptr);
    EXPECT_EQ (onDisplay->getScreenBounds().getCentre(), display->userArea.getCentre());
    EXPECT_TRUE (closeAndWait (onDisplay));
}

TEST_F (PanelDisplayTest, EscapeClosesAModalPanelWithZero)
{
    // Run on the stack: the result is the caller's to read.
    Panel panel ({ 0, 0, 200, 100 }, nullptr);
    // The close is posted before runModal starts its loop, so it runs inside that loop and its
    // result becomes runModal's return value.
    juce::MessageManager::callAsync ([&panel] { panel.closeWithResult (5); });
    EXPECT_EQ (panel.runModal ({ 0, 0, 400, 300 }), 5);

    // The same panel runs modally a second time, and Escape ends it with 0.
    juce::MessageManager::callAsync ([&panel] { pressKey (panel, juce::KeyPress::escapeKey); });
    EXPECT_EQ (panel.runModal ({ 0, 0, 400, 300 }), 0);

    // Self-owned: the result arrives through the modal callback and the panel goes.
    int result = -1;
    juce::Component::SafePointer<Panel> owned (new Panel ({ 0, 0, 200, 100 }, nullptr));
    // show() returns at once and the panel deletes itself after closing, so the callback is the
    // only way to read its result.
    owned->setModalCallback (juce::ModalCallbackFunction::create ([&result] (int r) { result = r; }));
    owned->show();
    ASSERT_NE (owned, nullptr);
    pressKey (*owned, juce::KeyPress::escapeKey);
    EXPECT_TRUE (pumpMessagesUntil ([&owned] { return owned == nullptr; }, 2000));
    EXPECT_EQ (result, 0);
}

TEST_F (PanelDisplayTest, ANonModalPanelDeletesItselfWhenClosedAndIsNotDraggedMeanwhile)
{
    // Turned non-modal before show: the panel appears outside the modal stack, yet still reports
    // its result through the modal callback.
    juce::Component::SafePointer<Panel> panel (new Panel ({ 0, 0, 200, 100 }, nullptr));
    panel->setModal (false);
    int reported = -1;
    panel->setModalCallback (juce::ModalCallbackFunction::create ([&reported] (int r) { reported = r; }));
    panel->show ({ 0, 0, 400, 300 });
    ASSERT_NE (panel, nullptr);
    EXPECT_TRUE (panel->isVisible());
    EXPECT_FALSE (panel->isCurrentlyModal());

    // closeWithResult reports 7 at once and hides the panel, while the deletion waits for the
    // message loop.
    panel->closeWithResult (7);
    ASSERT_NE (panel, nullptr) << "deletes itself later";
    EXPECT_TRUE (panel->isClosing());
    EXPECT_FALSE (panel->isVisible());
    EXPECT_EQ (reported, 7);

    // A press at (10, 10) and a drag to (60, 60) would move an open panel by (50, 50); a closing
    // panel stays at (100, 100).
    panel->mouseDown (tavrel::test::makeMouseEvent (*panel, { 10.0f, 10.0f }, juce::ModifierKeys::leftButtonModifier, false));
    panel->mouseDrag (tavrel::test::makeMouseEvent (*panel, { 60.0f, 60.0f }, juce::ModifierKeys::leftButtonModifier, true));
    EXPECT_EQ (panel->getPosition(), juce::Point<int> (100, 100));

    EXPECT_TRUE (pumpMessagesUntil ([&panel] { return panel == nullptr; }, 2000));
}

TEST_F (PanelDisplayTest, HidingOrDeletingTheHostDeletesAnOwnedPanel)
{
    juce::Component hostWindow;
    showWindow (hostWindow, { 100, 100, 300, 300 });

    // Each check comes straight after the host changes, with no pumping, so the owned panel is
    // deleted at once when its host hides or goes.
    juce::Component::SafePointer<Panel> panel (new HostedPanel (&hostWindow));
    panel->show();
    ASSERT_NE (panel, nullptr);
    hostWindow.setVisible (false);
    EXPECT_EQ (panel, nullptr) << "hidden host";

    // Shown again so it can serve as the fallback host below.
    hostWindow.setVisible (true);
    auto deletedHost = std::make_unique<juce::Component>();
    showWindow (*deletedHost, { 500, 100, 300, 300 });
    // The safe pointer now tracks a new panel that owns itself.
    panel = new HostedPanel (deletedHost.get());
    panel->show();
    deletedHost.reset();
    EXPECT_EQ (panel, nullptr) << "deleted host";

    // Without a host of its own the first other desktop window serves, never the panel itself
    // or its shadow.
    panel = new Panel ({ 0, 0, 200, 100 }, nullptr);
    panel->show();
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->getHost(), &hostWindow);
    hostWindow.setVisible (false);
    EXPECT_EQ (panel, nullptr);

    // Once this window leaves the desktop the panel finds no host and stays until closed.
    hostWindow.removeFromDesktop();
    panel = new Panel ({ 0, 0, 200, 100 }, nullptr);
    panel->show();
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->getHost(), nullptr);
    EXPECT_TRUE (closeAndWait (panel));
}

TEST_F (PanelDisplayTest, APanelRunOnTheStackSurvivesItsHost)
{
    auto hostWindow = std::make_unique<juce::Component>();
    showWindow (*hostWindow, { 100, 100, 300, 300 });

    HostedPanel panel (hostWindow.get());
    bool survived = false;

    // Runs inside the panel's modal loop. The host is hidden and destroyed there, which deletes an
    // owned panel, but this one lives on the stack and must still be showing and modal afterwards.
    juce::MessageManager::callAsync ([&]
    {
        hostWindow->setVisible (false);
        hostWindow.reset();
        survived = panel.isShowing() && panel.isCurrentlyModal();
        panel.closeWithResult (2);
    });

    EXPECT_EQ (panel.runModal(), 2);
    EXPECT_TRUE (survived);
}

TEST_F (PanelDisplayTest, AClickOutsideDismissesOnlyWhenAskedTo)
{
    juce::Component other;
    showWindow (other, { 700, 600, 200, 200 });

    juce::Component::SafePointer<Panel> panel (new Panel ({ 0, 0, 200, 100 }, nullptr));
    panel->show ({ 0, 0, 400, 300 });
    // A press and a release at the same point in another window make one full click outside the
    // panel.
    sendMouse (other, { 50, 50 }, juce::ModifierKeys::leftButtonModifier);
    sendMouse (other, { 50, 50 }, {});
    EXPECT_NE (panel, nullptr) << "not asked to";
    EXPECT_TRUE (closeAndWait (panel));

    panel = new Panel ({ 0, 0, 200, 100 }, nullptr);
    panel->setDismissOnOutsideClick (true);
    panel->show ({ 0, 0, 400, 300 });
    sendMouse (other, { 50, 50 }, juce::ModifierKeys::leftButtonModifier);
    sendMouse (other, { 50, 50 }, {});
    EXPECT_EQ (panel, nullptr);

    // On the caller's stack the panel cannot delete itself: it ends with 0 instead.
    Panel onStack ({ 0, 0, 200, 100 }, nullptr);
    onStack.setDismissOnOutsideClick (true);
    // A result set before runModal is not what it returns; the outside click posted below ends the
    // loop with 0.
    onStack.closeWithResult (4);
    juce::MessageManager::callAsync ([this, &other]
    {
        sendMouse (other, { 50, 50 }, juce::ModifierKeys::leftButtonModifier, false);
        sendMouse (other, { 50, 50 }, {}, false);
    });
    EXPECT_EQ (onStack.runModal ({ 0, 0, 400, 300 }), 0);
}

TEST_F (PanelDisplayTest, TheShadowWindowFollowsItsOwner)
{
    juce::Component::SafePointer<Panel> panel (new Panel ({ 0, 0, 200, 100 }, nullptr));
    panel->show ({ 0, 0, 400, 300 });
    ASSERT_NE (panel, nullptr);

    const auto shadow = [&panel] { return panel->getShadowEffect().getShadowWindow(); };
    ASSERT_NE (shadow(), nullptr);
    EXPECT_TRUE (shadow()->isOnDesktop());
    // The shadow window extends 40 pixels past the panel on each side: panel (100, 100, 200, 100)
    // gives (60, 60, 280, 180).
    EXPECT_EQ (shadow()->getBounds(), juce::Rectangle<int> (60, 60, 280, 180));
    ASSERT_NE (shadow()->getPeer(), nullptr);
    EXPECT_NE (shadow()->getPeer()->getStyleFlags() & juce::ComponentPeer::windowIsSemiTransparent, 0);
    EXPECT_NE (panel->getPeer()->getStyleFlags() & juce::ComponentPeer::windowIsSemiTransparent, 0);
    EXPECT_TRUE (shadow()->isAlwaysOnTop()) << "kept on top with its panel";

    // Dragged with the mouse: the shadow comes along.
    sendMouse (*panel, { 10, 10 }, juce::ModifierKeys::leftButtonModifier);
    ASSERT_NE (panel, nullptr);
    sendMouse (*panel, { 60, 40 }, juce::ModifierKeys::leftButtonModifier);
    ASSERT_NE (panel, nullptr);
    sendMouse (*panel, { 10, 10 }, {});
    ASSERT_NE (panel, nullptr);

    // Dragging from (10, 10) to (60, 40) moves the panel by (50, 30) to (150, 130), and the shadow
    // by the same amount to (110, 90).
    EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (150, 130, 200, 100));
    EXPECT_EQ (shadow()->getBounds(), juce::Rectangle<int> (110, 90, 280, 180));

    // Hidden, the shadow goes; shown again, a new one comes.
    panel->setVisible (false);
    // The new shadow sits at the panel's position after the drag, not where the first one started.
    EXPECT_EQ (shadow(), nullptr);
    panel->setVisible (true);
    ASSERT_NE (shadow(), nullptr);
    EXPECT_EQ (shadow()->getBounds(), juce::Rectangle<int> (110, 90, 280, 180));

    EXPECT_TRUE (closeAndWait (panel));
}

TEST_F (PanelDisplayTest, AChildsShadowSitsBehindItAndMovesWithItToTheDesktop)
{
    juce::Component window;
    showWindow (window, { 100, 100, 500, 400 });
    juce::Component sibling;
    window.addAndMakeVisible (sibling);

    // Drives the shadow effect directly on a child component, with no panel involved.
    tavrel::DropShadowFX effect (juce::DropShadow (juce::Colours::black, 8, {}));
    tavrel::test::SolidComponent owner;
    owner.setBounds (100, 100, 200, 100);
    window.addAndMakeVisible (owner);
    effect.setOwner (&owner);

    auto* shadow = effect.getShadowWindow();
    ASSERT_NE (shadow, nullptr);
    EXPECT_EQ (shadow->getParentComponent(), &window);
    // The shadow is a sibling placed directly before its owner, so it paints just beneath it, and
    // it takes no mouse clicks for itself or its children.
    EXPECT_EQ (window.getIndexOfChildComponent (shadow) + 1, window.getIndexOfChildComponent (&owner));
    EXPECT_EQ (shadow->getBounds(), juce::Rectangle<int> (60, 60, 280, 180));
    bool clicks = true, childClicks = true;
    shadow->getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks || childClicks);

    // Moving the owner to (150, 120) moves the shadow to (110, 80), keeping the 40-pixel margin.
    owner.setTopLeftPosition (150, 120);
    EXPECT_EQ (effect.getShadowWindow()->getBounds(), juce::Rectangle<int> (110, 80, 280, 180));

    // The owner leaves its parent for the desktop: the shadow must not stay behind in the parent.
    window.removeChildComponent (&owner);
    EXPECT_EQ (effect.getShadowWindow(), nullptr) << "not showing without a parent";
    owner.addToDesktop (0);
    owner.setVisible (true);
    owner.setBounds (300, 300, 200, 100);
    ASSERT_NE (effect.getShadowWindow(), nullptr);
    EXPECT_TRUE (effect.getShadowWindow()->isOnDesktop());
    EXPECT_EQ (effect.getShadowWindow()->getBounds(), juce::Rectangle<int> (260, 260, 280, 180));

    effect.setOwner (nullptr);
    EXPECT_EQ (effect.getShadowWindow(), nullptr);
    owner.removeFromDesktop();
}

//==============================================================================
TEST_F (PanelDisplayTest, DialogFocusesTheLowestResultAndEscapeGivesIt)
{
    // A dialog on the stack with two buttons, which focuses the one with the lowest result, Cancel
    // with 0, when shown.
    Dialog dialog ("Title", "Message", 0, nullptr);
    auto* ok = dialog.addButton ("OK", 1);
    auto* cancel = dialog.addButton ("Cancel", 0);
    bool cancelHadFocus = false, okHadFocus = true;

    // Reads the focus from inside the modal loop once the dialog is up, then presses Escape, which
    // gives the lowest result, 0.
    juce::MessageManager::callAsync ([&]
    {
        cancelHadFocus = cancel->hasKeyboardFocus (false);
        okHadFocus = ok->hasKeyboardFocus (false);
        pressKey (dialog, juce::KeyPress::escapeKey);
    });

    EXPECT_EQ (dialog.runModal(), 0);
    EXPECT_TRUE (cancelHadFocus);
    EXPECT_FALSE (okHadFocus);

    // Runs the same dialog again; a click on OK ends it with OK's result, 1.
    juce::MessageManager::callAsync ([ok] { ok->triggerClick(); });
    EXPECT_EQ (dialog.runModal(), 1);
}

TEST_F (PanelDisplayTest, DialogLaysOutThreeButtonsAtWidth400)
{
    Dialog dialog ("Title", "Message", 0, nullptr);
    dialog.addButton ("Yes", 1);
    dialog.addButton ("No", 2);
    dialog.addButton ("Cancel", 0);
    // The width set here holds, but the height is replaced when the dialog is shown, which is why
    // y is computed from the final height.
    dialog.setSize (400, 300);

    juce::Array<juce::Rectangle<int>> bounds;
    // The bounds are read inside the modal loop, while the dialog is laid out on the desktop.
    juce::MessageManager::callAsync ([&]
    {
        for (int i = 0; i < dialog.getNumButtons(); ++i)
            bounds.add (dialog.getButton (i)->getBounds());

        dialog.close();
    });
    dialog.runModal();

    // On the desktop the height fits the texts; the row stays at the bottom.
    const auto y = dialog.getHeight() - 10 - 21;
    ASSERT_EQ (bounds.size(), 3);
    // Three 50-pixel buttons spread evenly across 400: centres at 80, 200 and 320, 120 apart, with
    // 55 pixels left at each side.
    EXPECT_EQ (bounds[0], juce::Rectangle<int> (55, y, 50, 21));
    EXPECT_EQ (bounds[1], juce::Rectangle<int> (175, y, 50, 21));
    EXPECT_EQ (bounds[2], juce::Rectangle<int> (295, y, 50, 21));
}

TEST_F (PanelDisplayTest, ALongMessageNeverMakesTheDialogTallerThanTheDisplay)
{
    juce::StringArray lines;

    for (int i = 0; i < 400; ++i)
        lines.add ("Line " + juce::String (i));

    // 400 lines need more height than a display offers, so the dialog is capped at the display's
    // user area; the one-line dialog shows the cap is not a fixed height.
    juce::Component::SafePointer<Panel> tall (new Dialog ("Title", lines.joinIntoString ("\n"), 0, nullptr));
    juce::Component::SafePointer<Panel> shortOne (new Dialog ("Title", "One line", 0, nullptr));
    tall->show();
    shortOne->show();
    ASSERT_NE (tall, nullptr);
    ASSERT_NE (shortOne, nullptr);

    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint (tall->getScreenPosition());
    ASSERT_NE (display, nullptr);
    EXPECT_EQ (tall->getHeight(), display->userArea.getHeight());
    EXPECT_LT (shortOne->getHeight(), 200);
    EXPECT_LE (tall->getWidth(), display->userArea.getWidth());

    EXPECT_TRUE (closeAndWait (tall));
    EXPECT_TRUE (closeAndWait (shortOne));
}

TEST_F (PanelDisplayTest, ShowMessageGivesOkOnlyToInformationAndProblems)
{
    struct Case { int type; int buttons; };

    // With no button to press, Escape is the only way out for types 1 and 4.
    for (const auto& c : { Case { 0, 1 }, Case { 2, 1 }, Case { 1, 0 }, Case { 4, 0 } })
    {
        // showMessage returns with the dialog already modal on the desktop, so findDialog needs no
        // wait.
        Dialog::showMessage ("Message type", "Text", c.type, nullptr);
        juce::Component::SafePointer<Dialog> dialog (findDialog ("Message type"));
        ASSERT_NE (dialog, nullptr) << c.type;
        EXPECT_EQ (dialog->getNumButtons(), c.buttons) << c.type;
        EXPECT_TRUE (dialog->isCurrentlyModal()) << c.type;

        // Escape ends every one of them, buttons or not.
        pressKey (*dialog, juce::KeyPress::escapeKey);
        EXPECT_TRUE (pumpMessagesUntil ([&dialog] { return dialog == nullptr; }, 2000)) << c.type;
    }
}

//==============================================================================
/** An information panel with the extension's texts, and a record of what it opened. */
class InformationsPanelDisplayTest : public PanelDisplayTest
{
protected:
    void SetUp() override
    {
        PanelDisplayTest::SetUp();

        // Returns early when the base skipped, so nothing is hooked up; TearDown makes the same
        // check before undoing anything.
        if (IsSkipped())
            return;

        // Replaces the link opener, recording each address and answering with openSucceeds, so
        // nothing is really opened; TearDown puts the previous handler back.
        previousHandler = tavrel::setOpenLinkHandler ([this] (const juce::URL& url)
        {
            opened.add (url.toString (false));
            return openSucceeds;
        });

        // The manual path points into the temporary folder, where no file exists until a test
        // creates one.
        extension.setProductTexts (temp.getChildFile ("BRELT User Manual.pdf").getFullPathName(), webPageUrl);
        source.setLookAndFeel (&extension);
        showWindow (source, { 200, 200, 600, 500 });

        // Centred on source, which also carries the look-and-feel that holds the product texts.
        panel = new InformationsPanel ({ 0, 0, 460, 360 }, &source, { "tavrelBRELT", "1.1.0" });
        panel->show();
        ASSERT_NE (panel, nullptr);
    }

    void TearDown() override
    {
        if (! IsSkipped())
        {
            // The handler goes back first, then the base TearDown deletes leftover panels, and the
            // look-and-feel is cleared last.
            tavrel::setOpenLinkHandler (std::move (previousHandler));
            PanelDisplayTest::TearDown();
            source.setLookAndFeel (nullptr);
        }
    }

    const juce::String webPageUrl { "https://example.org/brelt" };
    brelt::test::TemporaryFolder temp;
    tavrel::tvlLookAndFeel extension;
    juce::Component source;
    juce::Component::SafePointer<InformationsPanel> panel;
    tavrel::OpenLinkHandler previousHandler;
    juce::StringArray opened;
    bool openSucceeds = true;
};

TEST_F (InformationsPanelDisplayTest, AMissingManualOffersTheWebsite)
{
    // The manual file was never created, so the click goes straight to the dialog without calling
    // the handler.
    click (panel->getManualButton());
    EXPECT_TRUE (opened.isEmpty()) << "a missing file is not handed on";

    auto dialog = waitForDialog (InformationsPanel::manualDialogTitle);
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getMessage().getText(),
               "Could not open user manual.\nPlease download the manual from our website\nhttps://example.org/brelt.");
    EXPECT_EQ (dialog->getType(), 2);

    // "Cancel" leaves the panel open and opens nothing.
    clickButton (dialog, "Cancel");
    EXPECT_EQ (findDialog (InformationsPanel::manualDialogTitle), nullptr);
    ASSERT_NE (panel, nullptr);
    EXPECT_TRUE (panel->isShowing());
    EXPECT_TRUE (opened.isEmpty());

    // "Open website" opens the one address the message named, and the panel closes.
    click (panel->getManualButton());
    dialog = waitForDialog (InformationsPanel::manualDialogTitle);
    clickButton (dialog, "Open website");
    EXPECT_TRUE (pumpMessagesUntil ([this] { return ! opened.isEmpty(); }, 2000)) << "the dialog's answer arrives later";
    EXPECT_EQ (opened, juce::StringArray (webPageUrl));
    EXPECT_TRUE (pumpMessagesUntil ([this] { return panel == nullptr; }, 2000));
}

TEST_F (InformationsPanelDisplayTest, AManualThatOpensClosesThePanel)
{
    // An empty file is enough: the handler is replaced, so only the file's existence matters.
    const auto manual = temp.getChildFile ("BRELT User Manual.pdf");
    ASSERT_TRUE (manual.create());

    // Handed on but refused: the dialog comes up all the same.
    openSucceeds = false;
    click (panel->getManualButton());
    // The manual is handed on as a file URL. The refused open still raises the dialog, and Cancel
    // keeps the panel.
    EXPECT_EQ (opened, juce::StringArray (juce::URL (manual).toString (false)));
    clickButton (waitForDialog (InformationsPanel::manualDialogTitle), "Cancel");
    ASSERT_NE (panel, nullptr);

    openSucceeds = true;
    click (panel->getManualButton());
    // The second click hands the manual on again; since it opens, no dialog appears and the panel
    // closes.
    EXPECT_EQ (opened.size(), 2);
    EXPECT_EQ (findDialog (InformationsPanel::manualDialogTitle), nullptr);
    EXPECT_TRUE (pumpMessagesUntil ([this] { return panel == nullptr; }, 2000));
}

TEST_F (InformationsPanelDisplayTest, TheWebsiteButtonClosesOnlyWhenThePageOpened)
{
    openSucceeds = false;
    // A refused page leaves the panel showing; only a successful open closes it.
    click (panel->getWebsiteButton());
    EXPECT_EQ (opened, juce::StringArray (webPageUrl));
    ASSERT_NE (panel, nullptr);

    openSucceeds = true;
    click (panel->getWebsiteButton());
    EXPECT_TRUE (pumpMessagesUntil ([this] { return panel == nullptr; }, 2000));
}

TEST_F (InformationsPanelDisplayTest, CopiesTheSystemInformationOfThePeerUnderTheMouse)
{
    // No plug-in window under the mouse: nothing to report on.
    click (panel->getSystemInformationButton());
    auto dialog = waitForDialog (InformationsPanel::systemInformationTitle);
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getMessage().getText(), InformationsPanel::systemInformationNotCopied);
    EXPECT_EQ (dialog->getType(), 2);
    clickButton (dialog, "OK");
    ASSERT_NE (panel, nullptr) << "the panel stays open";

    // A peer with a null processor; putting it under the pointer is what turns the result from not
    // copied to copied.
    struct Peer final : tavrel::BasePeer
    {
        juce::AudioProcessor* getAudioProcessor() const override { return nullptr; }
    };

    juce::Component window;
    Peer peer;
    window.addAndMakeVisible (peer);
    peer.setBounds (0, 0, 100, 100);
    showWindow (window, { 900, 700, 100, 100 });
    // The window at (900, 700, 100, 100) holds the peer filling it, so the pointer at (950, 750)
    // is over the peer.
    ASSERT_TRUE (desktop.movePointer ({ 950, 750 }));

    click (panel->getSystemInformationButton());
    dialog = waitForDialog (InformationsPanel::systemInformationTitle);
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getMessage().getText(), InformationsPanel::systemInformationCopied);
    EXPECT_EQ (dialog->getType(), 0);
    // The product name given to the panel in SetUp appears in the copied text.
    EXPECT_TRUE (juce::SystemClipboard::getTextFromClipboard().contains ("ProductName=\"tavrelBRELT\""));
    clickButton (dialog, "OK");
    window.removeFromDesktop();
}

TEST_F (InformationsPanelDisplayTest, TheCloseButtonCloses)
{
    click (panel->getCloseButton());
    EXPECT_TRUE (pumpMessagesUntil ([this] { return panel == nullptr; }, 2000));
}

//==============================================================================
struct SavedFolder : public tavrel::FileValue::Source
{
    // Supplies the saved folder that Escape, Cancel and focus loss return the value and editor to.
    explicit SavedFolder (juce::File f) : folder (std::move (f)) {}
    juce::File getSavedValue() const override { return folder; }
    juce::File folder;
};

/** A window with a path editor and a button after it, the editor showing a saved folder. */
class PathEditorDisplayTest : public PanelDisplayTest
{
protected:
    void SetUp() override
    {
        PanelDisplayTest::SetUp();

        if (IsSkipped())
            return;

        // The saved folder is created, so the path the value falls back to exists.
        ASSERT_TRUE (temp.getChildFile ("Music").createDirectory());
        saved = std::make_unique<SavedFolder> (temp.getChildFile ("Music"));
        value = std::make_unique<tavrel::FileValue> (*saved);

        window.addAndMakeVisible (editor);
        window.addAndMakeVisible (next);
        editor.setBounds (10, 10, 380, 24);
        next.setBounds (10, 50, 100, 24);
        showWindow (window, { 100, 100, 400, 100 });

        // The returned synchroniser is not deleted here; the last test shows it goes when the
        // value goes.
        synchroniser = tavrel::DirectoryPathEditorValueSyncronizer::attach (editor, *value);
        // The editor starts focused, so Return and Escape sent to the window reach it.
        editor.grabKeyboardFocus();
    }

    void TearDown() override
    {
        if (! IsSkipped())
        {
            window.removeFromDesktop();
            PanelDisplayTest::TearDown();
        }
    }

    void typeAndPress (const juce::String& text, int keyCode)
    {
        // Sets the text with notification, as typing would, then sends the key through the
        // window's peer to the focused editor.
        editor.setText (text, true);
        pressKey (window, keyCode);
        pumpMessages (30);
    }

    juce::String path (const char* name) const { return temp.getChildFile (name).getFullPathName(); }

    /** Waits until the synchroniser has had the dialog's answer, which comes after the dialog has
        gone, in a message of its own. */
    bool waitForAnswer()
    {
        return pumpMessagesUntil ([this] { return ! synchroniser->isShowingDialog(); }, 2000);
    }

    brelt::test::TemporaryFolder temp;
    std::unique_ptr<SavedFolder> saved;
    std::unique_ptr<tavrel::FileValue> value;
    juce::Component window;
    juce::TextEditor editor;
    juce::TextButton next { "Next" };
    tavrel::DirectoryPathEditorValueSyncronizer* synchroniser = nullptr;
};

TEST_F (PathEditorDisplayTest, ReturnEscapeAndFocusLossWithCaseSensitivePaths)
{
    ASSERT_TRUE (editor.hasKeyboardFocus (false));
    ASSERT_TRUE (temp.getChildFile ("music").createDirectory());

    // Return with a folder whose name differs only in case: another folder on this file system.
    typeAndPress (path ("music"), juce::KeyPress::returnKey);
    // On a case-sensitive file system music and Music are two folders and the typed one is taken;
    // otherwise both name one folder and the value keeps the saved spelling.
    EXPECT_EQ (value->getValue().getFullPathName(), juce::File::areFileNamesCaseSensitive() ? path ("music") : path ("Music"));

    // Escape goes back to the saved folder.
    typeAndPress (path ("elsewhere/typed"), juce::KeyPress::escapeKey);
    EXPECT_EQ (value->getValue(), temp.getChildFile ("Music"));
    EXPECT_EQ (editor.getText(), path ("Music"));

    // Typing, then clicking elsewhere, discards the text.
    editor.setText (path ("Typed"), true);
    next.grabKeyboardFocus();
    // The reset may happen after the focus change returns, so it is waited for; on failure the
    // message shows what the editor held.
    EXPECT_TRUE (pumpMessagesUntil ([this] { return editor.getText() == path ("Music"); }, 2000)) << editor.getText();
}

TEST_F (PathEditorDisplayTest, AnInvalidPathAsksAndCancelRestoresTheStoredPath)
{
    value->setValue (temp.getChildFile ("Music"));
    // The question mark makes the path invalid here, so Return raises the Set Path dialog instead
    // of storing it.
    typeAndPress (path ("what?"), juce::KeyPress::returnKey);

    auto dialog = waitForDialog ("Set Path");
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getMessage().getText(), "Invalid path. Please enter a valid path");
    EXPECT_EQ (dialog->getType(), 2);
    EXPECT_TRUE (synchroniser->isShowingDialog());
    EXPECT_EQ (editor.getText(), path ("what?")) << "the focus the dialog took does not reset the text";

    clickButton (dialog, "Cancel");
    EXPECT_TRUE (waitForAnswer());
    EXPECT_EQ (editor.getText(), path ("Music"));
    EXPECT_EQ (value->getValue(), temp.getChildFile ("Music"));
    EXPECT_TRUE (pumpMessagesUntil ([this] { return next.hasKeyboardFocus (false); }, 2000)) << "the focus moves on";
}

TEST_F (PathEditorDisplayTest, AnInvalidPathAndOkLetsTheUserCorrectIt)
{
    typeAndPress (path ("what?"), juce::KeyPress::returnKey);
    clickButton (waitForDialog ("Set Path"), "OK");
    EXPECT_TRUE (waitForAnswer());
    // OK keeps the bad text, puts the caret at its end and gives the editor focus again, while the
    // value stays at the saved folder.
    EXPECT_EQ (editor.getText(), path ("what?"));
    EXPECT_EQ (editor.getCaretPosition(), editor.getTotalNumChars());
    EXPECT_TRUE (pumpMessagesUntil ([this] { return editor.hasKeyboardFocus (false); }, 2000));
    EXPECT_EQ (value->getValue(), temp.getChildFile ("Music"));
}

TEST_F (PathEditorDisplayTest, AskingForAValidPathWaitsForTheAnswer)
{
    value->setValue (temp.getChildFile ("Elsewhere"));

    // askForValidPath runs the dialog modally, so the answer is posted beforehand. Answer 1 keeps
    // the stored Elsewhere path, though that folder was never created.
    juce::MessageManager::callAsync ([this]
    {
        if (auto* dialog = findDialog ("Set Path"))
            dialog->closeWithResult (1);
    });
    EXPECT_TRUE (synchroniser->askForValidPath());
    EXPECT_EQ (value->getValue(), temp.getChildFile ("Elsewhere"));

    juce::MessageManager::callAsync ([this]
    {
        if (auto* dialog = findDialog ("Set Path"))
            dialog->closeWithResult (0);
    });
    // Answer 0 makes it return false and resets both the value and the editor to the saved folder.
    EXPECT_FALSE (synchroniser->askForValidPath());
    EXPECT_EQ (value->getValue(), temp.getChildFile ("Music"));
    EXPECT_EQ (editor.getText(), path ("Music"));
}

TEST_F (PathEditorDisplayTest, TheValueMayGoWhileTheDialogIsUp)
{
    typeAndPress (path ("what?"), juce::KeyPress::returnKey);
    auto dialog = waitForDialog ("Set Path");
    ASSERT_NE (dialog, nullptr);

    // The synchroniser goes with the value; the late answer finds nobody to act for.
    value.reset();
    // Cancel still closes the dialog, and with the synchroniser gone the editor keeps the bad
    // text.
    clickButton (dialog, "Cancel");
    EXPECT_EQ (findDialog ("Set Path"), nullptr);
    EXPECT_EQ (editor.getText(), path ("what?"));
}
} // namespace
