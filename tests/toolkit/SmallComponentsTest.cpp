/*
 * Tests four small toolkit components on their own: a text button that steps through its texts on
 * each click and tells its listeners, a toggle button drawn by a supplied function, a label whose
 * text editor has no context menu, and ColoredBox's choice of fill colour. Drawing is checked by
 * rendering with the harness's snapshot and reading pixels or ink bounds. Clicks go through
 * triggerClick followed by a short run of the message loop, which delivers them.
 */
#include <gtest/gtest.h>

#include "tests/harness/UiTestSupport.h"
#include "ui_toolkit/ColoredBox.h"
#include "ui_toolkit/CyclingTextButton.h"
#include "ui_toolkit/LabelWithoutTextEditorPopup.h"
#include "ui_toolkit/PaintedToggleButton.h"

namespace
{
using tavrel::test::snapshot;

// Each change appends the listener's name, the new index and the button text, so the log shows
// which listener heard what, and in what order.
class IndexLog : public tavrel::CyclingTextButton::Listener
{
public:
    explicit IndexLog (std::vector<std::string>& l, std::string n) : log (l), name (std::move (n)) {}
    void cyclingTextButtonChanged (tavrel::CyclingTextButton& b) override
    {
        log.push_back (name + " " + std::to_string (b.getIndex()) + " " + b.getButtonText().toStdString());
    }

