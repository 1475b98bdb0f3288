#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The icons of the plug-in window, compiled into the plug-in as SVG documents (resources/svg).

    Every icon's artwork sits in one top-level group whose id names it ("Brelt-Logo", "DK_Help_0",
    "Pause", "#" ...). The icons the pages recolour are drawn in one flat colour, so
    tavrel::setDrawableFill reaches every shape; the three fader thumbs carry their own colours.
    Icon buttons draw their artwork at its own size, so the artwork of the help and settings icons
    fits 20 x 22 and that of the close icon 25 x 25; the other icons are drawn scaled.
*/
namespace ViewArtwork
{
    enum class Icon
    {
        breltLogo,          // "Brelt-Logo", viewBox 774 x 170: the product logo
        help,               // "DK_Help_0", 27 x 27
        helpOn,             // "DK_Help_1", 27 x 27
        settings,           // "DK_Settings0", 27 x 27
        settingsOn,         // "DK_Settings1", 27 x 27
        play,               // "Pause", 14 x 17: the start/stop button's triangle
        pause,              // "Pause", 14 x 17: its two bars
        refresh,            // "Refresh", 17 x 15
        close,              // "DK_FocEQ_close", 27 x 27
        openFile,           // "OpenFile", 14 x 17
        flat,               // "b", 6 x 13
        sharp,              // "#", 6 x 13
        chevronUp,          // "DK_Chevron-Up-On", 27 x 27
        chevronDown,        // "DK_Chevron-Down-On", 27 x 27
        gainThumb,          // "FaderHor", 28 x 41
        gainThumbTouched,   // "FaderHorTouch", 28 x 41
        preferenceThumb     // "FaderVert-", 24 x 37
    };

    /** The icon's SVG document: NUL-terminated UTF-8 text with static storage, as
        tavrel::IconButton::Properties takes it. Any thread. */
    const char* getSvg (Icon icon) noexcept;

    /** A newly parsed drawable of the icon in its own colours; null only if the compiled-in text
        does not parse. Message thread only. */
    std::unique_ptr<juce::Drawable> createDrawable (Icon icon);

    /** A newly parsed drawable of the icon with every shape filled in the colour. Message thread only. */
    std::unique_ptr<juce::Drawable> createDrawable (Icon icon, juce::Colour fill);
}

/** The flat and sharp glyphs of the key names, parsed once for all their users. Hold it through
    juce::SharedResourcePointer<AccidentalGlyphs>: the glyphs live while any holder does, so none
    outlives the framework when the plug-in is unloaded. The glyphs are shared: a user sets their
    fill (tavrel::setDrawableFill) before each drawing. Message thread only.
*/
class AccidentalGlyphs
{
public:
    AccidentalGlyphs();
    ~AccidentalGlyphs();

    /** The glyph for an accidental of -1 (flat) or +1 (sharp); null for any other value. */
    juce::Drawable* getGlyph (int accidental) const noexcept;

private:
    std::unique_ptr<juce::Drawable> flat;
    std::unique_ptr<juce::Drawable> sharp;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AccidentalGlyphs)
};
