#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace tavrel
{

/** A module of a plug-in's internal state: a juce::ValueTree whose type names the module, and
    child modules whose state is stored below it. Modules form a tree whose root, an
    InternalStateMasterModul, saves the whole state.

    The state of a module and its children is merged into one tree: the module's own tree, and below
    it, per child, a child tree named by the child's type. A module's own tree holds only its own
    data; the children's data live in the children. Children of one module therefore need distinct
    types.

    Modules do not own one another: a module that goes leaves its parent, and its children lose
    their parent. Message thread only.
*/
class InternalStateModul
{
public:
    /** withState false makes a module that only groups its children: its own tree stays empty. */
    explicit InternalStateModul (const juce::Identifier& type, bool withState = true);
    virtual ~InternalStateModul();

    /** Tells the parent that the state changed, naming this module's type when the name is empty;
        the master saves. */
    virtual void stateChanged (const juce::String& name);

    /** Makes this module the child's parent (taking it from its previous one) and appends it.
        Returns false, changing nothing, for this module itself, one of its ancestors, a child
        already present, or a child whose type another child has. */
    virtual bool addChild (InternalStateModul& child);

    virtual bool isMaster() const { return false; }

    const juce::Identifier& getType() const noexcept { return type; }
    bool hasState() const noexcept                   { return stateful; }

    /** The module's own state, to read and change; its type is the module's. */
    juce::ValueTree& getState() noexcept { return state; }

    InternalStateModul* getParent() const noexcept     { return parent; }
    int getNumChildren() const noexcept                { return children.size(); }
    InternalStateModul* getChild (int index) const noexcept { return children[index]; }

    /** Replaces the target's properties and children with this module's own state (or clears
        them for a module without state), then merges each child into a child tree of the target
        named by the child's type. */
    void mergeStateInto (juce::ValueTree& target) const;

    /** The reverse of mergeStateInto: takes this module's own state from the source, except the
        child trees that belong to child modules, and hands those to the children. A child whose
        tree is missing keeps its state. */
    void restoreStateFrom (const juce::ValueTree& source);

private:
    bool hasChildOfType (const juce::Identifier& childType) const;
    void detachChild (InternalStateModul& child);

    const juce::Identifier type;
    juce::ValueTree state;
    const bool stateful;
    InternalStateModul* parent = nullptr;
    juce::Array<InternalStateModul*> children;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InternalStateModul)
};

/** The root of a state tree: saves the merged state of all its modules into the user settings of
    an ApplicationProperties, as Base64 text of the tree's binary form under the key of its type,
    whenever a module reports a change and, as a backstop, on a timer. loadState brings it back.

    The properties are not owned and must outlive the master. Message thread only.
*/
class InternalStateMasterModul : public InternalStateModul,
                                 private juce::Timer
{
public:
    /** Saves every saveIntervalMilliseconds as well; 0 or less saves only on changes. */
    InternalStateMasterModul (const juce::Identifier& type, juce::ApplicationProperties& properties,
                              int saveIntervalMilliseconds = 5000);
    ~InternalStateMasterModul() override;

    /** Saves at once. */
    void stateChanged (const juce::String& name) override;

    bool isMaster() const override { return true; }

    /** Writes the merged state into the user settings; false when the properties have no user
        settings (no storage parameters set). When the settings file is written is up to the
        properties. */
    bool saveState();

    /** Restores all modules from the user settings; false, changing nothing, when there is no saved
        state, or it does not decode to a tree of this master's type. Attach the modules first. */
    bool loadState();

    /** Saves, unless the message loop has begun to quit. */
    void timerCallback() override;

private:
    juce::ApplicationProperties* const properties;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InternalStateMasterModul)
};

} // namespace tavrel
