// Section.h promises that whatever a section tree calls out to may edit the tree in any way, and
// LayoutRoot.h the same of a layout root. This test holds them to that at random: trees built from
// markup, and a layout root, carry real components, and from every place they call out (layout
// callbacks, a component's resized(), moved(), visibilityChanged(), parentHierarchyChanged() and
// childrenChanged(), its listeners, its deletion) edits are made at random, each of which lays out
// and calls out again, nesting several levels deep. Among the edits, components that a section
// holds are attached to another, and the layout root is moved, reset, released and deleted. After
// every step the trees must hold together, no two sections may hold one component, each component
// must have one owner, the layout root must cover its target, and laying each tree out again must
// give what a fresh tree of the same shape gives. Run under ASan + UBSan (label ubsan), which
// report any memory touched after an edit freed it.
//
// Each CTest entry runs its own range of seeds. BRELT_LAYOUT_SEEDS sets how many per entry,
// BRELT_LAYOUT_FIRST_SEED where the first entry starts and BRELT_LAYOUT_STEPS the steps per seed
// (tests/README.md gives a longer run); a failure names the seed and how to run it alone.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
 #include <sanitizer/common_interface_defs.h>
#endif

#include "tests/toolkit/layout/ComponentCallOuts.h"
#include "tests/toolkit/layout/LayoutDiagnostics.h"
#include "tests/toolkit/layout/LayoutTestSupport.h"
#include "ui_toolkit/layout/BasicArranger.h"
#include "ui_toolkit/layout/LayoutRoot.h"
#include "ui_toolkit/layout/Section.h"

namespace
{
using tavrel::Layout::BasicArranger;
using tavrel::Layout::LayoutRoot;
using tavrel::Layout::Section;
using tavrel::test::sectionsInPreOrder;

constexpr int numEntries = 16;
constexpr int defaultSeedsPerEntry = 16;
constexpr int defaultSteps = 2000;

constexpr int numTrees = 2;         // and the layout root's
constexpr int maxNesting = 4;        // levels of edits made from the call-outs of an edit, and so on
constexpr int editsPerStep = 40;     // at most, nested ones included
constexpr int callOutEditPercent = 20;
constexpr int layoutRootEditPercent = 6;
constexpr int sharePercent = 25;  // of the components attached: one that a section holds
constexpr int maxSections = 60;      // beyond these, adding gives way to removing
constexpr int maxParts = 40;
constexpr int checkCallbackKey = 1000;

int setting (const char* name, int fallback)
{
    if (const auto* value = std::getenv (name))
        return std::max (0, std::atoi (value));

    return fallback;
}

class World;

// A component of the world's trees: tells the world of every call it gets.
struct Part : public juce::Component
{
    explicit Part (World& w);
    ~Part() override;

    void resized() override;
    void moved() override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    void childrenChanged() override;

    World& world;

    // The section that holds it, once it holds it: the sections of a tree being deleted are out
    // of the world's reach, but their components are not free until each section lets go.
    Section* holder() const
    {
        auto* s = attachedTo.has_value() && ! beingAttached ? attachedTo->get() : nullptr;
        return s != nullptr && s->getComponent() == this ? s : nullptr;
    }

    // Whether a section holds it, or is attaching it.
    bool isAttached() const { return beingAttached || holder() != nullptr; }

    // Whether the world owns it (else a section does), where the world put it, and the section
    // the world last attached it to.
    bool ownedByWorld = false;
    juce::Component* putBy = nullptr;
    std::optional<Section::Watch> attachedTo;

    // While a section attaches it, and calls out before it holds it.
    bool beingAttached = false;

    // A target for the layout root, which no section is given: a section placing the target
    // would resize the layout root's tree, which places that section again.
    bool panel = false;
};

//==============================================================================
/*  Two trees, each a root section held by the world, most with a root component, a layout root
    over a panel (a component that no section is given), the shelf or nothing, and spare
    components: free ones the world owns, some in a shelf or inside other components. A step makes
    one edit at random; every call-out of the trees and their components may make another, up to
    maxNesting levels deep and editsPerStep edits per step. The layout root's own root section, and
    the layout component it holds, are left to the layout root: the world edits the sections below
    it, and the layout root through its operations.

    The edits avoid only what the caller of a section must avoid anyway: deleting what is being
    deleted, or a component while JUCE adds a child to it (Section.h's one exception). For that,
    every component that was a parent (or further up) of a component told of a hierarchy change
    during this step stays, with the sections that own it, and those sections stay out of any
    subtree being deleted.
*/
class World : private juce::ComponentListener
{
public:
    explicit World (std::uint32_t seed) : random (seed)
    {
        const juce::ScopedValueSetter<bool> silence (quiet, true);

        for (auto& root : roots)
            root = makeTree();

        layoutRoot = makeLayoutRoot();
    }

    ~World() override
    {
        quiet = true;

        for (auto& root : roots)
            root.reset();

        layoutRoot.reset();

        while (! owned.empty())
        {
            auto part = std::move (owned.back());
            owned.pop_back();
            part.reset();
        }
    }

