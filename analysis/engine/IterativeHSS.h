#pragma once

#include "analysis/engine/EngineOps.h"

/*  Base of the engine's feature stages. Status codes: 0 success, 3 invalid configuration,
    6 operation not provided.
*/
class CtvlFeatureBase
{
public:
    enum Status
    {
        ok = 0,
        invalidConfiguration = 3,
        notProvided = 6
    };

    virtual ~CtvlFeatureBase() = default;

    virtual int process (const Vector<float>& in);
    virtual int getOutput (Vector<float>& out);
};

/*  Iterative harmonic summation on a log-frequency spectrum. Each pass picks the bin whose
    weighted sum over its harmonic series is largest, takes a share of each of those harmonics out
    of the working (residual) spectrum and credits it to the picked bin of the output; it stops
    when the remaining energy falls below stopRatio of the start or after maxIterations passes.
    The sum of output and residual equals the input's sum.

    init allocates; process allocates nothing. One thread at a time.
*/
class IterativeHSS : public CtvlFeatureBase
{
public:
    struct Config
    {
        Config (float minFrequencyHz, int binsPerSemitoneToUse, int numBinsToUse)
            : minFrequency (minFrequencyHz), binsPerSemitone (binsPerSemitoneToUse), numBins (numBinsToUse) {}

        float minFrequency;                         // Hz, centre of bin 0
        int binsPerSemitone;
        int numBins;
        float lowestFrequency = 0.0f;               // 0: from bin 0
        float highestFrequency = 3.4028235e38f;
        float highestHarmonicFrequency = 3.4028235e38f;
        int numHarmonics = 20;                      // harmonic 0 is the fundamental
        float stopRatio = 0.01f;
        int maxIterations = 30;
        float (*harmonicWeight) (int) = nullptr;    // null: 1 / (h + 1)
        float (*attenuation) (int) = nullptr;       // null: 0.5
    };

    IterativeHSS();

    /** 0, or 3 for an invalid configuration (the object is then unchanged). */
    int init (const Config& config);

    /** Always 0. The spectrum must hold numBins values. */
    int process (const Vector<float>& spectrum) override;

    /** Copies the output (the energy credited to picked fundamentals) into out; out is
        reallocated to numBins zeroed values when its size differs or it has no storage.
    */
    int getOutput (Vector<float>& out) override;
    int getResidual (Vector<float>& out);

    int getLowBin() const noexcept                  { return lowBin; }
    int getHighBin() const noexcept                 { return highBin; }
    int getHighestHarmonicBin() const noexcept      { return highestHarmonicBin; }
    int getHarmonicOffset (int h) const             { return offsets[h]; }
    int getHarmonicCount (int bin) const            { return counts[bin]; }

    /** The passes made by the last process call. */
    int getNumPasses() const noexcept               { return lastNumPasses; }

private:
    int copyInto (Vector<float>& out, const Vector<float>& source) const;

    // The steps of init, in order.
    void findBinRange();                // lowBin, highBin, highestHarmonicBin
    void makeHarmonicTables();          // weights, offsets, attenuations, residualOnlyShrinks
    void countHarmonics();              // counts
    void makePassTables();              // the padded buffers and the count ranges of the passes
    void findCellsChangedByPicks();     // the later passes' cell bookkeeping

    int getPaddedBins() const noexcept;

    Config config { 1.0f, 1, 1 };
    int lowBin = 0;
    int highBin = 0;
    int highestHarmonicBin = 0;
    Vector<float> residual;
    Vector<float> salience;
    Vector<float> output;
    Vector<float> weights;
    EngineIntArray offsets;
    Vector<float> attenuations;
    EngineIntArray counts;

    // The passes work on whole steps of bins. The working residual is padded so that every
    // harmonic of every step can be loaded; lanes beyond a bin's own count are left out through
    // countLimits (each bin's count as a float, 0 beyond numBins).
    Vector<float> paddedResidual;
    Vector<float> countLimits;
    EngineIntArray blockMinCounts;      // the smallest count of the bins in each block of 32
    EngineIntArray blockMaxCounts;      // the largest
    EngineIntArray cellMinCounts;       // the same per cell of 8 bins
    EngineIntArray cellMaxCounts;

    // Bookkeeping of the later passes: one flag per cell, set when a cell's salience may have
    // changed; for each bin, the cells that picking it changes.
    EngineIntArray cellsChangedByPick;
    EngineIntArray dirtyCells;
    Vector<float> cellPeaks;
    int numCellWords = 0;
    bool residualOnlyShrinks = false;
    int lastNumPasses = 0;
};
