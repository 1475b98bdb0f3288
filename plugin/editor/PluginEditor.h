#pragma once

#include <optional>
#include <utility>

#include <juce_audio_processors/juce_audio_processors.h>

#include "plugin/editor/Header.h"
#include "plugin/editor/HelpView.h"
#include "plugin/editor/MainContentOffline.h"
#include "plugin/editor/MainContentRealTime.h"
#include "plugin/editor/PreferencesView.h"
#include "plugin/processor/OfflineController.h"
#include "plugin/processor/RealtimeController.h"
#include "plugin/processor/ViewController.h"

class PluginProcessor;

/**
    The plug-in window: the header above one of four pages (ViewController::Page: file analysis,
    real-time analysis, help, preferences). The page showing is the view controller's, so a window
    opened again shows the page last shown.

    The window is 597 px wide and 625 px high while the showing analysis page shows its keyboard
    area, else 531 px (the help and preferences pages follow the file page's flag). It applies the
    stored zoom as the global scale of JUCE's desktop, and holds the one tooltip window that all
    open editors of the process share.

    As it opens, the window shows both keyboard areas at the tall size and then, in a call posted
    to the message thread, restores both keyboard flags and shows the current page, so the host
    first sees the tall window and is then resized to the stored state. A window closed before
    that call runs restores the flags itself.

    The host owns the window; the processor and its controllers, which hold all the state it shows,
    outlive it. Message thread only.
*/
class PluginEditor : public juce::AudioProcessorEditor,
                     public ViewController::Listener,
                     public RealtimeController::Listener,
                     public OfflineController::Listener
{
public:
    static constexpr int windowWidth = 597;
    static constexpr int headerHeight = 54;

    /** The window's height for a page (ViewController::Page) and the two keyboard flags. */
    static int getWindowHeight (int page, bool realtimeKeyboardShown, bool fileKeyboardShown) noexcept;

    /** Where the pages go in a window of this size: below the header, which they overlap by 6 px,
        18 px in from the sides and 19 px above the bottom. */
    static juce::Rectangle<int> getPageBounds (int width, int height) noexcept;

    PluginEditor (PluginProcessor& processor,
                  ViewController& viewController,
                  RealtimeController& realtimeController,
                  OfflineController& offlineController);
    ~PluginEditor() override;

    /** Shows the current page only, then fits the window's size. */
    void showPage();

    /** Sets the window's size for the current page and keyboard flags. */
    void updateSize();

    /** Gives the keyboard flags saved at opening back to the controllers (nothing once done), then,
        on the message thread, nudges the window's height so that the host takes the final size. */
    void restoreKeyboardState();

    // ViewController::Listener
    void viewChanged() override;
    void zoomFactorChanged() override;

    // RealtimeController::Listener and OfflineController::Listener
    void keyboardShownChanged() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    Header& getHeader() noexcept                                { return header; }
    MainContentRealTime& getRealtimePage() noexcept             { return realtimePage; }
    MainContentOffline& getFilePage() noexcept                  { return filePage; }
    BRELT::HelpView& getHelpPage() noexcept                     { return helpPage; }
    BRELT::PreferencesView& getPreferencesPage() noexcept       { return preferencesPage; }

    /** The page component for a ViewController::Page; null for any other number. */
    juce::Component* getPage (int page) noexcept;

    /** The tooltip window shared by all open editors. */
    juce::TooltipWindow& getTooltipWindow() noexcept            { return *tooltipWindow; }

private:
    void applyZoom();

    /** Gives the saved keyboard flags back; false when there were none. */
    bool restoreKeyboardFlags();

    PluginProcessor& pluginProcessor;
    ViewController& viewController;
    RealtimeController& realtimeController;
    OfflineController& offlineController;
    Header header;
    MainContentRealTime realtimePage;
    MainContentOffline filePage;
    BRELT::HelpView helpPage;
    BRELT::PreferencesView preferencesPage;
    juce::SharedResourcePointer<juce::TooltipWindow> tooltipWindow;

    // The keyboard flags (real time, file) as the window found them; empty once given back.
    std::optional<std::pair<bool, bool>> savedKeyboardFlags;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginEditor)
};
