#include "plugin/editor/HelpView.h"

#include "ui_toolkit/Dialog.h"

namespace
{
// Reserved example addresses: the maker has no public site or mailbox of its own yet.
const char* const productPage = "https://tavrel.example.com/brelt";
const char* const supportAddress = "support@tavrel.example.com";
const char* const supportSubject = "tavrel plug-ins \"BRELT\"";

// Below the links, bottom up: a gap, then the two notice lines.
constexpr int noticeHeight = 25;
constexpr int bottomGap = 25;
} // namespace

namespace BRELT
{
juce::File HelpView::getManualFile()
{
    return juce::File::getSpecialLocation (juce::File::commonApplicationDataDirectory)
               .getChildFile ("tavrel/BRELT/BRELT User Manual.pdf");
}

juce::URL HelpView::getProductPageUrl()
{
    return juce::URL (productPage);
}

juce::URL HelpView::getSupportRequestUrl()
{
    // As a parameter the subject is escaped (spaces and quotes), so mail clients read it whole.
    return juce::URL (juce::String ("mailto:") + supportAddress).withParameter ("subject", supportSubject);
}

juce::String HelpView::getManualMissingMessage()
{
    return juce::String ("The user manual is not installed.\nPlease download it from our website\n") + productPage + ".";
}

HelpView::HelpView (ViewController& viewController)
    : InfoPage (viewController)
{
    const auto manual = getManualFile();

    // getSize gives 0 for a missing file.
    links.addLink ({ "Manual", juce::URL (manual), "PDF", juce::File::descriptionOfSizeInBytes (manual.getSize()) });
    links.addLink ({ "tavrel Products", getProductPageUrl(), "Web", {} });
    links.addLink ({ "Support Request", getSupportRequestUrl(), "Email", {} });
    addAndMakeVisible (links);
    links.addMouseListener (this, true);

    firstNotice.setText ("BRELT detects the key and tuning of live audio or of an audio file.",
                         juce::dontSendNotification);
    secondNotice.setText ("Select a detected key above; hear its notes and chords on the keyboard below.",
                          juce::dontSendNotification);

    for (auto* notice : { &firstNotice, &secondNotice })
    {
        styleCentredLabel (*notice);
        addAndMakeVisible (*notice);
    }
}

HelpView::~HelpView()
{
    links.removeMouseListener (this);
}

void HelpView::mouseUp (const juce::MouseEvent& e)
{
    // A real click as the row takes it: the left button, released inside the row.
    if (! e.mods.isLeftButtonDown() || e.mods.isPopupMenu() || links.getNumLinks() == 0)
        return;

    const auto& manualRow = links.getLink (0);

    if (e.eventComponent != &manualRow && ! manualRow.isParentOf (e.eventComponent))
        return;

    if (! manualRow.getLocalBounds().contains (manualRow.getLocalPoint (e.eventComponent, e.getPosition())))
        return;

    if (! getManualFile().exists())
        tavrel::Dialog::showMessage (manualMissingTitle, getManualMissingMessage(), 2, this);
}

void HelpView::layoutContent (juce::Rectangle<int> area)
{
    area.removeFromBottom (bottomGap);
    secondNotice.setBounds (area.removeFromBottom (noticeHeight));
    firstNotice.setBounds (area.removeFromBottom (noticeHeight));

    // Centred at its required width, however narrow the page.
    const auto listWidth = links.getRequiredWidth();
    links.setBounds ((int) ((float) (area.getWidth() - listWidth) * 0.5f) + area.getX(), area.getY(),
                     listWidth, area.getHeight());
}
} // namespace BRELT
