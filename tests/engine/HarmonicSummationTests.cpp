/*
 * Tests IterativeHSS, which in each pass picks the bin whose harmonics hold the most weighted
 * residual, moves part of those harmonics from the residual into the output at that bin, and stops
 * after maxIterations passes or once the remaining energy is no longer above stopRatio times the
 * input. The tests check the harmonic offset and count tables built by init, rejection of invalid
 * configurations, and small spectra with known answers. They also check energy conservation, and
 * that process reproduces a literal implementation of the passes bit for bit at the generic and
 * the best processor level.
 */
#include "analysis/engine/IterativeHSS.h"
#include "analysis/engine/Pipeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace
{
    // The weight is 1/(h+1)²: 1 for the fundamental, 0.25 for the second harmonic, 1/9 for the
    // third. Attenuation is 1 minus that, so a picked fundamental is taken out completely and a
    // second harmonic keeps 75%.
    float engineWeight (int h)          { return 1.0f / (float) ((h + 1) * (h + 1)); }
    float engineAttenuation (int h)     { return 1.0f - engineWeight (h); }

    IterativeHSS::Config engineConfig()
    {
        IterativeHSS::Config config (PipelineConstants::minFrequency(), 3, 256);
        config.harmonicWeight = engineWeight;
        config.attenuation = engineAttenuation;
        return config;
    }
}

TEST (IterativeHSS, OffsetsAndCounts)
{
    IterativeHSS hss;
    ASSERT_EQ (hss.init (engineConfig()), 0);
    EXPECT_EQ (hss.getLowBin(), 0);
    EXPECT_EQ (hss.getHighBin(), 255);
    EXPECT_EQ (hss.getHighestHarmonicBin(), 255);

    // Offsets in bins above the picked bin for harmonic indices 0 to 19, where index 0 is the bin
    // itself.
    const int expectedOffsets[20] = { 0, 36, 57, 72, 84, 93, 101, 108, 114, 120, 125, 129, 133, 137, 141, 144, 147, 150, 153, 156 };

    for (int h = 0; h < 20; ++h)
        EXPECT_EQ (hss.getHarmonicOffset (h), expectedOffsets[h]) << h;

    struct Case { int bin, count; };

    // A bin counts only the harmonics that fit up to bin 255: bin 198 reaches 198 + 57 = 255 and
    // has 3, bin 219 fits 219 + 36 but not 219 + 57 and has 2, and from bin 220 on only the
    // fundamental fits.
    for (const auto& c : { Case { 0, 20 }, Case { 198, 3 }, Case { 219, 2 }, Case { 220, 1 }, Case { 255, 1 } })
        EXPECT_EQ (hss.getHarmonicCount (c.bin), c.count) << c.bin;

    int total = 0;

    for (int b = 0; b < 256; ++b)
    {
        total += hss.getHarmonicCount (b);
        // Every counted harmonic stays inside the spectrum.
        EXPECT_LE (b + hss.getHarmonicOffset (hss.getHarmonicCount (b) - 1), 255) << b;
    }

    // 2920 is the sum of the counts over all 256 bins.
    EXPECT_EQ (total, 2920);
}

TEST (IterativeHSS, InitRejectsInvalidConfigurations)
{
    struct Case
    {
        const char* name;
        void (*change) (IterativeHSS::Config&);
    };

    const Case cases[] = {
        { "minFrequency 0",             [] (IterativeHSS::Config& c) { c.minFrequency = 0.0f; } },
        { "binsPerSemitone 0",          [] (IterativeHSS::Config& c) { c.binsPerSemitone = 0; } },
        { "numBins 0",                  [] (IterativeHSS::Config& c) { c.numBins = 0; } },
        { "lowest negative",            [] (IterativeHSS::Config& c) { c.lowestFrequency = -1.0f; } },
        { "lowest above highest",       [] (IterativeHSS::Config& c) { c.lowestFrequency = 500.0f; c.highestFrequency = 400.0f; } },
        { "highest above harmonic",     [] (IterativeHSS::Config& c) { c.highestFrequency = 500.0f; c.highestHarmonicFrequency = 400.0f; } },
        { "harmonic frequency 0",       [] (IterativeHSS::Config& c) { c.highestFrequency = 0.0f; c.highestHarmonicFrequency = 0.0f; } },
        { "numHarmonics 0",             [] (IterativeHSS::Config& c) { c.numHarmonics = 0; } },
        { "stopRatio 0",                [] (IterativeHSS::Config& c) { c.stopRatio = 0.0f; } },
        { "maxIterations 0",            [] (IterativeHSS::Config& c) { c.maxIterations = 0; } },
    };

    IterativeHSS hss;
    ASSERT_EQ (hss.init (engineConfig()), 0);

    for (const auto& c : cases)
    {
        auto config = engineConfig();
        c.change (config);
        // Every invalid field is refused with code 3.
        EXPECT_EQ (hss.init (config), 3) << c.name;
        // The earlier configuration stays in force.
        EXPECT_EQ (hss.getHarmonicCount (0), 20) << c.name;
    }
}

