// A layout calls out to the attached components (resized(), moved(), visibilityChanged(), their
// listeners) and to the layout callbacks, and so do attaching, hiding, removing and deleting
// sections (parentHierarchyChanged(), the root component's childrenChanged(), componentBeingDeleted).
// Each of these may edit the tree that is being worked on. Run under ASan (label ubsan): a
// section, a sibling, a component or a callback freed meanwhile and then touched is reported there.

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/toolkit/layout/ComponentCallOuts.h"
#include "tests/toolkit/layout/LayoutDiagnostics.h"
#include "tests/toolkit/layout/LayoutTestSupport.h"
#include "ui_toolkit/layout/BasicArranger.h"
#include "ui_toolkit/layout/Section.h"

namespace
{
using tavrel::Layout::BasicArranger;
using tavrel::Layout::Section;
using tavrel::test::Call;
using tavrel::test::CallHandler;
using tavrel::test::describeTree;
using tavrel::test::Listener;
using tavrel::test::Probe;
using tavrel::test::ScopedLayoutDiagnostics;

/*  root               its component is rootComponent once attachRootComponent() ran
     +- P
     |   +- A, B, C   each owning a Probe; B's layout callback 1, its Probe, a Listener of it or
     |       |        the root component is the trigger
     |       +- B1    which B deletes after its Probe
     +- Q             height 50

    elsewhere          another tree, over its own component

    B's layout callback 2 and C's callback 1 count their calls after the edit.
*/
struct Tree
{
    Tree()
    {
        const CallHandler hear = [this] (juce::Component& from, Call call) { heard (from, call); };
        rootComponent.onCall = hear;
        listener.onCall = hear;
        elsewhere.setComponent (&elsewhereComponent, false);

        p = &root->addSection ("P");
        q = &root->addSection ("Q");
        q->setHeight (50);

        for (auto* name : { "A", "B", "C" })
        {
            auto* probe = new Probe();
            probe->onCall = hear;
            p->addSection (name).setComponent (probe, true);
        }

        const auto children = p->getChildren();
        a = children[0];
        b = children[1];
        c = children[2];
        probeOfB = dynamic_cast<Probe*> (b->getComponent());
        probeOfB->addComponentListener (&listener);
        b->addSection ("B1");

        b->setLayoutCallback (2, [this] (Section&) { countAfterEdit ("B2"); });
        c->setLayoutCallback (1, [this] (Section&) { countAfterEdit ("C"); });
        root->setBounds ({ 0, 0, 100, 300 });
    }

    ~Tree()
    {
        pendingEdit = nullptr;
        root.reset();
    }

    void countAfterEdit (const std::string& name)
    {
        if (edited)
            ++callsAfterEdit[name];
    }

    void attachRootComponent() { root->setComponent (&rootComponent, false); }

    // The edit runs at the first such call.
    void arm (juce::Component* from, Call call) { trigger = { from, call }; }
    void armLayoutCallback() { b->setLayoutCallback (1, [this] (Section&) { runPendingEdit(); }); }

    void heard (juce::Component& from, Call call)
    {
        if (&from == trigger.first && call == trigger.second)
            runPendingEdit();
    }

    // The edit may delete the function that calls this (B's callback, B's Probe).
    void runPendingEdit()
    {
        if (pendingEdit == nullptr)
            return;

        const auto edit = std::exchange (pendingEdit, {});
        edited = true;
        edit (*this);
    }

    // Declared before the sections, which hold their components and the listener's component.
    Probe rootComponent, otherRootComponent, elsewhereComponent;
    Listener listener;
    Section elsewhere { "elsewhere" };

    std::unique_ptr<Section> root = std::make_unique<Section> ("root");
    Section *p, *q, *a, *b, *c;
    juce::Component::SafePointer<Probe> probeOfB;
    std::pair<juce::Component*, Call> trigger { nullptr, Call::resized };
    std::function<void (Tree&)> pendingEdit;
    bool edited = false;
    std::map<std::string, int> callsAfterEdit;
};

// The tree holds together (see inconsistencies()).
void expectConsistent (const Section& root)
{
    EXPECT_EQ (tavrel::test::inconsistencies (root), std::vector<std::string>());
}

// Where the edit comes from: the trigger armed, and the operation during which it fires.
struct Source
{
    const char* name;
    const char* what;
    std::function<void (Tree&)> arm, run;

