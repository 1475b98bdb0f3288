/*
 * Tests the piano Keyboard, the FoldKeyboard and the PitchKeyboard behaviour they share. The piano
 * keyboard shows 36 consecutive keys from a lowest pitch, laid out in slots of (width − 4) / 36 px
 * from x 2. The fold keyboard gives each of its given pitches an equal slot. The tests cover key
 * spelling, key rectangles at the footers' 549 x 84 size, hit-testing at key edges, listener calls
 * on press, drag and release, in-key and sounding states, the chord name tooltip, and painting,
 * checked by pixel colours. The file's helpers build mouse events, compare images and save
 * enlarged pictures for a person to inspect.
 */
#include <cmath>
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "music_theory/Chord.h"
#include "music_theory/KeyHelpers.h"
#include "plugin/editor/FoldKeyboard.h"
#include "plugin/editor/Keyboard.h"
#include "tests/harness/UiTestSupport.h"

namespace
{
using namespace tavrel::MusicTheory;
using tavrel::test::makeMouseEvent;

// Keeps the given spelling, so "B#", 3 stays B#3 rather than C4.
Pitch pitch (const char* pitchClass, int octave)
{
    return Pitch (PitchClass (pitchClass), octave);
}

// Pitch names in order, so a whole list can be compared with one EXPECT_EQ.
std::vector<std::string> names (const std::vector<Pitch>& pitches)
{
    std::vector<std::string> result;

    for (const auto& p : pitches)
        result.push_back (p.getName());

    return result;
}

/** Records what a keyboard reports, as pitch names ("none0" for the release). */
struct PitchRecorder : Keyboard::Listener, FoldKeyboard::Listener
{
    // Both overloads push into one list, so a recorder registered on both keyboards keeps the
    // order of all its calls.
    void pitchClicked (Keyboard&, const Pitch& p) override        { calls.push_back (p.getName()); }
    void pitchClicked (FoldKeyboard&, const Pitch& p) override    { calls.push_back (p.getName()); }

