/*
 * Tests the DetectedKeys component, which shows three candidate keys as stacked buttons over a
 * probability ring. Its static helpers for geometry, corner sizes and key texts are checked
 * directly. A fixture sizes a component to the pages' 561 x 300, attaches a recording listener,
 * and drives it through setKeys, setSelectedIndex, spelling changes, clicks and ring presses. Each
 * selection is expected to fix the button bounds, z-order, corners and toggle states, and the
 * ring's highlighted segment, and to tell listeners the key and its index. The last tests render
 * snapshots and probe pixels for button fills and arc colours.
 */
#include <vector>

#include <gtest/gtest.h>

#include "music_theory/KeyHelpers.h"
#include "plugin/editor/DetectedKeys.h"
#include "plugin/editor/TooltipTexts.h"
#include "tests/harness/TestHelpers.h"
#include "tests/harness/UiTestSupport.h"

namespace
{
using tavrel::MusicTheory::Key;
using tavrel::MusicTheory::parseKeyText;
using tavrel::MusicTheory::preferFlats;
using tavrel::MusicTheory::preferSharps;

// The size the pages give the detected keys: ring centre (280, 150), radius 140.
constexpr int width = 561;
constexpr int height = 300;
const juce::Point<float> ringCentre (280.0f, 150.0f);
constexpr float ringRadius = 140.0f;

// Exact ARGB values that the snapshot pixels are compared against: one for a selected button's
// fill and one for an unselected button's fill.
constexpr juce::uint32 selectedFill = 0xff474d59;
constexpr juce::uint32 otherFill = 0xff282a2e;
// One colour per key position, in key order, used to find each arc on the ring and to show that no
// arc is drawn for empty keys.
const juce::uint32 arcColours[] = { 0xffaac6fa, 0xff5991f7, 0xff5b667e };

// The key buttons' bounds at 561 x 300 per selected index.
const std::array<juce::Rectangle<int>, 3> buttonBounds[] = {
    { { { 189, 60, 183, 96 }, { 209, 136, 142, 75 }, { 225, 201, 110, 57 } } },
    { { { 225, 57, 110, 60 }, { 189, 98, 183, 107 }, { 225, 182, 110, 61 } } },
    { { { 225, 42, 110, 57 }, { 209, 89, 142, 74 }, { 189, 147, 183, 97 } } },
};

// Parses each key text and pairs it with its score as given; the scores are not normalised here,
// so callers pass triples that already sum to 1.
DetectedKeys::KeyList makeKeys (const char* a, float scoreA, const char* b, float scoreB, const char* c, float scoreC)
{
    return { { { parseKeyText (a), scoreA }, { parseKeyText (b), scoreB }, { parseKeyText (c), scoreC } } };
}

// A function, not a namespace-scope value: the music-theory constants may not exist yet when
// this file's statics are built.
DetectedKeys::KeyList typicalKeys()
{
    // Descending scores that sum to 1, so key 0 owns the largest arc and each arc's extent on the
    // ring can be worked out from its score.
    return makeKeys ("C:maj", 0.5f, "A:min", 0.3f, "F:maj", 0.2f);
}

// A listener notification reduced to the key's name and the index, so whole sequences of
// notifications can be compared and printed by gtest.
struct Selection
{
    juce::String key;
    int index;

    bool operator== (const Selection& other) const { return key == other.key && index == other.index; }
};

// Lets gtest print a Selection in failure messages, for example "A:min @ 1".
std::ostream& operator<< (std::ostream& os, const Selection& s)
{
    return os << s.key << " @ " << s.index;
}

// Keeps every notification it receives in order; with a shared log it also records itself next to
// each selection, so a test can tell which of several listeners was called first.
struct Recorder : DetectedKeys::Listener
{
    explicit Recorder (std::vector<std::pair<Recorder*, Selection>>* sharedLog = nullptr) : log (sharedLog) {}

    void keySelected (const Key& key, int index) override
    {
        // Stores the Key's own name, not the button text, so tests can check that the listener
        // gets the key unchanged by the display spelling.
        selections.push_back ({ juce::String (key.getName()), index });

        // Only recorders built with a log pointer write to it; the fixture's own recorder has
        // none.
        if (log != nullptr)
            log->push_back ({ this, selections.back() });
    }

