// Every named constant and registry of the library, defined here and nowhere else.
//
// C++ orders dynamic initialisation only within one translation unit, so keeping them all in this
// file, in this order, is what guarantees that each group is complete before a later one copies
// it: intervals copy numbers, chord types copy intervals, scales copy numerals, qualities copy
// scales, registries take addresses. Code elsewhere must not copy these into objects of its own at
// namespace scope (their initialisation could run before this file's).

#include "music_theory/AlphabeticPitchClass.h"
#include "music_theory/Chord.h"
#include "music_theory/Clef.h"
#include "music_theory/Interval.h"
#include "music_theory/Key.h"
#include "music_theory/Numeral.h"
#include "music_theory/Pitch.h"
#include "music_theory/PitchClass.h"
#include "music_theory/Scale.h"

namespace tavrel::MusicTheory
{

// Interval numbers
const Interval::Number Interval::Number::none       { 0 };
// Numbers count from 1 at the unison, with 0 kept for none; no interval below uses none, tenth or
// twelfth.
const Interval::Number Interval::Number::unison     { 1 };
const Interval::Number Interval::Number::second     { 2 };
const Interval::Number Interval::Number::third      { 3 };
const Interval::Number Interval::Number::fourth     { 4 };
const Interval::Number Interval::Number::fifth      { 5 };
const Interval::Number Interval::Number::sixth      { 6 };
const Interval::Number Interval::Number::seventh    { 7 };
const Interval::Number Interval::Number::octave     { 8 };
const Interval::Number Interval::Number::ninth      { 9 };
const Interval::Number Interval::Number::tenth      { 10 };
const Interval::Number Interval::Number::eleventh   { 11 };
const Interval::Number Interval::Number::twelfth    { 12 };
const Interval::Number Interval::Number::thirteenth { 13 };

// Intervals
const Interval Interval::unison             { Interval::Number::unison,     0 };
// Each interval pairs a number with a second value; along this list the second values rise from 0
// at the unison to 21 at the major thirteenth. A few numbers carry two or three intervals, e.g.
// the fourth has three.
const Interval Interval::minorSecond        { Interval::Number::second,     1 };
const Interval Interval::majorSecond        { Interval::Number::second,     2 };
const Interval Interval::minorThird         { Interval::Number::third,      3 };
const Interval Interval::majorThird         { Interval::Number::third,      4 };
// Shares its second value with majorThird but not its number; augmentedFourth and diminishedFifth,
// augmentedFifth and minorSixth, and majorSixth and diminishedSeventh pair up the same way.
const Interval Interval::diminishedFourth   { Interval::Number::fourth,     4 };
const Interval Interval::perfectFourth      { Interval::Number::fourth,     5 };
const Interval Interval::augmentedFourth    { Interval::Number::fourth,     6 };
const Interval Interval::diminishedFifth    { Interval::Number::fifth,      6 };
const Interval Interval::perfectFifth       { Interval::Number::fifth,      7 };
const Interval Interval::augmentedFifth     { Interval::Number::fifth,      8 };
const Interval Interval::minorSixth         { Interval::Number::sixth,      8 };
const Interval Interval::majorSixth         { Interval::Number::sixth,      9 };
const Interval Interval::diminishedSeventh  { Interval::Number::seventh,    9 };
const Interval Interval::minorSeventh       { Interval::Number::seventh,    10 };
const Interval Interval::majorSeventh       { Interval::Number::seventh,    11 };
const Interval Interval::octave             { Interval::Number::octave,     12 };
const Interval Interval::minorNinth         { Interval::Number::ninth,      13 };
const Interval Interval::majorNinth         { Interval::Number::ninth,      14 };
const Interval Interval::perfectEleventh    { Interval::Number::eleventh,   17 };
const Interval Interval::augmentedEleventh  { Interval::Number::eleventh,   18 };
const Interval Interval::minorThirteenth    { Interval::Number::thirteenth, 20 };
const Interval Interval::majorThirteenth    { Interval::Number::thirteenth, 21 };

// Letters
const AlphabeticPitchClass AlphabeticPitchClass::none { -1 };
// The argument is the staff position, so a value outside -1..6 here would throw from the
// constructor during static initialisation; an exception escaping a namespace-scope initialiser
// calls std::terminate before main runs.
const AlphabeticPitchClass AlphabeticPitchClass::C    { 0 };
const AlphabeticPitchClass AlphabeticPitchClass::D    { 1 };
const AlphabeticPitchClass AlphabeticPitchClass::E    { 2 };
const AlphabeticPitchClass AlphabeticPitchClass::F    { 3 };
const AlphabeticPitchClass AlphabeticPitchClass::G    { 4 };
const AlphabeticPitchClass AlphabeticPitchClass::A    { 5 };
const AlphabeticPitchClass AlphabeticPitchClass::B    { 6 };

// Pitch classes, double flat to double sharp on each letter
const PitchClass PitchClass::none           { AlphabeticPitchClass::none, 0 };
// The second value is the accidental, from -2 (double flat) to 2 (double sharp); none pairs the
// absent letter with 0.
const PitchClass PitchClass::CdoubleFlat    { AlphabeticPitchClass::C, -2 };
const PitchClass PitchClass::Cflat          { AlphabeticPitchClass::C, -1 };
const PitchClass PitchClass::C              { AlphabeticPitchClass::C, 0 };
const PitchClass PitchClass::Csharp         { AlphabeticPitchClass::C, 1 };
const PitchClass PitchClass::CdoubleSharp   { AlphabeticPitchClass::C, 2 };
const PitchClass PitchClass::DdoubleFlat    { AlphabeticPitchClass::D, -2 };
const PitchClass PitchClass::Dflat          { AlphabeticPitchClass::D, -1 };
const PitchClass PitchClass::D              { AlphabeticPitchClass::D, 0 };
const PitchClass PitchClass::Dsharp         { AlphabeticPitchClass::D, 1 };
const PitchClass PitchClass::DdoubleSharp   { AlphabeticPitchClass::D, 2 };
const PitchClass PitchClass::EdoubleFlat    { AlphabeticPitchClass::E, -2 };
const PitchClass PitchClass::Eflat          { AlphabeticPitchClass::E, -1 };
const PitchClass PitchClass::E              { AlphabeticPitchClass::E, 0 };
const PitchClass PitchClass::Esharp         { AlphabeticPitchClass::E, 1 };
const PitchClass PitchClass::EdoubleSharp   { AlphabeticPitchClass::E, 2 };
const PitchClass PitchClass::FdoubleFlat    { AlphabeticPitchClass::F, -2 };
const PitchClass PitchClass::Fflat          { AlphabeticPitchClass::F, -1 };
const PitchClass PitchClass::F              { AlphabeticPitchClass::F, 0 };
const PitchClass PitchClass::Fsharp         { AlphabeticPitchClass::F, 1 };
const PitchClass PitchClass::FdoubleSharp   { AlphabeticPitchClass::F, 2 };
const PitchClass PitchClass::GdoubleFlat    { AlphabeticPitchClass::G, -2 };
const PitchClass PitchClass::Gflat          { AlphabeticPitchClass::G, -1 };
const PitchClass PitchClass::G              { AlphabeticPitchClass::G, 0 };
const PitchClass PitchClass::Gsharp         { AlphabeticPitchClass::G, 1 };
const PitchClass PitchClass::GdoubleSharp   { AlphabeticPitchClass::G, 2 };
const PitchClass PitchClass::AdoubleFlat    { AlphabeticPitchClass::A, -2 };
const PitchClass PitchClass::Aflat          { AlphabeticPitchClass::A, -1 };
const PitchClass PitchClass::A              { AlphabeticPitchClass::A, 0 };
const PitchClass PitchClass::Asharp         { AlphabeticPitchClass::A, 1 };
const PitchClass PitchClass::AdoubleSharp   { AlphabeticPitchClass::A, 2 };
const PitchClass PitchClass::BdoubleFlat    { AlphabeticPitchClass::B, -2 };
const PitchClass PitchClass::Bflat          { AlphabeticPitchClass::B, -1 };
const PitchClass PitchClass::B              { AlphabeticPitchClass::B, 0 };
const PitchClass PitchClass::Bsharp         { AlphabeticPitchClass::B, 1 };
const PitchClass PitchClass::BdoubleSharp   { AlphabeticPitchClass::B, 2 };

// Chord types
const Chord::Type Chord::Type::none                  { "N" };
// Each list passes validateIntervals as it is built: at least two intervals, no repeats, none
// below the unison and strictly rising, with the unison first in every list here. A list breaking
// these rules throws at load and ends the program, as for the letters.
const Chord::Type Chord::Type::power                 { "5",     { Interval::unison, Interval::perfectFifth } };
const Chord::Type Chord::Type::major                 { "maj",   { Interval::unison, Interval::majorThird, Interval::perfectFifth } };
const Chord::Type Chord::Type::minor                 { "min",   { Interval::unison, Interval::minorThird, Interval::perfectFifth } };
const Chord::Type Chord::Type::diminished            { "dim",   { Interval::unison, Interval::minorThird, Interval::diminishedFifth } };
const Chord::Type Chord::Type::augmented             { "aug",   { Interval::unison, Interval::majorThird, Interval::augmentedFifth } };
const Chord::Type Chord::Type::suspendedSecond       { "sus2",  { Interval::unison, Interval::majorSecond, Interval::perfectFifth } };
const Chord::Type Chord::Type::suspendedFourth       { "sus4",  { Interval::unison, Interval::perfectFourth, Interval::perfectFifth } };
const Chord::Type Chord::Type::majorSeventh          { "maj7",  { Interval::unison, Interval::majorThird, Interval::perfectFifth, Interval::majorSeventh } };
const Chord::Type Chord::Type::minorSeventh          { "min7",  { Interval::unison, Interval::minorThird, Interval::perfectFifth, Interval::minorSeventh } };
const Chord::Type Chord::Type::dominantSeventh       { "7",     { Interval::unison, Interval::majorThird, Interval::perfectFifth, Interval::minorSeventh } };
const Chord::Type Chord::Type::diminishedSeventh     { "dim7",  { Interval::unison, Interval::minorThird, Interval::diminishedFifth, Interval::diminishedSeventh } };
const Chord::Type Chord::Type::halfDiminishedSeventh { "hdim7", { Interval::unison, Interval::minorThird, Interval::diminishedFifth, Interval::minorSeventh } };
const Chord::Type Chord::Type::majorSixth            { "maj6",  { Interval::unison, Interval::majorThird, Interval::perfectFifth, Interval::majorSixth } };
const Chord::Type Chord::Type::minorSixth            { "min6",  { Interval::unison, Interval::minorThird, Interval::perfectFifth, Interval::majorSixth } };
const Chord::Type Chord::Type::dominantNinth         { "9",     { Interval::unison, Interval::majorThird, Interval::perfectFifth, Interval::minorSeventh, Interval::majorNinth } };
const Chord::Type Chord::Type::majorNinth            { "maj9",  { Interval::unison, Interval::majorThird, Interval::perfectFifth, Interval::majorSeventh, Interval::majorNinth } };
// Chord::Type::registry below lists none and then these types in this order. No two lists hold the
// same set of intervals, even if intervals with equal second values counted as the same, so the
// first-match rule of findByIntervals never hides a later type.
const Chord::Type Chord::Type::minorNinth            { "min9",  { Interval::unison, Interval::minorThird, Interval::perfectFifth, Interval::minorSeventh, Interval::majorNinth } };

// Scale degrees
const Numeral::Degree Numeral::Degree::first   { 1 };
// Degrees run from 1 to 7; unlike the interval numbers they have no none value.
const Numeral::Degree Numeral::Degree::second  { 2 };
const Numeral::Degree Numeral::Degree::third   { 3 };
const Numeral::Degree Numeral::Degree::fourth  { 4 };
const Numeral::Degree Numeral::Degree::fifth   { 5 };
const Numeral::Degree Numeral::Degree::sixth   { 6 };
const Numeral::Degree Numeral::Degree::seventh { 7 };

// Numerals
const Numeral Numeral::I       { Numeral::Degree::first,   0 };
// Each numeral pairs a degree with a second value from 0 to 11 that rises with the degree; sharpIV
// and flatV share 6 on different degrees.
const Numeral Numeral::flatII  { Numeral::Degree::second,  1 };
const Numeral Numeral::II      { Numeral::Degree::second,  2 };
const Numeral Numeral::flatIII { Numeral::Degree::third,   3 };
const Numeral Numeral::III     { Numeral::Degree::third,   4 };
const Numeral Numeral::IV      { Numeral::Degree::fourth,  5 };
const Numeral Numeral::sharpIV { Numeral::Degree::fourth,  6 };
const Numeral Numeral::flatV   { Numeral::Degree::fifth,   6 };
const Numeral Numeral::V       { Numeral::Degree::fifth,   7 };
const Numeral Numeral::flatVI  { Numeral::Degree::sixth,   8 };
const Numeral Numeral::VI      { Numeral::Degree::sixth,   9 };
const Numeral Numeral::flatVII { Numeral::Degree::seventh, 10 };
const Numeral Numeral::VII     { Numeral::Degree::seventh, 11 };

// Scales
const Mode Mode::ionian     { "ionian",     Numeral::I, Numeral::II,     Numeral::III,     Numeral::IV,      Numeral::V,     Numeral::VI,     Numeral::VII };
// Each mode gives its name and then seven numerals, one per degree in rising order. Ionian has the
// same numerals as DiatonicScale::major and aeolian the same as DiatonicScale::minor. Dorian,
// phrygian, lydian and mixolydian each differ from one of those two in one degree, and locrian
// differs from aeolian in two.
const Mode Mode::dorian     { "dorian",     Numeral::I, Numeral::II,     Numeral::flatIII, Numeral::IV,      Numeral::V,     Numeral::VI,     Numeral::flatVII };
const Mode Mode::phrygian   { "phrygian",   Numeral::I, Numeral::flatII, Numeral::flatIII, Numeral::IV,      Numeral::V,     Numeral::flatVI, Numeral::flatVII };
const Mode Mode::lydian     { "lydian",     Numeral::I, Numeral::II,     Numeral::III,     Numeral::sharpIV, Numeral::V,     Numeral::VI,     Numeral::VII };
const Mode Mode::mixolydian { "mixolydian", Numeral::I, Numeral::II,     Numeral::III,     Numeral::IV,      Numeral::V,     Numeral::VI,     Numeral::flatVII };
const Mode Mode::aeolian    { "aeolian",    Numeral::I, Numeral::II,     Numeral::flatIII, Numeral::IV,      Numeral::V,     Numeral::flatVI, Numeral::flatVII };
const Mode Mode::locrian    { "locrian",    Numeral::I, Numeral::flatII, Numeral::flatIII, Numeral::IV,      Numeral::flatV, Numeral::flatVI, Numeral::flatVII };

const DiatonicScale DiatonicScale::major         { "maj",     Numeral::I, Numeral::II, Numeral::III,     Numeral::IV, Numeral::V, Numeral::VI,     Numeral::VII };
const DiatonicScale DiatonicScale::minor         { "min",     Numeral::I, Numeral::II, Numeral::flatIII, Numeral::IV, Numeral::V, Numeral::flatVI, Numeral::flatVII };
// Differs from minor only in the seventh degree (VII for flatVII); melodicMinor below also takes
// VI for flatVI, so it differs from major only in the third.
const DiatonicScale DiatonicScale::harmonicMinor { "harmmin", Numeral::I, Numeral::II, Numeral::flatIII, Numeral::IV, Numeral::V, Numeral::flatVI, Numeral::VII };
const DiatonicScale DiatonicScale::melodicMinor  { "melomin", Numeral::I, Numeral::II, Numeral::flatIII, Numeral::IV, Numeral::V, Numeral::VI,     Numeral::VII };

// Five numerals each, leaving out the fourth and seventh degrees; minor uses flatIII and flatVI
// where major uses III and VI.
const PentatonicScale PentatonicScale::major { "pentMaj", Numeral::I, Numeral::II, Numeral::III,     Numeral::V, Numeral::VI };
const PentatonicScale PentatonicScale::minor { "pentMin", Numeral::I, Numeral::II, Numeral::flatIII, Numeral::V, Numeral::flatVI };

// Built from no other constant, so its place in this file sets no order.
const ChromaticScale ChromaticScale::chromatic {};

// Key qualities
const Key::Quality Key::Quality::major { "maj", DiatonicScale::major };
// Key qualities and diatonic scales share the names "maj" and "min", and Chord::Type uses the same
// two for its major and minor types.
const Key::Quality Key::Quality::minor { "min", DiatonicScale::minor };

// Reference pitches
const Pitch Pitch::G4 { PitchClass::G, 4 };
// Built from PitchClass constants, so these must come after the pitch classes and before the clefs
// that copy them.
const Pitch Pitch::C4 { PitchClass::C, 4 };
const Pitch Pitch::F3 { PitchClass::F, 3 };

// Clefs
const Clef Clef::frenchViolin { Pitch::G4, 0 };
// Lines count from 0 at the bottom: treble puts G4 one line above the French violin clef. The C
// clefs below place C4 on each line from 0 to 4 in turn.
const Clef Clef::treble       { Pitch::G4, 1 };
const Clef Clef::soprano      { Pitch::C4, 0 };
const Clef Clef::mezzoSoprano { Pitch::C4, 1 };
const Clef Clef::alto         { Pitch::C4, 2 };
const Clef Clef::tenor        { Pitch::C4, 3 };
const Clef Clef::baritoneC    { Pitch::C4, 4 };
const Clef Clef::baritoneF    { Pitch::F3, 2 };
const Clef Clef::bass         { Pitch::F3, 3 };
const Clef Clef::subBass      { Pitch::F3, 4 };

// Registries
const std::vector<const Chord::Type*> Chord::Type::registry {
    &Chord::Type::none, &Chord::Type::power, &Chord::Type::major, &Chord::Type::minor,
    &Chord::Type::diminished, &Chord::Type::augmented, &Chord::Type::suspendedSecond,
    &Chord::Type::suspendedFourth, &Chord::Type::majorSeventh, &Chord::Type::minorSeventh,
    &Chord::Type::dominantSeventh, &Chord::Type::diminishedSeventh, &Chord::Type::halfDiminishedSeventh,
    &Chord::Type::majorSixth, &Chord::Type::minorSixth, &Chord::Type::dominantNinth,
    &Chord::Type::majorNinth, &Chord::Type::minorNinth
};

// Ordered so that registry[p + 1] is the letter at staff position p, the same offset as the name
// table in AlphabeticPitchClass.cpp; getNumValues returns its size, 8.
const std::vector<const AlphabeticPitchClass*> AlphabeticPitchClass::registry {
    &AlphabeticPitchClass::none, &AlphabeticPitchClass::C, &AlphabeticPitchClass::D, &AlphabeticPitchClass::E,
    &AlphabeticPitchClass::F, &AlphabeticPitchClass::G, &AlphabeticPitchClass::A, &AlphabeticPitchClass::B
};

// Takes the addresses of the four diatonic scales above, in the order they are defined.
const std::vector<const DiatonicScale*> DiatonicScale::registry {
    &DiatonicScale::major, &DiatonicScale::minor, &DiatonicScale::harmonicMinor, &DiatonicScale::melodicMinor
};

} // namespace tavrel::MusicTheory
