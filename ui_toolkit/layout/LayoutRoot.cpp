#include "ui_toolkit/layout/LayoutRoot.h"

#include "ui_toolkit/ColoredBox.h"

namespace tavrel::Layout
{

LayoutRoot::LayoutRoot()
{
    root.setComponent (&layoutComponent, false);
    root.addSection ("contentRoot");
}

LayoutRoot::~LayoutRoot()
{
    setTarget (nullptr);
}

void LayoutRoot::setTarget (juce::Component* c)
{
    // Moving the layout component calls out to the tree's components, which may delete this
    // object or either target, or set another target (which then stays).
    const juce::WeakReference<juce::Component> self (&layoutComponent), wanted (c);

    if (auto* old = target.get())
    {
        old->removeComponentListener (this);
        target = nullptr;
        old->removeChildComponent (old->getIndexOfChildComponent (&layoutComponent));

        if (self == nullptr || target != nullptr)
            return;
    }

    if (wanted == nullptr)
        return;

    target = c;
    c->addComponentListener (this);

    // Each step below calls out (its listeners are told of visibility, parent and name).
    const auto stillWanted = [&] { return self != nullptr && target == c; };
    layoutComponent.setVisible (true);

    // Without a parent, JUCE calls out only once the layout component is in.
    if (! stillWanted() || layoutComponent.getParentComponent() != nullptr)
        return;

    c->addChildComponent (layoutComponent, -1);

    if (! stillWanted())
        return;

    layoutComponent.setName (c->getName() + "::LayoutComponent");

    // Without this, a target that is already laid out would show nothing until its next resize.
    if (stillWanted())
        layoutComponent.setBounds (c->getLocalBounds());
}

void LayoutRoot::componentMovedOrResized (juce::Component& c, bool, bool wasResized)
{
    if (wasResized && &c == target.get())
        layoutComponent.setBounds (0, 0, c.getWidth(), c.getHeight());
}

Section* LayoutRoot::getContentRoot()
{
    return root.findSection ("contentRoot");
}

void LayoutRoot::resetContent()
{
    auto* content = getContentRoot();

    if (content == nullptr)
        return;

    content->clearChildren();
    content->setSizeFromChildren (false);
    content->addSection ("Content");
    replaceContentBackground (new ColoredBox (juce::Colour (0xb2000000)));
}

void LayoutRoot::setContentBackground (juce::Colour c)
{
    replaceContentBackground (c.getAlpha() != 0 ? new ColoredBox (c) : nullptr);
}

void LayoutRoot::replaceContentBackground (juce::Component* background)
{
    std::unique_ptr<juce::Component> owned (background);
    auto* content = getContentRoot();

    if (content == nullptr)
        return;

    // Only a background the section owned is deleted; one a caller attached stays theirs. Taking
    // it out calls out, which may delete the content root.
    const auto ownedOld = content->ownsAttachedComponent();
    const Section::Watch watch (content);
    auto* old = content->detachComponent();
    const std::unique_ptr<juce::Component> oldOwned (ownedOld ? old : nullptr);

    if (auto* stillThere = watch.get())
        stillThere->setComponent (owned.release(), true);
}

void LayoutRoot::release (bool reset)
{
    if (reset)
        resetContent();

    setTarget (nullptr);
}

} // namespace tavrel::Layout
