#pragma once

#include <cstdint>

#include "music_theory/Interval.h"

namespace tavrel::MusicTheory
{

/*  A scale step relative to the tonic: a degree (the roman numeral I to VII) with its number of
    semitones above the tonic (0..11). Keeping the degree is what lets a scale spell its notes
    letter by letter. Two numerals are the same when degree and semitones are both equal
    (bII and #I differ).

    Values only; nothing allocates. Any thread.
*/
class Numeral
{
public:
    /** A scale degree, 1 to 7. */
    class Degree
    {
    public:
        /** Throws OutOfRangeException ("iDegree") for a value outside 1..7. */
        explicit Degree (std::uint32_t degree);

        std::uint32_t getValue() const noexcept                 { return value; }

        bool operator== (const Degree& other) const noexcept    { return value == other.value; }
        bool operator!= (const Degree& other) const noexcept    { return value != other.value; }

        static const Degree first;
        static const Degree second;
        static const Degree third;
        static const Degree fourth;
        static const Degree fifth;
        static const Degree sixth;
        static const Degree seventh;

    private:
        std::uint32_t value;
    };

    /** Throws OutOfRangeException ("iNumSemitones") for more than 11 semitones (a negative count
        converts to a huge unsigned one and fails too). */
    Numeral (Degree degree, std::uint32_t numSemitones);

    virtual ~Numeral() = default;

    Numeral (const Numeral&) = default;
    Numeral& operator= (const Numeral&) = default;

    Degree getDegree() const noexcept                           { return degreeValue; }
    std::uint32_t getNumSemitones() const noexcept              { return semitones; }

    /** The interval from the tonic: number = degree, semitones as held (V is the perfect fifth). */
    Interval getInterval() const;

    /** The interval from this numeral up to other, folded into one octave (number 1..7, semitones
        0..11): I to III is the major third, V to I the perfect fourth, VII to II the minor third. */
    Interval getIntervalTo (const Numeral& other) const;

    bool operator== (const Numeral& other) const noexcept;
    bool operator!= (const Numeral& other) const noexcept       { return ! operator== (other); }

    static const Numeral I;
    static const Numeral flatII;
    static const Numeral II;
    static const Numeral flatIII;
    static const Numeral III;
    static const Numeral IV;
    static const Numeral sharpIV;
    static const Numeral flatV;
    static const Numeral V;
    static const Numeral flatVI;
    static const Numeral VI;
    static const Numeral flatVII;
    static const Numeral VII;

private:
    Degree degreeValue;
    std::uint32_t semitones;
};

} // namespace tavrel::MusicTheory
