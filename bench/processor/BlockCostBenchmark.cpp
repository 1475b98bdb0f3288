// The plug-in's cost per audio block, measured as a host sees it: PluginProcessor driven block by
// block with a playing play head and music-like stereo audio, the analysis running and its
// 4-second queries included.
//
//     brelt_block_cost_benchmark [--seconds S] [--runs R] [--allocations] [--realtime]
//     brelt_block_cost_benchmark --midi-flood
//
// Every block is timed in each of R runs (a fresh processor each), and its cost is the minimum over
// the runs, so that a stall of the shared machine in one run does not count. Blocks are reported
// by kind: the first blocks after prepareToPlay, then steady-state plain blocks, blocks in which
// the stream completes an analysis frame, and the blocks in which the 4-second query falls due.
// --allocations counts the heap allocations, contended locks and spin-lock yields of the audio
// thread per kind instead (one run; only when built with the audio-thread checks). --realtime
// hands the blocks over at the pace of a real audio device, so that the CPU time of the other
// threads (the analysis thread's wake-ups included) is what a session would see.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>

#include "analysis/engine/pROSiL.h"
#include "plugin/processor/AnalysisProcessor.h"
#include "plugin/processor/PluginProcessor.h"

#if BRELT_COUNT_ALLOCATIONS
 #include "instrumentation/AudioThreadChecks.h"
#endif

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new PluginProcessor();
}

namespace
{
constexpr int numFirstBlocks = 32;      // reported apart: the blocks right after prepareToPlay

enum BlockKind { firstBlock, plainBlock, frameBlock, queryBlock, numKinds };
const char* const kindNames[numKinds] = { "first", "plain", "frame", "query" };

/** A playing transport at 120 bpm in 4/4. */
class PlayingHead : public juce::AudioPlayHead
{
public:
    explicit PlayingHead (double rate) : sampleRate (rate) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (true);
        info.setBpm (120.0);
        info.setTimeSignature (TimeSignature { 4, 4 });
        info.setTimeInSamples (position);
        info.setTimeInSeconds ((double) position / sampleRate);
        info.setPpqPosition ((double) position / sampleRate * 2.0);
        return info;
    }

    juce::int64 position = 0;

private:
    double sampleRate;
};

/** Stereo audio that the analysis treats like music: a chord change every two seconds (triads of
    harmonic tones over a bass in D major), notes that decay, a little noise. */
juce::AudioBuffer<float> makeMusic (double sampleRate, int numSamples)
{
    static const int progression[][4] = { { 38, 62, 66, 69 }, { 35, 59, 62, 66 },
                                          { 43, 67, 71, 74 }, { 45, 69, 73, 76 } };
    constexpr int tableSize = 4096;
    std::vector<float> table (tableSize + 1);

    for (int i = 0; i <= tableSize; ++i)
    {
        double value = 0.0;

        for (int h = 1; h <= 6; ++h)
            value += std::sin (juce::MathConstants<double>::twoPi * h * i / tableSize) / h;

        table[(size_t) i] = (float) (value * 0.25);
    }

    juce::AudioBuffer<float> music (2, numSamples);
    const auto chordSamples = (int) (2.0 * sampleRate);
    juce::Random noise (7);
    double phases[4] = {};

    for (int i = 0; i < numSamples; ++i)
    {
        const auto& chord = progression[(i / chordSamples) % 4];
        const auto sinceChange = (double) (i % chordSamples) / sampleRate;
        const auto envelope = std::exp (-1.5 * sinceChange) * std::min (1.0, sinceChange * 200.0);
        float left = 0.0f, right = 0.0f;

        for (int v = 0; v < 4; ++v)
        {
            const auto frequency = 440.0 * std::pow (2.0, (chord[v] - 69) / 12.0);
            phases[v] = std::fmod (phases[v] + frequency / sampleRate, 1.0);
            const auto position = phases[v] * tableSize;
            const auto index = (int) position;
            const auto fraction = (float) (position - index);
            const auto sample = table[(size_t) index] + fraction * (table[(size_t) index + 1] - table[(size_t) index]);
            const auto gain = (float) envelope * (v == 0 ? 0.5f : 0.3f);
            left += sample * gain * (v % 2 == 0 ? 0.8f : 0.5f);
            right += sample * gain * (v % 2 == 0 ? 0.5f : 0.8f);
        }

        const auto hiss = (noise.nextFloat() - 0.5f) * 0.002f;
        music.setSample (0, i, left + hiss);
        music.setSample (1, i, right + hiss);
    }

    return music;
}