    // Sections (by name; "root" for the test's own pointer) already freed when the trigger fires.
    std::set<std::string> gone = {};

    // Whether the operation lays out again all it changes (clearing children and moving a section
    // leave their old parent as it was), so that an edit which does so too leaves the tree as a
    // fresh layout makes it.
    bool laysOutWhatItChanges = true;
};

void PrintTo (const Source& source, std::ostream* out)
{
    *out << source.what;
}

void layOutAgain (Tree& t)
{
    t.root->setBounds ({ 0, 0, 100, 600 });
}

const Source fromLayoutCallback { "layoutCallback", "from a layout callback", [] (Tree& t) { t.armLayoutCallback(); }, layOutAgain };
const Source fromResized { "resized", "from resized()", [] (Tree& t) { t.arm (t.probeOfB, Call::resized); }, layOutAgain };

void runWithEdit (Tree& t, const Source& source, std::function<void (Tree&)> edit)
{
    source.arm (t);
    t.pendingEdit = std::move (edit);
    source.run (t);
}

struct Edit
{
    const char* what;
    std::function<void (Tree&)> apply;

    // The edit laid out again what it changed: the tree is then as a fresh layout makes it.
    bool laidOutAnew;

    // Callbacks that the edit erased (or whose sections it deleted): never called after it.
    std::set<std::string> silenced;

