// What idle plug-in instances cost: N processors prepared as a host prepares them and then given no
// audio (a session with the transport stopped and the plug-ins' processing suspended), their
// process's CPU time over a stretch of wall time. The analysis workers are what is left running.
//
//     brelt_idle_instances_benchmark [--instances N] [--seconds S]

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include <juce_audio_processors/juce_audio_processors.h>

#include "plugin/processor/PluginProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new PluginProcessor();
}

namespace
{
double processCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &t);
    return (double) t.tv_sec + (double) t.tv_nsec * 1.0e-9;
}
} // namespace

int main (int argc, char** argv)
{
    int numInstances = 8;
    double seconds = 20.0;

    for (int i = 1; i < argc; ++i)
    {
        const std::string arg (argv[i]);

        if (arg == "--instances" && i + 1 < argc)
            numInstances = std::max (1, std::atoi (argv[++i]));
        else if (arg == "--seconds" && i + 1 < argc)
            seconds = std::max (1.0, std::atof (argv[++i]));
        else
        {
            std::fprintf (stderr, "usage: %s [--instances N] [--seconds S]\n", argv[0]);
            return 2;
        }
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    std::vector<std::unique_ptr<PluginProcessor>> instances;

    for (int i = 0; i < numInstances; ++i)
    {
        instances.push_back (std::make_unique<PluginProcessor>());
        instances.back()->stopTimer();
        instances.back()->prepareToPlay (48000.0, 512);

        // A few blocks, as a host plays before it stops.
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;

        for (int block = 0; block < 10; ++block)
            instances.back()->processBlock (buffer, midi);
    }

    // Let the workers settle into what they do without audio.
    juce::Thread::sleep (2000);

    const auto start = processCpuSeconds();
    juce::Thread::sleep ((int) (seconds * 1000.0));
    const auto cpu = processCpuSeconds() - start;

    std::printf ("%d idle instances over %.0f s: %.3f %% of one core\n", numInstances, seconds, cpu / seconds * 100.0);

    for (auto& instance : instances)
        instance->releaseResources();

    return 0;
}
