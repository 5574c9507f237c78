#include "StereoAnalyser.h"

#include <algorithm>
#include <cmath>

double StereoAnalyser::effectiveSampleRate (double hostRate) noexcept
{
    // NaN fails the first test. An infinite rate would make every smoothing
    // coefficient 0 and every filter degenerate, so it is replaced as well.
    if (hostRate > 0.0 && std::isfinite (hostRate))
        return hostRate;

    return 48000.0;
}

double StereoAnalyser::upperCrossover (double fs) noexcept
{
    return std::min (fs * 0.45, 6000.0);
}

double StereoAnalyser::limitedCutoff (double cutoffHz, double fs) noexcept
{
    return std::min (cutoffHz, fs * 0.45);
}

void StereoAnalyser::prepare (double sampleRate) noexcept
{
    const double fs = effectiveSampleRate (sampleRate);
    const double cutoff1k = limitedCutoff (1000.0, fs);
    const double cutoff150 = limitedCutoff (150.0, fs);
    const double cutoffHigh = limitedCutoff (upperCrossover (fs), fs);

    for (size_t channel = 0; channel < 2; ++channel)
    {
        split1k[channel].prepare (fs, cutoff1k);
        split150[channel].prepare (fs, cutoff150);
        splitHigh[channel].prepare (fs, cutoffHigh);
    }

    const double kFast = 1.0 - std::exp (-1.0 / (fs * 0.3));
    const double kSlow = 1.0 - std::exp (-1.0 / (fs * 3.0));

    for (size_t band = 0; band < static_cast<size_t> (numBands); ++band)
    {
        fastMoments[band] = StereoMoments {};
        fastMoments[band].coefficient = kFast;
        slowMoments[band] = StereoMoments {};
        slowMoments[band].coefficient = kSlow;
    }

    publishReadings();
}

void StereoAnalyser::processBlock (const float* left, const float* right, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const float l = left[i];
        const float r = right[i];

        processSamplePair (std::isfinite (l) ? static_cast<double> (l) : 0.0,
                           std::isfinite (r) ? static_cast<double> (r) : 0.0);
    }
}

void StereoAnalyser::publishReadings() noexcept
{
    for (size_t band = 0; band < static_cast<size_t> (numBands); ++band)
    {
        fastReadings[band].store (fastMoments[band].getReading());
        slowReadings[band].store (slowMoments[band].getReading());
    }
}

void StereoAnalyser::drainScopePoints (std::vector<ScopePoint>& out) noexcept
{
    out.clear();

    const uint32_t first = scopeReadIndex.load (std::memory_order_acquire);
    const uint32_t end = scopeWriteIndex.load (std::memory_order_acquire);

    for (uint32_t index = first; index != end; ++index)
        out.push_back (scopePoints[index & (scopeCapacity - 1)]);

    scopeReadIndex.store (end, std::memory_order_release);
}
