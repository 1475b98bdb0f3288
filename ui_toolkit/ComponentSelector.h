#pragma once

#include <typeinfo>

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavrel
{

/** The three ways a selector token can describe a component, plus the automatic pick used when a
    component is described without a token kind in mind.

    - type: "[" + the run-time type name of the component's dynamic type + "]"
    - name: "{" + the component's name + "}"
    - id:   the component ID, bare
    - automatic: the ID if there is one, else the name descriptor if the name is not empty, else the
      type descriptor.
*/
enum class SelectorKind
{
    type = 0,
    name = 1,
    id = 2,
    automatic = 3
};

/** The type token of a type. Its exact text is the platform's type_info name, so build type tokens
    only with these functions, never by hand. */
juce::String typeToken (const std::type_info& type);

/** The type token of an object's dynamic type. */
juce::String typeTokenOf (const juce::Component& component);

/** "{" + the component's name + "}". */
juce::String nameToken (const juce::Component& component);

/** The component's ID. */
juce::String idToken (const juce::Component& component);

/** An ID token is the ID text itself. */
juce::String idToken (const juce::String& componentId);

/** The descriptor of a component for a token kind (see SelectorKind). */
juce::String describe (const juce::Component& component, SelectorKind kind);

/** The kind a token selects by: leading "!" are skipped, then "[" means type, "{" name, anything
    else (an empty remainder too) the component ID. Never returns automatic. */
SelectorKind getTokenKind (const juce::String& token);

/** True if the token starts with "!". */
bool isNegatedToken (const juce::String& token);

/** Finds components in a component tree by a path of tokens, one tree level per token, much as a
    style sheet selects elements.

    Tokens: "*" matches any one child; "**" spans any number of levels; a leading "!" negates a
    token; otherwise a token matches a child whose descriptor of the token's kind equals it exactly.
    "**" followed by a token finds every match at any depth, but does not look for further matches
    below a component that already matched.

    Message thread only: the tree's child lists must not change during a walk. Meant for small trees
    (parsed icons, panels) on events such as a look-and-feel change, not per frame.
*/
class ComponentSelector
{
public:
    explicit ComponentSelector (const juce::StringArray& path);

    /** The components the path reaches below start, in tree order (each level's back-most child
        first). An empty path gives start itself; any other path never includes start. A null start
        gives nothing. The returned pointers are not owned. */
    juce::Array<juce::Component*> select (juce::Component* start) const;

private:
    juce::StringArray path;
};

} // namespace tavrel
