#pragma once

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "plugin/editor/Buttons.h"
#include "plugin/editor/ConcertPitchDisplay.h"
#include "plugin/editor/DetectedKeys.h"
#include "plugin/editor/Footer.h"
#include "plugin/editor/Palette.h"
#include "plugin/processor/AnalysisPageState.h"
#include "plugin/processor/AnalysisResult.h"

class PluginProcessor;

/**
    What the two analysis pages (real time and file) share: the page panel with the detected keys,
    the tuning display, the sharp/flat spelling pair rounded at its outer ends, a box of the page's
    own buttons at the right of the control row, and the page's footer below the panel.

    The page follows its page state (the controller of the page): the selected key, the spelling
    and, through the subclass, the results. A key the user selects reaches the state as one change:
    the index is stored before the key, and the echo of the state's notification back through the
    detected keys is ignored, so the key never flips back to the old one on the way.

    An audio file dropped on either page is analysed on the file page, when a registered audio
    format handles its extension (ignoring case); only the first file of a drop counts.

    The processor and the page state must outlive the page. Message thread only.
*/
class AnalysisPage : public juce::Component,
                     public juce::FileDragAndDropTarget,
                     public DetectedKeys::Listener
{
public:
    /** The colours of the page's icon buttons' symbols: dim, and bright while on. */
    static constexpr juce::uint32 symbolColour = Palette::dimText;
    static constexpr juce::uint32 symbolOnColour = Palette::brightText;

    /** The content heights of the window with the keyboard area shown and hidden. */
    static constexpr int tallContentHeight = 548;
    static constexpr int shortContentHeight = 454;

    /** Where the parts of a page of this size go; the footer is 125 px high with the keyboard area
        shown and 31 px with it hidden. */
    struct Layout
    {
        juce::Rectangle<int> detectedKeys, tuningDisplay, sharpButton, flatButton, buttonBox, footer, panel;
    };

    static Layout getLayout (int width, int height, bool keyboardShown);

    /** tallContentHeight when the keyboard area shows, else shortContentHeight. */
    static int getContentHeight (bool keyboardShown) noexcept;

    /** Whether a registered audio format handles the file's extension (case ignored); false for a
        path without one (a dot in a folder name does not count). */
    static bool canAnalyse (const juce::String& path, const juce::AudioFormatManager& formats);

    ~AnalysisPage() override;

    /** The content height this page asks of the window for its page state's keyboard flag. */
    int getContentHeight() const noexcept;

    /** Stores the selection in the page state: index first, then key. */
    void keySelected (const tavrel::MusicTheory::Key& key, int index) override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    DetectedKeys& getDetectedKeys() noexcept                        { return detectedKeys; }
    ConcertPitchDisplay& getTuningDisplay() noexcept                { return tuningDisplay; }
    OneSidedRoundButtonWithSymbol& getSharpButton() noexcept        { return sharpButton; }
    OneSidedRoundButtonWithSymbol& getFlatButton() noexcept         { return flatButton; }
    Footer& getFooter() noexcept                                    { return *footer; }

    /** The result the page shows; the default result (no keys, tuning 0) at first. */
    const AnalysisResult& getShownResult() const noexcept           { return shownResult; }

protected:
    AnalysisPage (PluginProcessor& processor, AnalysisPageState& pageState, std::unique_ptr<Footer> footer);

    /** The subclass calls this last in its constructor, once the detected keys show the state's
        selection, spelling and result: it starts listening to the detected keys and brings the
        state's selected key in line with the key shown at the selected index (a change only when
        the result arrived while no page showed it). */
    void connectDetectedKeys();

    /** Shows the result: its keys (which also selects the key at the selected index again) and
        its tuning. */
    void displayResult (const AnalysisResult& result);

    /** Gives an icon button the dim symbol colour and the colour it has while on. Icon buttons
        build their images when they get a parent, so this comes before adding them. */
    static void setSymbolColours (juce::Button& button, juce::Colour onColour);

    /** Follow the page state. The footer's height follows the keyboard flag even while the
        window keeps its size (a hidden page whose flag changed). */
    void followSelectedIndex();
    void followSpelling();
    void followKeyboardShown();

    /** The area of the page's own buttons, as laid out by the last resized. */
    juce::Rectangle<int> getButtonBoxBounds() const noexcept        { return buttonBoxBounds; }

    PluginProcessor& processor;
    AnalysisPageState& pageState;
    AnalysisResult shownResult;
    ConcertPitchDisplay tuningDisplay;
    DetectedKeys detectedKeys;
    OneSidedRoundButtonWithSymbol sharpButton;
    OneSidedRoundButtonWithSymbol flatButton;

private:
    std::unique_ptr<Footer> footer;
    juce::Rectangle<int> buttonBoxBounds;
    bool storingSelection = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AnalysisPage)
};
