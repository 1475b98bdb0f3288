/*
 * Builds the plug-in through its entry function, as a host does, and owns the window opened over
 * it. The settings the window reads are reset when the harness is made and again when it goes, and
 * the desktop scale is set back to 1, so one test's changes do not reach the next.
 */
#include "tests/editor/window/EditorTestSupport.h"

// The plug-in's entry function, which hosts call to make the processor.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace brelt::test
{
namespace
{
void resetSettings (Settings& settings)
{
    settings.setZoomFactor (1.0f);
    settings.setMatchTuningFrequency (true);
    settings.setRecentDirectory (juce::File::getSpecialLocation (juce::File::userHomeDirectory).getFullPathName());
}
} // namespace

EditorHarness::EditorHarness()
    : processor (dynamic_cast<PluginProcessor*> (createPluginFilter()))
{
    resetSettings (processor->getSettings());
}

EditorHarness::~EditorHarness()
{
    // The window goes first, so nothing reads the settings while they are reset.
    editor.reset();
    resetSettings (processor->getSettings());
    juce::Desktop::getInstance().setGlobalScaleFactor (1.0f);
}

PluginEditor& EditorHarness::open()
{
    // The old window is destroyed before the new one is made, so at most one window exists.
    editor.reset();
    std::unique_ptr<juce::AudioProcessorEditor> created (processor->createEditor());
    auto* window = dynamic_cast<PluginEditor*> (created.get());

    if (window == nullptr)
        throw std::logic_error ("createEditor did not return the plug-in's window");

    // Ownership passes to editor only once the type is checked; if the check fails, created
    // deletes the window as the exception unwinds.
    created.release();
    editor.reset (window);
    return *editor;
}

PluginEditor& EditorHarness::openAndSettle()
{
    open();
    settle();
    return *editor;
}

PluginEditor& EditorHarness::openOnDesktop (int view, juce::Point<int> topLeft)
{
    open();
    views().setView (view);
    editor->setTopLeftPosition (topLeft);
    editor->addToDesktop (0);
    editor->setVisible (true);
    pumpMessages (50);
    return *editor;
}

juce::StringArray EditorHarness::getKeyTexts (AnalysisPage& page)
{
    juce::StringArray texts;

    // One text per key button, from index 0 to DetectedKeys::numKeys - 1.
    for (int i = 0; i < DetectedKeys::numKeys; ++i)
        texts.add (page.getDetectedKeys().getKeyButton (i).getButtonText());

    return texts;
}
} // namespace brelt::test
