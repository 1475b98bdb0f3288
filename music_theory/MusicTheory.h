#pragma once

// The whole music-theory library (without its juce::String layer).
#include "music_theory/AlphabeticPitchClass.h"
#include "music_theory/Chord.h"
#include "music_theory/Clef.h"
#include "music_theory/Exceptions.h"
#include "music_theory/Interval.h"
#include "music_theory/Key.h"
#include "music_theory/KeyHelpers.h"
#include "music_theory/Numeral.h"
#include "music_theory/Pitch.h"
#include "music_theory/PitchClass.h"
#include "music_theory/Scale.h"
#include "music_theory/WrapToRange.h"
