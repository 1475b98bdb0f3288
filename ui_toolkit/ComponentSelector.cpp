/*
 * Finds components below a start component by matching a path of tokens against the child tree,
 * one level per token. select() hands the path to walk(), which at each level keeps the children
 * that matches() accepts and recurses with the remaining tokens, so a component is reported once
 * the path runs out. matches() compares a token with describe() of the child, using the kind that
 * getTokenKind() reads from the token's first character after any "!". A token and a descriptor
 * therefore agree only when both are built the same way as by the token functions below.
 */
#include "ui_toolkit/ComponentSelector.h"

namespace tavrel
{

namespace
{
    constexpr auto anyChild = "*";
    constexpr auto anyDepth = "**";

    // Skips every leading '!', so "!!{a}" gives "{a}" and a second mark does not undo the
    // negation.
    juce::String stripNegation (const juce::String& token)
    {
        auto start = token.getCharPointer();

        while (*start == '!')
            ++start;

        return juce::String (start);
    }

    bool matches (const juce::String& token, juce::Component& child)
    {
        if (token.isEmpty())
            return false;

        if (token == anyChild || token == anyDepth)
            return true;

        if (isNegatedToken (token))
        {
            const auto remainder = stripNegation (token);
            return describe (child, getTokenKind (remainder)) != remainder;
        }

        return describe (child, getTokenKind (token)) == token;
    }

    juce::StringArray withoutFirst (const juce::StringArray& path, int count)
    {
        juce::StringArray rest;

        for (int i = count; i < path.size(); ++i)
            rest.add (path[i]);

        return rest;
    }

    // Order for a lone "**": under A with children B and C, where B has child D, the result is B,
    // C, D, since each child list is added before its subtrees are walked.
    void walk (juce::Component& from, const juce::StringArray& path, juce::Array<juce::Component*>& result)
    {
        if (path.isEmpty())
        {
            result.add (&from);
            return;
        }

        const auto& first = path[0];
        const auto children = from.getChildren();

        if (first != anyDepth)
        {
            const auto rest = withoutFirst (path, 1);

            for (auto* child : children)
                if (matches (first, *child))
                    walk (*child, rest, result);

            return;
        }

        if (path.size() == 1)
        {
            for (auto* child : children)
                result.add (child);

            for (auto* child : children)
                walk (*child, path, result);

            return;
        }

        const auto& target = path[1];
        const auto rest = withoutFirst (path, 2);
        juce::Array<juce::Component*> others;

        // A child that matches the token after "**" continues with the tokens after that and is
        // not searched again for the same token. Only children that did not match carry "**"
        // deeper.
        for (auto* child : children)
        {
            if (matches (target, *child))
                walk (*child, rest, result);
            else
                others.add (child);
        }

        for (auto* child : others)
            walk (*child, path, result);
    }
} // namespace

juce::String typeToken (const std::type_info& type)
{
    return "[" + juce::String (type.name()) + "]";
}

juce::String typeTokenOf (const juce::Component& component)
{
    return typeToken (typeid (component));
}

juce::String nameToken (const juce::Component& component)
{
    return "{" + component.getName() + "}";
}

juce::String idToken (const juce::Component& component)
{
    return component.getComponentID();
}

juce::String idToken (const juce::String& componentId)
{
    return componentId;
}

// With automatic, a component that has an ID is described by it even if it also has a name.
juce::String describe (const juce::Component& component, SelectorKind kind)
{
    switch (kind)
    {
        case SelectorKind::type: return typeTokenOf (component);
        case SelectorKind::name: return nameToken (component);
        case SelectorKind::id:   return idToken (component);
        case SelectorKind::automatic: break;
    }

    if (component.getComponentID().isNotEmpty())
        return idToken (component);

    if (component.getName().isNotEmpty())
        return nameToken (component);

    return typeTokenOf (component);
}

SelectorKind getTokenKind (const juce::String& token)
{
    const auto remainder = stripNegation (token);

    if (remainder.startsWithChar ('['))
        return SelectorKind::type;

    if (remainder.startsWithChar ('{'))
        return SelectorKind::name;

    return SelectorKind::id;
}

bool isNegatedToken (const juce::String& token)
{
    return token.startsWithChar ('!');
}

ComponentSelector::ComponentSelector (const juce::StringArray& pathToUse)
    : path (pathToUse)
{
}

juce::Array<juce::Component*> ComponentSelector::select (juce::Component* start) const
{
    juce::Array<juce::Component*> result;

    if (start != nullptr)
        walk (*start, path, result);

    return result;
}

} // namespace tavrel
