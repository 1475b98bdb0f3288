#pragma once

#include <vector>

#include "music_theory/Pitch.h"
#include "plugin/editor/PitchKeyboard.h"

/**
    The folded keyboard: one equal key per pitch it is given (the seven notes of the selected key,
    or the naturals C4 to B4), side by side, black keys 20 px shorter. A key sounds when any pitch
    of its pitch class sounds, in any octave. The first key carries the marker.

    Message thread only.
*/
class FoldKeyboard : public ListenedPitchKeyboard<FoldKeyboard>
{
public:
    struct Key
    {
        tavrel::MusicTheory::Pitch pitch;
        KeyState state = KeyState::inKey;   // inKey or sounding
        juce::Rectangle<float> bounds;
    };

    static constexpr float blackKeyShortening = 20.0f;

    FoldKeyboard();
    ~FoldKeyboard() override;

    /** One key per pitch, in order, each with its simplest spelling and not sounding; a non-empty
        list's first pitch carries the marker. Lays the keys out and repaints. */
    void setPitches (const std::vector<tavrel::MusicTheory::Pitch>& pitches);

    /** setPitches with C4, D4, E4, F4, G4, A4, B4. */
    void showNaturalNotes();

    /** Keys whose pitch class (by semitone index) is among these pitches' sound; repaints. */
    void setSoundingPitches (const std::vector<tavrel::MusicTheory::Pitch>& pitches);

    /** Stores the spelling of black keys; repaints only when it changed. */
    void setSpelling (int newSpelling);

    using PitchKeyboard::getPitchAt;
    tavrel::MusicTheory::Pitch getPitchAt (juce::Point<float> position) const override;

    const std::vector<Key>& getKeys() const noexcept            { return keys; }

    /** The pitch whose key carries the marker: C4 at first, then the first pitch of the last
        non-empty list given to setPitches. */
    const tavrel::MusicTheory::Pitch& getFirstPitch() const noexcept   { return firstPitch; }

    /** The bounds of key index among numKeys on a fold keyboard of the given size: its slot, a
        black key's height reduced by up to 20 px. */
    static juce::Rectangle<float> computeKeyBounds (int index, int numKeys, bool isBlackKey,
                                                    float width, float height) noexcept;

    void paint (juce::Graphics& g) override;

private:
    void layoutKeys() override;
    void updateSoundingStates();
    void drawKey (juce::Graphics& g, const Key& key) const;

    tavrel::MusicTheory::Pitch firstPitch;
    std::vector<tavrel::MusicTheory::Pitch> soundingPitches;
    std::vector<Key> keys;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FoldKeyboard)
};
