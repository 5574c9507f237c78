#pragma once

#include "Biquad.h"
#include "MeasurementTypes.h"
#include "StereoMoments.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

/** The whole analysis state: vectorscope ring, band-split filters, smoothed
    moments and the published readings.

    Threads: the audio thread calls processSamplePair / processBlock and
    publishReadings and is the only producer of scope points; the display's
    timer is the only caller of drainScopePoints. prepare runs while no block
    is processed. The readings and the two ring indices are the only state the
    two threads share.
*/
class StereoAnalyser
{
public:
    static constexpr uint32_t scopeCapacity = 16384;

    /** One channel's sample split into bands, indexed by BandIndex; [total] is the unfiltered sample. */
    using BandSamples = std::array<double, numBands>;

    StereoAnalyser() noexcept = default;

    StereoAnalyser (const StereoAnalyser&) = delete;
    StereoAnalyser& operator= (const StereoAnalyser&) = delete;

    //==============================================================================
    /** The rate everything is designed for: the host's rate when it is a finite
        value above 0, otherwise 48000 Hz. */
    static double effectiveSampleRate (double hostRate) noexcept;

    /** The presence/highs crossover: 6000 Hz, or 0.45 * fs when that is lower. */
    static double upperCrossover (double fs) noexcept;

    /** Every crossover is kept at or below 0.45 * fs so that its sections stay
        stable at very low sample rates; above 2222.2 Hz this changes no cutoff. */
    static double limitedCutoff (double cutoffHz, double fs) noexcept;

    /** Designs all filters for the host's rate, clears their states and the
        moments, sets the smoothing coefficients and publishes silence.
        The scope ring is left as it is. */
    void prepare (double sampleRate) noexcept;

    /** Analyses one block, with the fastest block loop this CPU runs: the
        same results as processSamplePair for each pair in turn. Non-finite
        samples are measured as 0. For a mono input pass the same pointer
        twice. Does not publish readings. */
    void processBlock (const float* left, const float* right, int numSamples) noexcept;

    /** The block loops the analyser carries. They give bit-identical results:
        the lane loops run both channels' filters (and the moment sets) side by
        side in vector registers, with every value computed by the same
        operations in the same order as processSamplePair.

        - scalar: processSamplePair for each pair; runs everywhere.
        - sse2Lanes: SSE2 intrinsics, the x86-64 baseline (x86 only).
        - vectorLanes: the compiler's generic vectors for the target's baseline
          (GCC and Clang only).
        - avx2Lanes: the same generic vectors compiled for AVX2, chosen at run
          time when the CPU has it (GCC and Clang on x86 only).
        - automatic: the fastest one this build and this CPU can run.
    */
    enum class BlockLoop { automatic, scalar, sse2Lanes, vectorLanes, avx2Lanes };

    /** Whether this build on this CPU can run the given block loop. */
    static bool canRun (BlockLoop) noexcept;

    /** The loop that `automatic` stands for here. */
    static BlockLoop fastestBlockLoop() noexcept;

    /** processBlock with a chosen loop, for tests and benchmarks; a loop that
        cannot run here falls back to the scalar one. */
    void processBlock (BlockLoop, const float* left, const float* right, int numSamples) noexcept;

    /** Recomputes all ten readings and stores them: fast 0, slow 0, fast 1, ... slow 4. */
    void publishReadings() noexcept;

    /** Consumer side of the scope ring: replaces the contents of `out` with
        every point produced since the previous drain, oldest first. Never
        reallocates when `out` has a capacity of scopeCapacity points. */
    void drainScopePoints (std::vector<ScopePoint>& out) noexcept;

    //==============================================================================
    /** Splits one sample of channel 0 (left) or 1 (right) into its bands,
        advancing that channel's filters. */
    BandSamples splitChannel (size_t channel, double x) noexcept
    {
        const auto upper = split1k[channel].process (x);
        const auto lower = split150[channel].process (upper.low);
        const auto top = splitHigh[channel].process (upper.high);

        return { x, lower.low, lower.high, top.low, top.high };
    }

    /** The per-sample step: band split of the left then the right channel,
        the ten moment updates, then one point into the scope ring. */
    void processSamplePair (double l, double r) noexcept
    {
        const BandSamples left = splitChannel (0, l);
        const BandSamples right = splitChannel (1, r);

        for (size_t band = 0; band < static_cast<size_t> (numBands); ++band)
        {
            fastMoments[band].update (left[band], right[band]);
            slowMoments[band].update (left[band], right[band]);
        }

        pushScopePoint (l, r);
    }

    /** Producer side of the scope ring: stores the point of (l, r) unless the
        ring is full, in which case the new point is dropped. */
    void pushScopePoint (double l, double r) noexcept
    {
        const uint32_t w = scopeWriteIndex.load (std::memory_order_relaxed);
        const uint32_t rd = scopeReadIndex.load (std::memory_order_acquire);

        if (static_cast<uint32_t> (w - rd) < scopeCapacity)
        {
            auto& point = scopePoints[w & (scopeCapacity - 1)];
            point.mid = static_cast<float> ((l + r) * 0.5);
            point.side = static_cast<float> ((l - r) * 0.5);
            scopeWriteIndex.store (w + 1, std::memory_order_release);
        }
    }

    //==============================================================================
    std::array<ScopePoint, scopeCapacity> scopePoints {};
    std::atomic<uint32_t> scopeWriteIndex { 0 };  // points ever stored; written by the producer only
    std::atomic<uint32_t> scopeReadIndex { 0 };   // points ever taken; written by the consumer only

    // Crossover tree, index 0 left, 1 right.
    std::array<LinkwitzRileySplit, 2> split1k {};    // 1 kHz: low feeds split150, high feeds splitHigh
    std::array<LinkwitzRileySplit, 2> split150 {};   // 150 Hz: lows / mids
    std::array<LinkwitzRileySplit, 2> splitHigh {};  // upper crossover: presence / highs

    std::array<StereoMoments, numBands> fastMoments {};  // 0.3 s time constant
    std::array<StereoMoments, numBands> slowMoments {};  // 3 s time constant

    std::array<PublishedBandReading, numBands> fastReadings {};
    std::array<PublishedBandReading, numBands> slowReadings {};
};
