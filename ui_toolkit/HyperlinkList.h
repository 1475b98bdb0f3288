#pragma once

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavrel
{

/** Colours of the link rows and the list title. */
namespace HyperlinkColours
{
    constexpr juce::uint32 link  = 0xffadd8e6;
    constexpr juce::uint32 hover = 0xffffffff;
}

/** One clickable link row: an icon chosen by the link's kind ("Video" the video icon; "PDF", "Web"
    and "Email" the document icon; any other kind none), the title in the default font and, when the
    kind or detail is given, "(kind, detail)" in Roboto Thin. The labels light up white while the
    mouse is over the row.

    A left-button click released inside the row opens the link through openLink: a local file only
    if it exists. A press dragged off the row, or a popup-menu click, opens nothing.

    Message thread only.
*/
class HyperlinkComponent : public juce::Component
{
public:
    HyperlinkComponent (const juce::String& title, const juce::URL& url,
                        const juce::String& kind, const juce::String& detail);
    ~HyperlinkComponent() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void resized() override;

    /** The width the row needs for its texts in pixels, including 50 for the icon cell and gaps. */
    int getRequiredWidth() const;

    const juce::String& getTitle() const noexcept  { return title; }
    const juce::String& getKind() const noexcept   { return kind; }
    const juce::String& getDetail() const noexcept { return detail; }
    const juce::URL& getUrl() const noexcept       { return url; }

    const juce::Label& getTitleLabel() const noexcept  { return titleLabel; }
    const juce::Label& getDetailLabel() const noexcept { return detailLabel; }
    /** The icon, or null when the kind has none. */
    const juce::Drawable* getIcon() const noexcept     { return icon.get(); }

private:
    void setLabelColour (juce::Colour colour);

    std::unique_ptr<juce::Drawable> icon;
    juce::String title, kind, detail;
    juce::URL url;
    juce::Label titleLabel, detailLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HyperlinkComponent)
};

/** A title label above a column of link rows, 45 pixels each; the title band is at least 45 pixels
    high. Rows are added with addLink and live as long as the list. Message thread only.
*/
class HyperlinkList : public juce::Component
{
public:
    HyperlinkList();
    ~HyperlinkList() override;

    /** Appends a new row made from the given row's title, URL, kind and detail (the given row is only
        read) and lays the list out again. */
    void addLink (const HyperlinkComponent& link);

    /** The widest row's required width; 0 without rows. */
    int getRequiredWidth() const;

    void resized() override;

    int getNumLinks() const noexcept { return links.size(); }
    /** The row at the index, in the order added; throws std::out_of_range for any other index. */
    const HyperlinkComponent& getLink (int index) const;

    /** The list's title; its text is the owner's to set. */
    juce::Label title;

private:
    juce::OwnedArray<HyperlinkComponent> links;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HyperlinkList)
};

} // namespace tavrel
