#pragma once

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/toolkit/layout/LayoutDiagnostics.h"
#include "ui_toolkit/layout/BasicArranger.h"
#include "ui_toolkit/layout/Markup.h"

namespace tavrel::test
{

/** A fresh root section "root" after applying markup to it, with the diagnostic lines it gave. */
struct AppliedMarkup
{
    std::unique_ptr<Layout::Section> root;
    std::vector<std::string> lines;

    /** The section at a path below the root; throws (failing the test) when there is none. */
    Layout::Section& at (const juce::String& path) const
    {
        if (auto* s = root->findSection (path))
            return *s;

        throw std::runtime_error ("no section " + path.toStdString());
    }
};

inline AppliedMarkup applyToFreshRoot (const std::string& markup, const Layout::Constants& constants = {})
{
    AppliedMarkup result { std::make_unique<Layout::Section> ("root"), {} };
    ScopedLayoutDiagnostics diagnostics;
    Layout::applyMarkup (*result.root, markup, constants);
    result.lines = diagnostics.take();
    return result;
}

/** The names of a section's children, in order. */
inline std::vector<std::string> childNames (const Layout::Section& s)
{
    std::vector<std::string> names;

    for (auto* child : s.getChildren())
        names.push_back (child->getName().toStdString());

    return names;
}

/** How many levels a tree reaches below s: its deepest chain of sections. Without recursion, so
    that it can measure trees deeper than a stack holds. */
inline int depthBelow (const Layout::Section& s)
{
    int deepest = 0;
    std::vector<std::pair<const Layout::Section*, int>> pending { { &s, 0 } };

    while (! pending.empty())
    {
        const auto [section, depth] = pending.back();
        pending.pop_back();
        deepest = std::max (deepest, depth);

        for (auto* child : section->getChildren())
            pending.push_back ({ child, depth + 1 });
    }

    return deepest;
}

/** Whether a layout of top lays s (top or a section below it) out: not when s or a section above
    it is collapsed (a hidden section below a collapsed one included), nor when a section above it
    has no arranger. Such sections keep the bounds they had. */
inline bool isReachedByLayout (const Layout::Section& s, const Layout::Section& top)
{
    for (auto* at = &s;; at = at->getParentSection())
    {
        if (at->getEffectiveVisibility() == Layout::collapsed || (at != &s && at->getArranger() == nullptr))
            return false;

        if (at == &top)
            return true;
    }
}

/** The sections of a tree, in pre-order (Section or const Section). */
template <typename SectionType>
std::vector<SectionType*> sectionsInPreOrder (SectionType& top)
{
    std::vector<SectionType*> all, pending { &top };

    while (! pending.empty())
    {
        all.push_back (pending.back());
        pending.pop_back();
        const auto children = all.back()->getChildren();

        for (int i = children.size(); --i >= 0;)
            pending.push_back (children.getUnchecked (i));
    }

    return all;
}

/** One line per section of a tree, in pre-order: its name, bounds, size limits and effective
    visibility. The bounds are left out where a layout of the tree does not reach. */
inline std::vector<std::string> describeTree (const Layout::Section& root)
{
    std::vector<std::string> lines;

    for (const auto* s : sectionsInPreOrder (root))
    {
        const auto l = s->getSizeLimits();
        const auto bounds = isReachedByLayout (*s, root) ? s->getBounds().toString() : juce::String();
        lines.push_back (s->getName().toStdString() + " " + bounds.toStdString() + " limits "
                         + std::to_string (l.minWidth) + " " + std::to_string (l.maxWidth) + " "
                         + std::to_string (l.minHeight) + " " + std::to_string (l.maxHeight)
                         + " visibility " + std::to_string (s->getEffectiveVisibility()));
    }

    return lines;
}

/** A section's arranger, which the test expects to be a BasicArranger. */
inline Layout::BasicArranger& arrangerOf (Layout::Section& s)
{
    return dynamic_cast<Layout::BasicArranger&> (*s.getArranger());
}

} // namespace tavrel::test
