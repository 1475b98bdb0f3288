/*
 * Tests a tree of state modules whose master saves to and loads from application properties.
 * StateTree builds master Plug holding Display, which holds Meter, and a stateless Group holding
 * Tuning; fillWithValues puts data into each. The tests check that merging nests each module's own
 * tree under its parent by type name and that saving and reloading restores every value. They also
 * check that missing, malformed or wrongly typed saved data changes nothing, and that a change
 * reported anywhere reaches the master and is saved. Finally they check that the tree refuses
 * cycles and duplicates and survives either parent or child being destroyed first.
 */
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "tests/harness/TestHelpers.h"
#include "ui_toolkit/state/InternalStateModul.h"

namespace
{
using tavrel::InternalStateMasterModul;
using tavrel::InternalStateModul;
using TestProperties = brelt::test::TemporaryApplicationProperties;

/** A plug-in's state: master "Plug" with a display module (holding a meter) and a group without
    state of its own that holds a tuning module. */
struct StateTree
{
    explicit StateTree (juce::ApplicationProperties& properties)
        : master ("Plug", properties, 0)
    {
        // All members are built before this body runs, so every module exists when it is attached.
        master.addChild (display);
        display.addChild (meter);
        master.addChild (group);
        group.addChild (tuning);
    }

    InternalStateMasterModul master;
    // The false marks Group as stateless: a property set on it is left out of the merge, yet
    // Tuning still nests under a Group element.
    InternalStateModul display { "Display" }, meter { "Meter" }, group { "Group", false }, tuning { "Tuning" };
};

void fillWithValues (StateTree& tree)
{
    tree.master.getState().setProperty ("version", 3, nullptr);
    tree.display.getState().setProperty ("zoom", 1.5, nullptr);
    // A plain subtree of Display, which must merge alongside Display's child module Meter.
    tree.display.getState().appendChild (juce::ValueTree ("Colours").setProperty ("accent", "ff4d89ff", nullptr), nullptr);
    tree.meter.getState().setProperty ("peakHold", true, nullptr);
    tree.tuning.getState().setProperty ("reference", 442.0, nullptr);
}

TEST (InternalStateModul, MergesEachChildUnderATreeNamedByItsType)
{
    TestProperties p ("StateModulTest");
    StateTree tree (p.get());
    fillWithValues (tree);
    // Set on the stateless group only to show that it is dropped from the merged tree.
    tree.group.getState().setProperty ("ignored", 1, nullptr);

    juce::ValueTree merged ("Plug");
    tree.master.mergeStateInto (merged);

    const auto expected = juce::parseXML (R"(<Plug version="3">
                                               <Display zoom="1.5">
                                                 <Colours accent="ff4d89ff"/>
                                                 <Meter peakHold="1"/>
                                               </Display>
                                               <Group>
                                                 <Tuning reference="442.0"/>
                                               </Group>
                                             </Plug>)");
    ASSERT_NE (expected, nullptr);
    EXPECT_TRUE (merged.isEquivalentTo (juce::ValueTree::fromXml (*expected))) << merged.toXmlString();

    EXPECT_FALSE (tree.display.getState().getChildWithName ("Meter").isValid())
        << "a module's own tree holds only its own data";
}

TEST (InternalStateModul, SavesAndReloadsTheWholeTree)
{
    TestProperties first ("StateModulTest");
    juce::ValueTree saved;

    {
        StateTree tree (first.get());
        fillWithValues (tree);
        // Saving stores the whole tree under the key Plug, and saveIfNeeded flushes it to the file
        // that the second properties object reads.
        ASSERT_TRUE (tree.master.saveState());

        saved = juce::ValueTree ("Plug");
        tree.master.mergeStateInto (saved);
        ASSERT_TRUE (first.getUserSettings().containsKey ("Plug"));
        ASSERT_TRUE (first.getUserSettings().saveIfNeeded());
    }

    TestProperties second ("StateModulTest"); // reads the file written above
    StateTree reloaded (second.get());
    // Zoom is changed before loading, so the check below shows that loading overwrote it with the
    // saved 1.5.
    reloaded.display.getState().setProperty ("zoom", 0.5, nullptr);
    ASSERT_TRUE (reloaded.master.loadState());

    juce::ValueTree merged ("Plug");
    reloaded.master.mergeStateInto (merged);
    EXPECT_TRUE (merged.isEquivalentTo (saved)) << merged.toXmlString();
    EXPECT_EQ ((double) reloaded.display.getState()["zoom"], 1.5);
    EXPECT_TRUE ((bool) reloaded.meter.getState()["peakHold"]);
    EXPECT_EQ ((double) reloaded.tuning.getState()["reference"], 442.0);
}

TEST (InternalStateModul, LoadingWithoutAUsableSavedStateChangesNothing)
{
    TestProperties p ("StateModulTest");
    StateTree tree (p.get());
    tree.display.getState().setProperty ("zoom", 0.5, nullptr);
    auto* settings = &p.getUserSettings();

    EXPECT_FALSE (tree.master.loadState()) << "nothing saved";

    // The three unusable forms are nothing saved, text that is not base64, and a valid tree whose
    // type is Other rather than Plug; each load must fail.
    settings->setValue ("Plug", "not base64 at all");
    EXPECT_FALSE (tree.master.loadState());

    juce::MemoryOutputStream otherType;
    juce::ValueTree ("Other").setProperty ("zoom", 2.0, nullptr).writeToStream (otherType);
    settings->setValue ("Plug", otherType.getMemoryBlock().toBase64Encoding());
    EXPECT_FALSE (tree.master.loadState());

    // After the three failed loads the value set before them is still in place.
    EXPECT_EQ ((double) tree.display.getState()["zoom"], 0.5);

    // Properties with no storage options set leave the master nothing to save to or load from.
    juce::ApplicationProperties unconfigured;
    InternalStateMasterModul homeless ("Plug", unconfigured, 0);
    EXPECT_FALSE (homeless.saveState());
    EXPECT_FALSE (homeless.loadState());
}

TEST (InternalStateModul, AChangeAnywhereSavesThroughTheMaster)
{
    TestProperties p ("StateModulTest");
    StateTree tree (p.get());
    auto* settings = &p.getUserSettings();

    tree.meter.getState().setProperty ("peakHold", true, nullptr);
    // A change reported by a leaf with an empty name reaches the master, which saves at once, as
    // the key check shows.
    tree.meter.stateChanged ({});
    ASSERT_TRUE (settings->containsKey ("Plug"));

    StateTree reloaded (p.get());
    ASSERT_TRUE (reloaded.master.loadState());
    EXPECT_TRUE ((bool) reloaded.meter.getState()["peakHold"]);

    tree.tuning.getState().setProperty ("reference", 415.0, nullptr);
    // The timer callback is called directly so the test does not wait on real timing.
    tree.master.timerCallback();
    ASSERT_TRUE (reloaded.master.loadState());
    EXPECT_EQ ((double) reloaded.tuning.getState()["reference"], 415.0) << "the timer saves too";
}

/** A parent that records the names passed up to it. */
struct RecordingModul final : InternalStateModul
{
    using InternalStateModul::InternalStateModul;
    // Records names instead of passing them on, which makes this module the top of its chain.
    void stateChanged (const juce::String& name) override { names.add (name); }
    juce::StringArray names;
};

TEST (InternalStateModul, PassesChangesUpNamingTheModuleWhenTheNameIsEmpty)
{
    RecordingModul root ("Root");
    InternalStateModul child ("Child"), grandchild ("Grandchild");
    root.addChild (child);
    child.addChild (grandchild);

    grandchild.stateChanged ({});
    grandchild.stateChanged ("level");
    child.stateChanged ({});

    // An empty name is replaced by the reporting module's type, and a given name passes up
    // unchanged.
    EXPECT_EQ (root.names, juce::StringArray ({ "Grandchild", "level", "Child" }));

    InternalStateModul orphan ("Orphan");
    orphan.stateChanged ({}); // no parent: nothing to tell
}

TEST (InternalStateModul, RefusesChildrenThatWouldBreakTheTree)
{
    InternalStateModul root ("Root"), a ("A"), b ("B"), otherA ("A"), other ("Other");
    ASSERT_TRUE (root.addChild (a));
    ASSERT_TRUE (a.addChild (b));

    EXPECT_FALSE (root.addChild (root)) << "itself";
    EXPECT_FALSE (b.addChild (root)) << "an ancestor";
    EXPECT_FALSE (root.addChild (a)) << "already a child";
    // Sibling types must be unique, because each child merges under a tree named by its type.
    EXPECT_FALSE (root.addChild (otherA)) << "a second child of type A";
    EXPECT_EQ (root.getNumChildren(), 1);
    EXPECT_EQ (otherA.getParent(), nullptr);

    // A module that already has a parent is moved rather than refused, and its old parent loses
    // it.
    ASSERT_TRUE (other.addChild (b)) << "a module moves to its new parent";
    EXPECT_EQ (b.getParent(), &other);
    EXPECT_EQ (a.getNumChildren(), 0);
}

TEST (InternalStateModul, ParentAndChildrenMayGoInEitherOrder)
{
    auto parent = std::make_unique<InternalStateModul> ("Parent");
    auto first = std::make_unique<InternalStateModul> ("First");
    InternalStateModul second ("Second");
    parent->addChild (*first);
    parent->addChild (second);

    // Destroying a child first takes it out of its parent's list, so the survivor moves to index
    // 0.
    first.reset();
    ASSERT_EQ (parent->getNumChildren(), 1);
    EXPECT_EQ (parent->getChild (0), &second);

    parent.reset();
    // Destroying the parent first clears each child's parent pointer, so the later stateChanged
    // call has nowhere to go.
    EXPECT_EQ (second.getParent(), nullptr);
    second.stateChanged ({}); // must not reach the parent that went
}
} // namespace
