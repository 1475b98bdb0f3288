#pragma once

#include <juce_core/juce_core.h>

#include "music_theory/KeyHelpers.h"

/*  The juce::String face of the key helpers, for JUCE-side code only. Header-only and inline, so
    the plain music-theory library never sees JUCE.

    Audio thread: the engine's key texts are short enough that the conversion to std::string stays
    within the string's own buffer; the only allocation is the one of parseKeyText itself.
*/
namespace tavrel::MusicTheory
{

/** parseKeyText of the text's UTF-8 form; see KeyHelpers.h. */
inline Key parseKeyText (const juce::String& text)
{
    return parseKeyText (text.toStdString());
}

} // namespace tavrel::MusicTheory
