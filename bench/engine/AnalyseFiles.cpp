// Measuring instrument: decodes audio files, runs each through the key-detection engine in
// blocks as a host would, and prints one CSV line per file:
//   file,key,score,key2,score2,key3,score3,tuning_hz,audio_s,seconds,error
// The keys are template 1's three best. A file that cannot be read gets empty results and the
// reason in the error column; the exit status is 0 when every file was read. Of a file with more
// than two channels the first two are analysed; the keys and tuning are those the plug-in's file
// page shows for the file.

#include "analysis/engine/pROSiLIf.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{
    constexpr int blockSize = 4096;

    struct EngineDeleter
    {
        void operator() (pROSiLIf* engine) const    { pROSiLIf::destroy (engine); }
    };

    std::string csvField (const std::string& text)
    {
        if (text.find_first_of (",\"\n") == std::string::npos)
            return text;

        std::string quoted = "\"";

        for (char c : text)
        {
            if (c == '"')
                quoted += '"';

            quoted += c;
        }

        return quoted + "\"";
    }

    void printLine (const std::string& path, const std::string& results, const std::string& error)
    {
        std::printf ("%s,%s,%s\n", csvField (path).c_str(), results.c_str(), csvField (error).c_str());
        std::fflush (stdout);
    }

    // Returns the error text, empty on success.
    std::string analyseFile (juce::AudioFormatManager& formats, const std::string& path, std::string& results)
    {
        const juce::File file (juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (path)));

        if (! file.existsAsFile())
            return "file not found";

        std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

        if (reader == nullptr)
            return "unsupported or unreadable audio format";

        // The first two channels, as the plug-in's file page analyses them, so that both agree.
        const int numChannels = juce::jmin ((int) reader->numChannels, 2);
        const auto numSamples = reader->lengthInSamples;

        if (numChannels <= 0 || reader->sampleRate <= 0.0)
            return "no audio channels";

        const auto start = std::chrono::steady_clock::now();

        pROSiLIf* rawEngine = nullptr;
        const int code = pROSiLIf::create (rawEngine, (float) reader->sampleRate, numChannels);
        std::unique_ptr<pROSiLIf, EngineDeleter> engine (rawEngine);

        if (code != 0 || engine == nullptr)
            return "engine refused the file (code " + std::to_string (code) + ", "
                   + std::to_string (reader->sampleRate) + " Hz, " + std::to_string (numChannels) + " channels)";

        juce::AudioBuffer<float> buffer (numChannels, blockSize);
        std::vector<float*> channels ((size_t) numChannels);

        for (int c = 0; c < numChannels; ++c)
            channels[(size_t) c] = buffer.getWritePointer (c);

        for (juce::int64 position = 0; position < numSamples; position += blockSize)
        {
            const int n = (int) juce::jmin ((juce::int64) blockSize, numSamples - position);

            if (! reader->read (&buffer, 0, n, position, true, true))
                return "read error at sample " + std::to_string (position);

            engine->process (channels.data(), n);
        }

        pROSiLResultIf holder;
        engine->getResult (holder, 1);
        const auto keys = holder.getKeys();

        const double seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        const double audioSeconds = (double) numSamples / reader->sampleRate;

        char text[512];
        std::string fields;

        for (size_t i = 0; i < 3; ++i)
        {
            if (i < keys.size())
                std::snprintf (text, sizeof (text), "%s,%.6f,", keyIdToString (keys[i]->key).c_str(), (double) keys[i]->getScore());
            else
                std::snprintf (text, sizeof (text), ",,");

            fields += text;
        }

        std::snprintf (text, sizeof (text), "%.4f,%.3f,%.4f", (double) holder.getTuningFrequency(), audioSeconds, seconds);
        results = fields + text;
        return {};
    }
}

int main (int argc, char* argv[])
{
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: %s AUDIO_FILE...\n", argv[0]);
        return 2;
    }

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    std::printf ("file,key,score,key2,score2,key3,score3,tuning_hz,audio_s,seconds,error\n");
    bool allRead = true;

    for (int i = 1; i < argc; ++i)
    {
        const std::string path = argv[i];
        std::string results;
        std::string error;

        try
        {
            error = analyseFile (formats, path, results);
        }
        catch (const std::exception& e)
        {
            error = std::string ("exception: ") + e.what();
        }

        if (! error.empty())
        {
            allRead = false;
            results = ",,,,,,,,";
        }

        printLine (path, results, error);
    }

    return allRead ? 0 : 1;
}
