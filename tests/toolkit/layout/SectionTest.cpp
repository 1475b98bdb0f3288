/*
 * GoogleTest cases for the Section layout tree: default and clamped size limits, path lookup with
 * findSection, adding, moving and removing sections within a depth limit, attached components with
 * their ownership and visibility, layout callbacks, the overlay, and how cached measurements
 * follow changes. Each test builds its own tree, so no test shares state with another. Lookups are
 * checked against SearchByRecursion, a memoised reference search, on fixed and random trees.
 * SectionSearchProbe runs the same paths through the walk alone and through a search that hands
 * over early. ScopedLayoutDiagnostics gathers the diagnostic lines written while it lives, and the
 * tests count or compare them to see that each miss is reported once.
 */
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "tests/toolkit/layout/LayoutDiagnostics.h"
#include "tests/toolkit/layout/LayoutTestSupport.h"
#include "ui_toolkit/layout/BasicArranger.h"
#include "ui_toolkit/layout/Section.h"
#include "ui_toolkit/layout/SectionOverlay.h"

namespace tavrel::Layout
{
// The walk alone, which takes a path over from findSection's depth-first search once that has
// spent its allowance (a negative one is spent at once): findSection leaves it few paths. And the
// search with a small allowance, which hands over to the walk part of the way through many more.
struct SectionSearchProbe
{
    // Returns whatever search finds, so tests can compare the walk's result with findSection's for
    // the same path and start.
    static Section* walk (Section& from, const juce::String& path)
    {
        return from.search (path, -1);
    }

    // Unlike walk, this leaves the depth-first phase a little room, so on long random paths the
    // hand-over falls at varying places inside the path.
    static Section* searchBriefly (Section& from, const juce::String& path)
    {
        return from.search (path, 17);
    }
};
} // namespace tavrel::Layout

namespace
{
using tavrel::Layout::BasicArranger;
using tavrel::Layout::Section;
using tavrel::Layout::SizeLimits;
using tavrel::test::ScopedLayoutDiagnostics;

// The value a maximum holds when nothing bounds it; the tests expect it as the default maximum and
// as the upper end of the default spacer range.
constexpr int unlimited = SizeLimits::maxPixels;

// A fresh section must equal a default SizeLimits, take its size from children for both arguments
// of isSizeFromChildren, be visible and centred, have empty bounds and own a vertical
// BasicArranger with spacers from 0 to unlimited placed nowhere.
TEST (Section, StartsWithDefaults)
{
    Section s ("S");
    const auto& l = s.getLimits();

    EXPECT_EQ (l, SizeLimits());
    EXPECT_EQ (l.maxWidth, unlimited);
    EXPECT_TRUE (s.isSizeFromChildren (false));
    EXPECT_TRUE (s.isSizeFromChildren (true));
    EXPECT_EQ (s.getVisibility(), tavrel::Layout::visible);
    EXPECT_EQ (s.getJustification(), juce::Justification::centred);
    EXPECT_TRUE (s.getBounds().isEmpty());

    auto* arranger = dynamic_cast<BasicArranger*> (s.getArranger());
    ASSERT_NE (arranger, nullptr);
    EXPECT_EQ (arranger->getOrientation(), BasicArranger::vertical);
    EXPECT_EQ (arranger->getChildSpacerSize(), juce::Range<int> (0, unlimited));
    EXPECT_EQ (arranger->getChildSpacerPlacement(), BasicArranger::none);
}

TEST (Section, SizeSettersWriteLimitsAndFlags)
{
    // One setter call and what it must leave behind; a single flags value is checked for both
    // arguments of isSizeFromChildren.
    struct Case
    {
        const char* what;
        std::function<void (Section&)> set;
        int minWidth, maxWidth, minHeight, maxHeight;
        bool flags;
    };

    // Out-of-range values clamp: 2000000 for a maximum becomes unlimited and -5 for a minimum
    // becomes 0. Setting a maximum of 10 below an existing minimum of 50 pulls the minimum down to
    // 10, so min never exceeds max.
    const Case cases[] = {
        { "setSize", [] (Section& s) { s.setSize (20, 30); }, 20, 20, 30, 30, false },
        { "setMinSize", [] (Section& s) { s.setMinSize (20, 30); }, 20, unlimited, 30, unlimited, false },
        { "setMaxSize", [] (Section& s) { s.setMaxSize (20, 30); }, 0, 20, 0, 30, false },
        { "setWidth", [] (Section& s) { s.setWidth (12); }, 12, 12, 0, unlimited, true },
        { "setMaxWidth", [] (Section& s) { s.setMaxWidth (2000000); }, 0, unlimited, 0, unlimited, true },
        { "setMinWidth", [] (Section& s) { s.setMinWidth (-5); }, 0, unlimited, 0, unlimited, true },
        { "setHeight", [] (Section& s) { s.setHeight (7); }, 0, unlimited, 7, 7, false },
        { "setLimit width", [] (Section& s) { s.setLimit (false, true, 9); }, 0, 9, 0, unlimited, true },
        { "setLimit height", [] (Section& s) { s.setLimit (true, false, 9); }, 0, unlimited, 9, unlimited, false },
        { "a maximum below the minimum", [] (Section& s) { s.setMinWidth (50); s.setMaxWidth (10); }, 10, 10, 0, unlimited, true },
    };

    // A fresh section per case keeps one setter's limits and flags from carrying into the next.
    for (const auto& c : cases)
    {
        Section s ("S");
        c.set (s);
        const auto& l = s.getLimits();

        EXPECT_EQ (l.minWidth, c.minWidth) << c.what;
        EXPECT_EQ (l.maxWidth, c.maxWidth) << c.what;
        EXPECT_EQ (l.minHeight, c.minHeight) << c.what;
        EXPECT_EQ (l.maxHeight, c.maxHeight) << c.what;
        EXPECT_EQ (s.isSizeFromChildren (false), c.flags) << c.what;
        EXPECT_EQ (s.isSizeFromChildren (true), c.flags) << c.what;
    }
}

TEST (Section, RelativeSettersClampAndSetFlags)
{
    // 1.5 is clamped to 1.0 for both the minimum and maximum relative width, and the flags stay
    // on.
    Section s ("S");
    s.setRelativeWidth (1.5f);
    EXPECT_EQ (s.getLimits().minRelativeWidth, 1.0f);
    EXPECT_EQ (s.getLimits().maxRelativeWidth, 1.0f);
    EXPECT_TRUE (s.isSizeFromChildren (true));

    // With a negative second value no relative limit is recorded for hasRelativeLimits (true), yet
    // isSizeFromChildren (false) turns off.
    s.setRelativeSize (0.5f, -2.0f);
    EXPECT_EQ (s.getLimits().minRelativeWidth, 0.5f);
    EXPECT_FALSE (s.hasRelativeLimits (true));
    EXPECT_FALSE (s.isSizeFromChildren (false));

    // Only this call makes hasRelativeLimits (true) report a limit.
    s.setMaxRelativeHeight (0.25f);
    EXPECT_TRUE (s.hasRelativeLimits (true));

    s.setWidth (10); // clears the relative width limits it writes
    EXPECT_FALSE (s.hasRelativeLimits (false));
}

TEST (Section, SizeLimitsTakeOwnLimitsWhereTheFlagIsOff)
{
    Section s ("S");
    // The child is a fixed 20 by 30, so with both flags on the section's limits come from it.
    s.addSection ("A").setSize (20, 30);
    // Padding of 1 on every side adds 2 to each axis and margin of 2 adds 4, so the child's 20
    // wide becomes 26 and its 30 high becomes 36.
    s.setPadding (juce::BorderSize<int> (1));
    s.setMargin (juce::BorderSize<int> (2));

    // Both flags on: the children's limits (plus padding) within the section's own, plus margin.
    EXPECT_EQ (s.getSizeLimits().minWidth, 20 + 2 + 4);
    EXPECT_EQ (s.getSizeLimits().maxHeight, 30 + 2 + 4);

    s.setMaxHeight (100); // flags off: the section's own limits, plus margin
    // Only the 4 of margin is added to the section's own minimum of 0 and maximum of 100; the
    // child no longer counts.
    EXPECT_EQ (s.getSizeLimits().minWidth, 0 + 4);
    EXPECT_EQ (s.getSizeLimits().maxHeight, 100 + 4);

    // Collapsing gives zero limits outright, margin included.
    s.setVisibility (tavrel::Layout::collapsed);
    EXPECT_EQ (s.getSizeLimits(), SizeLimits::zero());
}

//==============================================================================
/*  root
     +- Items
     |   +- Row
     |   +- Label
     +- Other
     |   +- Label
     +- A
     |   +- B
     +- A
         +- C
*/
struct Tree
{
    // The children are added only here, after the member initialisers have built the four
    // first-level sections in declaration order.
    Tree()
    {
        items.addSection ("Row");
        items.addSection ("Label");
        other.addSection ("Label");
        firstA.addSection ("B");
        secondA.addSection ("C");
    }

