#include "ui_toolkit/layout/BasicArranger.h"

#include "ui_toolkit/layout/Section.h"

namespace tavrel::Layout
{

namespace
{
    // The children with the temporary spacer sections inserted, which this object owns.
    struct Entries
    {
        juce::Array<Section*> list;
        std::vector<bool> spacerAt; // per entry of list
        std::vector<std::unique_ptr<Section>> spacers;

        void add (Section* s, bool isSpacer)
        {
            list.add (s);
            spacerAt.push_back (isSpacer);
        }
    };

    void addSpacer (Entries& entries, const BasicArranger::Settings& settings)
    {
        const auto vertical = settings.orientation == BasicArranger::vertical;
        const auto min = juce::jlimit (0, SizeLimits::maxPixels, settings.childSpacerSize.getStart());
        const auto max = juce::jlimit (min, SizeLimits::maxPixels, settings.childSpacerSize.getEnd());

        auto spacer = std::make_unique<Section> (juce::String());
        spacer->setArranger (nullptr);

        auto& limits = spacer->getLimits();
        limits = SizeLimits::zero();
        limits.set (vertical, true, max, true);
        limits.set (vertical, false, min, true);

        spacer->setSizeFromChildren (vertical);
        spacer->setBounds ({ 0, 0, min, min });

        entries.add (spacer.get(), true);
        entries.spacers.push_back (std::move (spacer));
    }

    // In between: before each child but the first that is not collapsed.
    Entries withSpacers (const juce::Array<Section*>& children, const BasicArranger::Settings& settings)
    {
        Entries entries;
        const auto placement = settings.childSpacerPlacement;
        entries.list.ensureStorageAllocated (2 * children.size() + 2);

        if ((placement & BasicArranger::before) != 0)
            addSpacer (entries, settings);

        for (int i = 0; i < children.size(); ++i)
        {
            auto* child = children.getUnchecked (i);

            if ((placement & BasicArranger::inBetween) != 0 && i >= 1 && child->getEffectiveVisibility() != collapsed)
                addSpacer (entries, settings);

            entries.add (child, false);
        }

        if ((placement & BasicArranger::after) != 0)
            addSpacer (entries, settings);

        return entries;
    }

