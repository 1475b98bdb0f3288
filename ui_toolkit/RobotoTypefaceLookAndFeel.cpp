#include "ui_toolkit/RobotoTypefaceLookAndFeel.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "BreltResources.h"

namespace tavrel
{
namespace
{
std::uint32_t readBigEndian (const unsigned char* bytes, int numBytes) noexcept
{
    std::uint32_t value = 0;

    for (int i = 0; i < numBytes; ++i)
        value = (value << 8) | bytes[i];

    return value;
}

/** Whether data is a single TrueType or OpenType font whose table directory lies within it: a
    truncated file fails here even where FreeType would open it and leave glyphs missing. */
bool hasCompleteTableDirectory (const unsigned char* bytes, size_t size) noexcept
{
    constexpr size_t headerSize = 12, recordSize = 16;

    if (size < headerSize)
        return false;

    const auto startsWith = [bytes] (const char* tag) { return std::memcmp (bytes, tag, 4) == 0; };

    if (! (startsWith ("\x00\x01\x00\x00") || startsWith ("true") || startsWith ("OTTO")))
        return false;

    const auto numTables = static_cast<size_t> (readBigEndian (bytes + 4, 2));

    if (numTables == 0 || headerSize + numTables * recordSize > size)
        return false;

    for (size_t i = 0; i < numTables; ++i)
    {
        const auto* record = bytes + headerSize + i * recordSize;
        const auto offset = static_cast<std::uint64_t> (readBigEndian (record + 8, 4));
        const auto length = static_cast<std::uint64_t> (readBigEndian (record + 12, 4));

        if (offset + length > size)
            return false;
    }

    return true;
}

/** Whether FreeType makes a face of the data that JUCE's FreeType typeface can use: JUCE opens
    the same bytes with the same library, but reads the face, its first character map and its
    vertical extent without checking that they exist. */
bool freeTypeOpensUsableFace (const unsigned char* bytes, size_t size)
{
    FT_Library library = nullptr;

    if (FT_Init_FreeType (&library) != 0)
        return false;

    const std::unique_ptr<FT_LibraryRec_, decltype (&FT_Done_FreeType)> libraryOwner (library, FT_Done_FreeType);
    FT_Face face = nullptr;

    if (FT_New_Memory_Face (library, bytes, static_cast<FT_Long> (size), 0, &face) != 0 || face == nullptr)
        return false;

    const std::unique_ptr<FT_FaceRec_, decltype (&FT_Done_Face)> faceOwner (face, FT_Done_Face);

    return FT_IS_SFNT (face) && FT_IS_SCALABLE (face)
        && face->num_glyphs > 0
        && face->num_charmaps > 0 && face->charmaps != nullptr
        && face->family_name != nullptr && face->family_name[0] != 0
        && face->ascender - face->descender > 0;
}
} // namespace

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
    // that is not a usable font, so the data is checked here first.
    if (data == nullptr || size > static_cast<size_t> (std::numeric_limits<FT_Long>::max()))
        return {};

    const auto* bytes = static_cast<const unsigned char*> (data);

    if (! hasCompleteTableDirectory (bytes, size) || ! freeTypeOpensUsableFace (bytes, size))
        return {};

    auto face = juce::Typeface::createSystemTypefaceFor (data, size);

    if (face == nullptr || face->getName().isEmpty())
        return {};

    return face;
}

} // namespace tavrel
