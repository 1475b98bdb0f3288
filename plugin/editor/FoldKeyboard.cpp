/*
 * Holds one key per given pitch, lays them out from the component's size and paints them, with
 * sounding keys raised and the first pitch's key marked. setPitches rebuilds the key list and
 * calls layoutKeys, which places each key in its slot from computeSlot (black keys shortened)
 * using the current width and height. setSoundingPitches stores the pitches and recomputes each
 * key's state by pitch class. paint draws the keys in list order and then the top shadow over
 * them, reading the stored spelling only for black-key labels.
 */
#include "plugin/editor/FoldKeyboard.h"

#include <algorithm>

#include "music_theory/KeyHelpers.h"
#include "plugin/editor/Palette.h"

using namespace tavrel::MusicTheory;

namespace
{
    /** Fill while not sounding, fill while sounding, outline. */
    struct FoldKeyColours
    {
        // Packed colour values, turned into juce::Colour at the moment each key is drawn.
        juce::uint32 fill, soundingFill, outline;
    };

    namespace Shades = Palette::FoldKeyboard;

    // Natural and black keys differ only in their resting fill; both use the same sounding fill
    // and outline.
    constexpr FoldKeyColours naturalKeyColours { Shades::naturalKey, Shades::soundingKey, Palette::windowBackground };
    constexpr FoldKeyColours blackKeyColours { Palette::accentBlue, Shades::soundingKey, Palette::windowBackground };

    // Corner radius of the key body, the sounding shadow shape and the raised inner fill.
    constexpr float cornerSize = 8.0f;
} // namespace

FoldKeyboard::FoldKeyboard()
    : firstPitch (Pitch::C4)
{
    // Shows the seven naturals from the start; their first pitch is C4, the same pitch firstPitch
    // already holds.
    showNaturalNotes();
}

FoldKeyboard::~FoldKeyboard() = default;

//==============================================================================
juce::Rectangle<float> FoldKeyboard::computeKeyBounds (int index, int numKeys, bool isBlackKey,
                                                       float width, float height) noexcept
{
    auto bounds = computeSlot (index, numKeys, width, height);

    // The min keeps the height from going negative: at height 100 a black key is 80 tall, at
    // height 15 it is 0.
    if (isBlackKey)
        bounds.setHeight (height - std::min (height, blackKeyShortening));

    return bounds;
}

void FoldKeyboard::setPitches (const std::vector<Pitch>& pitches)
{
    // New keys all start inKey; the stored sounding pitches are not reapplied here, so keys show
    // as sounding again only after the next setSoundingPitches.
    keys.clear();

    for (const auto& pitch : pitches)
        keys.push_back ({ getSimplestSpelling (pitch), KeyState::inKey, {} });

    // An empty list leaves no keys but keeps the previous marker pitch.
    if (! pitches.empty())
        firstPitch = pitches.front();

    layoutKeys();
    repaint();
}

void FoldKeyboard::showNaturalNotes()
{
    std::vector<Pitch> naturals;

    // The loop stops one short of AlphabeticPitchClass::getNumValues(); each staff position
    // becomes that natural (alteration 0) in octave 4.
    for (int staffPosition = 0; staffPosition < AlphabeticPitchClass::getNumValues() - 1; ++staffPosition)
        naturals.emplace_back (PitchClass (AlphabeticPitchClass (staffPosition), 0), 4);

    setPitches (naturals);
}

void FoldKeyboard::setSoundingPitches (const std::vector<Pitch>& pitches)
{
    soundingPitches = pitches;
    updateSoundingStates();
    repaint();
}

void FoldKeyboard::setSpelling (int newSpelling)
{
    // Spelling changes only the labels, not the layout, so a repaint is enough.
    if (storeSpelling (newSpelling))
        repaint();
}

Pitch FoldKeyboard::getPitchAt (juce::Point<float> position) const
{
    // Returns the first key whose bounds hold the point, or a default Pitch; the part of a black
    // key's slot below its shortened bounds hits no key.
    for (const auto& key : keys)
        if (key.bounds.contains (position))
            return key.pitch;

    return {};
}

//==============================================================================
void FoldKeyboard::layoutKeys()
{
    // Bounds come from the current width and height, so this must run again after any resize or
    // change of the key list.
    const auto numKeys = (int) keys.size();

    for (int i = 0; i < numKeys; ++i)
        keys[(size_t) i].bounds = computeKeyBounds (i, numKeys, isBlack (keys[(size_t) i].pitch),
                                                    (float) getWidth(), (float) getHeight());
}

