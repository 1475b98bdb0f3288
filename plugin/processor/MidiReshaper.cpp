#include "plugin/processor/MidiReshaper.h"

#include <algorithm>
#include <limits>

namespace
{
// Room for the largest burst one block can produce (every table note and its two chord tones
// switched off at once, 9 bytes an event), so the reshaping does not allocate.
constexpr int reshapedMidiBytes = 4096;

/** Appends an event to the bytes of a juce::MidiBuffer whose events all lie at or before the
    position, in JUCE 7's layout: the position (int32), the size (uint16), the message. The
    buffer then holds what MidiBuffer::addEvent would make of it, which searches the whole buffer
    for every event; the bytes are those of a message that a MidiBuffer held or of a whole
    channel message, whose size addEvent would keep. */
void appendEvent (juce::Array<juce::uint8>& bytes, const juce::uint8* message, int numBytes, int position)
{
    juce::uint8 header[sizeof (juce::int32) + sizeof (juce::uint16)];
    juce::writeUnaligned<juce::int32> (header, (juce::int32) position);
    juce::writeUnaligned<juce::uint16> (header + sizeof (juce::int32), (juce::uint16) numBytes);
    bytes.addArray (static_cast<const juce::uint8*> (header), (int) sizeof (header));
    bytes.addArray (message, numBytes);
}
} // namespace

MidiReshaper::MidiReshaper()
{
    reshapedMidi.ensureSize (reshapedMidiBytes);
    startEvents.ensureStorageAllocated (reshapedMidiBytes);
    reset();
}

void MidiReshaper::reset() noexcept
{
    chordNoteTable.fill (ChordNoteEntry {});

    for (auto& state : noteOnStates)
        state.store (false, std::memory_order_relaxed);
}

juce::uint8 MidiReshaper::toVelocityByte (float level) noexcept
{
    return (juce::uint8) juce::jlimit (0, 127, juce::roundToInt (level * 127.0f));
}

void MidiReshaper::reshape (const juce::MidiBuffer& hostMidi, const RealtimeSnapshot& snapshot)
{
    // The output is built in order of position, each event appended (see addEvent), so a block
    // costs time in proportion to its events.
    reshapedMidi.clear();
    startEvents.clearQuick();
    lastPosition = std::numeric_limits<int>::min();
    startRegionEnd = 0;
    startedThisBlock.fill (false);
    numPendingTones = 0;

    if (snapshot.chords != lastChordsOption)
    {
        lastChordsOption = snapshot.chords;
        const juce::uint8 allNotesOff[] = { 0xb0, 0x7b, 0x00 };
        appendEvent (startEvents, allNotesOff, 3, 0);
    }

    const auto velocity = toVelocityByte (snapshot.gain);

    for (const auto metadata : hostMidi)
    {
        const auto* data = metadata.data;
        const auto size = metadata.numBytes;
        const auto position = metadata.samplePosition;

        if (size <= 0)
            continue;

        if (numPendingTones > 0 && position > pendingTones[0].position)
            addPendingTones (-1);

        const auto type = data[0] & 0xf0;

        if (size < 3 || (type != 0x80 && type != 0x90))
        {
            // Any other message keeps its bytes; a channel message moves to channel 1.
            if (data[0] >= 0x80 && data[0] < 0xf0 && size <= 3)
            {
                juce::uint8 bytes[3] = { (juce::uint8) type, 0, 0 };
                std::copy (data + 1, data + size, bytes + 1);
                addEvent (bytes, size, position);
            }
            else
            {
                addEvent (data, size, position);
            }

            continue;
        }

        const auto note = data[1] & 0x7f;

        if (type == 0x90 && data[2] > 0)
        {
            if (snapshot.foldKeys && ! snapshot.semitoneInKey[(size_t) (note % 12)])
                continue;

            if (lastChordsOption)
                endNotesFromEarlierBlocks();

            addNoteOn (note, velocity, position, snapshot);
        }
        else
        {
            addNoteOff (note, position);
        }
    }

    addPendingTones (-1);

    if (! startEvents.isEmpty())
        placeStartEvents();

    updateNoteOnStates();
}

void MidiReshaper::addEvent (const juce::uint8* message, int numBytes, int position)
{
    if (collectingStartEvents)
    {
        appendEvent (startEvents, message, numBytes, 0);
        return;
    }

    // Events at the start that wait for the first event at or after it (see placeStartEvents).
    if (position >= 0 && ! startEvents.isEmpty())
        placeStartEvents();

    jassert (position >= lastPosition);
    appendEvent (reshapedMidi.data, message, numBytes, position);
    lastPosition = position;

    if (position <= 0)
        startRegionEnd = reshapedMidi.data.size();
}

