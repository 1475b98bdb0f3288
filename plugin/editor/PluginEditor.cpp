#include "plugin/editor/PluginEditor.h"

#include <utility>

#include "plugin/editor/Palette.h"
#include "plugin/processor/PluginProcessor.h"

namespace
{
// Around the pages: the header's height less the overlap, the side margins and the bottom margin.
constexpr int pageOverlap = 6;
constexpr int pageSideMargin = 18;
constexpr int pageBottomMargin = 19;
constexpr int pageChromeHeight = PluginEditor::headerHeight - pageOverlap + pageBottomMargin;

// The window is this much taller than its analysis page's content height.
constexpr int windowChromeHeight = 77;

constexpr ViewController::Page allPages[] { ViewController::filePage, ViewController::realtimePage,
                                            ViewController::helpPage, ViewController::preferencesPage };
} // namespace

/** Tells the window when its top-level component gets a peer or becomes visible: in a plug-in host,
    when the host attaches the view (there on the host's thread, which JUCE then takes as its message
    thread). */
class PluginEditor::HostAttachmentWatcher : private juce::ComponentMovementWatcher
{
public:
    explicit HostAttachmentWatcher (PluginEditor& editorToWatch)
        : juce::ComponentMovementWatcher (&editorToWatch), editor (editorToWatch)
    {
    }

private:
    void componentMovedOrResized (bool, bool) override  {}
    void componentPeerChanged() override                { editor.applyWaitingChanges(); }
    void componentVisibilityChanged() override          { editor.applyWaitingChanges(); }

    PluginEditor& editor;
};

int PluginEditor::getWindowHeight (int page, bool realtimeKeyboardShown, bool fileKeyboardShown) noexcept
{
    // Help and preferences keep the size of the file page.
    const auto keyboardShown = page == ViewController::realtimePage ? realtimeKeyboardShown : fileKeyboardShown;
    return AnalysisPage::getContentHeight (keyboardShown) + windowChromeHeight;
}

juce::Rectangle<int> PluginEditor::getPageBounds (int width, int height) noexcept
{
    return { pageSideMargin, headerHeight - pageOverlap,
             juce::jmax (0, width - 2 * pageSideMargin), juce::jmax (0, height - pageChromeHeight) };
}

PluginEditor::Content::Content (PluginProcessor& processor, ViewController& views)
    : header (views),
      realtimePage (processor),
      filePage (processor),
      helpPage (views),
      preferencesPage (processor)
{
}

PluginEditor::PluginEditor (PluginProcessor& processor,
                            ViewController& views,
                            RealtimeController& realtime,
                            OfflineController& offline)
    : juce::AudioProcessorEditor (processor),
      pluginProcessor (processor),
      viewController (views),
      realtimeController (realtime),
      offlineController (offline),
      content (std::make_unique<Content> (processor, views))
{
    viewController.addListener (this);
    realtimeController.addListener (this);
    offlineController.addListener (this);

    addAndMakeVisible (content->header);
    addAndMakeVisible (content->realtimePage);
    addChildComponent (content->filePage);
    addChildComponent (content->helpPage);
    addChildComponent (content->preferencesPage);
    content->realtimePage.toFront (true);

    resized();
    applyZoom();
    showPage();

    hostAttachmentWatcher = std::make_unique<HostAttachmentWatcher> (*this);
}

PluginEditor::~PluginEditor()
{
    releaseProcessorParts();
}

void PluginEditor::releaseProcessorParts()
{
    if (content == nullptr)
        return;

    hostAttachmentWatcher.reset();
    viewController.removeListener (this);
    realtimeController.removeListener (this);
    offlineController.removeListener (this);
    content.reset();
}

void PluginEditor::updateSize()
{
    if (isWaitingForHost())
    {
        sizeWaiting = true;
        return;
    }

    setSize (windowWidth, getCurrentWindowHeight());
}

int PluginEditor::getCurrentWindowHeight() const
{
    return getWindowHeight (viewController.getView(), realtimeController.getKeyboardShown(),
                            offlineController.getKeyboardShown());
}

void PluginEditor::showPage()
{
    const auto current = viewController.getView();

    for (auto page : allPages)
        getPage (page)->setVisible (page == current);

    updateSize();
}

juce::Component* PluginEditor::getPage (int page) noexcept
{
    if (content == nullptr)
        return nullptr;

    switch (page)
    {
        case ViewController::filePage:          return &content->filePage;
        case ViewController::realtimePage:      return &content->realtimePage;
        case ViewController::helpPage:          return &content->helpPage;
        case ViewController::preferencesPage:   return &content->preferencesPage;
        default:                                return nullptr;
    }
}

bool PluginEditor::isWaitingForHost() const
{
    const auto* parent = getParentComponent();
    return parent != nullptr && parent->getPeer() == nullptr;
}

void PluginEditor::applyWaitingChanges()
{
    if (isWaitingForHost())
        return;

    if (std::exchange (zoomWaiting, false))
        applyZoom();

    if (std::exchange (sizeWaiting, false))
        updateSize();
}

void PluginEditor::viewChanged()
{
    showPage();
}

void PluginEditor::zoomFactorChanged()
{
    applyZoom();
    updateSize();
}

void PluginEditor::applyZoom()
{
    // The host sizes its window from the view's size times this scale.
    if (isWaitingForHost())
    {
        zoomWaiting = true;
        return;
    }

    // The settings keep the factor within 0.5 to 1.5.
    const auto zoom = viewController.getZoomFactor();
    auto& desktop = juce::Desktop::getInstance();

    if (desktop.getGlobalScaleFactor() != zoom)
        desktop.setGlobalScaleFactor (zoom);
}

void PluginEditor::keyboardShownChanged()
{
    updateSize();
}

void PluginEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (Palette::windowBackground));
}

void PluginEditor::resized()
{
    if (content == nullptr)
        return;

    content->header.setBounds (0, 0, getWidth(), headerHeight);

    const auto pageBounds = getPageBounds (getWidth(), getHeight());

    for (auto page : allPages)
        getPage (page)->setBounds (pageBounds);
}

void PluginEditor::parentHierarchyChanged()
{
    // A window that let go of the processor's parts has nothing waiting, and must not look.
    if (content != nullptr)
        applyWaitingChanges();
}

void PluginEditor::parentSizeChanged()
{
    // A host that embeds the window with XEmbed makes JUCE set the wrapper's bounds from the
    // window's physical size as if the zoom were 1, and the wrapper stretches this window with it:
    // everything would be drawn at the zoom squared until the host next sizes the view. The window
    // has one size for each page and keyboard state, so it takes that back at once, before anything
    // is drawn, which also asks the host to size the wrapper to it again. A host that answers with
    // yet another size is not asked again from within its answer. A window that let go of the
    // processor's parts no longer knows its size.
    if (hasReleasedProcessorParts() || restoringSize
        || (getWidth() == windowWidth && getHeight() == getCurrentWindowHeight()))
        return;

    const juce::ScopedValueSetter<bool> restoring (restoringSize, true);
    updateSize();
}
