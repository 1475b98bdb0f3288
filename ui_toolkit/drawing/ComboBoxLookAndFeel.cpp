/*
 * Draws one combo box and its drop-down so that they read as a single piece, using the
 * modal-component stack to tell whether the menu hangs above or below the box. getPopupPosition
 * decides which edge of the closed box is square and which way the arrow points in drawComboBox.
 * It also decides which side drawPopupMenuBackground leaves open and the geometry of the editable
 * menu's buttons. Menu colours come through getComboBoxColour, which puts colours found for the
 * served combo box ahead of this look-and-feel's own. The three editable buttons share
 * drawEditableButton, which edits a pushed copy of the current configuration.
 */
#include "ui_toolkit/drawing/ComboBoxLookAndFeel.h"

#include "ui_toolkit/ComponentProperties.h"

namespace tavrel
{

namespace
{
    /** The combo box's text: clicks on it go to the combo box. */
    class MouseTransparentLabel final : public juce::Label
    {
    public:
        // Rejecting every point means the label never takes mouse events, so they go to the
        // component under it, the combo box.
        bool hitTest (int, int) override { return false; }
    };
}

ComboBoxLookAndFeel::ComboBoxLookAndFeel()
{
    // Registering these IDs makes isColourSpecified true for them, so getComboBoxColour falls back
    // to these values rather than to black.
    setColour (deletingItemHoverTextColourId, juce::Colour (0xffff5c5c));
    setColour (addButtonActiveColourId, juce::Colour (0xff4d89ff));
    setColour (deleteButtonActiveColourId, juce::Colour (0xffd94848));
}

ComboBoxLookAndFeel::~ComboBoxLookAndFeel() = default;

int ComboBoxLookAndFeel::getPopupPosition() const
{
    // A null result here means no box was set or the served box has since been deleted.
    auto* box = comboBox.getComponent();
    // Index 0 is the front-most modal component.
    auto* menu = juce::ModalComponentManager::getInstance()->getModalComponent (0);

    // A different modal component in front, or no served box, counts as no open menu.
    if (box == nullptr || menu == nullptr || menu->getName() != "menu")
        return noPopup;

    // Screen bounds let the two rectangles be compared whatever their parents are.
    return computePopupPosition (menu->getScreenBounds(), box->getScreenBounds());
}

int ComboBoxLookAndFeel::computePopupPosition (juce::Rectangle<int> menuScreenBounds,
                                               juce::Rectangle<int> comboBoxScreenBounds) noexcept
{
    const auto menuCentre = menuScreenBounds.getY() + menuScreenBounds.getHeight() / 2;
    const auto boxCentre = comboBoxScreenBounds.getY() + comboBoxScreenBounds.getHeight() / 2;
    // E.g. menu y=100, h=61 gives centre 130 and box y=120, h=20 gives 130; they are equal, so
    // popupAbove. With the menu at y=140 (centre 170) the result is popupBelow.
    return menuCentre <= boxCentre ? popupAbove : popupBelow;
}

juce::Colour ComboBoxLookAndFeel::getComboBoxColour (int colourId) const
{
    // An ID this look-and-feel never registered falls back to black.
    const auto own = isColourSpecified (colourId) ? findColour (colourId) : juce::Colours::black;
    // The served box may be null here; own is passed as the colour used when no other is found for
    // the ID.
    return findFirstDefinedColour (juce::Component::SafePointer<juce::Component> (comboBox.getComponent()),
                                   { colourId }, own);
}

//==============================================================================
void ComboBoxLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool,
                                        int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox& box)
{
    auto& stack = getConfigurations();
    const auto position = getPopupPosition();

    // The edge is squared only while this box's own popup is open: top when the menu is above,
    // otherwise bottom, which includes noPopup while the popup is still opening.
    auto edges = 0;

    if (box.isPopupActive())
        edges = position == popupAbove ? DrawHelpers::connectedTop : DrawHelpers::connectedBottom;

    // ORed in, so these edges stay connected whether or not the popup is open.
    edges |= extraConnectedEdges;

    // The true argument counts the mouse over child components, such as the text label, as over
    // the box.
    const auto highlighted = box.isMouseOver (true) || box.isPopupActive();
    // The box is drawn with the enabled style; only the arrow and divider follow box.isEnabled().
    DrawHelpers::drawBox (stack, g, { 0, 0, width, height }, false, highlighted, true, edges);

    const auto style = DrawHelpers::currentStyle (stack, box.isEnabled());
    const auto arrowColour = highlighted ? style.outlineHighlightedColour : style.outlineColour;
    // The half-pixel offset and one pixel less in each size keep the arrow inside pixel lines.
    // E.g. a 20×20 button at (80,0) gives (80.5,0.5,19,19); jmax stops tiny buttons from going
    // negative.
    const juce::Rectangle<float> arrowArea ((float) buttonX + 0.5f, (float) buttonY + 0.5f,
                                            (float) juce::jmax (0, buttonW - 1), (float) juce::jmax (0, buttonH - 1));
    // The arrow points down except while the menu is open below, and that includes noPopup.
    DrawHelpers::drawArrow (g, arrowArea, arrowColour, 0.4f, 0.71f, position != popupBelow);

    g.setColour (arrowColour);
    // The divider sits at buttonX + 0.5, so a 1-pixel stroke covers exactly one pixel column.
    g.drawLine ((float) buttonX + 0.5f, 0.0f, (float) buttonX + 0.5f, (float) juce::jmax (0, buttonH - 1),
                style.outlineThickness);
}

