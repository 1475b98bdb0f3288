/*
 * Lays out four stacked buttons over a background that the look-and-feel draws, and routes each
 * click to its action. The manual is opened from an absolute file path supplied by the
 * look-and-feel extension. When that fails, a dialog answered without a modal loop offers the web
 * page instead. A successful open of either closes the panel. Copying system information needs a
 * peer under the mouse, and the outcome is reported in a message dialog.
 */
#include "ui_toolkit/InformationsPanel.h"

#include "ui_toolkit/Dialog.h"
#include "ui_toolkit/PlatformOpen.h"
#include "ui_toolkit/drawing/PanelDrawing.h"

namespace tavrel
{

namespace
{
    // The button band starts at y = bandTop and ends bandBottomMargin above the panel's bottom.
    constexpr int buttonHeight = 21;
    constexpr int sideMargin = 30;
    constexpr int bandTop = 110;
    constexpr int bandBottomMargin = 100;

    // Result codes of the manual dialog's two buttons, compared in its callback.
    constexpr int openWebsiteResult = 1;
    constexpr int cancelResult = 0;
} // namespace

InformationsPanel::InformationsPanel (const juce::Rectangle<int>& bounds, juce::Component* lookAndFeelSource,
                                      ProductInfo product)
    : Panel (bounds, lookAndFeelSource),
      productName (std::move (product.name)),
      productVersion (std::move (product.version))
{
    // The background covers the whole panel but takes no clicks, so the panel can still be dragged.
    background.setInterceptsMouseClicks (false, false);
    // Added before the buttons, so the buttons sit in front of it.
    addAndMakeVisible (background);

    // Light text on the dark panel, as on the dialogs' buttons.
    for (auto* button : { &manualButton, &websiteButton, &systemInformationButton, &closeButton })
    {
        button->setColour (juce::TextButton::textColourOffId, juce::Colour (Dialog::buttonTextColour));
        // The panel listens to all four buttons; buttonClicked tells them apart by address.
        button->addListener (this);
        addAndMakeVisible (button);
    }
}

InformationsPanel::~InformationsPanel() = default;

juce::String InformationsPanel::getManualFailureMessage (const juce::String& webPageUrl)
{
    return "Could not open user manual.\nPlease download the manual from our website\n" + webPageUrl + ".";
}

std::array<juce::Rectangle<int>, 4> InformationsPanel::computeButtonBounds (int width, int height)
{
    // For a 400 by 450 panel: band = 450 - 210 = 240, quarter = 60, button width 340. The slots
    // are 60 each and the buttons sit at y = 129, 189, 249 and 309, each (60 - 21) / 2 = 19 below
    // its slot's top.
    const auto band = juce::jmax (0, height - (bandTop + bandBottomMargin));
    const auto quarter = (int) (band * 0.25);
    const auto buttonWidth = juce::jmax (0, width - 2 * sideMargin);

    std::array<juce::Rectangle<int>, 4> bounds;
    auto top = bandTop;
    auto left = band;

    for (size_t i = 0; i < bounds.size(); ++i)
    {
        // The last slot takes whatever is left, so rounding the quarter down loses nothing: a band
        // of 242 gives slots 60, 60, 60 and 62. A panel 210 pixels high or less has a band of 0,
        // and every button lands at y = 110 - 10 = 100.
        const auto slot = i + 1 < bounds.size() ? juce::jmin (left, quarter) : left;
        bounds[i] = { sideMargin, top + (slot - buttonHeight) / 2, buttonWidth, buttonHeight };
        top += slot;
        left -= slot;
    }

    return bounds;
}

void InformationsPanel::resized()
{
    background.setBounds (getLocalBounds());

    const auto bounds = computeButtonBounds (getWidth(), getHeight());
    manualButton.setBounds (bounds[0]);
    websiteButton.setBounds (bounds[1]);
    systemInformationButton.setBounds (bounds[2]);
    closeButton.setBounds (bounds[3]);
}

void InformationsPanel::paint (juce::Graphics& g)
{
    Panel::paint (g);

    // Only a look-and-feel implementing these methods draws the panel's picture and texts;
    // otherwise only the Panel's own painting shows.
    if (auto* methods = dynamic_cast<InformationsPanelLookAndFeelMethods*> (&getLookAndFeel()))
        methods->drawInformationsPanel (g, background, true);
}

//==============================================================================
juce::String InformationsPanel::getManualPath() const
{
    // Without the toolkit's look-and-feel extension the manual path and the web address are both
    // empty strings.
    auto* extension = getTvlLookAndFeel (*this);
    return extension != nullptr ? extension->getManualPath() : juce::String();
}

juce::String InformationsPanel::getWebPageUrl() const
{
    auto* extension = getTvlLookAndFeel (*this);
    return extension != nullptr ? extension->getWebPageUrl() : juce::String();
}

void InformationsPanel::buttonClicked (juce::Button* button)
{
    if (button == &manualButton)
        openManual();
    else if (button == &websiteButton)
        openWebsite();
    else if (button == &systemInformationButton)
        copySystemInformation();
    else if (button == &closeButton)
        close();
}

void InformationsPanel::openManual()
{
    const auto path = getManualPath();

    // juce::File takes absolute paths only; anything else cannot name the manual.
    if (juce::File::isAbsolutePath (path))
    {
        const juce::File manual (path);

        // The panel closes only when the file exists and openLink reports success; any other
        // outcome falls through to the dialog.
        if (manual.existsAsFile() && openLink (juce::URL (manual)))
        {
            close();
            return;
        }
    }

    offerWebsiteForManual();
}

void InformationsPanel::offerWebsiteForManual()
{
    const auto webPageUrl = getWebPageUrl();

    auto dialog = std::make_unique<Dialog> (manualDialogTitle, getManualFailureMessage (webPageUrl), 2, this);
    dialog->addButton ("Open website", openWebsiteResult);
    dialog->addButton ("Cancel", cancelResult);

    // Answered without a modal loop; the panel may have gone by then.
    dialog->setModalCallback (juce::ModalCallbackFunction::create (
        [panel = SafePointer<InformationsPanel> (this), webPageUrl] (int result)
        {
            // The link is opened even when the panel is gone; the SafePointer check only guards
            // the close.
            if (result == openWebsiteResult && openLink (juce::URL (webPageUrl)) && panel != nullptr)
                panel->close();
        }));

    // Released rather than destroyed at the end of this scope, so the dialog outlives the call.
    dialog.release()->show();
}

void InformationsPanel::openWebsite()
{
    if (openLink (juce::URL (getWebPageUrl())))
        close();
}

void InformationsPanel::copySystemInformation()
{
    auto* peer = findBasePeerUnderMouse();
    // Without a base peer under the mouse nothing is copied and the failure message is shown.
    const auto copied = peer != nullptr
                     && copySystemInformationToClipboard ({ productName, productVersion }, peer->getAudioProcessor());

    Dialog::showMessage (systemInformationTitle, copied ? systemInformationCopied : systemInformationNotCopied,
                         copied ? 0 : 2, this);
}

} // namespace tavrel
