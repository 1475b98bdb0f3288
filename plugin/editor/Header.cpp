/*
 * Lays out and runs the window's top strip. getLayout puts fixed gaps, the logo box, the two mode
 * buttons and the two icon buttons in a horizontal flex row, with one flexible gap that pushes the
 * icons to the right, and nests that row between two 16 px bands in a column. resized applies the
 * layout to the buttons and stores the logo box, which paint fills with the logo drawable. The
 * buttons change pages only by asking the view controller. viewChanged runs once in the
 * constructor and then on each notification, and sets every toggle from the page showing.
 */
#include "plugin/editor/Header.h"

#include "plugin/editor/FlexLayout.h"
#include "plugin/editor/TooltipTexts.h"
#include "plugin/editor/ViewArtwork.h"

namespace
{
const juce::Colour logoColour (Palette::dimText);
const juce::Colour iconColour (Palette::dimText);
const juce::Colour iconOnColour (Palette::brightText);

// The button row between two 16 px bands, left to right.
constexpr float verticalBand = 16.0f;
// The space at each end of the row.
constexpr float outerGap = 26.0f;
constexpr float logoWidth = 100.0f, logoHeight = 22.0f;
constexpr float logoGap = 90.0f;
constexpr float modeButtonWidth = 80.0f, modeButtonHeight = 21.0f;
constexpr float modeButtonGap = 1.0f;
constexpr float iconButtonWidth = 20.0f;
constexpr float iconButtonGap = 5.0f;

// A fixed-size item centred vertically, so items shorter than the row sit at its middle height.
juce::FlexItem centred (float width, float height)  { return juce::FlexItem (width, height).withAlignSelf (juce::FlexItem::AlignSelf::center); }

// Dim while the button is off, bright while it is on.
void setIconColours (OptionsButton& button)
{
    button.setColour (juce::DrawableButton::textColourId, iconColour);
    button.setColour (juce::DrawableButton::textColourOnId, iconOnColour);
}
} // namespace

Header::Layout Header::getLayout (int width, int height)
{
    using namespace FlexLayout;

    juce::FlexBox row;
    // Even indices are gaps. For a width of 800 the fixed widths add up to 448, so the flexible
    // gap takes 352: help starts at x 729, settings at 754 and ends at 774, which leaves the 26 px
    // outer gap.
    row.items = { fixedWidth (outerGap),
                  centred (logoWidth, logoHeight),
                  fixedWidth (logoGap),
                  centred (modeButtonWidth, modeButtonHeight),
                  fixedWidth (modeButtonGap),
                  centred (modeButtonWidth, modeButtonHeight),
                  flexible(),
                  fixedWidth (iconButtonWidth),
                  fixedWidth (iconButtonGap),
                  fixedWidth (iconButtonWidth),
                  fixedWidth (outerGap) };

    juce::FlexBox column;
    column.flexDirection = juce::FlexBox::Direction::column;
    column.items = { fixedHeight (verticalBand),
                     juce::FlexItem (row).withFlex (1.0f),
                     fixedHeight (verticalBand) };
    // The column item refers to row, so row must still exist here. Laying out the column also lays
    // out the nested row in the height left between the two bands, and only after this call do the
    // row items hold their currentBounds.
    column.performLayout (juce::Rectangle<int> (width, height).toFloat());

    // Index 1 is the logo, 3 and 5 are the mode buttons, 7 and 9 are the icon buttons.
    const auto item = [&row] (int index) -> const juce::FlexItem& { return row.items.getReference (index); };

    // The logo is drawn, not a component: its box is rounded rather than cut.
    return { item (1).currentBounds.toNearestInt(),
             componentBounds (item (3)),
             componentBounds (item (5)),
             componentBounds (item (7)),
             componentBounds (item (9)) };
}

Header::Header (ViewController& viewControllerToUse)
    : logo (ViewArtwork::createDrawable (ViewArtwork::Icon::breltLogo, logoColour)),
      viewController (viewControllerToUse),
      helpButton (ViewArtwork::getSvg (ViewArtwork::Icon::help), ViewArtwork::getSvg (ViewArtwork::Icon::helpOn)),
      settingsButton (ViewArtwork::getSvg (ViewArtwork::Icon::settings), ViewArtwork::getSvg (ViewArtwork::Icon::settingsOn))
{
    viewController.addListener (this);

    addAndMakeVisible (fileButton);
    fileButton.setTooltip (TooltipTexts::offlineMode);
    fileButton.setButtonText ("File");
    // A click only asks for the page; the toggle states are set in viewChanged.
    fileButton.onClick = [this] { viewController.setView (ViewController::filePage); };

    addAndMakeVisible (realtimeButton);
    realtimeButton.setTooltip (TooltipTexts::realtimeMode);
    realtimeButton.setButtonText ("Realtime");
    realtimeButton.onClick = [this] { viewController.setView (ViewController::realtimePage); };

    // The icon buttons build their images when they get a parent, so their colours come first.
    setIconColours (helpButton);
    helpButton.setTooltip (TooltipTexts::viewHelp);
    helpButton.onClick = [this] { viewController.setView (ViewController::helpPage); };
    addAndMakeVisible (helpButton);

    setIconColours (settingsButton);
    settingsButton.setTooltip (TooltipTexts::viewSettings);
    settingsButton.onClick = [this] { viewController.setView (ViewController::preferencesPage); };
    addAndMakeVisible (settingsButton);

    // Sets the toggles for the page that is already current when the header is built.
    viewChanged();
}

Header::~Header()
{
    // Unregisters before the members go, so no notification reaches a destroyed header.
    viewController.removeListener (this);
}

void Header::viewChanged()
{
    const auto page = viewController.getView();
    // Without notification, so setting a toggle does not call its onClick and ask for a page
    // again.
    fileButton.setToggleState (page == ViewController::filePage, juce::dontSendNotification);
    realtimeButton.setToggleState (page == ViewController::realtimePage, juce::dontSendNotification);
    helpButton.setToggleState (page == ViewController::helpPage, juce::dontSendNotification);
    settingsButton.setToggleState (page == ViewController::preferencesPage, juce::dontSendNotification);
}

void Header::paint (juce::Graphics& g)
{
    // Scaled to fit the stored box and centred in it, keeping its proportions.
    if (logo != nullptr)
        logo->drawWithin (g, logoBounds.toFloat(), juce::RectanglePlacement::centred, 1.0f);
}

void Header::resized()
{
    const auto layout = getLayout (getWidth(), getHeight());
    logoBounds = layout.logo;
    fileButton.setBounds (layout.fileButton);
    realtimeButton.setBounds (layout.realtimeButton);
    helpButton.setBounds (layout.helpButton);
    settingsButton.setBounds (layout.settingsButton);
}
