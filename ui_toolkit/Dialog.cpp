/*
 * A message box built on Panel. The constructor fills the title and message strings and sizes the
 * dialog to their text. addButton() adds buttons whose component ID carries the result number that
 * buttonClicked() passes to closeWithResult(), and setContent() adds an owned component and
 * resizes. resized() lays out the text area, the bottom button row from computeButtonBounds(), the
 * content above that row and the message layout, then fits the height to the text. paint() draws
 * the panel, then icon and title, then the message between title and buttons.
 */
#include "ui_toolkit/Dialog.h"

#include "ui_toolkit/drawing/TvlLookAndFeel.h"

namespace tavrel
{

namespace
{
    constexpr int marginX = 20;
    constexpr int marginY = 10;
    constexpr int minimumTextWidth = 200;
    constexpr int initialTextHeight = 100;
    constexpr int maximumButtonHeight = 21;
    constexpr int minimumButtonWidth = 60;
    // Passed as the height to every text layout here, so that no text is cut off vertically.
    constexpr float unlimitedHeight = 10000000.0f;

    int innerWidth (int dialogWidth)   { return juce::jmax (0, dialogWidth - 2 * marginX); }
    int innerHeight (int dialogHeight) { return juce::jmax (0, dialogHeight - 2 * marginY); }
} // namespace

Dialog::Dialog (const juce::String& titleText, const juce::String& messageText, int dialogType,
                juce::Component* lookAndFeelSource)
    : Panel ({ 0, 0, 200, 100 }, lookAndFeelSource), type (dialogType)
{
    setName ("Dialog");

    title.setJustification (juce::Justification::centredTop);
    title.append (titleText, dialogTitleFont.toFont(), juce::Colour (titleColour));

    if (messageText.isNotEmpty())
    {
        message.setJustification (juce::Justification::centred);
        message.append (messageText, dialogMessageFont.toFont(), juce::Colour (messageColour));
    }

    setBounds (getPreferredBounds());
}

Dialog::~Dialog() = default;

juce::Rectangle<int> Dialog::getPreferredBounds() const
{
    juce::AttributedString both;
    // Title and message are measured together in the title font on a 1000-pixel line. Only the
    // widest line counts, and the height starts at 100 whatever the text.
    both.append (title.getText() + "\n" + message.getText(), dialogTitleFont.toFont());

    juce::TextLayout layout;
    layout.createLayout (both, 1000.0f, unlimitedHeight);

    juce::Rectangle<float> lines;

    for (int i = 0; i < layout.getNumLines(); ++i)
        lines = i == 0 ? layout.getLine (i).getLineBounds() : lines.getUnion (layout.getLine (i).getLineBounds());

    auto width = juce::jmax (minimumTextWidth, (int) std::ceil (lines.getWidth()));
    auto height = initialTextHeight;

    if (content != nullptr)
    {
        width = juce::jmax (width, content->getWidth());
        height = juce::jmax (height, content->getHeight());
    }

    // The margins are added outside the measured area, so a 250-pixel text gives a 290-pixel-wide
    // dialog.
    return { -marginX, -marginY, width + 2 * marginX, height + 2 * marginY };
}

juce::TextButton* Dialog::addButton (const juce::String& text, int result)
{
    auto* button = buttons.add (std::make_unique<juce::TextButton> (text));
    // The ID is the only record of the result: buttonClicked() and findLowestResultButton() read
    // it back.
    button->setComponentID (juce::String (result));
    button->addListener (this);
    button->setColour (juce::TextButton::textColourOffId, juce::Colour (buttonTextColour));
    addAndMakeVisible (button);
    return button;
}

void Dialog::setContent (std::unique_ptr<juce::Component> component)
{
    content = std::move (component);

    if (content != nullptr)
        addAndMakeVisible (content.get());

    setSize (getPreferredBounds().getWidth(), getPreferredBounds().getHeight());
}

int Dialog::getLowestButtonResult() const
{
    if (buttons.isEmpty())
        return -1;

    auto lowest = buttons.getFirst()->getComponentID().getIntValue();

    for (auto* button : buttons)
        lowest = juce::jmin (lowest, button->getComponentID().getIntValue());

    return lowest;
}

juce::Component* Dialog::findLowestResultButton() const
{
    return buttons.isEmpty() ? nullptr : findChildWithID (juce::String (getLowestButtonResult()));
}

void Dialog::showMessage (const juce::String& titleText, const juce::String& messageText, int dialogType,
                          juce::Component* lookAndFeelSource)
{
    struct Arguments
    {
        juce::String title, message;
        int type;
        juce::Component* lookAndFeelSource;
    };

    // The arguments can live in this stack frame because callFunctionOnMessageThread waits until
    // the function has run, or runs it at once when called on the message thread.
    Arguments arguments { titleText, messageText, dialogType, lookAndFeelSource };

    // The dialog is made on the message thread too, not only shown there.
    juce::MessageManager::getInstance()->callFunctionOnMessageThread ([] (void* data) -> void*
    {
        const auto& args = *static_cast<const Arguments*> (data);
        auto* dialog = new Dialog (args.title, args.message, args.type, args.lookAndFeelSource);

        // Types 0 and 2 get an "OK" with result 1. Any other type is shown without a button.
        if (args.type == 0 || args.type == 2)
            dialog->addButton ("OK", 1);

        dialog->show();
        return nullptr;
    }, &arguments);
}

juce::Array<juce::Rectangle<int>> Dialog::computeButtonBounds (int dialogWidth, int dialogHeight, int numButtons,
                                                               int buttonWidth)
{
    juce::Array<juce::Rectangle<int>> bounds;

    if (numButtons <= 0)
        return bounds;

    const auto c = innerWidth (dialogWidth);
    const auto d = innerHeight (dialogHeight);
    const auto e = juce::jmin (d, maximumButtonHeight);
    // For example, 3 buttons in a 240-wide dialog give an inner width of 200 and slots of
    // round(66.7) = 67. Then left caps the last slot at 66, so the row is exactly 200 wide.
    const auto slotWidth = juce::roundToInt ((double) c / numButtons);

    auto x = marginX;
    auto left = c;

    for (int i = 0; i < numButtons; ++i)
    {
        const auto slot = juce::jmin (left, slotWidth);
        // With a 67-pixel slot and buttonWidth 60, the button starts 3 + 5 pixels into its slot
        // and is 50 wide, 5 pixels in from each side of the 60.
        bounds.add ({ x + (slot - buttonWidth) / 2 + 5, marginY + d - e, juce::jmax (0, buttonWidth - 10), e });
        x += slot;
        left -= slot;
    }

    return bounds;
}

//==============================================================================
void Dialog::parentHierarchyChanged()
{
    // toFront(true) also asks for keyboard focus, making the lowest-result button the default.
    if (auto* button = findLowestResultButton())
        button->toFront (true);
}

void Dialog::resized()
{
    const auto width = getWidth();
    const auto height = getHeight();
    const auto c = innerWidth (width);
    const auto d = innerHeight (height);
    const auto e = juce::jmin (d, maximumButtonHeight);

    textArea = { marginX, marginY, c, d - e };

    if (! buttons.isEmpty())
    {
        auto buttonWidth = minimumButtonWidth;

        // Every button gets the width of the widest text, at least 60, so all buttons in the row
        // have the same width.
        for (auto* button : buttons)
            buttonWidth = juce::jmax (buttonWidth, getLookAndFeel().getTextButtonWidthToFitText (*button, e));

        const auto slots = computeButtonBounds (width, height, buttons.size(), buttonWidth);

        for (int i = 0; i < buttons.size(); ++i)
            buttons[i]->setBounds (slots[i]);
    }

    messageLayout.createLayout (message, (float) c, unlimitedHeight);
    repaint();

    auto* extension = getTvlLookAndFeel (*this);
    const auto iconWidth = extension != nullptr ? extension->getDialogIcon (type).getWidth() : 0;
    // The title is narrowed by half the icon width plus 3 pixels, leaving that room for the icon.
    const auto titleWidth = juce::jmax (0, iconWidth > 0 ? c - (int) (iconWidth * 0.5) - 3 : c - 3);

    juce::TextLayout titleLayout;
    titleLayout.createLayout (title, (float) titleWidth, unlimitedHeight);

    auto contentHeight = 0;

    if (content != nullptr)
    {
        contentHeight = content->getHeight();
        // The content's bottom sits 10 pixels above the button row. When the content is too tall,
        // its top is pinned to the top margin instead.
        content->setBounds (marginX, marginY + (d - e) - juce::jmin (d - e, contentHeight + 10),
                            content->getWidth(), contentHeight);
    }

    const auto wantedHeight = juce::roundToInt (titleLayout.getHeight() + messageLayout.getHeight()) + 30 + contentHeight;

    // wantedHeight + 40 is capped by the user-area height of the display the dialog is on, and the
    // width by that display's width. When the size changes, this setBounds runs resized() again;
    // that pass starts from the same width, computes the same size and stops.
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint (getScreenPosition()))
        setBounds (getX(), getY(), juce::jmin (width, display->userArea.getWidth()),
                   juce::jmin (wantedHeight + 40, display->userArea.getHeight()));
}

