/*
 * Draws and hit-tests a three-octave piano keyboard. makeKeyPitches spells the keys' pitches, and
 * buildKeys turns them into Key entries. layoutKeys then gives each key a slot from computeSlot
 * and a shape from computeKeyGeometry, and paint draws from those shapes alone. The setters for
 * key pitches and sounding pitches both feed updateKeyStates, which compares MIDI numbers so that
 * enharmonic spellings match, and then repaints. A key has no shape until layoutKeys has run after
 * buildKeys.
 */
#include "plugin/editor/Keyboard.h"

#include <algorithm>
#include <cmath>

#include "music_theory/Numeral.h"
#include "music_theory/Scale.h"
#include "plugin/editor/Palette.h"

using namespace tavrel::MusicTheory;

namespace
{
    /** Fill, left edge line and right edge line of a key, by KeyState. */
    struct KeyColours
    {
        // Each value is a packed ARGB colour, turned into a juce::Colour where it is drawn.
        juce::uint32 fill, leftLine, rightLine;
    };

    namespace Shades = Palette::Keyboard;

    // coloursFor picks the row by the integer value of KeyState, so the rows must stay in the
    // enum's order. The sounding row keeps the plain edge lines.
    constexpr KeyColours whiteKeyColours[] = {
        { Shades::whiteKey, Shades::whiteKeyLeftLine, Shades::whiteKeyRightLine },
        { Shades::whiteKeyInKey, Shades::whiteKeyInKeyLeftLine, Shades::whiteKeyInKeyRightLine },
        { Shades::whiteKeySounding, Shades::whiteKeyLeftLine, Shades::whiteKeyRightLine }
    };

    constexpr KeyColours blackKeyColours[] = {
        { Shades::blackKey, Shades::blackKeyLeftLine, Shades::blackKeyRightLine },
        { Palette::accentBlue, Shades::blackKeyInKeyLeftLine, Shades::blackKeyInKeyRightLine },
        { Shades::blackKeySounding, Shades::blackKeyLeftLine, Shades::blackKeyRightLine }
    };

    const KeyColours& coloursFor (const Keyboard::Key& key)
    {
        // The pitch alone chooses the table; only the row depends on the key's state.
        const auto& table = PitchKeyboard::isBlack (key.pitch) ? blackKeyColours : whiteKeyColours;
        return table[(int) key.state];
    }

    /** How far a white key reaches under its black neighbours, in slots, by semitone index. */
    struct WhiteKeyOverlap
    {
        float left, right;
    };

    // Each black slot is covered by the right reach of the white key below it plus the left reach
    // of the white key above it: C's 2/3 plus D's 1/3 for C#, and G's 1/2 plus A's 1/2 for G#.
    // With their own slots, C, D and E each span 5/3 slots and F to B each span 7/4, which
    // together fill an octave's twelve slots exactly. Any other index gets no reach.
    WhiteKeyOverlap whiteKeyOverlap (int semitones)
    {
        switch (semitones)
        {
            case 0:  return { 0.0f, 2.0f / 3.0f };
            case 2:  return { 1.0f / 3.0f, 1.0f / 3.0f };
            case 4:  return { 2.0f / 3.0f, 0.0f };
            case 5:  return { 0.0f, 0.75f };
            case 7:  return { 0.25f, 0.5f };
            case 9:  return { 0.5f, 0.25f };
            case 11: return { 0.75f, 0.0f };
            default: return { 0.0f, 0.0f };
        }
    }

    float roundHalfAway (float value)
    {
        // std::round rounds halves away from zero, so 2.5 becomes 3 and -2.5 becomes -3.
        return std::round (value);
    }

    float labelFontHeight (juce::Rectangle<float> slot)
    {
        // The height is capped at 11. An 80 px slot gives (80 + 2) * 0.9 = 73.8, so it gets 11; a
        // 6 px slot gets 7.2.
        return std::min (11.0f, (slot.getHeight() + 2.0f) * 0.9f);
    }

    /** The key's fill with a light line down its left edge and a dark one down its right edge,
        both stopping where the rounded bottom corners begin. */
    void fillKey (juce::Graphics& g, const Keyboard::Key& key, float cornerSize)
    {
        const auto& colours = coloursFor (key);
        const auto bounds = key.shape.getBounds();
        const auto lineHeight = bounds.getHeight() - (cornerSize - 2.0f);

        g.setColour (juce::Colour (colours.fill));
        g.fillPath (key.shape);
        g.setColour (juce::Colour (colours.leftLine));
        // Both lines are 1 px wide and drawn over the fill, on the key's outermost columns.
        g.fillRect (juce::Rectangle<float> (bounds.getX(), bounds.getY(), 1.0f, lineHeight));
        g.setColour (juce::Colour (colours.rightLine));
        g.fillRect (juce::Rectangle<float> (bounds.getRight() - 1.0f, bounds.getY(), 1.0f, lineHeight));
    }

