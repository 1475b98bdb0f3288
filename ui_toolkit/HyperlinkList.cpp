/*
 * Builds clickable link rows and stacks them under a title. Each HyperlinkComponent lays out a
 * flex row of a fixed icon cell, a title label sized to its text and a detail label taking the
 * rest. It scales its SVG icon into that cell, recolours its labels on hover and opens its URL on
 * a left click. HyperlinkList owns copies of the rows added to it, lays them out in a column of
 * fixed-height rows below the title, and reports the widest row's required width.
 */
#include "ui_toolkit/HyperlinkList.h"

#include <stdexcept>
#include <string>

#include "BreltResources.h"
#include "ui_toolkit/DrawableFills.h"
#include "ui_toolkit/PlatformOpen.h"

namespace tavrel
{

namespace
{
    // This is the icon cell's layout width. getRequiredWidth does not add it; requiredWidthExtra
    // is what covers the cell and the gaps there.
    constexpr int iconCellWidth = 30;
    constexpr int requiredWidthExtra = 50;
    constexpr float rowFontHeight = 19.0f;
    constexpr float titleFontHeight = 21.0f;
    constexpr float titleKerning = 0.1f;
    constexpr float rowHeight = 45.0f;
    constexpr float titleMinHeight = 45.0f;

    // Kinds are compared case-sensitively. An unknown kind gives null, and the row then has no
    // icon child, although its cell is still laid out.
    std::unique_ptr<juce::Drawable> createIconForKind (const juce::String& kind)
    {
        if (kind == "Video")
            return createDrawableFromSvg (BreltResources::LinkVideoIcon_svg, BreltResources::LinkVideoIcon_svgSize);

        if (kind == "PDF" || kind == "Web" || kind == "Email")
            return createDrawableFromSvg (BreltResources::LinkDocumentIcon_svg, BreltResources::LinkDocumentIcon_svgSize);

        return {};
    }

