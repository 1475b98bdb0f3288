#include "ui_toolkit/layout/LayoutRoot.h"

#include "ui_toolkit/ColoredBox.h"

namespace tavrel::Layout
{

namespace
{
    // The content root across call-outs, which may delete it or the whole layout root (and with
    // it the root section), or move it out of the tree: null then.
    class ContentRootWatch
    {
    public:
        ContentRootWatch (Section& treeRoot, Section& contentRoot) noexcept
            : root (&treeRoot), content (&contentRoot)
        {
        }

        Section* get() const noexcept
        {
            auto* s = content.get();
            return s != nullptr && root.get() != nullptr && s->getParentSection() == root.get() ? s : nullptr;
        }

    private:
        const Section::Watch root, content;
    };
} // namespace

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

    // Not into itself or a component inside it, where JUCE would make a cycle of parents: a
    // component of the tree, say, given as the target or attached to a section meanwhile.
    if (c == &layoutComponent || layoutComponent.isParentOf (c))
    {
        c->removeComponentListener (this);
        target = nullptr;
        return;
    }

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
    auto* found = getContentRoot();

    if (found == nullptr)
        return;

    // Clearing deletes the components that the children own, and adding lays the content root
    // out: both call out.
    const ContentRootWatch content (root, *found);
    found->clearChildren();

    if (auto* s = content.get())
    {
        s->setSizeFromChildren (false);
        s->addSection ("Content");
    }

    if (auto* s = content.get())
        replaceContentBackground (*s, std::make_unique<ColoredBox> (juce::Colour (0xb2000000)));
}

void LayoutRoot::setContentBackground (juce::Colour c)
{
    if (auto* content = getContentRoot())
        replaceContentBackground (*content, c.getAlpha() != 0 ? std::make_unique<ColoredBox> (c) : nullptr);
}

void LayoutRoot::replaceContentBackground (Section& contentRoot, std::unique_ptr<juce::Component> background)
{
    // Only a background the section owned is deleted; one a caller attached stays theirs, and so
    // does one that the callbacks of taking it out attached to a section. Taking it out calls out.
    const ContentRootWatch content (root, contentRoot);
    const auto ownedOld = contentRoot.ownsAttachedComponent();
    auto* old = contentRoot.detachComponent();
    const std::unique_ptr<juce::Component> oldOwned (ownedOld && old != nullptr && Section::getHolder (*old) == nullptr ? old : nullptr);

    if (auto* s = content.get())
        s->setComponent (background.release(), true);
}

void LayoutRoot::release (bool reset)
{
    // Resetting calls out, which may delete this object.
    const juce::WeakReference<juce::Component> self (&layoutComponent);

    if (reset)
        resetContent();

    if (self != nullptr)
        setTarget (nullptr);
}

} // namespace tavrel::Layout
