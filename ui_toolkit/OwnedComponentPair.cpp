/*
 * Builds the pair and fixes its teardown order.
 */
#include "ui_toolkit/OwnedComponentPair.h"

namespace tavrel
{

// first is declared before second, so it already holds firstToUse when second's initialiser
// compares against first.get().
OwnedComponentPair::OwnedComponentPair (std::unique_ptr<juce::Component> firstToUse,
                                        juce::Component* secondToUse,
                                        bool takeOwnershipOfSecond)
    : first (std::move (firstToUse)),
      second (secondToUse, takeOwnershipOfSecond && secondToUse != first.get())
{
}

OwnedComponentPair::~OwnedComponentPair()
{
    second.reset();
    first.reset();
}

} // namespace tavrel
