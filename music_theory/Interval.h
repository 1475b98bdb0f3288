#pragma once

namespace tavrel::MusicTheory
{

/*  An interval counted twice: by its number (the count of letters it spans: 1 unison, 2 second ...
    8 octave ... 13 thirteenth; negative downwards) and by its size in semitones (negative
    downwards). The number moves the letter and the semitones fix the accidental, which is how the
    library spells the results of interval arithmetic. The two counts are not checked against each
    other.

    Values only, nothing allocates; any thread.
*/
class Interval
{
public:
    /** An interval number: 1 to 13 upwards, the same negated downwards, 0 for none. Any value is
        accepted (products of intervals go beyond 13). */
    class Number
    {
    public:
        explicit Number (int numberValue) noexcept : value (numberValue) {}
        virtual ~Number() = default;

        Number (const Number&) = default;
        Number& operator= (const Number&) = default;

        int getValue() const noexcept                       { return value; }

        /** The number of letters the interval moves: value - 1 upwards, value + 1 downwards,
            0 for none. */
        int getNumSteps() const noexcept;

        /** Folds the number into one octave, 1..7, in place: 9 becomes 2, -2 (a second down)
            becomes 7. Throws InvalidOperationException on none. */
        void mapToBaseOctave();

        bool operator== (const Number& other) const noexcept  { return value == other.value; }
        bool operator!= (const Number& other) const noexcept  { return value != other.value; }

        static const Number none;
        static const Number unison;
        static const Number second;
        static const Number third;
        static const Number fourth;
        static const Number fifth;
        static const Number sixth;
        static const Number seventh;
        static const Number octave;
        static const Number ninth;
        static const Number tenth;
        static const Number eleventh;
        static const Number twelfth;
        static const Number thirteenth;

    private:
        int value;
    };

    Interval (Number intervalNumber, int semitones) noexcept
        : number (intervalNumber), numSemitones (semitones) {}

    virtual ~Interval() = default;

    Interval (const Interval&) = default;
    Interval& operator= (const Interval&) = default;

    Number getNumber() const noexcept                       { return number; }
    int getNumSemitones() const noexcept                    { return numSemitones; }

    /** Equal numbers and equal semitones: the diminished fourth and the major third differ. */
    bool operator== (const Interval& other) const noexcept;
    bool operator!= (const Interval& other) const noexcept  { return ! operator== (other); }

    /** These two compare the semitones alone. */
    bool operator< (const Interval& other) const noexcept   { return numSemitones < other.numSemitones; }
    bool operator<= (const Interval& other) const noexcept  { return numSemitones <= other.numSemitones; }

    /** The interval repeated factor times: the major third times 2 is (5, 8), times -1 (-3, -4);
        any interval times 0 is (1, 0). */
    Interval operator* (int factor) const noexcept;

    /** The same interval downwards: number and semitones negated. */
    Interval operator-() const noexcept;

    /** Folds the interval into one octave in place: number 1..7, semitones 0..11; the major ninth
        becomes (2, 2), a major third down (6, 8). Throws InvalidOperationException when the number
        is none. */
    void mapToBaseOctave();

    static const Interval unison;
    static const Interval minorSecond;
    static const Interval majorSecond;
    static const Interval minorThird;
    static const Interval majorThird;
    static const Interval diminishedFourth;
    static const Interval perfectFourth;
    static const Interval augmentedFourth;
    static const Interval diminishedFifth;
    static const Interval perfectFifth;
    static const Interval augmentedFifth;
    static const Interval minorSixth;
    static const Interval majorSixth;
    static const Interval diminishedSeventh;
    static const Interval minorSeventh;
    static const Interval majorSeventh;
    static const Interval octave;
    static const Interval minorNinth;
    static const Interval majorNinth;
    static const Interval perfectEleventh;
    static const Interval augmentedEleventh;
    static const Interval minorThirteenth;
    static const Interval majorThirteenth;

private:
    Number number;
    int numSemitones;
};

} // namespace tavrel::MusicTheory