juce::Font ComboBoxLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    if (font.has_value())
        return *font;

    // E.g. a 25-pixel-high box gets a 20-point font.
    return juce::Font ((float) box.getHeight() * 0.8f);
}

juce::Label* ComboBoxLookAndFeel::createComboBoxTextBox (juce::ComboBox&)
{
    return new MouseTransparentLabel();
}

void ComboBoxLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    tvlLookAndFeel::positionComboBoxText (box, label);
    // It is set after the base call, so this border replaces any border the base set.
    label.setBorderSize (labelBorder);
}

//==============================================================================
void ComboBoxLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    auto& stack = getConfigurations();
    const auto style = DrawHelpers::currentStyle (stack, true);
    const auto w = (float) width, h = (float) height;

    // Three sides; the side towards the combo box stays open and reaches a pixel past the edge.
    juce::Path sides;

    // The open side faces the box: bottom when the menu is above, top otherwise. With h=100 below,
    // the path spans y −1..100, and the outline fitted half a pixel inside spans −0.5..99.5, so
    // the open ends run past the component's top.
    if (getPopupPosition() == popupAbove)
    {
        sides.startNewSubPath (0.0f, h + 1.0f);
        sides.lineTo (0.0f, 0.0f);
        sides.lineTo (w, 0.0f);
        sides.lineTo (w, h + 1.0f);
    }
    else
    {
        sides.startNewSubPath (0.0f, -1.0f);
        sides.lineTo (0.0f, h);
        sides.lineTo (w, h);
        sides.lineTo (w, -1.0f);
    }

    // Only the two closed corners get rounded; the open ends of the subpath stay square.
    const auto path = sides.createPathWithRoundedCorners (style.cornerRadius);
    g.setColour (getComboBoxColour (juce::PopupMenu::backgroundColourId));
    g.fillPath (path);
    // Outlined as on=false, highlighted, enabled, matching the open combo box's highlighted
    // outline.
    DrawHelpers::strokeBoxOutline (stack, g, path, false, true, true);
}

void ComboBoxLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                             bool isSeparator, bool, bool isHighlighted, bool isTicked, bool,
                                             const juce::String& text, const juce::String&,
                                             const juce::Drawable*, const juce::Colour*)
{
    if (isHighlighted)
    {
        // The highlight is inset by the outline thickness (truncated to int, 1.0 → 1) so it does
        // not paint over the menu's side outlines.
        const auto inset = (int) DrawHelpers::currentStyle (getConfigurations(), true).outlineThickness;
        g.setColour (getComboBoxColour (juce::PopupMenu::highlightedBackgroundColourId));
        // jmax keeps rows narrower than two outlines from getting a negative width.
        g.fillRect (area.getX() + inset, area.getY(), juce::jmax (0, area.getWidth() - 2 * inset), juce::jmax (0, area.getHeight()));
    }

    g.setColour (getComboBoxColour (isHighlighted ? juce::PopupMenu::highlightedTextColourId
                                                  : juce::PopupMenu::textColourId));

    if (isTicked)
    {
        const auto current = g.getCurrentFont();
        g.setFont (current.withStyle (current.getStyleFlags() | juce::Font::bold));
    }

    // Separators still get the highlight and colour, but no text; the true argument adds an
    // ellipsis to text that is too long.
    if (! isSeparator)
        g.drawText (text, area, juce::Justification::centred, true);
}

void ComboBoxLookAndFeel::getIdealPopupMenuItemSize (const juce::String&, bool, int standardMenuItemHeight,
                                                     int& idealWidth, int& idealHeight)
{
    idealHeight = standardMenuItemHeight;
    // The text is ignored, so every item asks for the same size: standard 24 gives 48×24.
    idealWidth = 2 * standardMenuItemHeight;
}

void ComboBoxLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar& bar, int x, int, int width, int,
                                         bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                                         bool isMouseOver, bool isMouseDown)
{
    if (! isScrollbarVertical)
        return;

    // The thumb colour is looked up from the scroll bar itself, with grey when none is found.
    auto colour = findFirstDefinedColour (juce::Component::SafePointer<juce::Component> (&bar),
                                          { juce::ScrollBar::thumbColourId }, juce::Colours::grey);

    if (isMouseOver || isMouseDown)
        colour = DrawHelpers::lightened (colour);

    g.setColour (colour);
    // jmax keeps bars narrower than 4 pixels from getting a negative width; the track is not
    // painted.
    g.fillRect (x + 2, thumbStartPosition, juce::jmax (0, width - 4), juce::jmax (0, thumbSize));
}

void ComboBoxLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor&)
{
    // Uses the enabled fill whatever the editor's state.
    g.setColour (DrawHelpers::currentStyle (getConfigurations(), true).fillColour);
    g.fillRect (0, 0, width, height);
}

//==============================================================================
void ComboBoxLookAndFeel::drawEditablePopupMenuAddButton (juce::Graphics& g, juce::Button& button)
{
    drawEditableButton (g, button, addButtonKind);
}

void ComboBoxLookAndFeel::drawEditablePopupMenuDeleteButton (juce::Graphics& g, juce::Button& button)
{
    drawEditableButton (g, button, deleteButtonKind);
}

void ComboBoxLookAndFeel::drawEditablePopupMenuItemDeleteButton (juce::Graphics& g, juce::Button& button)
{
    drawEditableButton (g, button, itemDeleteButtonKind);
}

ComboBoxLookAndFeel::EditableButtonGeometry
ComboBoxLookAndFeel::computeEditableButtonGeometry (int kind, int width, int height, int popupPosition) noexcept
{
    EditableButtonGeometry geometry;

    if (kind == itemDeleteButtonKind)
    {
        const auto a = width % 2, b = height % 2;
        // E.g. 21×20: a=1, b=0 gives box (3,2,15,16), leaving three pixels clear left and right
        // and two above and below.
        geometry.box = { a + 2, b + 2, juce::jmax (0, width - 2 * a - 4), juce::jmax (0, height - 2 * b - 4) };
    }
    else
    {
        // E.g. height 24 gives 21 while the menu is below, else 22.
        const auto boxHeight = juce::jmax (0, height - 2 - (popupPosition == popupBelow ? 1 : 0));
        // E.g. width 30: the add box spans x 3..29 and the delete box spans 1..27.
        geometry.box = { kind == addButtonKind ? 3 : 1, 0, juce::jmax (0, width - 4), boxHeight };
        geometry.roundBottomLeft = kind == addButtonKind && popupPosition == popupBelow;
        geometry.roundBottomRight = kind == deleteButtonKind && popupPosition == popupBelow;
    }

    const auto& box = geometry.box;
    // Integer halves, so odd sizes place the centre on the left or upper pixel.
    geometry.centre = { box.getX() + box.getWidth() / 2, box.getY() + box.getHeight() / 2 };
    // E.g. a 15×16 box: 15 × 0.35 = 5.25 rounds to 5, giving 10-pixel strokes.
    geometry.halfLength = juce::roundToInt ((float) juce::jmin (box.getWidth(), box.getHeight()) * 0.35f);
    return geometry;
}

void ComboBoxLookAndFeel::drawEditableButton (juce::Graphics& g, juce::Button& button, int kind)
{
    // Changes go to a pushed copy of the configuration; the scoped object's destructor pops it, so
    // the shared stack is restored on return. E.g. radius 4 becomes 2.
    DrawHelpers::ScopedConfiguration scoped (getConfigurations());
    auto& style = scoped.get().enabled;
    style.cornerRadius = juce::jmax (0.0f, style.cornerRadius - 2.0f);

    auto* row = button.getParentComponent();
    // A row's delete button is active while the mouse is anywhere over its row (an orphan button
    // never is); the other two follow their toggle state.
    const auto active = kind == itemDeleteButtonKind ? (row != nullptr && row->isMouseOver (true))
                                                     : button.getToggleState();
    const auto hover = button.isMouseOver (false);
    const auto geometry = computeEditableButtonGeometry (kind, button.getWidth(), button.getHeight(), getPopupPosition());

    // Hover lightens the fill only for enabled buttons.
    auto fill = hover && button.isEnabled() ? DrawHelpers::lightened (style.fillColour) : style.fillColour;

    if (active)
    {
        // The row delete button shares the delete button's active colour.
        fill = getComboBoxColour (kind == addButtonKind ? addButtonActiveColourId : deleteButtonActiveColourId);

        if (kind == itemDeleteButtonKind && hover)
            fill = fill.withSaturation (juce::jmin (1.0f, fill.getSaturation() * 1.5f));
    }

    // White only on an active delete or row-delete button; the active add button keeps a black
    // symbol.
    const auto symbol = active && kind != addButtonKind ? juce::Colours::white : juce::Colours::black;

    const auto box = geometry.box.toFloat();
    juce::Path path;
    // Top corners are never rounded, and a row's delete button has no rounded corner, since its
    // geometry leaves both flags false.
    path.addRoundedRectangle (box.getX(), box.getY(), box.getWidth(), box.getHeight(), style.cornerRadius, style.cornerRadius,
                              false, false, geometry.roundBottomLeft, geometry.roundBottomRight);
    g.setColour (fill);
    g.fillPath (path);

    const auto centre = geometry.centre.toFloat();
    const auto n = (float) geometry.halfLength;
    g.setColour (symbol);

    if (kind == addButtonKind)
        g.drawLine (centre.x, centre.y - n, centre.x, centre.y + n, 2.0f);

    // Every kind gets this horizontal stroke; with the vertical one above, the add button shows a
    // plus.
    g.drawLine (centre.x - n, centre.y, centre.x + n, centre.y, 2.0f);
}

} // namespace tavrel