    bool containsMidiNumber (const std::vector<Pitch>& pitches, int midiNoteNumber)
    {
        // Matching by MIDI number makes differently spelled forms of the same note, such as C#4
        // and Db4, count as equal.
        return std::any_of (pitches.begin(), pitches.end(), [midiNoteNumber] (const Pitch& p)
        {
            return p.getMidiNoteNumber() == midiNoteNumber;
        });
    }
} // namespace

// The marker starts on C4 and the keys start on C3, but layoutKeys must still run before any key
// has a shape.
Keyboard::Keyboard()
    : markedPitch (Pitch::C4)
{
    buildKeys (Pitch (PitchClass::C, 3));
}

Keyboard::~Keyboard() = default;

//==============================================================================
std::vector<Pitch> Keyboard::makeKeyPitches (const Pitch& lowest)
{
    std::vector<Pitch> pitches;
    // The loop steps in whole octaves while the octave start lies below lowest plus three octaves.
    // From C3 it runs for C3, C4 and C5 and stops at C6. Each pass adds one pitch per chromatic
    // numeral, respelled by getSimplestSpelling.
    const auto end = lowest + Interval::octave * 3;

    for (auto octaveStart = lowest; octaveStart.getMidiNoteNumber() < end.getMidiNoteNumber();
         octaveStart = octaveStart + Interval::octave)
    {
        for (const auto& numeral : ChromaticScale::chromatic.getNumerals())
            pitches.push_back (getSimplestSpelling (octaveStart + Numeral::I.getIntervalTo (numeral)));
    }

    return pitches;
}

Keyboard::KeyGeometry Keyboard::computeKeyGeometry (const Pitch& pitch, juce::Rectangle<float> slot)
{
    const auto x = slot.getX(), y = slot.getY(), w = slot.getWidth(), h = slot.getHeight();

    if (isBlack (pitch))
    {
        // A black key widens its slot by 1.1 px on each side and takes three quarters of the
        // height, with position and size rounded separately. A slot at x 100, width 10, height 80
        // gives bounds at x 99 (from 98.9), width 12 (from 12.2) and height 60. The max calls keep
        // a tiny slot from producing a negative size.
        const juce::Rectangle<float> widened (x - 1.1f, y, std::max (0.0f, w + 2.2f), std::max (0.0f, h));
        return { widened,
                 { roundHalfAway (widened.getX()), roundHalfAway (y),
                   roundHalfAway (widened.getWidth()), roundHalfAway (0.75f * h) },
                 blackCornerSize };
    }

    const auto overlap = whiteKeyOverlap (pitch.getPitchClass().getNumSemitones());
    // A white key keeps its slot, but its shape reaches sideways by the overlap fractions, with
    // both edges floored to whole pixels. A C slot at x 0 with width 10 gives left 0 and right
    // floor(16.67) = 16, so the shape is 16 px wide.
    const auto left = std::floor (x - w * overlap.left);
    const auto right = std::floor (x + w + w * overlap.right);
    return { slot, { left, roundHalfAway (y), right - left, roundHalfAway (h) }, whiteCornerSize };
}

//==============================================================================
void Keyboard::setLowestPitch (const Pitch& lowest)
{
    // Rebuilding resets every key's state to normal; the states come back only when
    // updateKeyStates next runs.
    buildKeys (lowest);
    layoutKeys();
    repaint();
}

void Keyboard::setKeyPitches (const std::vector<Pitch>& pitches)
{
    keyPitches = pitches;
    updateKeyStates();
}

void Keyboard::setSoundingPitches (const std::vector<Pitch>& pitches)
{
    soundingPitches = pitches;
    updateKeyStates();
}

void Keyboard::setMarkedPitch (const Pitch& pitch)
{
    // The change takes effect at the next repaint, since nothing here repaints.
    markedPitch = pitch;
}

void Keyboard::setSpelling (int newSpelling)
{
    storeSpelling (newSpelling);
    repaint();
}