    // One edit made from outside any call-out, and whatever it sets off.
    void step()
    {
        protectedNow.clear();
        budget = editsPerStep;

        // Quietly: the world does not know the new tree's components before it holds the tree.
        for (auto& root : roots)
        {
            if (root == nullptr)
            {
                const juce::ScopedValueSetter<bool> silence (quiet, true);
                root = makeTree();
            }
        }

        if (layoutRoot == nullptr)
        {
            const juce::ScopedValueSetter<bool> silence (quiet, true);
            layoutRoot = makeLayoutRoot();
        }

        edit ("step");
    }

    // What breaks a promise, one line each. Lays the trees out again, with call-outs silenced.
    std::vector<std::string> check();

    /** How many edits were made at each level of nesting (0 for those of the steps themselves). */
    const std::array<long, maxNesting + 1>& getEditsByNesting() const noexcept { return editsByNesting; }

    // The latest edits, oldest first, with how deep each was made.
    std::string recentEdits() const
    {
        std::string text;

        for (const auto& line : history)
            text += "  " + line + "\n";

        return text;
    }

    //==============================================================================
    void partMade (Part& p)
    {
        p.setName ("P" + juce::String (nextPart++));
        live.push_back (&p);
        p.addComponentListener (this);
    }

    void partGone (Part& p)
    {
        live.erase (std::remove (live.begin(), live.end(), &p), live.end());

        // Sections delete only what they own.
        if (p.ownedByWorld)
        {
            for (auto& holder : owned)
            {
                if (holder.get() == &p)
                {
                    problems.push_back ("a component that the world owned was deleted by something else: " + p.getName().toStdString());
                    holder.release();
                }
            }

            owned.erase (std::remove (owned.begin(), owned.end(), nullptr), owned.end());
        }
    }

    /** A call-out of a tree: a component's call or a layout callback. */
    void callOut (const char* what, const juce::Component* from = nullptr, bool hierarchyChanged = false)
    {
        // JUCE may be adding it (or an ancestor) to any of these, and must find them alive.
        if (hierarchyChanged)
            for (auto* above = from->getParentComponent(); above != nullptr; above = above->getParentComponent())
                protectedNow.insert (above);

        if (! quiet && depth <= maxNesting && budget > 0 && chance (callOutEditPercent))
            edit (what);
    }

private:
    void componentMovedOrResized (juce::Component& c, bool, bool) override { callOut ("a listener's componentMovedOrResized", &c); }
    void componentVisibilityChanged (juce::Component& c) override { callOut ("a listener's componentVisibilityChanged", &c); }
    void componentParentHierarchyChanged (juce::Component& c) override { callOut ("a listener's componentParentHierarchyChanged", &c, true); }
    void componentChildrenChanged (juce::Component& c) override { callOut ("a listener's componentChildrenChanged", &c); }
    void componentBeingDeleted (juce::Component& c) override { callOut ("a listener's componentBeingDeleted", &c); }

    //==============================================================================
    int below (int n) { return n <= 1 ? 0 : std::uniform_int_distribution<int> (0, n - 1) (random); }
    bool chance (int percent) { return below (100) < percent; }
    float fraction() { return (float) (1 + below (9)) / 10.0f; }

    template <typename T>
    T pick (const std::vector<T>& from) { return from.empty() ? T() : from[(size_t) below ((int) from.size())]; }

    juce::String newName() { return "S" + juce::String (nextName++); }

    // The sections the world edits: those of its trees, and those below the layout root's own.
    std::vector<Section*> allSections (bool withRoots = true) const
    {
        std::vector<Section*> all;

        for (const auto& root : roots)
            if (root != nullptr)
                for (auto* s : sectionsInPreOrder (*root))
                    if (withRoots || s != root.get())
                        all.push_back (s);

        if (layoutRoot != nullptr)
            for (auto* s : sectionsInPreOrder (layoutRoot->getRootSection()))
                if (s != &layoutRoot->getRootSection())
                    all.push_back (s);

        return all;
    }

    // The roots of every tree, the layout root's included.
    std::vector<Section*> allRoots() const
    {
        std::vector<Section*> all;

        for (const auto& root : roots)
            if (root != nullptr)
                all.push_back (root.get());

        if (layoutRoot != nullptr)
            all.push_back (&layoutRoot->getRootSection());

        return all;
    }

    // Attaches c to s, owned by s or not; an owned component that the step must keep is attached
    // not owned, as s might delete it. One that another section owns is the world's once that
    // section lets it go, which it does before anything calls out.
    void attach (Section& s, Part* c, bool owned)
    {
        const juce::Component::SafePointer<Part> attaching (c);
        const auto takenFromItsOwner = c != nullptr && ! c->ownedByWorld && c->holder() != nullptr;

        if (c != nullptr)
        {
            c->attachedTo.reset();
            c->attachedTo.emplace (&s);
            c->beingAttached = true;
        }

        if (owned && c != nullptr && protectedNow.count (c) == 0)
        {
            s.setComponent (release (c), true);
        }
        else
        {
            if (takenFromItsOwner)
                adopt (c);

            s.setComponent (c, false);
        }

        if (attaching != nullptr)
            attaching->beingAttached = false;
    }

