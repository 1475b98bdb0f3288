#include "ui_toolkit/layout/Section.h"

#include <algorithm>
#include <deque>
#include <unordered_map>

#include "ui_toolkit/layout/BasicArranger.h"
#include "ui_toolkit/layout/Markup.h"

namespace tavrel::Layout
{

namespace
{
    juce::BorderSize<int> clampBorder (juce::BorderSize<int> b)
    {
        const auto clamp = [] (int v) { return juce::jlimit (-SizeLimits::maxPixels, SizeLimits::maxPixels, v); };
        return { clamp (b.getTop()), clamp (b.getLeft()), clamp (b.getBottom()), clamp (b.getRight()) };
    }

    float clampRelative (float v) noexcept
    {
        return juce::jmin (v, 1.0f);
    }

    bool hasPositiveSize (juce::Rectangle<int> r) noexcept
    {
        return r.getWidth() > 0 && r.getHeight() > 0;
    }

    void report (const juce::String& message)
    {
        juce::Logger::outputDebugString ("tavrel::Layout::Section: " + message + "!");
    }

    // How many levels s's subtree reaches below s, and whether it holds the given section. One
    // walk, without recursion.
    struct SubtreeShape
    {
        int height = 0;
        bool holdsSection = false;
    };

    SubtreeShape shapeOf (const Section& s, const Section* wanted)
    {
        SubtreeShape shape;
        std::vector<std::pair<const Section*, int>> pending { { &s, 0 } };

        while (! pending.empty())
        {
            const auto [section, level] = pending.back();
            pending.pop_back();
            shape.height = juce::jmax (shape.height, level);
            shape.holdsSection = shape.holdsSection || section == wanted;

            for (auto* child : section->getChildren())
                pending.push_back ({ child, level + 1 });
        }

        return shape;
    }

    // The mark that the section holding a component leaves in the component's properties. It
    // watches the section, so it can never name one deleted meanwhile, and it counts only while
    // that section still holds the component.
    struct HolderMark : public juce::ReferenceCountedObject
    {
        explicit HolderMark (Section& s) : holder (&s) {}

        Section::Watch holder;
    };

    HolderMark* markOf (const juce::Component& c)
    {
        return dynamic_cast<HolderMark*> (c.getProperties()[sectionMarkKey].getObject());
    }

