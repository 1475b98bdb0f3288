/*
 * Shows the page's keyboard area: a wide button while hidden, or a control row above the full or
 * folded keyboard while shown. Every setting lives in AnalysisPageState; button clicks and the
 * slider write to it, and it calls the *Changed methods back, which copy the values into the
 * controls with dontSendNotification so no change is written back twice. interaction connects both
 * keyboards to the processor and the selected key. The footer registers with the page state on
 * construction and unregisters in its destructor, so the page state must outlive it.
 */
#include "plugin/editor/Footer.h"

#include "plugin/editor/Palette.h"
#include "plugin/editor/TooltipTexts.h"
#include "plugin/editor/ViewArtwork.h"
#include "ui_toolkit/DrawableFills.h"

Footer::Footer (PluginProcessor& processor, AnalysisPageState& pageStateToUse)
    : pageState (pageStateToUse),
      interaction (keyboard, foldKeyboard, processor, [&state = pageStateToUse] { return state.getGain(); })
{
    pageState.addPageListener (this);

    addAndMakeVisible (keyboardButton);
    keyboardButton.setTooltip (TooltipTexts::showKeyboard);
    keyboardButton.setButtonText (keyboardButtonText);
    // Clicks only flip the page state; the layout follows through keyboardShownChanged.
    keyboardButton.onClick = [this] { pageState.setKeyboardShown (! pageState.getKeyboardShown()); };

    // Keyboards and controls start hidden; updateVisibility decides what shows.
    addChildComponent (keyboard);
    addChildComponent (foldKeyboard);

    addChildComponent (foldKeysButton);
    foldKeysButton.setTooltip (TooltipTexts::hideNonKeyNotes);
    foldKeysButton.setButtonText ("Fold Keys");
    foldKeysButton.onClick = [this] { pageState.setFoldKeys (! pageState.getFoldKeys()); };

    addChildComponent (chordsButton);
    chordsButton.setTooltip (TooltipTexts::chordPlay);
    chordsButton.setButtonText ("Chords");
    chordsButton.onClick = [this] { pageState.setChords (! pageState.getChords()); };

    addChildComponent (gainSlider);
    gainSlider.setTooltip (TooltipTexts::toneLevel);
    gainSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    gainSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    // An interval of 0 gives a continuous 0 to 1 range.
    gainSlider.setRange (0.0, 1.0, 0.0);
    gainSlider.addListener (this);

    chevron = ViewArtwork::createDrawable (ViewArtwork::Icon::chevronDown);

    // Initial values are copied in without notification, so building the footer writes nothing
    // back to the page state.
    foldKeysButton.setToggleState (pageState.getFoldKeys(), juce::dontSendNotification);
    chordsButton.setToggleState (pageState.getChords(), juce::dontSendNotification);
    interaction.setChordsEnabled (pageState.getChords());
    gainSlider.setValue (pageState.getGain(), juce::dontSendNotification);
    keyboard.setSpelling (pageState.getSpelling());
    foldKeyboard.setSpelling (pageState.getSpelling());

    // A footer built for a page that already has a selected key (a reopened window) shows it at
    // once instead of waiting for the next change.
    interaction.setKey (pageState.getSelectedKey());
    updateVisibility();
}

Footer::~Footer()
{
    pageState.removePageListener (this);
}

//==============================================================================
void Footer::updateVisibility()
{
    const auto shown = pageState.getKeyboardShown();
    // The button's state stands in for the page state, which foldKeysChanged keeps equal; both
    // keyboards share one area and at most one is visible.
    const auto fold = foldKeysButton.getToggleState();

    keyboardButton.setVisible (! shown);
    foldKeyboard.setVisible (shown && fold);
    keyboard.setVisible (shown && ! fold);
    foldKeysButton.setVisible (shown);
    chordsButton.setVisible (shown);
    gainSlider.setVisible (shown);
    repaint();
}

//==============================================================================
void Footer::selectedKeyChanged()
{
    interaction.setKey (pageState.getSelectedKey());
}

void Footer::keyboardShownChanged()
{
    updateVisibility();

    // The first row holds either the wide button or the control row.
    resized();
}

void Footer::gainChanged()
{
    // Without notification sliderValueChanged is not called, so the gain does not go back to the
    // page state.
    gainSlider.setValue (pageState.getGain(), juce::dontSendNotification);
}

void Footer::chordsChanged()
{
    chordsButton.setToggleState (pageState.getChords(), juce::dontSendNotification);
    interaction.setChordsEnabled (pageState.getChords());
    // Chords never change which components show; this ends in the repaint.
    updateVisibility();
}

