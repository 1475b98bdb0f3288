/*
 * Tests HyperlinkComponent, a row with an icon, a title label and an optional detail label for one
 * link, and HyperlinkList, which stacks copies of such rows under a title label. Opening a link
 * goes through the handler installed with setOpenLinkHandler. RecordingOpener swaps that handler
 * for one that records URLs, so the click tests capture what would be opened. The tests build rows
 * directly, lay them out with setSize, and call the mouse handlers with events from
 * makeMouseEvent. They then check label texts, fonts, colours, bounds and rendered ink.
 */
#include <stdexcept>

#include <gtest/gtest.h>

#include "tests/harness/TestHelpers.h"
#include "tests/harness/UiTestSupport.h"
#include "ui_toolkit/HyperlinkList.h"
#include "ui_toolkit/PlatformOpen.h"

namespace
{
using tavrel::HyperlinkComponent;
using tavrel::HyperlinkList;

// The unlit colour of link text, expected on row titles and on the list title.
const juce::Colour linkColour (0xffadd8e6);

/** Records what would be opened instead of opening it. */
struct RecordingOpener
{
    RecordingOpener()
    {
        // Keeps whatever handler was installed before; the destructor restores it, so each
        // opener's effect lasts only as long as the opener does.
        previous = tavrel::setOpenLinkHandler ([this] (const juce::URL& url)
        {
            opened.add (url.toString (true));
            return true;
        });
    }

    ~RecordingOpener() { tavrel::setOpenLinkHandler (std::move (previous)); }

    juce::StringArray opened;
    tavrel::OpenLinkHandler previous;
};

// Returns the id of the icon's first child that has one. It returns empty when the row has no
// icon, and "?" when the icon exists but no child has an id, so an unnamed icon fails against both
// a name and empty.
juce::String iconId (const HyperlinkComponent& row)
{
    auto* icon = row.getIcon();

    if (icon == nullptr)
        return {};

    for (auto* child : icon->getChildren())
        if (child->getComponentID().isNotEmpty())
            return child->getComponentID();

    return "?";
}

// Kind chooses the icon: one id is expected for PDF, Web and Email and another for Video. Matching
// is case-sensitive, since lower-case pdf gets no icon. The detail text reads "(kind, detail)",
// drops whichever part is empty, and is not added at all when both are empty. The title is
// expected at x 30 for every row, filling the 45-pixel height.
TEST (HyperlinkComponent, RowTable)
{
    tavrel::test::ScopedRobotoDefault roboto;

    struct Case
    {
        const char* kind;
        const char* detail;
        const char* expectedIcon;
        const char* expectedDetailText;   // null: no detail label
    };

    const Case cases[] = {
        { "PDF",   "1.2 MB", "DK_Tuts_Doc0", "(PDF, 1.2 MB)" },
        { "pdf",   "",       "",             "(pdf)" },
        { "",      "",       "",             nullptr },
        { "Video", "",       "DK_Tuts_Vid0", "(Video)" },
        { "Web",   "",       "DK_Tuts_Doc0", "(Web)" },
        { "Email", "x@y.z",  "DK_Tuts_Doc0", "(Email, x@y.z)" },
        { "",      "3 MB",   "",             "(3 MB)" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.kind) + " / " + c.detail);
        HyperlinkComponent row ("User manual", juce::URL ("https://example.org/manual"), c.kind, c.detail);
        row.setSize (400, 45);

        EXPECT_EQ (iconId (row), c.expectedIcon);
        EXPECT_EQ (row.getTitleLabel().getText(), "User manual");
        EXPECT_EQ (row.getTitleLabel().getX(), 30);
        EXPECT_EQ (row.getTitleLabel().getHeight(), 45);
        EXPECT_EQ (row.getTitleLabel().findColour (juce::Label::textColourId), linkColour);
        EXPECT_EQ (row.getTitleLabel().getFont().getTypefacePtr()->getStyle(), "Regular");

        const auto& detail = row.getDetailLabel();
        // Without detail text the label still exists, but it is not a child of the row.
        EXPECT_EQ (detail.getParentComponent() == &row, c.expectedDetailText != nullptr);

        if (c.expectedDetailText != nullptr)
        {
            EXPECT_EQ (detail.getText(), c.expectedDetailText);
            EXPECT_EQ (detail.getFont().getTypefacePtr()->getStyle(), "Thin");
            // The detail label starts where the title ends and stretches to the row's right edge
            // at 400.
            EXPECT_EQ (detail.getX(), row.getTitleLabel().getRight());
            EXPECT_EQ (detail.getRight(), 400);
        }
        else
        {
            EXPECT_TRUE (detail.getText().isEmpty());
        }
    }
}

