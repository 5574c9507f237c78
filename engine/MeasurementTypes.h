#pragma once

#include <atomic>

/** Index of the five measured bands in every per-band array. */
enum BandIndex : int
{
    total = 0,     // the unfiltered left and right samples
    lows = 1,      // below 150 Hz
    mids = 2,      // 150 Hz to 1 kHz
    presence = 3,  // 1 kHz to the upper crossover
    highs = 4      // above the upper crossover
};

constexpr int numBands = 5;

/** One set of stereo measurements of a band, as a plain value. */
struct BandReading
{
    float correlation = 0.0f;   // -1 to +1; 0 when either side is too quiet to judge
    float monoLossDb = 0.0f;    // mono sum relative to the mean channel level, -60 to 0
    float widthPercent = 0.0f;  // side share of mid plus side power times 200, 0 to 200
    float balanceDb = 0.0f;     // right relative to left, -60 to +60
    float levelDb = 0.0f;       // mean channel power in dB; -200 means silence

    /** The reading shown for a band too quiet to measure. */
    static constexpr BandReading silence() noexcept { return { 0.0f, 0.0f, 0.0f, 0.0f, -200.0f }; }
};

/** A BandReading shared between the audio thread and the display.

    Every field is a separate atomic float; a whole reading is stored or loaded
    one field at a time, so a reader may see fields of two consecutive
    publications. That is accepted by every reader.
*/
struct PublishedBandReading
{
    std::atomic<float> correlation { 0.0f };
    std::atomic<float> monoLossDb { 0.0f };
    std::atomic<float> widthPercent { 0.0f };
    std::atomic<float> balanceDb { 0.0f };
    std::atomic<float> levelDb { 0.0f };

    void store (const BandReading& r) noexcept
    {
        correlation.store (r.correlation, std::memory_order_relaxed);
        monoLossDb.store (r.monoLossDb, std::memory_order_relaxed);
        widthPercent.store (r.widthPercent, std::memory_order_relaxed);
        balanceDb.store (r.balanceDb, std::memory_order_relaxed);
        levelDb.store (r.levelDb, std::memory_order_relaxed);
    }

    BandReading load() const noexcept
    {
        BandReading r;
        r.correlation = correlation.load (std::memory_order_relaxed);
        r.monoLossDb = monoLossDb.load (std::memory_order_relaxed);
        r.widthPercent = widthPercent.load (std::memory_order_relaxed);
        r.balanceDb = balanceDb.load (std::memory_order_relaxed);
        r.levelDb = levelDb.load (std::memory_order_relaxed);
        return r;
    }
};

/** One vectorscope point: mid = (l + r) / 2, side = (l - r) / 2. */
struct ScopePoint
{
    float mid;
    float side;
};
