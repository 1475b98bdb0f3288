/*
 * Keeps the real-time page's state and turns the key, gain, chords and fold-keys options into
 * RealtimeSnapshot values for the audio thread. audioOptionsChanged fills the writer's slot and
 * swaps it into middle. acquireAudioSnapshot takes that slot when the fresh bit is set. Analysing
 * and reset go on to the owner's analysis node when there is one, and results, page changes and
 * settings changes re-apply the tuning.
 */
#include "plugin/processor/RealtimeController.h"

#include "music_theory/KeyHelpers.h"
#include "plugin/processor/AnalysisProcessor.h"
#include "plugin/processor/PluginProcessor.h"

namespace
{
    void fillKeyTables (RealtimeSnapshot& snapshot)
    {
        snapshot.keyPitchClasses = tavrel::MusicTheory::getKeyPitchClasses (snapshot.key);
        // Slots are reused, so the previous key's tables are cleared before this key's are
        // written.
        snapshot.semitoneInKey.fill (false);
        snapshot.chordTones.fill ({});

        const auto& pitchClasses = snapshot.keyPitchClasses;
        const auto numDegrees = (int) pitchClasses.size();

        // Stacked diatonic thirds on each degree: the same triads as getChordForPitchInKey, as
        // semitone offsets so that the audio thread needs no music-theory objects.
        for (int degree = 0; degree < numDegrees; ++degree)
        {
            const auto root = pitchClasses[(size_t) degree].getNumSemitones();

            if (snapshot.semitoneInKey[(size_t) root])
                continue; // the first degree with this semitone index wins

            snapshot.semitoneInKey[(size_t) root] = true;

            // A key with fewer than seven pitch classes only marks its semitones, and numTones
            // stays 0.
            if (numDegrees < 7)
                continue;

            auto& tones = snapshot.chordTones[(size_t) root];
            tones.numTones = 2;

            for (int i = 0; i < 2; ++i)
            {
                const auto other = pitchClasses[(size_t) ((degree + 2 * (i + 1)) % numDegrees)].getNumSemitones();
                // The double modulo keeps the offset in 0 to 11 when a tone wraps past the octave:
                // with pitch classes 0, 2, 4, 5, 7, 9, 11, root 11 takes 2 and 5, giving (-9 % 12
                // + 12) % 12 = 3 and 6.
                tones.semitonesAboveRoot[(size_t) i] = ((other - root) % 12 + 12) % 12;
            }
        }
    }
}

RealtimeController::RealtimeController (PluginProcessor& ownerToUse)
    : AnalysisPageState (ownerToUse, ViewController::realtimePage)
{
    RealtimeSnapshot initial;
    initial.key = getSelectedKey();
    fillKeyTables (initial);
    initial.gain = getGain();
    initial.chords = getChords();
    initial.foldKeys = getFoldKeys();
    initial.keySerial = keySerial;

    // Every slot holds a complete snapshot before the first publish.
    for (auto& slot : slots)
        slot = initial;
}

RealtimeController::~RealtimeController() = default;

void RealtimeController::audioOptionsChanged (bool keyChanged)
{
    auto& slot = slots[(size_t) writeIndex];

    if (keyChanged)
        ++keySerial;

    // A slot that last held an older key is brought up to date as well.
    if (keyChanged || slot.keySerial != keySerial)
    {
        slot.key = getSelectedKey();
        fillKeyTables (slot);
    }

    slot.keySerial = keySerial;
    slot.gain = getGain();
    slot.chords = getChords();
    slot.foldKeys = getFoldKeys();

    // From the start (write 0, middle 1, read 2), middle becomes 0|4 and the writer fills slot 1
    // next; the release publishes the slot's fields.
    writeIndex = middle.exchange (writeIndex | freshBit, std::memory_order_acq_rel) & ~freshBit;
}

const RealtimeSnapshot& RealtimeController::acquireAudioSnapshot() noexcept
{
    // The relaxed load only decides whether to swap, and the exchange's acquire makes the fields
    // visible. Continuing, the reader leaves 2 in middle and reads slot 0.
    if ((middle.load (std::memory_order_relaxed) & freshBit) != 0)
        readIndex = middle.exchange (readIndex, std::memory_order_acq_rel) & ~freshBit;

    return slots[(size_t) readIndex];
}

void RealtimeController::setAnalysing (bool shouldAnalyse)
{
    if (shouldAnalyse == analysing)
        return;

    analysing = shouldAnalyse;

    if (auto* node = owner.getAnalysisProcessor())
        node->setAnalysing (shouldAnalyse);

    callControllerListeners<Listener> ([] (Listener& l) { l.analysingChanged(); });
}

void RealtimeController::resetAnalysis()
{
    if (auto* node = owner.getAnalysisProcessor())
        node->resetAnalysis();

    // The node has forgotten its result too; keeping ours would show it again in a reopened window.
    if (replaceResult ({}))
        callPageListeners ([] (AnalysisPageState::Listener& l) { l.resultChanged(); });

    callControllerListeners<Listener> ([] (Listener& l) { l.analysisReset(); });
}

void RealtimeController::setResult (AnalysisResult newResult)
{
    if (isWeakResult (newResult) || ! replaceResult (std::move (newResult)))
        return;

    // The tuning is applied before listeners hear of the result.
    applyTuningToSynth();
    callPageListeners ([] (AnalysisPageState::Listener& l) { l.resultChanged(); });
}

void RealtimeController::viewChanged()
{
    applyTuningToSynth();
}

void RealtimeController::settingsChanged()
{
    applyTuningToSynth();
}
