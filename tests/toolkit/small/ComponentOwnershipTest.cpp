/*
 * Tests for ChildAttachment and OwnedComponentPair. ChildAttachment adds a child to a parent and
 * makes it visible; release or destruction later removes it, but only while both still exist and
 * the child is still the parent's child. It also refuses links that would form a cycle.
 * OwnedComponentPair owns its first component and optionally its second, and deletes a component
 * that fills both places only once. LoggedComponent records deletion order in a shared log, and
 * CountingComponent counts parentHierarchyChanged calls.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ui_toolkit/ChildAttachment.h"
#include "ui_toolkit/OwnedComponentPair.h"

namespace
{
/** Writes its name to a log when deleted. */
class LoggedComponent : public juce::Component
{
public:
    // The log is held by reference, so the vector must outlive the component.
    LoggedComponent (std::vector<std::string>& l, std::string n) : log (l), name (std::move (n)) {}
    ~LoggedComponent() override { log.push_back (name + " deleted"); }

private:
    std::vector<std::string>& log;
    std::string name;
};

/** Counts the notifications a child gets when its parents change. (JUCE tells the parent only
    while the child is on screen.) */
class CountingComponent : public juce::Component
{
public:
    void parentHierarchyChanged() override { ++parentChanges; }

    int parentChanges = 0;
};

TEST (ChildAttachment, AddsTheChildAndTakesItOffWithNotifications)
{
    juce::Component parent;
    CountingComponent child;

    {
        tavrel::ChildAttachment attachment (&parent, &child);
        EXPECT_EQ (child.getParentComponent(), &parent);
        EXPECT_TRUE (child.isVisible());

        // The count is reset so that only the notification from release is measured.
        child.parentChanges = 0;
        attachment.release();

        EXPECT_EQ (child.getParentComponent(), nullptr);
        EXPECT_EQ (parent.getNumChildComponents(), 0);
        EXPECT_EQ (child.parentChanges, 1);

        attachment.release(); // a second release finds nothing to do
        EXPECT_EQ (child.parentChanges, 1);

        // The destructor removes the child whenever it is the parent's child at that moment, even
        // if other code added it.
        parent.addAndMakeVisible (child); // added again by someone else: the destructor releases it
    }

    EXPECT_EQ (child.getParentComponent(), nullptr);
}

TEST (ChildAttachment, ReleaseLeavesAChildThatIsNoLongerAmongTheParentsChildren)
{
    juce::Component parent, otherParent, child, sibling;
    tavrel::ChildAttachment attachment (&parent, &child);
    parent.addAndMakeVisible (sibling);

    // In JUCE, adding the child to another parent removes it from the first parent. Release must
    // then leave both otherParent and sibling alone.
    otherParent.addAndMakeVisible (child); // moved elsewhere
    attachment.release();

    EXPECT_EQ (child.getParentComponent(), &otherParent);
    EXPECT_EQ (sibling.getParentComponent(), &parent);
    EXPECT_EQ (parent.getNumChildComponents(), 1);
}

TEST (ChildAttachment, ReleaseAfterTheParentOrTheChildIsGoneDoesNothing)
{
    juce::Component child;
    {
        auto parent = std::make_unique<juce::Component>();
        tavrel::ChildAttachment attachment (parent.get(), &child);
        parent.reset();

        // The attachment notices the parent's deletion and reports a null parent.
        EXPECT_EQ (attachment.getParent(), nullptr);
        attachment.release();
        EXPECT_EQ (child.getParentComponent(), nullptr);
    }

    juce::Component parent, sibling;
    {
        auto gone = std::make_unique<juce::Component>();
        tavrel::ChildAttachment attachment (&parent, gone.get());
        // The child is deleted before release. Neither release nor the destructor may then remove
        // any other child, such as sibling.
        gone.reset();
        parent.addAndMakeVisible (sibling);

        attachment.release();
        EXPECT_EQ (sibling.getParentComponent(), &parent);
    }
    EXPECT_EQ (sibling.getParentComponent(), &parent) << "the destructor takes nothing else away";
}

TEST (ChildAttachment, NeverMakesACycle)
{
    juce::Component outer, inner;
    outer.addAndMakeVisible (inner);

    // outer already contains inner, so making outer inner's child would form a cycle. Attaching
    // outer to itself is refused as well.
    tavrel::ChildAttachment toItsOwnChild (&inner, &outer);
    tavrel::ChildAttachment toItself (&outer, &outer);

    EXPECT_EQ (outer.getParentComponent(), nullptr);
    EXPECT_EQ (inner.getParentComponent(), &outer);
}

TEST (OwnedComponentPair, DeletesTheSecondOnlyWhenItOwnsIt)
{
    struct Case
    {
        bool ownsSecond;
        std::vector<std::string> expectedLog;
    };

    const Case cases[] = {
        { true, { "second deleted", "first deleted" } },
        { false, { "first deleted" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "owns second " << c.ownsSecond);

        std::vector<std::string> log;
        auto* second = new LoggedComponent (log, "second");
        // When the pair does not own the second component, keptSecond deletes it at the end of the
        // iteration, after the log has been compared.
        std::unique_ptr<juce::Component> keptSecond (c.ownsSecond ? nullptr : second);

        {
            tavrel::OwnedComponentPair pair (std::make_unique<LoggedComponent> (log, "first"), second, c.ownsSecond);
            EXPECT_EQ (pair.getSecond(), second);
            EXPECT_EQ (pair.ownsSecond(), c.ownsSecond);
        }

        EXPECT_EQ (log, c.expectedLog);
    }
}

TEST (OwnedComponentPair, AComponentThatIsBothIsDeletedOnce)
{
    std::vector<std::string> log;
    auto first = std::make_unique<LoggedComponent> (log, "both");
    auto* raw = first.get();

    {
        tavrel::OwnedComponentPair pair (std::move (first), raw, true);
        // The same component fills both places, so ownsSecond reports false despite the true
        // argument, and the component is deleted only once, as first.
        EXPECT_FALSE (pair.ownsSecond());
    }

    EXPECT_EQ (log, (std::vector<std::string> { "both deleted" }));
}

} // namespace
