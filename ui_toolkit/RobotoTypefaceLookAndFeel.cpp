#include "ui_toolkit/RobotoTypefaceLookAndFeel.h"

#include <cstring>

#include "BreltResources.h"

namespace tavrel
{

juce::Typeface::Ptr chooseRobotoFace (const juce::Font& font, const juce::Typeface::Ptr& thin,
                                      const juce::Typeface::Ptr& light, const juce::Typeface::Ptr& regular,
                                      const juce::Typeface::Ptr& medium, const juce::Typeface::Ptr& bold)
{
    const auto& name = font.getTypefaceName();

    if (name != "Roboto" && name != juce::Font::getDefaultSansSerifFontName())
        return {};

    const auto& style = font.getTypefaceStyle();

    if (style.equalsIgnoreCase ("thin"))
        return thin;

    if (style.equalsIgnoreCase ("light"))
        return light;

    if (style.equalsIgnoreCase ("bold"))
        return bold;

    if (style.equalsIgnoreCase ("medium"))
        return medium;

    return regular;
}

RobotoTypefaceLookAndFeel::RobotoTypefaceLookAndFeel()
    : RobotoTypefaceLookAndFeel (loadTypeface (BreltResources::RobotoThin_ttf,    (size_t) BreltResources::RobotoThin_ttfSize),
                                 loadTypeface (BreltResources::RobotoLight_ttf,   (size_t) BreltResources::RobotoLight_ttfSize),
                                 loadTypeface (BreltResources::RobotoRegular_ttf, (size_t) BreltResources::RobotoRegular_ttfSize),
                                 loadTypeface (BreltResources::RobotoMedium_ttf,  (size_t) BreltResources::RobotoMedium_ttfSize),
                                 loadTypeface (BreltResources::RobotoBold_ttf,    (size_t) BreltResources::RobotoBold_ttfSize))
{
}

RobotoTypefaceLookAndFeel::RobotoTypefaceLookAndFeel (juce::Typeface::Ptr thinFace, juce::Typeface::Ptr lightFace,
                                                      juce::Typeface::Ptr regularFace, juce::Typeface::Ptr mediumFace,
                                                      juce::Typeface::Ptr boldFace)
    : thin (std::move (thinFace)),
      light (std::move (lightFace)),
      regular (std::move (regularFace)),
      medium (std::move (mediumFace)),
      bold (std::move (boldFace))
{
    setDefaultSansSerifTypefaceName ("Roboto");
}

RobotoTypefaceLookAndFeel::~RobotoTypefaceLookAndFeel()
{
    thin = light = regular = medium = bold = nullptr;
}

juce::Typeface::Ptr RobotoTypefaceLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    if (auto face = chooseRobotoFace (font, thin, light, regular, medium, bold))
        return face;

    return juce::LookAndFeel::getTypefaceForFont (font);
}

juce::Typeface::Ptr RobotoTypefaceLookAndFeel::loadTypeface (const void* data, size_t size)
{
    // JUCE hands the data to FreeType without checking that a face came out, and crashes on data
    // that is not a font, so only data that starts like a TrueType or OpenType file goes through.
    constexpr size_t sfntHeaderSize = 12;

    if (data == nullptr || size < sfntHeaderSize)
        return {};

    const auto* bytes = static_cast<const unsigned char*> (data);
    const auto startsWith = [bytes] (const char* tag) { return std::memcmp (bytes, tag, 4) == 0; };

    if (! (startsWith ("\x00\x01\x00\x00") || startsWith ("true") || startsWith ("OTTO")))
        return {};

    auto face = juce::Typeface::createSystemTypefaceFor (data, size);

    // A face FreeType could not read has no name and no glyphs: text in it would be invisible.
    if (face == nullptr || face->getName().isEmpty())
        return {};

    return face;
}

} // namespace tavrel
