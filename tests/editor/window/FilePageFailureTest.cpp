// Files that cannot be read, chosen in the file dialog: the file page says why in place of the keys
// and the tuning, and the footer names the file with the reason. The dialog's answer leaves the
// open button undimmed.

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include "plugin/editor/FooterOffline.h"
#include "tests/editor/window/EditorTestSupport.h"
#include "tests/processor/offline/AudioFileWriter.h"
#include "tests/processor/offline/SpecialFiles.h"
#include "ui_toolkit/HoverEffect.h"

namespace
{
using brelt::test::EditorHarness;

class FilePageFailures : public ::testing::Test
{
protected:
    void SetUp() override
    {
        harness.getProcessor().stopTimer();
        harness.openAndSettle();
        harness.views().setView (ViewController::filePage);
    }

    MainContentOffline& page()      { return harness.getEditor().getFilePage(); }

    /** Answers the dialog with the file, as choosing it there does, and waits for the analysis.
        The click that opened the dialog left the open button hovered; the answer undims it. */
    void choose (const juce::File& file)
    {
        page().getOpenButton().setToggleState (true, juce::dontSendNotification);
        tavrel::setHoverImageEffect (page().getOpenButton(), 0.7f);
        page().fileChosen (file);

        EXPECT_EQ (page().getOpenButton().getComponentEffect(), nullptr);
        ASSERT_TRUE (brelt::test::pumpMessagesUntil ([this] { return ! harness.offline().isAnalysing(); }, 30000));
        brelt::test::settle();
    }

    EditorHarness harness;
    brelt::test::TemporaryFolder folder;
};

TEST_F (FilePageFailures, AFileThatCannotBeReadSaysWhyWhereTheKeysWouldBe)
{
    const auto good = folder.getChildFile ("good.wav");
    ASSERT_TRUE (brelt::test::writeAudioFile (good, 44100.0, 2, 16, 44100, brelt::test::sine440 (44100.0)));
    juce::MemoryBlock goodBytes;
    ASSERT_TRUE (good.loadFileAsData (goodBytes));

    struct Case
    {
        const char* name;
        std::function<void (const juce::File&)> make;
        const char* message;
    };

    const Case cases[] {
        { "empty.wav",      [] (const juce::File& f) { f.create(); }, "Empty file" },
        { "letter.wav",     [] (const juce::File& f) { f.replaceWithText ("Dear user, this is not audio.\n"); }, "Not an audio file" },
        { "truncated.wav",  [&] (const juce::File& f) { f.replaceWithData (goodBytes.getData(), 30); }, "Damaged audio file" },
        { "twelve bits.wav", [&] (const juce::File& f)
          {
              juce::MemoryBlock bytes (goodBytes);
              auto* data = static_cast<char*> (bytes.getData());
              auto* format = std::search (data, data + bytes.getSize(), "fmt ", "fmt " + 4);
              format[22] = 12;    // the sample width
              f.replaceWithData (bytes.getData(), bytes.getSize());
          }, "Unsupported audio format" },
        { "folder.wav",     [] (const juce::File& f) { f.createDirectory(); }, "A folder, not a file" },
        { "pipe.wav",       [] (const juce::File& f) { brelt::test::makePipe (f); }, "A pipe or device, not a file" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = folder.getChildFile (c.name);
        c.make (file);
        choose (file);

        EXPECT_TRUE (page().getFailureLabel().isVisible());
        EXPECT_EQ (page().getFailureLabel().getText(), c.message);
        EXPECT_FALSE (page().getDetectedKeys().isVisible());
        EXPECT_FALSE (page().getTuningDisplay().isVisible());
        EXPECT_EQ (page().getFooter().getKeyboardButton().getButtonText(), juce::String (c.name) + " - " + c.message);
    }

    // A readable file, silent or not, shows its result again.
    const auto silent = folder.getChildFile ("silent.wav");
    ASSERT_TRUE (brelt::test::writeAudioFile (silent, 44100.0, 2, 16, 44100, [] (int, juce::int64) { return 0.0f; }));
    choose (silent);

    EXPECT_FALSE (page().getFailureLabel().isVisible());
    EXPECT_TRUE (page().getDetectedKeys().isVisible());
    EXPECT_TRUE (page().getTuningDisplay().isVisible());
    EXPECT_EQ (EditorHarness::getKeyTexts (page()), juce::StringArray ({ "---", "---", "---" }));
    EXPECT_EQ (page().getFooter().getKeyboardButton().getButtonText(), "silent.wav");
}
} // namespace
