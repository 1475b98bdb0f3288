#pragma once

#include "music_theory/Pitch.h"

namespace tavrel::MusicTheory
{

/** A clef: the reference pitch it names and the staff line (0 the bottom line) it sits on, on a
    staff of five lines. Exists for its constants. Values only; any thread. */
class Clef
{
public:
    Clef (Pitch referencePitch, int line) noexcept
        : pitch (referencePitch), staffLine (line) {}

    const Pitch& getPitch() const noexcept      { return pitch; }
    int getLine() const noexcept                { return staffLine; }
    int getNumLines() const noexcept            { return numLines; }

    static const Clef frenchViolin;
    static const Clef treble;
    static const Clef soprano;
    static const Clef mezzoSoprano;
    static const Clef alto;
    static const Clef tenor;
    static const Clef baritoneC;
    static const Clef baritoneF;
    static const Clef bass;
    static const Clef subBass;

private:
    Pitch pitch;
    int staffLine;
    int numLines = 5;
};

} // namespace tavrel::MusicTheory
