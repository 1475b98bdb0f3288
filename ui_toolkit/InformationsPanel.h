#pragma once

#include <array>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui_toolkit/Panel.h"
#include "ui_toolkit/SystemInformation.h"
#include "ui_toolkit/drawing/TvlLookAndFeel.h"

namespace tavrel
{

/** A product's information panel: a Panel with four stacked text buttons that open the user
    manual, open the product's web page, copy a system-information report to the clipboard, and
    close the panel. Behind them the look-and-feel extension draws the product's picture, logo and
    texts (those of the background component, InformationsPanelBackground).

    The manual's path and the web page's address come from the look-and-feel extension in effect
    (both empty under any other look-and-feel); files and pages are opened through openLink. When
    the manual cannot be opened, the "Open user manual" dialog offers the web page instead; it is
    answered without a modal loop.

    Ownership as Panel. Message thread only.
*/
class InformationsPanel : public Panel,
                          public juce::Button::Listener
{
public:
    static constexpr const char* manualDialogTitle = "Open user manual";
    static constexpr const char* systemInformationTitle = "Copy system information";
    static constexpr const char* systemInformationCopied = "System information was copied to clipboard.";
    static constexpr const char* systemInformationNotCopied = "System information could not be copied to clipboard.";

    /** A panel of the given initial bounds for a product; lookAndFeelSource as for Panel. The
        buttons read "Open user manual", "Open website", "Copy system information" and "Close";
        change them through the button getters. */
    InformationsPanel (const juce::Rectangle<int>& bounds, juce::Component* lookAndFeelSource, ProductInfo product);
    ~InformationsPanel() override;

    juce::TextButton& getManualButton() noexcept            { return manualButton; }
    juce::TextButton& getWebsiteButton() noexcept           { return websiteButton; }
    juce::TextButton& getSystemInformationButton() noexcept { return systemInformationButton; }
    juce::TextButton& getCloseButton() noexcept             { return closeButton; }

    /** The component the look-and-feel draws on; it carries the panel's upper and lower texts. */
    InformationsPanelBackground& getBackground() noexcept { return background; }

    /** The text of the "Open user manual" dialog for a web page address. */
    static juce::String getManualFailureMessage (const juce::String& webPageUrl);

    /** The four buttons' bounds (manual, website, system information, close) in a panel of the
        given size: 21 pixels high, 30 pixels in from either side, each centred in its slot of the
        band from y = 110 to 100 pixels above the bottom; the first three slots take a quarter of
        the band each, the last the rest. */
    static std::array<juce::Rectangle<int>, 4> computeButtonBounds (int width, int height);

    //==============================================================================
    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

private:
    juce::String getManualPath() const;
    juce::String getWebPageUrl() const;
    void openManual();
    void offerWebsiteForManual();
    void openWebsite();
    void copySystemInformation();

    juce::TextButton manualButton { "Open user manual" };
    juce::TextButton websiteButton { "Open website" };
    juce::TextButton systemInformationButton { "Copy system information" };
    juce::TextButton closeButton { "Close" };
    juce::String productName, productVersion;
    InformationsPanelBackground background;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InformationsPanel)
};

} // namespace tavrel