    // A section that owns a component the step must keep, or has one below it.
    bool holdsProtected (Section& top) const
    {
        std::vector<Section*> pending { &top };

        while (! pending.empty())
        {
            auto* s = pending.back();
            pending.pop_back();

            if (s->ownsAttachedComponent() && protectedNow.count (s->getComponent()) > 0)
                return true;

            for (auto* child : s->getChildren())
                pending.push_back (child);
        }

        return false;
    }

    //==============================================================================
    std::string attribute()
    {
        const auto pixels = [this] { return std::to_string (below (60)); };

        switch (below (16))
        {
            case 0:  return "height=" + pixels();
            case 1:  return "minHeight=" + pixels();
            case 2:  return "maxHeight=" + pixels();
            case 3:  return "width=" + pixels();
            case 4:  return "minWidth=" + pixels();
            case 5:  return "relativeHeight=0." + std::to_string (1 + below (9));
            case 6:  return "relativeWidth=0." + std::to_string (1 + below (9));
            case 7:  return "minRelativeHeight=0." + std::to_string (1 + below (9));
            case 8:  return "maxRelativeWidth=0." + std::to_string (1 + below (9));
            case 9:  return "margin=" + std::to_string (below (4));
            case 10: return "padding=[" + std::to_string (below (4)) + " " + std::to_string (below (4)) + "]";
            case 11: return std::string ("justification=") + (const char* const[]) { "left", "right", "centred", "bottomRight", "centredTop" }[below (5)];
            case 12: return std::string ("visibility=") + (const char* const[]) { "visible", "visible", "hidden", "collapsed" }[below (4)];
            case 13: return chance (50) ? "arrange=horizontal" : "arrange=vertical";
            case 14: return "childSpacerSize=[" + std::to_string (below (4)) + " " + std::to_string (below (9)) + "]";
            default: return std::string ("childSpacerPlacement=") + (const char* const[]) { "inBetween", "before", "after", "all" }[below (4)];
        }
    }

    std::string markup (int levels)
    {
        std::string text;

        for (int i = 1 + below (3); --i >= 0;)
        {
            text += (text.empty() ? "" : ", ") + newName().toStdString();

            for (int a = below (3); --a >= 0;)
                text += " " + attribute();

            if (levels > 0 && chance (40))
                text += " { " + markup (levels - 1) + " }";
        }

        return text;
    }

    juce::Rectangle<int> someBounds() { return { below (3), below (3), 40 + below (300), 40 + below (300) }; }

    //==============================================================================
    std::unique_ptr<Section> makeTree()
    {
        auto root = std::make_unique<Section> (newName());

        if (chance (80))
            attach (*root, makePart(), chance (50));

        root->applyMarkup (markup (2), {});

        for (auto* s : sectionsInPreOrder (*root))
        {
            if (s != root.get() && chance (50))
                attach (*s, makePart(), true);

            if (chance (30))
                setLayoutCallback (*s);
        }

        root->setBounds (someBounds());
        return root;
    }

    // A layout root with its content reset, perhaps a background and a component shown, over a
    // panel, the shelf or nothing.
    std::unique_ptr<LayoutRoot> makeLayoutRoot()
    {
        auto layout = std::make_unique<LayoutRoot>();
        layout->resetContent();

        if (chance (30))
            layout->setContentBackground (someColour());

        if (chance (50))
            if (auto* content = layout->getContentRoot()->findSection ("Content"))
                attach (*content, makePart(), chance (50));

        layout->setTarget (someTarget());
        return layout;
    }

    // Fully transparent now and then, which leaves no background.
    juce::Colour someColour() { return juce::Colour ((juce::uint32) random()).withAlpha ((juce::uint8) (chance (20) ? 0 : 1 + below (255))); }

    // A target for the layout root: a panel, perhaps a new one, the shelf or none. A panel inside
    // the layout component is refused.
    juce::Component* someTarget()
    {
        if (chance (15))
            return nullptr;

        if (chance (15))
            return &shelf;

        const auto panels = [this]
        {
            std::vector<Part*> found;

            for (auto* p : live)
                if (p->panel)
                    found.push_back (p);

            return found;
        };

        if (panels().size() < 3 && (int) live.size() < maxParts && chance (30))
        {
            // Unless the call-outs of putting it somewhere attached it meanwhile; they may delete
            // other panels too.
            auto* p = makePart();

            if (p != nullptr && ! p->isAttached())
            {
                p->panel = true;
                return p;
            }
        }

        return pick (panels());
    }

    // A new component the world owns, put nowhere, in the shelf or inside another component:
    // putting it there calls out.
    Part* makePart()
    {
        owned.push_back (std::make_unique<Part> (*this));
        auto* p = owned.back().get();
        p->ownedByWorld = true;
        const juce::Component::SafePointer<Part> made (p);

        const auto where = below (3);

        if (where == 0)
            return p;

        p->setVisible (true);

        if (made == nullptr)
            return nullptr;

        // Unless the call-outs of showing it attached it or put something into it meanwhile.
        auto* holder = where == 1 ? &shelf : pick (live);

        if (holder != nullptr && holder != p && ! p->isParentOf (holder) && p->getParentComponent() == nullptr
            && ! p->isAttached())
        {
            p->putBy = holder;
            holder->addChildComponent (p);
        }

        return made.getComponent();
    }