    // Removes the mark when it names this section, or none any more.
    void unmark (juce::Component& c, const Section& s)
    {
        if (auto* mark = markOf (c); mark != nullptr && (mark->holder.get() == &s || mark->holder.get() == nullptr))
            c.getProperties().remove (sectionMarkKey);
    }
} // namespace

Section::Section (const juce::String& sectionName)
    : name (sectionName),
      arranger (std::make_unique<BasicArranger> (BasicArranger::vertical, juce::Range<int> (0, SizeLimits::maxPixels), BasicArranger::none))
{
}

Section::~Section()
{
    // Layouts in progress (of this section, its parent's arrangement) see it gone from here on.
    beingDeleted = true;

    for (auto* w = watches; w != nullptr; w = w->next)
        w->section = nullptr;

    watches = nullptr;

    // It is out of its parent's list already, and the callbacks below may delete that parent.
    parent = nullptr;

    dropComponent();
    layoutCallbacks.clear();

    // The components' callbacks may add children meanwhile: they go too.
    while (! children.isEmpty())
        deleteChildAt (children.size() - 1);

    arranger.reset();
}

//==============================================================================
Section& Section::addSection (const juce::String& childName)
{
    return addNew (childName, true);
}

Section& Section::appendSection (const juce::String& childName)
{
    return addNew (childName, false);
}

Section& Section::addNew (const juce::String& childName, bool layOut)
{
    auto* home = this;

    // A section at the limit is never a root, and its parent's children lie within it.
    if (depth >= maxSectionDepth)
    {
        report ("'" + childName + "' would lie deeper than " + juce::String (maxSectionDepth)
                + " levels below the root; it is added to '" + parent->name + "' instead of '" + name + "'");
        home = parent;
    }

    // A new section is neither a child nor an ancestor yet, lies one level below its home and
    // brings no components: nothing calls out before the layout, which goes last.
    auto* s = new Section (childName);
    home->append (s);

    if (layOut)
        home->layOutAgain();

    return *s;
}

Section* Section::addSection (Section* s)
{
    if (s == nullptr || s->beingDeleted || (s->parent == this && children.contains (s)))
        return s;

    // Walking s's subtree rather than this section's ancestors: a new section has no subtree, so
    // adding one costs constant time however deep it goes, and moving a subtree costs in
    // proportion to its size, as bringing its components over does anyway.
    const auto shape = shapeOf (*s, this);

    if (shape.holdsSection) // s is this section or one of its ancestors
        return s;

    if (depth + 1 + shape.height > maxSectionDepth)
    {
        report ("'" + s->name + "' is not added to '" + name + "': its sections would lie deeper than "
                + juce::String (maxSectionDepth) + " levels below the root");
        return s;
    }

    if (s->parent != nullptr)
    {
        s->parent->children.removeObject (s, false);
        ++s->parent->childRemovals;
        s->parent->childrenChanged();
    }

    const Watch self (this), child (s);

    // Brings s's components over, which calls out.
    append (s);

    if (self.get() != nullptr)
        layOutAgain();

    return child.get();
}

void Section::append (Section* s)
{
    children.add (s);
    childrenChanged();
    s->setParentSection (this);
}

void Section::layOutAgain()
{
    if (hasPositiveSize (bounds))
        setBounds (bounds);
}

void Section::removeSection (Section* s)
{
    const Watch self (this);

    // A section being deleted (which no watch takes) deletes all its children anyway.
    if (self.get() == nullptr || indexOfChild (s) < 0)
        return;

    const Watch child (s);

    // Taken out of its parent component while still in the tree; that calls out.
    if (auto* c = s->getComponent())
        if (auto* parentComponent = c->getParentComponent())
            parentComponent->removeChildComponent (c);

    // The callbacks may have deleted either section, or removed or moved s themselves.
    const auto index = self.get() != nullptr && child.get() != nullptr ? indexOfChild (s) : -1;

    if (index < 0)
        return;

    deleteChildAt (index);

    if (self.get() != nullptr)
        layOutAgain();
}

int Section::indexOfChild (const Section* s) const noexcept
{
    // From the end, where clearing goes and additions are.
    for (int i = children.size(); --i >= 0;)
        if (children.getUnchecked (i) == s)
            return i;

    return -1;
}

void Section::deleteChildAt (int index)
{
    auto* child = children.removeAndReturn (index);
    ++childRemovals;
    childrenChanged();

    // Last: its components' callbacks may delete this section.
    delete child;
}

juce::Array<Section*> Section::getChildren() const
{
    juce::Array<Section*> list;
    list.addArray (children.begin(), children.size());
    return list;
}

void Section::clearChildren()
{
    const Watch self (this);
    const auto taken = getChildren();

    // From the last child: one taken out meanwhile is skipped (pointers are compared, never
    // followed), and one added meanwhile stays.
    for (int i = taken.size(); --i >= 0 && self.get() != nullptr;)
        if (const auto index = indexOfChild (taken.getUnchecked (i)); index >= 0)
            deleteChildAt (index);
}

void Section::setParentSection (Section* p)
{
    parent = p;
    refreshSubtree (*this, true);
}

juce::Rectangle<int> Section::boundsAround (const juce::Component& c) const
{
    return margin.addedTo (componentBorder.addedTo (SizeLimits::clampedArea (c.getBounds())));
}

Section& Section::getRoot() noexcept
{
    auto* s = this;

    while (s->parent != nullptr)
        s = s->parent;

    return *s;
}

void Section::refreshSubtree (Section& top, bool adoptComponents)
{
    // First the whole subtree, pre-order and without recursion (nor allocation for a leaf),
    // calling nothing; then the components, whose callbacks may edit the tree.
    std::vector<Section*> pending, withComponents;

    for (auto* s = &top;;)
    {
        const auto inherited = s->parent != nullptr ? s->parent->effectiveVisibility : (int) visible;
        s->effectiveVisibility = s->visibility != visible ? s->visibility : inherited;
        s->depth = s->parent != nullptr ? s->parent->depth + 1 : 0;

        if (s->getComponent() != nullptr)
            withComponents.push_back (s);

        for (int i = s->children.size(); --i >= 0;)
            pending.push_back (s->children.getUnchecked (i));

        if (pending.empty())
            break;

        s = pending.back();
        pending.pop_back();
    }

    if (withComponents.empty())
        return;

    // A section deleted meanwhile is skipped; any other is brought up to date where it is now.
    std::deque<Watch> watched;

    for (auto* s : withComponents)
        watched.emplace_back (s);

    for (const auto& w : watched)
    {
        if (adoptComponents && w.get() != nullptr)
            w.get()->reparentComponent();

        if (auto* s = w.get())
            s->showComponentAsVisibilitySays();
    }
}

juce::Component* Section::rootComponentFor (const juce::Component& c)
{
    auto* rootComponent = getRoot().getComponent();

    // The root's own component is never its own child, nor one of its parents its child.
    return rootComponent != nullptr && &c != rootComponent && ! c.isParentOf (rootComponent) ? rootComponent : nullptr;
}

void Section::reparentComponent()
{
    auto* c = getComponent();

    if (c == nullptr)
        return;

    auto* target = rootComponentFor (*c);
    auto* current = c->getParentComponent();

    // Without a root component, one that another parent holds is left there, unless the tree put
    // it there itself.
    if (current == target || (target == nullptr && current != placedIn.get()))
    {
        placedIn = target;
        return;
    }

    if (current != nullptr)
    {
        // JUCE's addChildComponent would take it out of the old parent too, but goes on without
        // looking at what the callbacks of that did meanwhile.
        const Watch self (this);
        const juce::WeakReference<juce::Component> moving (c), into (target);
        current->removeChildComponent (c);

        // Any change of this section, its component or its tree meanwhile has placed the
        // component where the tree says by then, or handed it to someone else.
        if (self.get() == nullptr || moving == nullptr || getComponent() != c || c->getParentComponent() != nullptr
            || (target != nullptr && into == nullptr) || rootComponentFor (*c) != target)
            return;
    }

    placedIn = target;

    // Without a parent, JUCE calls out only once the component is in.
    if (target != nullptr)
        target->addChildComponent (c, -1);
}

void Section::limitsChanged() const noexcept
{
    for (auto* s = parent; s != nullptr && s->childLimitsValid; s = s->parent)
        s->childLimitsValid = false;
}

void Section::childrenChanged() const noexcept
{
    childLimitsValid = false;
    limitsChanged();
}

const SizeLimits& Section::getChildLimits() const
{
    if (! childLimitsValid)
    {
        childLimits = arranger->getSizeLimits (getChildren());
        childLimitsValid = true;
    }

    return childLimits;
}

//==============================================================================
juce::Component* Section::setComponent (juce::Component* c, bool owned)
{
    if (c != nullptr && c == getComponent())
    {
        ownsComponent = owned;
        return c;
    }

    // Every step below calls out, and the callbacks may delete this section or c.
    const Watch self (this);
    const juce::WeakReference<juce::Component> attaching (c);

    // The section that holds c lets go of it before anything calls out, so that it neither deletes
    // it nor follows its placement any more.
    if (auto* holder = c != nullptr && self.get() != nullptr ? getHolder (*c) : nullptr)
        holder->detachComponent();

    if (self.get() != nullptr)
        dropComponent();

    // With nowhere to go, with another component attached meanwhile (which stays), or with c
    // attached to a section meanwhile (which keeps it as that call said), c is not attached, and
    // deleted when it was given owned and is nobody's.
    if (attaching == nullptr || self.get() == nullptr || getComponent() != nullptr || getHolder (*c) != nullptr)
    {
        if (owned && attaching != nullptr && getHolder (*attaching) == nullptr)
            delete attaching.get();

        return nullptr;
    }

    component = c;
    ownsComponent = owned;
    c->getProperties().set (sectionMarkKey, new HolderMark (*this));
    c->addComponentListener (this);
    refreshSubtree (*this, true);

    if (self.get() == nullptr || ! placeComponent())
        return nullptr;

    return getComponent() == attaching.get() ? attaching.get() : nullptr;
}

juce::Component* Section::detachComponent()
{
    if (getComponent() == nullptr)
        return nullptr;

    const juce::WeakReference<juce::Component> c (getComponent());

    // Cleared first: taking the component out of its parent calls out.
    component = nullptr;
    ownsComponent = false;
    placedIn = nullptr;
    c->removeComponentListener (this);
    unmark (*c, *this);
    const Watch self (this);

    if (auto* parentComponent = c->getParentComponent())
        parentComponent->removeChildComponent (c);

    // A root's component: the tree's components leave it too.
    if (self.get() != nullptr && parent == nullptr)
        refreshSubtree (*this, true);

    return c.get();
}

void Section::dropComponent()
{
    const auto owned = ownsComponent;
    auto* c = detachComponent();

    if (owned && c != nullptr && getHolder (*c) == nullptr)
        delete c;
}

Section* Section::getHolder (const juce::Component& c)
{
    auto* mark = markOf (c);
    auto* s = mark != nullptr ? mark->holder.get() : nullptr;
    return s != nullptr && s->getComponent() == &c ? s : nullptr;
}

bool Section::placeComponent()
{
    if (getComponent() == nullptr)
        return true;

    const Watch self (this);
    showComponentAsVisibilitySays();

    // visibilityChanged() may have deleted this section, or the component.
    auto* c = self.get() != nullptr ? getComponent() : nullptr;

    if (c == nullptr || getEffectiveVisibility() == collapsed)
        return self.get() != nullptr;

    // A margin wider than the bounds leaves a box of negative size, which JUCE makes 0.
    auto target = componentBorder.subtractedFrom (margin.subtractedFrom (bounds));
    target.setSize (juce::jmax (0, target.getWidth()), juce::jmax (0, target.getHeight()));
    placedAt = target;

    if (c->getBounds() != target)
        c->setBounds (target);

    return self.get() != nullptr;
}

void Section::showComponentAsVisibilitySays()
{
    if (auto* c = getComponent())
        c->setVisible (isEffectivelyVisible());
}

//==============================================================================
void Section::setBounds (juce::Rectangle<int> givenBounds)
{
    const auto r = SizeLimits::clampedArea (givenBounds);

    // Each step below calls out.
    const LayoutRun run { Watch (this), ++layoutsBegun, parent };

    if (getEffectiveVisibility() == collapsed)
    {
        bounds = { r.getX(), r.getY(), 0, 0 };
        showComponentAsVisibilitySays();
    }
    else
    {
        bounds = r;

        if (! placeComponent() || ! run.isCurrent())
            return;

        // A callback may replace the arranger while it runs; it touches nothing of its own then.
        if (arranger != nullptr)
        {
            const auto box = margin.subtractedFrom (bounds);
            arranger->arrange (getChildren(), children.isEmpty() ? box : padding.subtractedFrom (box));
        }
    }

    if (run.isCurrent())
        callLayoutCallbacks (run);
}

bool Section::LayoutRun::isCurrent() const noexcept
{
    const auto* s = section.get();
    return s != nullptr && s->layoutsBegun == number && s->parent == parent;
}

void Section::callLayoutCallbacks (const LayoutRun& run)
{
    if (layoutCallbacks.empty())
        return;

    const std::vector<std::pair<int, std::shared_ptr<const LayoutCallback>>> registered (layoutCallbacks.begin(), layoutCallbacks.end());

    for (const auto& [key, callback] : registered)
    {
        if (! run.isCurrent())
            return;

        // Erased or replaced meanwhile.
        const auto now = layoutCallbacks.find (key);

        if (now == layoutCallbacks.end() || now->second != callback)
            continue;

        (*callback) (*this);
    }
}

void Section::refreshBounds()
{
    if (auto* c = getComponent())
        setBounds (boundsAround (*c));
    else
        setBounds (bounds.withSize (getRequiredBounds().getWidth(), getRequiredBounds().getHeight()));
}

juce::Rectangle<int> Section::getRequiredBounds() const
{
    if (children.isEmpty())
        return { bounds.getWidth(), bounds.getHeight() };

    auto required = arranger != nullptr ? margin.addedTo (arranger->getRequiredBounds (getChildren()))
                                        : juce::Rectangle<int> (bounds.getWidth(), bounds.getHeight());
    return padding.addedTo (required);
}

SizeLimits Section::getSizeLimits() const
{
    return getSizeLimitsFrom (limits);
}

SizeLimits Section::getSizeLimits (juce::Rectangle<int> relativeArea) const
{
    auto own = limits;
    own.applyRelative (relativeArea);
    return getSizeLimitsFrom (own);
}

SizeLimits Section::getSizeLimitsFrom (const SizeLimits& own) const
{
    if (getEffectiveVisibility() == collapsed)
        return SizeLimits::zero();

    auto result = own;

    if ((widthFromChildren || heightFromChildren) && arranger != nullptr && ! children.isEmpty())
    {
        result = getChildLimits().expandedBy (padding);

        for (const auto isHeight : { false, true })
        {
            if (isSizeFromChildren (isHeight))
            {
                result.constrainTo (isHeight, { own.getMin (isHeight), own.getMax (isHeight) });
            }
            else if (isHeight)
            {
                result.minHeight = own.minHeight;
                result.maxHeight = own.maxHeight;
                result.absoluteMinHeight = own.absoluteMinHeight;
                result.absoluteMaxHeight = own.absoluteMaxHeight;
                result.minRelativeHeight = result.maxRelativeHeight = -1.0f;
            }
            else
            {
                result.minWidth = own.minWidth;
                result.maxWidth = own.maxWidth;
                result.absoluteMinWidth = own.absoluteMinWidth;
                result.absoluteMaxWidth = own.absoluteMaxWidth;
                result.minRelativeWidth = result.maxRelativeWidth = -1.0f;
            }
        }
    }

    return result.expandedBy (margin);
}

void Section::setArranger (std::unique_ptr<ArrangerBase> newArranger)
{
    arranger = std::move (newArranger);
    childrenChanged();
}

void Section::setMargin (juce::BorderSize<int> newMargin)
{
    margin = clampBorder (newMargin);
    limitsChanged();
}

void Section::setPadding (juce::BorderSize<int> newPadding)
{
    padding = clampBorder (newPadding);
    limitsChanged();
}

void Section::setWidthFromChildren (bool v, bool isHeight) noexcept
{
    (isHeight ? heightFromChildren : widthFromChildren) = v;
    limitsChanged();
}

void Section::setSizeFromChildren (bool v) noexcept
{
    widthFromChildren = heightFromChildren = v;
    limitsChanged();
}

void Section::setLayoutCallback (int key, std::function<void (Section&)> f)
{
    if (f)
        layoutCallbacks[key] = std::make_shared<const LayoutCallback> (std::move (f));
    else
        layoutCallbacks.erase (key);
}

//==============================================================================
void Section::setLimit (bool isHeight, bool isMax, int v)
{
    limitsChanged();
    limits.set (isHeight, isMax, v, true);
    setSizeFromChildren (! isHeight);
}

void Section::setMinOrMaxSize (bool isMax, int w, int h)
{
    limitsChanged();
    limits.set (false, isMax, w, true);
    limits.set (true, isMax, h, true);
    setSizeFromChildren (false);
}

void Section::setSize (int w, int h)
{
    setMinOrMaxSize (false, w, h);
    setMinOrMaxSize (true, w, h);
}

void Section::setMinSize (int w, int h) { setMinOrMaxSize (false, w, h); }
void Section::setMaxSize (int w, int h) { setMinOrMaxSize (true, w, h); }

void Section::setWidth (int w)
{
    setLimit (false, false, w);
    setLimit (false, true, w);
}

void Section::setMinWidth (int w) { setLimit (false, false, w); }
void Section::setMaxWidth (int w) { setLimit (false, true, w); }

void Section::setHeight (int h)
{
    setLimit (true, false, h);
    setLimit (true, true, h);
}

void Section::setMinHeight (int h) { setLimit (true, false, h); }
void Section::setMaxHeight (int h) { setLimit (true, true, h); }

void Section::setRelativeLimit (bool isHeight, bool isMax, float v)
{
    auto& target = isHeight ? (isMax ? limits.maxRelativeHeight : limits.minRelativeHeight)
                            : (isMax ? limits.maxRelativeWidth : limits.minRelativeWidth);
    target = clampRelative (v);
    limitsChanged();
    setSizeFromChildren (! isHeight);
}

void Section::setRelativeMinOrMax (bool isMax, float rw, float rh)
{
    setRelativeLimit (false, isMax, rw);
    setRelativeLimit (true, isMax, rh);
    setSizeFromChildren (false);
}

void Section::setRelativeSize (float rw, float rh)
{
    setRelativeMinOrMax (false, rw, rh);
    setRelativeMinOrMax (true, rw, rh);
}

void Section::setMinRelativeSize (float rw, float rh) { setRelativeMinOrMax (false, rw, rh); }
void Section::setMaxRelativeSize (float rw, float rh) { setRelativeMinOrMax (true, rw, rh); }

void Section::setRelativeWidth (float rw)
{
    setRelativeLimit (false, false, rw);
    setRelativeLimit (false, true, rw);
}

void Section::setMinRelativeWidth (float rw) { setRelativeLimit (false, false, rw); }
void Section::setMaxRelativeWidth (float rw) { setRelativeLimit (false, true, rw); }

void Section::setRelativeHeight (float rh)
{
    setRelativeLimit (true, false, rh);
    setRelativeLimit (true, true, rh);
}

void Section::setMinRelativeHeight (float rh) { setRelativeLimit (true, false, rh); }
void Section::setMaxRelativeHeight (float rh) { setRelativeLimit (true, true, rh); }

//==============================================================================
void Section::setVisibility (int v)
{
    if (v == visibility)
        return;

    visibility = v;
    limitsChanged();
    updateVisibility();
}

void Section::updateVisibility()
{
    refreshSubtree (*this, false);
}

//==============================================================================
namespace
{
    // Positions in a path's text: the path without "/" at either end, split at each "/" as
    // StringArray::addTokens splits it (two "/" together give an empty part; an empty path has
    // none). A search reads each part where it lies, so that a path of any length takes no more
    // memory than its text, and a position is all it keeps of the path.
    using PathPosition = juce::String::CharPointerType;

