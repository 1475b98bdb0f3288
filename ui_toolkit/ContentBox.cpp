#include "ui_toolkit/ContentBox.h"

namespace tavrel
{

ContentBox::ContentBox()
{
    layoutRoot.setTarget (this);
    layoutRoot.resetContent();
}

ContentBox::~ContentBox() = default;

void ContentBox::addContent (const void* key, juce::Component* component)
{
    entries.push_back ({ key, component });
}

void ContentBox::showContent (const void* key)
{
    // Every matching entry would be shown in turn, leaving the last: show only that one, so the
    // others are not pulled out of wherever they are now.
    for (auto i = (int) entries.size(); --i >= 0;)
    {
        if (entries[(size_t) i].key == key)
        {
            showContent (i);
            return;
        }
    }
}

void ContentBox::showContent (int index)
{
    if (! juce::isPositiveAndBelow (index, (int) entries.size()))
        return;

    if (auto* section = getContentSection())
    {
        shownIndex = index;
        section->setComponent (entries[(size_t) index].component.getComponent(), false);
    }
}

juce::Component* ContentBox::getShownComponent()
{
    auto* section = getContentSection();
    return section != nullptr ? section->getComponent() : nullptr;
}

Layout::Section* ContentBox::getContentSection()
{
    auto* contentRoot = layoutRoot.getContentRoot();
    return contentRoot != nullptr ? contentRoot->findSection ("Content") : nullptr;
}

} // namespace tavrel
