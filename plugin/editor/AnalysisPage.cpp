/*
 * Shows the analysis page. The detected keys sit above a control row (tuning display, the
 * sharp/flat spelling pair and a box for the page's buttons), with a footer below. getLayout
 * computes every rectangle from nested flex boxes, and both paint and resized use it. The page
 * mirrors AnalysisPageState: the follow methods copy the selected index, spelling and keyboard
 * visibility into the children. Clicks and key selections are written back to the state. Audio
 * files dropped on the page go to the offline controller, and displayResult shows what comes back.
 */
#include "plugin/editor/AnalysisPage.h"

#include "plugin/editor/FlexLayout.h"
#include "plugin/editor/PagePanel.h"
#include "plugin/editor/TooltipTexts.h"
#include "plugin/editor/ViewArtwork.h"
#include "plugin/processor/PluginProcessor.h"

namespace
{
// Top down: the content (detected keys over the control row), a gap, the footer.
constexpr float footerGap = 9.0f;
constexpr float footerBottomMargin = 10.0f;
constexpr float detectedKeysTop = 34.0f;
constexpr float controlRowHeight = 64.0f;
constexpr float controlRowSideMargin = 23.0f;
constexpr float controlRowBottomMargin = 16.0f;

// The control row, left to right: the tuning display, the spelling pair centred in the free
// space, the page's own buttons.
constexpr float sideBoxWidth = 137.0f;
constexpr float spellingButtonWidth = 30.0f, spellingButtonHeight = 21.0f;

// Below the panel: the footer and the gaps around it.
constexpr int panelClearance = 14;
} // namespace

// The off colour is always symbolColour; only the on colour varies per button.
void AnalysisPage::setSymbolColours (juce::Button& button, juce::Colour onColour)
{
    button.setColour (juce::DrawableButton::textColourId, juce::Colour (symbolColour));
    button.setColour (juce::DrawableButton::textColourOnId, onColour);
}

AnalysisPage::Layout AnalysisPage::getLayout (int width, int height, bool keyboardShown)
{
    using namespace FlexLayout;
    // The footer's height, and with it the panel's bottom clearance, depends on whether the
    // keyboard is shown.
    const auto footerHeight = keyboardShown ? Footer::shownHeight : Footer::hiddenHeight;
    const auto spellingButton = [] { return juce::FlexItem (spellingButtonWidth, spellingButtonHeight)
                                                .withAlignSelf (juce::FlexItem::AlignSelf::flexEnd); };

    juce::FlexBox controlRow;
    // The two flexible items share the free space equally, which centres the spelling pair between
    // the side boxes. The indexes 0, 2, 3 and 5 are read back below.
    controlRow.items = { fixedWidth (sideBoxWidth),
                         flexible(),
                         spellingButton(),
                         spellingButton(),
                         flexible(),
                         fixedWidth (sideBoxWidth) };

    juce::FlexBox content;
    content.flexDirection = juce::FlexBox::Direction::column;
    // The detected keys take whatever height is left under their top margin, above the
    // fixed-height control row.
    content.items = { flexible().withMargin ({ detectedKeysTop, 0, 0, 0 }),
                      juce::FlexItem (controlRow).withHeight (controlRowHeight)
                                                 .withMargin ({ 0, controlRowSideMargin, controlRowBottomMargin, controlRowSideMargin }) };

    juce::FlexBox root;
    root.flexDirection = juce::FlexBox::Direction::column;
    root.items = { juce::FlexItem (content).withFlex (1.0f),
                   fixedHeight (footerGap),
                   fixedHeight ((float) footerHeight).withMargin ({ 0, 0, footerBottomMargin, 0 }) };
    // The nested items point at the local controlRow and content boxes, so this one call also lays
    // those out. Their items' bounds can then be read back below.
    root.performLayout (juce::Rectangle<int> (width, height).toFloat());

    Layout layout;
    layout.detectedKeys = componentBounds (content.items.getReference (0));
    layout.tuningDisplay = componentBounds (controlRow.items.getReference (0));
    layout.sharpButton = componentBounds (controlRow.items.getReference (2));
    layout.flatButton = componentBounds (controlRow.items.getReference (3));
    layout.buttonBox = componentBounds (controlRow.items.getReference (5));
    layout.footer = componentBounds (root.items.getReference (2));
    // The panel is placed separately by PagePanel and does not come from the flex boxes.
    layout.panel = PagePanel::getBounds (width, height, footerHeight + panelClearance);
    return layout;
}

int AnalysisPage::getContentHeight (bool keyboardShown) noexcept
{
    return keyboardShown ? tallContentHeight : shortContentHeight;
}

bool AnalysisPage::canAnalyse (const juce::String& path, const juce::AudioFormatManager& formats)
{
    // The extension is what follows the last dot of the file's own name.
    const auto extension = juce::File::createFileWithoutCheckingPath (path).getFileExtension();
    // getFileExtension includes the dot, so the length must exceed 1. This requires at least one
    // character after the dot, and a name with no extension is refused.
    return extension.length() > 1 && formats.findFormatForFileExtension (extension) != nullptr;
}

