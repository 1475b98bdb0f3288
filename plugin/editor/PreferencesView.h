#pragma once

#include "plugin/editor/InfoPage.h"
#include "plugin/editor/Sliders.h"

class PluginProcessor;

namespace BRELT
{
/**
    Page 3 of the window: the maker's logo, the version text and the plug-in's two options, whether
    the preview keyboard follows the detected tuning ("matchTuningFrequency") and the window zoom
    ("zoomFactor", 50 % to 150 % in steps of 10 %), with a close button back to the analysis page
    shown last.

    Both controls read the settings once, when the page is built; a stored zoom outside the range
    shows at the nearer end and is stored as such shortly afterwards. A drag of the zoom slider
    applies the zoom when the mouse is released: the window rescales under the pointer, which
    would otherwise move the slider's value while it is dragged. Clicks and keys apply it at once.

    The processor must outlive the page. Message thread only.
*/
class PreferencesView : public InfoPage
{
public:
    /** The option rows in the content area below the version text: 146 px down, 310 px wide and
        centred; the tick box above the "Zoom Factor" label and its slider. */
    struct OptionsLayout
    {
        juce::Rectangle<int> retuneCheckbox, zoomLabel, zoomSlider;
    };

    static OptionsLayout getOptionsLayout (juce::Rectangle<int> content);

    explicit PreferencesView (PluginProcessor& processor);
    ~PreferencesView() override;

    Checkbox& getRetuneCheckbox() noexcept          { return retuneCheckbox; }
    PreferenceSlider& getZoomSlider() noexcept      { return zoomSlider; }
    const juce::Label& getZoomLabel() const noexcept { return zoomLabel; }

private:
    void layoutContent (juce::Rectangle<int> area) override;

    PluginProcessor& processor;
    Checkbox retuneCheckbox;
    PreferenceSlider zoomSlider;
    juce::Label zoomLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PreferencesView)
};
} // namespace BRELT
