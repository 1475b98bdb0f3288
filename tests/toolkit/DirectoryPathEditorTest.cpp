// The folder value and its editor synchroniser, in the flows that need no dialog.

#include <gtest/gtest.h>

#include "tests/harness/TestHelpers.h"
#include "ui_toolkit/DirectoryPathEditorValueSyncronizer.h"

namespace
{
using tavrel::DirectoryPathEditorValueSyncronizer;
using tavrel::FileValue;

/** The saved folder, as a settings store would hold it. */
struct SavedFolder : public FileValue::Source
{
    // Holds the folder that revert goes back to, standing in for a settings store.
    explicit SavedFolder (juce::File f) : folder (std::move (f)) {}
    juce::File getSavedValue() const override { return folder; }
    juce::File folder;
};

struct RecordingListener : public FileValue::Listener
{
    RecordingListener (juce::StringArray& logToUse, juce::String nameToUse) : log (logToUse), name (nameToUse) {}
    // Logs the listener's name with the new path, so the log shows both who was told and in which
    // order.
    void valueChanged (FileValue& v) override    { log.add (name + " " + v.getValue().getFullPathName()); }
    // Logged when the value is destroyed while this listener is still attached.
    void valueBeingDeleted (FileValue&) override { log.add (name + " gone"); }
    juce::StringArray& log;
    juce::String name;
};

//==============================================================================
TEST (SaveAndCancelableValue, NotifiesOnRealChangesOnlyLastListenerFirst)
{
    SavedFolder saved (juce::File ("/data/Music"));
    juce::StringArray log;
    RecordingListener first (log, "first"), second (log, "second");

    {
        FileValue value (saved);
        value.addListener (&first);
        value.addListener (&second);
        // A new value starts at the folder its source has saved.
        EXPECT_EQ (value.getValue(), juce::File ("/data/Music"));

        value.setValue (juce::File ("/data/Music"));
        EXPECT_TRUE (log.isEmpty()) << "same path: nobody told";

        value.setValue (juce::File ("/data/Samples"));
        // The listener added last is told first.
        EXPECT_EQ (log, juce::StringArray ({ "second /data/Samples", "first /data/Samples" }));

        log.clear();
        // revert goes back to the saved folder and notifies like any other change.
        value.revert();
        EXPECT_EQ (value.getValue(), juce::File ("/data/Music"));
        EXPECT_EQ (log, juce::StringArray ({ "second /data/Music", "first /data/Music" }));

        log.clear();
        value.revert();
        EXPECT_TRUE (log.isEmpty()) << "already the saved value";

        // Once removed, second is not told when the value is destroyed, so only first logs "gone".
        value.removeListener (&second);
        log.clear();
    }

    EXPECT_EQ (log, juce::StringArray ("first gone"));
}

TEST (SaveAndCancelableValue, PathsDifferingInCaseFollowThePlatform)
{
    SavedFolder saved (juce::File ("/data/Foo"));
    juce::StringArray log;
    RecordingListener listener (log, "l");
    FileValue value (saved);
    value.addListener (&listener);

    value.setValue (juce::File ("/data/foo"));

    // The outcome depends on the file system's case rule, so each branch checks the platform's own
    // result.
    if (juce::File::areFileNamesCaseSensitive())
    {
        // Two different folders on a case-sensitive file system.
        EXPECT_EQ (value.getValue().getFullPathName(), "/data/foo");
        EXPECT_EQ (log.size(), 1);
    }
    else
    {
        EXPECT_EQ (value.getValue().getFullPathName(), "/data/Foo");
        EXPECT_TRUE (log.isEmpty());
    }
}

//==============================================================================
TEST (DirectoryPathTest, UsableFolderTable)
{
    const brelt::test::TemporaryFolder temp;
    const auto folder = temp.getFolder().getFullPathName();
    ASSERT_TRUE (temp.getChildFile ("existing.txt").create());

    struct Case { juce::String path; bool expected; };
    const Case cases[] = {
        { folder, true },                                  // an existing folder
        { folder + "/", true },                            // with a trailing separator
        { folder + "/existing.txt", true },                // a file: its folder decides
        { folder + "/not yet there", true },               // a new folder in a writable one
        { folder + "/what?", false },                      // not a legal path name
        { folder + "/a|b", false },
        { "relative/folder", false },                      // no meaning without a base
        { "", false },
    };

    // Only asks whether each path could be used; the temporary folder itself must not change.
    for (const auto& c : cases)
        EXPECT_EQ (DirectoryPathEditorValueSyncronizer::isUsableDirectoryPath (c.path), c.expected) << c.path;

    // The test only asks; it never creates the file it asks about.
    EXPECT_FALSE (temp.getChildFile ("dummy.txt").exists());
    EXPECT_FALSE (temp.getChildFile ("not yet there").exists());
}

//==============================================================================
/** An editor in a window-less parent, paired with a value that starts at a temporary folder. */
struct SynchroniserFixture : public ::testing::Test
{
    void SetUp() override
    {
        // Two real folders, so switching from One to Two is a change to a path that exists.
        ASSERT_TRUE (temp.getChildFile ("One").createDirectory());
        ASSERT_TRUE (temp.getChildFile ("Two").createDirectory());
        saved = std::make_unique<SavedFolder> (temp.getChildFile ("One"));
        value = std::make_unique<FileValue> (*saved);
        // The listener is attached before the synchroniser, so its log records what the editor's
        // actions do to the value.
        value->addListener (&listener);

        editor = std::make_unique<juce::TextEditor>();
        parent.addAndMakeVisible (*editor);
        editor->setBounds (0, 0, 300, 24);
        // Attaching fills the editor from the value at once, as the first fixture test checks.
        synchroniser = DirectoryPathEditorValueSyncronizer::attach (*editor, *value);
    }

