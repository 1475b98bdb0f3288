// Labelled music through whole processors. The key found while a hostile host drives the plug-in
// is the key a friendly host's plug-in finds; eight instances on eight threads, built, played and
// released there as a Linux VST3 host does, each find exactly what they find alone, while the
// message thread changes the settings file that all of them share.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "plugin/processor/AnalysisProcessor.h"
#include "plugin/processor/PluginProcessor.h"
#include "tests/harness/TestHelpers.h"
#include "tests/processor/music/CorpusMusic.h"

using brelt::test::Music;

namespace
{
constexpr int preparedBlockSize = 512;

/** Plays the music through the processor, block by block, each block a copy (the processor adds
    its preview to what it is given). beforeBlock may add host MIDI or act as the host does. */
AnalysisResult play (PluginProcessor& processor, const Music& music,
                     const std::function<int()>& nextBlockSize,
                     const std::function<void (juce::MidiBuffer&, int)>& beforeBlock = {})
{
    const auto length = music.audio.getNumSamples();
    juce::AudioBuffer<float> block (2, 2 * preparedBlockSize);
    juce::MidiBuffer midi;

    for (int start = 0; start < length;)
    {
        const auto numSamples = juce::jmin (nextBlockSize(), length - start);
        block.setSize (2, numSamples, false, false, true);

        for (int channel = 0; channel < 2; ++channel)
            block.copyFrom (channel, 0, music.audio, channel, start, numSamples);

        midi.clear();

        if (beforeBlock)
            beforeBlock (midi, numSamples);

        processor.processBlock (block, midi);
        start += numSamples;
    }

    return processor.getAnalysisProcessor()->getResult();
}

AnalysisResult analyseAlone (const Music& music)
{
    PluginProcessor processor;
    processor.prepareToPlay (music.sampleRate, preparedBlockSize);
    return play (processor, music, [] { return preparedBlockSize; });
}

/** A host's transport as a hostile host reports it: absent, stopped, playing, jumping about, or
    with values that make no sense. */
class ScriptedPlayHead final : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! position.has_value())
            return {};

        return *position;
    }

    void next (std::minstd_rand& random, int numSamples)
    {
        PositionInfo info;
        time += numSamples;

        switch (random() % 5)
        {
            case 0:
                position.reset();
                return;

            case 1:
                info.setIsPlaying (false);
                info.setBpm (120.0);
                break;

            case 2:
                info.setIsPlaying (true);
                info.setBpm (97.0);
                info.setTimeSignature (TimeSignature { 7, 8 });
                break;

            case 3:
                time = (juce::int64) (random() % 100000000) - 50000000;
                info.setIsPlaying (true);
                info.setIsLooping (true);
                break;

            default:
                info.setBpm (random() % 2 == 0 ? -1.0e300 : 0.0);
                info.setTimeSignature (TimeSignature { 0, 0 });
                break;
        }

        info.setTimeInSamples (time);
        position = info;
    }

private:
    std::optional<PositionInfo> position;
    juce::int64 time = 0;
};
/** Now and then a host note or controller, an auditioned note, a reset or a switch to or from
    offline rendering. */
void actAsAHostileHost (PluginProcessor& processor, juce::MidiBuffer& midi, int numSamples, std::minstd_rand& random)
{
    const auto at = numSamples > 0 ? (int) (random() % (unsigned) numSamples) : 0;
    const auto channel = 1 + (int) (random() % 16);

    switch (random() % 16)
    {
        case 0:  midi.addEvent (juce::MidiMessage::noteOn (channel, 40 + (int) (random() % 40), (juce::uint8) 100), at); break;
        case 1:  midi.addEvent (juce::MidiMessage::allNotesOff (channel), at); break;
        case 2:  midi.addEvent (juce::MidiMessage::controllerEvent (channel, (int) (random() % 128), 64), at); break;
        case 3:  processor.setAuditionNotes ({ 60 + (int) (random() % 12) }, 0.7f); break;
        case 4:  processor.setAuditionNotes ({}, 0.7f); break;
        case 5:  processor.reset(); break;
        case 6:  processor.setNonRealtime (random() % 2 == 0); break;
        default: break;
    }
}
} // namespace