    // Measured widths add the label's own border, so the text is not squeezed by its padding.
    int horizontalInsets (const juce::Label& label)
    {
        const auto border = label.getBorderSize();
        return border.getLeft() + border.getRight();
    }
} // namespace

//==============================================================================
HyperlinkComponent::HyperlinkComponent (const juce::String& titleToUse, const juce::URL& urlToUse,
                                        const juce::String& kindToUse, const juce::String& detailToUse)
    : icon (createIconForKind (kindToUse)),
      title (titleToUse),
      kind (kindToUse),
      detail (detailToUse),
      url (urlToUse)
{
    if (icon != nullptr)
        addAndMakeVisible (*icon);

    titleLabel.setColour (juce::Label::textColourId, juce::Colour (HyperlinkColours::link));
    titleLabel.setFont (juce::Font (rowFontHeight));
    titleLabel.setText (title, juce::dontSendNotification);
    addAndMakeVisible (titleLabel);

    if (kind.isNotEmpty() || detail.isNotEmpty())
    {
        juce::StringArray parts;

        if (kind.isNotEmpty())
            parts.add (kind);

        if (detail.isNotEmpty())
            parts.add (detail);

        detailLabel.setColour (juce::Label::textColourId, juce::Colour (HyperlinkColours::link));
        detailLabel.setFont (juce::Font ("Roboto", "thin", rowFontHeight));
        // For example, kind "PDF" with detail "2 MB" gives "(PDF, 2 MB)", and a detail alone gives
        // "(2 MB)".
        detailLabel.setText ("(" + parts.joinIntoString (", ") + ")", juce::dontSendNotification);
        addAndMakeVisible (detailLabel);
    }

    // All mouse events over the icon and labels belong to the row.
    for (auto* child : getChildren())
        child->setInterceptsMouseClicks (false, false);
}

HyperlinkComponent::~HyperlinkComponent() = default;

void HyperlinkComponent::setLabelColour (juce::Colour colour)
{
    titleLabel.setColour (juce::Label::textColourId, colour);
    detailLabel.setColour (juce::Label::textColourId, colour);
}

void HyperlinkComponent::mouseEnter (const juce::MouseEvent&)
{
    setLabelColour (juce::Colour (HyperlinkColours::hover));
}

void HyperlinkComponent::mouseExit (const juce::MouseEvent&)
{
    setLabelColour (juce::Colour (HyperlinkColours::link));
}

void HyperlinkComponent::mouseUp (const juce::MouseEvent& e)
{
    // Only a real click: the left button, released inside the row.
    if (! e.mods.isLeftButtonDown() || e.mods.isPopupMenu())
        return;

    if (! getLocalBounds().contains (e.getPosition()))
        return;

    // A missing local file is dropped here, before openLink is reached.
    if (url.isLocalFile() && ! url.getLocalFile().exists())
        return;

    openLink (url);
}

void HyperlinkComponent::resized()
{
    juce::FlexBox box;
    box.flexDirection = juce::FlexBox::Direction::row;
    box.flexWrap = juce::FlexBox::Wrap::noWrap;
    box.alignItems = juce::FlexBox::AlignItems::stretch;

    // The title item asks for exactly its text width plus borders, so the detail text starts right
    // after it. The detail item takes whatever width is left over.
    const auto titleWidth = titleLabel.getFont().getStringWidthFloat (titleLabel.getText())
                          + (float) horizontalInsets (titleLabel);

    // This first item has no component. Its computed bounds are read back below to place the icon.
    box.items.add (juce::FlexItem().withWidth ((float) iconCellWidth));
    box.items.add (juce::FlexItem (titleLabel).withWidth (titleWidth));
    box.items.add (juce::FlexItem (detailLabel).withFlex (1.0f));
    box.performLayout (getLocalBounds());

    if (icon == nullptr)
        return;

    const auto drawableBounds = icon->getDrawableBounds().toNearestInt();
    const auto cell = box.items.getReference (0).currentBounds.toNearestInt();
    const auto w = (float) drawableBounds.getWidth();
    const auto h = (float) drawableBounds.getHeight();

    // A drawable with a zero-sized box cannot be scaled. Any earlier transform is cleared instead
    // of dividing by w or h below.
    if (drawableBounds.getWidth() == 0 || drawableBounds.getHeight() == 0)
    {
        icon->setTransform ({});
        return;
    }

    const auto cw = (float) cell.getWidth();
    const auto ch = (float) cell.getHeight();
    // This is the uniform scale that fits the drawable into the cell. For example, a 24×24 icon in
    // a 30×45 cell gives s = min(45/24, 30/24) = 1.25, and a 30×30 target at offsets 0 and (int)
    // 7.5 = 7.
    const auto s = juce::jmin (ch / h, cw / w);

    const juce::Rectangle<int> target ((int) ((float) cell.getX() + (cw - w * s) / 2.0f),
                                       (int) ((float) cell.getY() + (ch - h * s) / 2.0f),
                                       (int) (w * s),
                                       (int) (h * s));

    // A drawable's bounds only clip it; the transform is what scales and places its ink.
    icon->setTransformToFit (target.toFloat(), juce::RectanglePlacement::centred);
}

// The detail label counts even when the row has no detail: its empty text measures 0, but its
// borders still add to the total.
int HyperlinkComponent::getRequiredWidth() const
{
    return juce::roundToInt (titleLabel.getFont().getStringWidthFloat (titleLabel.getText()))
         + horizontalInsets (titleLabel)
         + juce::roundToInt (detailLabel.getFont().getStringWidthFloat (detailLabel.getText()))
         + horizontalInsets (detailLabel)
         + requiredWidthExtra;
}

//==============================================================================
HyperlinkList::HyperlinkList()
{
    title.setColour (juce::Label::textColourId, juce::Colour (HyperlinkColours::link));
    title.setFont (juce::Font (titleFontHeight).withExtraKerningFactor (titleKerning));
    addAndMakeVisible (title);
}

HyperlinkList::~HyperlinkList() = default;

void HyperlinkList::addLink (const HyperlinkComponent& link)
{
    // Only the four fields are copied, so the given row may be a temporary or stay owned
    // elsewhere. resized is called directly because adding a child does not change the list's own
    // size.
    addAndMakeVisible (links.add (new HyperlinkComponent (link.getTitle(), link.getUrl(),
                                                          link.getKind(), link.getDetail())));
    resized();
}

const HyperlinkComponent& HyperlinkList::getLink (int index) const
{
    // isPositiveAndBelow rejects negative indices as well as indices at or past the end.
    if (! juce::isPositiveAndBelow (index, links.size()))
        throw std::out_of_range ("HyperlinkList::getLink: no row " + std::to_string (index));

    return *links.getUnchecked (index);
}

int HyperlinkList::getRequiredWidth() const
{
    int widest = 0;

    for (const auto* row : links)
        widest = juce::jmax (widest, row->getRequiredWidth());

    return widest;
}

void HyperlinkList::resized()
{
    juce::FlexBox box;
    box.flexDirection = juce::FlexBox::Direction::column;
    box.flexWrap = juce::FlexBox::Wrap::noWrap;
    box.alignItems = juce::FlexBox::AlignItems::stretch;

    // The title has only a minimum height. Each row then gets a fixed height, in the order the
    // rows were added.
    box.items.add (juce::FlexItem (title).withMinHeight (titleMinHeight));

    for (auto* row : links)
        box.items.add (juce::FlexItem (*row).withHeight (rowHeight));

    box.performLayout (getLocalBounds());
}

} // namespace tavrel
