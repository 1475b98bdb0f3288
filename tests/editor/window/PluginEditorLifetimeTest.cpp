#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "music_theory/KeyHelpers.h"
#include "plugin/processor/AnalysisResult.h"
#include "tests/editor/window/EditorTestSupport.h"

using brelt::test::EditorHarness;
using brelt::test::settle;

// A processor that goes before its window (a host ends the plug-in with the window open) first has
// the window let go of it. Here the processor stays, so that whatever of the window still listened
// to it would be reached, and a view that was destroyed but still registered would be a use after
// free under AddressSanitizer.
TEST (PluginEditorLifetime, AWindowThatLetGoHearsNothingOfTheProcessorAndStaysUsable)
{
    EditorHarness harness;
    auto& editor = harness.openAndSettle();
    auto& processor = harness.getProcessor();

    editor.releaseProcessorParts();
    EXPECT_TRUE (editor.hasReleasedProcessorParts());
    EXPECT_EQ (editor.getNumChildComponents(), 0);
    EXPECT_EQ (editor.getPage (ViewController::realtimePage), nullptr);

    const auto bounds = editor.getBounds();

    AnalysisResult result;
    result.tuningFrequency = 442.0f;

    // Every notification the window and its views listened to.
    const std::vector<std::function<void()>> notifications {
        [&] { harness.views().setView (ViewController::filePage); },
        [&] { harness.views().setView (ViewController::helpPage); },
        [&] { harness.views().setZoomFactor (1.5f); },
        [&] { harness.realtime().setKeyboardShown (true); },
        [&] { harness.offline().setKeyboardShown (true); },
        [&] { harness.realtime().setResult (result); },
        [&] { harness.realtime().setAnalysing (false); },
        [&] { harness.realtime().resetAnalysis(); },
        [&] { harness.offline().analyseFile ("/nonexistent/song.wav"); },
        [&] { processor.getSettings().setMatchTuningFrequency (false); },
        [&] { processor.timerCallback(); },
    };

    for (auto* state : { static_cast<AnalysisPageState*> (&harness.realtime()), static_cast<AnalysisPageState*> (&harness.offline()) })
    {
        state->setSelectedIndex (2);
        state->setGain (0.1f);
        state->setChords (true);
        state->setFoldKeys (true);
        state->setSpelling (tavrel::MusicTheory::preferFlats);
    }

    for (const auto& notify : notifications)
        notify();

    settle();
    EXPECT_EQ (editor.getBounds(), bounds);
    EXPECT_EQ (juce::Desktop::getInstance().getGlobalScaleFactor(), 1.0f);

    // A host may still size it; letting go again changes nothing.
    editor.setSize (PluginEditor::windowWidth, 625);
    editor.releaseProcessorParts();
    EXPECT_EQ (editor.getNumChildComponents(), 0);
    harness.close();
}
