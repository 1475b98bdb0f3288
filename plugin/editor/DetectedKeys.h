#pragma once

#include <array>

#include <juce_gui_basics/juce_gui_basics.h>

#include "listeners/ListenerArray.h"
#include "music_theory/Key.h"
#include "music_theory/KeyHelpers.h"
#include "plugin/editor/Buttons.h"
#include "plugin/editor/ProbabilityCircle.h"
#include "plugin/processor/AnalysisResult.h"

/**
    The centre of both analysis pages: the three keys of a result, best first, as three overlapping
    key buttons stacked in a column, inside the probability circle whose arcs are the keys' scores.
    The user selects a key by clicking its button or its arc; the selected button grows, comes to
    the front and rounds its corners most, and the others shrink towards it. The owning page hears
    of every selection through Listener and passes it to its controller, which sends the index back
    through setSelectedIndex.

    Key names are shown respelled to the page's spelling ("---" for no key). Message thread only.
*/
class DetectedKeys : public juce::Component
{
public:
    /** Told of each selection, also of a repeated one (a click on the selected key's button).
        Implemented by the analysis pages. */
    class Listener
    {
    public:
        /** The key at this index (0 best to 2) was selected. */
        virtual void keySelected (const tavrel::MusicTheory::Key& key, int index) = 0;

    protected:
        ~Listener() = default;
    };

    static constexpr int numKeys = 3;
    using KeyList = std::array<KeyEstimate, numKeys>;

    /** The key buttons' bounds in a component of this size with the key at selectedIndex selected:
        a centred column 60 px inside the edges, the selected button largest and on the others'
        side of the gap, each button's laid-out bounds (cut to whole pixels) then grown by 12 px
        (selected) or 6 px (others) on every side and the selected one moved 2 px down. All empty
        for an index that is not 0 to 2. */
    static std::array<juce::Rectangle<int>, numKeys> getKeyButtonBounds (int width, int height, int selectedIndex);

    /** The corner sizes of the three key buttons with the key at selectedIndex selected: largest on
        the selected button, smaller with the distance from it. All 0 for an index that is not 0 to 2. */
    static std::array<float, numKeys> getCornerSizes (int selectedIndex);

    /** A key button's text: the key's name with its tonic respelled (tavrel::MusicTheory::
        preferSharps or preferFlats, see respellPitchClass), as "C#:min"; "---" for no key. */
    static juce::String getKeyText (const tavrel::MusicTheory::Key& key, int spelling);

    DetectedKeys();
    ~DetectedKeys() override;

    /** Shows a new key list: names, circle, and then keySelected for the key at the selected
        index. */
    void setKeys (const KeyList& newKeys);
    const KeyList& getKeys() const noexcept                         { return keys; }

    /** Selects the key at this index (0 to 2) as a click on it would, listeners included. An index
        outside 0 to 2 selects no key: no button moves, no segment is outlined and no listener is
        told. */
    void setSelectedIndex (int index);
    int getSelectedIndex() const noexcept                           { return selectedIndex; }

    /** tavrel::MusicTheory::preferSharps (at first) or preferFlats; renames the keys. */
    void setSpelling (int newSpelling);
    int getSpelling() const noexcept                                { return spelling; }

    /** A null listener or one already present is ignored; listeners are told last added first. */
    void addListener (Listener* listener);
    /** Removes the listener if present. */
    void removeListener (Listener* listener);

    /** The button of the key at this index (0 to 2), and the ring behind the buttons. */
    RoundedRectangleKeyDetectionButton& getKeyButton (int index)   { return keyButtons[(size_t) index]; }
    ProbabilityCircle& getProbabilityCircle() noexcept              { return circle; }

    void resized() override;

private:
    static bool isKeyIndex (int index) noexcept                     { return juce::isPositiveAndBelow (index, numKeys); }

    void arrangeButtons (int index);
    void updateKeyNames();
    void updateProbabilityCircle();

    std::array<RoundedRectangleKeyDetectionButton, numKeys> keyButtons;
    ProbabilityCircle circle;
    KeyList keys;
    int spelling = tavrel::MusicTheory::preferSharps;
    int selectedIndex = 0;
    tavrel::ListenerArray<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DetectedKeys)
};
