#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include <juce_events/juce_events.h>

#include "plugin/processor/AnalysisPageState.h"
#include "plugin/processor/AnalysisResult.h"
#include "plugin/processor/RealtimeSnapshot.h"
#include "plugin/processor/Settings.h"
#include "plugin/processor/ViewController.h"

class PluginProcessor;

/**
    The real-time page's state: the page state every analysis page has (AnalysisPageState) plus
    the analysing switch and the snapshot the audio thread reads.

    Setters run on the message thread and notify only on a change; resetAnalysis always notifies.
    setResult drops a result equal to the stored one or weak (isWeakResult).

    The detected tuning goes to the preview synthesiser when the settings ask for it and the
    real-time page is showing: on each accepted result, on every page change and on every settings
    change.

    Audio thread: acquireAudioSnapshot is the only member it may call. The message thread publishes
    a new RealtimeSnapshot after every change of key, gain, chords or fold-keys through a lock-free
    triple buffer: neither side waits, the audio thread never allocates, and the snapshot it holds
    is never written while it reads it.
*/
class RealtimeController : public AnalysisPageState,
                           public ViewController::Listener,
                           public Settings::Listener
{
public:
    class Listener : public AnalysisPageState::Listener
    {
    public:
        virtual void analysingChanged() {}
        virtual void analysisReset() {}

    protected:
        ~Listener() = default;
    };

    /** Starts analysing, no key selected, gain 0.5, all options off, sharps, no result. */
    explicit RealtimeController (PluginProcessor& owner);
    ~RealtimeController();

    bool isAnalysing() const noexcept                               { return analysing; }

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
    void addListener (Listener* listener)                           { addPageListener (listener); }
    /** Removes the listener if present; a null pointer does nothing. */
    void removeListener (Listener* listener)                        { removePageListener (listener); }

    /** Audio thread only (one consumer): the latest published snapshot. The reference stays valid
        and unchanged until the next call. Never blocks, never allocates. */
    const RealtimeSnapshot& acquireAudioSnapshot() noexcept;

    // ViewController::Listener and Settings::Listener: both re-apply the tuning.
    void viewChanged() override;
    void settingsChanged() override;

private:
    void audioOptionsChanged (bool keyChanged) override;

    bool analysing = true;

    // Triple buffer: the message thread fills slots[writeIndex] and swaps it into middle; the audio
    // thread swaps its slots[readIndex] out for middle when middle holds a fresh snapshot.
    static constexpr int freshBit = 4;
    std::array<RealtimeSnapshot, 3> slots;
    std::atomic<int> middle { 1 };
    int writeIndex = 0;                     // message thread
    int readIndex = 2;                      // audio thread
    std::uint32_t keySerial = 0;            // message thread
};
