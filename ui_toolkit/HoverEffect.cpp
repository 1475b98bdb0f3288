/*
 * Keeps a reference-counted watcher in a component's properties that switches the component's
 * image effect between null and a shared HoverImageEffect on mouse entry, mouse exit and
 * enablement changes. The effect object also lives in the properties, so the component's
 * non-owning effect pointer stays valid for as long as the component. The effect multiplies the
 * rendered image's alpha by a fixed amount.
 */
#include "ui_toolkit/HoverEffect.h"

namespace tavrel
{

void addHoverAndDisableStateEffect (juce::Component& component, float amount)
{
    auto& properties = component.getProperties();

    // This check turns a second call into a no-op, so a component never has two watchers
    // registered as its mouse and component listeners.
    if (dynamic_cast<HoverAndDisableStateEffectSetter*> (properties[HoverEffectKeys::setter].getObject()) != nullptr)
        return;

    auto* setter = new HoverAndDisableStateEffectSetter (component, amount);
    properties.set (HoverEffectKeys::setter, juce::var (setter));

    // Without this a component that was disabled before the call would stay opaque until its next
    // mouse or enablement event.
    setter->update();
}

void setHoverImageEffect (juce::Component& component, float amount)
{
    auto& properties = component.getProperties();
    auto* effect = dynamic_cast<HoverImageEffect*> (properties[HoverEffectKeys::effect].getObject());

    if (effect == nullptr)
    {
        properties.set (HoverEffectKeys::effect, juce::var (new HoverImageEffect (amount)));
        // Reads the pointer back from the property that now holds the only reference, so it points
        // at the object that the property keeps alive.
        effect = dynamic_cast<HoverImageEffect*> (properties[HoverEffectKeys::effect].getObject());
    }

    if (component.getComponentEffect() != effect)
        component.setComponentEffect (effect);
}

//==============================================================================
HoverImageEffect::HoverImageEffect (float opacityFactor)
    : amount (opacityFactor)
{
}

HoverImageEffect::~HoverImageEffect() = default;

void HoverImageEffect::applyEffect (juce::Image& image, juce::Graphics& g, float, float alpha)
{
    // alpha is the opacity JUCE passes in for the component. For example, amount 0.7 with alpha 1
    // draws the image at 70 % opacity.
    image.multiplyAllAlphas (alpha * amount);
    g.drawImageAt (image, 0, 0);
}

//==============================================================================
HoverAndDisableStateEffectSetter::HoverAndDisableStateEffectSetter (juce::Component& componentToWatch, float opacityFactor)
    : component (&componentToWatch),
      amount (opacityFactor)
{
    // true also delivers events from nested children, so hovering a child counts as hovering the
    // component.
    componentToWatch.addMouseListener (this, true);
    componentToWatch.addComponentListener (this);
}

HoverAndDisableStateEffectSetter::~HoverAndDisableStateEffectSetter()
{
    // While the component is being destroyed the safe pointer is already null and its listener
    // lists are going away with it.
    if (auto* c = component.getComponent())
    {
        c->removeMouseListener (this);
        c->removeComponentListener (this);
    }
}

void HoverAndDisableStateEffectSetter::mouseEnter (const juce::MouseEvent&)          { update(); }
void HoverAndDisableStateEffectSetter::mouseExit (const juce::MouseEvent&)           { update(); }
void HoverAndDisableStateEffectSetter::componentEnablementChanged (juce::Component&) { update(); }

void HoverAndDisableStateEffectSetter::update()
{
    auto* c = component.getComponent();

    if (c == nullptr)
        return;

    // Both reasons apply the same effect once. A disabled component under the mouse is drawn at
    // amount, not at amount squared.
    const auto wanted = (disabledEffectEnabled && ! c->isEnabled())
                     || (hoverEffectEnabled && c->isMouseOver (true));

    if (wanted)
        setHoverImageEffect (*c, amount);
    else if (c->getComponentEffect() != nullptr)
        c->setComponentEffect (nullptr);
}

} // namespace tavrel