    void TearDown() override
    {
        // One test resets the value itself; for the rest, the listener must be detached here
        // because it is declared last and so is destroyed before the value.
        if (value != nullptr)
            value->removeListener (&listener);
    }

    juce::String path (const char* name) const { return temp.getChildFile (name).getFullPathName(); }

    void type (const juce::String& text)
    {
        // The second argument sends change notifications as typing would; selecting everything
        // lets tests check that the synchroniser clears the highlight.
        editor->setText (text, true);
        editor->selectAll();
    }

    brelt::test::TemporaryFolder temp;
    std::unique_ptr<SavedFolder> saved;
    std::unique_ptr<FileValue> value;
    juce::Component parent;
    // Declared after parent, so the editor is destroyed first and leaves its parent before the
    // parent goes.
    std::unique_ptr<juce::TextEditor> editor;
    DirectoryPathEditorValueSyncronizer* synchroniser = nullptr;
    juce::StringArray log;
    RecordingListener listener { log, "l" };
};

TEST_F (SynchroniserFixture, ShowsTheValueAndFollowsItsChanges)
{
    EXPECT_EQ (editor->getText(), path ("One"));

    value->setValue (temp.getChildFile ("Two"));
    EXPECT_EQ (editor->getText(), path ("Two"));
}

TEST_F (SynchroniserFixture, ReturnAcceptsAUsableFolder)
{
    type (path ("Two"));
    synchroniser->textEditorReturnKeyPressed (*editor);

    EXPECT_EQ (value->getValue(), temp.getChildFile ("Two"));
    EXPECT_EQ (log, juce::StringArray ("l " + path ("Two")));
    EXPECT_TRUE (editor->getHighlightedRegion().isEmpty());
    EXPECT_FALSE (synchroniser->isShowingDialog());
}

TEST_F (SynchroniserFixture, ReturnWithTheSamePathTellsNobody)
{
    // A trailing separator names the same folder, so the value does not change and nobody is told.
    type (path ("One") + "/");
    synchroniser->textEditorReturnKeyPressed (*editor);

    EXPECT_EQ (value->getValue(), temp.getChildFile ("One"));
    EXPECT_TRUE (log.isEmpty());
}

TEST_F (SynchroniserFixture, ReturnWithAPathDifferingOnlyInCaseIsAnotherFolderHere)
{
    // On a file system that ignores case, creating "one" beside "One" may fail, and that is
    // allowed.
    ASSERT_TRUE (temp.getChildFile ("one").createDirectory() || ! juce::File::areFileNamesCaseSensitive());
    type (path ("one"));
    synchroniser->textEditorReturnKeyPressed (*editor);

    if (juce::File::areFileNamesCaseSensitive())
        EXPECT_EQ (value->getValue().getFullPathName(), path ("one"));
    else
        EXPECT_TRUE (log.isEmpty());
}

TEST_F (SynchroniserFixture, EscapeRevertsAndTellsTheListenersAgain)
{
    value->setValue (temp.getChildFile ("Two"));
    // The log is cleared after setValue, so both entries below come from the escape alone.
    log.clear();
    type ("/typed/but/not/accepted");

    synchroniser->textEditorEscapeKeyPressed (*editor);

    EXPECT_EQ (value->getValue(), temp.getChildFile ("One"));
    EXPECT_EQ (editor->getText(), path ("One"));
    EXPECT_EQ (log, juce::StringArray ("l " + path ("One"), "l " + path ("One")));
    EXPECT_TRUE (editor->getHighlightedRegion().isEmpty());
}

TEST_F (SynchroniserFixture, LeavingTheEditorDiscardsWhatWasTyped)
{
    type (path ("Two"));
    // Losing focus puts the value's text back without touching the value itself.
    synchroniser->textEditorFocusLost (*editor);

    EXPECT_EQ (editor->getText(), path ("One"));
    EXPECT_EQ (value->getValue(), temp.getChildFile ("One"));
    EXPECT_TRUE (log.isEmpty());
    EXPECT_TRUE (editor->getHighlightedRegion().isEmpty());
}

TEST_F (SynchroniserFixture, GoesWithTheEditorBeforeTheValue)
{
    // The editor's own listener list is gone before it reports its deletion; the synchroniser
    // must not touch it then (an address sanitizer build shows the fault).
    editor.reset();

    // The listener is still told, and nothing reaches the destroyed editor.
    value->setValue (temp.getChildFile ("Two"));
    EXPECT_EQ (log.size(), 1);
}

TEST_F (SynchroniserFixture, GoesWithTheValueBeforeTheEditor)
{
    // The listener is detached before the value goes, as TearDown would otherwise do on a null
    // value.
    value->removeListener (&listener);
    value.reset();

    type (path ("Two"));
    // Key presses go through the editor's own handling, and the message pump lets anything it
    // posted run.
    editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    editor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    brelt::test::pumpMessages (20);
    // With no value left, neither key changes the text that was typed.
    EXPECT_EQ (editor->getText(), path ("Two")) << "nothing is attached any more";
}
} // namespace
