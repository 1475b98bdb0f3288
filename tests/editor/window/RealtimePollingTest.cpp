// The real-time page's polls against the engine's rhythm, on a clock the test moves: when the
// first key shows, and that the polls keep their four-second rhythm afterwards.

#include <algorithm>
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "music_theory/KeyHelpers.h"
#include "plugin/processor/AnalysisProcessor.h"
#include "tests/editor/window/EditorTestSupport.h"
#include "tests/processor/offline/AudioFileWriter.h"

using brelt::test::EditorHarness;

namespace
{
constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;

/**
    Stands in for JUCE's timer thread for the page's timers. The test never runs the message loop,
    so JUCE's own timer callbacks never arrive: time moves only when the test says, and each
    running timer fires at whole intervals from the moment the clock saw it start. It looks before
    and after each callback; a timer started again while it runs, or stopped and started between
    two looks, is taken as running on (JUCE would count its interval afresh); in the runs below the
    page starts a timer only while it is stopped.
*/
class PageClock
{
public:
    struct Firing
    {
        int timerId;
        double milliseconds;
    };

    explicit PageClock (MainContentRealTime& pageToDrive) : page (pageToDrive)
    {
        look();
    }

    double now() const noexcept                         { return time; }
    const std::vector<Firing>& getFirings() const       { return firings; }

    /** Fires, in time order, every timer callback due up to the given time (ms since the clock
        was made). */
    void advanceTo (double milliseconds)
    {
        for (;;)
        {
            look();
            auto due = std::min_element (timers.begin(), timers.end(), [] (const auto& a, const auto& b)
            {
                return a.second.running && (! b.second.running || a.second.due < b.second.due);
            });

            if (! due->second.running || due->second.due > milliseconds)
                break;

            time = due->second.due;
            due->second.due += due->second.interval;
            firings.push_back ({ due->first, time });
            page.timerCallback (due->first);
        }

        time = milliseconds;
        look();
    }

    /** Sees which timers run now; one that has just started counts its first interval from now. */
    void look()
    {
        for (auto& [id, timer] : timers)
        {
            const bool running = page.isTimerRunning (id);
            const int interval = page.getTimerInterval (id);

            if (running && (! timer.running || interval != timer.interval))
                timer.due = time + interval;

            timer.running = running;
            timer.interval = interval;
        }
    }

private:
    struct Timer
    {
        bool running = false;
        int interval = 0;
        double due = 0.0;
    };

    MainContentRealTime& page;
    double time = 0.0;
    std::map<int, Timer> timers { { MainContentRealTime::pollTimerId, {} },
                                  { MainContentRealTime::firstResultTimerId, {} } };
    std::vector<Firing> firings;
};

/** The clock's times at which the controller took a new result. */
struct ResultTimes : RealtimeController::Listener
{
    ResultTimes (RealtimeController& c, const PageClock& clockToRead) : controller (c), clock (clockToRead)
    {
        controller.addListener (this);
    }

    ~ResultTimes()      { controller.removeListener (this); }

    void resultChanged() override
    {
        if (controller.getResult() != AnalysisResult())
            times.push_back (clock.now());
    }

    RealtimeController& controller;
    const PageClock& clock;
    std::vector<double> times;
};

AnalysisResult aMinorResult()
{
    const auto key = [] (const char* text) { return tavrel::MusicTheory::parseKeyText (text); };
    AnalysisResult result;
    result.tuningFrequency = 442.0f;
    result.fullProfileKeys = { KeyEstimate { key ("A:min"), 0.5f }, KeyEstimate { key ("C:maj"), 0.3f },
                               KeyEstimate { key ("E:min"), 0.2f } };
    return result;
}

/**
    Plays a signal through the processor as a live input arrives: each block when its last sample
    has come, on the page's clock, after the polls due until then. Notes when the node first
    publishes a strong result.
*/
class LiveInput
{
public:
    LiveInput (PluginProcessor& processorToFeed, PageClock& clockToMove)
        : processor (processorToFeed), clock (clockToMove)
    {
    }

    void play (double seconds, const brelt::test::SignalFunction& signal)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        const auto startTime = clock.now();
        const auto frames = (juce::int64) (seconds * sampleRate);

        for (juce::int64 start = 0; start < frames; start += blockSize)
        {
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (channel, i, signal (channel, start + i));

            clock.advanceTo (startTime + (double) (start + blockSize) * 1000.0 / sampleRate);
            processor.processBlock (buffer, midi);

            if (firstStrongResultTime < 0.0 && ! isWeakResult (processor.getAnalysisProcessor()->getResult()))
                firstStrongResultTime = clock.now();
        }
    }

    /** When the node first had a strong result on the clock; negative before. */
    double firstStrongResultTime = -1.0;

private:
    PluginProcessor& processor;
    PageClock& clock;
};
} // namespace

