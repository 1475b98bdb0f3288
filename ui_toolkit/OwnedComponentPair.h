#pragma once

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavrel
{

/** Two components that belong together: the first is always owned, the second is owned only when
    the pair is told so. On destruction the second goes first (deleted when owned, else only
    forgotten), then the first. Message thread only.
*/
class OwnedComponentPair
{
public:
    /** A second component that is the first one again is never owned twice. */
    OwnedComponentPair (std::unique_ptr<juce::Component> first, juce::Component* second, bool ownsSecond);
    ~OwnedComponentPair();

    juce::Component* getFirst() const noexcept  { return first.get(); }
    juce::Component* getSecond() const noexcept { return second.get(); }
    bool ownsSecond() const noexcept            { return second.willDeleteObject(); }

private:
    std::unique_ptr<juce::Component> first;
    juce::OptionalScopedPointer<juce::Component> second;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OwnedComponentPair)
};

} // namespace tavrel
