#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "plugin/editor/PluginEditor.h"
#include "plugin/processor/PluginProcessor.h"
#include "tests/harness/TestHelpers.h"

namespace brelt::test
{
/** A processor made by the plug-in's entry, as a host makes it, and its window, opened and closed
    by the test. The settings the window reads start at their defaults, and the desktop's scale
    goes back to 1 when the harness goes. */
class EditorHarness
{
public:
    EditorHarness();
    ~EditorHarness();

    /** Opens a window through createEditor, without running the message loop. */
    PluginEditor& open();

    /** Opens a window and lets its posted calls run. */
    PluginEditor& openAndSettle();

    /** Opens a window showing a page as a window of its own on the desktop, at topLeft on the
        screen. Needs the desktop held (tavrel::test::TestDesktop), which keeps the real pointer
        out of its way. */
    PluginEditor& openOnDesktop (int view, juce::Point<int> topLeft);

    void close()                                    { editor.reset(); }

    PluginProcessor& getProcessor()                 { return *processor; }
    PluginEditor& getEditor()                       { return *editor; }

    RealtimeController& realtime()                  { return processor->getRealtimeController(); }
    OfflineController& offline()                    { return processor->getOfflineController(); }
    ViewController& views()                         { return processor->getViewController(); }

    /** The texts of the three key buttons of an analysis page. */
    static juce::StringArray getKeyTexts (AnalysisPage& page);

private:
    std::unique_ptr<PluginProcessor> processor;
    std::unique_ptr<PluginEditor> editor;
};

/** Runs the message loop briefly, so that posted calls and asynchronous notifications arrive. */
inline void settle()
{
    pumpMessages (40);
}
} // namespace brelt::test
