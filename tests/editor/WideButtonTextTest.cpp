// Where the footer's wide bar puts a text too long to be centred: left of the chevron, inside the
// bar's margin, shortened with its extension kept.

#include <gtest/gtest.h>

#include "plugin/editor/Buttons.h"
#include "tests/editor/WidgetTestSupport.h"

namespace
{
using brelt::test::Staged;

constexpr int width = 561, height = 31;

/** The columns where the text changes the picture: the bar drawn with the text against the bar
    drawn without it. */
juce::Range<int> textColumns (const juce::String& text)
{
    Staged<WideRectangleButton> withText (width, height), without (width, height);
    withText.widget.setButtonText (text);
    const auto a = withText.render(), b = without.render();
    juce::Range<int> columns;

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                columns = columns.isEmpty() ? juce::Range<int> (x, x + 1) : columns.getUnionWith (juce::Range<int> (x, x + 1));

    return columns;
}

TEST (WideButtonText, ALongNameStaysLeftOfTheChevronInsideTheMargin)
{
    const auto area = WideRectangleButton::getWideTextArea (width, height);
    const auto chevronLeft = (int) WideRectangleButton::getChevronBounds (width).getX();
    const juce::String longName ("My Band - Some Really Long Song Title (Extended Live Version Recorded In 1997 At The Old Hall).wav");

    const auto columns = textColumns (longName);
    ASSERT_FALSE (columns.isEmpty());
    EXPECT_GE (columns.getStart(), area.getX());
    EXPECT_LE (columns.getEnd(), area.getRight());
    EXPECT_LT (columns.getEnd(), chevronLeft);

    const juce::Font font (16.0f);
    const auto fitted = WideRectangleButton::fitKeepingEnd (longName, font, (float) area.getWidth());
    EXPECT_TRUE (fitted.startsWith ("My Band - Some"));
    EXPECT_TRUE (fitted.endsWith (juce::String::charToString ((juce::juce_wchar) 0x2026) + ".wav"));
    EXPECT_LE (font.getStringWidthFloat (fitted), (float) area.getWidth());
}

TEST (WideButtonText, ShortTextsStayCentredOnTheBar)
{
    for (const auto* text : { "Keyboard and Chords", "song.wav" })
    {
        SCOPED_TRACE (text);
        const auto columns = textColumns (text);
        ASSERT_FALSE (columns.isEmpty());
        EXPECT_NEAR ((columns.getStart() + columns.getEnd()) / 2.0, width / 2.0, 2.0);
        EXPECT_EQ (WideRectangleButton::fitKeepingEnd (text, juce::Font (16.0f), 400.0f), text);
    }
}
} // namespace
