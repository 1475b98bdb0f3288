/*
 * Keeps a TextEditor and a FileValue in step, and deletes itself when either one is deleted, so
 * the object that attach() returns has no owner. The value's path is shown in the editor at the
 * start and on every valueChanged(). Return stores the typed text only if it is a usable directory
 * path; otherwise an OK/Cancel dialog either sends the caret back to the editor or reverts the
 * value. showingDialog is raised while a dialog is up, so that losing focus to it does not
 * overwrite the typed text, and each dialog restores the flag it found.
 */
#include "ui_toolkit/DirectoryPathEditorValueSyncronizer.h"

#include "ui_toolkit/Dialog.h"

namespace tavrel
{

namespace
{
    constexpr int okResult = 1;
    constexpr int cancelResult = 0;

    std::unique_ptr<Dialog> createSetPathDialog()
    {
        auto dialog = std::make_unique<Dialog> (DirectoryPathEditorValueSyncronizer::dialogTitle,
                                                DirectoryPathEditorValueSyncronizer::dialogMessage, 2, nullptr);
        dialog->addButton ("OK", okResult);
        dialog->addButton ("Cancel", cancelResult);
        return dialog;
    }
} // namespace

DirectoryPathEditorValueSyncronizer* DirectoryPathEditorValueSyncronizer::attach (juce::TextEditor& editor, FileValue& value)
{
    return new DirectoryPathEditorValueSyncronizer (editor, value);
}

DirectoryPathEditorValueSyncronizer::DirectoryPathEditorValueSyncronizer (juce::TextEditor& editorToUse, FileValue& valueToUse)
    : editor (&editorToUse), value (&valueToUse)
{
    editor->addListener (this);
    editor->addComponentListener (this);
    value->addListener (this);
    editor->setText (value->getValue().getFullPathName(), false);
}

DirectoryPathEditorValueSyncronizer::~DirectoryPathEditorValueSyncronizer()
{
    // While the editor is being deleted, its text listeners are not touched.
    if (! editorBeingDeleted)
        editor->removeListener (this);

    editor->removeComponentListener (this);
    value->removeListener (this);
}

//==============================================================================
bool DirectoryPathEditorValueSyncronizer::isUsableDirectoryPath (const juce::String& path)
{
    // A relative path has no meaning here (and juce::File refuses one).
    if (! juce::File::isAbsolutePath (path))
        return false;

    const juce::File file (path);
    const auto fullPath = file.getFullPathName();

    // A path that createLegalPathName would alter is refused.
    if (fullPath != juce::File::createLegalPathName (fullPath))
        return false;

    // A path to something that is not a directory, existing or not, is judged by its parent
    // folder. Write access is asked of a child path inside that folder.
    const auto folder = file.isDirectory() ? file : file.getParentDirectory();
    return folder.getChildFile ("dummy.txt").hasWriteAccess();
}

//==============================================================================
void DirectoryPathEditorValueSyncronizer::textEditorTextChanged (juce::TextEditor&) {}

void DirectoryPathEditorValueSyncronizer::textEditorReturnKeyPressed (juce::TextEditor&)
{
    const auto text = editor->getText();

    if (isUsableDirectoryPath (text))
    {
        value->setValue (juce::File (text));
        clearSelection();
        return;
    }

    showInvalidPathDialog();
}

void DirectoryPathEditorValueSyncronizer::showInvalidPathDialog()
{
    // Saved here and restored in the callback, so that nested dialogs leave the flag as they found
    // it.
    const auto wasShowingDialog = showingDialog;
    showingDialog = true;

    // Asked without a modal loop, which a plug-in must not run inside its host: the answer
    // arrives once the dialog is dismissed, when this object may be gone.
    auto dialog = createSetPathDialog();
    dialog->setModalCallback (juce::ModalCallbackFunction::create (
        [self = juce::WeakReference<DirectoryPathEditorValueSyncronizer> (this), wasShowingDialog] (int result)
        {
            // The weak reference turns null once this object has deleted itself, and the answer is
            // then dropped.
            if (auto* synchroniser = self.get())
            {
                synchroniser->showingDialog = wasShowingDialog;

                if (result == okResult)
                    synchroniser->correctPath();
                else
                    synchroniser->cancelPath();
            }
        }));

    // release() hands the dialog to show(), after which the dialog owns itself.
    dialog.release()->show();
}

bool DirectoryPathEditorValueSyncronizer::askForValidPath()
{
    const juce::WeakReference<DirectoryPathEditorValueSyncronizer> self (this);
    const auto wasShowingDialog = showingDialog;
    showingDialog = true;

    // runModal blocks until the dialog is dismissed, and the temporary dialog is destroyed at the
    // end of this statement.
    const auto result = createSetPathDialog()->runModal();

    // The editor or the value may have gone while the dialog ran.
    if (self == nullptr)
        return false;

    showingDialog = wasShowingDialog;

    if (result == okResult)
        return true;

    revertValue();
    return false;
}

void DirectoryPathEditorValueSyncronizer::correctPath()
{
    editor->moveCaretToEnd();

    if (editor->isShowing())
        editor->grabKeyboardFocus();
}

void DirectoryPathEditorValueSyncronizer::cancelPath()
{
    revertValue();
    editor->moveKeyboardFocusToSibling (true);
}

void DirectoryPathEditorValueSyncronizer::revertValue()
{
    value->revert();
    value->sendChangeMessage();
}

void DirectoryPathEditorValueSyncronizer::clearSelection()
{
    // Moving the caret to where it already is collapses any selection onto it.
    editor->setCaretPosition (editor->getCaretPosition());
}

void DirectoryPathEditorValueSyncronizer::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    revertValue();
    clearSelection();
}

void DirectoryPathEditorValueSyncronizer::textEditorFocusLost (juce::TextEditor&)
{
    // Focus moves to the dialog while it is up. Keeping the typed text lets OK send the user back
    // to correct it.
    if (showingDialog)
        return;

    // Otherwise the editor falls back to the value's path, dropping an unconfirmed edit.
    editor->setText (value->getValue().getFullPathName(), true);
    clearSelection();
}

//==============================================================================
void DirectoryPathEditorValueSyncronizer::valueChanged (FileValue&)
{
    editor->setText (value->getValue().getFullPathName(), false);
}

void DirectoryPathEditorValueSyncronizer::valueBeingDeleted (FileValue&)
{
    delete this;
}

void DirectoryPathEditorValueSyncronizer::componentBeingDeleted (juce::Component&)
{
    // Lets the destructor skip the editor's text listeners.
    editorBeingDeleted = true;
    delete this;
}

} // namespace tavrel
