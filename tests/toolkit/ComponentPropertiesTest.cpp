/*
 * Tests tavrel::findFirstDefinedColour, which goes through a list of colour IDs and for each one
 * asks the component and then its look-and-feel, returning the fallback when none of them defines
 * any ID, as well as the button property keys copied into TwoStateButtonKeys.
 */
#include <gtest/gtest.h>

#include "ui_toolkit/ComponentProperties.h"

namespace
{
constexpr int firstId = 0x200101;
constexpr int secondId = 0x200001;
// Set on no object in any case, so it always falls through to the next ID.
constexpr int unusedId = 0x2001ff;

const juce::Colour componentColour (0xff112233);
const juce::Colour lookAndFeelColour (0xff445566);
const juce::Colour parentColour (0xff778899);
const juce::Colour fallback (0xffabcdef);

TEST (FindFirstDefinedColour, TriesEachIdOnTheComponentThenOnItsLookAndFeel)
{
    struct Case
    {
        const char* what;
        std::vector<int> onComponent, onLookAndFeel, onParent;
        juce::Array<int> ids;
        juce::Colour expected;
    };

    const Case cases[] = {
        { "component wins over look-and-feel for the same id", { firstId }, { firstId }, {}, { firstId }, componentColour },
        { "component's first id wins over its later id", { firstId, secondId }, {}, {}, { firstId, secondId }, componentColour },
        { "look-and-feel's first id wins over component's second", { secondId }, { firstId }, {}, { firstId, secondId }, lookAndFeelColour },
        { "later id when the first is nowhere", { secondId }, {}, {}, { unusedId, secondId }, componentColour },
        { "later id from the look-and-feel", {}, { secondId }, {}, { unusedId, secondId }, lookAndFeelColour },
        { "parents are not consulted", {}, {}, { firstId }, { firstId }, fallback },
        { "nothing defined", {}, {}, {}, { firstId, secondId }, fallback },
        { "empty list", { firstId }, { firstId }, {}, {}, fallback },
    };

    for (const auto& c : cases)
    {
        // Fresh objects for each case, so colours set in one case never reach the next.
        juce::LookAndFeel_V4 lookAndFeel;
        juce::Component parent, component;
        parent.addChildComponent (component);
        // The look-and-feel is set on the parent only; the component finds it through its parent.
        parent.setLookAndFeel (&lookAndFeel);

        for (auto id : c.onComponent)   component.setColour (id, componentColour);
        for (auto id : c.onLookAndFeel) lookAndFeel.setColour (id, lookAndFeelColour);
        for (auto id : c.onParent)      parent.setColour (id, parentColour);

        // The parent's own colours are never asked for, as the parents case shows.
        EXPECT_EQ (tavrel::findFirstDefinedColour (&component, c.ids, fallback), c.expected) << c.what;

        // Detaches the look-and-feel before the loop scope ends, so the parent no longer refers to
        // it when the objects are destroyed.
        parent.setLookAndFeel (nullptr);
    }
}

TEST (FindFirstDefinedColour, GivesTheFallbackForAComponentThatIsGone)
{
    auto component = std::make_unique<juce::Component>();
    component->setColour (firstId, componentColour);
    juce::Component::SafePointer<juce::Component> pointer (component.get());
    // Deleting the component makes the SafePointer null, so the function is handed a null
    // component.
    component.reset();

    EXPECT_EQ (tavrel::findFirstDefinedColour (pointer, { firstId }, fallback), fallback);
}

TEST (ComponentPropertyKeys, CopiesForTheButtonDrawingEqualTheirSources)
{
    EXPECT_EQ (tavrel::TwoStateButtonKeys::onText, tvl::OnTextId);
    EXPECT_EQ (tavrel::TwoStateButtonKeys::offText, tvl::OffTextId);

    juce::TextButton button;
    button.getProperties().set (tvl::OnTextId, "On");
    EXPECT_EQ (button.getProperties()[tavrel::TwoStateButtonKeys::onText].toString(), "On");
    // A key that was never set reads as an empty string.
    EXPECT_EQ (button.getProperties()[tavrel::TwoStateButtonKeys::offText].toString(), "");
}
} // namespace
