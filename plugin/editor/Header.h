#pragma once

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "plugin/editor/Buttons.h"
#include "plugin/processor/ViewController.h"

/**
    The strip across the top of the window: the product logo at the left, the joined "File" and
    "Realtime" buttons that switch between the two analysis pages, and at the right the help and
    settings buttons. The button of the page showing is on. The pair is rounded at its outer ends,
    like any segmented control.

    It acts only through the view controller, which must outlive it. Message thread only.
*/
class Header : public juce::Component,
               public ViewController::Listener
{
public:
    /** Where the header's parts go in a header of this size (54 high in the window). */
    struct Layout
    {
        juce::Rectangle<int> logo, fileButton, realtimeButton, helpButton, settingsButton;
    };

    static Layout getLayout (int width, int height);

    explicit Header (ViewController& viewController);
    ~Header() override;

    /** Turns on the button of the page showing and the others off, without notification. */
    void viewChanged() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    OneSidedRoundButtonWithText& getFileButton() noexcept       { return fileButton; }
    OneSidedRoundButtonWithText& getRealtimeButton() noexcept   { return realtimeButton; }
    OptionsButton& getHelpButton() noexcept                     { return helpButton; }
    OptionsButton& getSettingsButton() noexcept                 { return settingsButton; }
    juce::Rectangle<int> getLogoBounds() const noexcept         { return logoBounds; }

private:
    std::unique_ptr<juce::Drawable> logo;
    ViewController& viewController;
    OneSidedRoundButtonWithText fileButton { false, true };
    OneSidedRoundButtonWithText realtimeButton { true, false };
    OptionsButton helpButton;
    OptionsButton settingsButton;
    juce::Rectangle<int> logoBounds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Header)
};