    std::vector<Selection> selections;
    std::vector<std::pair<Recorder*, Selection>>* log;
};

struct DetectedKeysFixture : ::testing::Test
{
    // Members are built before this body runs, so the listener is attached to a component that
    // already exists; the look-and-feel member, declared first, is also installed before the
    // component.
    DetectedKeysFixture()
    {
        // Setting the size runs the first layout, so the buttons already sit at their selection-0
        // positions when a test starts.
        keys.setSize (width, height);
        keys.addListener (&recorder);
    }

    ~DetectedKeysFixture() override
    {
        // The recorder member is destroyed before the component, so it is detached here, before
        // any member is destroyed.
        keys.removeListener (&recorder);
    }

    // Reads the buttons in index order, so entry i of the result always belongs to key i.
    std::vector<juce::Rectangle<int>> currentButtonBounds()
    {
        std::vector<juce::Rectangle<int>> bounds;

        for (int i = 0; i < DetectedKeys::numKeys; ++i)
            bounds.push_back (keys.getKeyButton (i).getBounds());

        return bounds;
    }

    std::vector<bool> toggleStates()
    {
        std::vector<bool> states;

        for (int i = 0; i < DetectedKeys::numKeys; ++i)
            states.push_back (keys.getKeyButton (i).getToggleState());

        return states;
    }

    std::vector<juce::String> buttonTexts()
    {
        std::vector<juce::String> texts;

        for (int i = 0; i < DetectedKeys::numKeys; ++i)
            texts.push_back (keys.getKeyButton (i).getButtonText());

        return texts;
    }

    /** The key buttons from front to back. */
    std::vector<int> frontToBack()
    {
        // Pairs each button's child index with its key index; a higher child index is painted
        // later and therefore appears in front.
        std::vector<std::pair<int, int>> byZ;

        for (int i = 0; i < DetectedKeys::numKeys; ++i)
            byZ.push_back ({ keys.getIndexOfChildComponent (&keys.getKeyButton (i)), i });

        // Sorting in reverse puts the highest child index first; for example child indices 3, 2
        // and 1 for buttons 2, 1 and 0 give the order 2, 1, 0.
        std::sort (byZ.rbegin(), byZ.rend());
        std::vector<int> order;

        for (const auto& entry : byZ)
            order.push_back (entry.second);

        return order;
    }

    /** A real click on a key button, delivered through the message loop. */
    void click (int index)
    {
        // triggerClick delivers the click through a posted message, so the loop must be pumped
        // before the test reads the new selection.
        keys.getKeyButton (index).triggerClick();
        brelt::test::pumpMessages (20);
    }

