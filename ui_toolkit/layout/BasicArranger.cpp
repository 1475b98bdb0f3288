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

    // Each entry's relative limits in pixels of that area, worked out on a copy: a layout begun
    // meanwhile, or another parent that a child moves to, starts from the stored limits.
    auto combined = SizeLimits::zero();
    std::vector<SizeLimits> entryLimits;
    std::vector<juce::Range<int>> stackingRanges;

    for (auto* entry : entries.list)
    {
        entryLimits.push_back (entry->getSizeLimits (relativeArea));
        combined.combine (vertical, entryLimits.back());
        stackingRanges.push_back ({ entryLimits.back().getMin (vertical), entryLimits.back().getMax (vertical) });
    }

    const auto targetWidth = juce::jlimit (combined.minWidth, combined.maxWidth, area.getWidth());
    const auto targetHeight = juce::jlimit (combined.minHeight, combined.maxHeight, area.getHeight());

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
}

namespace
{
    constexpr auto noEntry = std::numeric_limits<size_t>::max();

    struct Passes
    {
        juce::int64 count = 0, pixelsUsed = 0;
    };

    /*  How many whole passes the pixels pay for, when a pass costs one pixel per entry whose room
        (the pixels it can still take, each above 0) is not used up. Usually no entry fills up on
        the way, which needs no sorting; otherwise the rooms are passed in ascending order. */
    Passes countWholePasses (std::vector<juce::int64>& rooms, juce::int64 pixels)
    {
        if (rooms.empty())
            return {};

        const auto everyPass = pixels / (juce::int64) rooms.size();

        if (everyPass < *std::min_element (rooms.begin(), rooms.end()))
            return { everyPass, everyPass * (juce::int64) rooms.size() };

        std::sort (rooms.begin(), rooms.end());
        Passes passes;

        for (size_t k = 0; k < rooms.size(); ++k)
        {
            const auto growing = (juce::int64) (rooms.size() - k);
            const auto affordable = (pixels - passes.pixelsUsed) / growing;

            if (rooms[k] - passes.count > affordable)
                return { passes.count + affordable, passes.pixelsUsed + affordable * growing };

            passes.pixelsUsed += (rooms[k] - passes.count) * growing;
            passes.count = rooms[k];
        }

        return passes;
    }

    /*  Adds pixels to the sizes as passes of one pixel each would: a pass visits the entries from
        first round to the one before it, and each entry below its maximum takes one pixel; skipped
        takes none. The whole passes are counted at once; only the last, partial one goes entry by
        entry. The caller gives no more pixels than the entries have room for. */
    void addInPasses (std::vector<int>& sizes, const std::vector<juce::Range<int>>& minAndMax,
                      size_t first, size_t skipped, juce::int64 pixels)
    {
        const auto n = sizes.size();
        std::vector<juce::int64> rooms;
        rooms.reserve (n);

        for (size_t i = 0; i < n; ++i)
            if (i != skipped && sizes[i] < minAndMax[i].getEnd())
                rooms.push_back ((juce::int64) minAndMax[i].getEnd() - sizes[i]);

        const auto [passes, used] = countWholePasses (rooms, pixels);

        for (size_t i = 0; i < n; ++i)
            if (i != skipped)
                sizes[i] = (int) juce::jmin ((juce::int64) minAndMax[i].getEnd(), sizes[i] + passes);

        auto remaining = pixels - used;

        for (size_t step = 0; step < n && remaining > 0; ++step)
        {
            const auto i = (first + step) % n;

            if (i != skipped && sizes[i] < minAndMax[i].getEnd())
            {
                ++sizes[i];
                --remaining;
            }
        }
    }

    // The one entry that can wait: the only one with the largest minimum, when that is positive.
    size_t findWaitingEntry (const std::vector<juce::Range<int>>& minAndMax)
    {
        auto largest = noEntry;
        auto tied = false;

        for (size_t i = 0; i < minAndMax.size(); ++i)
        {
            if (largest == noEntry || minAndMax[i].getStart() > minAndMax[largest].getStart())
            {
                largest = i;
                tied = false;
            }
            else if (minAndMax[i].getStart() == minAndMax[largest].getStart())
            {
                tied = true;
            }
        }

        return minAndMax.size() > 1 && ! tied && minAndMax[largest].getStart() > 0 ? largest : noEntry;
    }
} // namespace