juce::Rectangle<float> Dialog::drawTitle (juce::Graphics& g)
{
    if (auto* extension = getTvlLookAndFeel (*this))
        return extension->drawDialogIconAndTitle (g, *this, type, title);

    // Without the extension: no icon, the title at the top left of the inner area.
    const auto width = (float) juce::jmax (0, innerWidth (getWidth()) - 3);

    juce::TextLayout layout;
    layout.createLayout (title, width, unlimitedHeight);

    // The title is clipped to the inner height.
    const juce::Rectangle<float> area ((float) marginX, (float) marginY, width,
                                       juce::jmin ((float) innerHeight (getHeight()), layout.getHeight()));
    layout.draw (g, area);
    return area;
}

void Dialog::paint (juce::Graphics& g)
{
    Panel::paint (g);

    const auto titleArea = drawTitle (g);
    const auto top = titleArea.getBottom();
    // The message fills the band from the title's bottom to the top of the first button, or to the
    // inner bottom when there are no buttons.
    const auto bottom = buttons.isEmpty() ? (float) (marginY + innerHeight (getHeight()))
                                          : (float) buttons.getFirst()->getY();

    messageLayout.draw (g, { 0.0f, top, (float) getWidth(), juce::jmax (0.0f, bottom - top) });
}

void Dialog::buttonClicked (juce::Button* button)
{
    closeWithResult (button->getComponentID().getIntValue());
}

} // namespace tavrel