    // The sections it touches, by name as in Source::gone.
    std::set<std::string> touches;
};

const std::vector<Edit>& edits()
{
    static const std::vector<Edit> table {
        { "remove the sibling before", [] (Tree& t) { t.p->removeSection (t.a); }, true, {}, { "P", "A" } },
        { "remove the sibling after", [] (Tree& t) { t.p->removeSection (t.c); }, true, { "C" }, { "P", "C" } },
        { "remove itself", [] (Tree& t) { t.p->removeSection (t.b); }, true, { "B2" }, { "P", "B" } },
        { "remove its parent",
          [] (Tree& t)
          {
              if (auto* parent = t.p->getParentSection()) // none once P is being deleted
                  parent->removeSection (t.p);
          },
          true, { "B2", "C" }, { "P" } },
        { "clear the parent and apply new markup",
          [] (Tree& t)
          {
              t.p->clearChildren();
              ScopedLayoutDiagnostics diagnostics;
              t.p->applyMarkup ("X, Y { Z }", {});
          },
          true, { "B2", "C" }, { "P" } },
        { "delete the whole tree", [] (Tree& t) { t.root.reset(); }, false, { "B2", "C" }, { "root" } },
        { "erase its own callbacks", [] (Tree& t) { t.b->setLayoutCallback (1, {}); t.b->setLayoutCallback (2, {}); }, true, { "B2" }, { "B" } },
        { "erase a later sibling's callback", [] (Tree& t) { t.c->setLayoutCallback (1, {}); }, true, { "C" }, { "C" } },
        { "replace a later sibling's callback", [] (Tree& t) { t.c->setLayoutCallback (1, [] (Section&) {}); }, true, { "C" }, { "C" } },
        { "add a section", [] (Tree& t) { t.p->addSection ("D"); }, true, {}, { "P" } },
        { "append a section", [] (Tree& t) { t.p->appendSection ("D"); }, false, {}, { "P" } },
        { "collapse a later sibling", [] (Tree& t) { t.c->setVisibility (tavrel::Layout::collapsed); }, false, {}, { "C" } },
        { "collapse the parent", [] (Tree& t) { t.p->setVisibility (tavrel::Layout::collapsed); }, false, {}, { "P" } },
        { "hide the parent", [] (Tree& t) { t.p->setVisibility (tavrel::Layout::hidden); }, false, {}, { "P" } },
        { "move a later sibling", [] (Tree& t) { t.q->addSection (t.c); }, false, {}, { "Q", "C" } },
        { "move itself", [] (Tree& t) { t.q->addSection (t.b); }, false, {}, { "Q", "B" } },
        { "move itself to another tree", [] (Tree& t) { t.elsewhere.addSection (t.b); }, false, {}, { "B" } },
        { "move its parent under its sibling", [] (Tree& t) { t.q->addSection (t.p); }, false, {}, { "Q", "P" } },
        { "replace the parent's arranger",
          [] (Tree& t) { t.p->setArranger (std::make_unique<BasicArranger> (BasicArranger::horizontal, juce::Range<int> (0, 9), BasicArranger::all)); },
          false, {}, { "P" } },
        { "lay the parent out again", [] (Tree& t) { t.p->setBounds (t.p->getBounds()); }, true, {}, { "P" } },
        { "lay the parent out elsewhere", [] (Tree& t) { t.p->setBounds (t.p->getBounds().withTrimmedBottom (10)); }, false, {}, { "P" } },
        { "lay the root out elsewhere", [] (Tree& t) { t.root->setBounds ({ 0, 0, 80, 200 }); }, true, {}, { "root" } },
        { "replace its component", [] (Tree& t) { t.b->setComponent (new Probe(), true); }, false, {}, { "B" } },
        { "detach and delete its component", [] (Tree& t) { delete t.b->detachComponent(); }, false, {}, { "B" } },
        { "delete a later sibling's component", [] (Tree& t) { delete t.c->getComponent(); }, false, {}, { "C" } },
        { "give the root another component", [] (Tree& t) { t.root->setComponent (&t.otherRootComponent, false); }, false, {}, { "root" } },
    };

    return table;
}

void runEveryEdit (const Source& source)
{
    for (const auto& edit : edits())
    {
        if (std::any_of (edit.touches.begin(), edit.touches.end(), [&] (const std::string& name) { return source.gone.count (name) > 0; }))
            continue;

        SCOPED_TRACE (std::string (source.what) + ": " + edit.what);
        Tree t;
        runWithEdit (t, source, edit.apply);
        ASSERT_TRUE (t.edited);
        expectConsistent (t.elsewhere);

        for (const auto& name : edit.silenced)
            EXPECT_EQ (t.callsAfterEdit[name], 0) << name;

        if (t.root == nullptr)
            continue;

        expectConsistent (*t.root);

        if (edit.laidOutAnew && source.laysOutWhatItChanges)
        {
            const auto afterEdit = describeTree (*t.root);
            t.root->setBounds (t.root->getBounds());
            EXPECT_EQ (describeTree (*t.root), afterEdit);
        }

        // Whatever the edit, the next layouts are the usual ones.
        t.root->setBounds ({ 0, 0, 120, 500 });
        const auto next = describeTree (*t.root);
        t.root->setBounds ({ 0, 0, 120, 500 });
        EXPECT_EQ (describeTree (*t.root), next);
        expectConsistent (*t.root);
    }
}

TEST (SectionEditsDuringLayout, ArrangementSurvivesEveryEditFromCallbacksAndResized)
{
    for (const auto* source : { &fromLayoutCallback, &fromResized })
        runEveryEdit (*source);
}

/*  The other places that call out: laying out (moved()), attaching the root's component (the
    components' parentHierarchyChanged(), the root component's childrenChanged()), hiding and
    moving subtrees (visibilityChanged()), removing, clearing and deleting sections and replacing a
    component (parentHierarchyChanged() as the component leaves its parent, componentBeingDeleted
    as an owned one is deleted). */
const std::vector<Source>& callOutSources()
{
    using Which = juce::Component* (*) (Tree&);
    const Which probeOfB = [] (Tree& t) -> juce::Component* { return t.probeOfB; };
    const Which rootComponent = [] (Tree& t) -> juce::Component* { return &t.rootComponent; };

    const auto armed = [] (Which from, Call call) { return [from, call] (Tree& t) { t.arm (from (t), call); }; };
    const auto armedWithRootComponent = [] (Which from, Call call)
    {
        return [from, call] (Tree& t)
        {
            t.attachRootComponent();
            t.arm (from (t), call);
        };
    };

    const auto attachRootComponent = [] (Tree& t) { t.attachRootComponent(); };
    const auto removeB = [] (Tree& t) { t.p->removeSection (t.b); };

    // setComponent returns the component only while it is attached, and an owned component that
    // could not stay attached is deleted, never left behind.
    const auto replaceComponentOfB = [] (Tree& t)
    {
        const Section::Watch section (t.b);
        const juce::Component::SafePointer<juce::Component> replacement (new Probe());
        auto* returned = t.b->setComponent (replacement, true);
        const auto attached = section.get() != nullptr ? section.get()->getComponent() : nullptr;

        EXPECT_TRUE (returned == nullptr || returned == attached);
        EXPECT_TRUE (replacement == nullptr || replacement == attached);
    };

    static const std::vector<Source> table {
        { "moved", "from moved(), as the tree is laid out", armedWithRootComponent (probeOfB, Call::moved), layOutAgain },
        { "listenerMoved", "from a listener's componentMovedOrResized, as the tree is laid out",
          armedWithRootComponent (probeOfB, Call::listenerMovedOrResized), layOutAgain },
        { "hierarchyAsRootGetsComponent", "from parentHierarchyChanged(), as the root gets its component",
          armed (probeOfB, Call::parentHierarchyChanged), attachRootComponent },
        { "listenerHierarchyAsRootGetsComponent", "from a listener's componentParentHierarchyChanged, as the root gets its component",
          armed (probeOfB, Call::listenerParentHierarchyChanged), attachRootComponent },
        { "rootChildrenChanged", "from the root component's childrenChanged(), as the root gets its component",
          armed (rootComponent, Call::childrenChanged), attachRootComponent },
        { "visibilityAsParentIsHidden", "from visibilityChanged(), as its parent is hidden",
          armedWithRootComponent (probeOfB, Call::visibilityChanged), [] (Tree& t) { t.p->setVisibility (tavrel::Layout::hidden); } },
        { "listenerVisibilityAsParentMoves", "from a listener's componentVisibilityChanged, as its parent moves under a hidden section",
          [] (Tree& t)
          {
              t.attachRootComponent();
              t.q->setVisibility (tavrel::Layout::hidden);
              t.arm (t.probeOfB, Call::listenerVisibilityChanged);
          },
          [] (Tree& t) { t.q->addSection (t.p); }, {}, false },
        { "hierarchyAsRemoved", "from parentHierarchyChanged(), as its section is removed",
          armedWithRootComponent (probeOfB, Call::parentHierarchyChanged), removeB },
        { "listenerDeletedAsRemoved", "from a listener's componentBeingDeleted, as its section is removed",
          armedWithRootComponent (probeOfB, Call::listenerBeingDeleted), removeB },
        { "hierarchyAsCleared", "from parentHierarchyChanged(), as its parent's children are cleared",
          armedWithRootComponent (probeOfB, Call::parentHierarchyChanged), [] (Tree& t) { t.p->clearChildren(); }, { "C" }, false },
        { "hierarchyAsReplaced", "from parentHierarchyChanged(), as its component is replaced",
          armedWithRootComponent (probeOfB, Call::parentHierarchyChanged), replaceComponentOfB },
        { "listenerDeletedAsReplaced", "from a listener's componentBeingDeleted, as its component is replaced",
          armedWithRootComponent (probeOfB, Call::listenerBeingDeleted), replaceComponentOfB },
        { "hierarchyAsTreeIsDeleted", "from parentHierarchyChanged(), as the whole tree is deleted",
          armedWithRootComponent (probeOfB, Call::parentHierarchyChanged), [] (Tree& t) { t.root.reset(); }, { "root", "Q", "C" } },
    };

    return table;
}

class SectionCallOuts : public testing::TestWithParam<Source>
{
};

TEST_P (SectionCallOuts, SurviveEveryEdit)
{
    runEveryEdit (GetParam());
}

INSTANTIATE_TEST_SUITE_P (Sources, SectionCallOuts, testing::ValuesIn (callOutSources()),
                          [] (const testing::TestParamInfo<Source>& info) { return std::string (info.param.name); });

TEST (SectionEditsDuringLayout, ALayoutFromACallbackIsTheOneThatStays)
{
    // B lays its parent out in a smaller box while the parent's arrangement is at B: the rest of
    // that older arrangement must not move C back to where it had planned.
    for (const auto* source : { &fromLayoutCallback, &fromResized })
    {
        SCOPED_TRACE (source->what);
        Tree t;
        runWithEdit (t, *source, [] (Tree& tree) { tree.p->setBounds ({ 0, 0, 100, 90 }); });

        EXPECT_EQ (t.p->getBounds(), juce::Rectangle<int> (0, 0, 100, 90));
        EXPECT_EQ (t.c->getBounds(), juce::Rectangle<int> (0, 60, 100, 30));
        EXPECT_EQ (t.c->getComponent()->getBounds(), t.c->getBounds());
        EXPECT_EQ (t.q->getBounds(), juce::Rectangle<int> (0, 550, 100, 50)) << "the root's arrangement goes on";
    }
}

TEST (SectionEditsDuringLayout, ACallbackThatErasesItselfRunsToItsEnd)
{
    // The callback's own state (its captures) must outlive the erasure it makes.
    Section s ("S");
    auto text = std::make_shared<std::string> ("still here");
    std::string seen;
    std::vector<int> calls;

    s.setLayoutCallback (1, [&, text] (Section& self)
    {
        calls.push_back (1);
        self.setLayoutCallback (1, {});
        self.setLayoutCallback (2, {});
        self.setLayoutCallback (4, [&] (Section&) { calls.push_back (4); });
        seen = *text;
    });
    s.setLayoutCallback (2, [&] (Section&) { calls.push_back (2); });
    s.setLayoutCallback (3, [&] (Section&) { calls.push_back (3); });
    text.reset();

    s.setBounds ({ 0, 0, 10, 10 });
    EXPECT_EQ (seen, "still here");
    EXPECT_EQ (calls, (std::vector<int> { 1, 3 })) << "an erased callback is skipped, an added one waits for the next layout";

    calls.clear();
    s.setBounds ({ 0, 0, 20, 20 });
    EXPECT_EQ (calls, (std::vector<int> { 3, 4 }));
}

TEST (SectionEditsDuringLayout, ACallbackKeepsItsStateAcrossLayouts)
{
    // Layouts call the stored callback itself, not a copy of it.
    Section s ("S");
    int total = 0;
    s.setLayoutCallback (1, [&total, calls = 0] (Section&) mutable { total = ++calls; });

    for (int i = 1; i <= 3; ++i)
        s.setBounds ({ 0, 0, 10 * i, 10 });

    EXPECT_EQ (total, 3);
}

TEST (SectionEditsDuringLayout, APanelThatRebuildsItsLayoutFromResized)
{
    // The panel sits in a section that its own resized() replaces, with all its siblings, while
    // the section is placing it; then it moves into the new section.
    struct Panel : public juce::Component
    {
        explicit Panel (Section& c) : content (c) {}

        void resized() override
        {
            if (rebuilding)
                return;

            const juce::ScopedValueSetter<bool> once (rebuilding, true);
            ++rebuilds;
            content.clearChildren();
            ScopedLayoutDiagnostics diagnostics;
            content.applyMarkup ("Panel, Footer height=20", {});

            if (auto* section = content.findSection ("Panel"))
                section->setComponent (this, false);
        }

        Section& content;
        bool rebuilding = false;
        int rebuilds = 0;
    };

    Section root ("root");
    auto& content = root.addSection ("Content");
    auto panel = std::make_unique<Panel> (content);
    content.addSection ("Panel").setComponent (panel.get(), false);
    content.addSection ("Footer").setHeight (20);

    root.setBounds ({ 0, 0, 200, 100 });
    root.setBounds ({ 0, 0, 300, 150 });

    ASSERT_EQ (tavrel::test::childNames (content), (std::vector<std::string> { "Panel", "Footer" }));
    EXPECT_EQ (panel->rebuilds, 2);
    EXPECT_EQ (content.getChildren()[0]->getComponent(), panel.get());
    EXPECT_EQ (panel->getBounds(), content.getChildren()[0]->getBounds());
}

} // namespace
