/*
 * Tests the adapter that makes a DrawableButton draw through look-and-feel methods selected by a
 * DrawMethod, and the popup height rule of EditableComboBox. ButtonDrawableAdapter keeps a
 * reference to its button and reports the button's local size as its bounds.
 * setButtonDrawableAdapter installs adapters as the button's images and clears its background
 * colours, so a snapshot shows only what the adapter draws. The rendering checks compare ink
 * bounds and single pixels, first under the default look and feel, where fallback colours apply,
 * and then under ComboBoxLookAndFeel.
 */
#include <gtest/gtest.h>

#include "tests/harness/UiTestSupport.h"
#include "ui_toolkit/ButtonDrawableAdapter.h"
#include "ui_toolkit/EditableComboBox.h"
#include "ui_toolkit/drawing/ComboBoxLookAndFeel.h"

namespace
{
using tavrel::ButtonDrawableAdapter;
using Method = tavrel::ButtonDrawableAdapter::DrawMethod;
using tavrel::test::pixelIs;

// The bounds fall back to a 1 by 1 rect whenever the button has zero width or height, as the 30 by
// 0 step shows. Once both sides are nonzero, the bounds follow the button's size. The outline path
// is expected to be empty.
TEST (ButtonDrawableAdapter, BoundsFollowTheButtonAndCopiesKeepButtonAndMethod)
{
    juce::TextButton button;
    ButtonDrawableAdapter adapter (button, Method::deleteButton);

    EXPECT_EQ (adapter.getDrawableBounds(), juce::Rectangle<float> (0.0f, 0.0f, 1.0f, 1.0f)) << "no area yet";
    button.setSize (30, 0);
    EXPECT_EQ (adapter.getDrawableBounds(), juce::Rectangle<float> (0.0f, 0.0f, 1.0f, 1.0f));
    button.setSize (30, 20);
    EXPECT_EQ (adapter.getDrawableBounds(), juce::Rectangle<float> (0.0f, 0.0f, 30.0f, 20.0f));
    EXPECT_TRUE (adapter.getOutlineAsPath().isEmpty());

    // The copy must point at the same button, not a duplicate, so it draws from that button's
    // state.
    const auto copy = adapter.createCopy();
    auto* copiedAdapter = dynamic_cast<ButtonDrawableAdapter*> (copy.get());
    ASSERT_NE (copiedAdapter, nullptr);
    EXPECT_EQ (&copiedAdapter->getButton(), &button);
    EXPECT_EQ (copiedAdapter->getDrawMethod(), Method::deleteButton);
}

TEST (ButtonDrawableAdapter, SetsTheButtonsImagesAndClearsItsBackground)
{
    juce::DrawableButton button ("b", juce::DrawableButton::ImageStretched);
    button.setColour (juce::DrawableButton::backgroundColourId, juce::Colours::red);
    tavrel::setButtonDrawableAdapter (button, Method::addButton);

    // Normal, disabled and disabled-on all draw through an adapter, at full opacity.
    for (auto [enabled, on] : { std::pair (true, false), std::pair (false, false), std::pair (false, true) })
    {
        SCOPED_TRACE (juce::String (enabled ? "enabled" : "disabled") + (on ? " on" : ""));
        button.setEnabled (enabled);
        button.setToggleState (on, juce::dontSendNotification);
        // Which image the button shows depends on the state just set, so each pass reaches the
        // slot for that state.
        auto* adapter = dynamic_cast<ButtonDrawableAdapter*> (button.getCurrentImage());
        ASSERT_NE (adapter, nullptr);
        EXPECT_EQ (&adapter->getButton(), &button);
        EXPECT_EQ (adapter->getDrawMethod(), Method::addButton);
        EXPECT_FLOAT_EQ (adapter->getAlpha(), 1.0f);
    }

    // Both background colours are expected to be transparent black even though red was set first,
    // so only the adapter's drawing shows.
    EXPECT_EQ (button.findColour (juce::DrawableButton::backgroundColourId), juce::Colours::transparentBlack);
    EXPECT_EQ (button.findColour (juce::DrawableButton::backgroundOnColourId), juce::Colours::transparentBlack);
}

// Under the default look and feel, which lacks the combo-box drawing methods, each method falls
// back to a flat colour over the whole 20 by 16 button. It is probed at the centre and at the
// bottom-right pixel. Add and delete share one colour when off and use their own colour when on;
// itemDelete uses the same colour in both states.
TEST (ButtonDrawableAdapter, DefaultColoursUnderALookAndFeelWithoutTheMethods)
{
    struct Case { Method method; bool on; juce::uint32 colour; };
    const Case cases[] = {
        { Method::addButton, false, 0xff808080 },
        { Method::addButton, true, 0xff0000ff },
        { Method::deleteButton, false, 0xff808080 },
        { Method::deleteButton, true, 0xffff0000 },
        { Method::itemDeleteButton, false, 0xffff0000 },
        { Method::itemDeleteButton, true, 0xffff0000 },
    };

    for (const auto& c : cases)
    {
        // The trace number is twice the method's enum value plus one when on. Each row therefore
        // reports a distinct number as long as the enum values are distinct.
        SCOPED_TRACE ((int) c.method * 2 + (c.on ? 1 : 0));
        juce::DrawableButton button ("b", juce::DrawableButton::ImageStretched);
        tavrel::setButtonDrawableAdapter (button, c.method);
        button.setBounds (0, 0, 20, 16);
        button.setToggleState (c.on, juce::dontSendNotification);

        const auto image = tavrel::test::snapshot (button);
        EXPECT_EQ (tavrel::test::inkBounds (image), juce::Rectangle<int> (0, 0, 20, 16));
        EXPECT_TRUE (pixelIs (image, 10, 8, juce::Colour (c.colour)));
        EXPECT_TRUE (pixelIs (image, 19, 15, juce::Colour (c.colour)));
    }
}

TEST (ButtonDrawableAdapter, FollowsTheButtonsSizeAndState)
{
    // Sized after the images are set, then resized: the drawing covers the button each time.
    juce::DrawableButton button ("b", juce::DrawableButton::ImageStretched);
    tavrel::setButtonDrawableAdapter (button, Method::addButton);

    for (auto size : { juce::Point<int> (20, 16), juce::Point<int> (40, 30), juce::Point<int> (12, 12) })
    {
        button.setSize (size.x, size.y);
        EXPECT_EQ (tavrel::test::inkBounds (tavrel::test::snapshot (button)), button.getLocalBounds());
        // The image bounds matching the local bounds after each resize show the image is laid out
        // again on every size change, not only when the images were set.
        EXPECT_EQ (button.getCurrentImage()->getBounds(), button.getLocalBounds());
    }

    // After the loop the button is 12 by 12, so (6, 6) is its centre. Toggling on switches to the
    // same on colour as the addButton row of the default-colour table.
    EXPECT_TRUE (pixelIs (tavrel::test::snapshot (button), 6, 6, juce::Colour (0xff808080)));
    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_TRUE (pixelIs (tavrel::test::snapshot (button), 6, 6, juce::Colour (0xff0000ff)));

    // A fitted image sits inside the button's edge indent.
    juce::DrawableButton fitted ("f", juce::DrawableButton::ImageFitted);
    tavrel::setButtonDrawableAdapter (fitted, Method::itemDeleteButton);
    fitted.setSize (40, 40);
    // The 40 by 40 button gives ink from 3 to 37 on each axis, which is an indent of 3 pixels per
    // side.
    EXPECT_EQ (tavrel::test::inkBounds (tavrel::test::snapshot (fitted)), juce::Rectangle<int> (3, 3, 34, 34));
}

TEST (ButtonDrawableAdapter, DrawsThroughTheLookAndFeelsMethods)
{
    tavrel::ComboBoxLookAndFeel lookAndFeel;
    juce::DrawableButton button ("add", juce::DrawableButton::ImageStretched);
    button.setLookAndFeel (&lookAndFeel);
    tavrel::setButtonDrawableAdapter (button, Method::addButton);
    button.setBounds (0, 0, 20, 20);

    // No menu open: the add button's box (3, 0, 16, 18) in the style's fill, with the plus.
    auto image = tavrel::test::snapshot (button);
    EXPECT_EQ (tavrel::test::inkBounds (image), juce::Rectangle<int> (3, 0, 16, 18));
    EXPECT_TRUE (pixelIs (image, 4, 1, juce::Colour (0xff333333)));
    // (4, 1) is inside the box fill, and (10, 3) is expected to fall on the plus sign.
    EXPECT_TRUE (pixelIs (image, 10, 3, juce::Colour (0xff000000)));

    button.setToggleState (true, juce::dontSendNotification);
    image = tavrel::test::snapshot (button);
    // With the toggle on, the box fill is expected to take the look and feel's active add-button
    // colour.
    EXPECT_TRUE (pixelIs (image, 4, 1, lookAndFeel.findColour (tavrel::ComboBoxLookAndFeel::addButtonActiveColourId)));

    // Detaches the look and feel before the locals are destroyed, so the button is left holding no
    // pointer to it.
    button.setLookAndFeel (nullptr);
}

// The arguments are the setting, box height, item count, row height and button-row height. A
// negative setting sizes the popup to its content: 5 * 22 + 21 + 5 gives 136, and with no items
// the result is 21 + 5, which is 26. A non-negative setting is the total height minus the box,
// clamped at zero: 200 - 24 gives 176, while 10 - 24 and 0 - 24 both give 0.
TEST (EditableComboBox, PopupHeightFromItemsOrFromTheSetting)
{
    struct Case { int setting, boxHeight, items, rowHeight, buttonHeight, expected; };
    const Case cases[] = {
        { -1, 24, 5, 22, 21, 5 * 22 + 21 + 5 },  // sized to the items and the button row
        { -1, 24, 0, 22, 21, 26 },
        { 200, 24, 5, 22, 21, 176 },             // the whole, less the box itself
        { 10, 24, 5, 22, 21, 0 },                // never negative
        { 0, 24, 5, 22, 21, 0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (tavrel::EditableComboBox::computePopupHeight (c.setting, c.boxHeight, c.items, c.rowHeight, c.buttonHeight),
                   c.expected) << c.setting << " " << c.items;
}

} // namespace
