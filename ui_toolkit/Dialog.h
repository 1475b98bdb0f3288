#pragma once

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui_toolkit/Panel.h"

namespace tavrel
{

/** The toolkit's message box: a Panel with a title, a message, an icon chosen by its type, an
    optional content component and a row of text buttons, each of which closes the dialog with its
    own result number.

    Types 0, 1, 2 and 4 select one of the look-and-feel extension's four dialog icons (the toolkit
    uses 0 for information and 2 for problems); any other type shows none. Icon and title are drawn
    by the extension (tvlLookAndFeel) when it is the look-and-feel in effect; under any other
    look-and-feel the title is drawn plainly at the top left and there is no icon. The message is
    drawn below the title, centred, with or without buttons.

    When the dialog goes on the desktop, the button with the lowest result takes the keyboard
    focus, so a "Cancel" with 0 is the default before an "OK" with 1. Escape closes the dialog
    with 0.

    Ownership as Panel: showMessage() and show() make a self-owned dialog; runModal() one that its
    caller destroys. Message thread only (showMessage from any thread).
*/
class Dialog : public Panel,
               public juce::Button::Listener
{
public:
    /** Text colours (ARGB). */
    static constexpr juce::uint32 titleColour = 0xfff1f1f1;
    static constexpr juce::uint32 messageColour = 0xffcdcdcd;
    static constexpr juce::uint32 buttonTextColour = 0xfff1f1f1;

    /** A dialog sized to its title and message (at least 200 pixels wide inside its margins);
        lookAndFeelSource as for Panel. */
    Dialog (const juce::String& title, const juce::String& message, int type, juce::Component* lookAndFeelSource);
    ~Dialog() override;

    /** Adds a button that closes the dialog with `result`; its component ID is the decimal text of
        the result. The dialog owns it. */
    juce::TextButton* addButton (const juce::String& text, int result);

    /** Puts a component above the button row (the dialog owns it) and resizes the dialog to make
        room for it. */
    void setContent (std::unique_ptr<juce::Component> component);
    juce::Component* getContent() const noexcept { return content.get(); }

    /** The smallest result among the buttons; -1 without buttons. */
    int getLowestButtonResult() const;

    int getType() const noexcept { return type; }
    const juce::AttributedString& getTitle() const noexcept   { return title; }
    const juce::AttributedString& getMessage() const noexcept { return message; }
    const juce::TextLayout& getMessageLayout() const noexcept { return messageLayout; }
    int getNumButtons() const noexcept                        { return buttons.size(); }
    juce::TextButton* getButton (int index) const noexcept    { return buttons[index]; }
    /** The area inside the margins above the button row, as last laid out. */
    juce::Rectangle<int> getTextArea() const noexcept         { return textArea; }

    /** Shows a self-owned modal message box with an "OK" button (result 1) for types 0 and 2, on the
        message thread. Any thread. */
    static void showMessage (const juce::String& title, const juce::String& message, int type,
                             juce::Component* lookAndFeelSource);

    /** The row of `numButtons` buttons, each `buttonWidth` wide before its 10-pixel gap, in a dialog
        of the given size: slots of round(inner width / count) from x = 20, each button centred in
        its slot (shifted by 5), at the bottom of the inner area, at most 21 pixels high. */
    static juce::Array<juce::Rectangle<int>> computeButtonBounds (int dialogWidth, int dialogHeight,
                                                                  int numButtons, int buttonWidth);

    //==============================================================================
    void parentHierarchyChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

private:
    juce::Rectangle<int> getPreferredBounds() const;
    juce::Component* findLowestResultButton() const;
    juce::Rectangle<float> drawTitle (juce::Graphics& g);

    juce::AttributedString title;
    juce::AttributedString message;
    juce::TextLayout messageLayout;
    juce::OwnedArray<juce::TextButton> buttons;
    juce::Rectangle<int> textArea;
    int type = 0;
    std::unique_ptr<juce::Component> content;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Dialog)
};

} // namespace tavrel
