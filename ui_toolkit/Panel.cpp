/*
 * Keeps a shadow window stacked behind a component, and builds on it a floating panel that places
 * itself, can be dragged and ends itself. DropShadowFX listens to its owner and to the owner's
 * parent, and each relevant event runs updateShadow, which deletes, recreates or repositions the
 * ShadowWindow. Panel holds a DropShadowFX pointed at itself. show() places the panel on the
 * desktop and starts listening to a host. A panel ends through closeWithResult, the modal manager,
 * or deleting itself when its host goes; the closing flag stops drags and relayouts once teardown
 * has begun.
 */
#include "ui_toolkit/Panel.h"

#include "ui_toolkit/PlatformWindow.h"
#include "ui_toolkit/SystemInformation.h"
#include "ui_toolkit/drawing/PanelDrawing.h"

namespace tavrel
{

//==============================================================================
DropShadowFX::ShadowWindow::ShadowWindow (juce::Component& ownerToShadow, const juce::DropShadow& shadowToDraw)
    : juce::Component ("Shadow"), owner (&ownerToShadow), shadow (shadowToDraw)
{
}

DropShadowFX::ShadowWindow::~ShadowWindow() = default;

void DropShadowFX::ShadowWindow::paint (juce::Graphics& g)
{
    // The owner pointer is a SafePointer, so it reads null once the owner has been deleted.
    if (owner == nullptr)
        return;

    juce::Path outline;
    outline.addRoundedRectangle (0.0f, 0.0f, (float) owner->getWidth(), (float) owner->getHeight(), 6.0f);
    // For a 200x100 owner the window is 280x180, and the outline moved by (40, 40) spans (40, 40)
    // to (240, 140), exactly over the owner.
    outline.applyTransform (juce::AffineTransform::translation (ownerOffset.toFloat()));
    shadow.drawForPath (g, outline);
}

//==============================================================================
DropShadowFX::DropShadowFX (const juce::DropShadow& shadowToUse)
    : shadow (shadowToUse)
{
}

DropShadowFX::~DropShadowFX()
{
    // Both listener registrations are dropped before the window goes, so no callback reaches a
    // half-destroyed effect.
    if (owner != nullptr)
        owner->removeComponentListener (this);

    if (ownerParent != nullptr)
        ownerParent->removeComponentListener (this);

    deleteShadowWindow();
}

juce::Rectangle<int> DropShadowFX::getShadowWindowBounds (juce::Rectangle<int> ownerBounds)
{
    // Owner (100, 50, 200, 100) gives (60, 10, 280, 180); a width of -90 would give -10, clamped
    // to 0.
    return { ownerBounds.getX() - margin, ownerBounds.getY() - margin,
             juce::jmax (0, ownerBounds.getWidth() + 2 * margin),
             juce::jmax (0, ownerBounds.getHeight() + 2 * margin) };
}

void DropShadowFX::setOwner (juce::Component* component)
{
    if (component == owner)
        return;

    if (owner != nullptr)
        owner->removeComponentListener (this);

    owner = component;
    // The parent is listened to because child changes there can reorder or remove the shadow
    // window.
    attachToParent();

    if (owner != nullptr)
        owner->addComponentListener (this);

    updateShadow();
}

void DropShadowFX::attachToParent()
{
    if (ownerParent != nullptr)
        ownerParent->removeComponentListener (this);

    ownerParent = owner != nullptr ? owner->getParentComponent() : nullptr;

    if (ownerParent != nullptr)
        ownerParent->addComponentListener (this);
}

bool DropShadowFX::isShadowWindowPlacedForOwner() const
{
    // Only called from updateShadow after both owner and shadowWindow were found non-null.
    if (owner->isOnDesktop())
        return shadowWindow->isOnDesktop();

    return shadowWindow->getParentComponent() == owner->getParentComponent();
}

void DropShadowFX::updateShadow()
{
    // Creating, stacking and resizing the window fire listener callbacks that call back here; the
    // flag, reset on return by the ScopedValueSetter, stops that recursion.
    if (updating)
        return;

    const juce::ScopedValueSetter<bool> guard (updating, true);

    if (owner == nullptr || ! owner->isShowing() || owner->getWidth() <= 0 || owner->getHeight() <= 0)
    {
        deleteShadowWindow();
        return;
    }

    // The owner may have moved between the desktop and a parent since the window was made.
    if (shadowWindow != nullptr && ! isShadowWindowPlacedForOwner())
        deleteShadowWindow();

    // The owner is showing here, so it is on the desktop or has a parent, and one branch below
    // places the window.
    if (shadowWindow == nullptr)
    {
        shadowWindow = new ShadowWindow (*owner, shadow);
        shadowWindow->setVisible (true);
        shadowWindow->setInterceptsMouseClicks (false, false);

        if (owner->isOnDesktop())
        {
            // Gives the window a non-empty size before it gets a desktop peer; the real bounds are
            // set further down.
            shadowWindow->setBounds (shadowWindow->getX(), shadowWindow->getY(), 1, 1);
            addToDesktopWithTransparency (*shadowWindow, juce::ComponentPeer::windowIsTemporary
                                                             | juce::ComponentPeer::windowIgnoresMouseClicks
                                                             | juce::ComponentPeer::windowIgnoresKeyPresses);
        }
        else if (auto* parent = owner->getParentComponent())
        {
            // addChildComponent keeps the visibility already set to true, so the window appears at
            // once.
            parent->addChildComponent (shadowWindow.getComponent());
            shadowWindow->toBehind (owner);
        }
    }

    // A window kept on top of the others (a panel inside a plug-in host) takes its shadow along,
    // or the shadow would drop behind the host's window.
    if (shadowWindow->isOnDesktop())
        shadowWindow->setAlwaysOnTop (owner->isAlwaysOnTop());

    shadowWindow->setBounds (getShadowWindowBounds (owner->getBounds()));
    // Repeated on every update because the owner may have been brought to front since the last
    // one.
    shadowWindow->toBehind (owner);
}

void DropShadowFX::deleteShadowWindow()
{
    // If the parent already deleted the window, the SafePointer is null and deleting it does
    // nothing.
    delete shadowWindow.getComponent();
    shadowWindow = nullptr;
}

void DropShadowFX::componentMovedOrResized (juce::Component& component, bool, bool)
{
    if (&component == owner)
        updateShadow();
}

void DropShadowFX::componentBroughtToFront (juce::Component& component)
{
    if (&component == owner)
        updateShadow();
}

void DropShadowFX::componentVisibilityChanged (juce::Component& component)
{
    if (&component == owner)
        updateShadow();
}

void DropShadowFX::componentChildrenChanged (juce::Component&)
{
    // Not filtered by component: changes among the owner's children or the parent's both reach
    // here, and either can change the stacking.
    updateShadow();
}

void DropShadowFX::componentParentHierarchyChanged (juce::Component& component)
{
    if (&component != owner)
        return;

    // Moves the parent listener from the old parent to the new one before the shadow is placed
    // again.
    attachToParent();
    updateShadow();
}

//==============================================================================
Panel::Panel (const juce::Rectangle<int>& bounds, juce::Component* source)
    : juce::Component ("Panel"), lookAndFeelSource (source), initialBounds (bounds)
{
    setBounds (bounds);
    setOpaque (false);
    // The panel is not yet showing, so no shadow window is made here; the events fired by show()
    // bring it.
    shadowEffect.setOwner (this);

    if (source != nullptr)
        setLookAndFeel (&source->getLookAndFeel());
}

Panel::~Panel()
{
    // Host listening stops first, so host events can no longer trigger a second delete during
    // destruction.
    stopListeningToHost();
    closing = true;
    setLookAndFeel (nullptr);
    shadowEffect.setOwner (nullptr);
}

juce::Rectangle<int> Panel::centredOn (juce::Rectangle<int> bounds, juce::Point<int> centre)
{
    // Bounds 200x100 on centre (500, 300) give (400, 250); a width of 201 halves to 100.
    return bounds.withPosition (centre.x - bounds.getWidth() / 2, centre.y - bounds.getHeight() / 2);
}

void Panel::placeForShow (juce::Rectangle<int> target)
{
    // The target and look-and-feel branches use the initial size, while the host and display
    // branches keep the current one.
    if (target.getWidth() > 0 && target.getHeight() > 0)
    {
        setBounds (centredOn (initialBounds, target.getCentre()));
    }
    else if (lookAndFeelSource != nullptr)
    {
        setBounds (centredOn (initialBounds, lookAndFeelSource->getScreenBounds().getCentre()));
    }
    else if (host != nullptr)
    {
        setBounds (centredOn (getBounds(), host->getScreenBounds().getCentre()));
    }
    else
    {
        const auto mouse = juce::Desktop::getMousePosition();

        // With no display for the mouse position, the panel keeps its bounds.
        if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint (mouse))
            setBounds (centredOn (getBounds(), display->userArea.getCentre()));
    }
}

