#include "analysis/engine/LogFreqSpectrum.h"

#include "analysis/dsp/SharedTables.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr float twoPi = 6.2831855f;
    constexpr float lnTwoForLog2 = 0.6931472f;

    float log2Of (float v)
    {
        return std::log (v) / lnTwoForLog2;
    }

    constexpr float smallestNormal = 1.17549435e-38f;
}

//==============================================================================
LogFreqSpectrum::LogFreqSpectrum()
{
    tvlfSetCpuLevel (-1);
}

LogFreqSpectrum::~LogFreqSpectrum() = default;

LogFreqSpectrum::Design::~Design()
{
    if (fft != nullptr)
        fftDestroy (fft);
}

bool LogFreqSpectrum::init (const Config& config)
{
    design = nullptr;

    // The band weights' sums, like the FFT, depend on the processor level.
    struct Key
    {
        Config config;
        int level;

        bool operator== (const Key& other) const noexcept
        {
            return config.sampleRate == other.config.sampleRate && config.minFrequency == other.config.minFrequency
                && config.numOctaves == other.config.numOctaves && config.binsPerSemitone == other.config.binsPerSemitone
                && config.fftSize == other.config.fftSize && config.fineGridFactor == other.config.fineGridFactor
                && level == other.level;
        }
    };

    static TvlfSharedTables<Key, Design> designs;
    auto shared = designs.get (Key { config, tvlfGetCpuLevel() }, [&config] { return makeDesign (config); });

    if (shared->fft == nullptr)
        return false;

    design = std::move (shared);
    fftSize = config.fftSize;
    fftBuffer = Vector<float> (fftSize);
    return true;
}

namespace
{
    /*  The band design of one configuration, step by step: the FFT bins' interpolation kernel on
        the fine grid, what depends on a grid point alone, then each band's raised cosine on the
        fine grid integrated against the kernel of every bin it touches.
    */
    class BandDesigner
    {
    public:
        explicit BandDesigner (const LogFreqSpectrum::Config& configToUse)
            : config (configToUse),
              B ((float) (12 * config.binsPerSemitone)),
              F (config.fineGridFactor),
              L ((float) F * (float) config.fftSize),
              fs (config.sampleRate),
              stepDown (std::pow (2.0f, -1.0f / B)),
              stepUp (std::pow (2.0f, 1.0f / B)),
              numBands ((int) (config.numOctaves * 12.0f * (float) config.binsPerSemitone + 0.5f))
        {
        }

        int getNumBands() const noexcept    { return numBands; }

        /** Interpolation kernel spreading one FFT bin over the fine grid from one bin below to one above. */
        void makeBinKernel()
        {
            const int kernelSize = 2 * F - 1;
            kernel.resize ((size_t) kernelSize);

            for (int i = 0; i < kernelSize; ++i)
                kernel[(size_t) i] = 0.5f * std::cos (((float) (i + 1) - (float) (2 * F) * 0.5f) * twoPi / (float) (2 * F)) + 0.5f;
        }

        /** Neighbouring bands overlap on the fine grid, so what depends on the grid point alone (its
            log2 frequency and its band-width divisor) is worked out once per point. */
        void makePointTables()
        {
            const float lnTwo = std::log (2.0f);
            firstPoint = numBands > 0 ? lowest (centre (0)) : 0;
            const int numPoints = numBands > 0 ? std::max (0, highest (centre (numBands - 1)) - firstPoint + 1) : 0;
            pointLog2.resize ((size_t) numPoints);
            pointWidth.resize ((size_t) numPoints);

            // The point frequencies go through pointWidth on their way, so that the loops around the
            // logarithms run a vector at a time.
            for (int i = 0; i < numPoints; ++i)
                pointWidth[(size_t) i] = (float) (firstPoint + i) * fs / L;

            for (int i = 0; i < numPoints; ++i)
                pointLog2[(size_t) i] = std::log (pointWidth[(size_t) i]);

            for (int i = 0; i < numPoints; ++i)
            {
                pointLog2[(size_t) i] = pointLog2[(size_t) i] / lnTwoForLog2;
                pointWidth[(size_t) i] = pointWidth[(size_t) i] * lnTwo / B;
            }
        }

        /** Band n (after makeBinKernel and makePointTables). */
        std::unique_ptr<LogFreqSpectrum::Band> designBand (int n)
        {
            const float fc = centre (n);
            const int lo = lowest (fc);
            const int hi = highest (fc);
            const float log2Centre = log2Of (fc);

            const int numFine = std::max (0, hi - lo + 1);
            fine.assign ((size_t) numFine, 0.0f);

            // In three loops, so that the two around the cosines run a vector at a time.
            const float* log2s = pointLog2.data() + (lo - firstPoint);
            const float* widths = pointWidth.data() + (lo - firstPoint);

            for (int i = 0; i < numFine; ++i)
                fine[(size_t) i] = (log2s[i] - log2Centre) * B * twoPi * 0.5f;

            for (auto& v : fine)
                v = std::cos (v);

            for (int i = 0; i < numFine; ++i)
                fine[(size_t) i] = (0.5f * fine[(size_t) i] + 0.5f) / widths[i];

            auto band = std::make_unique<LogFreqSpectrum::Band>();
            band->firstBin = (int) std::floor ((float) lo / (float) F);
            band->numBins = (int) std::ceil ((float) hi / (float) F) - band->firstBin + 1;
            band->weights = Vector<float> (band->numBins);

            for (int j = 0; j < band->numBins; ++j)
            {
                const int k = band->firstBin + j;
                const int A = (k - 1) * F + 1;
                const int E = (k + 1) * F;
                const int s = std::max (lo, A);
                const int count = std::min (E, hi + 1) - s;

                if (count > 0)
                    vecDot (kernel.data() + (s - A), fine.data() + (s - lo), band->weights.data + j, count);
            }

            return band;
        }

