#pragma once

#include <atomic>
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavrel
{

/** A soft drop shadow for a component, drawn in a separate window directly behind it: a child of
    the component's parent, or a desktop window of its own when the component is on the desktop.

    The effect follows its owner: the shadow window exists while the owner is showing with a size,
    keeps the owner's bounds grown by `margin` on every side and stays directly behind it; it goes
    when the owner is hidden or sized to nothing, and comes back when it shows again. When the
    owner moves between the desktop and a parent, the window moves with it.

    The effect owns the shadow window; the owner is not owned and must outlive the effect or be
    detached first (setOwner (nullptr)). Message thread only.
*/
class DropShadowFX : public juce::ComponentListener
{
public:
    /** Room around the owner inside the shadow window, in pixels: the widest shadow it can show. */
    static constexpr int margin = 40;

    explicit DropShadowFX (const juce::DropShadow& shadow);
    ~DropShadowFX() override;

    /** Makes the effect follow a component (null: none) and updates the shadow. */
    void setOwner (juce::Component* component);
    juce::Component* getOwner() const noexcept { return owner; }

    /** The shadow window, or null while there is none. */
    juce::Component* getShadowWindow() const noexcept { return shadowWindow.getComponent(); }

    /** The shadow window's bounds for an owner's bounds: grown by margin, sizes not below 0. */
    static juce::Rectangle<int> getShadowWindowBounds (juce::Rectangle<int> ownerBounds);

    /** Paints the shadow of the owner's rounded outline (corners of 6) at `margin` from its own
        top-left corner, so the shadow lies exactly under the owner. Takes no mouse clicks. */
    class ShadowWindow : public juce::Component
    {
    public:
        ShadowWindow (juce::Component& owner, const juce::DropShadow& shadow);
        ~ShadowWindow() override;

        void paint (juce::Graphics& g) override;

    private:
        SafePointer<juce::Component> owner;
        juce::DropShadow shadow;
        juce::Point<int> ownerOffset { margin, margin };

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ShadowWindow)
    };

    void componentMovedOrResized (juce::Component& component, bool wasMoved, bool wasResized) override;
    void componentBroughtToFront (juce::Component& component) override;
    void componentVisibilityChanged (juce::Component& component) override;
    void componentChildrenChanged (juce::Component& component) override;
    void componentParentHierarchyChanged (juce::Component& component) override;

private:
    void attachToParent();
    void updateShadow();
    bool isShadowWindowPlacedForOwner() const;
    void deleteShadowWindow();

    juce::Component* owner = nullptr;
    juce::DropShadow shadow;
    // A safe pointer, not a unique one: the window is a child of the owner's parent, which may
    // delete its children itself.
    juce::Component::SafePointer<ShadowWindow> shadowWindow;
    bool updating = false;
    juce::Component::SafePointer<juce::Component> ownerParent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DropShadowFX)
};

