#pragma once

#include <vector>

#include <juce_audio_formats/juce_audio_formats.h>

namespace brelt::test
{
/** An excerpt of a labelled piece of the public corpus, decoded into memory. */
struct Music
{
    juce::String fileName;
    juce::String labelledKey;       // as the corpus labels it, "Db:min"
    double sampleRate = 0.0;
    juce::AudioBuffer<float> audio; // stereo
};

/** The corpus folder the build names, or an invalid file when it is absent. */
juce::File findCorpus();

/** The first seconds (all when 0) of the corpus files, in the order given; empty when the corpus
    or one of the files is missing or unreadable. */
std::vector<Music> loadMusic (const juce::File& corpus, const juce::StringArray& fileNames, double seconds);
} // namespace brelt::test