    // Hands a component the world owns over to a section.
    Part* release (Part* p)
    {
        if (p != nullptr && p->ownedByWorld)
        {
            for (auto& holder : owned)
                if (holder.get() == p)
                    holder.release();

            owned.erase (std::remove (owned.begin(), owned.end(), nullptr), owned.end());
            p->ownedByWorld = false;
        }

        return p;
    }

    // Takes over a component that a section handed out.
    void adopt (juce::Component* c)
    {
        if (auto* p = dynamic_cast<Part*> (c); p != nullptr && ! p->ownedByWorld)
        {
            p->ownedByWorld = true;
            owned.emplace_back (p);
        }
    }

    void deletePart (Part* p)
    {
        if (! p->ownedByWorld)
        {
            delete p; // a section's: it survives that
            return;
        }

        for (auto& holder : owned)
        {
            if (holder.get() == p)
            {
                auto deleting = std::move (holder);
                owned.erase (std::remove (owned.begin(), owned.end(), nullptr), owned.end());
                deleting.reset();
                return;
            }
        }
    }

    Part* anyLivePart() { return pick (live); }

    // A component that no section holds: a new one, unless the call-outs of making it attached
    // it meanwhile.
    Part* freePart()
    {
        const auto isFree = [] (Part* p) { return p != nullptr && p->ownedByWorld && ! p->isAttached() && ! p->panel; };

        if ((int) live.size() < maxParts && chance (40))
        {
            auto* p = makePart();
            return isFree (p) ? p : nullptr;
        }

        std::vector<Part*> free;

        for (auto* p : live)
            if (isFree (p))
                free.push_back (p);

        return pick (free);
    }

    // A component that a section holds, to be attached to another.
    Part* heldPart()
    {
        std::vector<Part*> held;

        for (auto* p : live)
            if (p->holder() != nullptr)
                held.push_back (p);

        return pick (held);
    }

    void setLayoutCallback (Section& s)
    {
        s.setLayoutCallback (1 + below (3), [this] (Section&) { callOut ("a layout callback"); });
    }

    void remember (const std::string& what)
    {
        history.push_back (std::to_string (depth - 1) + " " + what);

        if (history.size() > 60)
            history.pop_front();
    }

    //==============================================================================
    void edit (const char* from);
    void editLayoutRoot (const std::string& at);

    juce::Rectangle<int> reshaped (juce::Rectangle<int> r)
    {
        return r.withSize (std::max (0, r.getWidth() + below (81) - 40), std::max (0, r.getHeight() + below (81) - 40));
    }

    void changeLimits (Section& s)
    {
        const auto v = below (80);

        switch (below (14))
        {
            case 0:  s.setHeight (v); break;
            case 1:  s.setMinHeight (v); break;
            case 2:  s.setMaxHeight (v); break;
            case 3:  s.setWidth (v); break;
            case 4:  s.setMinSize (v, below (80)); break;
            case 5:  s.setMaxWidth (v); break;
            case 6:  s.setRelativeHeight (fraction()); break;
            case 7:  s.setMaxRelativeWidth (fraction()); break;
            case 8:  s.setRelativeSize (fraction(), chance (30) ? -1.0f : fraction()); break;
            case 9:  s.setMargin (juce::BorderSize<int> (below (4))); break;
            case 10: s.setPadding (juce::BorderSize<int> (below (3), below (3), below (3), below (3))); break;
            case 11: s.setJustification ((const int[]) { 1, 2, 4, 9, 18, 36 }[below (6)]); break;
            case 12: s.setWidthFromChildren (chance (50), chance (50)); break;
            default: s.getLimits().set (chance (50), chance (50), v, true); break;
        }
    }

    std::unique_ptr<BasicArranger> newArranger()
    {
        auto a = std::make_unique<BasicArranger> (below (2), juce::Range<int> (below (4), below (4) + below (6)), below (8));
        a->setRelativeToRemainingSpace (below (2));
        return a;
    }