/** The toolkit's floating window: it puts itself on the desktop centred over a target area (or
    the look-and-feel source, its host, or the display under the mouse), draws the dark rounded
    panel with a soft drop shadow behind it, can be dragged with the mouse, and closes on Escape
    (when modal), on a double click or a click outside (when asked to).

    Ownership: a panel shown with show() or showOnMessageThread() is created with new and owns
    itself: a modal panel is deleted by the modal manager once dismissed, a non-modal one deletes
    itself when closed; either deletes itself at once when its host is hidden or deleted, or (when
    asked to) on a click outside. A panel run with runModal() belongs to its caller, survives its
    host and is never deleted by itself; a click outside then closes it with 0.

    Results: close() ends with 0, closeWithResult() with its value; getResult() is 0 until then.
    A modal callback, when set, is told the result once the panel is dismissed; that is how a
    caller learns the answer without a modal loop.

    Message thread only, except showOnMessageThread().
*/
class Panel : public juce::Component,
              public juce::ComponentListener
{
public:
    /** A panel of the given initial bounds; when lookAndFeelSource is given, the panel takes over
        the look-and-feel in effect for it. The source is not owned and may go away. */
    Panel (const juce::Rectangle<int>& bounds, juce::Component* lookAndFeelSource);
    ~Panel() override;

    //==============================================================================
    /** Centres the panel and puts it on the desktop: on the target's centre at its initial size
        when the target has a size; else on the look-and-feel source's centre at its initial size;
        else on its host's centre; else on the centre of the display nearest the mouse (left where
        it is without any display). A modal panel enters the modal state with the keyboard focus;
        inside a plug-in host the panel stays on top of other windows. */
    void show (juce::Rectangle<int> target = {});

    /** show() with no target, run on the message thread; blocks the calling thread until it has
        run. Any thread. */
    void showOnMessageThread();

    /** Shows the panel, runs a modal loop until it is dismissed and returns getResult(). The panel
        then belongs to the caller, who destroys it. Only for callers that may block the message
        thread (never inside a plug-in host's callbacks). */
    int runModal (juce::Rectangle<int> target = {});

    /** Ends the panel with 0. */
    void close();
    /** Stores the result and ends the panel with it: a modal panel leaves the modal state; a
        non-modal one hides, tells its modal callback and, when shown as its own owner, deletes
        itself once the current callback has returned. */
    void closeWithResult (int value);

    /** The value the panel was last closed with (0 before the first close). */
    virtual int getResult() const;

    /** The component the panel is shown for: the plug-in window under the mouse, or null (the
        first other desktop window then serves). Queried by show(). */
    virtual juce::Component* getHostComponent();

    //==============================================================================
    void setModal (bool shouldBeModal) noexcept                  { modal = shouldBeModal; }
    bool isModal() const noexcept                                { return modal; }
    void setDismissOnOutsideClick (bool shouldDismiss) noexcept  { dismissOnOutsideClick = shouldDismiss; }
    void setCloseOnDoubleClick (bool shouldClose) noexcept       { closeOnDoubleClick = shouldClose; }

    /** Told the result once the panel is dismissed (modal or not); the panel takes ownership.
        Set it before show(). */
    void setModalCallback (juce::ModalComponentManager::Callback* callback);

    bool isOwnedByCaller() const noexcept { return ownedByCaller; }
    bool isClosing() const noexcept       { return closing.load(); }

    /** The component the panel listens to as its host (null when none). */
    juce::Component* getHost() const noexcept { return host.getComponent(); }

    const DropShadowFX& getShadowEffect() const noexcept { return shadowEffect; }

    /** The panel's bounds when centred on a point: x = centre x - width / 2, the same for y. */
    static juce::Rectangle<int> centredOn (juce::Rectangle<int> bounds, juce::Point<int> centre);

    //==============================================================================
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    /** Escape closes a modal panel with 0. Every key is reported as handled, so none reaches the
        windows behind a focused panel. */
    bool keyPressed (const juce::KeyPress& key) override;
    void broughtToFront() override;
    void inputAttemptWhenModal() override;

    void componentVisibilityChanged (juce::Component& component) override;
    void componentBeingDeleted (juce::Component& component) override;

private:
    void placeForShow (juce::Rectangle<int> target);
    void findFallbackHost();
    void stopListeningToHost();
    void deleteSelfBecauseHostWent();

    juce::Component::SafePointer<juce::Component> lookAndFeelSource;
    int result = 0;
    DropShadowFX shadowEffect { juce::DropShadow (juce::Colour (0x90000000), 4, {}) };
    std::unique_ptr<juce::ModalComponentManager::Callback> modalCallback;
    bool dismissOnOutsideClick = false;
    bool modal = true;
    bool ownedByCaller = false;
    bool closeOnDoubleClick = false;
    juce::Point<int> dragOffset;
    juce::Rectangle<int> initialBounds;
    juce::Component::SafePointer<juce::Component> host;
    std::atomic<bool> closing { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Panel)
};

} // namespace tavrel