// A highest frequency of 0 is valid and leaves no bin to analyse; its bin position of minus the
// largest float must not be converted to an int as it is.
TEST (IterativeHSS, ZeroHighestFrequencyAnalysesNoBin)
{
    auto config = engineConfig();
    config.highestFrequency = 0.0f;

    IterativeHSS hss;
    ASSERT_EQ (hss.init (config), 0);
    EXPECT_EQ (hss.getLowBin(), 0);
    // A high bin of −1, below the low bin 0, is an empty analysis range, so no bin has any
    // harmonics.
    EXPECT_EQ (hss.getHighBin(), -1);
    EXPECT_EQ (hss.getHighestHarmonicBin(), 255);

    for (int i = 0; i < 256; ++i)
        EXPECT_EQ (hss.getHarmonicCount (i), 0) << i;

    Vector<float> spectrum (256);
    spectrum[50] = 2.0f;
    // No bin can be picked, so the input stays whole in the residual and the output sums to 0.
    hss.process (spectrum);

    Vector<float> output, residual;
    hss.getOutput (output);
    hss.getResidual (residual);
    EXPECT_EQ (eops::sum (output), 0.0f);
    EXPECT_EQ (residual[50], 2.0f);
}

TEST (IterativeHSS, SingleBinMovesIntoOutput)
{
    IterativeHSS hss;
    hss.init (engineConfig());

    Vector<float> spectrum (256);
    spectrum[50] = 2.0f;
    // Bin 50 wins with salience 2, while bin 14 sees it only as a second harmonic, worth 0.5. The
    // fundamental's attenuation is 0, so all 2 moves to the output, the energy drops to 0 and the
    // loop ends after one pass.
    EXPECT_EQ (hss.process (spectrum), 0);
    EXPECT_EQ (hss.getNumPasses(), 1);

    Vector<float> output, residual;
    hss.getOutput (output);
    hss.getResidual (residual);
    ASSERT_EQ (output.size, 256);
    ASSERT_EQ (residual.size, 256);
    EXPECT_EQ (output[50], 2.0f);
    EXPECT_EQ (eops::sum (output), 2.0f);
    EXPECT_EQ (eops::sum (residual), 0.0f);
}

TEST (IterativeHSS, HarmonicSeriesCollapsesOntoFundamental)
{
    TvlfScopedCpuLevel plainBodies (0);   // ties between bins are resolved per level
    IterativeHSS hss;
    hss.init (engineConfig());

    Vector<float> spectrum (256);

    // Five unit peaks on harmonics 0 to 4 of bin 40, at bins 40, 76, 97, 112 and 124.
    for (int h = 0; h < 5; ++h)
        spectrum[40 + hss.getHarmonicOffset (h)] = 1.0f;

    hss.process (spectrum);
    EXPECT_EQ (hss.getNumPasses(), 5);

    Vector<float> output;
    hss.getOutput (output);

    struct Case { int bin; float value; };

    // Five passes leave output at five bins, so each pass picks a different bin: energy partly
    // left in the upper peaks is credited to their own bins.
    for (const auto& c : { Case { 40, 1.4636f }, Case { 76, 0.9844f }, Case { 97, 0.8889f }, Case { 112, 0.7031f }, Case { 124, 0.9600f } })
        EXPECT_NEAR (output[c.bin], c.value, 1.0e-3f) << c.bin;
}