    std::mt19937 random;
    juce::Component shelf { "shelf" };
    std::array<std::unique_ptr<Section>, numTrees> roots;
    std::unique_ptr<LayoutRoot> layoutRoot;
    std::vector<std::unique_ptr<Part>> owned;
    std::vector<Part*> live; // in the order made, so that a seed replays
    std::set<const juce::Component*> protectedNow;
    std::deque<std::string> history;
    std::vector<std::string> problems;
    int depth = 0, budget = 0, nextName = 0, nextPart = 0;
    std::array<long, maxNesting + 1> editsByNesting {};
    bool quiet = false;
};

Part::Part (World& w) : world (w) { world.partMade (*this); }
Part::~Part() { world.partGone (*this); }
void Part::resized() { world.callOut ("resized", this); }
void Part::moved() { world.callOut ("moved", this); }
void Part::visibilityChanged() { world.callOut ("visibilityChanged", this); }
void Part::parentHierarchyChanged() { world.callOut ("parentHierarchyChanged", this, true); }
void Part::childrenChanged() { world.callOut ("childrenChanged", this); }

//==============================================================================
void World::edit (const char* from)
{
    ++editsByNesting[(size_t) depth];
    ++depth;
    --budget;

    const auto sections = allSections();
    auto* s = pick (sections);
    auto* child = pick (allSections (false));
    const auto crowded = (int) sections.size() >= maxSections;
    const std::string at = std::string (" (from ") + from + ")";

    if (chance (layoutRootEditPercent))
    {
        editLayoutRoot (at);
        --depth;
        return;
    }

    switch (below (crowded ? 20 : 24))
    {
        case 0: case 1: case 20: // remove a section
            if (child != nullptr && ! holdsProtected (*child))
            {
                remember ("remove " + child->getName().toStdString() + at);
                child->getParentSection()->removeSection (child);
            }
            break;

        case 2: // clear the children
            if (s != nullptr)
            {
                const auto children = s->getChildren();

                if (std::none_of (children.begin(), children.end(), [this] (Section* c) { return holdsProtected (*c); }))
                {
                    remember ("clear " + s->getName().toStdString() + at);
                    s->clearChildren();
                }
            }
            break;

        case 3: // move a section, within its tree or to another (not into one being deleted)
            if (child != nullptr && s != nullptr && ! holdsProtected (*child))
            {
                remember ("move " + child->getName().toStdString() + " to " + s->getName().toStdString() + at);
                s->addSection (child);
            }
            break;

        case 4: // collapse, hide or show
            if (s != nullptr)
            {
                const auto v = below (3);
                remember ("visibility " + std::to_string (v) + " of " + s->getName().toStdString() + at);
                s->setVisibility (v);
            }
            break;

        case 5: // replace the arranger, or change it
            if (s != nullptr)
            {
                remember ("arranger of " + s->getName().toStdString() + at);

                if (chance (10))
                    s->setArranger (nullptr);
                else if (auto* basic = dynamic_cast<BasicArranger*> (s->getArranger()); basic != nullptr && chance (50))
                    basic->setChildSpacerPlacement (below (8));
                else
                    s->setArranger (newArranger());
            }
            break;

        case 6: case 7: // limits, margin, padding, justification, flags
            if (s != nullptr)
            {
                remember ("limits of " + s->getName().toStdString() + at);
                changeLimits (*s);
            }
            break;

        case 8: case 9: case 12: // attach a component, replacing any, or hand over the one attached
            if (s != nullptr)
            {
                auto* now = dynamic_cast<Part*> (s->getComponent());

                if (now != nullptr && chance (20))
                {
                    const auto owns = ! s->ownsAttachedComponent();
                    remember (std::string (owns ? "hand over" : "take back") + " the component of " + s->getName().toStdString() + at);

                    if (owns)
                        attach (*s, now, true);
                    else if (s->setComponent (now, false) != nullptr)
                        adopt (now);
                }
                else
                {
                    // Making a new component calls out, and may delete the section.
                    const Section::Watch section (s);
                    auto* c = chance (sharePercent) ? heldPart() : freePart();
                    s = section.get();

                    if (s != nullptr && ! (s->ownsAttachedComponent() && protectedNow.count (s->getComponent()) > 0))
                    {
                        const auto owns = chance (50);
                        remember ("attach " + (c != nullptr ? c->getName().toStdString() + (owns ? " owned" : "") : "nothing") + " to " + s->getName().toStdString() + at);

                        attach (*s, c, owns);
                    }
                }
            }
            break;

        case 10: // detach the component, and maybe delete it
            if (s != nullptr && s->getComponent() != nullptr)
            {
                const auto andDelete = chance (50);
                remember ("detach " + std::string (andDelete ? "and delete " : "") + s->getComponent()->getName().toStdString() + " of " + s->getName().toStdString() + at);
                // Only one that the section owned is the caller's now: one that the world owned
                // may have gone to another section while it was taken out.
                const auto handedOver = s->ownsAttachedComponent();
                auto* d = s->detachComponent();

                if (handedOver)
                    adopt (d);

                if (auto* p = dynamic_cast<Part*> (d); p != nullptr && andDelete && protectedNow.count (p) == 0)
                    deletePart (p);
                else if (p == nullptr && handedOver)
                    delete d; // a layout root's background
            }
            break;

        case 11: // delete a component
            if (auto* p = anyLivePart(); p != nullptr && protectedNow.count (p) == 0)
            {
                remember ("delete " + p->getName().toStdString() + at);
                deletePart (p);
            }
            break;

        case 13: case 21: // apply markup
            if (s != nullptr)
            {
                const auto text = markup (1);
                remember ("markup '" + text + "' on " + s->getName().toStdString() + at);
                s->applyMarkup (text, {});
            }
            break;

        case 14: // lay a parent out again, where it is or elsewhere
            if (child != nullptr)
            {
                auto* parent = child->getParentSection();
                remember ("lay out " + parent->getName().toStdString() + at);
                parent->setBounds (chance (50) ? parent->getBounds() : reshaped (parent->getBounds()));
            }
            break;

        case 15: // lay a root out again
            if (auto* root = roots[(size_t) below (numTrees)].get())
            {
                remember ("lay out the root " + root->getName().toStdString() + at);
                root->setBounds (chance (30) ? root->getBounds() : someBounds());
            }
            break;

        case 16: // a layout callback, set or erased
            if (s != nullptr)
            {
                remember ("layout callback of " + s->getName().toStdString() + at);

                if (chance (30))
                    s->setLayoutCallback (1 + below (3), {});
                else
                    setLayoutCallback (*s);
            }
            break;

        case 17: // resize a component from outside, or lay a section out where it is
            if (auto* p = anyLivePart(); p != nullptr && chance (50))
            {
                remember ("resize " + p->getName().toStdString() + at);
                p->setBounds (reshaped (p->getBounds()));
            }
            else if (s != nullptr)
            {
                remember ("refresh " + s->getName().toStdString() + at);
                s->refreshBounds();
            }
            break;

        case 18: // delete a whole tree
            for (auto& root : roots)
            {
                if (root != nullptr && chance (50) && ! holdsProtected (*root))
                {
                    remember ("delete the tree " + root->getName().toStdString() + at);
                    root.reset();
                    break;
                }
            }
            break;

        case 19: // a new component, put somewhere
            if ((int) live.size() < maxParts)
            {
                remember ("new component P" + std::to_string (nextPart) + at);
                makePart();
            }
            break;

        default: // add a section
            if (s != nullptr)
            {
                const auto name = newName();
                remember ("add " + name.toStdString() + " to " + s->getName().toStdString() + at);

                if (const auto how = below (3); how == 0)
                {
                    s->addSection (name);
                }
                else if (how == 1)
                {
                    auto& added = s->appendSection (name);
                    changeLimits (added);
                }
                else
                {
                    auto* added = new Section (name);
                    changeLimits (*added);

                    if (chance (30))
                        setLayoutCallback (*added);

                    // Making a new component calls out, and may delete the section.
                    const Section::Watch section (s);

                    if (chance (50))
                        attach (*added, freePart(), true);

                    // Refused (too deep), it stays the caller's.
                    const Section::Watch watch (added);

                    if (section.get() == nullptr || (s->addSection (added) != nullptr && watch.get() != nullptr && added->getParentSection() == nullptr))
                        delete added;
                }
            }
            break;
    }

    --depth;
}

void World::editLayoutRoot (const std::string& at)
{
    auto* layout = layoutRoot.get();

    if (layout == nullptr)
        return;

    // Resetting the content deletes its sections, with the components they own, and replaces its
    // background; deleting the layout root deletes its whole tree and the layout component.
    auto* content = layout->getContentRoot();
    const auto mayReset = content == nullptr || ! holdsProtected (*content);

    switch (below (6))
    {
        case 0: case 1:
        {
            // Making a new panel calls out, and may delete the layout root.
            auto* t = someTarget();

            if (layoutRoot != nullptr)
            {
                remember ("target " + (t != nullptr ? t->getName().toStdString() : std::string ("none")) + " for the layout root" + at);
                layoutRoot->setTarget (t);
            }
            break;
        }

        case 2:
            if (mayReset)
            {
                remember ("reset the layout root's content" + at);
                layout->resetContent();
            }
            break;

        case 3:
            if (mayReset)
            {
                remember ("the layout root's background" + at);
                layout->setContentBackground (someColour());
            }
            break;

        case 4:
            if (const auto reset = chance (50); mayReset || ! reset)
            {
                remember (std::string ("release the layout root") + (reset ? ", reset" : "") + at);
                layout->release (reset);
            }
            break;

        default:
            if (! holdsProtected (layout->getRootSection()) && protectedNow.count (&layout->getLayoutComponent()) == 0)
            {
                remember ("delete the layout root" + at);
                layoutRoot.reset();
            }
            break;
    }
}

//==============================================================================
/*  The shape of a tree without its components and callbacks, and its limits as set: setters write
    the effective limits with the absolute ones, and only an arrangement that left relative limits
    in effect could make them differ.
*/
struct FreshCopy
{
    std::unique_ptr<Section> root;
    std::map<const Section*, Section*> of;
};

FreshCopy freshCopyOf (const Section& tree)
{
    FreshCopy copy { std::make_unique<Section> (tree.getName()), {} };
    std::vector<std::pair<const Section*, Section*>> pending { { &tree, copy.root.get() } };

    while (! pending.empty())
    {
        const auto [from, to] = pending.back();
        pending.pop_back();
        copy.of[from] = to;

        auto limits = from->getLimits();
        limits.minWidth = limits.absoluteMinWidth;
        limits.maxWidth = limits.absoluteMaxWidth;
        limits.minHeight = limits.absoluteMinHeight;
        limits.maxHeight = limits.absoluteMaxHeight;
        to->getLimits() = limits;

        to->setMargin (from->getMargin());
        to->setPadding (from->getPadding());
        to->setJustification (from->getJustification());
        to->setWidthFromChildren (from->isSizeFromChildren (false), false);
        to->setWidthFromChildren (from->isSizeFromChildren (true), true);
        to->setVisibility (from->getVisibility());

        if (auto* basic = dynamic_cast<const BasicArranger*> (from->getArranger()))
            to->setArranger (std::make_unique<BasicArranger> (basic->getSettings()));
        else
            to->setArranger (nullptr);

        for (auto* child : from->getChildren())
            pending.push_back ({ child, &to->appendSection (child->getName()) });
    }

    return copy;
}

// What describeTree() says of each section, as values.
struct LaidOut
{
    juce::Rectangle<int> bounds; // empty where the layout does not reach
    tavrel::Layout::SizeLimits limits;
    int visibility;

