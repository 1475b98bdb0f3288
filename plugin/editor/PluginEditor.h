#pragma once

#include <memory>

#include <juce_audio_processors/juce_audio_processors.h>

#include "plugin/editor/Header.h"
#include "plugin/editor/HelpView.h"
#include "plugin/editor/MainContentOffline.h"
#include "plugin/editor/MainContentRealTime.h"
#include "plugin/editor/PreferencesView.h"
#include "plugin/processor/OfflineController.h"
#include "plugin/processor/PluginProcessor.h"
#include "plugin/processor/RealtimeController.h"
#include "plugin/processor/ViewController.h"
#include "ui_toolkit/RobotoTypefaceLookAndFeel.h"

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

    The host owns the window. The processor and its controllers hold all the state it shows and
    normally outlive it. A processor that goes first (a host that ends the plug-in with the window
    open) has the window let go of them before it goes (releaseProcessorParts); the window then
    stays an empty background until the host deletes it. The window holds the shared look-and-feel
    its views draw with for as long as it lives. Message thread only.
*/
class PluginEditor : public juce::AudioProcessorEditor,
                     public PluginProcessor::PartsHolder,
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

    /** releaseProcessorParts, unless the processor had it done. */
    ~PluginEditor() override;

    /** Stops listening to the controllers and destroys the header and the pages, each of which
        leaves what it listens to as it goes (its timers and pending calls go with it). From then
        on nothing of the window touches the processor or its parts; showPage, updateSize and the
        page getters must not be called. A second call does nothing. */
    void releaseProcessorParts() override;

    /** Whether releaseProcessorParts has run. */
    bool hasReleasedProcessorParts() const noexcept             { return content == nullptr; }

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

    Header& getHeader() noexcept                                { return content->header; }
    MainContentRealTime& getRealtimePage() noexcept             { return content->realtimePage; }
    MainContentOffline& getFilePage() noexcept                  { return content->filePage; }
    BRELT::HelpView& getHelpPage() noexcept                     { return content->helpPage; }
    BRELT::PreferencesView& getPreferencesPage() noexcept       { return content->preferencesPage; }

    /** The page component for a ViewController::Page; null for any other number, and once the
        window has let go of the processor's parts. */
    juce::Component* getPage (int page) noexcept;

    /** The tooltip window shared by all open editors. */
    juce::TooltipWindow& getTooltipWindow() noexcept            { return *tooltipWindow; }

private:
    class HostAttachmentWatcher;

    /** The parts of the window that work with the processor's parts. */
    struct Content
    {
        Content (PluginProcessor& processor, ViewController& viewController);

        Header header;
        MainContentRealTime realtimePage;
        MainContentOffline filePage;
        BRELT::HelpView helpPage;
        BRELT::PreferencesView preferencesPage;
    };

    void applyZoom();

    /** The window's height for the current page and keyboard flags. */
    int getCurrentWindowHeight() const;

    /** True while the window sits in a parent that is on no screen: a plug-in wrapper whose view
        the host has not attached yet. */
    bool isWaitingForHost() const;

    /** Applies a zoom or size change that waited for the host, once the window is on screen. */
    void applyWaitingChanges();

    // Declared first, so that it goes last: once the processor has gone, this may be the last hold.
    juce::SharedResourcePointer<tavrel::RobotoTypefaceLookAndFeel> lookAndFeel;
    PluginProcessor& pluginProcessor;
    ViewController& viewController;
    RealtimeController& realtimeController;
    OfflineController& offlineController;
    std::unique_ptr<Content> content;
    juce::SharedResourcePointer<juce::TooltipWindow> tooltipWindow;
    std::unique_ptr<HostAttachmentWatcher> hostAttachmentWatcher;
    bool zoomWaiting = false, sizeWaiting = false, restoringSize = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginEditor)
};
