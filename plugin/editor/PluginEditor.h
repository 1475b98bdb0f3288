#pragma once

#include <memory>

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

    The window opens at its final size: the page last shown, with the keyboard flags as they
    are and the stored zoom, so a plug-in host reads that size before it attaches the view. While
    the window sits in a host's wrapper that the host has not attached (the wrapper has no peer),
    size and zoom changes wait and are applied once the wrapper is shown, on the thread that shows
    it; a host then never hears of a size change from a view it has not attached. A parent that
    stretches the window to another size (JUCE's wrapper does when an XEmbed host embeds it at a
    zoom other than 1) gets the window's own size back at once.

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

    /** Sets the window's size for the current page and keyboard flags (later, while the host has
        not attached the window). */
    void updateSize();

    // ViewController::Listener
    void viewChanged() override;
    void zoomFactorChanged() override;

    // RealtimeController::Listener and OfflineController::Listener
    void keyboardShownChanged() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void parentHierarchyChanged() override;
    void parentSizeChanged() override;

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
    class HostAttachmentWatcher;

    void applyZoom();

    /** The window's height for the current page and keyboard flags. */
    int getCurrentWindowHeight() const;

    /** True while the window sits in a parent that is on no screen: a plug-in wrapper whose view
        the host has not attached yet. */
    bool isWaitingForHost() const;

    /** Applies a zoom or size change that waited for the host, once the window is on screen. */
    void applyWaitingChanges();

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
    std::unique_ptr<HostAttachmentWatcher> hostAttachmentWatcher;
    bool zoomWaiting = false, sizeWaiting = false, restoringSize = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginEditor)
};