    // root must stay declared before the references below, since each is initialised by calling
    // addSection on it.
    Section root { "root" };
    Section& items = root.addSection ("Items");
    Section& other = root.addSection ("Other");
    Section& firstA = root.addSection ("A");
    // Two siblings share the name A, so the cases can show which one a name or "*" reaches: a name
    // commits to the first match, "*" keeps searching.
    Section& secondA = root.addSection ("A");
};

TEST (Section, FindSectionResolvesPaths)
{
    Tree t;

    struct Case
    {
        Section* from;
        const char* path;
        Section* expected;
    };

    const Case cases[] = {
        { &t.root, "", &t.root },
        { &t.root, "/", &t.root },
        { &t.root, "Items/Row", t.items.getChildren()[0] },
        { &t.root, "/Items/Row/", t.items.getChildren()[0] },
        { &t.root, "*/Label", t.items.getChildren()[1] },
        { &t.root, "*/Items", &t.items },
        { &t.root, "Other/Label", t.other.getChildren()[0] },
        { &t.items, "../Other", &t.other },
        { &t.items, "*/Items", &t.items },
        { &t.items, "Row/..", &t.items },
        { &t.root, "A/B", t.firstA.getChildren()[0] },
        { &t.root, "*/C", t.secondA.getChildren()[0] },
        { &t.root, "*", nullptr },
        { &t.root, "A/C", nullptr },
        { &t.root, "Items//Row", nullptr },
        { &t.root, "Nope", nullptr },
    };

    // Each case gets its own diagnostics, so a miss must write exactly one line and a hit none.
    for (const auto& c : cases)
    {
        ScopedLayoutDiagnostics diagnostics;
        EXPECT_EQ (c.from->findSection (c.path), c.expected) << c.path;
        EXPECT_EQ (diagnostics.take().size(), c.expected == nullptr ? 1u : 0u) << c.path;
    }
}

TEST (Section, FindSectionReportsAMissWithItsStart)
{
    Tree t;
    ScopedLayoutDiagnostics diagnostics;

    // A miss from the root names only the path; misses from deeper sections add the start's full
    // path, which leaves the root out.
    EXPECT_EQ (t.root.findSection (".."), nullptr);
    EXPECT_EQ (t.items.findSection ("../Nope"), nullptr);
    EXPECT_EQ (t.items.getChildren()[0]->findSection ("X"), nullptr);

    const std::vector<std::string> expected {
        "tavrel::Layout::Section: path '..' could not be found!",
        "tavrel::Layout::Section: path '../Nope' could not be found, starting from 'Items'!",
        "tavrel::Layout::Section: path 'X' could not be found, starting from 'Items/Row'!",
    };
    EXPECT_EQ (diagnostics.take(), expected);
}

// Every case must also come out the same through the walk alone, not only through findSection.
TEST (Section, FindSectionWalksPathsOfAnyLength)
{
    // 500 KB paths: one level of recursion per part overflowed the stack, and a "*" search that
    // climbs back with ".." searched the same subtrees again for every candidate it left.
    const auto repeat = [] (const std::string& piece, int times)
    {
        // Builds the text once and converts it at the end, since these paths run to hundreds of
        // thousands of characters.
        std::string text;

        for (int i = 0; i < times; ++i)
            text += piece;

        return juce::String (text);
    };

    //  root
    //   +- A
    //   +- * +- * +- * +- X
    //   +- Fan +- B0 ... B7, each +- A, and B7 +- Hit
    Section root ("root");
    auto& a = root.addSection ("A");
    auto& x = root.addSection ("*").addSection ("*").addSection ("*").addSection ("X");
    auto& fan = root.addSection ("Fan");

    for (int i = 0; i < 8; ++i)
        fan.addSection ("B" + juce::String (i)).addSection ("A");

    auto& hit = fan.getChildren().getLast()->addSection ("Hit");

    struct Case
    {
        const char* what;
        Section* from;
        juce::String path;
        Section* expected;
    };

    const Case cases[] = {
        { "up and down", &root, repeat ("A/../", 100000) + "A", &a },
        { "up past the root", &a, repeat ("../A/", 100000) + "../..", nullptr },
        { "down a chain of sections named *", &root, repeat ("*/", 3) + "X", &x },
        { "* chains past the bottom", &root, repeat ("*/", 250000), nullptr },
        { "* searches that climb back to the fan", &fan, repeat ("*/A/../../", 10000) + "Nope", nullptr },
        { "and searches that stay in each branch until the last", &fan, repeat ("*/A/../", 20000) + "Hit", &hit },
    };

    for (const auto& c : cases)
    {
        ScopedLayoutDiagnostics diagnostics;
        EXPECT_EQ (c.from->findSection (c.path), c.expected) << c.what;
        EXPECT_EQ (diagnostics.take().size(), c.expected == nullptr ? 1u : 0u) << c.what;
        EXPECT_EQ (tavrel::Layout::SectionSearchProbe::walk (*c.from, c.path), c.expected) << "walked: " << c.what;
    }
}

// The search as it was first written, one level of recursion per path part: findSection, and the
// walk alone, must give the same section for every path. What a search from a section at a part
// finds depends on nothing else, so it is remembered, which keeps long paths of "*" and ".." within
// reach; the recursion is as deep as the path is long, so the paths stay within a few hundred parts.
class SearchByRecursion
{
public:
    // Trimming the outer slashes first makes "/Items/Row/" two parts; an inner "//" still gives an
    // empty part.
    explicit SearchByRecursion (const juce::String& path)
    {
        parts.addTokens (path.trimCharactersAtStart ("/").trimCharactersAtEnd ("/"), "/", "");
    }

