/*
 * Tests tavrel::ComponentSelector, which takes a path of tokens and returns, in order, the
 * components below a start component that match it. A bare word matches a component ID, {name}
 * matches a name, [type] matches the exact dynamic type, * is any direct child, ** searches every
 * depth, and a leading ! negates a token. The tests run a case table on a fixed seven-component
 * tree, check how single tokens are classified and how components are described, and select shapes
 * from a drawable parsed from SVG.
 */
#include <gtest/gtest.h>

#include "tests/harness/UiTestSupport.h"
#include "ui_toolkit/ComponentSelector.h"

namespace
{
using tavrel::ComponentSelector;
using tavrel::typeToken;

/*  root
     +- a       Component  name "alpha", ID "a1"
     |   +- a1  Label      name "beta"
     |   +- a2  Component  (no name, no ID)
     +- b       Label      name "beta", ID "b1"
     |   +- b1  Component  ID "alpha" (an ID that reads like a name)
     +- c       Component  (no name, no ID)
         +- c1  Label      name "beta"
*/
struct Tree
{
    // Sets names and IDs as drawn above; addChildComponent attaches the children without making
    // them visible.
    Tree()
    {
        a.setName ("alpha");
        a.setComponentID ("a1");
        a1.setName ("beta");
        b.setName ("beta");
        b.setComponentID ("b1");
        b1.setComponentID ("alpha");
        c1.setName ("beta");

        root.addChildComponent (a);
        root.addChildComponent (b);
        root.addChildComponent (c);
        a.addChildComponent (a1);
        a.addChildComponent (a2);
        b.addChildComponent (b1);
        c.addChildComponent (c1);
    }

