#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui_toolkit/SaveAndCancelableValue.h"

namespace tavrel
{

using FileValue = SaveAndCancelableValue<juce::File>;

/** Keeps a text editor and a folder value in step. The editor shows the value's path; Return
    accepts the typed path when it names a usable folder (isUsableDirectoryPath) and otherwise
    brings up the "Set Path" dialog ("OK" lets the user correct the text, "Cancel" reverts and
    moves the focus on), answered without a modal loop; Escape reverts; leaving the editor without
    Return discards what was typed.

    The synchroniser owns itself: make it with attach(). It lives as long as both its editor and
    its value, and whichever goes first deletes it. Message thread only.
*/
class DirectoryPathEditorValueSyncronizer : public juce::TextEditor::Listener,
                                            public FileValue::Listener,
                                            public juce::ComponentListener
{
public:
    /** Pairs the editor with the value and shows the value's path in the editor. The returned
        object is not the caller's to delete. */
    static DirectoryPathEditorValueSyncronizer* attach (juce::TextEditor& editor, FileValue& value);

    /** Shows the "Set Path" dialog and waits for it: "Cancel" reverts the value, tells its
        listeners and returns false; "OK" returns true. Runs a modal loop. */
    bool askForValidPath();

    /** Whether the dialog is up (the editor's focus loss is ignored meanwhile). */
    bool isShowingDialog() const noexcept { return showingDialog; }

    /** Whether a path names a usable folder: an absolute path that is its own legal form
        (juce::File::createLegalPathName), whose folder (the path itself when it is an existing
        folder, else its parent) would let "dummy.txt" be written as juce::File::hasWriteAccess
        judges it. Nothing is created. */
    static bool isUsableDirectoryPath (const juce::String& path);

    static constexpr const char* dialogTitle = "Set Path";
    static constexpr const char* dialogMessage = "Invalid path. Please enter a valid path";

    //==============================================================================
    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorEscapeKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;

    void valueChanged (FileValue&) override;
    void valueBeingDeleted (FileValue&) override;

    void componentBeingDeleted (juce::Component&) override;

private:
    DirectoryPathEditorValueSyncronizer (juce::TextEditor& editor, FileValue& value);
    ~DirectoryPathEditorValueSyncronizer() override;

    void showInvalidPathDialog();
    void correctPath();
    void cancelPath();
    void revertValue();
    void clearSelection();

    juce::TextEditor* editor;
    FileValue* value;
    bool showingDialog = false;
    // Set once the editor has begun its destruction: its own listener list is gone by then.
    bool editorBeingDeleted = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (DirectoryPathEditorValueSyncronizer)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DirectoryPathEditorValueSyncronizer)
};

} // namespace tavrel