Pitch Keyboard::getPitchAt (juce::Point<float> position) const
{
    // Black shapes lie over the white keys' extensions, so they are tried first; otherwise a point
    // on a black key would also fall inside a white key's bounds. Only bounds are tested, so the
    // rounded corners count as part of the key.
    for (const auto& key : keys)
        if (isBlack (key.pitch) && key.shape.getBounds().contains (position))
            return key.pitch;

    for (const auto& key : keys)
        if (key.shape.getBounds().contains (position))
            return key.pitch;

    // KeyboardInteraction's respondToPitch treats this default Pitch as a release.
    return {};
}

juce::Rectangle<float> Keyboard::getKeyBounds (int midiNoteNumber) const
{
    // The first key with that MIDI number wins. An empty rectangle comes back when no key matches,
    // and also before layout, when every shape is empty.
    for (const auto& key : keys)
        if (key.pitch.getMidiNoteNumber() == midiNoteNumber)
            return key.shape.getBounds();

    return {};
}

//==============================================================================
void Keyboard::buildKeys (const Pitch& lowest)
{
    keys.clear();

    for (const auto& pitch : makeKeyPitches (lowest))
        keys.push_back ({ pitch, {}, {}, KeyState::normal });
}

void Keyboard::layoutKeys()
{
    const auto numKeys = (int) keys.size();

    for (int i = 0; i < numKeys; ++i)
    {
        auto& key = keys[(size_t) i];
        // Each key's slot comes from its index among numKeys and the component's current size, so
        // the layout holds only for the size at the time of this call.
        const auto geometry = computeKeyGeometry (key.pitch, computeSlot (i, numKeys, (float) getWidth(),
                                                                          (float) getHeight()));
        key.slot = geometry.slot;
        // addRoundedRectangle appends to the path, so the old shape is cleared first. The four
        // flags round only the two bottom corners.
        key.shape.clear();
        key.shape.addRoundedRectangle (geometry.bounds.getX(), geometry.bounds.getY(),
                                       geometry.bounds.getWidth(), geometry.bounds.getHeight(),
                                       geometry.cornerSize, geometry.cornerSize,
                                       false, false, true, true);
    }
}

void Keyboard::updateKeyStates()
{
    for (auto& key : keys)
    {
        const auto midiNoteNumber = key.pitch.getMidiNoteNumber();

        // Sounding takes precedence over in key, and in key takes precedence over normal.
        if (containsMidiNumber (soundingPitches, midiNoteNumber))
            key.state = KeyState::sounding;
        else if (containsMidiNumber (keyPitches, midiNoteNumber))
            key.state = KeyState::inKey;
        else
            key.state = KeyState::normal;
    }

    repaint();
}

//==============================================================================
void Keyboard::paint (juce::Graphics& g)
{
    // The order matters: separations go under the white keys, white keys go under the black keys
    // that cover their extensions, and the top shadow goes over everything.
    drawSeparations (g);

    for (const auto& key : keys)
        if (! isBlack (key.pitch))
            drawWhiteKey (g, key);

    for (const auto& key : keys)
        if (isBlack (key.pitch))
            drawBlackKey (g, key);

    drawTopShadow (g);
}

void Keyboard::drawSeparations (juce::Graphics& g) const
{
    // Each white key's outline, stretched one pixel to the right, leaves a faint line between
    // neighbours.
    g.setColour (juce::Colour (Shades::separation));

    for (const auto& key : keys)
    {
        if (isBlack (key.pitch))
            continue;

        const auto bounds = key.shape.getBounds();

        // Skipping a zero-width key also keeps the scale factor below from dividing by zero.
        if (bounds.getWidth() <= 0.0f)
            continue;

        // Scaling about the key's left edge by (w + 1) / w moves only the right edge, by exactly 1
        // px; a 16 px key scales by 17/16.
        const auto stretch = juce::AffineTransform::scale ((bounds.getWidth() + 1.0f) / bounds.getWidth(), 1.0f,
                                                           bounds.getX(), 0.0f);
        g.strokePath (key.shape, juce::PathStrokeType (1.0f), stretch);
    }
}

