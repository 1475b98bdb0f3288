#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "listeners/ListenerArray.h"
#include "music_theory/Chord.h"
#include "music_theory/KeyHelpers.h"
#include "music_theory/Pitch.h"
#include "plugin/editor/ChordNameTooltip.h"
#include "plugin/editor/ViewArtwork.h"

/** What a key of an on-screen keyboard shows. */
enum class KeyState
{
    normal = 0,     // outside the selected key
    inKey = 1,      // one of the selected key's notes
    sounding = 2    // sounding now (wins over inKey)
};

/**
    What the piano keyboard (Keyboard) and the fold keyboard (FoldKeyboard) have in common: the
    press, drag and release of keys reported as pitches, the spelling of black keys, the chord name
    shown at the top centre and the shadow along the top edge.

    A press reports the pitch under the mouse; a drag reports each key it enters (a drag off the
    keys reports the default Pitch once); a release reports the default Pitch, which means "no
    pitch". Keys lie side by side from x = 2, each slot (width - 4) / number of keys wide and as
    high as the keyboard.

    The keyboards know nothing of the processor or the controllers. Message thread only.
*/
class PitchKeyboard : public juce::Component
{
public:
    ~PitchKeyboard() override;

    /** The pitch of the key at the mouse event's whole-pixel position, or the default Pitch. */
    tavrel::MusicTheory::Pitch getPitchAt (const juce::MouseEvent& e) const;

    /** The pitch of the key at a point in local coordinates (left and top edges inclusive, right
        and bottom exclusive), or the default Pitch when no key lies there. */
    virtual tavrel::MusicTheory::Pitch getPitchAt (juce::Point<float> position) const = 0;

    /** Shows the chord's name (root respelled to the keyboard's spelling, ":" removed, as in
        "Emin") when its root is a pitch class, and hides it (keeping the text) for the no-chord
        value. */
    void showChordName (const tavrel::MusicTheory::Chord& chord);

    /** tavrel::MusicTheory::preferSharps or preferFlats (the latter at construction). */
    int getSpelling() const noexcept                            { return spelling; }

    /** The pitch of the last press or drag; the default Pitch until the first press. */
    const tavrel::MusicTheory::Pitch& getCurrentPitch() const noexcept  { return currentPitch; }

    const ChordNameTooltip& getChordNameTooltip() const noexcept    { return chordName; }

    /** A key is black when its pitch class has an accidental. */
    static bool isBlack (const tavrel::MusicTheory::Pitch& pitch) noexcept;

    /** The slot of key index among numKeys on a keyboard of the given size: (2 + index * s, 0, s,
        height) with s = (width - 4) / numKeys. */
    static juce::Rectangle<float> computeSlot (int index, int numKeys, float width, float height) noexcept;

    /** The bounds of the chord name on a keyboard of this width: 50 x 20 at the top centre. */
    static juce::Rectangle<int> computeChordNameBounds (int width) noexcept;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void resized() override;

protected:
    PitchKeyboard();

    /** Places the keys for the current size. */
    virtual void layoutKeys() = 0;

    /** Tells the keyboard's listeners, last added first. */
    virtual void notifyPitchClicked (const tavrel::MusicTheory::Pitch& pitch) = 0;

    /** Stores the spelling; returns whether it changed. */
    bool storeSpelling (int newSpelling) noexcept;

    /** Darkens the top 6 px, where the keys meet the control row above them. */
    void drawTopShadow (juce::Graphics& g) const;

    /** Draws the flat (-1) or sharp (+1) glyph tinted in the colour, centred within the area;
        any other accidental draws nothing. */
    void drawAccidental (juce::Graphics& g, int accidental, juce::Rectangle<float> area, juce::Colour colour) const;

private:
    tavrel::MusicTheory::Pitch currentPitch;
    int spelling = tavrel::MusicTheory::preferFlats;
    ChordNameTooltip chordName;
    juce::SharedResourcePointer<AccidentalGlyphs> glyphs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PitchKeyboard)
};

//==============================================================================
/**
    A PitchKeyboard that tells its own kind of listener of the pitches clicked: KeyboardType is the
    keyboard deriving from it, so a listener of both keyboards has one callback for each. Listeners
    are not owned and are called last added first; message thread only.
*/
template <typename KeyboardType>
class ListenedPitchKeyboard : public PitchKeyboard
{
public:
    class Listener
    {
    public:
        /** A press or a drag onto another key gives its pitch; a release gives the default Pitch. */
        virtual void pitchClicked (KeyboardType& keyboard, const tavrel::MusicTheory::Pitch& pitch) = 0;

    protected:
        ~Listener() = default;
    };

    void addListener (Listener* listener)                       { listeners.add (listener); }
    void removeListener (Listener* listener)                    { listeners.remove (listener); }

protected:
    ListenedPitchKeyboard() = default;

private:
    void notifyPitchClicked (const tavrel::MusicTheory::Pitch& pitch) final
    {
        listeners.call ([this, &pitch] (Listener& l) { l.pitchClicked (static_cast<KeyboardType&> (*this), pitch); });
    }

    tavrel::ListenerArray<Listener> listeners;
};
