/*
 * Implements the toolkit's button and text-editor look-and-feels, each drawing through
 * DrawHelpers::drawBox with the configuration stack its tvlLookAndFeel base provides. The variants
 * differ in the on, highlighted, enabled and connected-edge arguments they pass, and in what they
 * draw over the box: state text, a caption or an image. Where a variant changes the fill, it does
 * so inside a ScopedConfiguration taken on that same stack before calling drawBox.
 */
#include "ui_toolkit/drawing/ButtonLookAndFeels.h"

namespace tavrel
{

namespace
{
    // A text editor's outline is drawn over its text, so its box must not be filled.
    void drawUnfilledBox (DrawHelpers::ConfigurationStack& stack, juce::Graphics& g, juce::Rectangle<int> area,
                          bool highlighted, int connectedEdges)
    {
        // The fill is changed through a scoped configuration on the stack that drawBox reads. The
        // box is always drawn as off and enabled, and only the highlighting and connected edges
        // come from the caller.
        DrawHelpers::ScopedConfiguration scope (stack);
        scope.get().enabled.fillColour = juce::Colours::transparentBlack;
        DrawHelpers::drawBox (stack, g, area, false, highlighted, true, connectedEdges);
    }
}

//==============================================================================
ToggleButtonLookAndFeel::ToggleButtonLookAndFeel() = default;
ToggleButtonLookAndFeel::~ToggleButtonLookAndFeel() = default;

void ToggleButtonLookAndFeel::setTexts (const juce::String& onTextToUse, const juce::String& offTextToUse)
{
    onText = onTextToUse;
    offText = offTextToUse;
}

juce::Colour ToggleButtonLookAndFeel::getTextColour (const juce::ToggleButton& button)
{
    const auto colour = button.findColour (juce::ToggleButton::textColourId);

    if (button.isEnabled())
        return colour;

    // Disabled text keeps its hue but gets 30 % of its alpha, rounded; for example, alpha 200
    // gives 60. jmin keeps the result within a byte.
    return colour.withAlpha ((juce::uint8) juce::jmin (255, juce::roundToInt (colour.getAlpha() * 0.3)));
}

void ToggleButtonLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                                bool shouldDrawButtonAsHighlighted, bool)
{
    // The box gets the button's toggle, highlight and enabled states, with no connected edges.
    const auto textColour = getTextColour (button);

    DrawHelpers::drawBox (getConfigurations(), g, button.getLocalBounds(), button.getToggleState(),
                          shouldDrawButtonAsHighlighted, button.isEnabled(), 0);

    // With neither text set only the box is drawn. With just one set, the other state draws an
    // empty string.
    if (onText.isEmpty() && offText.isEmpty())
        return;

    g.setColour (textColour);
    // The text for the current state is centred in the whole button and fitted onto at most one
    // line.
    g.drawFittedText (button.getToggleState() ? onText : offText, button.getLocalBounds(),
                      juce::Justification::centred, 1, 0.0f);
}

//==============================================================================
EditorWithButtonLookAndFeel::EditorWithButtonLookAndFeel() = default;
EditorWithButtonLookAndFeel::~EditorWithButtonLookAndFeel() = default;

void EditorWithButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                        bool shouldDrawButtonAsHighlighted, bool)
{
    // The button is always drawn as off and enabled, and connected on its left where it meets the
    // editor.
    DrawHelpers::drawBox (getConfigurations(), g, button.getLocalBounds(), false, shouldDrawButtonAsHighlighted,
                          true, DrawHelpers::connectedLeft);
}

void EditorWithButtonLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // The outline is highlighted while the mouse is over the editor or any of its children, but
    // only while the editor is enabled. The box is connected on its right, toward the button.
    drawUnfilledBox (getConfigurations(), g, { width, height }, editor.isMouseOver (true) && editor.isEnabled(),
                     DrawHelpers::connectedRight);
}

//==============================================================================
CaptionTextEditorLookAndFeel::CaptionTextEditorLookAndFeel() = default;
CaptionTextEditorLookAndFeel::~CaptionTextEditorLookAndFeel() = default;

void CaptionTextEditorLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // Unlike the editor-with-button variant, highlighting here ignores whether the editor is
    // enabled, and no edges are connected.
    drawUnfilledBox (getConfigurations(), g, { width, height }, editor.isMouseOver (true), 0);

    if (captionText.isEmpty())
        return;

    // The saved state restores the colour and origin when this block ends, so the shifted origin
    // does not affect later drawing.
    const juce::Graphics::ScopedSaveState state (g);
    g.setColour (editor.findColour (juce::TextEditor::textColourId));
    // Moving the origin to (4, 5) puts the caption's top-left corner 4 pixels in and 5 down, in an
    // area as large as the editor.
    g.setOrigin (4, 5);
    g.drawText (captionText, juce::Rectangle<int> (width, height), juce::Justification::topLeft, false);
}

//==============================================================================
ColouredButtonLookAndFeel::ColouredButtonLookAndFeel (bool useConfigurationFillToUse)
    : useConfigurationFill (useConfigurationFillToUse)
{
}

ColouredButtonLookAndFeel::~ColouredButtonLookAndFeel() = default;

void ColouredButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                                      bool shouldDrawButtonAsHighlighted, bool)
{
    // The scope is opened before the fill is replaced, so the button's colour applies to this one
    // box.
    DrawHelpers::ScopedConfiguration scope (getConfigurations());

    // By default the fill is the colour the button passes in. With useConfigurationFill, the
    // style's own enabled fill is kept.
    if (! useConfigurationFill)
        scope.get().enabled.fillColour = backgroundColour;

    // Enabled is passed as true whatever the button's own state.
    DrawHelpers::drawBox (getConfigurations(), g, button.getLocalBounds(), button.getToggleState(),
                          shouldDrawButtonAsHighlighted, true, button.getConnectedEdgeFlags());
}

//==============================================================================
ImageButtonLookAndFeel::ImageButtonLookAndFeel() = default;
ImageButtonLookAndFeel::~ImageButtonLookAndFeel() = default;

void ImageButtonLookAndFeel::setImages (const juce::Image& left, const juce::Image& right)
{
    leftImage = left;
    rightImage = right;
}

juce::Image ImageButtonLookAndFeel::getImageForEdges (int connectedEdges) const
{
    // Flags of 0, or connectedRight alone, give leftImage. connectedLeft alone gives rightImage.
    // Both flags together give an invalid image.
    if ((connectedEdges & DrawHelpers::connectedLeft) == 0)
        return leftImage;

    if ((connectedEdges & DrawHelpers::connectedRight) == 0)
        return rightImage;

    return {};
}

void ImageButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                   bool shouldDrawButtonAsHighlighted, bool)
{
    const auto on = button.getToggleState();
    const auto edges = button.getConnectedEdgeFlags();

    DrawHelpers::drawBox (getConfigurations(), g, button.getLocalBounds(), on, shouldDrawButtonAsHighlighted, true, edges);

    // The icon colour is the outline colour for the button's state, and unlike the box this does
    // take isEnabled into account.
    g.setColour (DrawHelpers::getOutlineColour (getConfigurations(), on, shouldDrawButtonAsHighlighted, button.isEnabled()));
    // The image area starts one pixel down and is one pixel shorter. jmax stops a zero-height
    // button from giving a negative height.
    DrawHelpers::drawImageFitted (g, getImageForEdges (edges),
                                  { 0, 1, button.getWidth(), juce::jmax (0, button.getHeight() - 1) });
}

} // namespace tavrel
