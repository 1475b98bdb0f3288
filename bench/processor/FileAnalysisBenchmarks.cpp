// Throughput of the file page's analysis: OfflineProcessing decoding a real file and running it
// through its private analysis node on its own thread, end to end, as the file page starts it.
// The "x_realtime" counter is seconds of file audio analysed per second of wall-clock time.
// fileAnalysis rows run the real engine; withoutEngine rows the same path with an engine that
// only reads the samples, which is what decoding and the rest of the path cost on their own.
//
// The files are written once into a temporary folder: five minutes of synthesised music-like
// stereo audio at 44.1 kHz as a 16-bit WAV, a 24-bit WAV, a 16-bit FLAC and an Ogg Vorbis file. When the labelled
// corpus is there (the environment's BRELT_CORPUS_DIR, else the build's), its first ten files are
// analysed as they are and, decoded and joined, as one 16-bit WAV; without it those rows are
// skipped.

#include "plugin/processor/OfflineProcessing.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr double sampleRate = 44100.0;
constexpr double synthesisedSeconds = 300.0;
constexpr int numCorpusFiles = 10;

/** Writes one stereo file of the given format in chunks. */
class FileWriter
{
public:
    FileWriter (juce::AudioFormat& format, const juce::File& file, double rate, int numChannels, int bitsPerSample)
    {
        file.deleteFile();
        auto stream = std::make_unique<juce::FileOutputStream> (file);

        if (stream->failedToOpen())
            return;

        const auto options = format.getQualityOptions();
        writer.reset (format.createWriterFor (stream.get(), rate, (unsigned int) numChannels, bitsPerSample, {},
                                              options.isEmpty() ? 0 : options.size() / 2));

        if (writer != nullptr)
            stream.release();   // the writer owns it
    }

    bool write (const juce::AudioBuffer<float>& buffer, int numSamples)
    {
        return writer != nullptr && writer->writeFromAudioSampleBuffer (buffer, 0, numSamples);
    }

private:
    std::unique_ptr<juce::AudioFormatWriter> writer;
};

/** Chords of notes with decaying harmonics, a bass, a melody in eighth notes and a little noise,
    drawn from a seeded generator; each partial is a rotating phasor, so minutes of audio are made
    in about a second. */
class MusicSynthesiser
{
public:
    void render (juce::AudioBuffer<float>& buffer, int numSamples)
    {
        for (int i = 0; i < numSamples; ++i, ++frame)
        {
            if (frame % chordLength == 0)
                startChord();

            if (frame % melodyLength == 0)
                startMelodyNote();

            double left = 0.0, right = 0.0;

            for (auto& partial : partials)
            {
                const auto value = partial.amplitude * partial.imag;
                left += value * partial.pan;
                right += value * (1.0 - partial.pan);

                const auto re = partial.real * partial.stepReal - partial.imag * partial.stepImag;
                partial.imag = partial.real * partial.stepImag + partial.imag * partial.stepReal;
                partial.real = re;
                partial.amplitude *= partial.decay;
            }

            buffer.setSample (0, i, (float) left + noise (random));
            buffer.setSample (1, i, (float) right + noise (random));
        }
    }

private:
    struct Partial
    {
        double real = 1.0, imag = 0.0, stepReal = 1.0, stepImag = 0.0;
        double amplitude = 0.0, decay = 1.0, pan = 0.5;
    };

    void startNote (std::vector<Partial>& into, int midiNote, double level, double decaySeconds, double pan)
    {
        const auto frequency = 440.0 * std::pow (2.0, (midiNote - 69) / 12.0);

        for (int harmonic = 1; harmonic <= 6 && frequency * harmonic < 6000.0; ++harmonic)
        {
            const auto step = juce::MathConstants<double>::twoPi * frequency * harmonic / sampleRate;
            Partial p;
            p.stepReal = std::cos (step);
            p.stepImag = std::sin (step);
            p.amplitude = level / harmonic;
            p.decay = std::exp (-1.0 / (decaySeconds * sampleRate));
            p.pan = pan;
            into.push_back (p);
        }
    }

    void startChord()
    {
        // A minor and its relatives, so the piece has a key.
        static constexpr std::array<std::array<int, 4>, 6> chords { { { 45, 57, 60, 64 }, { 41, 57, 60, 65 },
                                                                      { 48, 55, 60, 64 }, { 43, 55, 59, 62 },
                                                                      { 50, 57, 62, 65 }, { 40, 56, 59, 64 } } };
        const auto& chord = chords[(size_t) std::uniform_int_distribution<int> (0, 5) (random)];
        currentChord = chord;
        partials.clear();

        for (size_t n = 0; n < chord.size(); ++n)
            startNote (partials, chord[n], n == 0 ? 0.08 : 0.04, n == 0 ? 1.5 : 0.9, 0.3 + 0.1 * (double) n);
    }

