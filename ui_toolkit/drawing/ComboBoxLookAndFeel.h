#pragma once

#include <optional>

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui_toolkit/EditableComboBox.h"
#include "ui_toolkit/drawing/TvlLookAndFeel.h"

namespace tavrel
{

/** The look-and-feel that one combo box (an EditableComboBox in particular) and its drop-down
    share. The closed box is a box of the current style with an arrow button; while the drop-down
    is open, box and menu look like one piece: the edge where they meet is square and unshaded,
    the menu's border continues the box's highlighted outline, and the arrow points up while the
    menu is open below the box. It also draws the menu's items, its scroll bar and text fields, and
    the add and delete buttons of the editable menu.

    One look-and-feel serves one combo box (setComboBox): the menu takes that box's colours (a
    colour set on the box, else one of the look-and-feel in effect for it), and the menu's position
    is measured against it, also when drawing another box. Without a combo box, or once it is
    deleted, the look-and-feel's own colours apply and no menu counts as open.

    Message thread only.
*/
class ComboBoxLookAndFeel : public tvlLookAndFeel,
                            public EditableComboBox::LookAndFeelMethods
{
public:
    /** The colours of the editable menu, registered by the constructor. */
    enum ColourIds
    {
        deletingItemHoverTextColourId = 0xfedcba0, // the text of a hovered row in delete mode
        addButtonActiveColourId = 0xfedcba1,       // the add button while toggled on
        deleteButtonActiveColourId = 0xfedcba2     // the delete buttons while active
    };

    /** Where the open menu is relative to the combo box (see getPopupPosition). */
    enum PopupPosition
    {
        noPopup = 0,
        popupBelow = 1,
        popupAbove = 2
    };

    /** Kinds of the editable menu's buttons. */
    enum EditableButtonKind
    {
        addButtonKind = 0,
        deleteButtonKind = 1,
        itemDeleteButtonKind = 2
    };

    ComboBoxLookAndFeel();
    ~ComboBoxLookAndFeel() override;

    /** The combo box served (not owned; held by a safe pointer). */
    void setComboBox (juce::ComboBox* box)               { comboBox = box; }
    juce::ComboBox* getComboBox() const noexcept         { return comboBox.getComponent(); }

    /** Edges (DrawHelpers::ConnectedEdges flags) of the closed box always drawn as connected. */
    void setExtraConnectedEdges (int edges) noexcept     { extraConnectedEdges = edges; }
    int getExtraConnectedEdges() const noexcept          { return extraConnectedEdges; }

    /** The border of the combo box's text label. */
    void setLabelBorder (juce::BorderSize<int> border)   { labelBorder = border; }
    juce::BorderSize<int> getLabelBorder() const noexcept { return labelBorder; }

    /** The combo box font; without one, 0.8 of the box's height. */
    void setFont (std::optional<juce::Font> newFont)     { font = std::move (newFont); }

    /** noPopup unless the front-most modal component is a menu named "menu" and a combo box is
        served; then popupAbove when the menu's vertical centre is level with or above the box's
        (whole-pixel halves), else popupBelow. */
    int getPopupPosition() const;
    /** The same rule for given screen bounds of menu and combo box. */
    static int computePopupPosition (juce::Rectangle<int> menuScreenBounds, juce::Rectangle<int> comboBoxScreenBounds) noexcept;

    /** The colour of the served combo box for an ID (see the class comment). */
    juce::Colour getComboBoxColour (int colourId) const;

    //==============================================================================
    void drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown,
                       int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox& box) override;
    juce::Font getComboBoxFont (juce::ComboBox& box) override;
    /** A label that lets mouse clicks through to the combo box; the caller owns it. */
    juce::Label* createComboBoxTextBox (juce::ComboBox& box) override;
    /** As the base class, then gives the label the label border. */
    void positionComboBoxText (juce::ComboBox& box, juce::Label& label) override;

    /** Three sides of a box, open towards the combo box, filled with the menu background and
        outlined as a highlighted box. */
    void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override;
    /** The text centred with an ellipsis (bold when ticked) on the highlighted background inside
        the side outlines; separators, icons, sub-menu arrows and shortcuts are not drawn. */
    void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                            bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;
    /** The standard height, and twice that as width, for any text. */
    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;
    /** A vertical bar's thumb only (lighter under the mouse), 2 pixels in from each side; a
        horizontal bar draws nothing. */
    void drawScrollbar (juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height,
                        bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                        bool isMouseOver, bool isMouseDown) override;
    void fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;

    void drawEditablePopupMenuAddButton (juce::Graphics& g, juce::Button& button) override;
    void drawEditablePopupMenuDeleteButton (juce::Graphics& g, juce::Button& button) override;
    void drawEditablePopupMenuItemDeleteButton (juce::Graphics& g, juce::Button& button) override;

    //==============================================================================
    /** Where an editable menu button draws its box and its symbol. */
    struct EditableButtonGeometry
    {
        juce::Rectangle<int> box;
        bool roundBottomLeft = false;
        bool roundBottomRight = false;
        /** The symbol's centre and half-length: a minus sign, with a vertical bar for the add button. */
        juce::Point<int> centre;
        int halfLength = 0;
    };

    /** The geometry of an editable menu button of a kind and size with the menu at a position: the
        add and delete buttons sit flush with the menu's sides and lose a pixel of height while the
        menu is open below the box, where their outer bottom corner is rounded; a row's delete button
        is centred with a 2-pixel margin and whole-pixel symmetry. */
    static EditableButtonGeometry computeEditableButtonGeometry (int kind, int width, int height, int popupPosition) noexcept;

private:
    void drawEditableButton (juce::Graphics& g, juce::Button& button, int kind);

    juce::Component::SafePointer<juce::ComboBox> comboBox;
    int extraConnectedEdges = 0;
    juce::BorderSize<int> labelBorder;
    std::optional<juce::Font> font;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ComboBoxLookAndFeel)
};

} // namespace tavrel
