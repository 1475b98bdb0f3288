// A layout calls out to the attached components' resized() and to the layout callbacks, and those
// may edit the tree that is being laid out. Run under ASan (label ubsan): a section, a sibling or a
// callback freed meanwhile and then touched is reported there.

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "tests/toolkit/layout/LayoutDiagnostics.h"
#include "tests/toolkit/layout/LayoutTestSupport.h"
#include "ui_toolkit/layout/BasicArranger.h"
#include "ui_toolkit/layout/Section.h"

namespace
{
using tavrel::Layout::BasicArranger;
using tavrel::Layout::Section;
using tavrel::test::describeTree;
using tavrel::test::ScopedLayoutDiagnostics;

// A component that runs a function from its resized(), as a panel that rebuilds its layout does.
struct Probe : public juce::Component
{
    std::function<void()> onResized;

    void resized() override
    {
        if (onResized != nullptr)
            onResized();
    }
};

/*  root
     +- P
     |   +- A, B, C   each owning a Probe; B's layout callback 1 or its Probe is the trigger
     +- Q             height 50

    B's layout callback 2 and C's callback 1 count their calls after the edit.
*/
struct Tree
{
    Tree()
    {
        p = &root->addSection ("P");
        q = &root->addSection ("Q");
        q->setHeight (50);

        for (auto* name : { "A", "B", "C" })
            p->addSection (name).setComponent (new Probe(), true);

        const auto children = p->getChildren();
        a = children[0];
        b = children[1];
        c = children[2];
        probeOfB = dynamic_cast<Probe*> (b->getComponent());

        b->setLayoutCallback (2, [this] (Section&) { countAfterEdit ("B2"); });
        c->setLayoutCallback (1, [this] (Section&) { countAfterEdit ("C"); });
        root->setBounds ({ 0, 0, 100, 300 });
    }

    void countAfterEdit (const std::string& name)
    {
        if (edited)
            ++callsAfterEdit[name];
    }

    // Lays the tree out at a new size, running the edit once on the way: from B's layout callback
    // or from its Probe's resized().
    void layOutWithEdit (bool fromCallback, std::function<void (Tree&)> edit)
    {
        pendingEdit = std::move (edit);
        const auto trigger = [this] { runPendingEdit(); };

        if (fromCallback)
            b->setLayoutCallback (1, [trigger] (Section&) { trigger(); });
        else
            probeOfB->onResized = trigger;

        root->setBounds ({ 0, 0, 100, 600 });
    }

    // The edit may delete the function that calls this (B's callback or B's Probe).
    void runPendingEdit()
    {
        if (pendingEdit == nullptr)
            return;

        const auto edit = std::exchange (pendingEdit, {});
        edited = true;
        edit (*this);
    }

    std::unique_ptr<Section> root = std::make_unique<Section> ("root");
    Section *p, *q, *a, *b, *c;
    juce::Component::SafePointer<Probe> probeOfB;
    std::function<void (Tree&)> pendingEdit;
    bool edited = false;
    std::map<std::string, int> callsAfterEdit;
};

TEST (SectionEditsDuringLayout, ArrangementSurvivesEveryEditFromCallbacksAndResized)
{
    struct Edit
    {
        const char* what;
        std::function<void (Tree&)> apply;

        // The edit laid out again what it changed: the tree is then as a fresh layout makes it.
        bool laidOutAnew;

        // Callbacks that the edit erased (or whose sections it deleted): never called after it.
        std::set<std::string> silenced;
    };

    const Edit edits[] = {
        { "remove the sibling before", [] (Tree& t) { t.p->removeSection (t.a); }, true, {} },
        { "remove the sibling after", [] (Tree& t) { t.p->removeSection (t.c); }, true, { "C" } },
        { "remove itself", [] (Tree& t) { t.p->removeSection (t.b); }, true, { "B2" } },
        { "remove its parent", [] (Tree& t) { t.root->removeSection (t.p); }, true, { "B2", "C" } },
        { "clear the parent and apply new markup",
          [] (Tree& t)
          {
              t.p->clearChildren();
              ScopedLayoutDiagnostics diagnostics;
              t.p->applyMarkup ("X, Y { Z }", {});
          },
          true, { "B2", "C" } },
        { "delete the whole tree", [] (Tree& t) { t.root.reset(); }, false, { "B2", "C" } },
        { "erase its own callbacks", [] (Tree& t) { t.b->setLayoutCallback (1, {}); t.b->setLayoutCallback (2, {}); }, true, { "B2" } },
        { "erase a later sibling's callback", [] (Tree& t) { t.c->setLayoutCallback (1, {}); }, true, { "C" } },
        { "replace a later sibling's callback", [] (Tree& t) { t.c->setLayoutCallback (1, [] (Section&) {}); }, true, { "C" } },
        { "add a section", [] (Tree& t) { t.p->addSection ("D"); }, true, {} },
        { "append a section", [] (Tree& t) { t.p->appendSection ("D"); }, false, {} },
        { "collapse a later sibling", [] (Tree& t) { t.c->setVisibility (tavrel::Layout::collapsed); }, false, {} },
        { "collapse the parent", [] (Tree& t) { t.p->setVisibility (tavrel::Layout::collapsed); }, false, {} },
        { "move a later sibling", [] (Tree& t) { t.q->addSection (t.c); }, false, {} },
        { "move itself", [] (Tree& t) { t.q->addSection (t.b); }, false, {} },
        { "replace the parent's arranger",
          [] (Tree& t) { t.p->setArranger (std::make_unique<BasicArranger> (BasicArranger::horizontal, juce::Range<int> (0, 9), BasicArranger::all)); },
          false, {} },
        { "lay the parent out again", [] (Tree& t) { t.p->setBounds (t.p->getBounds()); }, true, {} },
        { "lay the parent out elsewhere", [] (Tree& t) { t.p->setBounds (t.p->getBounds().withTrimmedBottom (10)); }, false, {} },
        { "lay the root out elsewhere", [] (Tree& t) { t.root->setBounds ({ 0, 0, 80, 200 }); }, true, {} },
    };

    for (const auto fromCallback : { true, false })
    {
        for (const auto& edit : edits)
        {
            SCOPED_TRACE (std::string (fromCallback ? "from a layout callback: " : "from resized(): ") + edit.what);
            Tree t;
            t.layOutWithEdit (fromCallback, edit.apply);
            ASSERT_TRUE (t.edited);

            for (const auto& name : edit.silenced)
                EXPECT_EQ (t.callsAfterEdit[name], 0) << name;

            if (t.root == nullptr)
                continue;

            if (edit.laidOutAnew)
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
        }
    }
}

TEST (SectionEditsDuringLayout, ALayoutFromACallbackIsTheOneThatStays)
{
    // B lays its parent out in a smaller box while the parent's arrangement is at B: the rest of
    // that older arrangement must not move C back to where it had planned.
    for (const auto fromCallback : { true, false })
    {
        SCOPED_TRACE (fromCallback ? "from a layout callback" : "from resized()");
        Tree t;
        t.layOutWithEdit (fromCallback, [] (Tree& tree) { tree.p->setBounds ({ 0, 0, 100, 90 }); });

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