    // Where the part at p ends: at the "/" after it, or at the end of the text.
    PathPosition endOfPart (PathPosition p) noexcept
    {
        return juce::CharacterFunctions::findEndOfToken (p, juce::StringRef ("/").text, juce::StringRef ("").text);
    }

    // Where the part after the one at p begins; null when p is the last.
    PathPosition nextPart (PathPosition p) noexcept
    {
        auto end = endOfPart (p);
        return end.isEmpty() ? PathPosition (nullptr) : ++end;
    }

    // Whether the part at p reads as this name, as a juce::String of the part's text compares
    // with it: character by character, up to the first character 0 on both sides.
    bool partIs (PathPosition p, juce::CharPointer_UTF8 name) noexcept
    {
        for (;;)
        {
            auto c = p.isEmpty() ? 0 : p.getAndAdvance();

            if (c == '/')
                c = 0;

            if (c != name.getAndAdvance())
                return false;

            if (c == 0)
                return true;
        }
    }

    bool partIs (PathPosition p, const juce::String& name) noexcept
    {
        return partIs (p, name.getCharPointer());
    }

    bool partIs (PathPosition p, const char* name) noexcept
    {
        return partIs (p, juce::CharPointer_UTF8 (name));
    }

    // A "*" part at p: the part after it names what it looks for; when there is none, the empty
    // name at the end of the text does, with nothing after it.
    struct StarPart
    {
        explicit StarPart (PathPosition p) noexcept
            : wanted (endOfPart (p)), named (! wanted.isEmpty())
        {
            if (named)
                ++wanted;
        }