void Footer::foldKeysChanged()
{
    foldKeysButton.setToggleState (pageState.getFoldKeys(), juce::dontSendNotification);
    updateVisibility();
}

void Footer::spellingChanged()
{
    keyboard.setSpelling (pageState.getSpelling());
    // Both keyboards are updated so the hidden one is already right when folding is switched.
    foldKeyboard.setSpelling (pageState.getSpelling());
}

void Footer::sliderValueChanged (juce::Slider*)
{
    // The page state then calls gainChanged, which sets the slider silently.
    pageState.setGain ((float) gainSlider.getValue());
}

//==============================================================================
void Footer::mouseDown (const juce::MouseEvent& e)
{
    // While the area is hidden the wide button covers this box and takes the click itself.
    if (WideRectangleButton::getChevronBounds (getWidth()).contains (juce::Point<int> (e.x, e.y).toFloat()))
        pageState.setKeyboardShown (! pageState.getKeyboardShown());
}

void Footer::paint (juce::Graphics& g)
{
    // resized gives keyboardButton the first row's bounds even while it is hidden, so its height
    // marks where the background starts.
    const auto buttonBounds = keyboardButton.getBounds();
    const auto top = buttonBounds.getHeight();

    g.setColour (juce::Colour (Palette::windowBackground));
    g.fillRect (0, top, getWidth(), std::max (0, getHeight() - top));

    // While hidden the wide button draws the first row itself.
    if (! pageState.getKeyboardShown())
        return;

    // A panel strip 6 px in from each side sits behind the control row, with the chevron in the
    // same box mouseDown tests.
    g.setColour (juce::Colour (Palette::panel));
    g.fillRect (buttonBounds.getX() + 6, buttonBounds.getY(), std::max (0, buttonBounds.getWidth() - 12),
                buttonBounds.getHeight());

    if (chevron != nullptr)
    {
        tavrel::setDrawableFill (*chevron, juce::Colour (Palette::brightText));
        chevron->drawWithin (g, WideRectangleButton::getChevronBounds (getWidth()), juce::RectanglePlacement::centred, 1.0f);
    }
}

void Footer::resized()
{
    const auto shown = pageState.getKeyboardShown();

    // Fixed items do not grow, may shrink and stretch across the row; the row's widths add up to
    // 526 px.
    const auto fixed = [] (juce::FlexItem item) { return item.withFlex (0.0f, 1.0f).withAlignSelf (juce::FlexItem::AlignSelf::stretch); };

    juce::FlexBox controlRow;
    controlRow.items.add (fixed (juce::FlexItem().withWidth (20.0f)));
    controlRow.items.add (fixed (juce::FlexItem (foldKeysButton).withWidth (94.0f).withHeight (20.0f)
                                     .withMargin ({ 6.0f, 0.0f, -12.0f, 0.0f })));
    controlRow.items.add (fixed (juce::FlexItem().withWidth (16.0f)));
    controlRow.items.add (fixed (juce::FlexItem (chordsButton).withWidth (94.0f).withHeight (20.0f)
                                     .withMargin ({ 6.0f, 0.0f, -12.0f, 0.0f })));
    controlRow.items.add (fixed (juce::FlexItem().withWidth (60.0f)));
    controlRow.items.add (fixed (juce::FlexItem (gainSlider).withWidth (232.0f).withHeight (27.0f)
                                     .withMargin ({ 2.0f, 0.0f, -12.0f, 0.0f })));
    controlRow.items.add (fixed (juce::FlexItem().withWidth (10.0f)));

    juce::FlexBox root;
    root.flexDirection = juce::FlexBox::Direction::column;
    // The first row is hiddenHeight tall whether it holds the button or the control row.
    root.items.add (shown ? juce::FlexItem (controlRow).withHeight ((float) hiddenHeight)
                          : juce::FlexItem (keyboardButton).withHeight ((float) hiddenHeight));

    if (shown)
        root.items.add (juce::FlexItem().withFlex (1.0f).withMargin ({ 0.0f, 6.0f, 10.0f, 6.0f }));

    root.performLayout (getLocalBounds().toFloat());

    // While hidden both keyboards get empty bounds; otherwise they share the second item's area.
    const auto keyboardArea = shown ? root.items[1].currentBounds.toNearestInt() : juce::Rectangle<int>();
    keyboard.setBounds (keyboardArea);
    foldKeyboard.setBounds (keyboardArea);
    keyboardButton.setBounds (root.items[0].currentBounds.toNearestInt());
}