void Panel::findFallbackHost()
{
    // Neither the panel itself nor a shadow window may serve: the panel would delete itself as
    // soon as it, or its shadow, went away.
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
    {
        auto* candidate = desktop.getComponent (i);

        // The first qualifying component in desktop order becomes the host.
        if (candidate != this && dynamic_cast<DropShadowFX::ShadowWindow*> (candidate) == nullptr)
        {
            host = candidate;
            return;
        }
    }
}

void Panel::show (juce::Rectangle<int> target)
{
    stopListeningToHost();
    // Any previous host is released first; placeForShow reads the new host.
    host = getHostComponent();
    placeForShow (target);

    // Lays out children at the final bounds before the window appears.
    resized();
    addToDesktopWithTransparency (*this, 0);

    // Runs after addToDesktop, so the panel is itself among the desktop components, which is why
    // findFallbackHost skips it.
    if (host == nullptr)
        findFallbackHost();

    if (host != nullptr)
        host->addComponentListener (this);

    if (modal)
    {
        // The callback's ownership passes to the modal manager, which deletes the panel on
        // dismissal only when it is not caller-owned.
        enterModalState (true, modalCallback.release(), ! ownedByCaller);
        toFront (true);
    }
    else
    {
        toFront (true);
        setVisible (true);
    }

    if (! juce::JUCEApplicationBase::isStandaloneApp())
        setAlwaysOnTop (true);
}

