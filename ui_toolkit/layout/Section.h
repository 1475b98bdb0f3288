#pragma once

#include <functional>
#include <map>
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui_toolkit/layout/SizeLimits.h"
#include "ui_toolkit/layout/Token.h"

namespace tavrel::Layout
{

class ArrangerBase;

/** How many levels below its tree's root a section may lie: one more than markup nests braces
    (maxNestingDepth), whose innermost braces hold sections one level deeper. Every way of adding
    sections keeps to it, so the recursion of measuring, laying out and destroying a tree stays
    shallow. */
constexpr int maxSectionDepth = 257;

/** The key in a component's properties under which the section that holds the component marks
    it. Leave that entry alone: it is how a section finds the component's holder. */
constexpr auto sectionMarkKey = "_paVona_LayoutSection";

/** Values of Section::setVisibility. A hidden section keeps its place and only hides its
    components; a collapsed one takes no space and its subtree is not laid out. */
enum Visibility : int
{
    visible = 0,
    hidden = 1,
    collapsed = 2
};

/** A node of a layout tree: a named rectangle with size limits, margin and padding, an arranger
    that places its children, a justification (juce::Justification flags, used by the parent's
    arranger to place this section in its cell), a visibility and optionally one attached
    juce::Component that follows the section's bounds.

    Ownership: a section owns its children and deletes them with itself; the parent pointer is not
    owning. The attached component is owned only when attached with owned = true; otherwise the
    section holds a weak reference and survives the component's deletion. Only owned components
    are ever deleted by a section.

    A component belongs to at most one section, as it has at most one parent: attaching one that
    another section holds takes it from that section first, before anything calls out. That section
    is left without a component, as after detachComponent, and no longer owns or deletes it; the
    component is owned as the new call says. The holder is found through a mark in the component's
    properties (see sectionMarkKey), without a search. So an owned component that the callbacks of
    its replacement or its section's deletion attach to a section meanwhile is not deleted: it is
    that section's now.

    Components: the components of a tree's sections are made children of the component attached to
    the tree's root section (never the root's own component itself, nor a component that holds it;
    once the root's component moves out of such a component, that one goes in). A component is
    taken out of its old parent first, and goes in only if its section, the component and the
    root's component still belong together after that has called out. Detaching the root's
    component takes the tree's components out of it again; a tree without a root component leaves
    each component where its caller put it. Section bounds are in the root's coordinate space,
    which is the root component's own space only when the root component sits at (0, 0) with no
    margin and no component border; trees over a component are built that way.

    Bounds include the margin; the box is the bounds less the margin; the children are arranged in
    the box less the padding. Size setters and setMargin / setPadding do not lay out again; call
    setBounds or refreshBounds.

    Cost: a section keeps the combined limits of its children until something below it changes,
    and its effective visibility until a visibility above it changes, so laying out or measuring a
    tree costs time in proportion to its size. Adding a new child costs constant time, moving a
    subtree time in proportion to its size (and to its depth for each section with a component).
    Measuring, laying out and destruction recurse once per level, and no section lies more than
    maxSectionDepth levels below its root: an add that would go deeper is reported to the debugger
    output (as findSection reports a miss) and kept within the limit as each add operation says.

    Edits from callbacks: laying out, attaching, detaching and replacing components, hiding, adding,
    moving, removing and deleting sections call out, to the attached components (their resized(),
    moved(), visibilityChanged() and parentHierarchyChanged(), their listeners, the root component's
    childrenChanged(), an owned component's destructor) and to the layout callbacks. These may edit
    the tree in any way, deleting the section at work or its ancestors included, and the operation
    goes on with what is left:
    - a section deleted meanwhile is never touched again (its own layout stops, its parent's
      arrangement skips it), and neither is a child moved to another parent during an arrangement;
    - a section laid out again meanwhile (by setBounds, by a resize of its component from outside,
      or by an add or remove that lays its parent out) keeps that newer layout, and the older one
      stops;
    - components are shown or hidden, and put into the root component, for the tree their sections
      are in by then;
    - every arrangement takes its children's relative limits afresh from their stored limits,
      which no layout changes, so that a layout begun meanwhile, or a child moved to another
      parent, lays out as a fresh tree would;
    - a component being deleted is let go as JUCE tells its section so: from the call-outs of the
      rest of that deletion (its children taken out) the section neither hands it out nor touches
      it, and puts nothing into it;
    - removing and clearing delete only what is still a child by then, and spare children added
      meanwhile;
    - a section being deleted has no parent any more, ignores removals, takes no component and
      cannot be added elsewhere; children added to it meanwhile are deleted with it.
    Every other edit (limits, visibility, arranger, sections appended without layout) takes effect
    at the next layout of the sections it concerns. One edit cannot be survived, as JUCE itself then
    touches freed memory: deleting a component (or a section that owns it) from a callback that
    JUCE makes while it adds a child to that component (or, on screen, removes one), such as the
    root's component from the parentHierarchyChanged() of a component being put into it. And a
    listener that JUCE tells of a component's deletion before the section (one added after
    the section attached the component) still finds the component attached.

    Message thread only.
*/
class Section : public juce::ComponentListener
{
public:
    explicit Section (const juce::String& name);
    ~Section() override;

