/*
 * Shared mouse handling and geometry for the on-screen keyboards. Presses, drags and releases
 * become pitches passed to the subclass's notifyPitchClicked, while currentPitch remembers the
 * last one so a drag reports only on a change of key. spelling, changed only through
 * storeSpelling, decides how the chord root is written. Subclasses supply getPitchAt and
 * layoutKeys, and resized calls layoutKeys before placing the chord name.
 */
#include "plugin/editor/PitchKeyboard.h"

#include "ui_toolkit/DrawableFills.h"

using namespace tavrel::MusicTheory;

PitchKeyboard::PitchKeyboard()
{
    addChildComponent (chordName);
    // Keeps the name above the key components that subclasses add later.
    chordName.setAlwaysOnTop (true);
}

PitchKeyboard::~PitchKeyboard() = default;

Pitch PitchKeyboard::getPitchAt (const juce::MouseEvent& e) const
{
    return getPitchAt (juce::Point<int> (e.x, e.y).toFloat());
}

void PitchKeyboard::showChordName (const Chord& chord)
{
    const auto hasRoot = chord.getRoot() != PitchClass::none;
    chordName.setVisible (hasRoot);

    if (! hasRoot)
        return;

    const Chord respelled (respellPitchClass (chord.getRoot(), spelling), chord.getType());
    chordName.setText (juce::String (respelled.getName()).removeCharacters (":"));
}

bool PitchKeyboard::isBlack (const Pitch& pitch) noexcept
{
    return pitch.getPitchClass().getAccidental() != 0;
}

juce::Rectangle<float> PitchKeyboard::computeSlot (int index, int numKeys, float width, float height) noexcept
{
    // Example: width 104 and 10 keys give slots 10 wide, so key 3 starts at x = 32.
    const auto slotWidth = (width - 4.0f) / (float) numKeys;
    return { 2.0f + (float) index * slotWidth, 0.0f, slotWidth, height };
}

juce::Rectangle<int> PitchKeyboard::computeChordNameBounds (int width) noexcept
{
    // Example: width 200 gives x 75 to 125.
    return { width / 2 - 25, 0, 50, 20 };
}

void PitchKeyboard::mouseDown (const juce::MouseEvent& e)
{
    currentPitch = getPitchAt (e);
    notifyPitchClicked (currentPitch);
}

void PitchKeyboard::mouseDrag (const juce::MouseEvent& e)
{
    const auto pitch = getPitchAt (e);

    // Compared by MIDI note, so moving within one key, or further off the keys, reports nothing
    // new.
    if (pitch.getMidiNoteNumber() == currentPitch.getMidiNoteNumber())
        return;

    currentPitch = pitch;
    notifyPitchClicked (currentPitch);
}

void PitchKeyboard::mouseUp (const juce::MouseEvent&)
{
    // currentPitch is left as it was; only the report says no pitch.
    notifyPitchClicked (Pitch());
}

void PitchKeyboard::resized()
{
    layoutKeys();
    chordName.setBounds (computeChordNameBounds (getWidth()));
}

bool PitchKeyboard::storeSpelling (int newSpelling) noexcept
{
    // An unchanged value returns false.
    if (newSpelling == spelling)
        return false;

    spelling = newSpelling;
    return true;
}

void PitchKeyboard::drawTopShadow (juce::Graphics& g) const
{
    const auto black = juce::Colours::black;
    // Alpha 0x80 at the top edge fades to 0 at y = 6.
    g.setGradientFill (juce::ColourGradient (black.withAlpha ((juce::uint8) 0x80), 0.0f, 0.0f,
                                             black.withAlpha ((juce::uint8) 0x00), 0.0f, 6.0f, false));
    g.fillRect (0, 0, getWidth(), 6);
}

void PitchKeyboard::drawAccidental (juce::Graphics& g, int accidental, juce::Rectangle<float> area,
                                    juce::Colour colour) const
{
    auto* glyph = glyphs->getGlyph (accidental);

    // Accidentals without a glyph draw nothing.
    if (glyph == nullptr)
        return;

    // The glyph comes from a shared resource, so its fill is set again before each draw.
    tavrel::setDrawableFill (*glyph, colour);
    glyph->drawWithin (g, area, juce::RectanglePlacement::centred, 1.0f);
}