        PathPosition wanted;
        bool named;
    };

    // How many steps the depth-first search may take over ground it took before, and how many
    // searches it may keep under way besides, after which the walk takes the path over.
    constexpr int depthFirstAllowance = 1000;
} // namespace

struct Section::PathSearch
{
    struct Outcome
    {
        bool decided;
        Section* found;
    };

    // The index of the first child of s named as the part at p, or -1.
    static int indexOfChildNamed (const Section& s, PathPosition p) noexcept
    {
        for (int i = 0; i < s.children.size(); ++i)
            if (partIs (p, s.children.getUnchecked (i)->name))
                return i;

        return -1;
    }

    // The path's meaning taken literally: part after part from a section, a "*" trying each child
    // in turn until one leads through the rest of the path, so that the search ends at its first
    // success. A stack holds the "*" searches under way: the section whose children each one
    // tries, the position of the name it looks for, the child it tries next and whether it began
    // on new ground.
    //
    // Without a record of what it tried, it may take the same section at the same part again by
    // another way through "*" and "..", and such ways can grow in number with every part. New
    // ground needs no record, though: from the first time the search reaches a part until it goes
    // back to an earlier one, the sections it takes at that part are each taken once, and the walk
    // takes them too. Only the other steps count against the allowance; once they exceed it, the
    // outcome is left undecided.
    //
    // Each stacked search lies below the one under it, or below where ".." parts went up from it,
    // so the stack could hold as many searches as the path has ".." parts: they count against the
    // allowance too, which keeps the search's memory flat whatever the path.
    static Outcome depthFirst (Section& start, PathPosition first, int allowance)
    {
        struct Search
        {
            Section* section;
            PathPosition wanted;
            int nextChild;
            bool afresh;
        };

        std::vector<Search> searches;
        auto* section = &start;
        auto at = first;
        auto furthest = first;
        auto afresh = true;
        auto stepping = true;
        juce::int64 stepsAgain = 0;

        // Goes on from s at the part at p: new ground when no part so far went as far.
        const auto goOn = [&] (Section* s, PathPosition p)
        {
            section = s;
            at = p;
            stepping = true;
            afresh = p.getAddress() > furthest.getAddress();

            if (afresh)
                furthest = p;
        };

        for (;;)
        {
            if (stepsAgain + (juce::int64) searches.size() > allowance)
                return { false, nullptr };

            if (stepping)
            {
                // The part at `at`, from `section`: a step to the parent or to the first child of
                // the part's name, or a "*" search.
                stepping = false;

                if (at.getAddress() == nullptr)
                    return { true, section };

                Section* next = nullptr;
                auto steps = 1;

                if (partIs (at, ".."))
                {
                    next = section->parent;
                }
                else if (! partIs (at, "*"))
                {
                    // The step, and each child passed over.
                    const auto index = indexOfChildNamed (*section, at);
                    next = index >= 0 ? section->children.getUnchecked (index) : nullptr;
                    steps += index >= 0 ? index : section->children.size();
                }
                else
                {
                    const StarPart star (at);

                    // "*" and a last name find the section itself when it has that name.
                    if (star.named && nextPart (star.wanted).getAddress() == nullptr && partIs (star.wanted, section->name))
                        return { true, section };

                    if (! section->children.isEmpty())
                        searches.push_back ({ section, star.wanted, 0, afresh });
                }

                stepsAgain += afresh ? 0 : steps;

                if (next != nullptr)
                    goOn (next, nextPart (at));

                continue;
            }

            // The latest "*" search tries its next children: the first of the name it looks for
            // decides for its siblings, and before that, each one of another name that has
            // children has its subtree searched.
            if (searches.empty())
                return { true, nullptr };

            auto& search = searches.back();
            const auto& children = search.section->children;
            Section* child = nullptr;
            auto named = false;

            while (child == nullptr && search.nextChild < children.size())
            {
                auto* candidate = children.getUnchecked (search.nextChild++);
                stepsAgain += search.afresh ? 0 : 1;
                named = partIs (search.wanted, candidate->name);

                if (named || ! candidate->children.isEmpty())
                    child = candidate;
            }

            afresh = search.afresh;

            if (child == nullptr)
            {
                searches.pop_back();
            }
            else if (named)
            {
                const auto rest = nextPart (search.wanted);
                searches.pop_back();
                goOn (child, rest);
            }
            else
            {
                searches.push_back ({ child, search.wanted, 0, afresh });
            }
        }
    }