    const juce::String& getName() const noexcept { return name; }

    //==============================================================================
    // The tree

    /** Creates a child with this name and adds it; returns it. A section at maxSectionDepth
        cannot have children: the new section is then added to its parent instead (and that
        parent laid out), with a diagnostic. When the layout that this makes calls out to something
        that deletes the new section, the reference is left dangling: where that can happen, use
        appendSection and lay out afterwards. */
    Section& addSection (const juce::String& childName);

    /** Creates a child with this name and appends it without laying this section out again, for
        building many sections before one layout; returns it. Constant time. At maxSectionDepth it
        goes to the parent, as with addSection. */
    Section& appendSection (const juce::String& childName);

    /** Takes ownership of s and appends it as the last child, detaching it (without deleting it)
        from a previous parent. Returns s unchanged and changes nothing when s is null, being
        deleted, already a child, this section or one of its ancestors, or when s's subtree would
        then reach deeper than maxSectionDepth (reported; s stays where it was, and one without a
        parent stays the caller's). Lays this section out again when its bounds have a positive
        size. Returns null when the callbacks of bringing s's components over or of that layout
        deleted s. Costs time in proportion to the size of s's subtree. */
    Section* addSection (Section* s);

    /** Deletes a child, after taking its component out of its parent component, and lays this
        section out again when its bounds have a positive size. Does nothing when s is not a child;
        stops when the callbacks of taking the component out delete either section or take s out
        themselves. Safe during a layout of any section of the tree, s and this one included (see
        above). */
    void removeSection (Section* s);

    /** A copy of the child list; the sections stay owned by this one. */
    juce::Array<Section*> getChildren() const;

    /** Deletes the children it has when called, from the last, without laying out again. Those
        that the callbacks of the components deleted take out meanwhile are skipped, those they add
        stay, and it stops when they delete this section. Safe during a layout, as removeSection. */
    void clearChildren();

    Section* getParentSection() const noexcept { return parent; }

    /** The top of this section's tree. */
    Section& getRoot() noexcept;

    /** How many levels below its tree's root this section lies (0 for a root). */
    int getDepth() const noexcept { return depth; }

    //==============================================================================
    // The attached component

    /** Attaches c, first taking it from another section that holds it (see the class description)
        and detaching the old component (deleting it if it was owned). c takes the section's box
        and visibility and becomes a child of the tree root's component. With the component already
        attached only the ownership changes. Returns c while it stays attached: null when the
        callbacks of these steps delete this section or c, detach c, attach c to another section
        (which then keeps it, owned as that call says), or attach another component before c (which
        then stays). An owned c that could not be attached is deleted, unless a section holds it by
        then. */
    juce::Component* setComponent (juce::Component* c, bool owned);

    /** Detaches the component and returns it (the caller owns it now); null when none, or when the
        callbacks of taking it out of its parent component deleted it. The root's component takes
        the tree's components out of it as it goes, which calls out too. */
    juce::Component* detachComponent();

    /** The attached component; null once JUCE has told the section that it is being deleted. */
    juce::Component* getComponent() const noexcept { return component.get(); }
    bool ownsAttachedComponent() const noexcept { return ownsComponent; }

    /** The section that holds c, or null. */
    static Section* getHolder (const juce::Component& c);

    //==============================================================================
    // Layout

    /** Lays this subtree out in r (margin included): places the component and arranges the
        children, then calls the layout callbacks. A collapsed section takes (r.x, r.y, 0, 0) and
        leaves its subtree alone. r is first clamped as SizeLimits::clampedArea says. What the
        components and callbacks it reaches may edit meanwhile, and when that takes effect, is
        said in the class description. */
    void setBounds (juce::Rectangle<int> r);