    // The result for a section and part index never changes, so a cached miss as well as a hit is
    // returned without searching again.
    Section* from (Section& section, int first = 0)
    {
        const auto key = std::make_pair (&section, first);

        if (const auto known = results.find (key); known != results.end())
            return known->second;

        auto* found = search (section, first);
        results[key] = found;
        return found;
    }

private:
    Section* search (Section& section, int first)
    {
        // Parts still to match; none left means the path ends at this section.
        const auto count = parts.size() - first;

        if (count <= 0)
            return &section;

        const auto& head = parts[first];

        if (count == 2 && head == "*" && parts[first + 1] == section.getName())
            return &section;

        // ".." climbs one level; above the root the whole search fails.
        if (head == "..")
            return section.getParentSection() != nullptr ? from (*section.getParentSection(), first + 1) : nullptr;

        // For "*" the next part is the name sought; a trailing "*" seeks an empty name, so it
        // finds the first child named "" depth first.
        const auto wanted = head != "*" ? head : count > 1 ? parts[first + 1] : juce::String();

        for (auto* child : section.getChildren())
        {
            // A name match returns at once, even when nothing is found below it; it skips one part
            // for a name and two for "*" and its name.
            if (child->getName() == wanted)
                return from (*child, first + (head != "*" ? 1 : 2));

            // Only "*" descends into a child that did not match, keeping the same parts, so
            // matches come in depth-first order.
            if (head == "*")
                if (auto* found = from (*child, first))
                    return found;
        }

        return nullptr;
    }