TEST (IterativeHSS, OutputPlusResidualConservesEnergy)
{
    IterativeHSS hss;
    hss.init (engineConfig());

    std::mt19937 random (7);
    std::uniform_real_distribution<float> values (0.0f, 1.0f);
    Vector<float> spectrum (256);

    for (auto& v : spectrum)
        v = values (random);

    hss.process (spectrum);
    // This seeded spectrum takes thirty passes.
    EXPECT_EQ (hss.getNumPasses(), 30);

    Vector<float> output, residual;
    hss.getOutput (output);
    hss.getResidual (residual);
    const float input = eops::sum (spectrum);
    // Each pass moves exactly what it removes from the residual into the output, so the two sums
    // equal the input up to float rounding.
    EXPECT_NEAR (eops::sum (output) + eops::sum (residual), input, input * 1.0e-5f);

    for (int i = 0; i < 256; ++i)
    {
        EXPECT_GE (output[i], 0.0f);
        // Attenuations here lie in [0, 1), so no residual bin grows and, for a non-negative input,
        // no output bin goes negative.
        EXPECT_LE (residual[i], spectrum[i]);
    }

    auto config = engineConfig();
    config.maxIterations = 1;
    // Re-initialising with maxIterations 1 caps the same spectrum at one pass.
    hss.init (config);
    hss.process (spectrum);
    EXPECT_EQ (hss.getNumPasses(), 1);
}

TEST (IterativeHSS, ZeroSpectrumGivesZeros)
{
    IterativeHSS hss;
    hss.init (engineConfig());

    Vector<float> spectrum (256);
    spectrum[3] = 1.0f;
    // The nonzero spectrum first leaves state behind, which the all-zero input must fully clear.
    hss.process (spectrum);

    Vector<float> zeros (256);
    hss.process (zeros);
    EXPECT_EQ (hss.getNumPasses(), 0);

    Vector<float> output (256), residual (256);
    hss.getOutput (output);
    hss.getResidual (residual);
    EXPECT_EQ (eops::sum (output), 0.0f);
    EXPECT_EQ (eops::sum (residual), 0.0f);
}

namespace
{
    // The passes written out literally, one bin at a time with the table's arg-max: what the
    // stage's own faster loops must reproduce bit for bit.
    struct ReferenceOutcome
    {
        std::vector<float> output, residual;
        int passes = 0;
    };

    // Reads only hss's harmonic offsets and counts, so the comparison covers the pass loop and not
    // the tables.
    ReferenceOutcome referencePasses (const IterativeHSS& hss, const IterativeHSS::Config& config, const Vector<float>& spectrum)
    {
        const int n = config.numBins;
        ReferenceOutcome outcome;
        outcome.output.assign ((size_t) n, 0.0f);
        outcome.residual.assign (spectrum.data, spectrum.data + n);

        float energy = eops::sum (spectrum);

        // With a total of exactly zero there are no passes and the residual is all zero, even if
        // nonzero bins cancel out.
        if (energy == 0.0f)
        {
            outcome.residual.assign ((size_t) n, 0.0f);
            return outcome;
        }

        const auto weight = [&] (int h)
        {
            // Callbacks that are not set fall back to 1/(h+1) and 0.5; both results are clamped at
            // 0.
            return std::max (0.0f, config.harmonicWeight != nullptr ? config.harmonicWeight (h) : 1.0f / (float) (h + 1));
        };

        const auto attenuation = [&] (int h)
        {
            return std::max (0.0f, config.attenuation != nullptr ? config.attenuation (h) : 0.5f);
        };

        const float target = energy * config.stopRatio;
        std::vector<float> salience ((size_t) n);

        while (outcome.passes < config.maxIterations && energy > target)
        {
            for (int b = 0; b < n; ++b)
            {
                float sum = 0.0f;

                for (int h = 0; h < hss.getHarmonicCount (b); ++h)
                    sum += outcome.residual[(size_t) (b + hss.getHarmonicOffset (h))] * weight (h);

                salience[(size_t) b] = sum;
            }

            float max = 0.0f;
            int picked = 0;
            // vecMaxIndex decides which of several tied bins wins, and the tests run it at each
            // level.
            vecMaxIndex (salience.data(), &max, &picked, n);

            float removed = 0.0f;

            for (int h = 0; h < hss.getHarmonicCount (picked); ++h)
            {
                float& v = outcome.residual[(size_t) (picked + hss.getHarmonicOffset (h))];
                const float taken = v;
                v = taken * attenuation (h);
                // removed is accumulated as (1 − attenuation) × taken rather than taken minus the
                // new value; the two can round differently, and the comparison is bit for bit.
                removed += (1.0f - attenuation (h)) * taken;
            }

            energy -= removed;
            outcome.output[(size_t) picked] += removed;
            ++outcome.passes;
        }

        return outcome;
    }