    // Declared before the component so that the component is built with this look-and-feel in
    // place and is destroyed while it is still installed.
    tavrel::test::ScopedRobotoDefault lookAndFeel;
    DetectedKeys keys;
    Recorder recorder;
};

//==============================================================================
TEST (DetectedKeysGeometry, ButtonBoundsFollowTheSelection)
{
    // Each valid selection must give exactly the bounds in the table above.
    for (int selected = 0; selected < 3; ++selected)
    {
        const auto bounds = DetectedKeys::getKeyButtonBounds (width, height, selected);

        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (bounds[(size_t) i], buttonBounds[selected][(size_t) i]) << "selected " << selected << ", button " << i;
    }

    // Indices outside 0 to 2 are not clamped: each of the three rectangles comes back empty.
    for (auto invalid : { -1, 3, 100 })
        for (const auto& b : DetectedKeys::getKeyButtonBounds (width, height, invalid))
            EXPECT_TRUE (b.isEmpty()) << invalid;
}

TEST (DetectedKeysGeometry, ButtonColumnStaysCentredInASquare)
{
    // 400 x 300 has the column (60, 60, 280, 180); the selected button is 0.53 * 300 wide.
    const auto bounds = DetectedKeys::getKeyButtonBounds (400, 300, 0);
    // These are the same width (183) and top (60) as the selected button at 561 x 300, so they
    // follow the height, while the horizontal centre follows the width (400 / 2 = 200).
    EXPECT_EQ (bounds[0].getWidth(), 159 + 24);
    EXPECT_NEAR (bounds[0].getCentreX(), 200, 1);
    EXPECT_EQ (bounds[0].getY(), 70 - 12 + 2);

    // A component smaller than the column's inset still gets finite, centred buttons.
    for (const auto& b : DetectedKeys::getKeyButtonBounds (100, 100, 1))
        EXPECT_NEAR (b.getCentreX(), 50, 1);
}

TEST (DetectedKeysGeometry, CornerSizesShrinkWithTheDistanceFromTheSelection)
{
    // 16 for the selected button, 12 one step away and 8 two steps away; when the middle key is
    // selected, both outer buttons get 12.
    const std::array<float, 3> expected[] = { { 16, 12, 8 }, { 12, 16, 12 }, { 8, 12, 16 } };

    for (int selected = 0; selected < 3; ++selected)
        EXPECT_EQ (DetectedKeys::getCornerSizes (selected), expected[selected]) << selected;

    // An index out of range gives all zeros rather than a clamped set.
    EXPECT_EQ (DetectedKeys::getCornerSizes (3), (std::array<float, 3> {}));
}

TEST (DetectedKeysNames, KeyTextsFollowTheSpelling)
{
    const struct
    {
        const char* key;
        int spelling;
        const char* text;
    } cases[] = {
        { "---", preferSharps, "---" },
        { "---", preferFlats, "---" },
        { "C:maj", preferFlats, "C:maj" },
        { "C#:min", preferFlats, "Db:min" },
        { "C#:min", preferSharps, "C#:min" },
        { "Db:min", preferSharps, "C#:min" },
        { "Bb:maj", preferSharps, "A#:maj" },
        { "E#:maj", preferSharps, "F:maj" },
        { "E#:maj", preferFlats, "F:maj" },
        { "Cb:min", preferFlats, "B:min" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (DetectedKeys::getKeyText (parseKeyText (c.key), c.spelling), c.text)
            << c.key << ", spelling " << c.spelling;
}

//==============================================================================
TEST_F (DetectedKeysFixture, StartsWithTheFirstOfThreeEmptyKeysSelected)
{
    // No keys have been set yet, but index 0 is already selected and no listener has been told
    // about it.
    EXPECT_EQ (keys.getSelectedIndex(), 0);
    EXPECT_EQ (toggleStates(), (std::vector<bool> { true, false, false }));
    EXPECT_EQ (buttonTexts(), (std::vector<juce::String> { "---", "---", "---" }));
    EXPECT_EQ (currentButtonBounds(), (std::vector<juce::Rectangle<int>> (buttonBounds[0].begin(), buttonBounds[0].end())));
    EXPECT_EQ (keys.getProbabilityCircle().getBounds(), juce::Rectangle<int> (0, 0, width, height));
    EXPECT_EQ (keys.getProbabilityCircle().getSelectedSegment(), 0);
    EXPECT_TRUE (recorder.selections.empty());

    for (int i = 0; i < 3; ++i)
    {
        // All three buttons share radio group 1, so selecting one turns the other two off.
        EXPECT_EQ (keys.getKeyButton (i).getRadioGroupId(), 1);
        EXPECT_EQ (keys.getKeyButton (i).getTooltip(), TooltipTexts::detectedKeys);
    }

    // The cast fails because the ring is not a TooltipClient, so hovering it shows no tooltip of
    // its own.
    EXPECT_EQ (dynamic_cast<juce::TooltipClient*> (&keys.getProbabilityCircle()), nullptr) << "the ring has no tooltip";
}

TEST_F (DetectedKeysFixture, NewKeysRenameTheButtonsFillTheCircleAndReportTheSelectedKey)
{
    // setKeys reports the current selection once, with the new key that is now at index 0.
    keys.setKeys (typicalKeys());

    EXPECT_EQ (buttonTexts(), (std::vector<juce::String> { "C:maj", "A:min", "F:maj" }));
    EXPECT_EQ (keys.getProbabilityCircle().getValues(), (std::vector<float> { 0.5f, 0.3f, 0.2f }));
    EXPECT_EQ (recorder.selections, (std::vector<Selection> { { "C:maj", 0 } }));

    keys.setSelectedIndex (2);
    recorder.selections.clear();
    // Index 2 survives the new keys. The buttons show sharps under the default spelling, while the
    // listener gets Gb:maj exactly as it was given.
    keys.setKeys (makeKeys ("Db:maj", 0.6f, "Bb:min", 0.3f, "Gb:maj", 0.1f));
    EXPECT_EQ (buttonTexts(), (std::vector<juce::String> { "C#:maj", "A#:min", "F#:maj" }));
    EXPECT_EQ (recorder.selections, (std::vector<Selection> { { "Gb:maj", 2 } })) << "the key itself, unspelled";
}

TEST_F (DetectedKeysFixture, SpellingRenamesTheKeys)
{
    // E#:maj already shows as F:maj under the default spelling, and the empty key shows as "---".
    keys.setKeys (makeKeys ("C#:min", 0.5f, "E#:maj", 0.3f, "---", 0.0f));
    EXPECT_EQ (buttonTexts(), (std::vector<juce::String> { "C#:min", "F:maj", "---" }));

    // A spelling change re-texts the buttons from the stored keys, with no new setKeys.
    keys.setSpelling (preferFlats);
    EXPECT_EQ (buttonTexts(), (std::vector<juce::String> { "Db:min", "F:maj", "---" }));

    keys.setSpelling (preferSharps);
    EXPECT_EQ (buttonTexts(), (std::vector<juce::String> { "C#:min", "F:maj", "---" }));
}

TEST_F (DetectedKeysFixture, EachSelectionArrangesSizesOrderCornersAndOutline)
{
    keys.setKeys (typicalKeys());

    const std::vector<int> order[] = { { 0, 1, 2 }, { 1, 0, 2 }, { 2, 1, 0 } };

    // The sequence moves both ways and repeats 2 and 1, so every arrangement must follow from the
    // index alone and not from the previous selection.
    for (int selected : { 1, 2, 0, 2, 1 })
    {
        SCOPED_TRACE (selected);
        keys.setSelectedIndex (selected);

        EXPECT_EQ (keys.getSelectedIndex(), selected);
        EXPECT_EQ (currentButtonBounds(),
                   (std::vector<juce::Rectangle<int>> (buttonBounds[selected].begin(), buttonBounds[selected].end())));
        EXPECT_EQ (keys.getProbabilityCircle().getSelectedSegment(), selected);

        std::vector<bool> expectedStates (3, false);
        expectedStates[(size_t) selected] = true;
        EXPECT_EQ (toggleStates(), expectedStates);

        const auto front = frontToBack();
        EXPECT_EQ (front.front(), selected);

        // When the middle key is selected only the front button is checked; the order of the two
        // outer buttons is left open.
        if (selected != 1)
        {
            EXPECT_EQ (front, order[selected]);
        }

        // The circle stays behind every button.
        EXPECT_EQ (keys.getIndexOfChildComponent (&keys.getProbabilityCircle()), 0);

        const auto corners = DetectedKeys::getCornerSizes (selected);

        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (keys.getKeyButton (i).getCornerSize(), corners[(size_t) i]) << "button " << i;
    }
}

TEST_F (DetectedKeysFixture, ClicksOnButtonsAndArcsSelectAndReport)
{
    keys.setKeys (typicalKeys());
    recorder.selections.clear();

    // The default selection is 0, so this click is a real change and moves the layout to the
    // second row of the bounds table.
    click (1);
    EXPECT_EQ (keys.getSelectedIndex(), 1);
    EXPECT_EQ (toggleStates(), (std::vector<bool> { false, true, false }));
    EXPECT_EQ (currentButtonBounds(), (std::vector<juce::Rectangle<int>> (buttonBounds[1].begin(), buttonBounds[1].end())));

    // A click on the selected key's own button reports it again.
    click (1);

    // The arc of the third key, at its middle.
    auto& circle = keys.getProbabilityCircle();
    // With scores 0.5, 0.3 and 0.2, the arcs span pi, 0.6 pi and 0.4 pi. If the first arc is
    // centred at angle 0, which JUCE measures clockwise from the top, the third arc runs from 1.1
    // pi to 1.5 pi, so 1.3 pi is its middle.
    const auto arcPoint = ringCentre.getPointOnCircumference (ringRadius, 1.3f * juce::MathConstants<float>::pi);
    // Calls mouseDown directly rather than through the message loop, so the selection changes
    // before the next line runs.
    circle.mouseDown (tavrel::test::makeMouseEvent (circle, arcPoint, {}, false));
    EXPECT_EQ (keys.getSelectedIndex(), 2);
    EXPECT_EQ (toggleStates(), (std::vector<bool> { false, false, true }));

    // The centre of the ring is no arc.
    circle.mouseDown (tavrel::test::makeMouseEvent (circle, ringCentre, {}, false));

    // Two reports come from the two clicks on button 1, because a click on the already selected
    // button reports again, and one comes from the arc; the press at the centre adds none.
    EXPECT_EQ (recorder.selections, (std::vector<Selection> { { "A:min", 1 }, { "A:min", 1 }, { "F:maj", 2 } }));
}

TEST_F (DetectedKeysFixture, ListenersAreToldLastAddedFirstAndOnlyOnce)
{
    std::vector<std::pair<Recorder*, Selection>> log;
    // Both recorders write to one shared log, so the order in which they are called can be read
    // from it.
    Recorder first (&log), second (&log);

    // The fixture's recorder is removed so that only these two listeners write to the log.
    keys.removeListener (&recorder);
    keys.addListener (&first);
    keys.addListener (&second);
    // Adding first a second time leaves one entry for it and does not move it ahead of second; the
    // null listener is ignored.
    keys.addListener (&first);
    keys.addListener (nullptr);

    keys.setSelectedIndex (1);
    // Two entries, one per listener, show that no listener was called twice.
    ASSERT_EQ (log.size(), 2u);
    EXPECT_EQ (log[0].first, &second);
    EXPECT_EQ (log[1].first, &first);

    keys.removeListener (&second);
    // Removing a null listener is accepted and changes nothing; only first is left to hear index
    // 0.
    keys.removeListener (nullptr);
    keys.setSelectedIndex (0);
    EXPECT_EQ (log.size(), 3u);
    EXPECT_EQ (log.back().first, &first);

    // Detached here because both recorders are local and are destroyed before the fixture's
    // component.
    keys.removeListener (&first);
}

TEST_F (DetectedKeysFixture, AnIndexOutsideTheKeysSelectsNothing)
{
    keys.setKeys (typicalKeys());
    keys.setSelectedIndex (1);
    recorder.selections.clear();

    for (auto invalid : { 3, -1 })
    {
        keys.setSelectedIndex (invalid);
        // Resizing forces a layout pass, so the test sees that an invalid index neither moves the
        // buttons nor gives them empty bounds.
        keys.setSize (width, height + 1);
        keys.setSize (width, height);

        // The invalid index is stored and handed on to the ring unchanged instead of being
        // rejected or clamped.
        EXPECT_EQ (keys.getSelectedIndex(), invalid);
        EXPECT_EQ (currentButtonBounds(), (std::vector<juce::Rectangle<int>> (buttonBounds[1].begin(), buttonBounds[1].end())))
            << "the buttons stay where they were, without growing";
        EXPECT_EQ (keys.getProbabilityCircle().getSelectedSegment(), invalid);

        // New keys arrive while the index is invalid; they must not produce a report either.
        keys.setKeys (makeKeys ("D:maj", 0.4f, "B:min", 0.4f, "G:maj", 0.2f));
    }

    EXPECT_TRUE (recorder.selections.empty()) << "no key to report";

    // A valid index again reports the key at that index from the most recent setKeys.
    keys.setSelectedIndex (2);
    EXPECT_EQ (recorder.selections, (std::vector<Selection> { { "G:maj", 2 } }));
}

/** A page as the analysis pages work: it stores the selection and sends the index back, as its
    controller's notification would. */
struct EchoingPage : DetectedKeys::Listener
{
    // Holds the component so it can send the selection back from inside the notification, which
    // makes the call re-entrant.
    explicit EchoingPage (DetectedKeys& k) : keys (k) {}

    void keySelected (const Key& key, int index) override
    {
        ++calls;

        // When the echoed index comes back with the same key and index, the stored pair already
        // matches, so the page stops instead of echoing again.
        if (key == storedKey && index == storedIndex)
            return;

        storedKey = key;
        storedIndex = index;
        keys.setSelectedIndex (storedIndex);
    }

    DetectedKeys& keys;
    // Starts with no key at index 0, so the first real notification always differs from the stored
    // pair.
    Key storedKey = tavrel::MusicTheory::noKey();
    int storedIndex = 0;
    int calls = 0;
};

TEST_F (DetectedKeysFixture, ASelectionSentBackByThePageEndsInThatSelection)
{
    EchoingPage page (keys);
    keys.addListener (&page);

    keys.setKeys (typicalKeys());
    click (2);

    EXPECT_EQ (page.storedIndex, 2);
    EXPECT_EQ (juce::String (page.storedKey.getName()), "F:maj");
    EXPECT_EQ (keys.getSelectedIndex(), 2);
    EXPECT_EQ (toggleStates(), (std::vector<bool> { false, false, true }));
    EXPECT_EQ (currentButtonBounds(), (std::vector<juce::Rectangle<int>> (buttonBounds[2].begin(), buttonBounds[2].end())));
    // The bound shows that the echo settles after a few notifications instead of repeating.
    EXPECT_LE (page.calls, 4);

    keys.removeListener (&page);
}

//==============================================================================
TEST_F (DetectedKeysFixture, DrawsTheSelectedKeyInFrontOnTheRing)
{
    keys.setKeys (typicalKeys());

    for (int selected : { 0, 2 })
    {
        SCOPED_TRACE (selected);
        keys.setSelectedIndex (selected);
        const auto image = tavrel::test::snapshot (keys);

        // Where buttons 0 and 1 overlap, the selected one's fill shows.
        const auto overlap = buttonBounds[selected][0].getIntersection (buttonBounds[selected][1]);
        ASSERT_FALSE (overlap.isEmpty());
        // The probe sits 12 pixels above the bottom of the overlap, on its centre line.
        const auto probe = juce::Point<int> (overlap.getCentreX(), overlap.getBottom() - 12);
        // With key 0 selected, button 0 is in front and shows the selected fill. With key 2
        // selected, the order is 2, 1, 0, so button 1 covers button 0 and the overlap shows the
        // unselected fill.
        EXPECT_EQ (image.getPixelAt (probe.x, probe.y).getARGB(), selected == 0 ? selectedFill : otherFill);

        // The arcs on the ring, each in its colour, the selected one outlined in white.
        for (int i = 0; i < 3; ++i)
        {
            // Middle angles of the three arcs in units of pi, worked out from the scores 0.5, 0.3
            // and 0.2 as in the click test.
            const float midAngles[] = { 0.0f, 0.8f, 1.3f };
            const auto p = ringCentre.getPointOnCircumference (ringRadius, midAngles[i] * juce::MathConstants<float>::pi)
                                     .roundToInt();
            EXPECT_EQ (image.getPixelAt (p.x, p.y).getARGB(), arcColours[i]) << "arc " << i;
        }
    }
}

TEST_F (DetectedKeysFixture, EmptyKeysDrawNoArcs)
{
    // With all scores at zero, no pixel lies within 8 of any arc colour.
    keys.setKeys (makeKeys ("---", 0.0f, "---", 0.0f, "---", 0.0f));
    const auto image = tavrel::test::snapshot (keys);

    for (auto colour : arcColours)
        EXPECT_EQ (tavrel::test::countPixelsNear (image, juce::Colour (colour), 8), 0);
}
} // namespace