/** Each block's kind, from a reference engine fed the same audio (frames) and the adapter's
    4-second rule (queries). */
std::vector<BlockKind> classifyBlocks (const juce::AudioBuffer<float>& music, double sampleRate, int blockSize)
{
    pROSiLIf* reference = nullptr;
    pROSiLIf::create (reference, (float) sampleRate, 2);
    auto& accumulator = dynamic_cast<pROSiL&> (*reference).getAccumulator();

    const auto numBlocks = music.getNumSamples() / blockSize;
    std::vector<BlockKind> kinds ((size_t) numBlocks, plainBlock);
    juce::int64 samplesSinceQuery = 0;

    for (int block = 0; block < numBlocks; ++block)
    {
        const auto framesBefore = accumulator.getNumFramesSeen();
        float* channels[] = { const_cast<float*> (music.getReadPointer (0, block * blockSize)),
                              const_cast<float*> (music.getReadPointer (1, block * blockSize)) };
        reference->process (channels, blockSize);

        samplesSinceQuery += blockSize;
        const auto due = (float) samplesSinceQuery / (float) sampleRate > 4.0f;

        if (due)
            samplesSinceQuery = 0;

        if (block < numFirstBlocks)
            kinds[(size_t) block] = firstBlock;
        else if (due)
            kinds[(size_t) block] = queryBlock;
        else if (accumulator.getNumFramesSeen() != framesBefore)
            kinds[(size_t) block] = frameBlock;
    }

    pROSiLIf::destroy (reference);
    return kinds;
}

