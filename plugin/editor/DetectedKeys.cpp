#include "plugin/editor/DetectedKeys.h"

#include <cstdlib>

#include "plugin/editor/TooltipTexts.h"

namespace
{
constexpr int keyButtonRadioGroup = 1;
constexpr int columnInset = 60;

/** One key button's item in the column: its share of the height, its width as a share of the
    component's smaller side, and its top margin (the bottom margin is the negative of it), which
    pulls the smaller buttons towards the selected one. */
struct ColumnItem
{
    float grow;
    float widthFactor;
    float topMargin;
};

constexpr ColumnItem largeItem { 0.37f, 0.53f, 0.0f };

// Per selected index, the items of buttons 0, 1 and 2.
constexpr ColumnItem columnItems[DetectedKeys::numKeys][DetectedKeys::numKeys] = {
    { { 0.37f, 0.53f, 10.0f },  { 0.32f, 0.435f, 10.0f },  { 0.23f, 0.325f, 12.0f } },
    { { 0.22f, 0.325f, 3.0f },  largeItem,                 { 0.22f, 0.325f, -3.0f } },
    { { 0.23f, 0.325f, -12.0f }, { 0.32f, 0.435f, -10.0f }, { 0.37f, 0.53f, -10.0f } },
};

// The selected button's shadow and drop need more room than the others'.
constexpr int selectedGrowth = 12;
constexpr int selectedDrop = 2;
constexpr int otherGrowth = 6;

constexpr float cornerSizeByDistance[] = { 16.0f, 12.0f, 8.0f };
} // namespace

std::array<juce::Rectangle<int>, DetectedKeys::numKeys> DetectedKeys::getKeyButtonBounds (int width, int height,
                                                                                        int selectedIndex)
{
    std::array<juce::Rectangle<int>, numKeys> bounds;

    if (! isKeyIndex (selectedIndex))
        return bounds;

    const auto smallerSide = (float) juce::jmin (width, height);

    juce::FlexBox column;
    column.flexDirection = juce::FlexBox::Direction::column;

    for (const auto& item : columnItems[selectedIndex])
        column.items.add (juce::FlexItem()
                              .withFlex (item.grow)
                              .withWidth (item.widthFactor * smallerSide)
                              .withMargin ({ item.topMargin, 0.0f, -item.topMargin, 0.0f })
                              .withAlignSelf (juce::FlexItem::AlignSelf::center));

    // Not Rectangle::reduced, which would pin the column to the inset in a component smaller
    // than twice the inset instead of keeping it centred.
    column.performLayout (juce::Rectangle<float> ((float) columnInset, (float) columnInset,
                                                  (float) (width - 2 * columnInset),
                                                  (float) (height - 2 * columnInset)));

    for (int i = 0; i < numKeys; ++i)
    {
        // Cut to whole pixels as the layout does for components.
        const auto& laidOut = column.items.getReference (i).currentBounds;
        const auto base = juce::Rectangle<int>::leftTopRightBottom ((int) laidOut.getX(), (int) laidOut.getY(),
                                                                    (int) laidOut.getRight(), (int) laidOut.getBottom());
        const auto isSelected = i == selectedIndex;
        bounds[(size_t) i] = base.expanded (isSelected ? selectedGrowth : otherGrowth)
                                 .translated (0, isSelected ? selectedDrop : 0);
    }

    return bounds;
}

std::array<float, DetectedKeys::numKeys> DetectedKeys::getCornerSizes (int selectedIndex)
{
    std::array<float, numKeys> sizes {};

    if (isKeyIndex (selectedIndex))
        for (int i = 0; i < numKeys; ++i)
            sizes[(size_t) i] = cornerSizeByDistance[std::abs (i - selectedIndex)];

    return sizes;
}

juce::String DetectedKeys::getKeyText (const tavrel::MusicTheory::Key& key, int spelling)
{
    if (key.getTonic() == tavrel::MusicTheory::PitchClass::none)
        return "---";

    return juce::String (tavrel::MusicTheory::respellKey (key, spelling).getName());
}

//==============================================================================
DetectedKeys::DetectedKeys()
{
    circle.onSegmentClicked = [this] (int index) { setSelectedIndex (index); };
    addAndMakeVisible (circle);

    for (int i = 0; i < numKeys; ++i)
    {
        auto& button = keyButtons[(size_t) i];
        button.setRadioGroupId (keyButtonRadioGroup);
        button.setClickingTogglesState (true);
        button.setTooltip (TooltipTexts::detectedKeys);

        // Turning one button on turns the others off, which calls their actions too.
        button.onClick = [this, i]
        {
            if (keyButtons[(size_t) i].getToggleState())
            {
                updateProbabilityCircle();
                arrangeButtons (i);
            }
        };

        addAndMakeVisible (button);
    }

    updateKeyNames();
    keyButtons[0].setToggleState (true, juce::sendNotification);
}

DetectedKeys::~DetectedKeys() = default;

void DetectedKeys::setKeys (const KeyList& newKeys)
{
    keys = newKeys;
    updateKeyNames();
    updateProbabilityCircle();

    if (isKeyIndex (selectedIndex))
    {
        const auto index = selectedIndex;
        const auto key = keys[(size_t) index].key;
        listeners.call ([&key, index] (Listener& l) { l.keySelected (key, index); });
    }
}

void DetectedKeys::setSelectedIndex (int index)
{
    selectedIndex = index;
    arrangeButtons (index);

    if (isKeyIndex (index))
        keyButtons[(size_t) index].setToggleState (true, juce::dontSendNotification);

    updateProbabilityCircle();
    repaint();
}

void DetectedKeys::setSpelling (int newSpelling)
{
    spelling = newSpelling;
    updateKeyNames();
}

void DetectedKeys::addListener (Listener* listener)
{
    listeners.add (listener);
}

void DetectedKeys::removeListener (Listener* listener)
{
    listeners.remove (listener);
}

void DetectedKeys::arrangeButtons (int index)
{
    selectedIndex = index;

    if (isKeyIndex (index))
    {
        // A copy: a listener may hand the page a new result, which replaces the keys.
        const auto key = keys[(size_t) index].key;
        listeners.call ([&key, index] (Listener& l) { l.keySelected (key, index); });

        const auto cornerSizes = getCornerSizes (index);

        for (int i = 0; i < numKeys; ++i)
            keyButtons[(size_t) i].setCornerSize (cornerSizes[(size_t) i]);

        // The selected button in front, each other one behind its neighbour towards it.
        for (int i = index - 1; i >= 0; --i)
            keyButtons[(size_t) i].toBehind (&keyButtons[(size_t) i + 1]);

        for (int i = index + 1; i < numKeys; ++i)
            keyButtons[(size_t) i].toBehind (&keyButtons[(size_t) i - 1]);
    }

    circle.setSelectedSegment (index);
    repaint();
    resized();
}

void DetectedKeys::updateKeyNames()
{
    for (int i = 0; i < numKeys; ++i)
        keyButtons[(size_t) i].setButtonText (getKeyText (keys[(size_t) i].key, spelling));
}

void DetectedKeys::updateProbabilityCircle()
{
    circle.setValues ({ keys[0].score, keys[1].score, keys[2].score });
}

void DetectedKeys::resized()
{
    if (isKeyIndex (selectedIndex))
    {
        const auto bounds = getKeyButtonBounds (getWidth(), getHeight(), selectedIndex);

        for (int i = 0; i < numKeys; ++i)
            keyButtons[(size_t) i].setBounds (bounds[(size_t) i]);
    }

    circle.setBounds (getLocalBounds());
}
