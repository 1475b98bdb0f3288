#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui_toolkit/layout/Section.h"

namespace tavrel::Layout
{

/** Puts a section tree over an existing component, the target: a plain layout component is added
    to the target and kept at the target's full size, and the root section follows it.

    The tree is root -> "contentRoot". Content goes into the content root's child "Content", which
    resetContent creates; the content root's own component is its background. The components of
    the tree's sections are children of the layout component.

    The target is held by a weak reference and may be deleted first. Message thread only.
*/
struct LayoutRoot : public juce::ComponentListener
{
    LayoutRoot();
    ~LayoutRoot() override;

    /** Takes the layout component off the current target (if any) and puts it on c, sized to c,
        named c's name + "::LayoutComponent". A null c only detaches. Moving the layout component
        calls out to the tree's components, which may delete either target or set another one
        (which then stays). */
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
    void replaceContentBackground (juce::Component* background);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LayoutRoot)
};

} // namespace tavrel::Layout