    /** The bounds last given, margin included. */
    juce::Rectangle<int> getBounds() const noexcept { return bounds; }

    /** Lays out again: with a component, in the component's bounds; without, at the current
        position with the size of getRequiredBounds(). */
    void refreshBounds();

    /** The space the children need as the arranger stacks them at their current sizes, grown by
        margin and padding; a section without children needs its current size. */
    juce::Rectangle<int> getRequiredBounds() const;

    /** The limits of this section's bounds (margin included), combined with those of its children
        in each dimension whose flag (see setWidthFromChildren) is set; zero when collapsed. */
    SizeLimits getSizeLimits() const;

    /** The limits by which the parent's arranger places this section when it offers this area:
        as getSizeLimits(), with the section's own relative limits taken as fractions of the area
        (see SizeLimits::applyRelative). The stored limits stay as they are, so that every layout
        starts from the same ones however layouts nest and sections move meanwhile. */
    SizeLimits getSizeLimits (juce::Rectangle<int> relativeArea) const;

    /** The section's own limits: its box without margin, with padding. Layouts never change
        them. The non-const form counts as a change of the limits (the parent measures this
        section afresh): change them through the reference right away, not after measuring the
        tree again. */
    const SizeLimits& getLimits() const noexcept { return limits; }
    SizeLimits& getLimits() noexcept { limitsChanged(); return limits; }

    void setArranger (std::unique_ptr<ArrangerBase> newArranger);

    /** The arranger, which the caller may change: this counts as a change of the arranger's
        settings, with the same rule as getLimits(). */
    ArrangerBase* getArranger() const noexcept { childrenChanged(); return arranger.get(); }

    void setJustification (int justificationFlags) noexcept { justification = justificationFlags; }
    int getJustification() const noexcept { return justification; }

    /** Margin and padding sides are clamped to +-SizeLimits::maxPixels. */
    void setMargin (juce::BorderSize<int> newMargin);
    void setPadding (juce::BorderSize<int> newPadding);
    juce::BorderSize<int> getMargin() const noexcept { return margin; }
    juce::BorderSize<int> getPadding() const noexcept { return padding; }
    juce::BorderSize<int> getComponentBorder() const noexcept { return componentBorder; }

    /** Sets the flag of one dimension: whether getSizeLimits combines that dimension with the
        children's limits. */
    void setWidthFromChildren (bool v, bool isHeight) noexcept;
    void setSizeFromChildren (bool v) noexcept;
    bool isSizeFromChildren (bool isHeight) const noexcept { return isHeight ? heightFromChildren : widthFromChildren; }

    /** Calls f with this section at the end of every setBounds, in key order; an empty function
        removes the entry. During a layout (from a callback, say) it may erase or replace any entry,
        its own running one included: a layout calls the callbacks registered when it began, less
        those erased or replaced meanwhile, and one set meanwhile is called from the next layout on.
        The stored function itself is called, not a copy, and it lives until its call returns. */
    void setLayoutCallback (int key, std::function<void (Section&)> f);

    //==============================================================================
    // Size setters: each writes limits (clearing the relative limit of each bound it writes) and
    // then sets both size-from-children flags as noted. None lays out again.

    void setSize (int w, int h);          // flags false
    void setMinSize (int w, int h);       // flags false
    void setMaxSize (int w, int h);       // flags false
    void setMinOrMaxSize (bool isMax, int w, int h); // flags false
    void setWidth (int w);                // flags true
    void setMinWidth (int w);             // flags true
    void setMaxWidth (int w);             // flags true
    void setHeight (int h);               // flags false
    void setMinHeight (int h);            // flags false
    void setMaxHeight (int h);            // flags false
    void setLimit (bool isHeight, bool isMax, int v); // flags := ! isHeight

    // Relative limits, fractions of the parent's area clamped to at most 1; negative means unset.
    void setRelativeSize (float rw, float rh);    // flags false
    void setMinRelativeSize (float rw, float rh); // flags false
    void setMaxRelativeSize (float rw, float rh); // flags false
    void setRelativeMinOrMax (bool isMax, float rw, float rh); // flags false
    void setRelativeWidth (float rw);             // flags true
    void setMinRelativeWidth (float rw);          // flags true
    void setMaxRelativeWidth (float rw);          // flags true
    void setRelativeHeight (float rh);            // flags false
    void setMinRelativeHeight (float rh);         // flags false
    void setMaxRelativeHeight (float rh);         // flags false
    void setRelativeLimit (bool isHeight, bool isMax, float v); // flags := ! isHeight