double threadCpuSeconds (clockid_t clock)
{
    timespec t {};
    clock_gettime (clock, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
}

struct RunTimes
{
    std::vector<double> blockSeconds;
    double prepareSeconds = 0.0;
    double otherThreadsCpuSeconds = 0.0;    // the process's CPU time outside the audio thread
};

bool realTimePace = false;

template <typename BlockFunction>
RunTimes runProcessor (const juce::AudioBuffer<float>& music, double sampleRate, int blockSize, BlockFunction&& eachBlock)
{
    using Clock = std::chrono::steady_clock;
    RunTimes times;
    const auto numBlocks = music.getNumSamples() / blockSize;
    times.blockSeconds.resize ((size_t) numBlocks);

    PluginProcessor processor;
    auto& analysis = *processor.getAnalysisProcessor();
    PlayingHead playHead (sampleRate);
    processor.setPlayHead (&playHead);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    const auto processStart = threadCpuSeconds (CLOCK_PROCESS_CPUTIME_ID);
    const auto threadStart = threadCpuSeconds (CLOCK_THREAD_CPUTIME_ID);

    const auto prepareStart = Clock::now();
    processor.prepareToPlay (sampleRate, blockSize);
    times.prepareSeconds = std::chrono::duration<double> (Clock::now() - prepareStart).count();

    for (int block = 0; block < numBlocks; ++block)
    {
        for (int channel = 0; channel < 2; ++channel)
            buffer.copyFrom (channel, 0, music, channel, block * blockSize, blockSize);

        playHead.position = (juce::int64) block * blockSize;
        const auto start = Clock::now();
        eachBlock (block, [&] { processor.processBlock (buffer, midi); });
        times.blockSeconds[(size_t) block] = std::chrono::duration<double> (Clock::now() - start).count();

        // Faster than real time, the host waits (untimed) whenever the analysis thread has a
        // tenth of a second to catch up on, as it never would in real time.
        if (realTimePace)
            std::this_thread::sleep_until (prepareStart + std::chrono::duration<double> ((block + 1) * blockSize / sampleRate));
        else
            while (analysis.getNumQueuedBlocks() * blockSize > (int) (0.1 * sampleRate))
                std::this_thread::sleep_for (std::chrono::microseconds (200));
    }

    // Let a worker finish what it was handed before the CPU time is read.
    juce::Thread::sleep (50);
    const auto processCpu = threadCpuSeconds (CLOCK_PROCESS_CPUTIME_ID) - processStart;
    const auto threadCpu = threadCpuSeconds (CLOCK_THREAD_CPUTIME_ID) - threadStart;
    times.otherThreadsCpuSeconds = processCpu - threadCpu;
    processor.releaseResources();
    return times;
}

void reportTimes (double sampleRate, int blockSize, double seconds, int runs)
{
    const auto numSamples = (int) (seconds * sampleRate);
    const auto music = makeMusic (sampleRate, numSamples);
    const auto kinds = classifyBlocks (music, sampleRate, blockSize);
    const auto period = blockSize / sampleRate;

    std::vector<double> cost (kinds.size(), 1.0e9);
    double prepare = 1.0e9, otherCpu = 1.0e9;

    for (int run = 0; run < runs; ++run)
    {
        const auto times = runProcessor (music, sampleRate, blockSize, [] (int, auto&& process) { process(); });

        for (size_t i = 0; i < cost.size(); ++i)
            cost[i] = std::min (cost[i], times.blockSeconds[i]);

        prepare = std::min (prepare, times.prepareSeconds);
        otherCpu = std::min (otherCpu, times.otherThreadsCpuSeconds);
    }

    std::printf ("\n%.1f kHz / %d frames: %.0f s of audio, %zu blocks, period %.1f us, each block's minimum of %d runs\n",
                 sampleRate / 1000.0, blockSize, seconds, cost.size(), period * 1.0e6, runs);
    std::printf ("prepareToPlay %.0f us\n", prepare * 1.0e6);
    std::printf ("%-8s %8s %10s %10s %10s %12s\n", "kind", "blocks", "mean us", "p99 us", "max us", ">10% period");

    const auto printRow = [&] (const char* name, std::vector<double> values)
    {
        if (values.empty())
            return;

        std::sort (values.begin(), values.end());
        double sum = 0.0;

        for (auto v : values)
            sum += v;

        const auto over = std::count_if (values.begin(), values.end(), [&] (double v) { return v > 0.1 * period; });
        const auto p99 = values[std::min (values.size() - 1, (size_t) std::ceil (0.99 * (double) values.size()) - 1)];
        std::printf ("%-8s %8zu %10.2f %10.2f %10.2f %12ld\n", name, values.size(), sum / (double) values.size() * 1.0e6,
                     p99 * 1.0e6, values.back() * 1.0e6, (long) over);
    };

    std::vector<double> steady;
    double steadySum = 0.0;

    for (int kind = 0; kind < numKinds; ++kind)
    {
        std::vector<double> values;

        for (size_t i = 0; i < cost.size(); ++i)
            if (kinds[i] == kind)
                values.push_back (cost[i]);

        printRow (kindNames[kind], values);
    }

    for (size_t i = 0; i < cost.size(); ++i)
    {
        if (kinds[i] != firstBlock)
        {
            steady.push_back (cost[i]);
            steadySum += cost[i];
        }
    }

    printRow ("steady", steady);
    std::printf ("audio-thread load (steady, mean): %.4f %% of one core\n", steadySum / ((double) steady.size() * period) * 100.0);
    std::printf ("other threads' CPU (best run): %.4f %% of one core\n", otherCpu / seconds * 100.0);
}

#if BRELT_COUNT_ALLOCATIONS
void reportAllocations (double sampleRate, int blockSize, double seconds)
{
    const auto numSamples = (int) (seconds * sampleRate);
    const auto music = makeMusic (sampleRate, numSamples);
    const auto kinds = classifyBlocks (music, sampleRate, blockSize);

    long allocations[numKinds] = {}, mostInOneBlock[numKinds] = {}, contended[numKinds] = {}, yields[numKinds] = {};
    int blocks[numKinds] = {};

    runProcessor (music, sampleRate, blockSize, [&] (int block, auto&& process)
    {
        brelt::test::resetAudioThreadCounts();

        {
            const brelt::test::ScopedAudioThreadChecks counting;
            process();
        }

        const auto kind = kinds[(size_t) block];
        const auto count = brelt::test::getAllocationCount();
        allocations[kind] += count;
        mostInOneBlock[kind] = std::max (mostInOneBlock[kind], count);
        contended[kind] += brelt::test::getContendedLockCount();
        yields[kind] += brelt::test::getYieldCount();
        ++blocks[kind];
    });

    std::printf ("\n%.1f kHz / %d frames: audio-thread heap allocations over %.0f s\n", sampleRate / 1000.0, blockSize, seconds);
    std::printf ("%-8s %8s %12s %14s %16s %12s\n", "kind", "blocks", "allocations", "most in one", "contended locks", "lock yields");

    for (int kind = 0; kind < numKinds; ++kind)
        std::printf ("%-8s %8d %12ld %14ld %16ld %12ld\n", kindNames[kind], blocks[kind], allocations[kind], mostInOneBlock[kind],
                     contended[kind], yields[kind]);
}
#endif

/** --midi-flood: blocks of 512 frames at 48 kHz, each carrying 2080 controller messages (every
    controller of every channel, as JUCE's VST3 wrapper turns its MIDI-controller parameters into
    messages) with Chords on. Reports each block's cost through processBlock and the reshaping's
    cost alone, as the median and the minimum over the blocks. */
int reportMidiFlood()
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512, numBlocks = 400;

    juce::MidiBuffer flood;

    for (int i = 0; i < 2080; ++i)
        flood.addEvent (juce::MidiMessage::controllerEvent (1 + (i / 130) % 16, i % 128, i % 100), i * blockSize / 2080);

    PluginProcessor processor;
    processor.getRealtimeController().setChords (true);
    processor.prepareToPlay (sampleRate, blockSize);
    const auto music = makeMusic (sampleRate, blockSize * numBlocks);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    std::vector<double> blockMicroseconds, reshapeMicroseconds;

    MidiReshaper reshaper;
    const auto& snapshot = processor.getRealtimeController().acquireAudioSnapshot();

    for (int block = 0; block < numBlocks; ++block)
    {
        for (int channel = 0; channel < 2; ++channel)
            buffer.copyFrom (channel, 0, music, channel, block * blockSize, blockSize);

        midi = flood;
        auto start = std::chrono::steady_clock::now();
        processor.processBlock (buffer, midi);
        blockMicroseconds.push_back (std::chrono::duration<double, std::micro> (std::chrono::steady_clock::now() - start).count());

        start = std::chrono::steady_clock::now();
        reshaper.reshape (flood, snapshot);
        reshapeMicroseconds.push_back (std::chrono::duration<double, std::micro> (std::chrono::steady_clock::now() - start).count());
    }

    const auto report = [] (const char* name, std::vector<double> values)
    {
        std::sort (values.begin(), values.end());
        std::printf ("%-22s median %9.1f us   min %9.1f us\n", name, values[values.size() / 2], values.front());
    };

    std::printf ("48.0 kHz / 512 frames, 2080 controller messages a block, Chords on, %d blocks\n", numBlocks);
    report ("processBlock", blockMicroseconds);
    report ("MidiReshaper::reshape", reshapeMicroseconds);
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc == 2 && std::string (argv[1]) == "--midi-flood")
    {
        const juce::ScopedJuceInitialiser_GUI juce;
        return reportMidiFlood();
    }

    double seconds = 200.0;
    int runs = 3;
    bool countAllocations = false;

    for (int i = 1; i < argc; ++i)
    {
        const std::string arg (argv[i]);

        if (arg == "--seconds" && i + 1 < argc)
            seconds = std::max (10.0, std::atof (argv[++i]));
        else if (arg == "--runs" && i + 1 < argc)
            runs = std::max (1, std::atoi (argv[++i]));
        else if (arg == "--allocations")
            countAllocations = true;
        else if (arg == "--realtime")
            realTimePace = true;
        else
        {
            std::fprintf (stderr, "usage: %s [--seconds S] [--runs R] [--allocations] [--realtime]\n", argv[0]);
            return 2;
        }
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    const std::pair<double, int> configurations[] = { { 48000.0, 64 }, { 44100.0, 512 } };

    for (const auto& [sampleRate, blockSize] : configurations)
    {
        if (countAllocations)
        {
#if BRELT_COUNT_ALLOCATIONS
            reportAllocations (sampleRate, blockSize, seconds);
#else
            std::fprintf (stderr, "built without the audio-thread checks: no allocation counts\n");
            return 1;
#endif
        }
        else
        {
            reportTimes (sampleRate, blockSize, seconds, runs);
        }
    }

    return 0;
}
