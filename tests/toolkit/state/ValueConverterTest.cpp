/*
 * Tests StringListConverter, which turns an index into the list's text at that index and a text
 * back into the index of its first exact match. On failure both directions return false and leave
 * the output argument untouched, as the sentinels "unchanged" and −7 show.
 */
#include <limits>

#include <gtest/gtest.h>

#include "ui_toolkit/state/ValueConverter.h"

namespace
{
TEST (StringListConverter, ConvertsOnlyIndexesInsideTheList)
{
    const tavrel::StringListConverter converter ({ "a", "b", "b" });

    struct Case
    {
        int index;
        bool converts;
        const char* text;
    };

    // Only indexes 0 to 2 convert; the int extremes must fail like any other index out of range.
    const Case cases[] = {
        { 0, true, "a" },
        { 2, true, "b" },
        { 3, false, "" },
        { 4, false, "" },
        { -1, false, "" },
        { std::numeric_limits<int>::max(), false, "" },
        { std::numeric_limits<int>::min(), false, "" },
    };

    for (const auto& c : cases)
    {
        std::string text = "unchanged";
        EXPECT_EQ (converter.convert (c.index, text), c.converts) << c.index;
        EXPECT_EQ (text, c.converts ? c.text : "unchanged") << c.index;
    }
}

TEST (StringListConverter, FindsTheFirstExactlyEqualText)
{
    const tavrel::StringListConverter converter ({ "Off", "Low", "High", "Low" });

    struct Case
    {
        const char* text;
        bool converts;
        int index;
    };

    // Matching is exact: case and a trailing space count, and the repeated "Low" answers its first
    // index, 1.
    const Case cases[] = {
        { "Off", true, 0 },
        { "Low", true, 1 },
        { "High", true, 2 },
        { "low", false, -7 },
        { "Low ", false, -7 },
        { "", false, -7 },
    };

    for (const auto& c : cases)
    {
        int index = -7;
        EXPECT_EQ (converter.convertBack (c.text, index), c.converts) << c.text;
        EXPECT_EQ (index, c.index) << c.text;
    }

    const tavrel::StringListConverter empty ({});
    int index = -7;
    std::string text;
    EXPECT_FALSE (empty.convert (0, text));
    EXPECT_FALSE (empty.convertBack ("", index));
}
} // namespace
