#pragma once

#include <juce_core/juce_core.h>

/** The colours of the plug-in window, each written once: 32-bit ARGB constants (0xAARRGGBB) that
    the views wrap in juce::Colour where they draw. The palette that all views share comes first;
    below it the shades that several views share, then each view's own shades. The widgets' doc
    comments name their colours by these names.
*/
namespace Palette
{
    //==============================================================================
    constexpr juce::uint32 windowBackground = 0xff181a1f;  ///< behind the pages and the footer; fold-key outlines
    constexpr juce::uint32 panel = 0xff282a2e;             ///< the pages' raised panels and the footer's bar
    constexpr juce::uint32 darkControl = 0xff1d2026;       ///< a control's background while off
    constexpr juce::uint32 pressed = 0xff41495a;           ///< a control's background while pressed or on
    constexpr juce::uint32 brightText = 0xffccddff;        ///< texts and icons that are on or stand out
    constexpr juce::uint32 dimText = 0xff7a8599;           ///< texts and icons at rest
    constexpr juce::uint32 defaultTuningText = 0xff656d80; ///< the tuning display near 440 Hz
    constexpr juce::uint32 accentBlue = 0xff4d89ff;        ///< the keyboards' in-key black keys and marks

    //==============================================================================
    // Shades that several views share.
    constexpr juce::uint32 lightText = 0xffedf3ff;  ///< the info and preferences pages' labels, the tick box
    constexpr juce::uint32 faint = 0xff515766;      ///< a detected key's name while off; a sounding key's marker
    constexpr juce::uint32 slate = 0xff3d424d;      ///< slider tracks; the keyboard's unmarked names and markers
    constexpr juce::uint32 steelBlue = 0xff3b5c78;  ///< the zoom slider's value line; the maker's lettering
    constexpr juce::uint32 charcoal = 0xff212226;   ///< the probability rings; the fold keyboard's marker and names
    constexpr juce::uint32 keyShadow = 0x80000000;  ///< under the keyboard's black keys and a sounding fold key

    //==============================================================================
    namespace Buttons
    {
        constexpr juce::uint32 dimText = 0xff7b8599;       ///< the text buttons' text while off, a shade off Palette::dimText
        constexpr juce::uint32 blueGrey = 0xff596580;      ///< the small button and the open button while on
        constexpr juce::uint32 openTopEdge = 0xff424f68;   ///< the top of the open button's gradient
        constexpr juce::uint32 progressBar = 0xff3f7eff;
        constexpr juce::uint32 pairOff = 0xff23272e;       ///< a text pair's half while off
        constexpr juce::uint32 selectedKey = 0xff474d59;   ///< a detected key while on
        constexpr juce::uint32 tickBoxOutline = 0x4cedf3ff;
        constexpr juce::uint32 tickBoxFill = 0x1aedf3ff;
    }

    namespace Sliders
    {
        constexpr juce::uint32 gainValue = 0xff467cea;
    }

    namespace ConcertPitch
    {
        constexpr juce::uint32 background = 0xff333740;
    }

    namespace ProbabilityCircle
    {
        constexpr juce::uint32 bestArc = 0xffaac6fa;
        constexpr juce::uint32 middleArc = 0xff5991f7;
        constexpr juce::uint32 lastArc = 0xff5b667e;
    }

    namespace InfoPage
    {
        constexpr juce::uint32 logoBubbles = 0xffff6201;
    }

    namespace Keyboard
    {
        constexpr juce::uint32 whiteKey = 0xff8d94a6;           ///< also a marked name on a white key
        constexpr juce::uint32 whiteKeyLeftLine = 0xff9aa1b5;
        constexpr juce::uint32 whiteKeyRightLine = 0xff6f7582;
        constexpr juce::uint32 whiteKeyInKey = 0xffa5c3ff;      ///< also a marked name on an in-key white key
        constexpr juce::uint32 whiteKeyInKeyLeftLine = 0xff73a1ff;
        constexpr juce::uint32 whiteKeyInKeyRightLine = 0xff2e5aaf;
        constexpr juce::uint32 whiteKeySounding = 0xffffffff;
        constexpr juce::uint32 blackKey = 0xff353d4d;
        constexpr juce::uint32 blackKeyLeftLine = 0xff505c73;
        constexpr juce::uint32 blackKeyRightLine = 0xff2d3340;
        constexpr juce::uint32 blackKeyInKeyLeftLine = 0xff457ae6;
        constexpr juce::uint32 blackKeyInKeyRightLine = 0xff365fb3;
        constexpr juce::uint32 blackKeySounding = 0xffb4c8de;  ///< also the marked name on a sounding black key
        constexpr juce::uint32 separation = 0x26000000;       ///< the line between neighbouring white keys
    }

    namespace FoldKeyboard
    {
        constexpr juce::uint32 naturalKey = 0xffa5c3e1;  ///< also a marked name
        constexpr juce::uint32 soundingKey = 0xffffffff; ///< also a sounding marked name
    }
}
