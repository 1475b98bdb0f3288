#include "plugin/editor/InfoPage.h"

#include "plugin/editor/PagePanel.h"
#include "plugin/editor/Palette.h"
#include "plugin/processor/PluginProcessor.h"

namespace
{
const juce::Colour logoBubbles (Palette::InfoPage::logoBubbles);
const juce::Colour logoLettering (Palette::steelBlue);

// Top down: a gap, the logo, a gap, the version text; the content takes the rest.
constexpr int topGap = 25;
constexpr int logoWidth = 215, logoHeight = 75;
constexpr int logoGap = 10;
constexpr int versionHeight = 15;

// The close button: 25 px square, 10 px from the top and the right edge.
constexpr int closeSize = 25;
constexpr int closeInset = 10;
} // namespace

namespace BRELT
{
InfoPage::Layout InfoPage::getLayout (int width, int height)
{
    Layout layout;
    layout.closeButton = { width - closeSize - closeInset, closeInset, closeSize, closeSize };

    juce::Rectangle<int> area (width, height);
    area.removeFromTop (topGap);
    // A centred box keeps the fractional offset of an odd width, cut toward zero.
    layout.logo = { (int) ((float) (width - logoWidth) * 0.5f), area.getY(), logoWidth, logoHeight };
    area.removeFromTop (logoHeight + logoGap);
    layout.versionLabel = area.removeFromTop (versionHeight);
    layout.content = area;
    return layout;
}

InfoPage::InfoPage (ViewController& viewControllerToUse)
    : viewController (viewControllerToUse),
      logo (juce::FillType (logoBubbles), juce::FillType (logoLettering))
{
    addAndMakeVisible (logo);

    versionLabel.setText (PluginProcessor::getVersionText(), juce::dontSendNotification);
    styleCentredLabel (versionLabel);
    addAndMakeVisible (versionLabel);

    // Back to the analysis page shown last (the controller ignores the page already showing).
    closeButton.onClick = [this] { viewController.setView (viewController.getLastMainView()); };
    addAndMakeVisible (closeButton);
}

InfoPage::~InfoPage() = default;

void InfoPage::styleCentredLabel (juce::Label& label)
{
    label.setColour (juce::Label::textColourId, juce::Colour (Palette::lightText));
    label.setJustificationType (juce::Justification::centred);
}

void InfoPage::paint (juce::Graphics& g)
{
    PagePanel::paint (g, PagePanel::getBounds (getWidth(), getHeight(), 0));
}

void InfoPage::resized()
{
    const auto layout = getLayout (getWidth(), getHeight());
    closeButton.setBounds (layout.closeButton);
    logo.setBounds (layout.logo);
    versionLabel.setBounds (layout.versionLabel);
    layoutContent (layout.content);
}
} // namespace BRELT