// The icon and both labels must leave clicks to the row itself, whose handlers decide about
// opening. Exactly three children are expected.
TEST (HyperlinkComponent, ChildrenLeaveTheMouseToTheRow)
{
    HyperlinkComponent row ("Tutorial", juce::URL ("https://example.org/v"), "Video", "2 min");

    for (auto* child : row.getChildren())
    {
        bool self = true, children = true;
        child->getInterceptsMouseClicks (self, children);
        EXPECT_FALSE (self);
        EXPECT_FALSE (children);
    }

    EXPECT_EQ (row.getNumChildComponents(), 3);
}

TEST (HyperlinkComponent, IconIsFittedAndCentredInTheFirstCell)
{
    HyperlinkComponent row ("Manual", juce::URL ("https://example.org"), "PDF", "");
    row.setSize (400, 45);

    // Only the icon can paint in the first cell: labels start at x = 30.
    auto image = tavrel::test::snapshot (row).getClippedImage ({ 0, 0, 30, 45 });
    const auto ink = tavrel::test::inkBounds (image, 40);

    ASSERT_FALSE (ink.isEmpty());
    // The ink is expected to span nearly the full 30-pixel width and more than 38 of the 45 rows,
    // centred within 2 of y 22.
    EXPECT_LE (ink.getX(), 1);
    EXPECT_GE (ink.getRight(), 29);
    EXPECT_NEAR (ink.getCentreY(), 22, 2);
    EXPECT_GT (ink.getHeight(), 38) << "scaled up from its 23-pixel ink height";
    EXPECT_GT (tavrel::test::countPixelsNear (image, juce::Colour (0xffedf3ff), 8), 60);
}

TEST (HyperlinkComponent, HoverColoursAndAddedRows)
{
    HyperlinkComponent row ("Site", juce::URL ("https://example.org"), "Web", "");
    const auto event = tavrel::test::makeMouseEvent (row, { 5, 5 }, {}, false);

    // mouseEnter is expected to turn both labels white.
    row.mouseEnter (event);
    EXPECT_EQ (row.getTitleLabel().findColour (juce::Label::textColourId), juce::Colours::white);
    EXPECT_EQ (row.getDetailLabel().findColour (juce::Label::textColourId), juce::Colours::white);

    HyperlinkList list;
    list.addLink (row);
    const auto& added = list.getLink (0);
    // addLink copies the row: the copy starts unlit even though the source is lit, and it gets its
    // own icon component instead of sharing the source's.
    EXPECT_EQ (added.getTitleLabel().findColour (juce::Label::textColourId), linkColour) << "a new row starts unlit";
    EXPECT_EQ (added.getTitle(), "Site");
    EXPECT_EQ (added.getKind(), "Web");
    // Compared as texts: JUCE's URL comparison hands memcmp null for an empty post body.
    EXPECT_EQ (added.getUrl().toString (true), row.getUrl().toString (true));
    EXPECT_NE (added.getIcon(), row.getIcon());

    // mouseExit puts the link colour back on both labels.
    row.mouseExit (event);
    EXPECT_EQ (row.getTitleLabel().findColour (juce::Label::textColourId), linkColour);
    EXPECT_EQ (row.getDetailLabel().findColour (juce::Label::textColourId), linkColour);
}

TEST (HyperlinkComponent, OpensOnlyOnARealClickInside)
{
    // A real file in a temporary folder lets local-file links be checked for existence; a link to
    // a file that does not exist is expected never to reach the opener.
    brelt::test::TemporaryFolder folder;
    const auto existing = folder.getChildFile ("manual.pdf");
    ASSERT_TRUE (existing.replaceWithText ("pdf"));
    const auto missing = folder.getChildFile ("missing.pdf");

    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);

    struct Case
    {
        const char* what;
        juce::URL url;
        juce::Point<float> releasedAt;
        juce::ModifierKeys mods;
        bool dragged;
        bool opens;
    };

    // Only a left-button release opens a link. A dragged release opens only when it ends inside
    // the row's 300 by 45 bounds, as (120, 20) does, while (50, 80) and (-3, 20) fall outside.
    const Case cases[] = {
        { "web link",                        juce::URL ("https://example.org/a"), { 50, 20 },  left,  false, true },
        { "mail link",                       juce::URL ("mailto:help@example.org"), { 50, 20 }, left, false, true },
        { "existing local file",             juce::URL (existing),                { 50, 20 },  left,  false, true },
        { "missing local file",              juce::URL (missing),                 { 50, 20 },  left,  false, false },
        { "dragged away, released outside",  juce::URL ("https://example.org/a"), { 50, 80 },  left,  true,  false },
        { "released left of the row",        juce::URL ("https://example.org/a"), { -3, 20 },  left,  true,  false },
        { "dragged within the row",          juce::URL ("https://example.org/a"), { 120, 20 }, left,  true,  true },
        { "right button",                    juce::URL ("https://example.org/a"), { 50, 20 },  right, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A new opener is made for each case and constructed before the row, so the previous
        // handler is restored at the end of every pass.
        RecordingOpener opener;
        HyperlinkComponent row ("Link", c.url, "PDF", "");
        row.setSize (300, 45);

        // Only mouseUp is sent, so the decision rests on the release event's position, buttons and
        // drag flag alone.
        row.mouseUp (tavrel::test::makeMouseEvent (row, c.releasedAt, c.mods, c.dragged));

        if (c.opens)
        {
            ASSERT_EQ (opener.opened.size(), 1);
            EXPECT_EQ (opener.opened[0], c.url.toString (true));
        }
        else
        {
            EXPECT_TRUE (opener.opened.isEmpty());
        }
    }
}

