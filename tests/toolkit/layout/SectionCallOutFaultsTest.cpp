// Places where JUCE, or an arrangement, calls out in the middle of its own work, and a callback
// may edit the tree: a component taken out of its old parent on its way into the root's
// component, a parent laid out again or a child moved away while its children's relative limits
// are in effect, and a component being deleted. Run under ASan (label ubsan): memory that JUCE or a
// section touches after a callback freed it is reported there.

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/toolkit/layout/ComponentCallOuts.h"
#include "tests/toolkit/layout/LayoutDiagnostics.h"
#include "tests/toolkit/layout/LayoutTestSupport.h"
#include "ui_toolkit/layout/LayoutRoot.h"
#include "ui_toolkit/layout/Section.h"

namespace
{
using tavrel::Layout::Section;
using tavrel::test::Call;
using tavrel::test::inconsistencies;
using tavrel::test::Listener;
using tavrel::test::Probe;

using Inconsistencies = std::vector<std::string>;

// Runs an edit once, at the first call of a component that matches.
struct OneShot
{
    std::function<bool (juce::Component&, Call)> matches;
    std::function<void()> edit;
    bool ran = false;

    void heard (juce::Component& from, Call call)
    {
        if (ran || edit == nullptr || ! matches (from, call))
            return;

        ran = true;
        const auto e = std::exchange (edit, {});
        e();
    }
};

//==============================================================================
/*  root (rootComponent)          elsewhere (elsewhereComponent)       bare (no component)
     +- A                            +- E

    A's component, `moving`, sits in another component when an operation makes the tree put it
    into a root's component: JUCE takes it out of that first, and its parentHierarchyChanged() (or
    a listener's) runs the edit while it has no parent. Where E holds it, A takes it from E, which
    takes it out of elsewhereComponent.
*/
struct Move
{
    Move()
    {
        for (auto* c : { rootComponent.get(), otherRootComponent.get(), elsewhereComponent.get() })
            c->onCall = hear();

        listener.onCall = hear();
        moving->onCall = hear();
        moving->addComponentListener (&listener);

        root.setComponent (rootComponent.get(), false);
        elsewhere.setComponent (elsewhereComponent.get(), false);
        section = &root.addSection ("A");
        watched.emplace (section);
        e.emplace (&elsewhere.addSection ("E"));
        root.setBounds ({ 0, 0, 100, 100 });
        elsewhere.setBounds ({ 0, 0, 100, 100 });
    }

    ~Move()
    {
        if (moving != nullptr)
            moving->removeComponentListener (&listener);
    }

    tavrel::test::CallHandler hear()
    {
        return [this] (juce::Component& from, Call call) { oneShot.heard (from, call); };
    }

    Section* sectionNow() const { return watched->get(); }
    Section* eNow() const { return e->get(); }

    // Declared before what calls it and the sections that hold the components.
    OneShot oneShot;
    std::unique_ptr<Probe> rootComponent = std::make_unique<Probe>(), otherRootComponent = std::make_unique<Probe>(),
                           elsewhereComponent = std::make_unique<Probe>();
    juce::Component shelf;
    std::vector<std::unique_ptr<juce::Component>> detached;
    Listener listener;

