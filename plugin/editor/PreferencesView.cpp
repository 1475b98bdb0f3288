/*
 * Builds the preferences page's two controls from the stored settings and wires each back to where
 * the value is kept. The tick box writes the tuning-match flag straight into the settings, and the
 * zoom slider hands its value to the view controller. getOptionsLayout derives the rows from the
 * content area alone, and layoutContent places the three components in the area it is given.
 */
#include "plugin/editor/PreferencesView.h"

#include "plugin/editor/Palette.h"
#include "plugin/editor/TooltipTexts.h"
#include "plugin/processor/PluginProcessor.h"
#include "plugin/processor/Settings.h"

namespace
{
constexpr double zoomStep = 0.1;
constexpr int zoomTextBoxWidth = 38, zoomTextBoxHeight = 30;

// The option rows: 146 px below the version text, 310 px wide and centred.
constexpr int optionsTop = 146;
constexpr int optionsWidth = 310;
constexpr int rowHeight = 30;
constexpr int rowGap = 10;
constexpr int zoomLabelWidth = 80;
} // namespace

namespace BRELT
{
// Worked example: a content area 561 px wide gives (561 - 310) * 0.5 = 125.5, truncated to 125, so
// the rows start 125 px in. The block is 70 px high: the 30 px tick-box row, a 10 px gap, then the
// 30 px zoom row, split into an 80 px label and a 230 px slider.
PreferencesView::OptionsLayout PreferencesView::getOptionsLayout (juce::Rectangle<int> content)
{
    auto rows = juce::Rectangle<int> ((int) ((float) (content.getWidth() - optionsWidth) * 0.5f) + content.getX(),
                                      content.getY() + optionsTop, optionsWidth, 2 * rowHeight + rowGap);
    OptionsLayout layout;
    layout.retuneCheckbox = rows.removeFromTop (rowHeight);
    rows.removeFromTop (rowGap);
    layout.zoomLabel = rows.removeFromLeft (zoomLabelWidth);
    layout.zoomSlider = rows;
    return layout;
}

PreferencesView::PreferencesView (PluginProcessor& processorToUse)
    : InfoPage (processorToUse.getViewController()),
      processor (processorToUse)
{
    auto& settings = processor.getSettings();

    retuneCheckbox.setButtonText ("Match keyboard preview tuning to analyzed tuning");
    retuneCheckbox.setTooltip (TooltipTexts::retuneKeyboard);
    retuneCheckbox.setClickingTogglesState (true);
    retuneCheckbox.setToggleState (settings.getMatchTuningFrequency(), juce::dontSendNotification);
    // The box toggles itself, so the new state is already set when this runs and is written as is.
    retuneCheckbox.onClick = [this]
    {
        processor.getSettings().setMatchTuningFrequency (retuneCheckbox.getToggleState());
    };
    addAndMakeVisible (retuneCheckbox);

    zoomLabel.setText ("Zoom Factor", juce::dontSendNotification);
    zoomLabel.setColour (juce::Label::textColourId, juce::Colour (Palette::lightText));
    addAndMakeVisible (zoomLabel);

    zoomSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    zoomSlider.setTooltip (TooltipTexts::uiScale);
    zoomSlider.setRange (Settings::minimumZoom, Settings::maximumZoom, zoomStep);
    zoomSlider.setTextBoxStyle (juce::Slider::TextBoxLeft, true, zoomTextBoxWidth, zoomTextBoxHeight);
    // A drag only reports its final value, so the zoom is not re-applied while the window rescales
    // under the pointer.
    zoomSlider.setChangeNotificationOnlyOnRelease (true);

    // The stored zoom (already limited to the range) is stored again, snapped to the slider's
    // steps, once the page is built: the action is attached before the notification arrives.
    zoomSlider.setValue (settings.getZoomFactor(), juce::sendNotificationAsync);
    // The slider's double value is narrowed to float here; the 0.1 steps come from setRange above.
    zoomSlider.onValueChange = [this]
    {
        processor.getViewController().setZoomFactor ((float) zoomSlider.getValue());
    };
    addAndMakeVisible (zoomSlider);
}

PreferencesView::~PreferencesView() = default;

void PreferencesView::layoutContent (juce::Rectangle<int> area)
{
    const auto layout = getOptionsLayout (area);
    retuneCheckbox.setBounds (layout.retuneCheckbox);
    zoomLabel.setBounds (layout.zoomLabel);
    zoomSlider.setBounds (layout.zoomSlider);
}
} // namespace BRELT