    private:
        float centre (int n) const      { return std::pow (2.0f, (float) n / B) * config.minFrequency; }
        int lowest (float fc) const     { return (int) std::ceil (L * (stepDown * fc) / fs); }
        int highest (float fc) const    { return (int) std::floor (L * (stepUp * fc) / fs); }

        const LogFreqSpectrum::Config& config;
        const float B;          // bands per octave
        const int F;            // fine-grid points per FFT bin
        const float L;          // fine-grid points per sample rate
        const float fs;
        const float stepDown, stepUp;
        const int numBands;

        std::vector<float> kernel;
        int firstPoint = 0;
        std::vector<float> pointLog2, pointWidth;
        std::vector<float> fine;
    };
}

std::shared_ptr<const LogFreqSpectrum::Design> LogFreqSpectrum::makeDesign (const Config& config)
{
    auto made = std::make_shared<Design>();
    Design& d = *made;

    if (fftCreate (d.fft, config.fftSize, 1, 2) != 0 || d.fft == nullptr)
    {
        d.fft = nullptr;
        return made;
    }

    BandDesigner designer (config);
    designer.makeBinKernel();
    designer.makePointTables();

    d.numBands = designer.getNumBands();
    d.bands.reserve ((size_t) d.numBands);

    for (int n = 0; n < d.numBands; ++n)
    {
        auto band = designer.designBand (n);
        d.usedBins = std::max (d.usedBins, band->firstBin + band->numBins);
        d.bands.push_back (std::move (band));
    }

    return made;
}

void LogFreqSpectrum::process (Vector<float>& out, const Vector<float>& frame)
{
    float* buffer = fftBuffer.data;
    const int numBands = design->numBands;
    const int usedBins = design->usedBins;

    design->fft->forward (buffer, frame.data);

    // Only the bins the bands read are needed; the ones above are left as the transform left them.
    permMagnitude (buffer, buffer, std::min (usedBins, fftSize / 2));
    vecMulConst (buffer, 2.0f / (float) fftSize, std::min (usedBins, fftSize));

    const int count = std::min (numBands, out.size);

    for (int i = 0; i < count; ++i)
    {
        const Band& band = *design->bands[(size_t) i];
        vecDot (buffer + band.firstBin, band.weights.data, out.data + i, band.numBins);
    }
}

//==============================================================================
SpectralWhitening::SpectralWhitening()
{
    tvlfSetCpuLevel (-1);
}

bool SpectralWhitening::init (int numBinsToUse, float numOctaves, int binsPerSemitone)
{
    numBins = numBinsToUse;

    const float b = numOctaves * 12.0f * (float) binsPerSemitone;
    halfLength = (int) (b * 0.5f + 0.5f);
    kernelLength = 2 * halfLength + 1;
    kernel = Vector<float> (kernelLength);
    kernelSum = 0.0f;

    for (int i = 0; i < kernelLength; ++i)
    {
        kernel.data[i] = std::cos ((float) (i - halfLength) * twoPi / b) * 0.46f + 0.54f;
        kernelSum += kernel.data[i];
    }

    mean = Vector<float> (numBins);
    stdDev = Vector<float> (numBins);
    work = Vector<float> (numBins);
    return true;
}

void SpectralWhitening::smooth (Vector<float>& out, const Vector<float>& in) const
{
    const int N = numBins;
    const int c = halfLength;
    const float scale = 1.0f / kernelSum;

    // The edges use the part of the kernel that lies over the bins; every output is scaled by the
    // full kernel's sum.
    for (int j = 0; j < std::min (c, N); ++j)
    {
        const int count = std::min (N - 1, c + j) + 1;
        out.data[j] = eops::sequentialDot (in.data, kernel.data + (kernelLength - count), count) * scale;
    }

    if (N - c > c)
        eops::slidingDot (in.data, kernel.data, kernelLength, out.data + c, N - 2 * c, scale);

    for (int j = std::max (N - c, c); j < N; ++j)
    {
        const int s = std::max (j - c, 0);
        const int count = std::min (N - 1, j + c) - s + 1;
        out.data[j] = eops::sequentialDot (in.data + s, kernel.data, count) * scale;
    }
}

void SpectralWhitening::analyse (const Vector<float>& in)
{
    const int N = numBins;
    const int c = halfLength;

    smooth (mean, in);

    // Squared deviations from the local mean (a subtraction and a product, as separate
    // vector operations would round them).
    for (int i = 0; i < N; ++i)
    {
        const float deviation = in.data[i] - mean.data[i];
        work.data[i] = deviation * deviation;
    }

    smooth (stdDev, work);
    vecThresholdBelow (stdDev.data, smallestNormal, 0.0f, N);
    vecSqrt (stdDev.data, N);
    vecThresholdBelow (stdDev.data, smallestNormal, smallestNormal, N);

    if (N > 2 * c)
    {
        for (int i = 0; i < c; ++i)
        {
            mean.data[i] = mean.data[c];
            stdDev.data[i] = stdDev.data[c];
            mean.data[N - 1 - i] = mean.data[N - c];
            stdDev.data[N - 1 - i] = stdDev.data[N - c];
        }
    }
}

void SpectralWhitening::process (Vector<float>& out, const Vector<float>& in, float floor)
{
    analyse (in);

    const int n = std::min (out.size, numBins);

    for (int i = 0; i < n; ++i)
    {
        const float deviation = in.data[i] - mean.data[i];
        out.data[i] = (floor > deviation ? 0.0f : deviation) / stdDev.data[i];
    }
}
