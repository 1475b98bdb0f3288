#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavrel
{

/** A juce::DrawableButton whose images are built from compiled-in SVG texts, recoloured from the
    look-and-feel, optionally shadowed, placed by a justification and scaled. It turns 70 % opaque
    while hovered or disabled (addHoverAndDisableStateEffect). Note that juce::DrawableButton itself
    draws a disabled button's normal image at 40 % opacity, so a disabled icon ends up at 28 %.

    The images are built when the button first gets a parent and rebuilt on every later change of
    parent or look-and-feel, so a colour set afterwards shows at the next such event. An SVG text
    that does not parse gives no image (the button then keeps the images it had).

    Message thread only.
*/
class IconButton : public juce::DrawableButton
{
public:
    struct Properties
    {
        Properties() = default;
        Properties (const juce::String& nameToUse, const char* svgToUse, const char* svgOnToUse = nullptr)
            : name (nameToUse), svg (svgToUse), svgOn (svgOnToUse)
        {
        }

        /** The button's component name. */
        juce::String name;
        /** The normal image: a complete NUL-terminated SVG document, not owned; must outlive the button. */
        const char* svg = nullptr;
        /** The second image, or null for none; same rules as svg. */
        const char* svgOn = nullptr;
        /** Colour ID for the normal image; negative keeps the SVG's own colours. */
        int colourId = juce::DrawableButton::textColourId;
        /** Colour ID for the second image; negative keeps its own colours. */
        int colourIdOn = juce::DrawableButton::textColourOnId;
        /** Shadow put behind the images' paths; fully transparent (the default) means none. */
        juce::DropShadow shadow { juce::Colour (0x00000000), 1, { 0, 0 } };
        /** false: the second image is the toggled-on image; true: it shows while the mouse is over
            or presses the button. */
        bool onImageIsHoverImage = false;
        /** Where the image box sits inside the button. */
        juce::Justification imageJustification { juce::Justification::centred };
        /** Size of the image box relative to the drawable's own size. */
        float imageScale = 1.0f;
    };

    explicit IconButton (const Properties& properties);
    ~IconButton() override;

    void parentHierarchyChanged() override;
    void lookAndFeelChanged() override;

    /** The box the current image is fitted into: the image's drawable bounds scaled about their
        centre and moved by the justification (see computeImageBounds). */
    juce::Rectangle<float> getImageBounds() const override;

    const Properties& getIconProperties() const noexcept { return properties; }

    /** The placement rule of getImageBounds, for a drawable box in a button of the given size and
        edge indent. Centred rows align the scaled box (offsets cut toward zero to whole pixels);
        the four corner rows align the unscaled box; any other justification leaves the box where
        the drawable's coordinates put it. The inner size never goes below 0. */
    static juce::Rectangle<float> computeImageBounds (juce::Rectangle<float> drawableBounds,
                                                      int width, int height, int edgeIndent,
                                                      juce::Justification justification, float imageScale);

private:
    void updateImages();
    std::unique_ptr<juce::Drawable> createImage (const char* svg, int colourId) const;

    Properties properties;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IconButton)
};

} // namespace tavrel