AnalysisPage::AnalysisPage (PluginProcessor& processorToUse, AnalysisPageState& pageStateToFollow,
                            std::unique_ptr<Footer> footerToUse)
    : processor (processorToUse),
      pageState (pageStateToFollow),
      tuningDisplay (processorToUse),
      sharpButton (ViewArtwork::getSvg (ViewArtwork::Icon::sharp), false, true),
      flatButton (ViewArtwork::getSvg (ViewArtwork::Icon::flat), true, false),
      footer (std::move (footerToUse))
{
    // Every other member function dereferences the footer without checking it.
    jassert (footer != nullptr);

    addAndMakeVisible (*footer);
    addAndMakeVisible (detectedKeys);
    addAndMakeVisible (tuningDisplay);

    // The icon buttons build their images when they get a parent, so their colours come first.
    setSymbolColours (sharpButton, juce::Colour (symbolOnColour));
    sharpButton.setTooltip (TooltipTexts::sharpSpelling);
    // A click only writes the preference to the state. The toggle states themselves are set only
    // in followSpelling.
    sharpButton.onClick = [this] { pageState.setSpelling (tavrel::MusicTheory::preferSharps); };
    addAndMakeVisible (sharpButton);

    setSymbolColours (flatButton, juce::Colour (symbolOnColour));
    flatButton.setTooltip (TooltipTexts::flatSpelling);
    flatButton.onClick = [this] { pageState.setSpelling (tavrel::MusicTheory::preferFlats); };
    addAndMakeVisible (flatButton);

    // Brings the children in line with the state the page was given before anything is shown.
    followSelectedIndex();
    followSpelling();
}

AnalysisPage::~AnalysisPage()
{
    // Undoes the registration made in connectDetectedKeys.
    detectedKeys.removeListener (this);
}

void AnalysisPage::connectDetectedKeys()
{
    // Registering here rather than in the constructor keeps selections from reaching the state
    // before this call.
    detectedKeys.addListener (this);

    const auto index = detectedKeys.getSelectedIndex();

    // A selected index outside 0..numKeys-1, such as a negative "none", is not replayed into the
    // state.
    if (juce::isPositiveAndBelow (index, DetectedKeys::numKeys))
        keySelected (detectedKeys.getKeys()[(size_t) index].key, index);
}

int AnalysisPage::getContentHeight() const noexcept
{
    return getContentHeight (pageState.getKeyboardShown());
}

void AnalysisPage::keySelected (const tavrel::MusicTheory::Key& key, int index)
{
    // Storing the index makes the state tell this page, which selects the index on the detected
    // keys, which report the selection again: that echo carries nothing new.
    if (storingSelection)
        return;

    const juce::ScopedValueSetter<bool> storing (storingSelection, true);
    // The index is stored before the key while the guard is set, so any echo from either call is
    // dropped.
    pageState.setSelectedIndex (index);
    pageState.setSelectedKey (key);
}

bool AnalysisPage::isInterestedInFileDrag (const juce::StringArray& files)
{
    // Only the first dragged file decides; the rest are ignored.
    return ! files.isEmpty() && canAnalyse (files[0], processor.getAudioFormatManager());
}

void AnalysisPage::filesDropped (const juce::StringArray& files, int, int)
{
    // The check is repeated because a drop can arrive without a prior interest query. A refused
    // drop does nothing.
    if (isInterestedInFileDrag (files))
        processor.getOfflineController().analyseFile (files[0]);
}

void AnalysisPage::displayResult (const AnalysisResult& result)
{
    // A copy of the result is kept on the page. The detected keys get the full-profile keys, and
    // the tuning display gets the frequency.
    shownResult = result;
    detectedKeys.setKeys (result.fullProfileKeys);
    tuningDisplay.setTuningFrequency (result.tuningFrequency);
    tuningDisplay.repaint();
}

void AnalysisPage::followSelectedIndex()
{
    detectedKeys.setSelectedIndex (pageState.getSelectedIndex());
}

void AnalysisPage::followKeyboardShown()
{
    // The layout depends on whether the keyboard is shown, so the children are moved and the panel
    // is repainted.
    resized();
    repaint();
}

void AnalysisPage::followSpelling()
{
    const auto sharps = pageState.getSpelling() == tavrel::MusicTheory::preferSharps;
    detectedKeys.setSpelling (pageState.getSpelling());
    // Exactly one toggle is on. dontSendNotification keeps these updates from firing the buttons'
    // notifications.
    sharpButton.setToggleState (sharps, juce::dontSendNotification);
    flatButton.setToggleState (! sharps, juce::dontSendNotification);
}

void AnalysisPage::paint (juce::Graphics& g)
{
    // Recomputes the whole layout on each paint, just to get the panel rectangle.
    PagePanel::paint (g, getLayout (getWidth(), getHeight(), pageState.getKeyboardShown()).panel);
}

void AnalysisPage::resized()
{
    const auto layout = getLayout (getWidth(), getHeight(), pageState.getKeyboardShown());
    detectedKeys.setBounds (layout.detectedKeys);
    tuningDisplay.setBounds (layout.tuningDisplay);
    sharpButton.setBounds (layout.sharpButton);
    flatButton.setBounds (layout.flatButton);
    footer->setBounds (layout.footer);
    // This rectangle is only stored; no child is placed in it here.
    buttonBoxBounds = layout.buttonBox;
}
