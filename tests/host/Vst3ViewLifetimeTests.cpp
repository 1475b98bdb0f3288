// A host that ends the plug-in while the plug-in's window is still open: it terminates and releases
// the component and the edit controller but keeps the view. JUCE's VST3 wrapper then deletes the
// processor before the window. Hosts should not do this, but the window must cope: from then on it
// touches nothing of the processor's, while its timers would run on and the host still resizes it.
//
// No display is needed: the view is made but never attached, so JUCE's own message thread runs the
// window's timers instead of the host's run loop; the window's code is the same.
//
// The view cannot be removed afterwards without a fault that is JUCE's, not the plug-in's: as JUCE
// 7.0.5's wrapper deletes the window, it tells the deleted processor that its editor goes. So the
// host runs in a child process that ends before it would remove the view.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "pluginterfaces/gui/iplugview.h"
#include "tests/host/Vst3HostFixture.h"

using namespace brelt::vst3;

namespace
{
using Vst3WindowOutlivingThePlugIn = Vst3ModuleFixture;

/** Tells the parent what went wrong, by text and by the exit code. */
[[noreturn]] void failChild (const char* what)
{
    std::fprintf (stderr, "host: %s\n", what);
    Vst3ModuleFixture::endChild (1);
}

/** The host's part: opens the window, ends the plug-in, then keeps using the window as a careless
    host would. Ends the process without removing the view; exit code 0 when the plug-in answered
    everything as it should. */
[[noreturn]] void endThePlugInWithItsWindowOpen (Vst3Module& module)
{
    auto instance = std::make_unique<PluginInstance> (module);

    if (! instance->isValid() || ! instance->setLayout (Vst::SpeakerArr::kStereo) || ! instance->start (48000.0, 512))
        failChild ("the plug-in did not start");

    ComPtr<IPlugView> view (instance->getController().createView (Vst::ViewType::kEditor));

    if (view.get() == nullptr)
        failChild ("the plug-in made no view");

    // The window's timers run meanwhile; let them.
    std::this_thread::sleep_for (std::chrono::milliseconds (200));

    instance->terminate();

    // The window is laid out anew, and its timers would tick a few times.
    ViewRect requested { 0, 0, 597, 625 };

    if (view->onSize (&requested) != kResultTrue)
        failChild ("the view refused a new size");

    std::this_thread::sleep_for (std::chrono::milliseconds (300));

    ViewRect reported {};

    if (view->getSize (&reported) != kResultTrue || reported.getWidth() != 597 || reported.getHeight() != 625)
        failChild ("the view does not report the size it was given");

    Vst3ModuleFixture::endChild (0);
}
} // namespace

TEST_F (Vst3WindowOutlivingThePlugIn, TouchesNothingOfThePlugInAfterTheHostEndedIt)
{
    // The child starts afresh rather than as a copy of this process and its threads.
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    EXPECT_EXIT (endThePlugInWithItsWindowOpen (*module), ::testing::ExitedWithCode (0),
                 ::testing::Not (::testing::HasSubstr ("JUCE Assertion failure")));
}
