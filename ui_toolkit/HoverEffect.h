#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavrel
{

/** The property keys under which the hover effect objects live in a component's property set.
    Do not replace or remove these entries yourself: the component's effect pointer refers to the
    stored effect without owning it. */
namespace HoverEffectKeys
{
    constexpr auto setter = "_paVona_HoverAndDisableStateEffectSetter";
    constexpr auto effect = "_paVona_HoverImageEffect";
}

/** Makes a component semi-transparent while the mouse is over it (or any of its children) or while
    it is disabled: its rendered opacity is multiplied by amount (0 to 1).

    The watching object lives in the component's properties and goes away with the component. A
    component gets at most one: a later call, whatever its amount, changes nothing. The state is
    taken at once, so a component that is already disabled turns semi-transparent straight away.
    Message thread only.
*/
void addHoverAndDisableStateEffect (juce::Component& component, float amount);

/** Sets the component's effect to its HoverImageEffect, creating that (with this amount) on first
    need; an existing effect object keeps its first amount. Message thread only. */
void setHoverImageEffect (juce::Component& component, float amount);

/** Multiplies the alpha of the rendered component by a fixed amount. Owned by the component's
    property HoverEffectKeys::effect. */
class HoverImageEffect : public juce::ImageEffectFilter,
                         public juce::ReferenceCountedObject
{
public:
    explicit HoverImageEffect (float opacityFactor);

    void applyEffect (juce::Image& image, juce::Graphics& g, float scaleFactor, float alpha) override;
    ~HoverImageEffect() override;

    float getAmount() const noexcept { return amount; }

private:
    float amount;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HoverImageEffect)
};

/** Watches one component's mouse and enablement and switches its HoverImageEffect on and off.
    Owned by the component's property HoverEffectKeys::setter; it holds the component only through
    a safe pointer. Message thread only.

    Enablement is re-examined on the component's own enablement changes and on mouse entry and
    exit; a change of a parent's enablement shows at the next of these events.
*/
class HoverAndDisableStateEffectSetter : public juce::MouseListener,
                                         public juce::ComponentListener,
                                         public juce::ReferenceCountedObject
{
public:
    HoverAndDisableStateEffectSetter (juce::Component& component, float amount);
    ~HoverAndDisableStateEffectSetter() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void componentEnablementChanged (juce::Component&) override;

    float getAmount() const noexcept { return amount; }

    /** Switches the effect on when it is wanted (disabled, or mouse over the component or a child),
        and clears any effect otherwise. */
    void update();

private:
    juce::Component::SafePointer<juce::Component> component;
    const bool hoverEffectEnabled = true;
    const bool disabledEffectEnabled = true;
    const float amount;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HoverAndDisableStateEffectSetter)
};

} // namespace tavrel
