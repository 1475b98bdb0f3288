/*
 * Loads named excerpts of the labelled corpus: labels.csv maps each file name to its key, then
 * each file is decoded with JUCE's basic formats into a stereo buffer, cut to the requested
 * seconds.
 */
#include "tests/processor/music/CorpusMusic.h"

#include <memory>

namespace brelt::test
{
juce::File findCorpus()
{
    const juce::File corpus (BRELT_CORPUS_DIR);
    return corpus.getChildFile ("labels.csv").existsAsFile() ? corpus : juce::File();
}

std::vector<Music> loadMusic (const juce::File& corpus, const juce::StringArray& fileNames, double seconds)
{
    juce::StringPairArray labels;
    juce::StringArray lines;
    lines.addLines (corpus.getChildFile ("labels.csv").loadFileAsString());

    for (const auto& line : lines)
    {
        const auto fields = juce::StringArray::fromTokens (line, ",", {});

        // Lines with fewer than two comma-separated fields, blank ones included, are skipped; a
        // repeated name keeps its last label.
        if (fields.size() >= 2)
            labels.set (fields[0].trim(), fields[1].trim());
    }

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::vector<Music> pieces;

    for (const auto& name : fileNames)
    {
        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (corpus.getChildFile (name)));

        // One unreadable file or unlabelled name empties the whole result, not just that piece.
        if (reader == nullptr || labels[name].isEmpty())
            return {};

        // For example, 10 seconds at 44100 Hz asks for 441000 samples, capped at the file's
        // length.
        const auto length = seconds > 0.0 ? juce::jmin (reader->lengthInSamples, (juce::int64) (seconds * reader->sampleRate))
                                          : reader->lengthInSamples;
        Music music;
        music.fileName = name;
        music.labelledKey = labels[name];
        music.sampleRate = reader->sampleRate;
        music.audio.setSize (2, (int) length);
        reader->read (&music.audio, 0, (int) length, 0, true, true);
        pieces.push_back (std::move (music));
    }

    return pieces;
}
} // namespace brelt::test
