#pragma once

#include <vector>

#include "music_theory/Pitch.h"
#include "plugin/editor/PitchKeyboard.h"

/**
    A piano keyboard of three octaves (C3 to B5 unless another lowest pitch is set) that shows which
    keys belong to the selected key, which sound, and marks one reference key (C4) with its name.

    Geometry: the keys take equal slots (PitchKeyboard::computeSlot). A black key is its slot
    widened by 1.1 px on each side and 0.75 of the height; a white key spans the full height and
    reaches under its black neighbours by fixed fractions of a slot (computeKeyGeometry), so the
    white keys of an octave share its twelve slots. Hit testing tries the black keys first, then
    every key, against the bounds of their shapes.

    Message thread only.
*/
class Keyboard : public ListenedPitchKeyboard<Keyboard>
{
public:
    struct Key
    {
        tavrel::MusicTheory::Pitch pitch;
        juce::Rectangle<float> slot;    // a black key's slot is stored widened
        juce::Path shape;               // what is drawn and hit-tested
        KeyState state = KeyState::normal;
    };

    /** Where one key lies within its slot. */
    struct KeyGeometry
    {
        juce::Rectangle<float> slot;    // the slot, widened for a black key
        juce::Rectangle<float> bounds;  // the shape: a rectangle with rounded bottom corners
        float cornerSize = 0.0f;
    };

    static constexpr float whiteCornerSize = 8.0f;
    static constexpr float blackCornerSize = 4.0f;

    Keyboard();
    ~Keyboard() override;

    /** Rebuilds the keys as three octaves from this pitch, lays them out and repaints. */
    void setLowestPitch (const tavrel::MusicTheory::Pitch& lowest);

    /** The selected key's pitches (any octaves); keys with the same MIDI number show as in key. */
    void setKeyPitches (const std::vector<tavrel::MusicTheory::Pitch>& pitches);

    /** The pitches sounding now; keys with the same MIDI number show as sounding. */
    void setSoundingPitches (const std::vector<tavrel::MusicTheory::Pitch>& pitches);

    /** The key with this pitch's MIDI number carries the marker (C4 at construction). Does not
        repaint. */
    void setMarkedPitch (const tavrel::MusicTheory::Pitch& pitch);
    const tavrel::MusicTheory::Pitch& getMarkedPitch() const noexcept  { return markedPitch; }

    /** Stores the spelling of black keys and repaints, changed or not. */
    void setSpelling (int newSpelling);

    using PitchKeyboard::getPitchAt;
    tavrel::MusicTheory::Pitch getPitchAt (juce::Point<float> position) const override;

    const std::vector<Key>& getKeys() const noexcept            { return keys; }

    /** The bounds of the shape of the key with this MIDI number; empty when there is none. */
    juce::Rectangle<float> getKeyBounds (int midiNoteNumber) const;

    /** The keys' pitches, three octaves from lowest, each with its simplest spelling (C, Db, D,
        Eb, E, F, Gb, G, Ab, A, Bb, B). */
    static std::vector<tavrel::MusicTheory::Pitch> makeKeyPitches (const tavrel::MusicTheory::Pitch& lowest);

    /** Where a key with this pitch lies in the given slot (see the class comment). */
    static KeyGeometry computeKeyGeometry (const tavrel::MusicTheory::Pitch& pitch, juce::Rectangle<float> slot);

    void paint (juce::Graphics& g) override;

private:
    void buildKeys (const tavrel::MusicTheory::Pitch& lowest);
    void layoutKeys() override;
    void updateKeyStates();

    void drawSeparations (juce::Graphics& g) const;
    void drawWhiteKey (juce::Graphics& g, const Key& key) const;
    void drawBlackKey (juce::Graphics& g, const Key& key) const;

    tavrel::MusicTheory::Pitch markedPitch;
    std::vector<tavrel::MusicTheory::Pitch> keyPitches;
    std::vector<tavrel::MusicTheory::Pitch> soundingPitches;
    std::vector<Key> keys;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Keyboard)
};