    // A length along a stack: never beyond the longest stack there is.
    int saturatingSum (int length, int more) noexcept
    {
        return (int) juce::jmin ((juce::int64) SizeLimits::maxPixels, (juce::int64) length + more);
    }
} // namespace

BasicArranger::BasicArranger (int orientation, juce::Range<int> childSpacerSize, int childSpacerPlacement)
    : BasicArranger (Settings { orientation, 0, childSpacerSize, childSpacerPlacement })
{
}

BasicArranger::BasicArranger (const Settings& s) : settings (s)
{
}

void BasicArranger::setChildSpacerSize (int min, int max) noexcept
{
    settings.childSpacerSize = { min, juce::jmax (min, max) };
}

SizeLimits BasicArranger::getSizeLimits (juce::Array<Section*> children)
{
    const auto entries = withSpacers (children, settings);
    auto result = SizeLimits::zero();

    for (auto* entry : entries.list)
        result.combine (isVertical(), entry->getSizeLimits());

    return result;
}

juce::Rectangle<int> BasicArranger::getRequiredBounds (juce::Array<Section*> children)
{
    const auto entries = withSpacers (children, settings);
    const auto vertical = isVertical();

    // The entries' sizes stacked one after the other, as a union of rectangles would place them,
    // each side saturating at the largest size a section takes.
    int along = 0, across = 0;

    for (auto* entry : entries.list)
    {
        if (entry->getEffectiveVisibility() == collapsed)
            continue;

        const auto size = entry->getRequiredBounds();

        if (size.isEmpty()) // adds nothing to a union
            continue;

        along = saturatingSum (along, vertical ? size.getHeight() : size.getWidth());
        across = juce::jmax (across, juce::jmin (SizeLimits::maxPixels, vertical ? size.getWidth() : size.getHeight()));
    }

    return vertical ? juce::Rectangle<int> (across, along) : juce::Rectangle<int> (along, across);
}

void BasicArranger::arrange (juce::Array<Section*> children, juce::Rectangle<int> givenArea)
{
    if (children.isEmpty())
        return;

    const auto area = SizeLimits::clampedArea (givenArea);
    const auto vertical = isVertical();
    const auto entries = withSpacers (children, settings);

    auto relativeArea = area;

    if (settings.relativeToRemainingSpace == 1)
    {
        for (auto* entry : entries.list)
        {
            if (entry->hasRelativeLimits (vertical))
                continue;

            const auto min = entry->getSizeLimits().getMin (vertical);

            if (vertical)
                relativeArea.setHeight (juce::jmax (0, relativeArea.getHeight() - min));
            else
                relativeArea.setWidth (juce::jmax (0, relativeArea.getWidth() - min));
        }
    }

    for (auto* entry : entries.list)
        entry->getLimits().applyRelative (relativeArea);

    const auto combined = getSizeLimits (children);
    const auto targetWidth = juce::jlimit (combined.minWidth, combined.maxWidth, area.getWidth());
    const auto targetHeight = juce::jlimit (combined.minHeight, combined.maxHeight, area.getHeight());

    std::vector<SizeLimits> entryLimits;
    std::vector<juce::Range<int>> stackingRanges;

    for (auto* entry : entries.list)
    {
        entryLimits.push_back (entry->getSizeLimits());
        stackingRanges.push_back ({ entryLimits.back().getMin (vertical), entryLimits.back().getMax (vertical) });
    }

    const auto sizes = distribute (stackingRanges, vertical ? targetHeight : targetWidth);

    // Laying a child out calls out to components and layout callbacks, which may edit the tree,
    // delete this arranger's section (and this arranger) or replace this arranger: from here on
    // nothing of this object is touched, and each child only after asking the guard.
    const Section::ArrangementGuard guard (children);

    // The entries' minima alone can add up to more than any stack holds (the combined limits stop
    // at maxPixels): the entries past that point all start at it.
    int offset = 0;

    for (int i = 0, child = 0; i < entries.list.size() && guard.isCurrent(); ++i)
    {
        const auto start = offset;
        const auto stackSize = sizes[(size_t) i];
        offset = saturatingSum (offset, stackSize);

        // A spacer only takes its space.
        if (entries.spacerAt[(size_t) i] || ! guard.holds (child++))
            continue;

        auto* entry = entries.list.getUnchecked (i);
        const auto& limits = entryLimits[(size_t) i];
        const auto cell = vertical ? juce::Rectangle<int> (area.getX(), area.getY() + start, area.getWidth(), stackSize)
                                   : juce::Rectangle<int> (area.getX() + start, area.getY(), stackSize, area.getHeight());
        const auto width = vertical ? juce::jmin (limits.maxWidth, targetWidth) : stackSize;
        const auto height = vertical ? stackSize : juce::jmin (limits.maxHeight, targetHeight);

        auto position = cell.getPosition();
        const auto justification = entry->getJustification();

        if ((justification & juce::Justification::horizontallyCentred) != 0)
            position.x += (cell.getWidth() - width) / 2;
        else if ((justification & juce::Justification::right) != 0)
            position.x += cell.getWidth() - width;

        if ((justification & juce::Justification::verticallyCentred) != 0)
            position.y += (cell.getHeight() - height) / 2;
        else if ((justification & juce::Justification::bottom) != 0)
            position.y += cell.getHeight() - height;

        entry->setBounds ({ position.x, position.y, width, height });
    }

    // Relative limits are applied afresh from the absolute ones at the next arrangement.
    for (int i = 0; i < children.size(); ++i)
        if (guard.holds (i))
            children.getUnchecked (i)->getLimits().resetToAbsolute();
}

std::vector<int> BasicArranger::distribute (const std::vector<juce::Range<int>>& minAndMax, int target)
{
    const auto n = minAndMax.size();
    std::vector<int> sizes;
    juce::int64 sum = 0, reachable = 0;

    for (const auto& r : minAndMax)
    {
        sizes.push_back (r.getStart());
        sum += r.getStart();
        reachable += r.getEnd();
    }

    const auto goal = juce::jmin ((juce::int64) target, reachable);
    std::vector<bool> growable (n, true);
    auto growableCount = n;

    const auto someOtherIsAtLeast = [&] (size_t index, int size)
    {
        for (size_t j = 0; j < n; ++j)
            if (j != index && sizes[j] >= size)
                return true;

        return false;
    };

    // Starting one past the end makes the first entry visited entry 1, so with three equal
    // children the odd pixel goes to the second.
    auto cursor = n;

    while (sum < goal && growableCount > 0)
    {
        cursor = (cursor + 1) % n;

        if (! growable[cursor])
            continue;

        const auto size = sizes[cursor];
        const auto min = minAndMax[cursor].getStart();

        if (min > 0 && size <= min && growableCount > 1 && ! someOtherIsAtLeast (cursor, size))
            continue;

        if (size < minAndMax[cursor].getEnd())
        {
            ++sizes[cursor];
            ++sum;
        }
        else
        {
            growable[cursor] = false;
            --growableCount;
        }
    }

    return sizes;
}

} // namespace tavrel::Layout