    std::vector<std::string> calls;
};

void press (PitchKeyboard& keyboard, juce::Point<float> at)
{
    keyboard.mouseDown (makeMouseEvent (keyboard, at, juce::ModifierKeys::leftButtonModifier, false));
}

void drag (PitchKeyboard& keyboard, juce::Point<float> to)
{
    keyboard.mouseDrag (makeMouseEvent (keyboard, to, juce::ModifierKeys::leftButtonModifier, true));
}

void release (PitchKeyboard& keyboard, juce::Point<float> at)
{
    // The release carries no modifiers, since the button is up.
    keyboard.mouseUp (makeMouseEvent (keyboard, at, {}, true));
}

/** Writes the keyboard, enlarged three times on the footer's background, for a person to look at. */
void savePicture (juce::Component& component, const juce::String& name)
{
    tavrel::test::savePicture (component, name, 3.0f, juce::Colour (0xff181a1f));
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    // Images of different bounds never match; otherwise every pixel is compared through
    // getPixelAt.
    if (a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

juce::Colour pixel (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y);
}

//==============================================================================
TEST (KeyboardKeys, ThreeOctavesFromTheLowestPitchInTheirSimplestSpelling)
{
    // MIDI 48 to 83, one key per semitone.
    const auto pitches = Keyboard::makeKeyPitches (pitch ("C", 3));

    ASSERT_EQ (pitches.size(), 36u);

    for (size_t i = 0; i < pitches.size(); ++i)
        EXPECT_EQ (pitches[i].getMidiNoteNumber(), 48 + (int) i);

    const std::vector<std::string> firstOctave { "C3", "Db3", "D3", "Eb3", "E3", "F3",
                                                 "Gb3", "G3", "Ab3", "A3", "Bb3", "B3" };
    EXPECT_EQ (names ({ pitches.begin(), pitches.begin() + 12 }), firstOctave);
    EXPECT_EQ (pitches.back().getName(), "B5");

    // Another lowest pitch is respelled key by key: from A2 the keys run A2 ... Ab5.
    const auto fromA = Keyboard::makeKeyPitches (pitch ("A", 2));
    ASSERT_EQ (fromA.size(), 36u);
    EXPECT_EQ (fromA[1].getName(), "Bb2");
    EXPECT_EQ (fromA.back().getName(), "Ab5");
}

TEST (KeyboardGeometry, KeyRectanglesAtTheFootersSize)
{
    Keyboard keyboard;
    keyboard.setSize (549, 84);

    // With s = 545 / 36 ≈ 15.14: C3 runs from 2 to floor(2 + s + 2s / 3) = floor(27.23) = 27.
    // Db3's slot, 17.14 ... 32.28, widened by 1.1 each side, rounds to x 16, width 17, and 0.75 ×
    // 84 = 63 high.
    const struct
    {
        int midi;
        juce::Rectangle<float> expected;
    } cases[] = {
        { 48, { 2, 0, 25, 84 } },     // C3 reaches two thirds of a slot under Db3
        { 49, { 16, 0, 17, 63 } },    // Db3: its slot widened by 1.1 px each side, 0.75 high
        { 50, { 27, 0, 25, 84 } },    // D3
        { 51, { 46, 0, 17, 63 } },    // Eb3
        { 52, { 52, 0, 25, 84 } },    // E3
        { 53, { 77, 0, 27, 84 } },    // F3
        { 59, { 157, 0, 26, 84 } },   // B3 reaches three quarters of a slot under Bb3 and ends where C4 begins
        { 60, { 183, 0, 25, 84 } },   // C4
    };

    for (const auto& c : cases)
        EXPECT_EQ (keyboard.getKeyBounds (c.midi), c.expected) << "MIDI " << c.midi;

    // B5 ends on the floor of the last slot's right edge, computed as the layout does in float.
    const auto slot = (549.0f - 4.0f) / 36.0f;
    const auto b5Left = std::floor (2.0f + 35.0f * slot - slot * 0.75f);
    const auto b5Right = std::floor (2.0f + 35.0f * slot + slot);
    EXPECT_EQ (keyboard.getKeyBounds (83), juce::Rectangle<float> (b5Left, 0, b5Right - b5Left, 84));
    // MIDI 84 lies past the 36 keys, so its bounds are empty.
    EXPECT_TRUE (keyboard.getKeyBounds (84).isEmpty());

    // Every white key reaches the next one: no gaps and no overlaps between white keys.
    float previousRight = 2.0f;

    // Black keys are skipped; each white key must start where the previous white key ended,
    // beginning at the left margin x 2.
    for (const auto& key : keyboard.getKeys())
    {
        if (PitchKeyboard::isBlack (key.pitch))
            continue;

        const auto bounds = key.shape.getBounds();
        EXPECT_EQ (bounds.getX(), previousRight) << key.pitch.getName();
        previousRight = bounds.getRight();
    }
}

TEST (KeyboardGeometry, KeyGeometryInOneSlot)
{
    // A keyboard 560 px wide: slots of (560 - 4) / 36 px.
    const auto s = 556.0f / 36.0f;
    const juce::Rectangle<float> firstSlot (2.0f, 0.0f, s, 84.0f);

    // With s ≈ 15.44, C3 reaches floor(2 + s + 2s / 3) = floor(27.74) = 27, a width of 25, and
    // keeps its slot unchanged.
    const auto c3 = Keyboard::computeKeyGeometry (pitch ("C", 3), firstSlot);
    EXPECT_EQ (c3.bounds, juce::Rectangle<float> (2, 0, std::floor (2.0f + s + s * 2.0f / 3.0f) - 2.0f, 84));
    EXPECT_EQ (c3.slot, firstSlot);
    EXPECT_EQ (c3.cornerSize, 8.0f);

    const juce::Rectangle<float> secondSlot (2.0f + s, 0.0f, s, 84.0f);
    const auto db3 = Keyboard::computeKeyGeometry (pitch ("Db", 3), secondSlot);
    // The black slot is widened by 1.1 px each side. Its bounds round to x round(16.34) = 16 and
    // width round(17.64) = 18, at 0.75 of the height. Corners are 8 px on white keys and 4 px on
    // black ones.
    EXPECT_EQ (db3.slot, juce::Rectangle<float> (2.0f + s - 1.1f, 0.0f, s + 2.2f, 84.0f));
    EXPECT_EQ (db3.bounds, juce::Rectangle<float> (std::round (2.0f + s - 1.1f), 0, std::round (s + 2.2f), 63));
    EXPECT_EQ (db3.cornerSize, 4.0f);

    // A slot with no height gives empty shapes, never negative ones.
    const auto flat = Keyboard::computeKeyGeometry (pitch ("Db", 3), { 10.0f, 0.0f, 0.0f, 0.0f });
    EXPECT_EQ (flat.bounds.getHeight(), 0.0f);
    EXPECT_GE (flat.bounds.getWidth(), 0.0f);
}

TEST (KeyboardHitTest, BlackKeysFirstThenWhiteAtTheBoundaries)
{
    Keyboard keyboard;
    keyboard.setSize (549, 84);

    const struct
    {
        juce::Point<float> at;
        const char* expected;
    } cases[] = {
        { { 22, 30 }, "Db3" },
        { { 22, 70 }, "C3" },      // below the black shape the white key beneath answers
        { { 16, 62 }, "Db3" },     // black key: left and top edges inclusive
        { { 16, 63 }, "C3" },      // ... bottom exclusive
        { { 15, 30 }, "C3" },
        { { 32, 30 }, "Db3" },
        { { 33, 30 }, "D3" },      // ... right exclusive
        { { 26, 70 }, "C3" },
        { { 27, 70 }, "D3" },      // white key: left edge inclusive
        { { 2, 0 }, "C3" },
        { { 10, 83 }, "C3" },
        { { 10, 84 }, "none0" },   // bottom edge exclusive
        { { 1, 40 }, "none0" },    // left of the keys
        { { 548, 40 }, "none0" },  // right of the keys
    };

    for (const auto& c : cases)
        EXPECT_EQ (keyboard.getPitchAt (c.at).getName(), c.expected) << c.at.toString();

    // Mouse events are hit-tested at their whole-pixel position.
    const auto e = makeMouseEvent (keyboard, { 32.6f, 30.0f }, {}, false);
    // As a float, 32.6 lies in Db3, which runs from 16 up to 33. The event's whole-pixel x is 33,
    // Db3's exclusive right edge, so D3 answers.
    EXPECT_EQ (keyboard.getPitchAt (e).getName(), "D3");
}

TEST (KeyboardMouse, PressDragAndReleaseReportEachKeyEnteredOnce)
{
    for (const bool fold : { false, true })
    {
        SCOPED_TRACE (fold ? "fold keyboard" : "keyboard");
        Keyboard keyboard;
        FoldKeyboard foldKeyboard;
        PitchKeyboard& target = fold ? static_cast<PitchKeyboard&> (foldKeyboard) : keyboard;
        target.setSize (549, 84);

        PitchRecorder recorder;
        keyboard.addListener (&recorder);
        keyboard.addListener (&recorder);   // a second registration is ignored
        foldKeyboard.addListener (&recorder);
        // A null listener must not disturb the notifications that follow.
        foldKeyboard.addListener (nullptr);

        // Two white keys next to each other on either keyboard, and a point off the keys.
        const auto first = fold ? juce::Point<float> (40, 70) : juce::Point<float> (195, 75);    // C4
        const auto firstAgain = fold ? juce::Point<float> (60, 40) : juce::Point<float> (185, 79);
        const auto second = fold ? juce::Point<float> (120, 70) : juce::Point<float> (220, 75);  // D4
        const auto off = juce::Point<float> (600, 40);

        // Moves within a key report nothing, and entering D4 reports it once. Leaving the keys
        // reports the empty pitch once, and the release reports it again although the pointer was
        // already off the keys.
        press (target, first);
        drag (target, firstAgain);
        drag (target, second);
        drag (target, second + juce::Point<float> (3, 0));
        drag (target, off);
        drag (target, off + juce::Point<float> (10, 0));
        release (target, off);

        EXPECT_EQ (recorder.calls, (std::vector<std::string> { "C4", "D4", "none0", "none0" }));
        // After the release no pitch is current.
        EXPECT_EQ (target.getCurrentPitch(), Pitch());

        keyboard.removeListener (&recorder);
        foldKeyboard.removeListener (&recorder);
        // Removed listeners hear nothing, so the count stays at four.
        press (target, first);
        EXPECT_EQ (recorder.calls.size(), 4u);
    }
}

TEST (KeyboardMouse, ListenersHearLastAddedFirst)
{
    struct Named : Keyboard::Listener
    {
        Named (std::vector<int>& o, int n) : order (o), number (n) {}
        void pitchClicked (Keyboard&, const Pitch&) override { order.push_back (number); }
        std::vector<int>& order;
        int number;
    };

    std::vector<int> order;
    Named first (order, 1), second (order, 2);
    Keyboard keyboard;
    keyboard.setSize (549, 84);
    keyboard.addListener (&first);
    keyboard.addListener (&second);
    press (keyboard, { 195, 75 });

    EXPECT_EQ (order, (std::vector<int> { 2, 1 }));
}

TEST (KeyboardStates, InKeyAndSoundingByMidiNumberOnTheKeyboardByPitchClassOnTheFoldKeyboard)
{
    Keyboard keyboard;
    // B#3 is MIDI 60, so the piano keyboard puts C4 in key.
    keyboard.setKeyPitches ({ pitch ("C", 4), pitch ("E", 4), pitch ("B#", 3) });   // B#3 is C4
    keyboard.setSoundingPitches ({ pitch ("C", 5), pitch ("E", 4) });

    for (const auto& key : keyboard.getKeys())
    {
        const auto midi = key.pitch.getMidiNoteNumber();
        // Sounding outranks in key: E4 is both and shows sounding, while C5 (72) is only sounding.
        const auto expected = (midi == 72 || midi == 64) ? KeyState::sounding
                            : midi == 60                ? KeyState::inKey
                                                        : KeyState::normal;
        EXPECT_EQ (key.state, expected) << key.pitch.getName();
    }

    FoldKeyboard foldKeyboard;
    foldKeyboard.setPitches ({ pitch ("C", 4), pitch ("E", 4), pitch ("C", 5), pitch ("F#", 4) });
    // The fold keyboard matches by pitch class. C3 lights both C4 and C5, Gb6 lights F#4 despite
    // the other spelling and octave, and E4 stays in key.
    foldKeyboard.setSoundingPitches ({ pitch ("C", 3), pitch ("Gb", 6) });

    const std::vector<KeyState> expected { KeyState::sounding, KeyState::inKey, KeyState::sounding, KeyState::sounding };
    ASSERT_EQ (foldKeyboard.getKeys().size(), expected.size());

    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ (foldKeyboard.getKeys()[i].state, expected[i]) << i;

    // New pitches start not sounding until the next sounding list.
    foldKeyboard.setPitches ({ pitch ("C", 4) });
    // The earlier sounding C3 does not carry over to the new key.
    EXPECT_EQ (foldKeyboard.getKeys()[0].state, KeyState::inKey);
}

TEST (FoldKeyboardKeys, NaturalsAtFirstThenTheGivenPitchesInTheirSimplestSpelling)
{
    FoldKeyboard foldKeyboard;
    EXPECT_EQ (foldKeyboard.getFirstPitch(), Pitch::C4);

    std::vector<Pitch> shown;

    for (const auto& key : foldKeyboard.getKeys())
        shown.push_back (key.pitch);

    EXPECT_EQ (names (shown), (std::vector<std::string> { "C4", "D4", "E4", "F4", "G4", "A4", "B4" }));

    foldKeyboard.setPitches ({ pitch ("D", 4), pitch ("F#", 4), pitch ("C#", 5) });
    shown.clear();

    for (const auto& key : foldKeyboard.getKeys())
        shown.push_back (key.pitch);

    // F# and C# are respelled Gb and Db.
    EXPECT_EQ (names (shown), (std::vector<std::string> { "D4", "Gb4", "Db5" }));
    EXPECT_EQ (foldKeyboard.getFirstPitch().getName(), "D4");

    // An empty list leaves no keys and keeps the marker's pitch.
    foldKeyboard.setPitches ({});
    EXPECT_TRUE (foldKeyboard.getKeys().empty());
    EXPECT_EQ (foldKeyboard.getFirstPitch().getName(), "D4");
    // With no keys, a hit anywhere returns the empty Pitch.
    EXPECT_EQ (foldKeyboard.getPitchAt (juce::Point<float> (100, 40)), Pitch());
}

TEST (FoldKeyboardGeometry, EqualSlotsWithShorterBlackKeys)
{
    FoldKeyboard foldKeyboard;
    foldKeyboard.setPitches ({ pitch ("D", 4), pitch ("E", 4), pitch ("F#", 4), pitch ("G", 4),
                               pitch ("A", 4), pitch ("B", 4), pitch ("C#", 5) });
    foldKeyboard.setSize (549, 84);

    // Seven equal slots of 545 / 7 ≈ 77.86 px from x 2, with black keys 64 px high and white ones
    // 84.
    const auto s = 545.0f / 7.0f;

    for (int i = 0; i < 7; ++i)
    {
        const auto& key = foldKeyboard.getKeys()[(size_t) i];
        const auto height = PitchKeyboard::isBlack (key.pitch) ? 64.0f : 84.0f;
        EXPECT_EQ (key.bounds, juce::Rectangle<float> (2.0f + (float) i * s, 0.0f, s, height)) << i;
    }

    // These arguments give a key of height 0, never a negative one.
    EXPECT_EQ (FoldKeyboard::computeKeyBounds (0, 1, true, 100.0f, 12.0f).getHeight(), 0.0f);

    const struct
    {
        juce::Point<float> at;
        const char* expected;
    } cases[] = {
        { { 2, 0 }, "D4" },
        { { 2.0f + 2.0f * s, 63 }, "Gb4" },
        { { 2.0f + 2.0f * s, 64 }, "none0" },   // below a black key lies nothing
        { { 2.0f + 3.0f * s, 83 }, "G4" },
        { { 1, 40 }, "none0" },
        { { 547, 40 }, "none0" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (foldKeyboard.getPitchAt (c.at).getName(), c.expected) << c.at.toString();
}

TEST (KeyboardChordName, ShowsTheRespelledChordWithoutColonAndHidesForNoChord)
{
    Keyboard keyboard;
    FoldKeyboard foldKeyboard;
    keyboard.setSize (549, 84);
    foldKeyboard.setSize (549, 84);

    for (PitchKeyboard* target : { static_cast<PitchKeyboard*> (&keyboard), static_cast<PitchKeyboard*> (&foldKeyboard) })
    {
        const auto& name = target->getChordNameTooltip();
        EXPECT_FALSE (name.isVisible());
        // 50 x 20 at the top, centred: (549 − 50) / 2 = 249.5, placed at x 249.
        EXPECT_EQ (name.getBounds(), juce::Rectangle<int> (249, 0, 50, 20));
        EXPECT_TRUE (name.isAlwaysOnTop());

        target->showChordName (Chord (PitchClass::E, Chord::Type::minor));
        EXPECT_TRUE (name.isVisible());
        // The root and the type are written together, without a colon.
        EXPECT_EQ (name.getText(), "Emin");

        // Flats at first: C# is named Db.
        target->showChordName (Chord (PitchClass::Csharp, Chord::Type::majorSeventh));
        EXPECT_EQ (name.getText(), "Dbmaj7");

        target->showChordName (noChord());
        EXPECT_FALSE (name.isVisible());
        // Hiding keeps the last text.
        EXPECT_EQ (name.getText(), "Dbmaj7");
    }

    // The sharp spelling respells the roots: Db becomes C# and Gb becomes F#.
    keyboard.setSpelling (preferSharps);
    foldKeyboard.setSpelling (preferSharps);
    keyboard.showChordName (Chord (PitchClass::Dflat, Chord::Type::major));
    foldKeyboard.showChordName (Chord (PitchClass::Gflat, Chord::Type::diminished));
    EXPECT_EQ (keyboard.getChordNameTooltip().getText(), "C#maj");
    EXPECT_EQ (foldKeyboard.getChordNameTooltip().getText(), "F#dim");
}

TEST (KeyboardChordName, LetsClicksThroughToTheKeys)
{
    Keyboard keyboard;
    keyboard.setSize (549, 84);
    keyboard.setVisible (true);
    keyboard.showChordName (Chord (PitchClass::E, Chord::Type::minor));

    // The name covers the top of a few keys near the centre; a press there reaches the keyboard.
    EXPECT_EQ (keyboard.getComponentAt (260, 10), &keyboard);
}

//==============================================================================
TEST (KeyboardPaint, KeyColoursByState)
{
    tavrel::test::ScopedRobotoDefault lookAndFeel;
    Keyboard keyboard;
    keyboard.setSize (549, 84);
    // D3 and Eb3 in key, E3 and Gb3 sounding, C3 and Db3 normal.
    keyboard.setKeyPitches ({ pitch ("D", 3), pitch ("Eb", 3) });
    keyboard.setSoundingPitches ({ pitch ("E", 3), pitch ("Gb", 3) });

    const auto image = tavrel::test::snapshot (keyboard);
    // Only writes the picture; nothing is asserted on it.
    savePicture (keyboard, "brelt-keyboard");

    const struct
    {
        int x, y;
        juce::uint32 expected;
        const char* what;
    } cases[] = {
        { 6, 40, 0xff8d94a6, "C3, normal" },
        { 39, 78, 0xffa5c3ff, "D3, in key" },
        { 64, 78, 0xffffffff, "E3, sounding" },
        { 24, 30, 0xff353d4d, "Db3, normal" },
        { 54, 30, 0xff4d89ff, "Eb3, in key" },
        { 100, 30, 0xffb4c8de, "Gb3, sounding" },
        { 2, 40, 0xff9aa1b5, "C3's left line" },
        { 26, 70, 0xff6f7582, "C3's right line" },
        { 27, 70, 0xff73a1ff, "D3's left line, in key" },
        { 51, 70, 0xff2e5aaf, "D3's right line, in key" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (pixel (image, c.x, c.y), juce::Colour (c.expected)) << c.what;

    // The top edge lies in shadow: darker than the same key further down.
    EXPECT_LT (pixel (image, 39, 0).getBrightness(), pixel (image, 39, 78).getBrightness() * 0.7f);
    EXPECT_EQ (pixel (image, 39, 6), juce::Colour (0xffa5c3ff));

    // The marker of C4 (183 ... 208) and the names of C3 and C5 in their dark colour.
    const auto c4 = image.getClippedImage ({ 183, 66, 25, 18 });
    EXPECT_GT (tavrel::test::countPixelsNear (c4, juce::Colour (0xff3d424d), 0), 100);
    EXPECT_GT (tavrel::test::countPixelsNear (c4, juce::Colour (0xff8d94a6), 8), 5);
    EXPECT_GT (tavrel::test::countPixelsNear (image.getClippedImage ({ 2, 66, 25, 18 }), juce::Colour (0xff3d424d), 40), 5);
}

TEST (KeyboardPaint, AMarkedBlackKeyShowsItsLetterAndTheAccidentalOfTheSpelling)
{
    tavrel::test::ScopedRobotoDefault lookAndFeel;
    Keyboard keyboard;
    keyboard.setSize (549, 84);
    // Eb4 is MIDI 63, a black key.
    keyboard.setMarkedPitch (pitch ("Eb", 4));

    // Eb4's shape and the box its glyph is drawn in.
    const auto eb4 = keyboard.getKeyBounds (63);
    // For Eb4's height 63 the box starts at 63 / 1.8 + 7 = 42 and is 63 − 16 − 35 = 12 px high. It
    // starts 9 px into the key and is 13 px narrower.
    const juce::Rectangle<float> glyphBox (eb4.getX() + 9.0f, eb4.getHeight() / 1.8f + 7.0f, eb4.getWidth() - 13.0f,
                                           eb4.getHeight() - 16.0f - eb4.getHeight() / 1.8f);

    std::map<int, juce::Image> glyphs;

    for (const int spelling : { (int) preferFlats, (int) preferSharps, 7 })
    {
        keyboard.setSpelling (spelling);
        const auto image = tavrel::test::snapshot (keyboard);
        // createCopy gives the stored glyph its own pixels, apart from the snapshot that goes out
        // of scope at the end of the iteration.
        glyphs[spelling] = image.getClippedImage (glyphBox.getSmallestIntegerContainer()).createCopy();

        // The marker in its light colour and the letter ("E" or "D") in blue on it.
        const auto marker = image.getClippedImage (eb4.toNearestInt().withTrimmedTop (40));
        EXPECT_GT (tavrel::test::countPixelsNear (marker, juce::Colour (0xffccddff), 0), 20) << spelling;
        EXPECT_GT (tavrel::test::countPixelsNear (marker, juce::Colour (0xff4d89ff), 40), 5) << spelling;
    }

    // Flats again, so the saved picture shows the first spelling.
    keyboard.setSpelling (preferFlats);
    savePicture (keyboard, "brelt-keyboard-marked-black");

    const auto blueIn = [] (const juce::Image& image)
    {
        return tavrel::test::countPixelsNear (image, juce::Colour (0xff4d89ff), 60);
    };

    EXPECT_GT (blueIn (glyphs[preferFlats]), 3);
    EXPECT_GT (blueIn (glyphs[preferSharps]), 3);
    EXPECT_EQ (blueIn (glyphs[7]), 0) << "a spelling other than flats or sharps draws no glyph";
    // The flat and sharp glyphs differ pixel by pixel.
    EXPECT_FALSE (samePixels (glyphs[preferFlats], glyphs[preferSharps]));
}

TEST (KeyboardPaint, AMarkedWhiteKeyOtherThanCShowsItsLetter)
{
    tavrel::test::ScopedRobotoDefault lookAndFeel;
    Keyboard keyboard;
    keyboard.setSize (549, 84);

    // The bottom 18 rows of D4 (MIDI 62), where a marker is drawn.
    const auto d4 = keyboard.getKeyBounds (62).toNearestInt().withTrimmedTop (66);
    const auto markerPixels = [&keyboard, d4]
    {
        return tavrel::test::countPixelsNear (tavrel::test::snapshot (keyboard).getClippedImage (d4),
                                              juce::Colour (0xff3d424d), 0);
    };

    // Unmarked, D4 shows none of the marker colour. The colour test above finds the marker on C4
    // without any call to setMarkedPitch.
    EXPECT_EQ (markerPixels(), 0);
    keyboard.setMarkedPitch (pitch ("D", 4));
    EXPECT_GT (markerPixels(), 100);
}

TEST (FoldKeyboardPaint, KeyColoursByState)
{
    tavrel::test::ScopedRobotoDefault lookAndFeel;
    FoldKeyboard foldKeyboard;
    foldKeyboard.setPitches ({ pitch ("D", 4), pitch ("E", 4), pitch ("F#", 4), pitch ("G", 4),
                               pitch ("A", 4), pitch ("B", 4), pitch ("C#", 5) });
    foldKeyboard.setSize (549, 84);
    // By pitch class, E2 lights E4 and C#3 lights C#5, octaves apart.
    foldKeyboard.setSoundingPitches ({ pitch ("E", 2), pitch ("C#", 3) });

    const auto image = tavrel::test::snapshot (foldKeyboard);
    const auto s = 545.0f / 7.0f;
    // The column at slot i's centre, truncated to an int.
    const auto centre = [s] (int i) { return (int) (2.0f + ((float) i + 0.5f) * s); };

    const struct
    {
        int x, y;
        juce::uint32 expected;
        const char* what;
    } cases[] = {
        { centre (0) - 25, 20, 0xffa5c3e1, "D4, natural" },
        { centre (1), 20, 0xffffffff, "E4, sounding" },
        { centre (2) - 25, 20, 0xff4d89ff, "F#4, black" },
        { centre (6), 20, 0xffffffff, "C#5, sounding" },
        { centre (2), 75, 0x00000000, "below F#4's shorter key" },
        { (int) (2.0f + 3.0f * s), 40, 0xff181a1f, "the outline between F#4 and G4" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (pixel (image, c.x, c.y), juce::Colour (c.expected)) << c.what;

    savePicture (foldKeyboard, "brelt-fold-keyboard");

    // The black keys carry the glyph of the spelling: flats at first, sharps after.
    const juce::Rectangle<int> glyphBox ((int) (2.0f + 2.0f * s) + 15, 41, (int) s - 20, 64 - 52);
    const auto glyphFlat = image.getClippedImage (glyphBox).createCopy();
    foldKeyboard.setSpelling (preferSharps);
    const auto glyphSharp = tavrel::test::snapshot (foldKeyboard).getClippedImage (glyphBox).createCopy();
    savePicture (foldKeyboard, "brelt-fold-keyboard-sharps");

    EXPECT_GT (tavrel::test::countPixelsNear (glyphFlat, juce::Colour (0xffccddff), 60), 3);
    EXPECT_GT (tavrel::test::countPixelsNear (glyphSharp, juce::Colour (0xffccddff), 60), 3);
    EXPECT_FALSE (samePixels (glyphFlat, glyphSharp));

    // The first key carries the marker.
    EXPECT_GT (tavrel::test::countPixelsNear (image.getClippedImage ({ centre (0) - 15, 40, 30, 40 }),
                                              juce::Colour (0xff212226), 0), 100);
}

TEST (ChordNameTooltipPaint, TooltipColoursWithTranslucentBackground)
{
    tavrel::test::ScopedRobotoDefault lookAndFeel;
    ChordNameTooltip name;
    // The size the keyboards give their tooltip.
    name.setSize (50, 20);
    name.setText ("Emin");

    const auto image = tavrel::test::snapshot (name);
    const auto background = name.findColour (juce::TooltipWindow::backgroundColourId);

    // The image stores premultiplied pixels, so the channels may be off by one.
    EXPECT_EQ (pixel (image, 1, 1).getAlpha(), 0xcc);
    // Alpha 0xcc leaves the background translucent. All 9 pixels of the top-left 3 x 3 corner lie
    // within 1 of the background colour.
    EXPECT_EQ (tavrel::test::countPixelsNear (image.getClippedImage ({ 0, 0, 3, 3 }), background, 1), 9);
    EXPECT_GT (tavrel::test::countPixelsNear (image, name.findColour (juce::TooltipWindow::textColourId), 30), 10);
    // The text's ink stays within the tooltip's 50 px width.
    EXPECT_LE (tavrel::test::inkBounds (image).getWidth(), 50);
}
} // namespace
