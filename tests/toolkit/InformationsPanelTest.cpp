// The information panel without a window: its button slots and its drawing.

#include <gtest/gtest.h>

#include "tests/harness/UiTestSupport.h"
#include "ui_toolkit/InformationsPanel.h"

namespace
{
using tavrel::InformationsPanel;
using tavrel::test::countPixelsNear;
using tavrel::test::snapshot;

TEST (InformationsPanelGeometry, ButtonSlotsTable)
{
    struct Case { int w, h; std::array<int, 4> y; };
    const Case cases[] = {
        // A band of 250 in slots of 62, 62, 62 and 64.
        { 460, 460, { 130, 192, 254, 317 } },
        // No band: every button centred on its top, 21 / 2 toward zero above it.
        { 460, 210, { 100, 100, 100, 100 } },
        { 460, 100, { 100, 100, 100, 100 } },
        // A band of 3: quarters of 0, the last slot takes all 3.
        { 460, 213, { 100, 100, 100, 101 } },
    };

    for (const auto& c : cases)
    {
        const auto bounds = InformationsPanel::computeButtonBounds (c.w, c.h);

        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ (bounds[i], juce::Rectangle<int> (30, c.y[i], c.w - 60, 21)) << "height " << c.h << " button " << i;
    }

    EXPECT_EQ (InformationsPanel::computeButtonBounds (40, 460)[0].getWidth(), 0);
}

TEST (InformationsPanel, LaysOutItsButtonsAndLetsClicksThroughItsBackground)
{
    InformationsPanel panel ({ 0, 0, 460, 460 }, nullptr, { "tavrelBRELT", "1.1.0" });
    panel.resized();

    EXPECT_EQ (panel.getManualButton().getBounds(), juce::Rectangle<int> (30, 130, 400, 21));
    EXPECT_EQ (panel.getWebsiteButton().getBounds(), juce::Rectangle<int> (30, 192, 400, 21));
    EXPECT_EQ (panel.getSystemInformationButton().getBounds(), juce::Rectangle<int> (30, 254, 400, 21));
    EXPECT_EQ (panel.getCloseButton().getBounds(), juce::Rectangle<int> (30, 317, 400, 21));
    EXPECT_EQ (panel.getBackground().getBounds(), panel.getLocalBounds());
    EXPECT_EQ (panel.getCloseButton().findColour (juce::TextButton::textColourOffId), juce::Colour (0xfff1f1f1))
        << "light text on the dark panel";

    // A press beside the buttons reaches the panel itself, which can then be dragged.
    panel.setVisible (true);
    EXPECT_EQ (panel.getComponentAt (10, 10), &panel);
    EXPECT_EQ (panel.getComponentAt (100, 140), &panel.getManualButton());
}

TEST (InformationsPanel, DrawsThroughTheExtensionOnly)
{
    tavrel::test::ScopedRobotoDefault roboto;
    tavrel::tvlLookAndFeel extension;
    juce::Image picture (juce::Image::ARGB, 100, 60, true);
    picture.clear (picture.getBounds(), juce::Colours::lime);
    extension.getInformationsPanelImages() = tavrel::ImageSequence ({ picture }, { 0, 0, 100, 60 });

    juce::Component source;
    source.setLookAndFeel (&extension);

    {
        InformationsPanel plain ({ 0, 0, 460, 360 }, nullptr, {});
        InformationsPanel drawn ({ 0, 0, 460, 360 }, &source, {});
        plain.resized();
        drawn.resized();

        EXPECT_EQ (countPixelsNear (snapshot (plain), juce::Colours::lime, 8), 0);
        // The picture at half size at the top right of the content area.
        EXPECT_TRUE (tavrel::test::pixelIs (snapshot (drawn), 400, 30, juce::Colours::lime, 8));
    }

    source.setLookAndFeel (nullptr);
}
} // namespace
