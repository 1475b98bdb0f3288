#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "music_theory/Key.h"
#include "music_theory/KeyHelpers.h"
#include "music_theory/PitchClass.h"

/**
    Everything the audio thread reads of the real-time page, as one whole value: the selected key
    with what the MIDI reshaping derives from it, the preview gain and the chords and fold-keys
    options. Built on the message thread; the audio thread only reads a published snapshot.
*/
struct RealtimeSnapshot
{
    /** The extra tones of the diatonic triad built on one scale degree, as semitones above the
        note: {0, 0} and numTones 0 for a pitch class outside the key. */
    struct ChordTones
    {
        int numTones = 0;
        std::array<int, 2> semitonesAboveRoot {};
    };

    tavrel::MusicTheory::Key key = tavrel::MusicTheory::noKey();    // the selected key
    std::vector<tavrel::MusicTheory::PitchClass> keyPitchClasses;   // getKeyPitchClasses (key); empty for no key
    std::array<bool, 12> semitoneInKey {};                          // by semitone index above C
    std::array<ChordTones, 12> chordTones {};                       // by semitone index of the root
    std::uint32_t keySerial = 0;                                    // changes whenever the key changes
    float gain = 0.5f;                                              // 0 to 1
    bool chords = false;
    bool foldKeys = false;
};