    void startMelodyNote()
    {
        static constexpr std::array<int, 7> scale { 69, 71, 72, 74, 76, 77, 79 };
        const auto note = std::uniform_int_distribution<int> (0, 6) (random) < 3
                              ? currentChord[(size_t) std::uniform_int_distribution<int> (1, 3) (random)] + 12
                              : scale[(size_t) std::uniform_int_distribution<int> (0, 6) (random)];

        // Drop the partials of faded notes so that the count stays bounded.
        partials.erase (std::remove_if (partials.begin(), partials.end(), [] (const Partial& p) { return p.amplitude < 1.0e-4; }),
                        partials.end());
        startNote (partials, note, 0.05, 0.25, 0.6);
    }

    const juce::int64 chordLength = (juce::int64) (2.0 * sampleRate);
    const juce::int64 melodyLength = (juce::int64) (0.25 * sampleRate);
    juce::int64 frame = 0;
    std::array<int, 4> currentChord {};
    std::vector<Partial> partials;
    std::mt19937 random { 7 };
    std::normal_distribution<float> noise { 0.0f, 0.005f };
};

juce::File findCorpusFolder()
{
    if (const auto* fromEnvironment = std::getenv ("BRELT_CORPUS_DIR"))
        return juce::File (juce::String (fromEnvironment));

    // Empty when the build configures no tests, and then no folder.
    const juce::String configured (BRELT_CORPUS_DIR);
    return juce::File::isAbsolutePath (configured) ? juce::File (configured) : juce::File();
}

/** The benchmark's files, written on first use into a temporary folder that goes at exit. */
class BenchmarkFiles
{
public:
    static BenchmarkFiles& get()
    {
        static BenchmarkFiles files;
        return files;
    }

    ~BenchmarkFiles()         { folder.deleteRecursively(); }

    juce::File wav16, wav24, flac, ogg, corpusWav16;
    juce::Array<juce::File> corpusFiles;

private:
    BenchmarkFiles()
    {
        folder.createDirectory();
        wav16 = folder.getChildFile ("music16.wav");
        wav24 = folder.getChildFile ("music24.wav");
        flac = folder.getChildFile ("music.flac");
        ogg = folder.getChildFile ("music.ogg");
        writeSynthesised();
        writeCorpus();
    }

    void writeSynthesised()
    {
        juce::WavAudioFormat wav;
        juce::FlacAudioFormat flacFormat;
        juce::OggVorbisAudioFormat vorbis;
        FileWriter writers[] { { wav, wav16, sampleRate, 2, 16 }, { wav, wav24, sampleRate, 2, 24 },
                               { flacFormat, flac, sampleRate, 2, 16 }, { vorbis, ogg, sampleRate, 2, 16 } };
        MusicSynthesiser synthesiser;
        juce::AudioBuffer<float> buffer (2, 8192);
        const auto total = (juce::int64) (synthesisedSeconds * sampleRate);

        for (juce::int64 written = 0; written < total; written += buffer.getNumSamples())
        {
            const auto count = (int) juce::jmin ((juce::int64) buffer.getNumSamples(), total - written);
            synthesiser.render (buffer, count);

            for (auto& writer : writers)
                writer.write (buffer, count);
        }
    }

    /** The first files of the corpus as they are, and decoded into one 16-bit WAV of those that
        share the first one's rate and channel count. */
    void writeCorpus()
    {
        const auto corpus = findCorpusFolder();

        if (! corpus.isDirectory())
            return;

        auto found = corpus.findChildFiles (juce::File::findFiles, false, "*.ogg;*.flac;*.wav");
        found.sort();

        for (int i = 0; i < juce::jmin (numCorpusFiles, found.size()); ++i)
            corpusFiles.add (found[i]);

        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::unique_ptr<FileWriter> writer;
        double rate = 0.0;
        unsigned int numChannels = 0;
        juce::WavAudioFormat wav;

        for (const auto& file : corpusFiles)
        {
            std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));

            if (reader == nullptr)
                continue;

            if (writer == nullptr)
            {
                rate = reader->sampleRate;
                numChannels = reader->numChannels;
                corpusWav16 = folder.getChildFile ("corpus16.wav");
                writer = std::make_unique<FileWriter> (wav, corpusWav16, rate, (int) numChannels, 16);
            }

            if (reader->sampleRate != rate || reader->numChannels != numChannels)
                continue;

            juce::AudioBuffer<float> buffer ((int) numChannels, 8192);

            for (juce::int64 position = 0; position < reader->lengthInSamples; position += buffer.getNumSamples())
            {
                const auto count = (int) juce::jmin ((juce::int64) buffer.getNumSamples(), reader->lengthInSamples - position);
                reader->read (&buffer, 0, count, position, true, true);
                writer->write (buffer, count);
            }
        }
    }

    const juce::File folder { juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getNonexistentChildFile ("brelt-file-analysis-bench", {}) };
};

