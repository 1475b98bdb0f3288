#include "ui_toolkit/RobotoTypefaceLookAndFeel.h"

#include "BreltResources.h"

namespace tavrel
{

namespace
{
    juce::Typeface::Ptr createEmbeddedTypeface (const char* data, int size)
    {
        if (data == nullptr || size <= 0)
            return {};

        return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
    }
} // namespace

RobotoTypefaceLookAndFeel::RobotoTypefaceLookAndFeel()
    : thin    (createEmbeddedTypeface (BreltResources::RobotoThin_ttf,    BreltResources::RobotoThin_ttfSize)),
      light   (createEmbeddedTypeface (BreltResources::RobotoLight_ttf,   BreltResources::RobotoLight_ttfSize)),
      regular (createEmbeddedTypeface (BreltResources::RobotoRegular_ttf, BreltResources::RobotoRegular_ttfSize)),
      medium  (createEmbeddedTypeface (BreltResources::RobotoMedium_ttf,  BreltResources::RobotoMedium_ttfSize)),
      bold    (createEmbeddedTypeface (BreltResources::RobotoBold_ttf,    BreltResources::RobotoBold_ttfSize))
{
    setDefaultSansSerifTypefaceName ("Roboto");
}

RobotoTypefaceLookAndFeel::~RobotoTypefaceLookAndFeel()
{
    thin = light = regular = medium = bold = nullptr;
}

juce::Typeface::Ptr RobotoTypefaceLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    const auto& name = font.getTypefaceName();

    if (name != "Roboto" && name != juce::Font::getDefaultSansSerifFontName())
        return juce::LookAndFeel::getTypefaceForFont (font);

    const auto& style = font.getTypefaceStyle();

    auto face = regular;

    if (style.equalsIgnoreCase ("thin"))
        face = thin;
    else if (style.equalsIgnoreCase ("light"))
        face = light;
    else if (style.equalsIgnoreCase ("bold"))
        face = bold;
    else if (style.equalsIgnoreCase ("medium"))
        face = medium;

    if (face == nullptr)
        return juce::LookAndFeel::getTypefaceForFont (font);

    return face;
}

} // namespace tavrel
