#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "plugin/editor/Buttons.h"
#include "plugin/processor/ViewController.h"
#include "ui_toolkit/TavrelLogo.h"

namespace BRELT
{
/**
    What the help and preferences pages share: the page panel, the maker's logo centred at the top,
    the plug-in's version text below it, and a close button at the top right that returns to the
    analysis page shown last. The pages lay out their own content below the version text.

    The view controller must outlive the page. Message thread only.
*/
class InfoPage : public juce::Component
{
public:
    /** Where the shared parts go in a page of this size, and the area left for the content. */
    struct Layout
    {
        juce::Rectangle<int> closeButton, logo, versionLabel, content;
    };

    static Layout getLayout (int width, int height);

    ~InfoPage() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    OptionsButton& getCloseButton() noexcept                    { return closeButton; }
    const tavrel::TavrelLogo& getLogo() const noexcept          { return logo; }
    const juce::Label& getVersionLabel() const noexcept         { return versionLabel; }

protected:
    explicit InfoPage (ViewController& viewController);

    /** Lays out the page's own content in the area below the version text. */
    virtual void layoutContent (juce::Rectangle<int> area) = 0;

    /** Gives a label of the page its text colour and centres its text. */
    static void styleCentredLabel (juce::Label& label);

private:
    ViewController& viewController;
    tavrel::TavrelLogo logo;
    juce::Label versionLabel;
    OptionsButton closeButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InfoPage)
};
} // namespace BRELT
