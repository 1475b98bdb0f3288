#pragma once

#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui_toolkit/layout/LayoutRoot.h"

namespace tavrel
{

/** Shows one of several components, chosen by a key or by position, in the section "Content" of a
    layout root laid over the box itself (over the content root's translucent background).

    The components are not owned: their owner keeps them and may delete them at any time (a deleted
    one simply shows nothing). The keys are compared by address only. Message thread only.
*/
class ContentBox : public juce::Component
{
public:
    ContentBox();
    ~ContentBox() override;

    /** Appends an entry; nothing is shown until showContent chooses it. */
    void addContent (const void* key, juce::Component* component);
    int getNumContents() const noexcept { return (int) entries.size(); }

    /** Shows the component of the entry with this key; with several such entries the last one in
        the list. A key that no entry has changes nothing. */
    void showContent (const void* key);

    /** Shows the component of the entry at index; an index outside the list changes nothing. */
    void showContent (int index);

    /** The index of the shown entry, -1 before any was shown. */
    int getShownIndex() const noexcept { return shownIndex; }

    /** The component attached to "Content" (null when none, or when it has been deleted). */
    juce::Component* getShownComponent();

    Layout::LayoutRoot& getLayoutRoot() noexcept { return layoutRoot; }

private:
    struct Entry
    {
        const void* key;
        juce::Component::SafePointer<juce::Component> component;
    };

    Layout::Section* getContentSection();

    std::vector<Entry> entries;
    int shownIndex = -1;
    // Last, so that it goes first: it takes the shown component out of the tree without deleting it.
    Layout::LayoutRoot layoutRoot;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ContentBox)
};

} // namespace tavrel
