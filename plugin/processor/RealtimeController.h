#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include <juce_events/juce_events.h>

#include "music_theory/Key.h"
#include "music_theory/KeyHelpers.h"
#include "music_theory/PitchClass.h"
#include "plugin/processor/AnalysisResult.h"
#include "plugin/processor/Settings.h"
#include "plugin/processor/SubjectListeners.h"
#include "plugin/processor/ViewController.h"

class PluginProcessor;

/** True when the three fullProfileKeys scores, summed in float in list order, are 0.25 or less:
    too little evidence to replace a result (near silence gives about 1/12 for each). Any thread. */
bool isWeakResult (AnalysisResult result);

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

/**
    The real-time page's state: the selected key, the preview gain, the chords, fold-keys and
    keyboard options, the analysing switch, the spelling and the last accepted analysis result.

    Setters run on the message thread, compare with the stored value and notify their listeners
    (synchronously, last added first) only on a change; resetAnalysis always notifies. setResult
    drops a result equal to the stored one or weak (isWeakResult).

    The detected tuning goes to the preview synthesiser when the settings ask for it and the
    real-time page is showing: on each accepted result, on every page change and on every settings
    change.

    Audio thread: acquireAudioSnapshot is the only member it may call. The message thread publishes
    a new RealtimeSnapshot after every change of key, gain, chords or fold-keys through a lock-free
    triple buffer: neither side waits, the audio thread never allocates, and the snapshot it holds
    is never written while it reads it.
*/
class RealtimeController : public ViewController::Listener,
                           public Settings::Listener
{
public:
    class Listener
    {
    public:
        virtual void selectedKeyChanged() {}
        virtual void keyboardShownChanged() {}
        virtual void gainChanged() {}
        virtual void resultChanged() {}
        virtual void chordsChanged() {}
        virtual void foldKeysChanged() {}
        virtual void analysingChanged() {}
        virtual void analysisReset() {}
        virtual void spellingChanged() {}

    protected:
        ~Listener() = default;
    };

    /** Starts analysing, no key selected, gain 0.5, all options off, sharps, no result. */
    explicit RealtimeController (PluginProcessor& owner);
    ~RealtimeController();

    RealtimeController (const RealtimeController&) = delete;
    RealtimeController& operator= (const RealtimeController&) = delete;

    int getSelectedIndex() const noexcept                           { return selectedIndex; }
    const tavrel::MusicTheory::Key& getSelectedKey() const noexcept { return selectedKey; }
    float getGain() const noexcept                                  { return gain; }
    bool getChords() const noexcept                                 { return chords; }
    bool getFoldKeys() const noexcept                               { return foldKeys; }
    bool getKeyboardShown() const noexcept                          { return keyboardShown; }
    bool isAnalysing() const noexcept                               { return analysing; }
    int getSpelling() const noexcept                                { return spelling; }
    AnalysisResult getResult() const                                { return result; }

    /** Index 0 to 2 of the detected key the user selected; notifies selectedKeyChanged. */
    void setSelectedIndex (int index);
    void setSelectedKey (tavrel::MusicTheory::Key key);
    void setKeyboardShown (bool shouldShow);
    /** The preview level 0 to 1, also the velocity of previews and reshaped MIDI. */
    void setGain (float newGain);
    void setChords (bool shouldAddChords);
    void setFoldKeys (bool shouldFoldKeys);
    /** 1 sharps, 0 flats. */
    void setSpelling (int newSpelling);

    /** Also switches the analysis node (which starts a new engine when needed). */
    void setAnalysing (bool shouldAnalyse);

    /** Resets the analysis node and clears the stored result, then tells listeners analysisReset
        (always; resultChanged first when a result was cleared). The analysing value itself stays:
        the page answers analysisReset with setAnalysing (false). */
    void resetAnalysis();

    /** Stores a result unless it equals the stored one or is weak; then applies its tuning and
        notifies resultChanged. */
    void setResult (AnalysisResult newResult);

    /** A null listener or one already present is ignored. */
    void addListener (Listener* listener);
    /** Removes the listener if present; a null pointer does nothing. */
    void removeListener (Listener* listener);

    /** Audio thread only (one consumer): the latest published snapshot. The reference stays valid
        and unchanged until the next call. Never blocks, never allocates. */
    const RealtimeSnapshot& acquireAudioSnapshot() noexcept;

    // ViewController::Listener and Settings::Listener: both re-apply the tuning.
    void viewChanged() override;
    void settingsChanged() override;

    /** Sets the synth's tuning to the result's (440 Hz when none) when the settings ask for it and
        the real-time page shows. */
    void applyTuningToSynth();

private:
    void publishSnapshot (bool keyChanged);

    int selectedIndex = 0;
    tavrel::MusicTheory::Key selectedKey = tavrel::MusicTheory::noKey();
    float gain = 0.5f;
    bool chords = false;
    bool foldKeys = false;
    bool keyboardShown = false;
    bool analysing = true;
    int spelling = 1;
    AnalysisResult result;
    SubjectListeners<Listener> listeners;
    PluginProcessor& owner;

    // Triple buffer: the message thread fills slots[writeIndex] and swaps it into middle; the audio
    // thread swaps its slots[readIndex] out for middle when middle holds a fresh snapshot.
    static constexpr int freshBit = 4;
    std::array<RealtimeSnapshot, 3> slots;
    std::atomic<int> middle { 1 };
    int writeIndex = 0;                     // message thread
    int readIndex = 2;                      // audio thread
    std::uint32_t keySerial = 0;            // message thread
};