//==============================================================================
TEST (RealtimePolling, TheFirstKeyShowsWithinAShortPollOfTheEngineHavingItAndThenEveryFourSeconds)
{
    enum class Begin
    {
        windowOpenedWhileAnalysing,     // the window open from the start, as after loading
        startedWithAKeyShowing,         // stopped and started again
        startedAfterAReset,
        windowReopenedOnAKey,           // a key already shows: the four-second rhythm alone
    };

    struct Case
    {
        const char* name;
        Begin begin;
        double idleMilliseconds;        // no audio at all before the music
        double silenceSeconds;          // silent audio before it: a weak first answer, dropped
    };

    // With no lead, the engine answers just after 4 s of audio, a moment after the poll at 4 s.
    const Case cases[] = {
        { "from the start", Begin::windowOpenedWhileAnalysing, 0.0, 0.0 },
        { "music 1.5 s after the window", Begin::windowOpenedWhileAnalysing, 1500.0, 0.0 },
        { "music 3.99 s after the window", Begin::windowOpenedWhileAnalysing, 3990.0, 0.0 },
        { "silence first", Begin::windowOpenedWhileAnalysing, 0.0, 4.5 },
        { "started again", Begin::startedWithAKeyShowing, 0.0, 0.0 },
        { "started after a reset", Begin::startedAfterAReset, 700.0, 0.0 },
        { "reopened on a key", Begin::windowReopenedOnAKey, 0.0, 0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EditorHarness local;
        local.getProcessor().stopTimer();
        local.getProcessor().prepareToPlay (sampleRate, blockSize);
        auto& controller = local.realtime();

        if (c.begin == Begin::windowReopenedOnAKey)
        {
            local.open();
            controller.setResult (aMinorResult());
            local.close();
        }

        auto& page = local.open().getRealtimePage();

        if (c.begin == Begin::startedWithAKeyShowing)
        {
            controller.setResult (aMinorResult());
            controller.setAnalysing (false);
        }
        else if (c.begin == Begin::startedAfterAReset)
        {
            controller.setResult (aMinorResult());
            controller.resetAnalysis();
        }

        PageClock clock (page);
        ResultTimes shown (controller, clock);
        LiveInput input (local.getProcessor(), clock);

        if (! controller.isAnalysing())
            controller.setAnalysing (true);

        clock.advanceTo (c.idleMilliseconds);
        input.play (c.silenceSeconds, [] (int, juce::int64) { return 0.0f; });
        input.play (20.0, brelt::test::cMajorCadence (sampleRate, (juce::int64) (20.0 * sampleRate), 440.0));

        ASSERT_GE (input.firstStrongResultTime, 0.0);
        ASSERT_GE (shown.times.size(), 3u) << "the first result and two on the rhythm after it";
        EXPECT_EQ (controller.getResult().fullProfileKeys[0].key, tavrel::MusicTheory::parseKeyText ("C:maj"));
        EXPECT_EQ (EditorHarness::getKeyTexts (page)[0], "C:maj");

        std::vector<double> pollTimes;
        std::vector<double> firstResultPollTimes;

        for (const auto& firing : clock.getFirings())
            (firing.timerId == MainContentRealTime::pollTimerId ? pollTimes : firstResultPollTimes).push_back (firing.milliseconds);

        // The four-second polls keep their rhythm from the start, whatever else polls.
        ASSERT_FALSE (pollTimes.empty());
        EXPECT_EQ (pollTimes.front(), (double) MainContentRealTime::pollIntervalMilliseconds);

        for (size_t i = 1; i < pollTimes.size(); ++i)
            EXPECT_EQ (pollTimes[i] - pollTimes[i - 1], (double) MainContentRealTime::pollIntervalMilliseconds);

        const auto onTheRhythm = [&pollTimes] (double time)
        {
            return std::find (pollTimes.begin(), pollTimes.end(), time) != pollTimes.end();
        };

        const auto firstShown = shown.times.front();

        if (c.begin == Begin::windowReopenedOnAKey)
        {
            EXPECT_TRUE (firstResultPollTimes.empty());
            EXPECT_TRUE (onTheRhythm (firstShown)) << firstShown;
        }
        else
        {
            const auto wait = firstShown - input.firstStrongResultTime;
            EXPECT_GT (wait, 0.0);
            // One short poll at most, and in any case within half a second.
            EXPECT_LE (wait, (double) MainContentRealTime::firstResultIntervalMilliseconds) << "shown at " << firstShown;
            EXPECT_LT (wait, 500.0);
        }

        // After the first result only the four-second polls run, and bring every later one.
        EXPECT_FALSE (page.isLookingForFirstResult());
        EXPECT_TRUE (std::none_of (firstResultPollTimes.begin(), firstResultPollTimes.end(),
                                   [firstShown] (double time) { return time > firstShown; }));

        for (size_t i = 1; i < shown.times.size(); ++i)
            EXPECT_TRUE (onTheRhythm (shown.times[i])) << shown.times[i];
    }
}