    // The path taken one part at a time, over all the sections that the search may go on from,
    // kept in the order in which the depth-first search would try them; a success can only come
    // at the path's end, so the first section left there is the one that search finds. A part,
    // once taken, is never come back to: only the current part's record of the sections it took
    // is needed, each section is taken at most once per part, and neither time nor memory grows
    // with the number of ways through the path.
    //
    // A "*" part searches each section's subtree in pre-order for the next part's name: the first
    // child of that name decides for its siblings (the walk goes on from it), while a child of
    // another name has its own subtree searched. A section already searched for this part, or one
    // with no children, has nothing more to give.
    static Section* walk (Section& start, PathPosition first)
    {
        std::vector<Section*> current { &start };
        std::vector<Section*> next;
        std::vector<std::pair<Section*, int>> searches;

        // The step at which each section was last taken (searched, or reached by ".."): true the
        // first time a step takes it.
        std::unordered_map<const Section*, int> takenAt;

        const auto takeOnce = [&takenAt] (const Section* s, int step)
        {
            const auto [entry, added] = takenAt.try_emplace (s, step);

            if (! added && entry->second == step)
                return false;

            entry->second = step;
            return true;
        };

        auto at = first;

        for (auto step = 0; at.getAddress() != nullptr && ! current.empty(); ++step)
        {
            const auto head = at;
            next.clear();

            if (partIs (head, ".."))
            {
                at = nextPart (head);

                for (auto* s : current)
                    if (s->parent != nullptr && (current.size() == 1 || takeOnce (s->parent, step)))
                        next.push_back (s->parent);
            }
            else if (! partIs (head, "*"))
            {
                at = nextPart (head);

                for (auto* s : current)
                    if (const auto index = indexOfChildNamed (*s, head); index >= 0)
                        next.push_back (s->children.getUnchecked (index));
            }
            else
            {
                const StarPart star (head);
                at = star.named ? nextPart (star.wanted) : PathPosition (nullptr);
                const auto endsHere = at.getAddress() == nullptr;

                for (auto* s : current)
                {
                    // "*" and a last name find the section itself when it has that name.
                    if (star.named && endsHere && partIs (star.wanted, s->name))
                        return s;

                    if (s->children.isEmpty() || ! takeOnce (s, step))
                        continue;

                    searches.push_back ({ s, 0 });

                    while (! searches.empty())
                    {
                        auto& [section, nextChild] = searches.back();

                        if (nextChild >= section->children.size())
                        {
                            searches.pop_back();
                            continue;
                        }

                        auto* child = section->children.getUnchecked (nextChild++);

                        if (partIs (star.wanted, child->name))
                        {
                            if (endsHere)
                                return child;

                            next.push_back (child);
                            searches.pop_back();
                        }
                        else if (! child->children.isEmpty() && takeOnce (child, step))
                        {
                            searches.push_back ({ child, 0 });
                        }
                    }
                }
            }

            std::swap (current, next);
        }

        return current.empty() ? nullptr : current.front();
    }
};

Section* Section::findSection (const juce::String& path)
{
    if (auto* found = search (path, depthFirstAllowance))
        return found;

    const auto from = parent != nullptr ? ", starting from '" + getFullPath() + "'" : juce::String();
    juce::Logger::outputDebugString ("tavrel::Layout::Section: path '" + path + "' could not be found" + from + "!");
    return nullptr;
}

Section* Section::search (const juce::String& path, int allowance)
{
    const auto text = path.trimCharactersAtStart ("/").trimCharactersAtEnd ("/");
    const auto first = text.isNotEmpty() ? text.getCharPointer() : PathPosition (nullptr);
    const auto outcome = PathSearch::depthFirst (*this, first, allowance);
    return outcome.decided ? outcome.found : PathSearch::walk (*this, first);
}

juce::String Section::getFullPath() const
{
    juce::StringArray names;

    for (auto* s = this; s->parent != nullptr; s = s->parent)
        names.insert (0, s->name);

    return names.joinIntoString ("/");
}

void Section::applyMarkup (const juce::String& markup, const Constants& constants)
{
    Layout::applyMarkup (*this, markup.toStdString(), constants);
}

//==============================================================================
void Section::componentMovedOrResized (juce::Component& c, bool, bool wasResized)
{
    // Not for its own placement, but for any other size, also one given meanwhile (from the
    // component's resized(), say), which is the newer layout.
    if (wasResized && &c == getComponent() && c.getBounds() != placedAt)
        setBounds (boundsAround (c));
}

void Section::componentParentHierarchyChanged (juce::Component& c)
{
    if (&c != getComponent())
        return;

    const Watch self (this);

    if (c.getParentComponent() != nullptr)
        c.setVisible (isEffectivelyVisible());

    // The root's component moved: a component of the tree that held it, and so could not go into
    // it, can now.
    if (self.get() != nullptr && parent == nullptr && &c == getComponent())
        refreshSubtree (*this, true);
}

void Section::componentBeingDeleted (juce::Component& c)
{
    if (&c != getComponent())
        return;

    // JUCE calls out as it goes on deleting it, taking its children out: from here on nothing
    // hands it out or touches it, nor puts a component into it or takes one out of it.
    c.removeComponentListener (this);
    unmark (c, *this);
    component = nullptr;
    ownsComponent = false;

    std::vector<Section*> pending { this };

    while (! pending.empty())
    {
        auto* s = pending.back();
        pending.pop_back();

        if (s->placedIn == &c)
            s->placedIn = nullptr;

        for (auto* child : s->children)
            pending.push_back (child);
    }
}

//==============================================================================
Section::Watch::Watch (Section* s) noexcept
    : section (s != nullptr && ! s->beingDeleted ? s : nullptr)
{
    if (section != nullptr)
    {
        next = section->watches;
        section->watches = this;
    }
}

Section::Watch::~Watch()
{
    if (section == nullptr)
        return;

    // Usually the innermost.
    for (auto** link = &section->watches; *link != nullptr; link = &(*link)->next)
    {
        if (*link == this)
        {
            *link = next;
            break;
        }
    }
}

Section::ArrangementGuard::ArrangementGuard (const juce::Array<Section*>& list) noexcept
    : children (list),
      owner (list.isEmpty() ? nullptr : list.getFirst()->parent)
{
    if (auto* o = owner.get())
    {
        hadOwner = true;
        ownerLayouts = o->layoutsBegun;
        ownerRemovals = o->childRemovals;
    }
}

bool Section::ArrangementGuard::isCurrent() const noexcept
{
    const auto* o = owner.get();
    return ! hadOwner || (o != nullptr && o->layoutsBegun == ownerLayouts);
}

bool Section::ArrangementGuard::holds (int index) const noexcept
{
    if (! hadOwner)
        return true;

    const auto* o = owner.get();

    if (o == nullptr)
        return false;

    // Only looked up once a child was taken out; pointers are compared, never followed.
    return o->childRemovals == ownerRemovals || o->children.contains (children.getUnchecked (index));
}

//==============================================================================
juce::Rectangle<int> AreaInSpace::toLocal (juce::Component* c) const
{
    if (space != 1 || c == nullptr)
        return area;

    return c->getLocalArea (nullptr, area);
}

} // namespace tavrel::Layout
