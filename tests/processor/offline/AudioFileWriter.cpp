/*
 * Builds test audio files from a signal function. The file's extension picks a JUCE format, and
 * the signal is sampled frame by frame into 4096-frame buffers that go to that format's writer.
 * Two ready-made signals supply samples: a sine and a chord cadence. The caller gets false when no
 * format, stream or writer can be made, or when a write fails.
 */
#include "tests/processor/offline/AudioFileWriter.h"

#include <array>
#include <cmath>
#include <memory>

namespace brelt::test
{
namespace
{
// The extension is compared in lower case, so ".WAV" also works; any other extension gives null,
// which writeAudioFile turns into false.
std::unique_ptr<juce::AudioFormat> makeFormatFor (const juce::File& file)
{
    const auto extension = file.getFileExtension().toLowerCase();

    if (extension == ".wav")                        return std::make_unique<juce::WavAudioFormat>();
    if (extension == ".aif" || extension == ".aiff") return std::make_unique<juce::AiffAudioFormat>();
    if (extension == ".flac")                       return std::make_unique<juce::FlacAudioFormat>();
    if (extension == ".ogg")                        return std::make_unique<juce::OggVorbisAudioFormat>();
    return {};
}

double midiToHz (int note, double tuningHz)
{
    return tuningHz * std::pow (2.0, (note - 69) / 12.0);
}
} // namespace

bool writeAudioFile (const juce::File& file, double sampleRate, int numChannels, int bitsPerSample,
                     juce::int64 numFrames, const SignalFunction& signal)
{
    auto format = makeFormatFor (file);

    if (format == nullptr)
        return false;

    // Removing the old file first makes the stream start empty instead of writing after stale
    // bytes.
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);

    if (stream->failedToOpen())
        return false;

    // Picks the middle quality option: with 11 options, index 5; with none, index 0.
    const auto qualityIndex = format->getQualityOptions().isEmpty() ? 0 : format->getQualityOptions().size() / 2;
    std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (stream.get(), sampleRate,
                                                                              (unsigned int) numChannels,
                                                                              bitsPerSample, {}, qualityIndex));
    // On this failure the stream is still held by its unique_ptr and is freed on return.
    if (writer == nullptr)
        return false;

    stream.release(); // the writer owns it now

    constexpr int chunk = 4096;
    juce::AudioBuffer<float> buffer (numChannels, chunk);

    for (juce::int64 start = 0; start < numFrames; start += chunk)
    {
        // The last chunk is partial: 10000 frames give 4096, 4096 and 1808, and only count samples
        // per channel are written.
        const auto count = (int) juce::jmin ((juce::int64) chunk, numFrames - start);

        for (int channel = 0; channel < numChannels; ++channel)
            for (int i = 0; i < count; ++i)
                buffer.setSample (channel, i, signal (channel, start + i));

        if (! writer->writeFromAudioSampleBuffer (buffer, 0, count))
            return false;
    }

    return true;
}

SignalFunction sine440 (double sampleRate)
{
    return [sampleRate] (int, juce::int64 frame)
    {
        return 0.25f * (float) std::sin (juce::MathConstants<double>::twoPi * 440.0 * (double) frame / sampleRate);
    };
}

SignalFunction cMajorCadence (double sampleRate, juce::int64 numFrames, double tuningHz)
{
    // C major, F major, G major, C major: every note of the scale, the tonic most of all.
    static const std::array<std::array<int, 4>, 4> chords { { { 48, 60, 64, 67 },
                                                              { 53, 60, 65, 69 },
                                                              { 55, 62, 67, 71 },
                                                              { 48, 60, 64, 67 } } };

    return [=] (int, juce::int64 frame)
    {
        // The chord is the quarter of the length the frame falls in: with 22050 frames, frame
        // 11025 gives 2, the G chord. jmax avoids dividing by zero, and jlimit keeps frames past
        // the end on chord 3.
        const auto chordIndex = juce::jlimit (0, 3, (int) (frame * 4 / juce::jmax ((juce::int64) 1, numFrames)));
        const auto seconds = (double) frame / sampleRate;
        double value = 0.0;

        for (const auto note : chords[(size_t) chordIndex])
        {
            const auto frequency = midiToHz (note, tuningHz);

            for (int harmonic = 1; harmonic <= 4; ++harmonic)
                value += std::sin (juce::MathConstants<double>::twoPi * frequency * harmonic * seconds) / harmonic;
        }

        // Each note's harmonic sum peaks below 1 + 1/2 + 1/3 + 1/4 ≈ 2.08, so four notes stay
        // under about 8.33, and times 0.08 under about 0.67.
        return (float) (0.08 * value);
    };
}
} // namespace brelt::test
