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
    if (auto* old = target.get())
    {
        old->removeChildComponent (old->getIndexOfChildComponent (&layoutComponent));
        old->removeComponentListener (this);
    }

    target = c;

    if (c == nullptr)
        return;

    layoutComponent.setVisible (true);
    c->addChildComponent (layoutComponent, -1);
    c->addComponentListener (this);
    layoutComponent.setName (c->getName() + "::LayoutComponent");

    // Without this, a target that is already laid out would show nothing until its next resize.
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

    // Only a background the section owned is deleted; one a caller attached stays theirs.
    const auto ownedOld = content->ownsAttachedComponent();
    auto* old = content->detachComponent();
    content->setComponent (owned.release(), true);

    if (ownedOld)
        delete old;
}

void LayoutRoot::release (bool reset)
{
    if (reset)
        resetContent();

    setTarget (nullptr);
}

} // namespace tavrel::Layout
