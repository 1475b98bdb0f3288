#include "plugin/processor/RealtimeController.h"

#include "music_theory/KeyHelpers.h"
#include "plugin/processor/AnalysisProcessor.h"
#include "plugin/processor/PluginProcessor.h"
#include "plugin/processor/Synth.h"

bool isWeakResult (AnalysisResult result)
{
    // Summed in float and in order: twelve equal minor keys after silence score 1/12 each, and
    // only the float sum of three of them lands on 0.25 exactly.
    float sum = 0.0f;

    for (const auto& estimate : result.fullProfileKeys)
        sum += estimate.score;

    return sum <= 0.25f;
}

namespace
{
    void fillKeyTables (RealtimeSnapshot& snapshot)
    {
        snapshot.keyPitchClasses = tavrel::MusicTheory::getKeyPitchClasses (snapshot.key);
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

            if (numDegrees < 7)
                continue;

            auto& tones = snapshot.chordTones[(size_t) root];
            tones.numTones = 2;

            for (int i = 0; i < 2; ++i)
            {
                const auto other = pitchClasses[(size_t) ((degree + 2 * (i + 1)) % numDegrees)].getNumSemitones();
                tones.semitonesAboveRoot[(size_t) i] = ((other - root) % 12 + 12) % 12;
            }
        }
    }
}

RealtimeController::RealtimeController (PluginProcessor& ownerToUse)
    : owner (ownerToUse)
{
    RealtimeSnapshot initial;
    initial.key = selectedKey;
    fillKeyTables (initial);
    initial.gain = gain;
    initial.chords = chords;
    initial.foldKeys = foldKeys;
    initial.keySerial = keySerial;

    for (auto& slot : slots)
        slot = initial;
}

RealtimeController::~RealtimeController() = default;

void RealtimeController::publishSnapshot (bool keyChanged)
{
    auto& slot = slots[(size_t) writeIndex];

    if (keyChanged)
    {
        ++keySerial;
        slot.key = selectedKey;
        fillKeyTables (slot);
    }
    else if (slot.keySerial != keySerial)
    {
        // This slot last held an older key: bring it up to date from the newest snapshot we wrote.
        slot.key = selectedKey;
        fillKeyTables (slot);
    }

    slot.keySerial = keySerial;
    slot.gain = gain;
    slot.chords = chords;
    slot.foldKeys = foldKeys;

    writeIndex = middle.exchange (writeIndex | freshBit, std::memory_order_acq_rel) & ~freshBit;
}

const RealtimeSnapshot& RealtimeController::acquireAudioSnapshot() noexcept
{
    if ((middle.load (std::memory_order_relaxed) & freshBit) != 0)
        readIndex = middle.exchange (readIndex, std::memory_order_acq_rel) & ~freshBit;

    return slots[(size_t) readIndex];
}

void RealtimeController::setSelectedIndex (int index)
{
    if (index == selectedIndex)
        return;

    selectedIndex = index;
    listeners.call ([] (Listener& l) { l.selectedKeyChanged(); });
}

void RealtimeController::setSelectedKey (tavrel::MusicTheory::Key key)
{
    if (! (key != selectedKey))
        return;

    selectedKey = std::move (key);
    publishSnapshot (true);
    listeners.call ([] (Listener& l) { l.selectedKeyChanged(); });
}

void RealtimeController::setKeyboardShown (bool shouldShow)
{
    if (shouldShow == keyboardShown)
        return;

    keyboardShown = shouldShow;
    listeners.call ([] (Listener& l) { l.keyboardShownChanged(); });
}

void RealtimeController::setGain (float newGain)
{
    if (newGain == gain)
        return;

    gain = newGain;
    publishSnapshot (false);
    listeners.call ([] (Listener& l) { l.gainChanged(); });
}

void RealtimeController::setChords (bool shouldAddChords)
{
    if (shouldAddChords == chords)
        return;

    chords = shouldAddChords;
    publishSnapshot (false);
    listeners.call ([] (Listener& l) { l.chordsChanged(); });
}

void RealtimeController::setFoldKeys (bool shouldFoldKeys)
{
    if (shouldFoldKeys == foldKeys)
        return;

    foldKeys = shouldFoldKeys;
    publishSnapshot (false);
    listeners.call ([] (Listener& l) { l.foldKeysChanged(); });
}

void RealtimeController::setSpelling (int newSpelling)
{
    if (newSpelling == spelling)
        return;

    spelling = newSpelling;
    listeners.call ([] (Listener& l) { l.spellingChanged(); });
}

void RealtimeController::setAnalysing (bool shouldAnalyse)
{
    if (shouldAnalyse == analysing)
        return;

    analysing = shouldAnalyse;

    if (auto* node = owner.getAnalysisProcessor())
        node->setAnalysing (shouldAnalyse);

    listeners.call ([] (Listener& l) { l.analysingChanged(); });
}

void RealtimeController::resetAnalysis()
{
    if (auto* node = owner.getAnalysisProcessor())
        node->resetAnalysis();

    // The node has forgotten its result too; keeping ours would show it again in a reopened window.
    if (result != AnalysisResult())
    {
        result = AnalysisResult();
        listeners.call ([] (Listener& l) { l.resultChanged(); });
    }

    listeners.call ([] (Listener& l) { l.analysisReset(); });
}

void RealtimeController::setResult (AnalysisResult newResult)
{
    if (newResult == result || isWeakResult (newResult))
        return;

    result = std::move (newResult);
    applyTuningToSynth();
    listeners.call ([] (Listener& l) { l.resultChanged(); });
}

void RealtimeController::addListener (Listener* listener)
{
    listeners.add (listener);
}

void RealtimeController::removeListener (Listener* listener)
{
    listeners.remove (listener);
}

void RealtimeController::viewChanged()
{
    applyTuningToSynth();
}

void RealtimeController::settingsChanged()
{
    applyTuningToSynth();
}

void RealtimeController::applyTuningToSynth()
{
    if (! owner.getSettings().getMatchTuningFrequency())
        return;

    if (owner.getViewController().getView() != 1)
        return;

    if (auto* synth = owner.getSynth())
        synth->getTuningParameter() = result.tuningFrequency != 0.0f ? result.tuningFrequency : 440.0f;
}
