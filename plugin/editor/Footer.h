#pragma once

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "plugin/editor/Buttons.h"
#include "plugin/editor/FoldKeyboard.h"
#include "plugin/editor/Keyboard.h"
#include "plugin/editor/KeyboardInteraction.h"
#include "plugin/editor/Sliders.h"
#include "plugin/processor/AnalysisPageState.h"

class PluginProcessor;

/**
    The bottom strip of an analysis page, for either page through its page state.

    Hidden, the keyboard area is one wide "Keyboard and Chords" button with an up chevron. Shown,
    it is a row of controls ("Fold Keys" and "Chords" toggles, the preview gain slider) above the
    piano keyboard or, with fold keys on, the fold keyboard, with a down chevron at the top right
    (WideRectangleButton::getChevronBounds) that hides the area again. The page gives the footer a
    height of 31 while the area is hidden and 125 while it is shown.

    All state lives in the page state: the controls call its setters, and the footer follows its
    notifications, so the toggles show the state, not the clicks. The keyboards are played through
    a KeyboardInteraction with the page's gain. A new footer takes every option and the selected
    key from the page state as it finds it.

    The page state and the processor must outlive the footer. Message thread only.
*/
class Footer : public juce::Component,
               public AnalysisPageState::Listener,
               public juce::Slider::Listener
{
public:
    static constexpr const char* keyboardButtonText = "Keyboard and Chords";
    static constexpr int hiddenHeight = 31;
    static constexpr int shownHeight = 125;

    Footer (PluginProcessor& processor, AnalysisPageState& pageState);
    ~Footer() override;

    /** Shows the wide button while the area is hidden; else the control row and the keyboard
        that the fold-keys option picks. */
    void updateVisibility();

    WideRectangleButton& getKeyboardButton() noexcept           { return keyboardButton; }
    SmallRectangleButton& getFoldKeysButton() noexcept          { return foldKeysButton; }
    SmallRectangleButton& getChordsButton() noexcept            { return chordsButton; }
    GainSlider& getGainSlider() noexcept                        { return gainSlider; }
    Keyboard& getKeyboard() noexcept                            { return keyboard; }
    FoldKeyboard& getFoldKeyboard() noexcept                    { return foldKeyboard; }
    KeyboardInteraction& getInteraction() noexcept              { return interaction; }

    // AnalysisPageState::Listener
    void selectedKeyChanged() override;
    void keyboardShownChanged() override;
    void gainChanged() override;
    void chordsChanged() override;
    void foldKeysChanged() override;
    void spellingChanged() override;

    void sliderValueChanged (juce::Slider* slider) override;

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    AnalysisPageState& pageState;
    WideRectangleButton keyboardButton;
    SmallRectangleButton foldKeysButton;
    SmallRectangleButton chordsButton;
    GainSlider gainSlider;
    std::unique_ptr<juce::Drawable> chevron;
    Keyboard keyboard;
    FoldKeyboard foldKeyboard;
    KeyboardInteraction interaction;    // last: it leaves the keyboards before they go

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Footer)
};
