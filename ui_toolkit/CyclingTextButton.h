#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "listeners/ListenerArray.h"

namespace tavrel
{

/** A text button that steps through a list of texts: each click shows the next one (after the last
    comes the first) and tells its listeners. It starts at the first text. Message thread only.
*/
class CyclingTextButton : public juce::TextButton
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** The button has moved to another text. */
        virtual void cyclingTextButtonChanged (CyclingTextButton& button) = 0;
    };

    /** fixedWidth: the width the button asks for in a row; 0 or less fits the widest text. */
    explicit CyclingTextButton (const juce::StringArray& texts = {}, int fixedWidth = 0);
    ~CyclingTextButton() override;

    /** Moves to the next text; nothing happens with fewer than two texts. */
    void next();
    /** Moves to the text at index; ignored when out of range or already there. */
    void setIndex (int index);
    int getIndex() const noexcept                  { return currentIndex; }
    const juce::StringArray& getTexts() const noexcept { return texts; }

    int getFixedWidth() const noexcept     { return fixedWidth; }
    void setFixedWidth (int width) noexcept { fixedWidth = width; }

    /** The widest text in the look-and-feel's text-button font at the button's height, cut to
        whole pixels, plus 16; 16 without texts. */
    int getBestWidth();

    using juce::TextButton::addListener;
    using juce::TextButton::removeListener;
    /** Not owned; told from the last added to the first. Null is ignored. */
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

protected:
    void clicked() override;

private:
    juce::StringArray texts;
    int currentIndex = 0;
    ListenerArray<Listener> listeners;
    int fixedWidth = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CyclingTextButton)
};

} // namespace tavrel
