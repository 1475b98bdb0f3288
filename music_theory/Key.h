#pragma once

#include <string>

#include "music_theory/PitchClass.h"
#include "music_theory/Scale.h"

namespace tavrel::MusicTheory
{

/*  A key: a tonic pitch class with a quality ("maj" or "min" with its diatonic scale). The key
    with tonic PitchClass::none and Key::Quality::minor ("none:min") stands for no key; there is no
    default key (see noKey() in KeyHelpers.h).

    Values; constructing or copying a key copies its quality's scale, which allocates (the numeral
    list). Comparing and naming keys never reads shared state. The key engine derives from this
    class. Any thread.
*/
class Key
{
public:
    /** A key quality: a name ("maj", "min") and the diatonic scale it stands for. */
    class Quality
    {
    public:
        Quality (std::string name, DiatonicScale scale);

        const std::string& getName() const noexcept         { return qualityName; }
        const DiatonicScale& getScale() const noexcept      { return qualityScale; }

        /** Equal names and equal scales (Scale::operator==, which ignores the scale's name). */
        bool operator== (const Quality& other) const noexcept;
        bool operator!= (const Quality& other) const noexcept   { return ! operator== (other); }

        static const Quality major;     // "maj" with DiatonicScale::major
        static const Quality minor;     // "min" with DiatonicScale::minor

    private:
        std::string qualityName;
        DiatonicScale qualityScale;
    };

    Key (PitchClass tonic, Quality quality);
    virtual ~Key() = default;

    Key (const Key&) = default;
    Key (Key&&) noexcept = default;
    Key& operator= (const Key&) = default;
    Key& operator= (Key&&) noexcept = default;

    PitchClass getTonic() const noexcept                { return tonicPitchClass; }
    const Quality& getQuality() const noexcept          { return keyQuality; }

    /** Tonic name, ":", quality name: "C:maj", "Db:min"; the no-key value gives "none:min". */
    std::string getName() const;

    /** A major key's relative minor lies a minor third below, any other key's relative major a
        minor third above; the letter always moves by two (Gb:min gives Bbb:maj). Throws
        InvalidOperationException on the tonic PitchClass::none. */
    Key getRelativeKey() const;

    /** Same tonic spelling and equal qualities: Db:min != C#:min. */
    bool operator== (const Key& other) const noexcept;
    bool operator!= (const Key& other) const noexcept   { return ! operator== (other); }

private:
    PitchClass tonicPitchClass;
    Quality keyQuality;
};

} // namespace tavrel::MusicTheory