TEST (MusicUnderHost, AHostileHostsPluginFindsTheKeyAFriendlyHostsFinds)
{
    const auto corpus = brelt::test::findCorpus();

    if (! corpus.isDirectory())
        GTEST_SKIP() << "the labelled corpus is not at " << BRELT_CORPUS_DIR;

    const auto pieces = brelt::test::loadMusic (corpus, { "pub_003.ogg", "pub_010.ogg", "pub_019.ogg" }, 0.0);
    ASSERT_EQ (pieces.size(), 3u);

    for (const auto& music : pieces)
    {
        SCOPED_TRACE (music.fileName + ", labelled " + music.labelledKey);
        const auto friendly = analyseAlone (music);
        ASSERT_GT (friendly.tuningFrequency, 0.0f);

        // Blocks from empty to twice the prepared size, a play head in every state, host notes
        // and controllers, auditioned notes, resets and offline renders.
        PluginProcessor processor;
        ScriptedPlayHead playHead;
        processor.setPlayHead (&playHead);
        processor.prepareToPlay (music.sampleRate, preparedBlockSize);
        std::minstd_rand random (11);

        const auto hostile = play (processor, music,
                                   [&random] { return (int) (random() % (2 * preparedBlockSize + 1)); },
                                   [&] (juce::MidiBuffer& midi, int numSamples)
                                   {
                                       playHead.next (random, numSamples);
                                       actAsAHostileHost (processor, midi, numSamples, random);
                                   });

        processor.setPlayHead (nullptr);
        EXPECT_EQ (hostile.fullProfileKeys[0].key, friendly.fullProfileKeys[0].key)
            << hostile.fullProfileKeys[0].key.getName() << " against " << friendly.fullProfileKeys[0].key.getName();
        EXPECT_NEAR (hostile.tuningFrequency, friendly.tuningFrequency, 0.5f);
    }
}