    juce::Component root, a, a2, c, b1;
    juce::Label a1, b, c1;
};

TEST (ComponentSelector, SelectsByPathTable)
{
    Tree t;

    struct Case
    {
        const char* what;
        juce::StringArray path;
        std::vector<juce::Component*> expected;
    };

    // Type tokens for the exact classes, used to show that a Label is not matched as a plain
    // Component.
    const auto labelType = typeToken (typeid (juce::Label));
    const auto plainType = typeToken (typeid (juce::Component));

    const Case cases[] = {
        { "empty path gives the start", {}, { &t.root } },
        { "** gives every descendant, each level first", { "**" }, { &t.a, &t.b, &t.c, &t.a1, &t.a2, &t.b1, &t.c1 } },
        { "** ** gives the direct children", { "**", "**" }, { &t.a, &t.b, &t.c } },
        { "* gives the direct children", { "*" }, { &t.a, &t.b, &t.c } },
        { "an ID token", { "a1" }, { &t.a } },
        { "a name token needs braces", { "{alpha}" }, { &t.a } },
        { "a bare word matches IDs only", { "alpha" }, {} },
        { "a bare word below any child", { "*", "alpha" }, { &t.b1 } },
        { "a name two levels down", { "*", "{beta}" }, { &t.a1, &t.c1 } },
        { "negated name includes unnamed children", { "!{alpha}" }, { &t.b, &t.c } },
        { "repeated ! is one negation", { "!!{alpha}" }, { &t.b, &t.c } },
        { "! alone: children with an ID", { "!" }, { &t.a, &t.b } },
        { "empty token matches nothing", { "" }, {} },
        { "** then a name: matches first, then inside the others", { "**", "{beta}" }, { &t.b, &t.a1, &t.c1 } },
        { "** then a type: exact dynamic type", { "**", labelType }, { &t.b, &t.a1, &t.c1 } },
        { "a match is not searched further", { "**", plainType }, { &t.a, &t.c, &t.b1 } },
        { "** then a token then more path", { "**", "{alpha}", "*" }, { &t.a1, &t.a2 } },
        { "an ID that reads like a name, at any depth", { "**", "alpha" }, { &t.b1 } },
        { "a path longer than the tree", { "*", "*", "*" }, {} },
    };

    for (const auto& c : cases)
    {
        // select returns an array; it is copied into a std::vector so it can be compared with the
        // expected list.
        const auto found = ComponentSelector (c.path).select (&t.root);
        EXPECT_EQ (std::vector<juce::Component*> (found.begin(), found.end()), c.expected)
            << c.what << ": " << c.path.joinIntoString (" / ");
        // The start component is only returned by an empty path.
        EXPECT_TRUE (c.path.isEmpty() || ! found.contains (&t.root)) << c.what;
    }

    // A null start gives an empty result instead of a search.
    EXPECT_TRUE (ComponentSelector ({ "**" }).select (nullptr).isEmpty());
}

TEST (ComponentSelector, TokenKindsAndDescriptors)
{
    struct KindCase { const char* token; tavrel::SelectorKind kind; bool negated; };
    // Brackets mean a type and braces a name; anything else, including the empty token and a lone
    // !, counts as an ID.
    const KindCase kinds[] = {
        { "[x]", tavrel::SelectorKind::type, false },
        { "{x}", tavrel::SelectorKind::name, false },
        { "x", tavrel::SelectorKind::id, false },
        { "!{x}", tavrel::SelectorKind::name, true },
        { "!![x]", tavrel::SelectorKind::type, true },
        { "!", tavrel::SelectorKind::id, true },
        { "", tavrel::SelectorKind::id, false },
    };

    for (const auto& k : kinds)
    {
        EXPECT_EQ (tavrel::getTokenKind (k.token), k.kind) << k.token;
        EXPECT_EQ (tavrel::isNegatedToken (k.token), k.negated) << k.token;
    }

    juce::Label named ("nm");
    juce::Label identified ("nm");
    identified.setComponentID ("id7");
    juce::Label bare;

    using tavrel::describe;
    using tavrel::SelectorKind;
    // In automatic mode the ID comes first, then the {name}, then the type token when the
    // component has neither.
    EXPECT_EQ (describe (identified, SelectorKind::automatic), "id7");
    EXPECT_EQ (describe (named, SelectorKind::automatic), "{nm}");
    EXPECT_EQ (describe (bare, SelectorKind::automatic), typeToken (typeid (juce::Label)));
    EXPECT_EQ (describe (named, SelectorKind::type), tavrel::typeTokenOf (named));
    EXPECT_EQ (tavrel::idToken (juce::String ("id7")), tavrel::idToken (identified));
    EXPECT_TRUE (typeToken (typeid (juce::Label)).startsWith ("["));
    EXPECT_TRUE (typeToken (typeid (juce::Label)).endsWith ("]"));
}

TEST (ComponentSelector, FindsTheShapesOfAParsedSvg)
{
    const auto drawable = tavrel::test::parseSvg (R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 20 20">
        <path id="p1" d="M0 0H5V5Z"/>
        <g id="g1"><rect id="r1" x="1" y="1" width="3" height="3"/><g><circle id="c1" cx="9" cy="9" r="2"/></g></g>
        <text id="t1" x="0" y="18">x</text>
      </svg>)svg");
    ASSERT_NE (drawable, nullptr);

    // Path, rect and circle elements all come out as DrawablePath objects, which is why one
    // exact-type token finds all three, even the circle inside the nested group.
    const auto paths = ComponentSelector ({ "**", typeToken (typeid (juce::DrawablePath)) }).select (drawable.get());
    juce::StringArray ids;
    for (auto* c : paths)
        ids.add (c->getComponentID());

    EXPECT_EQ (ids.joinIntoString (","), "p1,r1,c1");
    // DrawableShape is a base class of those objects, and exact dynamic-type matching never
    // matches a base class.
    EXPECT_TRUE (ComponentSelector ({ "**", typeToken (typeid (juce::DrawableShape)) }).select (drawable.get()).isEmpty())
        << "an abstract base type never matches";
    EXPECT_EQ (ComponentSelector ({ "**", typeToken (typeid (juce::DrawableText)) }).select (drawable.get()).size(), 1);
    // g1's two children are the rect and the inner group.
    EXPECT_EQ (ComponentSelector ({ "g1", "*" }).select (drawable.get()).size(), 2);
}
} // namespace