    Section root { "root" }, elsewhere { "elsewhere" }, bare { "bare" };
    Section* section = nullptr;
    std::optional<Section::Watch> watched, e;
    juce::Component::SafePointer<Probe> moving { new Probe() };
};

struct MoveOperation
{
    const char* what;
    std::function<void (Move&)> setUp, run;
    std::unique_ptr<Probe> Move::*target; // the root's component that `moving` goes into
};

struct MoveEdit
{
    const char* what;
    std::function<void (Move&, const MoveOperation&)> apply;
};

TEST (SectionCallOutFaults, AComponentLeavingAnotherParentOnItsWayIntoTheRoot)
{
    const auto ownedByA = [] (Move& m) { m.section->setComponent (m.moving, true); };

    const std::vector<MoveOperation> operations {
        { "attach a component that sits in another component", [] (Move& m) { m.shelf.addAndMakeVisible (m.moving); },
          [] (Move& m) { m.section->setComponent (m.moving, true); }, &Move::rootComponent },
        { "give the root another component", ownedByA, [] (Move& m) { m.root.setComponent (m.otherRootComponent.get(), false); },
          &Move::otherRootComponent },
        { "move the section to another tree", ownedByA, [] (Move& m) { m.elsewhere.addSection (m.section); }, &Move::elsewhereComponent },
        { "attach a component that a section of another tree holds", [] (Move& m) { m.eNow()->setComponent (m.moving, true); },
          [] (Move& m) { m.section->setComponent (m.moving, true); }, &Move::rootComponent },
    };

    const std::vector<MoveEdit> edits {
        { "delete its section",
          [] (Move& m, const MoveOperation&)
          {
              if (auto* s = m.sectionNow())
                  if (auto* parent = s->getParentSection())
                      parent->removeSection (s);
          } },
        { "detach and delete its component", [] (Move& m, const MoveOperation&) { delete m.sectionNow()->detachComponent(); } },
        { "delete the root's component it goes into", [] (Move& m, const MoveOperation& op) { (m.*op.target).reset(); } },
        { "only detach its component",
          [] (Move& m, const MoveOperation&)
          {
              if (auto* d = m.sectionNow()->detachComponent())
                  m.detached.emplace_back (d);
          } },
        { "move its section to a tree without a component", [] (Move& m, const MoveOperation&) { m.bare.addSection (m.sectionNow()); } },
        { "move its section to the other tree",
          [] (Move& m, const MoveOperation&)
          {
              auto* s = m.sectionNow();
              (&s->getRoot() == &m.root ? m.elsewhere : m.root).addSection (s);
          } },
        { "delete it", [] (Move& m, const MoveOperation&) { delete m.moving.getComponent(); } },
        { "delete the section that held it, E",
          [] (Move& m, const MoveOperation&)
          {
              if (auto* e = m.eNow())
                  m.elsewhere.removeSection (e);
          } },
        { "give it to E, owned (the newer call keeps it)",
          [] (Move& m, const MoveOperation&)
          {
              if (auto* e = m.eNow())
                  e->setComponent (m.moving, true);
          } },
    };

    for (const auto* call : { "parentHierarchyChanged", "a listener's componentParentHierarchyChanged" })
    {
        const auto wanted = call[0] == 'p' ? Call::parentHierarchyChanged : Call::listenerParentHierarchyChanged;

        for (const auto& op : operations)
        {
            for (const auto& edit : edits)
            {
                SCOPED_TRACE (std::string (op.what) + ", from " + call + " as it leaves: " + edit.what);
                Move m;
                op.setUp (m);
                auto* moving = m.moving.getComponent();
                m.oneShot.matches = [moving, wanted] (juce::Component& from, Call c) { return &from == moving && c == wanted && from.getParentComponent() == nullptr; };
                m.oneShot.edit = [&m, &op, &edit] { edit.apply (m, op); };
                op.run (m);

                ASSERT_TRUE (m.oneShot.ran);
                const auto inShelf = [&m] (const juce::Component& c) { return c.getParentComponent() == &m.shelf; };
                EXPECT_EQ (inconsistencies (m.root, inShelf), Inconsistencies());
                EXPECT_EQ (inconsistencies (m.elsewhere), Inconsistencies());
                EXPECT_EQ (inconsistencies (m.bare), Inconsistencies());
                EXPECT_EQ (tavrel::test::componentsHeldTwice ({ &m.root, &m.elsewhere, &m.bare }), Inconsistencies());

                for (const auto& d : m.detached)
                    EXPECT_EQ (d->getParentComponent(), nullptr) << "a detached component is nobody's child";

                for (auto* c : { m.rootComponent.get(), m.otherRootComponent.get(), m.elsewhereComponent.get() })
                {
                    const auto isRootsComponent = c == m.root.getComponent() || c == m.elsewhere.getComponent();
                    EXPECT_TRUE (c == nullptr || isRootsComponent || c->getNumChildComponents() == 0)
                        << "a component that is no root's any more keeps nothing";
                }
            }
        }
    }
}

//==============================================================================
/*  P { X relativeHeight=0.5, Y minHeight=40 } laid out 100 x 20, while Q { W minHeight=40 }, a tree
    of its own, lies at 100 x 60. Y's layout callback edits once, while P's arrangement has X's
    relative height in effect (10 pixels of 20).
*/
TEST (SectionCallOutFaults, RelativeLimitsAreTakenAfreshByEveryLayout)
{
    struct Case
    {
        const char* what;
        std::function<void (Section& p, Section& x, Section& q)> edit;

        // The tree that must look as a fresh one laid out as the edit left it, and that fresh one.
        bool inQ;
        const char* freshMarkup;
        juce::Rectangle<int> freshBounds;
        int xHeight;
    };

    const Case cases[] = {
        { "lay P out again, taller", [] (Section& p, Section&, Section&) { p.setBounds ({ 0, 0, 100, 60 }); }, false,
          "P { X relativeHeight=0.5, Y minHeight=40 }", { 0, 0, 100, 60 }, 30 },
        { "move X to Q", [] (Section&, Section& x, Section& q) { q.addSection (&x); }, true,
          "Q { W minHeight=40, X relativeHeight=0.5 }", { 0, 0, 100, 60 }, 30 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto tree = tavrel::test::applyToFreshRoot ("P { X relativeHeight=0.5, Y minHeight=40 }");
        const auto other = tavrel::test::applyToFreshRoot ("Q { W minHeight=40 }");
        auto& p = tree.at ("P");
        auto& x = tree.at ("P/X");
        auto& q = other.at ("Q");
        q.setBounds ({ 0, 0, 100, 60 });

        std::function<void()> edit = [&] { c.edit (p, x, q); };
        tree.at ("P/Y").setLayoutCallback (1, [&edit] (Section&) { if (edit != nullptr) std::exchange (edit, {})(); });
        p.setBounds ({ 0, 0, 100, 20 });

        auto& laidOut = c.inQ ? q : p;
        const auto fresh = tavrel::test::applyToFreshRoot (c.freshMarkup);
        auto& freshTop = fresh.at (c.inQ ? "Q" : "P");
        freshTop.setBounds (c.freshBounds);

        EXPECT_EQ (x.getBounds().getHeight(), c.xHeight);
        EXPECT_EQ (tavrel::test::describeTree (laidOut), tavrel::test::describeTree (freshTop));

        laidOut.setBounds (laidOut.getBounds());
        EXPECT_EQ (tavrel::test::describeTree (laidOut), tavrel::test::describeTree (freshTop)) << "laid out once more";
    }
}

//==============================================================================
/*  root (rootComponent)
     +- A (aComponent, which holds a plain child component of its own)

    The component's owner deletes it. JUCE first tells its listeners, then takes its children out,
    calling their parentHierarchyChanged() (and their listeners'), which run the edit: by then the
    section must neither hand the dying component out nor touch it.
*/
struct Dying
{
    Dying()
    {
        for (auto* c : { rootComponent.get(), aComponent.get(), inside.get() })
        {
            c->onCall = [this] (juce::Component& from, Call call) { oneShot.heard (from, call); };
            c->addComponentListener (&listener);
        }

        listener.onCall = [this] (juce::Component& from, Call call)
        {
            if (call == Call::listenerBeingDeleted)
                told.insert (&from);
            else if (told.count (&from) > 0)
                ++callsAfterTold;

            oneShot.heard (from, call);
        };

        aComponent->addAndMakeVisible (*inside);
        root.setComponent (rootComponent.get(), false);
        a = &root.addSection ("A");
        a->setComponent (aComponent.get(), false);
        root.setBounds ({ 0, 0, 100, 100 });
    }

    ~Dying()
    {
        for (auto* c : { rootComponent.get(), aComponent.get(), inside.get() })
            if (c != nullptr)
                c->removeComponentListener (&listener);
    }

    OneShot oneShot;
    Listener listener;
    std::set<juce::Component*> told;
    int callsAfterTold = 0;
    juce::Component* handedOut = nullptr;

    std::unique_ptr<Probe> rootComponent = std::make_unique<Probe>(), aComponent = std::make_unique<Probe>(), inside = std::make_unique<Probe>();
    Section root { "root" };
    Section* a = nullptr;
};

TEST (SectionCallOutFaults, NothingHandsOutOrTouchesADyingComponent)
{
    struct Case
    {
        const char* what;
        std::unique_ptr<Probe> Dying::*dying;
        std::unique_ptr<Probe> Dying::*caller; // the child whose parentHierarchyChanged() edits
        Call call;
        std::function<void (Dying&)> edit;
    };

    const auto deleteWhatRootDetaches = [] (Dying& d) { delete (d.handedOut = d.root.detachComponent()); };
    const auto deleteWhatADetaches = [] (Dying& d) { delete (d.handedOut = d.a->detachComponent()); };
    const auto askA = [] (Dying& d) { d.handedOut = d.a->getComponent(); };
    const auto layOutElsewhere = [] (Dying& d) { d.root.setBounds ({ 0, 0, 70, 40 }); };

    const Case cases[] = {
        { "the root's component, detached and deleted by the caller", &Dying::rootComponent, &Dying::aComponent, Call::parentHierarchyChanged, deleteWhatRootDetaches },
        { "the root's component, detached and deleted by the caller (a listener)", &Dying::rootComponent, &Dying::aComponent, Call::listenerParentHierarchyChanged, deleteWhatRootDetaches },
        { "the root's component, as the tree is laid out elsewhere", &Dying::rootComponent, &Dying::aComponent, Call::parentHierarchyChanged, layOutElsewhere },
        { "a section's component, detached and deleted by the caller", &Dying::aComponent, &Dying::inside, Call::parentHierarchyChanged, deleteWhatADetaches },
        { "a section's component, asked for", &Dying::aComponent, &Dying::inside, Call::listenerParentHierarchyChanged, askA },
        { "a section's component, as the tree is laid out elsewhere", &Dying::aComponent, &Dying::inside, Call::parentHierarchyChanged, layOutElsewhere },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Dying d;
        auto* caller = (d.*c.caller).get();
        d.oneShot.matches = [caller, wanted = c.call] (juce::Component& from, Call call) { return &from == caller && call == wanted && from.getParentComponent() == nullptr; };
        d.oneShot.edit = [&d, &c] { c.edit (d); };

        (d.*c.dying).reset();

        ASSERT_TRUE (d.oneShot.ran);
        EXPECT_EQ (d.handedOut, nullptr);
        EXPECT_EQ (d.callsAfterTold, 0) << "the dying component was moved, resized, shown or hidden";
        EXPECT_EQ (inconsistencies (d.root), Inconsistencies());
    }
}

//==============================================================================
/*  root (rootComponent)        a tree's components follow its root's component: into it as it
     +- A (aComponent)          comes, out of it as it goes
     +- B (bComponent)
*/
TEST (SectionCallOutFaults, ComponentsFollowTheirTreesRootComponent)
{
    struct Components
    {
        juce::Component root, a, b, elsewhere, callersOwn;
    };

    struct Case
    {
        const char* what;
        std::function<void (Components&, Section& root, Section& a, Section& bare)> change;
        juce::Component Components::*expectedParentOfA; // null: none
    };

    const Case cases[] = {
        { "the root's component detached", [] (Components&, Section& root, Section&, Section&) { root.detachComponent(); }, nullptr },
        { "the root's component replaced by none", [] (Components&, Section& root, Section&, Section&) { root.setComponent (nullptr, false); }, nullptr },
        { "A moved to a tree without a root component", [] (Components&, Section&, Section& a, Section& bare) { bare.addSection (&a); }, nullptr },
        { "A's component, holding the root's component, once that moves out",
          [] (Components& c, Section&, Section& a, Section&)
          {
              a.detachComponent();
              c.a.addChildComponent (c.root);
              a.setComponent (&c.a, false);
              EXPECT_EQ (c.a.getParentComponent(), nullptr) << "not into a component that it holds";
              c.elsewhere.addChildComponent (c.root);
          },
          &Components::root },
        { "A's component, put elsewhere by the caller, in a tree without a root component",
          [] (Components& c, Section&, Section& a, Section& bare)
          {
              a.detachComponent();
              bare.addSection (&a);
              c.callersOwn.addChildComponent (c.a);
              a.setComponent (&c.a, false);
          },
          &Components::callersOwn },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Components components;
        Section root ("root"), bare ("bare");
        root.setComponent (&components.root, false);
        auto& a = root.addSection ("A");
        a.setComponent (&components.a, false);
        root.addSection ("B").setComponent (&components.b, false);

        c.change (components, root, a, bare);

        EXPECT_EQ (components.a.getParentComponent(), c.expectedParentOfA != nullptr ? &(components.*c.expectedParentOfA) : nullptr);
        EXPECT_EQ (inconsistencies (root), Inconsistencies());
        EXPECT_EQ (inconsistencies (bare, [&] (const juce::Component& x) { return x.getParentComponent() == &components.callersOwn; }), Inconsistencies());

        EXPECT_TRUE (root.getComponent() != nullptr || components.root.getNumChildComponents() == 0)
            << "the old root's component keeps nothing";
    }
}

//==============================================================================
TEST (SectionCallOutFaults, AComponentResizedWhileItsSectionPlacesItTakesTheSectionAlong)
{
    // Resizing a component from outside lays its section out there, also when it happens from
    // the component's own resized() as the section places it: the newer layout stays.
    Section root ("root");
    Probe rootComponent, component;
    root.setComponent (&rootComponent, false);
    auto& a = root.addSection ("A");
    a.setMargin (juce::BorderSize<int> (2));
    auto& inner = a.addSection ("Inner");
    a.setComponent (&component, false);

    bool resizedOnce = false;
    component.onCall = [&resizedOnce] (juce::Component& c, Call call)
    {
        if (call == Call::resized && ! std::exchange (resizedOnce, true))
            c.setBounds (5, 5, 33, 33);
    };

    root.setBounds ({ 0, 0, 100, 100 });

    ASSERT_TRUE (resizedOnce);
    EXPECT_EQ (component.getBounds(), juce::Rectangle<int> (5, 5, 33, 33));
    EXPECT_EQ (a.getBounds(), juce::Rectangle<int> (3, 3, 37, 37));
    EXPECT_EQ (inner.getBounds(), juce::Rectangle<int> (5, 5, 33, 33));
}

//==============================================================================
/*  One component attached to several sections in turn, as a panel that moves a component from one
    place to another might do: only the last section holds it, and each layout places it once. A
    section that still held it would follow each placement and place it in its own box, a margin
    away, which makes the other section follow in turn, and so on, nested.
*/
TEST (SectionCallOutFaults, AComponentBelongsToOneSectionAtATime)
{
    struct Case
    {
        const char* what;
        const char* markup;
        std::vector<const char*> attachedTo; // in turn
        std::function<void (tavrel::test::AppliedMarkup&)> then;
    };

    const Case cases[] = {
        { "a section, then its child", "A { B margin=1 }", { "A", "A/B" }, {} },
        { "a section, then its parent", "A { B margin=1 }", { "A/B", "A" }, {} },
        { "the root, then a section", "A", { "", "A" }, {} },
        { "siblings that then become parent and child", "A, B margin=1", { "A", "B" },
          [] (tavrel::test::AppliedMarkup& t) { t.at ("A").addSection (&t.at ("B")); } },
        { "each section of a chain, from the top", "A { B margin=1 { C margin=1 { D margin=1 { E margin=1 { F margin=1 { G margin=1 { H margin=1 } } } } } } }",
          { "A", "A/B", "A/B/C", "A/B/C/D", "A/B/C/D/E", "A/B/C/D/E/F", "A/B/C/D/E/F/G", "A/B/C/D/E/F/G/H" }, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto tree = tavrel::test::applyToFreshRoot (c.markup);
        Probe component;
        int placements = 0;
        Listener counter;
        counter.onCall = [&placements] (juce::Component&, Call call) { placements += call == Call::listenerMovedOrResized ? 1 : 0; };
        component.addComponentListener (&counter);

        for (const auto* path : c.attachedTo)
            tree.at (path).setComponent (&component, false);

        auto& holder = tree.at (c.attachedTo.back());

        if (c.then != nullptr)
            c.then (tree);

        placements = 0;
        tree.root->setBounds ({ 0, 0, 120, 90 });

        EXPECT_EQ (placements, 1);
        EXPECT_EQ (holder.getComponent(), &component);
        EXPECT_EQ (inconsistencies (*tree.root), Inconsistencies());

        for (auto* s : tavrel::test::sectionsInPreOrder (*tree.root))
            EXPECT_TRUE (s == &holder || s->getComponent() == nullptr) << s->getName() << " still holds it";

        component.removeComponentListener (&counter);
    }
}

TEST (SectionCallOutFaults, AComponentAttachedElsewhereIsOwnedAsTheNewCallSays)
{
    for (const auto firstOwns : { false, true })
    {
        for (const auto secondOwns : { false, true })
        {
            SCOPED_TRACE (std::string ("first ") + (firstOwns ? "owned" : "not owned") + ", then " + (secondOwns ? "owned" : "not owned"));
            Section root ("root");
            auto& first = root.addSection ("First");
            auto& second = root.addSection ("Second");
            const juce::Component::SafePointer<juce::Component> component (new juce::Component());

            first.setComponent (component, firstOwns);
            second.setComponent (component, secondOwns);
            EXPECT_EQ (second.ownsAttachedComponent(), secondOwns);
            EXPECT_EQ (first.getComponent(), nullptr);
            EXPECT_FALSE (first.ownsAttachedComponent());

            root.removeSection (&first);
            EXPECT_NE (component.getComponent(), nullptr) << "deleted by a section that no longer holds it";

            root.removeSection (&second);
            EXPECT_EQ (component.getComponent() == nullptr, secondOwns);
            delete component.getComponent();
        }
    }
}

/*  An owned component that its section lets go of, replaced or deleted, is deleted unless the
    callbacks of taking it out of the root's component attach it to a section meanwhile: that
    section holds it now, as its own call said.
*/
TEST (SectionCallOutFaults, AnOwnedComponentAttachedElsewhereAsItsSectionLetsGoOfItStaysThere)
{
    using tavrel::Layout::LayoutRoot;

    struct Case
    {
        const char* what;
        std::function<juce::Component* (LayoutRoot&)> owned; // the component let go of
        std::function<void (LayoutRoot&)> letGo;
    };

    const auto extra = [] (LayoutRoot& l) { return l.getContentRoot()->findSection ("Box/Extra")->getComponent(); };

    const Case cases[] = {
        { "replaced by another", extra, [] (LayoutRoot& l) { l.getContentRoot()->findSection ("Box/Extra")->setComponent (new juce::Component(), true); } },
        { "its section deleted as its parent is cleared", extra, [] (LayoutRoot& l) { l.getContentRoot()->findSection ("Box")->clearChildren(); } },
        { "the content root's background replaced", [] (LayoutRoot& l) { return l.getContentRoot()->getComponent(); },
          [] (LayoutRoot& l) { l.setContentBackground (juce::Colours::blue); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Listener listener; // outlives the layout root, which deletes what it owns
        juce::Component panel;
        LayoutRoot layout;
        layout.setTarget (&panel);
        layout.resetContent();
        auto& contentRoot = *layout.getContentRoot();
        contentRoot.addSection ("Box").addSection ("Extra").setComponent (new juce::Component(), true);
        panel.setSize (200, 100);

        auto& content = *contentRoot.findSection ("Content");
        const juce::Component::SafePointer<juce::Component> owned (c.owned (layout));
        ASSERT_NE (owned.getComponent(), nullptr);

        OneShot oneShot;
        oneShot.matches = [] (juce::Component& from, Call call) { return call == Call::listenerParentHierarchyChanged && from.getParentComponent() == nullptr; };
        oneShot.edit = [&content, &owned] { content.setComponent (owned, true); };
        listener.onCall = [&oneShot] (juce::Component& from, Call call) { oneShot.heard (from, call); };
        owned->addComponentListener (&listener);

        c.letGo (layout);

        ASSERT_TRUE (oneShot.ran);
        EXPECT_NE (owned.getComponent(), nullptr) << "deleted though a section holds it";
        EXPECT_EQ (content.getComponent(), owned.getComponent());
        EXPECT_TRUE (content.ownsAttachedComponent());
        EXPECT_EQ (inconsistencies (layout.getRootSection()), Inconsistencies());
    }
}

//==============================================================================
/*  A layout root over a panel, with a component of the caller's in "Content" and an owned one in a
    section "Extra" beside it. Moving the layout component to another panel, replacing the
    content's background, resetting the content and releasing the layout root take a component out
    of its parent or delete one, and the tree's components (or their listeners) are told of it
    first.
*/
TEST (SectionCallOutFaults, LayoutRootSurvivesItsCallOuts)
{
    using tavrel::Layout::LayoutRoot;

    struct Fixture
    {
        OneShot oneShot;
        Listener listener;
        std::unique_ptr<juce::Component> panel = std::make_unique<juce::Component> ("Panel"), other = std::make_unique<juce::Component> ("Other");
        Probe shown;
        Probe* extra = nullptr; // owned by "Extra"
        std::unique_ptr<LayoutRoot> layout = std::make_unique<LayoutRoot>();
    };

    enum class When
    {
        leaving, // its parentHierarchyChanged, as it or the layout component has just been taken out
        deleted  // a listener's componentBeingDeleted
    };

    struct Case
    {
        const char* what;
        std::function<juce::Component* (Fixture&)> caller; // whose call edits
        When when;
        std::function<void (Fixture&)> run, edit;
    };

    const auto moveToOther = [] (Fixture& f) { f.layout->setTarget (f.other.get()); };
    const auto shownProbe = [] (Fixture& f) -> juce::Component* { return &f.shown; };
    const auto extraProbe = [] (Fixture& f) -> juce::Component* { return f.extra; };
    const auto background = [] (Fixture& f) -> juce::Component* { return f.layout->getContentRoot()->getComponent(); };
    const auto removeContentRoot = [] (Fixture& f) { f.layout->getRootSection().removeSection (f.layout->getContentRoot()); };
    const auto resetContent = [] (Fixture& f) { f.layout->resetContent(); };
    const auto deleteLayoutRoot = [] (Fixture& f) { f.layout.reset(); };

    const Case cases[] = {
        { "the new panel deleted as the layout component leaves the old", shownProbe, When::leaving, moveToOther, [] (Fixture& f) { f.other.reset(); } },
        { "the old panel deleted as the layout component leaves it", shownProbe, When::leaving, moveToOther, [] (Fixture& f) { f.panel.reset(); } },
        { "the new panel put into the tree as the layout component leaves the old", shownProbe, When::leaving, moveToOther,
          [] (Fixture& f) { f.layout->getContentRoot()->findSection ("Content")->setComponent (f.other.get(), false); } },
        { "the content root deleted as its background is taken out", background, When::leaving,
          [] (Fixture& f) { f.layout->setContentBackground (juce::Colours::blue); }, removeContentRoot },
        { "the content root deleted as a component of the content that resetContent clears goes", extraProbe, When::deleted, resetContent, removeContentRoot },
        { "the layout root deleted as a component of the content that resetContent clears goes", extraProbe, When::deleted, resetContent, deleteLayoutRoot },
        { "the layout root deleted as the old background that release (true) replaces goes", background, When::deleted,
          [] (Fixture& f) { f.layout->release (true); }, deleteLayoutRoot },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        tavrel::test::ScopedLayoutDiagnostics diagnostics; // the content root, once removed, is missed
        Fixture f;
        f.layout->setTarget (f.panel.get());
        f.layout->resetContent();
        auto& contentRoot = *f.layout->getContentRoot();
        contentRoot.findSection ("Content")->setComponent (&f.shown, false);
        f.extra = new Probe();
        contentRoot.addSection ("Extra").setComponent (f.extra, true);

        auto* caller = c.caller (f);
        auto* layoutComponent = &f.layout->getLayoutComponent();
        caller->addComponentListener (&f.listener);
        f.shown.onCall = [&f] (juce::Component& from, Call call) { f.oneShot.heard (from, call); };
        f.listener.onCall = f.shown.onCall;
        f.oneShot.matches = [caller, layoutComponent, when = c.when] (juce::Component& from, Call call)
        {
            if (when == When::deleted)
                return &from == caller && call == Call::listenerBeingDeleted;

            return &from == caller && (call == Call::parentHierarchyChanged || call == Call::listenerParentHierarchyChanged)
                && (from.getParentComponent() == nullptr || layoutComponent->getParentComponent() == nullptr);
        };
        f.oneShot.edit = [&f, &c] { c.edit (f); };

        c.run (f);

        ASSERT_TRUE (f.oneShot.ran);

        if (f.layout != nullptr)
        {
            EXPECT_EQ (f.layout->getLayoutComponent().getParentComponent(), f.layout->target.get());
            EXPECT_EQ (inconsistencies (f.layout->getRootSection()), Inconsistencies());
        }

        // Nothing that has gone listens to the panels any more.
        for (auto* panel : { f.panel.get(), f.other.get() })
        {
            if (panel != nullptr)
            {
                const auto holdsLayout = f.layout != nullptr && f.layout->target == panel;
                EXPECT_EQ (panel->getNumChildComponents(), holdsLayout ? 1 : 0);
                panel->setSize (33, 44);
            }
        }

        if (f.layout != nullptr && f.layout->getContentRoot() != nullptr)
            f.layout->getContentRoot()->setComponent (nullptr, false); // the listener goes before the background
    }
}

} // namespace
