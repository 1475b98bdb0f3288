#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavrel
{

/** Adds a component to a parent for as long as the attachment lasts: the child is added (and made
    visible) on construction and taken off again by release() or the destructor. Owns neither
    component; both are held weakly, so either may be deleted first. Message thread only.
*/
class ChildAttachment
{
public:
    ChildAttachment (juce::Component* parent, juce::Component* child);
    ~ChildAttachment();

    /** Removes the child from the parent, with the parent's and the child's notifications, when
        both still exist and the child is still one of the parent's children. A child that has
        moved to another parent stays there. */
    void release();

    juce::Component* getParent() const noexcept { return parent.getComponent(); }
    juce::Component* getChild() const noexcept  { return child.getComponent(); }

private:
    juce::Component::SafePointer<juce::Component> parent;
    // Weak as well: a deleted child's address may be reused by another child of the same parent,
    // which release() must not take away.
    juce::Component::SafePointer<juce::Component> child;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChildAttachment)
};

} // namespace tavrel
