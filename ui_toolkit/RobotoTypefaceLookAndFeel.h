#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavrel
{

/** The Roboto rule of the toolkit's look-and-feels: for a font named "Roboto" or the framework's
    default sans-serif name, the face its style names ("thin", "light", "bold", "medium", compared
    ignoring case, whole word only), else the regular face. Null for any other typeface name, and
    when the chosen face is null: the caller then asks its base class.
*/
juce::Typeface::Ptr chooseRobotoFace (const juce::Font& font, const juce::Typeface::Ptr& thin,
                                      const juce::Typeface::Ptr& light, const juce::Typeface::Ptr& regular,
                                      const juce::Typeface::Ptr& medium, const juce::Typeface::Ptr& bold);

/** The plug-in window's look-and-feel: LookAndFeel_V4 with five weights of Roboto embedded, so the
    window looks the same whatever fonts the system has.

    Fonts named "Roboto" or the framework's default sans-serif name resolve to the embedded faces by
    their style: "thin", "light", "bold" and "medium" (compared ignoring case, whole word only) pick
    that weight; every other style (Regular, Italic, "Light Italic", empty ...) picks Regular. All
    other typeface names go to the base class. The constructor also makes "Roboto" the default
    sans-serif name, so a plain juce::Font is drawn in Roboto Regular.

    JUCE resolves fonts through the *default* look-and-feel only, so the typeface rule takes effect
    once this object is made the default (juce::LookAndFeel::setDefaultLookAndFeel); the owner should
    clear juce::Typeface's cache after doing so.

    One instance is meant to be shared through juce::SharedResourcePointer. Construction and
    destruction may happen on any thread (the shared pointer serialises them); everything else,
    getTypefaceForFont included, is message-thread only.
*/
class RobotoTypefaceLookAndFeel : public juce::LookAndFeel_V4
{
public:
    RobotoTypefaceLookAndFeel();
    ~RobotoTypefaceLookAndFeel() override;

    /** Returns one of the embedded faces for "Roboto" and the default sans-serif name; otherwise the
        base class's answer. A face that failed to load falls back to the base class too.
    */
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;

    /** A typeface made from TrueType or OpenType data in memory (the data is copied), or null for
        any data that holds no usable face: anything but a single font file whose tables all lie
        within the data and from which FreeType opens a scalable face with glyphs, a character map,
        a family name and a height. Hostile data is checked before JUCE sees it. */
    static juce::Typeface::Ptr loadTypeface (const void* data, size_t size);

protected:
    /** Serves the given faces instead of the embedded ones. A null face is never dereferenced: its
        weight is resolved by the base class. */
    RobotoTypefaceLookAndFeel (juce::Typeface::Ptr thin, juce::Typeface::Ptr light, juce::Typeface::Ptr regular,
                               juce::Typeface::Ptr medium, juce::Typeface::Ptr bold);

private:
    juce::Typeface::Ptr thin;
    juce::Typeface::Ptr light;
    juce::Typeface::Ptr regular;
    juce::Typeface::Ptr medium;
    juce::Typeface::Ptr bold;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RobotoTypefaceLookAndFeel)
};

} // namespace tavrel
