#pragma once

#include <functional>

#include <juce_audio_formats/juce_audio_formats.h>

namespace brelt::test
{
/** One sample of a test signal: channel, frame index -> value in -1..1. */
using SignalFunction = std::function<float (int channel, juce::int64 frame)>;

/** Writes a file in the format its extension names (".wav", ".aif", ".flac", ".ogg") with JUCE's
    writers; returns false when no writer could be made. Ogg Vorbis ignores bitsPerSample. */
bool writeAudioFile (const juce::File& file, double sampleRate, int numChannels, int bitsPerSample,
                     juce::int64 numFrames, const SignalFunction& signal);

/** A quiet 440 Hz sine on every channel. */
SignalFunction sine440 (double sampleRate);

/** A cadence in C major (C, F, G, C chords with a bass, each a quarter of the length, notes with
    a few decaying harmonics) with A4 at tuningHz. */
SignalFunction cMajorCadence (double sampleRate, juce::int64 numFrames, double tuningHz);
} // namespace brelt::test