TEST (HyperlinkComponent, RequiredWidthCoversBothTexts)
{
    tavrel::test::ScopedRobotoDefault roboto;
    HyperlinkComponent withDetail ("Manual", juce::URL ("https://example.org"), "PDF", "1.2 MB");
    HyperlinkComponent bare ("Manual", juce::URL ("https://example.org"), "", "");

    // The title is measured at size 19 in the default font, and the detail in the thin Roboto face
    // at size 19.
    const auto titleWidth = juce::roundToInt (juce::Font (19.0f).getStringWidthFloat ("Manual"));
    const auto detailWidth = juce::roundToInt (juce::Font ("Roboto", "thin", 19.0f).getStringWidthFloat ("(PDF, 1.2 MB)"));

    // Each label has a border of 5 pixels left and right, the empty detail label included.
    EXPECT_EQ (bare.getRequiredWidth(), titleWidth + 10 + 10 + 50);
    EXPECT_EQ (withDetail.getRequiredWidth(), titleWidth + 10 + detailWidth + 10 + 50);
}

TEST (HyperlinkList, LaysOutATitleBandAndRowsOf45)
{
    HyperlinkList list;
    list.title.setText ("Documentation", juce::dontSendNotification);
    list.setSize (300, 300);

    // An empty list needs no width at all.
    EXPECT_EQ (list.getRequiredWidth(), 0);

    const HyperlinkComponent first ("First", juce::URL ("https://example.org/1"), "PDF", "");
    list.addLink (first);
    list.addLink (HyperlinkComponent ("Second", juce::URL ("https://example.org/2"), "Video", ""));
    list.addLink (HyperlinkComponent ("Third, with a longer title", juce::URL ("https://example.org/3"), "Web", "more"));

    ASSERT_EQ (list.getNumLinks(), 3);
    // The title band takes the top 45 pixels across the full width.
    EXPECT_EQ (list.title.getBounds(), juce::Rectangle<int> (0, 0, 300, 45));

    const char* titles[] = { "First", "Second", "Third, with a longer title" };
    int widest = 0;

    for (int i = 0; i < 3; ++i)
    {
        const auto& row = list.getLink (i);
        EXPECT_EQ (row.getTitle(), titles[i]);
        // Row i sits at y 45 + 45 * i, so the three rows start at 45, 90 and 135, each at full
        // width.
        EXPECT_EQ (row.getBounds(), juce::Rectangle<int> (0, 45 + 45 * i, 300, 45)) << i;
        EXPECT_EQ (row.getParentComponent(), &list);
        EXPECT_TRUE (row.isVisible());
        widest = juce::jmax (widest, row.getRequiredWidth());
    }

    // The list's required width is that of its widest row.
    EXPECT_EQ (list.getRequiredWidth(), widest);
    // Four children: the title label plus the three copied rows.
    EXPECT_EQ (list.getNumChildComponents(), 4);
    // Asking for an index past the end throws std::out_of_range instead of returning a row.
    EXPECT_THROW (list.getLink (3), std::out_of_range);
    EXPECT_EQ (first.getParentComponent(), nullptr) << "the given row is only read";
    EXPECT_EQ (list.title.findColour (juce::Label::textColourId), linkColour);
    EXPECT_FLOAT_EQ (list.title.getFont().getHeight(), 21.0f);
    EXPECT_FLOAT_EQ (list.title.getFont().getExtraKerningFactor(), 0.1f);
}

// In a list only 100 high, the title keeps its 45 pixels and the two rows share the remaining 55
// instead of taking 45 each. This keeps the last row's bottom within the list.
TEST (HyperlinkList, RowsShrinkBeforeTheTitleInAShortList)
{
    HyperlinkList list;
    list.addLink (HyperlinkComponent ("A", juce::URL ("https://example.org/a"), "", ""));
    list.addLink (HyperlinkComponent ("B", juce::URL ("https://example.org/b"), "", ""));
    list.setSize (200, 100);

    EXPECT_EQ (list.title.getHeight(), 45);
    EXPECT_EQ (list.getLink (0).getY(), 45);
    EXPECT_EQ (list.getLink (0).getHeight() + list.getLink (1).getHeight(), 55);
    EXPECT_LE (list.getLink (1).getBottom(), 100);
}
} // namespace