void MidiReshaper::addNoteEvent (int status, int note, juce::uint8 velocity, int position)
{
    const juce::uint8 message[] = { (juce::uint8) status, (juce::uint8) (note & 0x7f), velocity };
    addEvent (message, 3, position);
}

void MidiReshaper::placeStartEvents()
{
    // Where MidiBuffer::addEvent would put events at position 0 added after the events so far:
    // behind every event at or before 0.
    reshapedMidi.data.insertArray (startRegionEnd, startEvents.begin(), startEvents.size());
    startRegionEnd += startEvents.size();
    lastPosition = juce::jmax (lastPosition, 0);
    startEvents.clearQuick();
}

void MidiReshaper::addNoteOn (int note, juce::uint8 velocity, int samplePosition, const RealtimeSnapshot& snapshot)
{
    addNoteEvent (0x90, note, velocity, samplePosition);

    if (note >= numTableNotes)
        return;

    auto& entry = chordNoteTable[(size_t) note];
    entry = ChordNoteEntry {};

    // A note-on that the gain turned into velocity 0 is a note-off for everyone downstream.
    if (velocity == 0)
        return;

    entry.active = true;
    startedThisBlock[(size_t) note] = true;

    if (! lastChordsOption)
        return;

    // The chord tones go out after every host event at their root's position, so that a host
    // note-off of the same note there does not end them as soon as they start. The table holds
    // them at once, so that the root's own note-off finds them.
    const auto& tones = snapshot.chordTones[(size_t) (note % 12)];
    int* slots[] = { &entry.chordNote1, &entry.chordNote2 };

    for (int i = 0; i < juce::jmin (tones.numTones, 2); ++i)
    {
        const auto tone = note + tones.semitonesAboveRoot[(size_t) i];
        *slots[i] = tone;

        if (numPendingTones == maxPendingTones)
            addPendingTones (-1);

        pendingTones[(size_t) numPendingTones++] = { note, tone, velocity, samplePosition };
    }
}

void MidiReshaper::addPendingTones (int root)
{
    // All of them, or only the root's (keeping the others in order).
    int kept = 0;

    for (int i = 0; i < numPendingTones; ++i)
    {
        const auto& pending = pendingTones[(size_t) i];

        if (root < 0 || pending.root == root)
            addNoteEvent (0x90, pending.tone, pending.velocity, pending.position);
        else
            pendingTones[(size_t) kept++] = pending;
    }

    numPendingTones = kept;
}

void MidiReshaper::addNoteOff (int note, int samplePosition)
{
    // A root that ends where it started: its chord tones start first, and end with it.
    if (numPendingTones > 0 && note < numTableNotes && startedThisBlock[(size_t) note]
        && chordNoteTable[(size_t) note].active)
        addPendingTones (note);

    // A note-off keeps its own position: moved to the start of the block it would come before a
    // note-on of the same block, and that note would sound for ever.
    addNoteEvent (0x80, note, 0, samplePosition);

    if (note >= numTableNotes)
        return;

    const auto entry = chordNoteTable[(size_t) note];
    chordNoteTable[(size_t) note] = ChordNoteEntry {};

    if (! entry.active)
        return;

    for (const auto tone : { entry.chordNote1, entry.chordNote2 })
        if (tone >= 0)
            addNoteOff (tone, samplePosition);
}

void MidiReshaper::endNotesFromEarlierBlocks()
{
    // In chords mode a new note replaces the chords still sounding from earlier blocks; notes
    // started in this block keep sounding. Their note-offs go at the block's start, and so come
    // out of order: they are gathered, then placed at once (the output's start region is known
    // only once an event at or after the start has come).
    collectingStartEvents = true;

    for (int note = 0; note < numTableNotes; ++note)
        if (chordNoteTable[(size_t) note].active && ! startedThisBlock[(size_t) note])
            addNoteOff (note, 0);

    collectingStartEvents = false;

    if (! startEvents.isEmpty() && lastPosition >= 0)
        placeStartEvents();
}

void MidiReshaper::updateNoteOnStates()
{
    for (const auto metadata : reshapedMidi)
    {
        const auto* data = metadata.data;

        if (metadata.numBytes < 3 || ((data[0] & 0xf0) != 0x80 && (data[0] & 0xf0) != 0x90))
            continue;

        if (data[1] < numTableNotes)
            noteOnStates[(size_t) data[1]].store ((data[0] & 0xf0) == 0x90 && data[2] > 0, std::memory_order_relaxed);
    }
}