/** Looks at the blocks it is given and finds nothing: what the analysis costs besides the engine
    (decoding, the node, the adapter and the thread's own loop). */
class SilentEngine final : public pROSiLIf
{
public:
    explicit SilentEngine (int channels) : numChannels (channels) {}

    int getMaximumNumberOfInputFrames() override    { return 16384; }

    int process (float** channels, int numFrames) override
    {
        for (int c = 0; c < numChannels && numFrames > 0; ++c)
            sum += channels[c][0] + channels[c][numFrames - 1];

        benchmark::DoNotOptimize (sum);
        return success;
    }

    pROSiLResultIf& getResult (pROSiLResultIf& result, int, int* status) override
    {
        if (status != nullptr)
            *status = success;

        return result;
    }

    void reset() override {}

private:
    const int numChannels;
    float sum = 0.0f;
};

EngineFactory silentEngineFactory()
{
    EngineFactory factory;
    factory.create = [] (pROSiLIf*& instance, float, int numChannels)
    {
        instance = new SilentEngine (numChannels);
        return (int) pROSiLIf::success;
    };
    factory.destroy = [] (pROSiLIf*& instance)
    {
        delete instance;
        instance = nullptr;
    };
    return factory;
}

/** Seconds of audio in the file, as its reader states them. */
double audioSeconds (juce::AudioFormatManager& formats, const juce::File& file)
{
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    return reader != nullptr ? (double) reader->lengthInSamples / reader->sampleRate : 0.0;
}

using FileList = juce::Array<juce::File> (*)();

juce::Array<juce::File> synthesisedWav16()  { return { BenchmarkFiles::get().wav16 }; }
juce::Array<juce::File> synthesisedWav24()  { return { BenchmarkFiles::get().wav24 }; }
juce::Array<juce::File> synthesisedFlac()   { return { BenchmarkFiles::get().flac }; }
juce::Array<juce::File> synthesisedOgg()    { return { BenchmarkFiles::get().ogg }; }
juce::Array<juce::File> corpusWav16()       { return { BenchmarkFiles::get().corpusWav16 }; }
juce::Array<juce::File> corpusAsTheyAre()   { return BenchmarkFiles::get().corpusFiles; }

/** Analyses each file in turn the way the file page does: a new OfflineProcessing on its own
    thread per file, with the page's format manager, until the thread ends. */
void analyseFiles (benchmark::State& state, FileList fileList, EngineFactory factory)
{
    const auto files = fileList();
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    double seconds = 0.0;

    for (const auto& file : files)
        seconds += audioSeconds (formats, file);

    if (seconds <= 0.0)
    {
        state.SkipWithError ("no readable file (the corpus rows need BRELT_CORPUS_DIR)");
        return;
    }

    for (auto _ : state)
    {
        for (const auto& file : files)
        {
            AnalysedFileInfo fileInfo;
            OfflineProcessing job (file, fileInfo, formats, factory);
            job.startThread();

            while (! job.waitForThreadToExit (1000))
            {
            }

            benchmark::DoNotOptimize (job.getResult().tuningFrequency);
        }
    }

    state.counters["audio_s"] = seconds;
    state.counters["x_realtime"] = benchmark::Counter (seconds * (double) state.iterations(), benchmark::Counter::kIsRate);
}

void fileAnalysis (benchmark::State& state, FileList files)          { analyseFiles (state, files, {}); }
void withoutEngine (benchmark::State& state, FileList files)         { analyseFiles (state, files, silentEngineFactory()); }
} // namespace

#define BRELT_FILE_ROWS(function) \
    BENCHMARK_CAPTURE (function, wav16, synthesisedWav16)->Unit (benchmark::kMillisecond)->UseRealTime(); \
    BENCHMARK_CAPTURE (function, wav24, synthesisedWav24)->Unit (benchmark::kMillisecond)->UseRealTime(); \
    BENCHMARK_CAPTURE (function, flac, synthesisedFlac)->Unit (benchmark::kMillisecond)->UseRealTime(); \
    BENCHMARK_CAPTURE (function, ogg, synthesisedOgg)->Unit (benchmark::kMillisecond)->UseRealTime(); \
    BENCHMARK_CAPTURE (function, corpusWav16, corpusWav16)->Unit (benchmark::kMillisecond)->UseRealTime(); \
    BENCHMARK_CAPTURE (function, corpusFiles, corpusAsTheyAre)->Unit (benchmark::kMillisecond)->UseRealTime()

BRELT_FILE_ROWS (fileAnalysis);
BRELT_FILE_ROWS (withoutEngine);