    bool hasRelativeLimits (bool isHeight) const noexcept { return limits.hasRelativeLimits (isHeight); }

    //==============================================================================
    // Visibility: the effective visibility is the first non-visible value from this section up to
    // the root, visible when there is none.

    /** Stores v (a Visibility value) and shows or hides the subtree's components accordingly. */
    void setVisibility (int v);
    int getVisibility() const noexcept { return visibility; }
    int getEffectiveVisibility() const noexcept { return effectiveVisibility; }
    bool isEffectivelyVisible() const noexcept { return getEffectiveVisibility() == visible; }

    /** Shows each attached component of the subtree exactly when its section is effectively visible. */
    void updateVisibility();

    //==============================================================================
    // Paths

    /** Finds a section by a path of names separated by "/", from this section: ".." is the
        parent, "*" followed by a name finds the first section of that name in depth-first order
        below (or, as the path's first part, this section itself when the name is its own). Only the
        first child of a given name is searched. A miss is reported to the debugger output and
        gives null.

        Cost, for a path of any length, in a loop without recursion: the search goes depth first
        and ends at its first success, a step taking one part or comparing one child's name. A
        step that may take a section at a part again (after going back to an earlier part) counts
        against an allowance of 1,000, and so does each "*" search kept under way; once that is
        spent, the path is walked instead, one part at a time over every section the search may go
        on from, taking each section at most once per part. So no path costs more than about twice
        its parts times the sections, plus 1,000 steps. Memory: the path's text, at most 1,000
        records of "*" searches under way and, for the walk, a few per section. */
    Section* findSection (const juce::String& path);

    /** The names from the root's child down to this section joined by "/"; empty for the root. */
    juce::String getFullPath() const;

    /** Applies layout markup with this section as the root (see Markup.h). */
    void applyMarkup (const juce::String& markup, const Constants& constants);

    //==============================================================================
    /** Tells whether a section still exists, across calls that may delete it. Costs no allocation
        of its own: the section links the watches it has, and tells them when it is deleted. */
    class Watch
    {
    public:
        /** Watches s (nothing when s is null). */
        explicit Watch (Section* s) noexcept;
        ~Watch();

        /** The section, or null once it was deleted. */
        Section* get() const noexcept { return section; }

    private:
        friend class Section;
        Section* section;
        Watch* next = nullptr;

        JUCE_DECLARE_NON_COPYABLE (Watch)
    };

    /** What an arranger holds while it lays out the children of one section, as ArrangerBase::
        arrange is given them: laying a child out calls out to components and layout callbacks,
        which may edit the tree (see the class description). Ask it before touching each child.
        The list given must outlive it. */
    class ArrangementGuard
    {
    public:
        explicit ArrangementGuard (const juce::Array<Section*>& children) noexcept;

        /** False once the section whose children these are (the first one's parent) was deleted or
            laid out again meanwhile: the newer layout placed the children, and this arrangement
            must stop. */
        bool isCurrent() const noexcept;

        /** Whether the child at this index of the list is still a child of that section: a child
            deleted or moved elsewhere must be skipped, untouched. Children without a parent are
            the caller's, and always held. */
        bool holds (int index) const noexcept;

    private:
        const juce::Array<Section*>& children;
        Watch owner;
        juce::uint32 ownerLayouts = 0, ownerRemovals = 0;
        bool hadOwner = false;
    };

    //==============================================================================
    void componentMovedOrResized (juce::Component& c, bool wasMoved, bool wasResized) override;
    void componentParentHierarchyChanged (juce::Component& c) override;
    void componentBeingDeleted (juce::Component& c) override;

private:
    using LayoutCallback = std::function<void (Section&)>;

    // Shows, hides and places the attached component. The component's callbacks may edit the
    // tree: false when they deleted this section, which must then not be touched.
    bool placeComponent();

    // One layout of a section, which goes on only while the section lives, keeps the parent it had
    // and is not laid out again meanwhile.
    struct LayoutRun
    {
        Watch section;
        juce::uint32 number;
        const Section* parent;

        bool isCurrent() const noexcept;
    };

    // The callbacks' part of a layout run.
    void callLayoutCallbacks (const LayoutRun& run);

    // The search of findSection; null on a miss. It goes depth first while its steps over ground
    // it took before stay within the allowance, and walks the path (see findSection) once they do
    // not: a negative allowance walks at once.
    Section* search (const juce::String& path, int allowance);

