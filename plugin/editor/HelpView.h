#pragma once

#include "plugin/editor/InfoPage.h"
#include "ui_toolkit/HyperlinkList.h"

namespace BRELT
{
/**
    Page 2 of the window: the maker's logo, the version text, three links (the user manual with
    its size, the maker's product page, a support e-mail) centred at their required width, two
    notice lines at the bottom, and a close button back to the analysis page shown last.

    The manual's size is read once, when the page is built; a missing manual is listed with size 0,
    and a click on it tells the user in a dialog that the manual is not installed and where to get
    it. Links open through tavrel::openLink. Message thread only.
*/
class HelpView : public InfoPage
{
public:
    /** Where the manual is installed: "tavrel/BRELT/BRELT User Manual.pdf" in the system's shared
        application-data folder (/opt on Linux). Any thread. */
    static juce::File getManualFile();

    /** The maker's product page and the support request (a mailto: link whose subject names the
        product). */
    static juce::URL getProductPageUrl();
    static juce::URL getSupportRequestUrl();

    /** The dialog that a click on the missing manual shows. */
    static constexpr const char* manualMissingTitle = "Open user manual";
    static juce::String getManualMissingMessage();

    explicit HelpView (ViewController& viewController);
    ~HelpView() override;

    /** Clicks on the link rows: a click on the manual's row while the manual is missing shows the
        manual-missing dialog (the row itself opens only links that exist). */
    void mouseUp (const juce::MouseEvent& e) override;

    const tavrel::HyperlinkList& getLinks() const noexcept     { return links; }
    const juce::Label& getNoticeLabel (int index) const        { return index == 0 ? firstNotice : secondNotice; }

private:
    void layoutContent (juce::Rectangle<int> area) override;

    tavrel::HyperlinkList links;
    juce::Label firstNotice;
    juce::Label secondNotice;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HelpView)
};
} // namespace BRELT
