/*
 * Links state modules into a tree through raw parent and child pointers, which addChild,
 * detachChild and the destructor keep matching on both sides. mergeStateInto walks the modules
 * from the top down and builds one tree, with one child tree per child module. restoreStateFrom
 * walks them the same way and hands each module its part back. A change climbs the parent chain
 * through stateChanged, and the master at the root saves on that change and on its timer.
 */
#include "ui_toolkit/state/InternalStateModul.h"

#include "ui_toolkit/state/UserSettings.h"

namespace tavrel
{

InternalStateModul::InternalStateModul (const juce::Identifier& typeToUse, bool withState)
    : type (typeToUse),
      state (typeToUse),
      stateful (withState)
{
}

InternalStateModul::~InternalStateModul()
{
    // Unlinking in both directions leaves no module holding a pointer to this one once it is gone.
    if (parent != nullptr)
        parent->detachChild (*this);

    for (auto* child : children)
        child->parent = nullptr;
}

void InternalStateModul::stateChanged (const juce::String& name)
{
    // A module without a parent drops the report; an empty name becomes this module's type before
    // the report climbs further.
    if (parent != nullptr)
        parent->stateChanged (name.isEmpty() ? type.toString() : name);
}

bool InternalStateModul::addChild (InternalStateModul& child)
{
    // Walking from this module up to the root rejects a child that would close a cycle: with A the
    // parent of B, B.addChild (A) meets A on the way up and fails.
    for (auto* ancestor = this; ancestor != nullptr; ancestor = ancestor->parent)
        if (ancestor == &child)
            return false;

    // Child trees are found by type when merging and restoring, so two children of one type would
    // share one tree.
    if (children.contains (&child) || hasChildOfType (child.type))
        return false;

    // The child is taken from its previous parent, so one parent at most lists it.
    if (child.parent != nullptr)
        child.parent->detachChild (child);

    child.parent = this;
    children.add (&child);
    return true;
}

bool InternalStateModul::hasChildOfType (const juce::Identifier& childType) const
{
    for (auto* child : children)
        if (child->type == childType)
            return true;

    return false;
}

void InternalStateModul::detachChild (InternalStateModul& child)
{
    children.removeFirstMatchingValue (&child);
    child.parent = nullptr;
}

void InternalStateModul::mergeStateInto (juce::ValueTree& target) const
{
    if (stateful)
    {
        // Every property and child the target held before is replaced by copies from the module's
        // own tree.
        target.copyPropertiesAndChildrenFrom (state, nullptr);
    }
    else
    {
        target.removeAllProperties (nullptr);
        target.removeAllChildren (nullptr);
    }

    for (auto* child : children)
    {
        // The returned tree refers to the node inside the target, so the child's merge writes into
        // the target itself.
        auto childTree = target.getOrCreateChildWithName (child->type, nullptr);
        child->mergeStateInto (childTree);
    }
}

void InternalStateModul::restoreStateFrom (const juce::ValueTree& source)
{
    if (stateful)
    {
        // Properties are replaced, and the own tree's children are rebuilt from the source without
        // the trees whose type belongs to a child module; createCopy keeps the own state from
        // sharing nodes with the source.
        state.copyPropertiesFrom (source, nullptr);
        state.removeAllChildren (nullptr);

        for (const auto& tree : source)
            if (! hasChildOfType (tree.getType()))
                state.appendChild (tree.createCopy(), nullptr);
    }

    for (auto* child : children)
        if (const auto childTree = source.getChildWithName (child->type); childTree.isValid())
            child->restoreStateFrom (childTree);
}

//==============================================================================
InternalStateMasterModul::InternalStateMasterModul (const juce::Identifier& typeToUse,
                                                    juce::ApplicationProperties& propertiesToUse,
                                                    int saveIntervalMilliseconds)
    : InternalStateModul (typeToUse),
      properties (&propertiesToUse)
{
    // A zero or negative interval starts no timer.
    if (saveIntervalMilliseconds > 0)
        startTimer (saveIntervalMilliseconds);
}

InternalStateMasterModul::~InternalStateMasterModul()
{
    stopTimer();
}

void InternalStateMasterModul::stateChanged (const juce::String&)
{
    // Each reported change, whatever its name, saves the whole merged tree at once.
    saveState();
}

bool InternalStateMasterModul::saveState()
{
    auto* settings = findUserSettings (*properties);

    // Without storage parameters there is nowhere to write, so nothing is built or serialised.
    if (settings == nullptr)
        return false;

    juce::ValueTree tree (getType());
    mergeStateInto (tree);

    juce::MemoryOutputStream stream;
    tree.writeToStream (stream);
    // The binary tree is stored as Base64 text under the master's type, the same key loadState
    // reads.
    settings->setValue (getType().toString(), stream.getMemoryBlock().toBase64Encoding());
    return true;
}

bool InternalStateMasterModul::loadState()
{
    auto* settings = findUserSettings (*properties);

    if (settings == nullptr)
        return false;

    const auto text = settings->getValue (getType().toString());
    juce::MemoryBlock data;

    // An empty entry means nothing was saved; text that is not Base64 fails here, before any
    // module changes.
    if (text.isEmpty() || ! data.fromBase64Encoding (text))
        return false;

    const auto tree = juce::ValueTree::readFromData (data.getData(), data.getSize());

    // Data that does not parse gives an invalid tree, which fails this check along with a tree of
    // another type.
    if (! tree.hasType (getType()))
        return false;

    restoreStateFrom (tree);
    return true;
}

void InternalStateMasterModul::timerCallback()
{
    // No save runs once there is no message manager or it has been asked to stop its loop.
    if (auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
        messageManager == nullptr || messageManager->hasStopMessageBeenSent())
        return;

    saveState();
}

} // namespace tavrel