void Keyboard::drawWhiteKey (juce::Graphics& g, const Key& key) const
{
    const auto bounds = key.shape.getBounds();
    const auto x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();
    fillKey (g, key, whiteCornerSize);

    const auto isC = key.pitch.getPitchClass().getAlphabeticPitchClass() == AlphabeticPitchClass::C;
    const auto isMarked = key.pitch.getMidiNoteNumber() == markedPitch.getMidiNoteNumber();
    const auto markedIsC = markedPitch.getPitchClass().getAlphabeticPitchClass() == AlphabeticPitchClass::C;

    // Labels go only on C keys, plus the marked key when it is not a C.
    if (! isC && ! (isMarked && ! markedIsC))
        return;

    g.setFont (labelFontHeight (key.slot));

    // An unmarked C shows its full name in slate, placed from its slot rather than its shape.
    if (! isMarked)
    {
        g.setColour (juce::Colour (Palette::slate));
        g.drawText (key.pitch.getName(),
                    juce::Rectangle<float> (key.slot.getX() + 3.5f, key.slot.getY() + key.slot.getHeight() / 2.0f - 8.0f,
                                            key.slot.getWidth() + 2.0f, key.slot.getHeight()),
                    juce::Justification::centred, false);
        return;
    }

    g.setColour (juce::Colour (Palette::slate));
    // The marked key gets a slate badge near its bottom. For h = 80 the badge's top lies about
    // 64.2 px below the key's top (63.0 + 26.7 - 25.5), and the badge is about 13 px tall.
    g.fillRoundedRectangle (juce::Rectangle<float> (x + 3.5f, y + h / 1.27f + h / 3.0f - 25.5f,
                                                    std::max (0.0f, w - 6.0f), std::max (0.0f, h - h / 1.27f - 4.0f)),
                            5.0f);

    // For the normal and in-key states the text takes the key's own fill colour, so it reads as
    // cut out of the badge.
    g.setColour (juce::Colour (key.state == KeyState::inKey ? Shades::whiteKeyInKey : Shades::whiteKey));

    // A marked C shows the pitch's full name; any other marked key shows only its letter.
    if (isC)
        g.drawText (key.pitch.getName(), juce::Rectangle<float> (x, y + h / 2.0f - 8.0f, w, h),
                    juce::Justification::centred, false);
    else
        g.drawText (key.pitch.getPitchClass().getAlphabeticPitchClass().getName(),
                    juce::Rectangle<float> (x + 1.0f, y + h / 2.0f - 8.0f, w, h),
                    juce::Justification::centred, false);
}

void Keyboard::drawBlackKey (juce::Graphics& g, const Key& key) const
{
    const auto bounds = key.shape.getBounds();
    const auto x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();

    // The shadow is drawn before the fill, so the fill covers the part under the key and only the
    // offset edge shows.
    juce::DropShadow (juce::Colour (Palette::keyShadow), 4, { 0, 2 }).drawForPath (g, key.shape);
    fillKey (g, key, blackCornerSize);

    // Only the marked black key gets a badge and a label.
    if (key.pitch.getMidiNoteNumber() != markedPitch.getMidiNoteNumber())
        return;

    const auto sounding = key.state == KeyState::sounding;
    g.setFont (labelFontHeight (key.slot));
    // Badge and text swap roles while the key sounds: a faint badge with the sounding key's colour
    // as text, otherwise a bright badge with blue text.
    g.setColour (juce::Colour (sounding ? Palette::faint : Palette::brightText));
    g.fillRoundedRectangle (juce::Rectangle<float> (x + 1.5f, y + h / 1.8f + 4.0f, std::max (0.0f, w - 3.0f),
                                                    std::max (0.0f, h - h / 1.8f - 6.0f)),
                            3.0f);

    const juce::Colour textColour (sounding ? Shades::blackKeySounding : Palette::accentBlue);
    // The letter follows the stored spelling through respellPitchClass, and the accidental glyph
    // is drawn separately beside it.
    const auto respelled = respellPitchClass (key.pitch.getPitchClass(), getSpelling());
    g.setColour (textColour);
    g.drawText (respelled.getAlphabeticPitchClass().getName(),
                juce::Rectangle<float> (x - 3.5f, y + 25.0f, w + 2.0f, h), juce::Justification::centred, false);

    const juce::Rectangle<float> glyphArea (x + 9.0f, y + 7.0f + h / 1.8f, std::max (0.0f, w - 13.0f),
                                            std::max (0.0f, h - 16.0f - h / 1.8f));

    // A spelling of -1 draws a flat, nudged 1.5 px lower, and 1 draws a sharp; any other spelling
    // value leaves the letter without a glyph.
    if (getSpelling() == preferFlats)
        drawAccidental (g, -1, glyphArea.withTrimmedTop (1.5f), textColour);
    else if (getSpelling() == preferSharps)
        drawAccidental (g, 1, glyphArea, textColour);
}
