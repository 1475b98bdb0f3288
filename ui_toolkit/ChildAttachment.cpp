/*
 * Adds a child to a parent on construction when both exist and the child is neither the parent nor
 * one of its parents, and removes it again on release or destruction.
 */
#include "ui_toolkit/ChildAttachment.h"

namespace tavrel
{

ChildAttachment::ChildAttachment (juce::Component* parentToUse, juce::Component* childToUse)
    : parent (parentToUse), child (childToUse)
{
    // A component cannot hold itself or one of its own parents.
    if (parent != nullptr && child != nullptr
        && parent.getComponent() != child.getComponent() && ! child->isParentOf (parent))
        parent->addAndMakeVisible (*child);
}

ChildAttachment::~ChildAttachment()
{
    release();
}

void ChildAttachment::release()
{
    if (parent == nullptr || child == nullptr)
        return;

    // Below 0 when the child has moved to another parent.
    const auto index = parent->getIndexOfChildComponent (child);

    if (index >= 0)
        parent->removeChildComponent (index);
}

} // namespace tavrel