    // The depth-first search and the walk.
    struct PathSearch;

    // Lets tests search with an allowance of their own.
    friend struct SectionSearchProbe;

    void showComponentAsVisibilitySays();
    Section& addNew (const juce::String& childName, bool layOut);

    // Appends s and brings its subtree over, which calls out when the subtree has components.
    void append (Section* s);

    // Lays this section out in its bounds when they have a positive size.
    void layOutAgain();

    // The index of a child, or -1; pointers are compared, never followed.
    int indexOfChild (const Section* s) const noexcept;

    // Takes a child out of the list and deletes it, which calls out.
    void deleteChildAt (int index);

    // Stores the parent pointer (the parent's child list is the caller's business) and brings the
    // subtree's depths, visibilities and components up to date for the new place.
    void setParentSection (Section* p);

    // Detaches the component and deletes it when it was owned, unless the callbacks of taking it
    // out attached it to a section meanwhile, which keeps it as that call said. Calls out.
    void dropComponent();

    // The component that c, attached to this section, goes into: the tree root's component, but
    // never for the root's component itself or one of its parents.
    juce::Component* rootComponentFor (const juce::Component& c);

    // Makes the component a child of the tree root's component, or, when the tree has none, takes
    // it out of the one the tree put it in before. Calls out.
    void reparentComponent();

    // The bounds that an attached component's bounds stand for.
    juce::Rectangle<int> boundsAround (const juce::Component& c) const;

    // Brings a subtree's depths and effective visibilities up to date after a visibility or parent
    // above it changed, shows each component as they say and, with adoptComponents, makes the
    // components children of the tree root's component.
    static void refreshSubtree (Section& top, bool adoptComponents);

    // What this section's own limits, flags, margin, padding or visibility are: the parents'
    // combined child limits must be measured again.
    void limitsChanged() const noexcept;

    // Its children or arranger changed: its own combined child limits too.
    void childrenChanged() const noexcept;

    // The arranger's limits of the children, kept until childrenChanged().
    const SizeLimits& getChildLimits() const;

    // getSizeLimits() with these as the section's own limits.
    SizeLimits getSizeLimitsFrom (const SizeLimits& own) const;

    juce::String name;
    SizeLimits limits;
    juce::BorderSize<int> padding;
    juce::BorderSize<int> margin;
    juce::Rectangle<int> bounds;
    std::unique_ptr<ArrangerBase> arranger;
    int justification = juce::Justification::centred;
    bool widthFromChildren = true;
    bool heightFromChildren = true;
    int visibility = visible;
    int effectiveVisibility = visible;
    Section* parent = nullptr;
    int depth = 0;
    juce::OwnedArray<Section> children;
    juce::WeakReference<juce::Component> component;

    // The root's component that the component was put into, which it leaves when its tree has
    // none any more; a parent that someone else chose is left alone.
    juce::WeakReference<juce::Component> placedIn;
    juce::BorderSize<int> componentBorder;
    bool ownsComponent = false;
    // Shared, so that a layout keeps a callback alive while calling it even when it is erased.
    std::map<int, std::shared_ptr<const LayoutCallback>> layoutCallbacks;

    // Counts the layouts begun: one that finds it changed after calling out knows that a newer
    // layout has run meanwhile.
    juce::uint32 layoutsBegun = 0;

    // Counts the children taken out of the list (deleted or moved away): while it stays, every
    // child an arrangement began with is still there.
    juce::uint32 childRemovals = 0;

    // The watches of this section, innermost first; told when it is deleted.
    Watch* watches = nullptr;
    bool beingDeleted = false;

    // Where this section last placed its component: a resize notification that finds the
    // component there is its own, and does not lay the subtree out a second time.
    juce::Rectangle<int> placedAt;

    // Valid while nothing below this section changed; when it is valid, so is that of every child
    // whose limits it used, so invalidation stops at the first ancestor already invalid.
    mutable SizeLimits childLimits;
    mutable bool childLimitsValid = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Section)
};

/** An area with the coordinate space it is given in: 0 local, 1 screen. */
struct AreaInSpace
{
    juce::Rectangle<int> area;
    int space = 0;

    /** The area in c's local coordinates: unchanged unless it is in screen space and c is not null. */
    juce::Rectangle<int> toLocal (juce::Component* c) const;
};

} // namespace tavrel::Layout