    float flatWeight (int)          { return 1.0f; }
    // The fundamental is removed completely and every other harmonic is halved.
    float halfAttenuation (int h)   { return h == 0 ? 0.0f : 0.5f; }
}

// Random spectra, spectra full of exact ties (which each level breaks its own way), negative
// values and configurations with a restricted bin range or a bin count that is not a multiple of
// the vector width, at the plain level and at the best one.
TEST (IterativeHSS, MatchesLiteralPassesBitForBit)
{
    struct Setup
    {
        const char* name;
        IterativeHSS::Config config;
    };

    auto restricted = engineConfig();
    // Narrower frequency limits restrict which bins are analysed and how far their harmonics may
    // reach.
    restricted.lowestFrequency = 60.0f;
    restricted.highestFrequency = 900.0f;
    restricted.highestHarmonicFrequency = 2500.0f;

    // 101 bins, 7 harmonics and at most 12 passes.
    auto odd = IterativeHSS::Config (40.0f, 2, 101);
    odd.numHarmonics = 7;
    odd.maxIterations = 12;

    auto flat = engineConfig();
    flat.harmonicWeight = flatWeight;
    flat.attenuation = halfAttenuation;
    // A tiny stop ratio and up to 60 iterations give long runs of passes with equal weights.
    flat.stopRatio = 1.0e-6f;
    flat.maxIterations = 60;

    const Setup setups[] = { { "engine", engineConfig() }, { "restricted", restricted }, { "odd", odd }, { "flat", flat } };

    for (int level : { tvlfLevelGeneric, tvlfGetBestCpuLevel() })
    {
        TvlfScopedCpuLevel scoped (level);

        for (const auto& setup : setups)
        {
            IterativeHSS hss;
            ASSERT_EQ (hss.init (setup.config), 0) << setup.name;

            // Reseeded for every setup and level, so each run sees the same sequence of spectra.
            std::mt19937 random (3);
            std::uniform_real_distribution<float> values (0.0f, 1.0f);
            std::uniform_int_distribution<int> steps (0, 3);

            for (int trial = 0; trial < 12; ++trial)
            {
                Vector<float> spectrum (setup.config.numBins);

                for (auto& v : spectrum)
                {
                    // Trials cycle through three kinds, four trials each: uniform values, integers
                    // 0 to 3, and uniform values shifted down by 0.3.
                    switch (trial % 3)
                    {
                        case 0:  v = values (random); break;
                        case 1:  v = (float) steps (random); break;          // many equal saliences
                        default: v = values (random) - 0.3f; break;          // negative values too
                    }
                }

                // The reference runs first, then process runs on the same spectrum.
                const auto expected = referencePasses (hss, setup.config, spectrum);
                hss.process (spectrum);

                Vector<float> output, residual;
                hss.getOutput (output);
                hss.getResidual (residual);
                const auto at = std::string (setup.name) + ", level " + std::to_string (level) + ", trial " + std::to_string (trial);
                ASSERT_EQ (hss.getNumPasses(), expected.passes) << at;

                for (int b = 0; b < setup.config.numBins; ++b)
                {
                    ASSERT_EQ (output[b], expected.output[(size_t) b]) << at << ", bin " << b;
                    ASSERT_EQ (residual[b], expected.residual[(size_t) b]) << at << ", bin " << b;
                }
            }
        }
    }
}