    bool operator== (const LaidOut& o) const { return bounds == o.bounds && limits == o.limits && visibility == o.visibility; }
    bool operator!= (const LaidOut& o) const { return ! operator== (o); }
};

std::vector<LaidOut> layoutOf (Section& root)
{
    std::vector<LaidOut> sections;

    for (auto* s : sectionsInPreOrder (root))
        sections.push_back ({ tavrel::test::isReachedByLayout (*s, root) ? s->getBounds() : juce::Rectangle<int>(), s->getSizeLimits(),
                              s->getEffectiveVisibility() });

    return sections;
}

std::vector<std::string> World::check()
{
    const juce::ScopedValueSetter<bool> silence (quiet, true);
    auto found = std::exchange (problems, {});

    // The layout component too, which the world put into the layout root's target.
    const auto putByWorld = [this] (const juce::Component& c)
    {
        auto* p = dynamic_cast<const Part*> (&c);
        return (p != nullptr && p->putBy != nullptr && c.getParentComponent() == p->putBy)
            || (layoutRoot != nullptr && &c == &layoutRoot->getLayoutComponent());
    };

    const auto note = [&found] (const std::string& where, const std::vector<std::string>& lines)
    {
        for (const auto& line : lines)
            found.push_back (where + line);
    };

    for (auto* p : live)
    {
        if (p->getParentComponent() != nullptr && ! p->isAttached() && ! putByWorld (*p))
            found.push_back ("a free component sits in a component that the world did not put it in");

        // The world, or the section that holds it.
        auto* holder = p->holder();

        if (p->ownedByWorld == (holder != nullptr && holder->ownsAttachedComponent()))
            found.push_back (p->getName().toStdString() + (p->ownedByWorld ? " is owned by the world and by its section" : " is owned by nobody"));
    }

    const auto trees = allRoots();
    note ("", tavrel::test::componentsHeldTwice ({ trees.begin(), trees.end() }));

    // The layout root covers its target, and follows it. Its tree is laid out again below, like
    // the others.
    if (layoutRoot != nullptr)
    {
        auto& layoutComponent = layoutRoot->getLayoutComponent();
        auto* target = layoutRoot->target.get();

        if (layoutComponent.getParentComponent() != target)
            found.push_back ("the layout component is not in the layout root's target");

        if (target != nullptr)
        {
            // A new size, so that the target tells its listeners.
            auto size = someBounds().withPosition (0, 0);

            if (size == target->getLocalBounds())
                size.setWidth (size.getWidth() + 1);

            target->setSize (size.getWidth(), size.getHeight());

            for (const auto& [what, bounds] : { std::pair { "the layout component", layoutComponent.getBounds() },
                                                std::pair { "the layout root's root section", layoutRoot->getRootSection().getBounds() } })
                if (bounds != size)
                    found.push_back (std::string (what) + " at " + bounds.toString().toStdString() + ", not covering its target at " + size.toString().toStdString());
        }
    }

    for (auto* root : trees)
    {
        const auto tree = "tree " + root->getName().toStdString() + ": ";
        note (tree, tavrel::test::inconsistencies (*root, putByWorld));

        // Laid out again, once with a section's parent laid out anew from that section's layout
        // callback, as the newer layout that wins.
        auto fresh = freshCopyOf (*root);
        const auto bounds = root->getBounds().isEmpty() ? juce::Rectangle<int> (0, 0, 200, 300) : root->getBounds();

        std::vector<Section*> candidates;

        for (auto* s : sectionsInPreOrder (*root))
            if (s->getParentSection() != nullptr && s->isEffectivelyVisible())
                candidates.push_back (s);

        auto* y = chance (50) ? pick (candidates) : nullptr;
        auto* p = y != nullptr ? y->getParentSection() : nullptr;
        std::optional<juce::Rectangle<int>> nestedBounds;

        if (y != nullptr)
        {
            y->setLayoutCallback (checkCallbackKey, [this, p, &nestedBounds] (Section&)
            {
                if (! nestedBounds.has_value())
                {
                    nestedBounds = reshaped (p->getBounds());
                    p->setBounds (*nestedBounds);
                }
            });
        }

        root->setBounds (bounds);

        if (y != nullptr)
            y->setLayoutCallback (checkCallbackKey, {});

        fresh.root->setBounds (bounds);

        if (nestedBounds.has_value())
            fresh.of[p]->setBounds (*nestedBounds);

        // Compared as values first: the lines are only written for a difference.
        if (layoutOf (*root) != layoutOf (*fresh.root))
        {
            const auto laidOut = tavrel::test::describeTree (*root);
            const auto expected = tavrel::test::describeTree (*fresh.root);

            for (size_t i = 0; i < std::max (laidOut.size(), expected.size()); ++i)
            {
                const auto line = i < laidOut.size() ? laidOut[i] : "(none)";
                const auto want = i < expected.size() ? expected[i] : "(none)";

                if (line != want)
                    found.push_back (tree + "laid out again as '" + line + "', fresh as '" + want + "'"
                                     + (nestedBounds.has_value() ? " (with " + p->getName().toStdString() + " laid out anew at "
                                                                       + nestedBounds->toString().toStdString() + ")" : ""));
            }
        }

        note (tree + "(laid out again) ", tavrel::test::inconsistencies (*root, putByWorld));

        for (auto* s : sectionsInPreOrder (*root))
        {
            auto* c = s->getComponent();

            if (c == nullptr || ! tavrel::test::isReachedByLayout (*s, *root))
                continue;

            // A margin larger than the bounds leaves a box of negative size, which JUCE makes 0.
            auto box = s->getComponentBorder().subtractedFrom (s->getMargin().subtractedFrom (s->getBounds()));
            box.setSize (std::max (0, box.getWidth()), std::max (0, box.getHeight()));

            if (c->getBounds() != box)
                found.push_back (tree + s->getName().toStdString() + ": component at " + c->getBounds().toString().toStdString()
                                 + ", not at its section's box " + box.toString().toStdString());
        }
    }

    // Where each component is, to follow a failure.
    if (! found.empty())
    {
        const auto nameOf = [] (const juce::Component* c) { return c != nullptr ? c->getName().toStdString() : std::string ("nothing"); };

        for (auto* p : live)
            found.push_back ("(" + nameOf (p) + " is in " + nameOf (p->getParentComponent()) + (putByWorld (*p) ? ", where the world put it" : "")
                             + (p->holder() != nullptr ? ", attached to " + p->holder()->getName().toStdString() + " of the tree "
                                                           + p->holder()->getRoot().getName().toStdString() : "")
                             + (p->ownedByWorld ? ")" : ", owned by its section)"));
    }

    return found;
}

//==============================================================================
// What a sanitizer's report needs to be replayed: it ends the process before the test can say.
struct Run
{
    std::uint32_t seed = 0;
    int step = 0;
    const World* world = nullptr;
};

Run& currentRun()
{
    static Run run;
    return run;
}

std::string replayCommand (std::uint32_t seed)
{
    return "replay with BRELT_LAYOUT_FIRST_SEED=" + std::to_string (seed) + " BRELT_LAYOUT_SEEDS=1 --gtest_filter='Seeds/SectionRandomEdits.*/0'";
}

#if defined(__SANITIZE_ADDRESS__)
void printReplayHint()
{
    const auto& run = currentRun();
    std::fprintf (stderr, "at seed %u, step %d: %s\n", run.seed, run.step, replayCommand (run.seed).c_str());

    if (run.world != nullptr)
        std::fprintf (stderr, "latest edits (nesting, what):\n%s", run.world->recentEdits().c_str());
}
#endif

class SectionRandomEdits : public testing::TestWithParam<int>
{
};

TEST_P (SectionRandomEdits, TreesHoldTogetherWhateverTheirCallOutsEdit)
{
   #if defined(__SANITIZE_ADDRESS__)
    __sanitizer_set_death_callback (printReplayHint);
   #endif

    const auto seedsPerEntry = setting ("BRELT_LAYOUT_SEEDS", defaultSeedsPerEntry);
    const auto first = (std::uint32_t) setting ("BRELT_LAYOUT_FIRST_SEED", 0) + (std::uint32_t) (GetParam() * seedsPerEntry);
    const auto steps = setting ("BRELT_LAYOUT_STEPS", defaultSteps);
    tavrel::test::ScopedLayoutDiagnostics diagnostics; // markup for a section without arranger warns
    std::array<long, maxNesting + 1> editsByNesting {};

    for (auto seed = first; seed < first + (std::uint32_t) seedsPerEntry; ++seed)
    {
        auto& run = currentRun();
        run = { seed, 0, nullptr };
        World world (seed);
        run.world = &world;

        for (run.step = 1; run.step <= steps; ++run.step)
        {
            world.step();
            const auto problems = world.check();

            if (! problems.empty())
            {
                std::string text;

                for (const auto& line : problems)
                    text += "  " + line + "\n";

                run.world = nullptr;
                FAIL() << "seed " << seed << ", step " << run.step << " (" << replayCommand (seed) << "):\n" << text
                       << "latest edits (nesting, what):\n" << world.recentEdits();
            }
        }

        for (size_t level = 0; level < editsByNesting.size(); ++level)
            editsByNesting[level] += world.getEditsByNesting()[level];

        run.world = nullptr;
        diagnostics.take();
    }

    std::printf ("%d seeds from %u, %d steps each; edits at each level of nesting:", seedsPerEntry, first, steps);

    for (auto n : editsByNesting)
        std::printf (" %ld", n);

    std::printf ("\n");

    EXPECT_TRUE (seedsPerEntry == 0 || steps < 100 || editsByNesting[3] > 0) << "edits nested too shallowly to test much";
}

INSTANTIATE_TEST_SUITE_P (Seeds, SectionRandomEdits, testing::Range (0, numEntries));

} // namespace