TEST (MusicUnderHost, EightInstancesOnEightThreadsEachFindTheirOwnMusicsKey)
{
    const auto corpus = brelt::test::findCorpus();

    if (! corpus.isDirectory())
        GTEST_SKIP() << "the labelled corpus is not at " << BRELT_CORPUS_DIR;

    // Eight pieces in eight different keys, twelve seconds of each: three queries of the engine.
    const auto pieces = brelt::test::loadMusic (corpus, { "pub_001.ogg", "pub_002.ogg", "pub_003.ogg", "pub_004.ogg",
                                                          "pub_005.ogg", "pub_006.ogg", "pub_007.ogg", "pub_008.ogg" }, 12.0);
    ASSERT_EQ (pieces.size(), 8u);

    std::vector<AnalysisResult> alone;

    for (const auto& music : pieces)
        alone.push_back (analyseAlone (music));

    // Each instance is built, played and released on its own thread; the message thread meanwhile
    // changes the shared settings through every instance and polls the results as the pages do.
    struct Instance
    {
        std::unique_ptr<PluginProcessor> processor;
        AnalysisResult result;
        std::atomic<bool> built { false }, played { false }, released { false };
    };

    std::vector<Instance> instances (pieces.size());
    juce::WaitableEvent mayRelease (true);
    std::vector<std::thread> threads;

    const auto all = [&instances] (std::atomic<bool> Instance::* flag)
    {
        return std::all_of (instances.begin(), instances.end(), [flag] (const Instance& i) { return (i.*flag).load(); });
    };

    // However the test ends, the instances are released (the message loop runs meanwhile, for
    // their locks) and the threads joined.
    const auto releaseAll = [&]
    {
        mayRelease.signal();
        const auto released = brelt::test::pumpMessagesUntil ([&] { return all (&Instance::released); }, 60000);

        for (auto& thread : threads)
            if (thread.joinable())
                thread.join();

        return released;
    };

    const juce::ScopeGuard releaseOnExit { [&releaseAll] { releaseAll(); } };

    for (size_t i = 0; i < pieces.size(); ++i)
    {
        threads.emplace_back ([&, i]
        {
            auto& instance = instances[i];
            instance.processor = std::make_unique<PluginProcessor>();
            instance.processor->prepareToPlay (pieces[i].sampleRate, preparedBlockSize);
            instance.built = true;

            instance.result = play (*instance.processor, pieces[i], [] { return preparedBlockSize; });
            instance.played = true;

            mayRelease.wait();

            // Released holding the message manager's lock, as JUCE's VST3 wrapper does on Linux.
            {
                const juce::MessageManagerLock lock;
                instance.processor.reset();
            }

            instance.released = true;
        });
    }

    ASSERT_TRUE (brelt::test::pumpMessagesUntil ([&] { return all (&Instance::built); }, 60000));

    // Whenever the settings file exists, it reads as a whole file: a reader never finds one half
    // written.
    const auto settingsFile = instances.front().processor->getSettings().getFile();
    std::atomic<bool> stopReading { false };
    std::atomic<int> reads { 0 }, damagedReads { 0 };

    std::thread reader ([&]
    {
        juce::PropertiesFile::Options options;
        options.storageFormat = juce::PropertiesFile::storeAsCompressedBinary;

        while (! stopReading.load())
        {
            if (settingsFile.existsAsFile())
            {
                const juce::PropertiesFile file (settingsFile, options);
                ++reads;
                damagedReads += file.isValidFile() && file.containsKey ("zoomFactor") ? 0 : 1;
            }

            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    });

    std::minstd_rand random (12);
    float lastZoom = 1.0f;
    bool lastMatch = true;
    juce::String lastFolder;

    const brelt::test::Deadline deadline (300000);

    for (int step = 0; (! all (&Instance::played) || step < 20) && ! deadline.hasPassed(); ++step)
    {
        auto& processor = *instances[random() % instances.size()].processor;
        lastZoom = 0.5f + (float) (random() % 101) / 100.0f;
        lastMatch = random() % 2 == 0;
        lastFolder = "/tmp/folder-" + juce::String (step);

        processor.getSettings().setZoomFactor (lastZoom);
        processor.getSettings().setMatchTuningFrequency (lastMatch);
        processor.getSettings().setRecentDirectory (lastFolder);
        processor.getRealtimeController().setResult (processor.getAnalysisProcessor()->getResult());

        brelt::test::pumpMessages (5);
    }

    // The file is written three seconds after the last change, and again as the instances go.
    brelt::test::pumpMessages (Settings::saveDelayMilliseconds + 300);

    const auto released = releaseAll();

    // The instances wrote the file as they went: the reader finds it, however late it runs.
    EXPECT_TRUE (brelt::test::waitUntil ([&reads] { return reads.load() > 0; }, 10000)) << "the settings file was never read";
    stopReading = true;
    reader.join();

    ASSERT_TRUE (released);
    EXPECT_TRUE (all (&Instance::played));
    EXPECT_EQ (damagedReads.load(), 0);

    for (size_t i = 0; i < pieces.size(); ++i)
    {
        SCOPED_TRACE (pieces[i].fileName + ", labelled " + pieces[i].labelledKey);
        EXPECT_GT (alone[i].tuningFrequency, 0.0f);
        EXPECT_EQ (instances[i].result, alone[i]) << instances[i].result.fullProfileKeys[0].key.getName()
                                                  << " against " << alone[i].fullProfileKeys[0].key.getName();
    }

    // The last instance wrote the file as it went; a new one reads back the last values.
    Settings settings;
    EXPECT_TRUE (settings.getFile().existsAsFile());
    EXPECT_FLOAT_EQ (settings.getZoomFactor(), lastZoom);
    EXPECT_EQ (settings.getMatchTuningFrequency(), lastMatch);
    EXPECT_EQ (settings.getRecentDirectory().getFullPathName(), lastFolder);
}
