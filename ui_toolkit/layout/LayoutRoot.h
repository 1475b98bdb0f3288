#pragma once

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui_toolkit/layout/Section.h"

namespace tavrel::Layout
{

/** Puts a section tree over an existing component, the target: a plain layout component is added
    to the target and kept at the target's full size, and the root section follows it.

    The tree is root -> "contentRoot". Content goes into the content root's child "Content", which
    resetContent creates; the content root's own component is its background. The components of
    the tree's sections are children of the layout component, which is the root section's
    component: leave it attached there.

    The target is held by a weak reference and may be deleted first.

    Edits from callbacks: setTarget, resetContent, setContentBackground and release call out, to
    the tree's components as they are taken out of a parent, deleted or placed (and to their
    listeners), and to the layout callbacks; so do a resize of the target and the deletion of this
    object. These may delete this object, either target, or the content root or any of its
    sections, set another target (which then stays), and edit the tree in any way Section allows.
    The operation then goes on only with what is still there: setTarget stops once this object is
    gone or another target was set; resetContent and setContentBackground stop once this object,
    or the content root they began with, is gone or the content root has left the tree; release
    detaches only while this object exists. The layout component never goes into itself or a
    component inside it: such a target is not taken. From the callbacks of its own deletion this
    object may no longer be used.

    Message thread only.
*/
struct LayoutRoot : public juce::ComponentListener
{
    LayoutRoot();
    ~LayoutRoot() override;

    /** Takes the layout component off the current target (if any) and puts it on c, sized to c,
        named c's name + "::LayoutComponent". A null c only detaches, and so does one that is the
        layout component or lies inside it. */
    void setTarget (juce::Component* c);

    /** Keeps the layout component at the target's full size. */
    void componentMovedOrResized (juce::Component& c, bool wasMoved, bool wasResized) override;

    juce::Component& getLayoutComponent() noexcept { return layoutComponent; }
    Section& getRootSection() noexcept { return root; }

    /** The section "contentRoot" (null only if someone removed it; the miss is then reported). */
    Section* getContentRoot();

    /** Empties the content root and gives it one child "Content" and a translucent black
        background (alpha 178 of 255); its size no longer follows its children. */
    void resetContent();

    /** Replaces the content root's background by a box of colour c, or by nothing when c is fully
        transparent. */
    void setContentBackground (juce::Colour c);

    /** Optionally resets the content, then detaches from the target. */
    void release (bool reset);

    juce::WeakReference<juce::Component> target;
    Section root { "root" };
    juce::Component layoutComponent;

private:
    // Detaches the content root's background, deleting it when the section owned it, and attaches
    // the new one (owned), unless the call-outs leave no content root to attach it to.
    void replaceContentBackground (Section& contentRoot, std::unique_ptr<juce::Component> background);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LayoutRoot)
};

} // namespace tavrel::Layout
