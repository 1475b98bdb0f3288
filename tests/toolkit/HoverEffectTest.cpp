/*
 * Tests addHoverAndDisableStateEffect and setHoverImageEffect, which attach a fading image effect
 * to a component. The first stores a reference-counted HoverAndDisableStateEffectSetter in the
 * component's properties under HoverEffectKeys::setter. When the component's own enablement
 * changes, that setter installs its HoverImageEffect while the component is disabled and clears
 * the effect slot while it is enabled. The tests read the result as the centre pixel's alpha when
 * the component is rendered through a parent, and as whether getComponentEffect is null.
 */
#include <gtest/gtest.h>

#include "tests/harness/UiTestSupport.h"
#include "ui_toolkit/HoverEffect.h"

namespace
{
using tavrel::test::SolidComponent;
using tavrel::test::snapshot;

// Rendered as its parent renders it, so the component's own alpha takes part.
int centreAlpha (juce::Component& c)
{
    juce::Component parent;
    parent.setSize (c.getWidth(), c.getHeight());
    // The old parent is saved first, because adding c to the temporary parent detaches it from the
    // old one. When c is re-added afterwards it goes to the end of the old parent's child order.
    auto* oldParent = c.getParentComponent();
    parent.addAndMakeVisible (c);
    const auto alpha = snapshot (parent).getPixelAt (c.getWidth() / 2, c.getHeight() / 2).getAlpha();
    parent.removeChildComponent (&c);

    if (oldParent != nullptr)
        oldParent->addAndMakeVisible (c);

    return alpha;
}

// Gives null when no effect was ever added, since a missing property holds no object and casting
// null yields null.
tavrel::HoverAndDisableStateEffectSetter* setterOf (juce::Component& c)
{
    return dynamic_cast<tavrel::HoverAndDisableStateEffectSetter*> (
        c.getProperties()[tavrel::HoverEffectKeys::setter].getObject());
}

// An effect that redraws the image unchanged. It is used to see whether the setter replaces or
// removes an effect it did not install.
class ForeignEffect : public juce::ImageEffectFilter
{
public:
    void applyEffect (juce::Image& image, juce::Graphics& g, float, float) override { g.drawImageAt (image, 0, 0); }
};

// The amount 0.7 at full opacity gives 255 * 0.7 = 178.5, expected as 178 within the tolerance of
// 1. With component alpha 0.5 the expectation is 89, about half of that. Every case that adds an
// effect expects the setter's amount to be 0.7, including the one with a second call using 0.3, so
// a repeat call keeps the first setter.
TEST (HoverEffect, DisabledStateTable)
{
    struct Case
    {
        const char* what;
        bool addEffect;
        float secondAmount;     // < 0: no second call
        bool disableBeforeAdding;
        std::vector<bool> enabledSequence;
        float componentAlpha;
        int expectedAlpha;
        bool expectEffect;
    };

    const Case cases[] = {
        { "no effect attached, disabled",         false, -1.0f, false, { false },       1.0f, 255, false },
        { "disabled with 0.7",                    true,  -1.0f, false, { false },       1.0f, 178, true },
        { "re-enabled removes the effect",        true,  -1.0f, false, { false, true }, 1.0f, 255, false },
        { "second call keeps the first amount",   true,  0.3f,  false, { false },       1.0f, 178, true },
        { "already disabled when attached",       true,  -1.0f, true,  {},              1.0f, 178, true },
        { "enabled and not hovered",              true,  -1.0f, false, { true },        1.0f, 255, false },
        { "component alpha multiplies in",        true,  -1.0f, false, { false },       0.5f, 89,  true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        SolidComponent component;
        component.setSize (10, 10);
        component.setAlpha (c.componentAlpha);

        if (c.disableBeforeAdding)
            component.setEnabled (false);

        if (c.addEffect)
            tavrel::addHoverAndDisableStateEffect (component, 0.7f);

        if (c.secondAmount >= 0.0f)
            tavrel::addHoverAndDisableStateEffect (component, c.secondAmount);

        for (auto enabled : c.enabledSequence)
            component.setEnabled (enabled);

        EXPECT_NEAR (centreAlpha (component), c.expectedAlpha, 1);
        EXPECT_EQ (component.getComponentEffect() != nullptr, c.expectEffect);

        if (c.addEffect)
        {
            ASSERT_NE (setterOf (component), nullptr);
            EXPECT_FLOAT_EQ (setterOf (component)->getAmount(), 0.7f);
        }
    }
}

// A foreign effect is overwritten with a HoverImageEffect when the component becomes disabled. It
// is removed by update() while the component is enabled. While a setter is attached, it decides
// the contents of the effect slot.
TEST (HoverEffect, ReplacesAForeignEffectWhenWantedAndClearsItWhenNot)
{
    ForeignEffect foreign;

    SolidComponent wanted;
    wanted.setSize (10, 10);
    tavrel::addHoverAndDisableStateEffect (wanted, 0.7f);
    wanted.setComponentEffect (&foreign);
    wanted.setEnabled (false);
    EXPECT_NE (dynamic_cast<tavrel::HoverImageEffect*> (wanted.getComponentEffect()), nullptr);

    SolidComponent unwanted;
    unwanted.setSize (10, 10);
    tavrel::addHoverAndDisableStateEffect (unwanted, 0.7f);
    unwanted.setComponentEffect (&foreign);
    setterOf (unwanted)->update();
    EXPECT_EQ (unwanted.getComponentEffect(), nullptr);
}

TEST (HoverEffect, SetHoverImageEffectReusesTheFirstEffectObject)
{
    SolidComponent component;
    component.setSize (10, 10);

    tavrel::setHoverImageEffect (component, 0.5f);
    auto* first = component.getComponentEffect();
    ASSERT_NE (first, nullptr);

    component.setComponentEffect (nullptr);
    tavrel::setHoverImageEffect (component, 0.2f);

    EXPECT_EQ (component.getComponentEffect(), first);
    EXPECT_FLOAT_EQ (dynamic_cast<tavrel::HoverImageEffect*> (first)->getAmount(), 0.5f);
    EXPECT_NEAR (centreAlpha (component), 128, 1);
}

TEST (HoverEffect, ParentDisablementShowsAtTheNextOwnEvent)
{
    juce::Component parent;
    SolidComponent child;
    parent.addAndMakeVisible (child);
    child.setSize (10, 10);
    tavrel::addHoverAndDisableStateEffect (child, 0.7f);

    // Only the component's own enablement notifications are heard.
    parent.setEnabled (false);
    EXPECT_EQ (child.getComponentEffect(), nullptr);

    child.setEnabled (false);
    child.setEnabled (true);
    // Disabling the parent alone leaves no effect. Toggling the child's own flag afterwards
    // triggers an update, and because the child counts as disabled through its parent, the effect
    // appears even though the child's own flag ends up true.
    EXPECT_NE (child.getComponentEffect(), nullptr) << "still disabled through its parent";
}

TEST (HoverEffect, GoesAwayWithTheComponent)
{
    auto component = std::make_unique<SolidComponent>();
    tavrel::addHoverAndDisableStateEffect (*component, 0.7f);
    component->setEnabled (false);

    juce::ReferenceCountedObjectPtr<tavrel::HoverAndDisableStateEffectSetter> setter (setterOf (*component));
    component.reset();

    // The setter outlives the component here only through the test's reference; it must not touch it.
    setter->update();
    // A count of 1 means the component's property released its reference when the component was
    // destroyed.
    EXPECT_EQ (setter->getReferenceCount(), 1);
}
} // namespace
