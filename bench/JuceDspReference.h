/*
 * A two-channel analyser that runs per sample with no lanes: prepare sets up the crossovers and
 * the moment coefficients, and process feeds each sample pair through them. Each channel's sample
 * is split into five band values by three crossovers, and both channels' values for each band
 * update a fast and a slow StereoMoments. The full-band mid and side go into a single-producer
 * ring while it has room. publish copies the moments' readings into atomics. consumeAll plays the
 * reader by catching readIndex up to writeIndex. prepare must run before process.
 */
#pragma once

#include "StereoAnalyser.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <cmath>

/** What a framework user would write for the same measurement: three
    juce::dsp::LinkwitzRileyFilter<double> crossovers per channel (the
    framework's own two-channel state), the engine's own StereoMoments, and
    the same scope ring step. Its band split is a different (TPT) design, so
    its readings differ slightly from the engine's; it is a speed baseline. */
class JuceDspAnalyser
{
public:
    static constexpr uint32_t capacity = StereoAnalyser::scopeCapacity;

    void prepare (double sampleRate, int blockSize)
    {
        const juce::dsp::ProcessSpec spec { sampleRate, static_cast<juce::uint32> (blockSize), 2 };
        /* The upper crossover stays below 0.45 of the rate: at 48 kHz the bound is 21.6 kHz, so 6
           kHz is used, while at 8 kHz it becomes 3.6 kHz. */
        const double upper = std::min (sampleRate * 0.45, 6000.0);

        for (auto* f : { &split1k, &split150, &splitHigh })
            f->prepare (spec);

        split1k.setCutoffFrequency (1000.0);
        split150.setCutoffFrequency (150.0);
        splitHigh.setCutoffFrequency (upper);

        /* One-pole coefficients for time constants of 0.3 s and 3 s. At 48 kHz, kFast is about
           1/14400, or 6.94e-5. */
        const double kFast = 1.0 - std::exp (-1.0 / (sampleRate * 0.3));
        const double kSlow = 1.0 - std::exp (-1.0 / (sampleRate * 3.0));

        for (size_t band = 0; band < fast.size(); ++band)
        {
            fast[band] = StereoMoments {};
            fast[band].coefficient = kFast;
            slow[band] = StereoMoments {};
            slow[band].coefficient = kSlow;
        }

        /* Publishing here makes the readings reflect the freshly reset moments before any block
           runs. */
        publish();
    }

    void process (const float* left, const float* right, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const float in[2] = { left[i], right[i] };
            /* Band slots per channel: 0 is the full signal, 1 is below 150 Hz, 2 is 150 Hz to 1
               kHz (both split from the low side of the 1 kHz crossover), 3 is 1 kHz to upper, and
               4 is above upper. */
            double bands[2][numBands];

            for (int ch = 0; ch < 2; ++ch)
            {
                /* A NaN or infinite sample enters as 0, so it cannot poison the filters' state or
                   the moments. */
                const double x = std::isfinite (in[ch]) ? static_cast<double> (in[ch]) : 0.0;
                double low, high;
                bands[ch][0] = x;
                split1k.processSample (ch, x, low, high);
                split150.processSample (ch, low, bands[ch][1], bands[ch][2]);
                splitHigh.processSample (ch, high, bands[ch][3], bands[ch][4]);
            }

            for (size_t band = 0; band < static_cast<size_t> (numBands); ++band)
            {
                fast[band].update (bands[0][band], bands[1][band]);
                slow[band].update (bands[0][band], bands[1][band]);
            }

            const uint32_t w = writeIndex.load (std::memory_order_relaxed);
            const uint32_t rd = readIndex.load (std::memory_order_acquire);

            /* The unsigned difference stays correct when the indices wrap. When the ring is full
               the point is dropped, and the mask below needs the capacity to be a power of two. */
            if (static_cast<uint32_t> (w - rd) < capacity)
            {
                /* Mid is (L+R)/2 and side is (L−R)/2. For example, L=1 and R=0.5 give 0.75 and
                   0.25. */
                points[w & (capacity - 1)] = { static_cast<float> ((bands[0][0] + bands[1][0]) * 0.5),
                                               static_cast<float> ((bands[0][0] - bands[1][0]) * 0.5) };
                /* The release store makes the point's contents visible to a reader that acquires
                   the new index. */
                writeIndex.store (w + 1, std::memory_order_release);
            }
        }
    }

    void publish() noexcept
    {
        for (size_t band = 0; band < static_cast<size_t> (numBands); ++band)
        {
            fastReadings[band].store (fast[band].getReading());
            slowReadings[band].store (slow[band].getReading());
        }
    }

    /** Plays the display's part: marks every point as taken. */
    void consumeAll() noexcept   { readIndex.store (writeIndex.load (std::memory_order_acquire), std::memory_order_release); }

private:
    std::array<ScopePoint, capacity> points {};
    std::atomic<uint32_t> writeIndex { 0 }, readIndex { 0 };

    juce::dsp::LinkwitzRileyFilter<double> split1k, split150, splitHigh;
    std::array<StereoMoments, numBands> fast {}, slow {};
    std::array<PublishedBandReading, numBands> fastReadings {}, slowReadings {};
};