void Panel::showOnMessageThread()
{
    // callFunctionOnMessageThread waits for the lambda, so the panel stays referenced only for the
    // length of the call.
    juce::MessageManager::getInstance()->callFunctionOnMessageThread ([] (void* panel) -> void*
    {
        static_cast<Panel*> (panel)->show();
        return nullptr;
    }, this);
}

int Panel::runModal (juce::Rectangle<int> target)
{
    // Set before show(), so enterModalState is told not to delete the panel.
    ownedByCaller = true;
    show (target);
   #if JUCE_MODAL_LOOPS_PERMITTED
    runModalLoop();
   #else
    jassertfalse; // runModal needs JUCE_MODAL_LOOPS_PERMITTED
   #endif
    return getResult();
}

void Panel::close()
{
    closeWithResult (0);
}

void Panel::closeWithResult (int value)
{
    result = value;

    // false asks whether the panel is modal at any level, not only the foremost.
    if (isCurrentlyModal (false))
    {
        // closing is set only when the modal manager is about to delete the panel.
        if (! ownedByCaller)
            closing = true;

        exitModalState (value);
        return;
    }

    // A non-modal panel has no modal manager to end it: it hides and reports, and when it was shown
    // as its own owner it goes once the current callback has returned. One never shown may live on
    // its creator's stack and is left alone.
    setVisible (false);

    // Moving the callback out means it is called at most once and then released.
    if (auto callback = std::move (modalCallback))
        callback->modalStateFinished (value);

    if (! ownedByCaller && isOnDesktop())
    {
        closing = true;
        // If the panel is deleted before the async call runs, the SafePointer is null and the
        // delete does nothing.
        juce::MessageManager::callAsync ([panel = SafePointer<Panel> (this)] { delete panel.getComponent(); });
    }
}

int Panel::getResult() const
{
    return result;
}

juce::Component* Panel::getHostComponent()
{
    return findBasePeerUnderMouse();
}

void Panel::setModalCallback (juce::ModalComponentManager::Callback* callback)
{
    modalCallback.reset (callback);
}

//==============================================================================
void Panel::mouseDown (const juce::MouseEvent& e)
{
    // Pressing at (10, 5) inside the panel, then dragging to screen (300, 200), puts the top-left
    // corner at (290, 195), so the grabbed point stays under the pointer.
    dragOffset = e.getEventRelativeTo (this).position.roundToInt();
}

void Panel::mouseDrag (const juce::MouseEvent& e)
{
    if (closing)
        return;

    setBounds (getBounds().withPosition (e.getScreenPosition() - dragOffset));
}

void Panel::mouseDoubleClick (const juce::MouseEvent&)
{
    if (closeOnDoubleClick)
        close();
}

void Panel::paint (juce::Graphics& g)
{
    drawPanelBackground (g, getWidth(), getHeight());
    drawPanelOutline (g, getWidth(), getHeight());
}

bool Panel::keyPressed (const juce::KeyPress& key)
{
    // Escape on a non-modal panel is ignored, but still reported as handled below.
    if (key.getKeyCode() == juce::KeyPress::escapeKey && modal)
        close();

    return true;
}

void Panel::broughtToFront()
{
    // Skipped while closing, so a panel being torn down is not laid out again.
    if (! closing)
        resized();
}

void Panel::inputAttemptWhenModal()
{
    if (dismissOnOutsideClick)
    {
        // A caller-owned panel still sits on its caller's stack: it ends instead of deleting itself.
        if (ownedByCaller)
        {
            close();
            return;
        }

        stopListeningToHost();
        closing = true;
        // Nothing touches members after this; the return follows at once.
        delete this;
        return;
    }

    // Without dismissal the modal panel is raised so the user sees what blocks the input.
    if (isCurrentlyModal (true))
        toFront (true);
}

//==============================================================================
void Panel::componentVisibilityChanged (juce::Component& component)
{
    // A host that is merely hidden counts as gone, just as a deleted one does.
    if (&component == host.getComponent() && ! component.isShowing())
        deleteSelfBecauseHostWent();
}

void Panel::componentBeingDeleted (juce::Component& component)
{
    if (&component == host.getComponent())
        deleteSelfBecauseHostWent();
}

void Panel::deleteSelfBecauseHostWent()
{
    // A caller-owned panel outlives its host and is destroyed by its caller.
    if (ownedByCaller)
        return;

    stopListeningToHost();
    closing = true;
    delete this;
}

void Panel::stopListeningToHost()
{
    if (host != nullptr)
        host->removeComponentListener (this);

    // Cleared even when already null, so show() and the destructor always leave no host behind.
    host = nullptr;
}

} // namespace tavrel