void FoldKeyboard::updateSoundingStates()
{
    for (auto& key : keys)
    {
        // Matching by semitone count of the pitch class ignores spelling and octave: a sounding
        // C#5 lights a key spelled Db4.
        const auto semitones = key.pitch.getPitchClass().getNumSemitones();
        const auto sounds = std::any_of (soundingPitches.begin(), soundingPitches.end(), [semitones] (const Pitch& p)
        {
            return p.getPitchClass().getNumSemitones() == semitones;
        });

        key.state = sounds ? KeyState::sounding : KeyState::inKey;
    }
}

//==============================================================================
void FoldKeyboard::paint (juce::Graphics& g)
{
    // Keys are drawn in list order, then the shadow on top of all of them.
    for (const auto& key : keys)
        drawKey (g, key);

    drawTopShadow (g);
}

void FoldKeyboard::drawKey (juce::Graphics& g, const Key& key) const
{
    const auto black = isBlack (key.pitch);
    const auto& colours = black ? blackKeyColours : naturalKeyColours;
    const auto sounding = key.state == KeyState::sounding;
    const auto x = key.bounds.getX(), y = key.bounds.getY(), w = key.bounds.getWidth(), h = key.bounds.getHeight();

    // The keys hang from above the top edge, so only their bottom corners show rounded.
    const juce::Rectangle<float> hanging (x, y - 10.0f, w, h + 10.0f);
    g.setColour (juce::Colour (sounding ? colours.soundingFill : colours.fill));
    g.fillRoundedRectangle (hanging, cornerSize);
    g.setColour (juce::Colour (colours.outline));
    g.drawRoundedRectangle (hanging, cornerSize, 3.0f);

    // A sounding key gets a shadow under its exact shape and a narrower fill on top: for w 60 and
    // h 100 the fill spans x+5 to x+55 and y-5 to y+98.
    if (sounding)
    {
        juce::Path shape;
        shape.addRoundedRectangle (x, y, w, h, cornerSize, cornerSize, true, true, true, true);
        juce::DropShadow (juce::Colour (Palette::keyShadow), 4, { 0, 2 }).drawForPath (g, shape);
        g.setColour (juce::Colour (colours.soundingFill));
        g.fillRoundedRectangle (juce::Rectangle<float> (x + 5.0f, y - 5.0f, std::max (0.0f, w - 10.0f),
                                                        std::max (0.0f, h + 3.0f)),
                                cornerSize);
    }

    // The label font is 18 unless the key is short: at h 10 it is 10.8.
    g.setFont (std::min (18.0f, (h + 2.0f) * 0.9f));

    // The marker compares MIDI note numbers, so unlike sounding it depends on the octave, while a
    // different spelling of the same note still counts.
    const auto marked = key.pitch.getMidiNoteNumber() == firstPitch.getMidiNoteNumber();
    // Both marker boxes are 20 px in from each side, so a key 40 px wide or less gets a zero-width
    // box; the natural key's box is 7 px shorter.
    const auto markerArea = black ? juce::Rectangle<float> (x + 20.0f, y + h / 2.0f + 5.0f, std::max (0.0f, w - 40.0f),
                                                            std::max (0.0f, h / 2.0f - 12.0f))
                                  : juce::Rectangle<float> (x + 20.0f, y + h / 2.0f + 4.0f, std::max (0.0f, w - 40.0f),
                                                            std::max (0.0f, h / 2.0f - 19.0f));

    if (marked)
    {
        g.setColour (juce::Colour (sounding ? Palette::faint : Palette::charcoal));
        g.fillRoundedRectangle (markerArea, 5.0f);
    }

    juce::Colour textColour;

    // A marked key's label takes the key fill shades so it reads against the dark marker.
    if (marked)
        textColour = juce::Colour (sounding ? Shades::soundingKey : Shades::naturalKey);
    else if (black)
        textColour = juce::Colour (sounding ? Palette::accentBlue : Palette::brightText);
    else
        textColour = juce::Colour (Palette::charcoal);

    g.setColour (textColour);

    // Natural keys show their own letter; only black keys are respelled.
    if (! black)
    {
        g.drawText (key.pitch.getPitchClass().getAlphabeticPitchClass().getName(),
                    juce::Rectangle<float> (x, y + 30.0f, w, std::max (0.0f, h - 30.0f)),
                    juce::Justification::centred, false);
        return;
    }

    // The letter is drawn 5 px left of centre and the accidental to its right: a flat sign (-1)
    // for preferFlats, a sharp (1) for any other spelling.
    const auto respelled = respellPitchClass (key.pitch.getPitchClass(), getSpelling());
    g.drawText (respelled.getAlphabeticPitchClass().getName(),
                juce::Rectangle<float> (x - 5.0f, y + 30.0f, w, std::max (0.0f, h - 30.0f)),
                juce::Justification::centred, false);
    drawAccidental (g, getSpelling() == preferFlats ? -1 : 1,
                    { x + 15.0f, y + 41.5f, std::max (0.0f, w - 20.0f), std::max (0.0f, h - 52.5f) },
                    textColour);
}