    std::vector<std::string>& log;
    std::string name;
};

TEST (CyclingTextButton, StepsThroughItsTextsAndWraps)
{
    std::vector<std::string> log;
    tavrel::CyclingTextButton button ({ "A", "B", "C" });
    IndexLog first (log, "1"), second (log, "2");
    button.addListener (&first);
    button.addListener (&second);
    // A null listener must not disturb notification of the two real ones, as the expected log
    // shows.
    button.addListener (static_cast<tavrel::CyclingTextButton::Listener*> (nullptr));

    EXPECT_EQ (button.getButtonText(), "A");

    // setIndex(2) already notifies; the click then wraps from the last text back to 0, and the
    // later-added listener hears each change first.
    button.setIndex (2);
    button.triggerClick();
    // triggerClick posts its click, so the loop runs for 20 ms to deliver it.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    EXPECT_EQ (log, (std::vector<std::string> { "2 2 C", "1 2 C", "2 0 A", "1 0 A" }));

    log.clear();
    // Setting the current index 0 again, or one outside 0 to 2, sends nothing.
    button.setIndex (0);
    button.setIndex (3);
    button.setIndex (-1);
    EXPECT_TRUE (log.empty());
}

TEST (CyclingTextButton, OneOrNoTextsNeverChange)
{
    std::vector<std::string> log;
    IndexLog listener (log, "x");

    tavrel::CyclingTextButton single ({ "Only" });
    single.addListener (&listener);
    single.next();
    EXPECT_EQ (single.getIndex(), 0);

    tavrel::CyclingTextButton none;
    none.addListener (&listener);
    none.next();
    EXPECT_EQ (none.getIndex(), 0);
    EXPECT_EQ (none.getButtonText(), "");

    EXPECT_TRUE (log.empty());
}

TEST (CyclingTextButton, BestWidthFitsTheWidestText)
{
    tavrel::test::ScopedRobotoDefault roboto;

    tavrel::CyclingTextButton none;
    // With no texts the best width is just the 16 added to the widest text.
    EXPECT_EQ (none.getBestWidth(), 16);

    tavrel::CyclingTextButton button ({ "i", "Widest text", "mid" }, 40);
    button.setSize (100, 24);
    const auto font = button.getLookAndFeel().getTextButtonFont (button, 24);

    // The widest text's width, truncated to int, plus 16; the 40 from the constructor is kept
    // apart as the fixed width.
    EXPECT_EQ (button.getBestWidth(), (int) font.getStringWidthFloat ("Widest text") + 16);
    EXPECT_GT (button.getBestWidth(), (int) font.getStringWidthFloat ("mid") + 16);
    EXPECT_EQ (button.getFixedWidth(), 40);
}

void paintHalf (juce::Graphics& g, juce::Button& button, juce::Component& target, bool down)
{
    // Toggle state wins over the down state; only the left half is filled, so ink bounds show the
    // function's own drawing.
    g.setColour (button.getToggleState() ? juce::Colours::blue : (down ? juce::Colours::red : juce::Colours::white));
    g.fillRect (0, 0, target.getWidth() / 2, target.getHeight());
}

TEST (PaintedToggleButton, IsDrawnByItsFunctionAndTogglesOnClick)
{
    tavrel::Components::ToggleButton button (paintHalf);
    button.setSize (20, 10);

    // For a 20 x 10 button the left half is 10 x 10 at the origin.
    EXPECT_EQ (tavrel::test::inkBounds (snapshot (button)), juce::Rectangle<int> (0, 0, 10, 10));
    EXPECT_EQ (snapshot (button).getPixelAt (2, 2), juce::Colours::white);

    button.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_TRUE (button.getToggleState());
    EXPECT_EQ (snapshot (button).getPixelAt (2, 2), juce::Colours::blue);

    button.setPaintFunction (nullptr);
    EXPECT_TRUE (tavrel::test::inkBounds (snapshot (button)).isEmpty()) << "no function, nothing drawn";
}

// Both structs make the protected createEditorComponent public, one on this label and one on
// JUCE's, so the two editors can be compared.
struct ExposedLabel : tavrel::LabelWithoutTextEditorPopup
{
    using tavrel::LabelWithoutTextEditorPopup::LabelWithoutTextEditorPopup;
    using tavrel::LabelWithoutTextEditorPopup::createEditorComponent;
};

struct ExposedPlainLabel : juce::Label
{
    using juce::Label::Label;
    using juce::Label::createEditorComponent;
};

TEST (LabelWithoutTextEditorPopup, ItsEditorHasNoContextMenu)
{
    ExposedLabel label ("value", "12");
    // unique_ptr frees the editor at the end of the test.
    const std::unique_ptr<juce::TextEditor> editor (label.createEditorComponent());
    ASSERT_NE (editor, nullptr);
    EXPECT_FALSE (editor->isPopupMenuEnabled());

    ExposedPlainLabel plain ("plain", "12");
    const std::unique_ptr<juce::TextEditor> plainEditor (plain.createEditorComponent());
    EXPECT_TRUE (plainEditor->isPopupMenuEnabled()) << "JUCE's own label keeps its menu";
}

TEST (ColoredBox, FillsWithItsOwnColourElseTheLookAndFeelsButNeverTheParents)
{
    juce::LookAndFeel_V4 lookAndFeel;
    juce::Component parent;
    parent.setLookAndFeel (&lookAndFeel);
    parent.setSize (10, 10);

    tavrel::ColoredBox box (juce::Colour (0xff102030));
    box.setBounds (0, 0, 10, 10);
    parent.addAndMakeVisible (box);

    EXPECT_EQ (snapshot (box).getPixelAt (5, 5), juce::Colour (0xff102030));

    box.removeColour (tavrel::ColoredBox::backgroundColourId);
    // With its own colour removed, the box finds none on itself or via the look and feel; the
    // parent's colour is not used, so nothing is drawn.
    parent.setColour (tavrel::ColoredBox::backgroundColourId, juce::Colour (0xff405060));
    EXPECT_TRUE (tavrel::test::inkBounds (snapshot (box)).isEmpty()) << "no colour anywhere but in the parent";

    // The box has no look and feel of its own and draws with the one it inherits from the parent,
    // which now carries the id.
    lookAndFeel.setColour (tavrel::ColoredBox::backgroundColourId, juce::Colour (0xff708090));
    EXPECT_EQ (snapshot (box).getPixelAt (5, 5), juce::Colour (0xff708090));

    parent.setLookAndFeel (nullptr);
}
} // namespace
