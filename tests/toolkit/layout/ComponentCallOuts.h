#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "tests/toolkit/layout/LayoutTestSupport.h"
#include "ui_toolkit/layout/Section.h"

namespace tavrel::test
{

/** The calls through which JUCE tells a component, or a listener of one, of a change. */
enum class Call
{
    resized,
    moved,
    visibilityChanged,
    parentHierarchyChanged,
    childrenChanged,
    listenerMovedOrResized,
    listenerVisibilityChanged,
    listenerParentHierarchyChanged,
    listenerChildrenChanged,
    listenerBeingDeleted
};

using CallHandler = std::function<void (juce::Component&, Call)>;

/** A component that reports its calls, as a panel that rebuilds its layout from them would act. */
struct Probe : public juce::Component
{
    CallHandler onCall;

    void resized() override { tell (Call::resized); }
    void moved() override { tell (Call::moved); }
    void visibilityChanged() override { tell (Call::visibilityChanged); }
    void parentHierarchyChanged() override { tell (Call::parentHierarchyChanged); }
    void childrenChanged() override { tell (Call::childrenChanged); }

    void tell (Call call)
    {
        if (onCall != nullptr)
            onCall (*this, call);
    }
};

/** A listener that reports the calls of the components it listens to. */
struct Listener : public juce::ComponentListener
{
    CallHandler onCall;

    void componentMovedOrResized (juce::Component& c, bool, bool) override { onCall (c, Call::listenerMovedOrResized); }
    void componentVisibilityChanged (juce::Component& c) override { onCall (c, Call::listenerVisibilityChanged); }
    void componentParentHierarchyChanged (juce::Component& c) override { onCall (c, Call::listenerParentHierarchyChanged); }
    void componentChildrenChanged (juce::Component& c) override { onCall (c, Call::listenerChildrenChanged); }
    void componentBeingDeleted (juce::Component& c) override { onCall (c, Call::listenerBeingDeleted); }
};

/** Tells whether a component sits where the test itself put it (in a container of its own, say).
    The tree leaves such a component there while the tree has no root component, and the root's
    component may hold it besides the tree's components. */
using PutByTest = std::function<bool (const juce::Component&)>;

/** A line for each component that more than one section of these trees holds. */
inline std::vector<std::string> componentsHeldTwice (const std::vector<const Layout::Section*>& roots)
{
    std::vector<std::string> found;
    std::set<const juce::Component*> held;

    for (const auto* root : roots)
        for (const auto* s : sectionsInPreOrder (*root))
            if (const auto* c = s->getComponent(); c != nullptr && ! held.insert (c).second)
                found.push_back (s->getName().toStdString() + ": component '" + c->getName().toStdString() + "' held by another section too");

    return found;
}

/** What breaks the promises of a section tree, one line each (none when it holds together):
    depths and effective visibilities follow from the parents; no two sections hold the same
    component; each component sits in the root's component (unless it holds the root's component
    itself) and is shown exactly when its section is effectively visible; the root's component
    holds no other component. Without a root component, a component sits nowhere, or where the
    test put it. */
inline std::vector<std::string> inconsistencies (const Layout::Section& root, const PutByTest& putByTest = {})
{
    const auto isWhereTheTestPutIt = [&putByTest] (const juce::Component& c) { return putByTest != nullptr && putByTest (c); };
    auto found = componentsHeldTwice ({ &root });
    auto* rootComponent = root.getComponent();
    std::set<juce::Component*> attached;

    for (const auto* s : sectionsInPreOrder (root))
    {
        const auto name = s->getName().toStdString() + ": ";

        if (const auto* parent = s->getParentSection())
        {
            if (s->getDepth() != parent->getDepth() + 1)
                found.push_back (name + "depth " + std::to_string (s->getDepth()));

            const auto inherited = s->getVisibility() != Layout::visible ? s->getVisibility() : parent->getEffectiveVisibility();

            if (s->getEffectiveVisibility() != inherited)
                found.push_back (name + "effective visibility " + std::to_string (s->getEffectiveVisibility()));
        }

        if (auto* c = s->getComponent())
        {
            if (c->isVisible() != s->isEffectivelyVisible())
                found.push_back (name + (c->isVisible() ? "component shown" : "component hidden"));

            if (c != rootComponent)
            {
                attached.insert (c);
                const auto* at = c->getParentComponent();
                const auto placed = rootComponent != nullptr ? at == rootComponent || c->isParentOf (rootComponent)
                                                             : at == nullptr || isWhereTheTestPutIt (*c);

                if (! placed)
                    found.push_back (name + "component not in the root's component");
            }
        }
    }

    if (rootComponent != nullptr)
        for (auto* child : rootComponent->getChildren())
            if (attached.count (child) == 0 && ! isWhereTheTestPutIt (*child))
                found.push_back ("a component in the root's component that no section of its tree shows: '" + child->getName().toStdString() + "'");

    return found;
}

} // namespace tavrel::test