/*  One pixel at a time, the cursor starting one past the end (so the first entry visited is
    entry 1, and with three equal entries the odd pixel goes to the second), each entry below its
    maximum takes a pixel at its turn, until the target is met. An entry whose positive minimum is
    larger than every other entry's size waits, as long as another entry is still growable, until
    some other entry reaches that size: only the one entry with the largest minimum can ever wait,
    since every other one starts beside an entry at least as large.

    This computes the same sizes in whole passes. Without a waiting entry it is one run of passes
    from entry 1. With one, the others run their passes around it up to its turn in the pass where
    it may start: when another entry has reached its minimum, or every other entry has been visited
    at its maximum (and so is no longer growable). If the target is met before that, the waiting
    entry keeps its minimum. Otherwise it takes its pixel at that turn, and passes from the entry
    after it share out the rest. */
std::vector<int> BasicArranger::distribute (const std::vector<juce::Range<int>>& minAndMax, int target)
{
    const auto n = minAndMax.size();
    std::vector<int> sizes;
    sizes.reserve (n);
    juce::int64 sum = 0, reachable = 0;

    for (const auto& r : minAndMax)
    {
        sizes.push_back (r.getStart());
        sum += r.getStart();
        reachable += r.getEnd();
    }

    const auto goal = juce::jmin ((juce::int64) target, reachable);

    if (sum >= goal)
        return sizes;

    const auto first = n > 1 ? (size_t) 1 : (size_t) 0;
    const auto waiting = findWaitingEntry (minAndMax);

    if (waiting == noEntry)
    {
        addInPasses (sizes, minAndMax, first, noEntry, goal - sum);
        return sizes;
    }

    // The pass in which the waiting entry may start. By its turn in pass p, an entry visited
    // before it in a pass has had p turns, one visited after it p - 1.
    const juce::int64 waitingMin = minAndMax[waiting].getStart();
    const auto positionInPass = [&] (size_t i) { return (i + n - first) % n; };
    const auto missedTurn = [&] (size_t i) { return positionInPass (i) > positionInPass (waiting) ? (juce::int64) 1 : 0; };
    auto startPass = std::numeric_limits<juce::int64>::max();
    juce::int64 allOthersDone = 0;

    for (size_t i = 0; i < n; ++i)
    {
        if (i == waiting)
            continue;

        const juce::int64 min = minAndMax[i].getStart(), max = minAndMax[i].getEnd();

        if (max >= waitingMin)
            startPass = juce::jmin (startPass, waitingMin - min + missedTurn (i));

        allOthersDone = juce::jmax (allOthersDone, max - min + 1 + missedTurn (i));
    }

    startPass = juce::jmin (startPass, allOthersDone);

    // The sizes at the waiting entry's turn in that pass.
    auto atTurn = sizes;
    auto sumAtTurn = waitingMin;

    for (size_t i = 0; i < n; ++i)
    {
        if (i == waiting)
            continue;

        const auto turns = startPass - missedTurn (i);
        atTurn[i] = (int) juce::jmin ((juce::int64) minAndMax[i].getEnd(), atTurn[i] + turns);
        sumAtTurn += atTurn[i];
    }

    if (sumAtTurn >= goal)
    {
        addInPasses (sizes, minAndMax, first, waiting, goal - sum);
        return sizes;
    }

    sizes = std::move (atTurn);
    sum = sumAtTurn;

    if (sizes[waiting] < minAndMax[waiting].getEnd())
    {
        ++sizes[waiting];
        ++sum;
    }

    addInPasses (sizes, minAndMax, (waiting + 1) % n, noEntry, goal - sum);
    return sizes;
}

} // namespace tavrel::Layout