    juce::StringArray parts;
    // Keyed by section and part index; nullptr results are stored too.
    std::map<std::pair<const Section*, int>, Section*> results;
};

// A random tree of up to maxAdded sections below a root, named from a few names so that they
// repeat; the sections in the order they were made, the root first.
std::vector<Section*> growRandomTree (Section& root, juce::Random& random, int maxAdded)
{
    // The names include "*" and the empty name so that those path parts can also match names.
    const char* const names[] = { "A", "B", "*", "" };
    std::vector<Section*> sections { &root };

    // Adds a random count below maxAdded; each parent is picked from every section made so far, so
    // trees grow both wide and deep.
    for (int i = random.nextInt (maxAdded); --i >= 0;)
    {
        auto* parent = sections[(size_t) random.nextInt ((int) sections.size())];
        sections.push_back (&parent->addSection (names[random.nextInt (4)]));
    }

    return sections;
}

// Checks findSection, the walk alone and a search that hands over early against the recursive
// search: findSection goes depth first and leaves few of these paths to the walk. Gives what
// findSection found.
Section* findAsTheRecursiveSearchDoes (Section& from, const juce::String& path)
{
    // Keeps the miss reports of all three searches out of other tests' diagnostics.
    ScopedLayoutDiagnostics diagnostics;
    auto* found = from.findSection (path);
    // The reference search is built per path, so its cache never crosses paths.
    auto* expected = SearchByRecursion (path).from (from);
    EXPECT_EQ (found, expected) << path << " from '" << from.getFullPath() << "'";
    EXPECT_EQ (tavrel::Layout::SectionSearchProbe::walk (from, path), expected) << "walked: " << path << " from '" << from.getFullPath() << "'";
    EXPECT_EQ (tavrel::Layout::SectionSearchProbe::searchBriefly (from, path), expected) << "briefly: " << path << " from '" << from.getFullPath() << "'";
    return found;
}

// Joined with "/", an empty part yields "//" inside a path or a slash at either end.
const char* const partsToUse[] = { "A", "B", "*", "..", "" };

TEST (Section, FindSectionKeepsTheMeaningOfEveryPath)
{
    // Random trees and paths over a few names, "*", ".." and empty parts.
    juce::Random random (36);

    for (int round = 0; round < 3000; ++round)
    {
        Section root ("root");
        const auto sections = growRandomTree (root, random, 14);
        juce::StringArray parts;

        // Up to seven parts, and the start is any section, the root included.
        for (int i = random.nextInt (8); --i >= 0;)
            parts.add (partsToUse[random.nextInt (5)]);

        findAsTheRecursiveSearchDoes (*sections[(size_t) random.nextInt ((int) sections.size())], parts.joinIntoString ("/"));

        // Stops at the first mismatch so one wrong search does not bury the report under
        // thousands.
        if (HasFailure())
            return;
    }
}

// Parts that a walk from `at` can mostly follow: names of children, ".." and "*" with the name of
// a section below, and now and then any part at all. Leaves `at` where the parts lead.
juce::StringArray randomWalkableParts (Section*& at, juce::Random& random, int length)
{
    juce::StringArray parts;

    while (parts.size() < length)
    {
        // Direct children first, then every deeper section added breadth first by scanning the
        // vector as it grows.
        std::vector<Section*> below;

        for (auto* child : at->getChildren())
            below.push_back (child);

        // The count of direct children, taken before the vector is extended, so name parts only
        // pick real children.
        const auto children = below.size();

        for (size_t i = 0; i < below.size(); ++i)
            for (auto* child : below[i]->getChildren())
                below.push_back (child);

        // Out of 20: 1 adds any part without moving, 6 climb when there is a parent, 4 step to a
        // child by name and 9 add "*" and the name of any section below. A "*" may resolve to an
        // earlier section of the same name than the one chosen here, so paths are only mostly
        // walkable.
        switch (random.nextInt (20))
        {
            case 0:
                parts.add (partsToUse[random.nextInt (5)]);
                break;
            case 1: case 2: case 3: case 4: case 5: case 6:
                if (auto* parent = at->getParentSection())
                {
                    parts.add ("..");
                    at = parent;
                }
                break;
            case 7: case 8: case 9: case 10:
                if (children > 0)
                {
                    at = below[(size_t) random.nextInt ((int) children)];
                    parts.add (at->getName());
                }
                break;
            // This adds two parts, so the result can run one part past length.
            default:
                if (! below.empty())
                {
                    at = below[(size_t) random.nextInt ((int) below.size())];
                    parts.add ("*");
                    parts.add (at->getName());
                }
                break;
        }
    }

    return parts;
}

TEST (Section, FindSectionKeepsTheMeaningOfLongPaths)
{
    // Paths of up to 400 parts over trees of up to 40 sections with names that repeat: "*" and ".."
    // reach the same sections by many ways, part after part, and the walk must still find what the
    // first way through finds. Half the paths repeat a piece that climbs back to where it began.
    juce::Random random (39);
    auto longPathsFound = 0;

    for (int round = 0; round < 5000; ++round)
    {
        Section root ("root");
        const auto sections = growRandomTree (root, random, 40);
        auto* from = sections[(size_t) random.nextInt ((int) sections.size())];
        auto* at = from;
        juce::StringArray parts;

        // Half the rounds use one long walk; the other half repeat a short piece.
        if (random.nextBool())
        {
            parts = randomWalkableParts (at, random, 1 + random.nextInt (400));
        }
        else
        {
            auto piece = randomWalkableParts (at, random, 1 + random.nextInt (8));

            // Adds one ".." per level the piece went down, bringing each repetition back to the
            // start's depth; if the piece ended higher, nothing is added.
            for (auto climb = at->getDepth() - from->getDepth(); --climb >= 0;)
                piece.add ("..");

            // Repeats the piece so the whole path stays near 400 parts at most.
            for (int i = 1 + random.nextInt (400 / piece.size()); --i >= 0;)
                parts.addArray (piece);
        }

        // Counts only paths of over 50 parts that found a section, as those show the search kept
        // matching deep into the path.
        longPathsFound += findAsTheRecursiveSearchDoes (*from, parts.joinIntoString ("/")) != nullptr && parts.size() > 50 ? 1 : 0;

        if (HasFailure())
            return;
    }

    // Enough long paths get through to the end for the comparison to mean something.
    EXPECT_GT (longPathsFound, 500);
}

TEST (Section, FindSectionComparesPartsAsJuceStringsDo)
{
    // Parts are compared with names where they lie in the path's text, character by character as
    // juce::Strings compare: characters of several bytes, and a character 0 that ends both sides,
    // also where an overlong form of it (invalid UTF-8, kept as it came) stands inside a part.
    const auto utf8 = [] (const std::string& bytes)
    {
        // Built from the byte range, so every given byte is kept and the string's length comes
        // from the byte count.
        return juce::String (juce::CharPointer_UTF8 (bytes.data()), juce::CharPointer_UTF8 (bytes.data() + bytes.size()));
    };

    const std::string e = "\xc3\xa9", nihon = "\xe6\x97\xa5\xe6\x9c\xac", overlongZero = "\xc0\x80";
    Section root ("root");
    auto& eSection = root.addSection (utf8 (e));
    auto& eeSection = root.addSection (utf8 (e + "e"));
    auto& nihonSection = eSection.addSection (utf8 (nihon));
    auto& a = root.addSection (utf8 ("A"));
    auto& b = a.addSection (utf8 ("B" + overlongZero + "x"));

    struct Case
    {
        std::string path;
        Section* expected;
    };

    // A part cut to the first three bytes of nihon matches nothing, and a different two-byte
    // character misses. A part that goes on after overlongZero compares equal up to it: "A" plus
    // overlongZero plus "zz" finds A, and ".." followed by overlongZero still climbs.
    const Case cases[] = {
        { e, &eSection },
        { e + "e", &eeSection },
        { e + "/" + nihon, &nihonSection },
        { "*/" + nihon, &nihonSection },
        { e + "e/../" + e + "/" + nihon.substr (0, 3), nullptr },
        { "\xc3\xa8", nullptr },
        { "A" + overlongZero + "zz", &a },
        { "A/B", &b },
        { "*/B" + overlongZero + "y", &b },
        { "A/B/.." + overlongZero, &a },
    };

    for (const auto& c : cases)
        EXPECT_EQ (findAsTheRecursiveSearchDoes (root, utf8 (c.path)), c.expected) << c.path;
}

TEST (Section, FullPathLeavesOutTheRoot)
{
    Tree t;
    // The root's path is empty and each level below adds its name, joined with "/".
    EXPECT_EQ (t.root.getFullPath(), "");
    EXPECT_EQ (t.items.getFullPath(), "Items");
    EXPECT_EQ (t.items.getChildren()[0]->getFullPath(), "Items/Row");
}

//==============================================================================
TEST (Section, AddSectionNeverMakesACycleOrASharedChild)
{
    Section root ("root");
    auto& a = root.addSection ("A");
    auto& b = a.addSection ("B");

    // Adding an ancestor, the section itself or an existing child returns the pointer it was given
    // and changes nothing, so the return value alone does not show whether it was added.
    EXPECT_EQ (b.addSection (&root), &root) << "an ancestor";
    EXPECT_EQ (b.addSection (&b), &b) << "itself";
    EXPECT_EQ (root.addSection (&a), &a) << "already a child";
    EXPECT_EQ (root.getChildren().size(), 1);
    EXPECT_TRUE (b.getChildren().isEmpty());

    // Moving a section detaches it from its old parent; each tree then deletes its own.
    auto other = std::make_unique<Section> ("other");
    // b leaves a's children, and other, destroyed first as the later local, deletes it.
    other->addSection (&b);
    EXPECT_TRUE (a.getChildren().isEmpty());
    EXPECT_EQ (b.getParentSection(), other.get());
    EXPECT_EQ (other->getChildren().size(), 1);
}

TEST (Section, NoWayOfAddingBuildsDeeperThanTheLimit)
{
    // Each way of adding, tried 30000 levels deep: such chains overflowed the stack when the tree
    // was measured or destroyed, and moving subtrees walked every ancestor per add.
    using tavrel::Layout::maxSectionDepth;
    // The text every diagnostic line here starts with.
    const juce::String s = "tavrel::Layout::Section: ";
    constexpr int tries = 30000;

    struct Case
    {
        const char* what;
        std::function<void (Section& root, std::vector<std::unique_ptr<Section>>& refused)> build;
        juce::String firstLine;
        size_t numLines;
    };

    // Keeps a section that addSection refused, which stays the caller's.
    const auto added = [] (Section* parent, std::unique_ptr<Section> child, std::vector<std::unique_ptr<Section>>& refused)
    {
        // addSection hands back the pointer even when it refuses, so the parent is checked too.
        // Only an accepted child is released to the tree; a refused one stays owned in refused.
        if (parent->addSection (child.get()) == child.get() && child->getParentSection() == parent)
            return child.release();

        refused.push_back (std::move (child));
        return (Section*) nullptr;
    };

    const auto chainBelow = [] (Section& top, int levels)
    {
        auto* deepest = &top;

        for (int i = 0; i < levels; ++i)
            deepest = &deepest->addSection ("C");

        return deepest;
    };

    const Case cases[] = {
        { "addSection by name, at the bottom each time",
          [] (Section& root, auto&)
          {
              // Once the chain reaches the limit, each further add by name is placed on a
              // shallower section and reported, one line per add past the limit, so tries -
              // maxSectionDepth lines in all.
              auto* d = &root;

              for (int i = 0; i < tries; ++i)
                  d = &d->addSection ("D");
          },
          s + "'D' would lie deeper than 257 levels below the root; it is added to 'D' instead of 'D'!",
          (size_t) (tries - maxSectionDepth) },
        { "appendSection, at the bottom each time",
          [] (Section& root, auto&)
          {
              auto* d = &root;

              for (int i = 0; i < tries; ++i)
                  d = &d->appendSection ("D");
          },
          s + "'D' would lie deeper than 257 levels below the root; it is added to 'D' instead of 'D'!",
          (size_t) (tries - maxSectionDepth) },
        { "addSection of new sections, at the bottom each time",
          [added] (Section& root, auto& refused)
          {
              auto* d = &root;

              // The first refused add returns nullptr, ending the loop after a single line.
              for (int i = 0; i < tries && d != nullptr; ++i)
                  d = added (d, std::make_unique<Section> ("D"), refused);
          },
          s + "'D' is not added to 'D': its sections would lie deeper than 257 levels below the root!", 1 },
        { "addSection of ever deeper chains, built upwards",
          [added] (Section& root, auto& refused)
          {
              // Each round puts the chain so far under a new top, so chains grow from below until
              // one would be too deep even with its own top as root.
              auto top = std::make_unique<Section> ("U");

              for (int i = 0; i < tries; ++i)
              {
                  auto next = std::make_unique<Section> ("U");

                  if (added (next.get(), std::move (top), refused) == nullptr)
                  {
                      // The refused chain is taken back to top so its first child can still be
                      // used below.
                      top = std::move (refused.back());
                      refused.pop_back();
                      break;
                  }

                  top = std::move (next);
              }

              // The longest chain that fits below the root.
              root.addSection (top->getChildren()[0]);
          },
          s + "'U' is not added to 'U': its sections would lie deeper than 257 levels below the root!", 1 },
        { "moving subtrees below a deep chain",
          [added, chainBelow] (Section& root, auto& refused)
          {
              // bottom lies 200 levels down; E with its 100-section chain below would reach 301,
              // so moving it is refused with one line. other goes to 201 and its 56-section chain
              // reaches 257, which fits without a line.
              auto* bottom = chainBelow (root, 200);
              auto& branch = root.addSection ("E");
              chainBelow (branch, 100);
              bottom->addSection (&branch);

              auto other = std::make_unique<Section> ("other");
              chainBelow (*other, 56);
              added (bottom, std::move (other), refused);
          },
          s + "'E' is not added to 'C': its sections would lie deeper than 257 levels below the root!", 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        std::vector<std::unique_ptr<Section>> refused;
        // root is declared after refused, so it is destroyed before the sections that were
        // refused.
        auto root = std::make_unique<Section> ("root");
        ScopedLayoutDiagnostics diagnostics;
        c.build (*root, refused);
        const auto lines = diagnostics.take();

        // Each way must still fill the tree exactly to the limit.
        EXPECT_EQ (tavrel::test::depthBelow (*root), maxSectionDepth);
        ASSERT_FALSE (lines.empty());
        EXPECT_EQ (juce::String (lines.front()), c.firstLine);
        EXPECT_EQ (lines.size(), c.numLines);

        // Everything that recurses over the tree.
        root->setBounds ({ 0, 0, 300, 300 });
        EXPECT_EQ (root->getSizeLimits().minHeight, 0);
        root->findSection ("*/nothing");
        root.reset();
    }
}

TEST (Section, RemoveSectionDeletesOnlyItsOwnChildren)
{
    Section root ("root");
    auto& a = root.addSection ("A");
    auto& nested = a.addSection ("Nested");

    // A grandchild is not a child of root, so nothing is removed.
    root.removeSection (&nested); // not a child of root
    EXPECT_EQ (a.getChildren().size(), 1);

    root.removeSection (nullptr);
    auto* removed = &a;
    // Removing a child deletes it, so a now points at freed memory.
    root.removeSection (removed);
    EXPECT_TRUE (root.getChildren().isEmpty());

    root.removeSection (removed); // deleted: compared, never followed
}

TEST (Section, AddAndRemoveLayOutAgainWhenTheBoundsHaveASize)
{
    Section root ("root");
    // Once bounds have a size, each add and remove lays the children out again at once.
    root.setBounds ({ 0, 0, 40, 100 });

    auto& a = root.addSection ("A");
    EXPECT_EQ (a.getBounds(), juce::Rectangle<int> (0, 0, 40, 100));

    auto& b = root.addSection ("B");
    // The default vertical arranger splits the 100 pixels evenly, 50 each.
    EXPECT_EQ (a.getBounds().getHeight(), 50);
    EXPECT_EQ (b.getBounds().getHeight(), 50);

    root.removeSection (&a);
    EXPECT_EQ (b.getBounds(), juce::Rectangle<int> (0, 0, 40, 100));
}

//==============================================================================
TEST (Section, ComponentsBecomeChildrenOfTheRootComponent)
{
    juce::Component rootComponent, aComponent, lateComponent;
    Section root ("root");
    root.setComponent (&rootComponent, false);
    EXPECT_EQ (rootComponent.getParentComponent(), nullptr) << "the root's component is not its own child";

    auto& a = root.addSection ("A");
    a.setComponent (&aComponent, false);
    // The component goes onto the root's component.
    EXPECT_EQ (aComponent.getParentComponent(), &rootComponent);
    EXPECT_TRUE (aComponent.isVisible());

    // A subtree that already has a component joins the tree later.
    auto* late = new Section ("Late");
    late->setComponent (&lateComponent, false);
    EXPECT_EQ (lateComponent.getParentComponent(), nullptr);
    // a owns late from here; late's component goes onto the root's component too, not onto a's.
    a.addSection (late);
    EXPECT_EQ (lateComponent.getParentComponent(), &rootComponent);

    // Deleting a and late takes both components out of the root's component; the components
    // themselves live on the stack.
    root.removeSection (&a);
    EXPECT_EQ (aComponent.getParentComponent(), nullptr);
    EXPECT_EQ (lateComponent.getParentComponent(), nullptr);
}

TEST (Section, OnlyOwnedComponentsAreDeleted)
{
    juce::Component::SafePointer<juce::Component> owned, notOwned;
    // Outlives the sections, so deleting them must leave it alive.
    auto kept = std::make_unique<juce::Component>();

    {
        Section root ("root");
        // Only this component is passed with ownership, so it alone must go when root is
        // destroyed.
        owned = root.addSection ("A").setComponent (new juce::Component(), true);
        notOwned = root.addSection ("B").setComponent (kept.get(), false);
        EXPECT_TRUE (root.getChildren()[0]->ownsAttachedComponent());
    }

    EXPECT_EQ (owned.getComponent(), nullptr);
    EXPECT_EQ (notOwned.getComponent(), kept.get());
}

TEST (Section, ReattachingTheSameComponentOnlyChangesOwnership)
{
    auto* c = new juce::Component();
    juce::Component::SafePointer<juce::Component> watch (c);

    {
        Section s ("S");
        s.setComponent (c, true);
        s.setComponent (c, false); // must not delete it
        EXPECT_EQ (watch.getComponent(), c);
        EXPECT_FALSE (s.ownsAttachedComponent());

        // Ownership is taken again, so the section deletes the component when it is destroyed.
        s.setComponent (c, true);
        EXPECT_EQ (s.getComponent(), c);
    }

    EXPECT_EQ (watch.getComponent(), nullptr);
}

TEST (Section, ReplacingAndDetachingComponents)
{
    Section s ("S");
    juce::Component::SafePointer<juce::Component> first (s.setComponent (new juce::Component(), true));
    juce::Component second;

    // Replacing an owned component deletes it even though the new one is not owned.
    s.setComponent (&second, false);
    EXPECT_EQ (first.getComponent(), nullptr) << "the owned component it replaced is deleted";

    EXPECT_EQ (s.detachComponent(), &second);
    EXPECT_EQ (s.getComponent(), nullptr);
    // With nothing attached, detaching returns nullptr.
    EXPECT_EQ (s.detachComponent(), nullptr);
}

TEST (Section, AComponentDeletedFirstLeavesTheSectionSafe)
{
    Section s ("S");
    auto* c = new juce::Component();
    s.setComponent (c, true);
    // Deleted behind the section's back while it was the owner; afterwards the section must report
    // no component and no ownership and lay out without touching it.
    delete c;

    EXPECT_EQ (s.getComponent(), nullptr);
    EXPECT_FALSE (s.ownsAttachedComponent());
    s.setBounds ({ 0, 0, 10, 10 });
}

TEST (Section, ComponentsFollowTheirSectionsBoxAndVisibility)
{
    juce::Component rootComponent, aComponent, bComponent;
    Section root ("root");
    root.setComponent (&rootComponent, false);
    auto& a = root.addSection ("A");
    a.setHeight (20);
    a.setMargin (juce::BorderSize<int> (2));
    a.setComponent (&aComponent, false);
    auto& b = root.addSection ("B");
    b.setComponent (&bComponent, false);

    // a's 20 high box plus 2 of margin each side takes 24, with its component inset to 2,2,96,20;
    // b gets the other 36 from y 24.
    root.setBounds ({ 0, 0, 100, 60 });
    EXPECT_EQ (rootComponent.getBounds(), juce::Rectangle<int> (0, 0, 100, 60));
    EXPECT_EQ (aComponent.getBounds(), juce::Rectangle<int> (2, 2, 96, 20));
    EXPECT_EQ (bComponent.getBounds(), juce::Rectangle<int> (0, 24, 100, 36));

    b.setVisibility (tavrel::Layout::hidden);
    EXPECT_FALSE (bComponent.isVisible());
    // A hidden section keeps its box, so b's component stays at its place.
    root.setBounds ({ 0, 0, 100, 60 });
    EXPECT_EQ (bComponent.getBounds(), juce::Rectangle<int> (0, 24, 100, 36)) << "hidden keeps its place";

    // Collapsing the root makes its children's effective visibility collapsed too, hiding their
    // components.
    root.setVisibility (tavrel::Layout::collapsed);
    EXPECT_FALSE (aComponent.isVisible()) << "inherited";
    EXPECT_EQ (a.getEffectiveVisibility(), tavrel::Layout::collapsed);

    root.setVisibility (tavrel::Layout::visible);
    EXPECT_TRUE (aComponent.isVisible());
    // Showing the root again restores a but leaves b hidden, since b's own visibility is still
    // hidden.
    EXPECT_FALSE (bComponent.isVisible());
}

TEST (Section, AttachingToACollapsedSectionHidesTheComponent)
{
    juce::Component rootComponent, c;
    rootComponent.addAndMakeVisible (c); // already where the tree would put it
    Section root ("root");
    root.setComponent (&rootComponent, false);
    auto& a = root.addSection ("A");
    a.setVisibility (tavrel::Layout::collapsed);

    // Even a component already in place and visible is hidden when attached to a collapsed
    // section.
    a.setComponent (&c, false);
    EXPECT_FALSE (c.isVisible());
}

TEST (Section, ResizingTheComponentFromOutsideMovesTheSection)
{
    juce::Component c;
    Section s ("S");
    s.setMargin (juce::BorderSize<int> (3));
    auto& child = s.addSection ("Child");
    s.setComponent (&c, false);

    // The section's box becomes the component's bounds grown by the margin of 3, 10,20,50,40
    // giving 7,17,56,46, and the child is laid out in the component's area.
    c.setBounds (10, 20, 50, 40);
    EXPECT_EQ (s.getBounds(), juce::Rectangle<int> (7, 17, 56, 46));
    EXPECT_EQ (child.getBounds(), juce::Rectangle<int> (10, 20, 50, 40));

    c.setTopLeftPosition (30, 30); // a move alone changes nothing
    EXPECT_EQ (s.getBounds(), juce::Rectangle<int> (7, 17, 56, 46));

    // refreshBounds picks up the position the component moved to: 30,30 less the margin gives
    // 27,27.
    s.refreshBounds();
    EXPECT_EQ (s.getBounds(), juce::Rectangle<int> (27, 27, 56, 46));
}

TEST (Section, CollapsedSectionTakesNoSpace)
{
    Section s ("S");
    auto& child = s.addSection ("Child");
    s.setBounds ({ 0, 0, 30, 30 });

    s.setVisibility (tavrel::Layout::collapsed);
    // A collapsed section keeps only the new position, with zero size, and its child keeps the
    // layout it had.
    s.setBounds ({ 5, 6, 100, 100 });

    EXPECT_EQ (s.getBounds(), juce::Rectangle<int> (5, 6, 0, 0));
    EXPECT_EQ (child.getBounds(), juce::Rectangle<int> (0, 0, 30, 30));
}

TEST (Section, LayoutCallbacksRunInKeyOrderAfterLayout)
{
    Section s ("S");
    std::vector<int> calls;
    s.setLayoutCallback (2, [&] (Section& x) { calls.push_back (2); EXPECT_EQ (x.getBounds().getWidth(), 10); });
    s.setLayoutCallback (1, [&] (Section&) { calls.push_back (1); });
    s.setLayoutCallback (3, [&] (Section&) { calls.push_back (3); });
    // Setting nullptr for a key drops that callback.
    s.setLayoutCallback (3, nullptr);

    // Callbacks run in ascending key order after the children are placed, which is why key 2
    // already sees a width of 10.
    s.setBounds ({ 0, 0, 10, 10 });
    EXPECT_EQ (calls, (std::vector<int> { 1, 2 }));
}

TEST (Section, AreaInSpaceConvertsScreenAreas)
{
    juce::Component c;
    c.setBounds (10, 20, 100, 100);

    // With 0 the area comes back as given.
    EXPECT_EQ ((tavrel::Layout::AreaInSpace { { 15, 25, 5, 5 }, 0 }.toLocal (&c)), juce::Rectangle<int> (15, 25, 5, 5));
    // With 1 the area is moved by the component's position on screen; c has no parent, so 10,20 is
    // taken off 15,25, leaving 5,5.
    EXPECT_EQ ((tavrel::Layout::AreaInSpace { { 15, 25, 5, 5 }, 1 }.toLocal (&c)), juce::Rectangle<int> (5, 5, 5, 5));
    EXPECT_EQ ((tavrel::Layout::AreaInSpace { { 15, 25, 5, 5 }, 1 }.toLocal (nullptr)), juce::Rectangle<int> (15, 25, 5, 5));
}

TEST (Section, OverlayDescribesAndDrawsTheTree)
{
    Section root ("root");
    root.addSection ("A").setSize (20, 10);
    root.setBounds ({ 0, 0, 50, 40 });

    // A 20 wide section in a 50 wide root sits at x 15, centring it; describe lists bounds, then
    // min and max limits.
    EXPECT_EQ (tavrel::Layout::SectionOverlay::describe (*root.getChildren()[0]),
               "15,0,20,10 | min 20,10,20,10 | max 20,10,20,10");
    // An unlimited maximum is written as "~".
    EXPECT_EQ (tavrel::Layout::SectionOverlay::describe (Section ("fresh")), "0,0,0,0 | min 0,0,0,0 | max ~,~,~,~");

    juce::Image image (juce::Image::ARGB, 50, 40, true);
    juce::Graphics g (image);
    tavrel::Layout::SectionOverlay overlay;
    // Paints outlines of the root and each child into the image, so pixels on their edges get
    // alpha.
    overlay.paint (g, root);

    EXPECT_GT (image.getPixelAt (0, 20).getAlpha(), 0) << "the root's outline";
    EXPECT_GT (image.getPixelAt (15, 5).getAlpha(), 0) << "A's outline";
}

//==============================================================================
/*  A section keeps its children's combined limits and its effective visibility between layouts.
    Every change below it must reach them: after each change the tree measures and lays out as a
    tree built with the change from the start does. */
TEST (Section, MeasuringFollowsEveryChangeBelow)
{
    struct Tree
    {
        // a takes its height from b and c, with minimums of 20 and 30, beside d at a fixed 10.
        Section root { "root" };
        Section* a = &root.addSection ("A");
        Section* b = &a->addSection ("B");
        Section* c = &a->addSection ("C");
        Section* d = &root.addSection ("D");

        Tree()
        {
            b->setMinHeight (20);
            c->setMinHeight (30);
            d->setHeight (10);
        }
    };

    using Change = std::function<void (Tree&)>;
    // Each change reaches a cached value by another route: a setter, the limits reference, the
    // flags, margin and padding, visibility, the arranger or the children.
    const std::vector<std::pair<const char*, Change>> changes {
        { "a limit setter", [] (Tree& t) { t.b->setMinHeight (45); } },
        { "a limit through the reference", [] (Tree& t) { t.b->getLimits().set (true, false, 45, true); } },
        { "a relative limit", [] (Tree& t) { t.c->setMaxRelativeHeight (0.1f); } },
        { "the flags", [] (Tree& t) { t.a->setSizeFromChildren (false); } },
        { "a margin", [] (Tree& t) { t.b->setMargin ({ 5, 6, 7, 8 }); } },
        { "a padding", [] (Tree& t) { t.a->setPadding ({ 3, 3, 3, 3 }); } },
        { "collapsing a child", [] (Tree& t) { t.c->setVisibility (tavrel::Layout::collapsed); } },
        { "collapsing a parent", [] (Tree& t) { t.a->setVisibility (tavrel::Layout::collapsed); } },
        { "collapsing and showing again", [] (Tree& t) { t.a->setVisibility (tavrel::Layout::collapsed); t.a->setVisibility (tavrel::Layout::visible); } },
        { "the arranger's settings", [] (Tree& t) { dynamic_cast<BasicArranger&> (*t.a->getArranger()).setChildSpacerSize (4, 4); } },
        { "the arranger's placement", [] (Tree& t) { auto& ar = dynamic_cast<BasicArranger&> (*t.a->getArranger()); ar.setChildSpacerSize (2, 9); ar.setChildSpacerPlacement (BasicArranger::all); } },
        { "a new arranger", [] (Tree& t) { t.a->setArranger (std::make_unique<BasicArranger> (BasicArranger::horizontal, juce::Range<int> (0, 0), 0)); } },
        { "a new grandchild", [] (Tree& t) { t.c->addSection ("E").setMinHeight (70); } },
        { "an appended grandchild", [] (Tree& t) { t.c->appendSection ("E").setMinHeight (70); } },
        { "a removed child", [] (Tree& t) { t.a->removeSection (t.b); } },
        { "cleared children", [] (Tree& t) { t.a->clearChildren(); } },
        { "a child moved to another parent", [] (Tree& t) { t.d->setSizeFromChildren (true); t.d->addSection (t.c); } },
    };

    for (const auto& [name, change] : changes)
    {
        SCOPED_TRACE (name);
        Tree measured, fresh;

        // Laying out and measuring before the change fills every cached value, which the change
        // must then invalidate.
        measured.root.setBounds ({ 0, 0, 200, 300 });
        measured.root.getSizeLimits();
        change (measured);
        measured.root.setBounds ({ 0, 0, 200, 300 });

        // The same change on an unmeasured tree gives the layout it should produce.
        change (fresh);
        fresh.root.setBounds ({ 0, 0, 200, 300 });

        // describeTree covers every section, so any stale measurement or visibility shows up as a
        // difference.
        EXPECT_EQ (tavrel::test::describeTree (measured.root), tavrel::test::describeTree (fresh.root));
    }
}

} // namespace
