/*
 * Maps each Icon to its SVG data and size from BreltResources and turns that data into drawables.
 * getResource is the one switch that both getSvg and createDrawable go through, so a new icon
 * needs only a new case there. The coloured overload parses first, then applies the fill.
 * AccidentalGlyphs parses the flat and sharp glyphs once and lends out pointers to them.
 */
#include "plugin/editor/ViewArtwork.h"

#include "BreltResources.h"
#include "ui_toolkit/DrawableFills.h"

namespace ViewArtwork
{

namespace
{
    struct Resource
    {
        // Points at the icon's SVG bytes; size is their byte count, which the parser needs because
        // only the pointer is passed.
        const char* data;
        int size;
    };

    Resource getResource (Icon icon) noexcept
    {
        using namespace BreltResources;

        switch (icon)
        {
            case Icon::breltLogo:        return { BreltLogo_svg, BreltLogo_svgSize };
            case Icon::help:             return { Help0_svg, Help0_svgSize };
            case Icon::helpOn:           return { Help1_svg, Help1_svgSize };
            case Icon::settings:         return { Settings0_svg, Settings0_svgSize };
            case Icon::settingsOn:       return { Settings1_svg, Settings1_svgSize };
            case Icon::play:             return { Play_svg, Play_svgSize };
            case Icon::pause:            return { Pause_svg, Pause_svgSize };
            case Icon::refresh:          return { Refresh_svg, Refresh_svgSize };
            case Icon::close:            return { Close_svg, Close_svgSize };
            case Icon::openFile:         return { OpenFile_svg, OpenFile_svgSize };
            case Icon::flat:             return { Flat_svg, Flat_svgSize };
            case Icon::sharp:            return { Sharp_svg, Sharp_svgSize };
            case Icon::chevronUp:        return { ChevronUp_svg, ChevronUp_svgSize };
            case Icon::chevronDown:      return { ChevronDown_svg, ChevronDown_svgSize };
            case Icon::gainThumb:        return { FaderHor_svg, FaderHor_svgSize };
            case Icon::gainThumbTouched: return { FaderHorTouch_svg, FaderHorTouch_svgSize };
            case Icon::preferenceThumb:  return { FaderVert_svg, FaderVert_svgSize };
        }

        // Reached only by a value that is not one of the listed enumerators. Debug builds assert,
        // and callers get a null pointer with size 0.
        jassertfalse;
        return { nullptr, 0 };
    }
} // namespace

const char* getSvg (Icon icon) noexcept
{
    // Returns only the data pointer, without its size.
    return getResource (icon).data;
}

std::unique_ptr<juce::Drawable> createDrawable (Icon icon)
{
    const auto resource = getResource (icon);
    return tavrel::createDrawableFromSvg (resource.data, resource.size);
}

std::unique_ptr<juce::Drawable> createDrawable (Icon icon, juce::Colour fill)
{
    auto drawable = createDrawable (icon);

    // The null check covers an SVG that did not produce a drawable, so the fill is never applied
    // through a null pointer.
    if (drawable != nullptr)
        tavrel::setDrawableFill (*drawable, fill);

    return drawable;
}

} // namespace ViewArtwork

//==============================================================================
AccidentalGlyphs::AccidentalGlyphs()
    : flat (ViewArtwork::createDrawable (ViewArtwork::Icon::flat)),
      sharp (ViewArtwork::createDrawable (ViewArtwork::Icon::sharp))
{
}

AccidentalGlyphs::~AccidentalGlyphs() = default;

juce::Drawable* AccidentalGlyphs::getGlyph (int accidental) const noexcept
{
    // -1 gives flat and 1 gives sharp. Any other value, natural 0 included, gives null. The
    // pointers stay owned here and are valid only while this object lives.
    switch (accidental)
    {
        case -1: return flat.get();
        case 1:  return sharp.get();
        default: return nullptr;
    }
}
