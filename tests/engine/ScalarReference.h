/*
 * Builds the reference analysis in the same order of use as the engine: prepare designs the
 * crossovers and resets the moments, processBlock runs each sample through the filters, moments
 * and scope ring, publish turns moments into readings, and drain empties the ring. Each channel
 * has three Crossover objects of four Section objects each. split turns one sample into five
 * bands: the input, the two halves of the 1k low branch split at 150 Hz, and the two halves of the
 * 1k high branch split at the upper crossover. Scope points go into a 16384-entry ring that drops
 * new points when full.
 */
#pragma once

#include "MeasurementTypes.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

/** A deliberately plain model of the analysis: one channel after the other,
    one filter section after the other, one moment set after the other, every
    operation written out in the order the analysis defines it.

    It shares no code with the engine (not even the section or moment types),
    so the engine's optimised block loop can be checked against it bit for bit,
    and the benchmarks use it as the straightforward baseline.
*/
namespace reference
{
    struct Section
    {
        // The defaults make an identity section until design is called.
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0, z1 = 0.0, z2 = 0.0;

        // Uses the cos/sin form with alpha = sin (w)/√2, normalised by a0 = 1 + alpha. The
        // numerators are (1 − c)/2·(1, 2, 1) for low-pass and (1 + c)/2·(1, -2, 1) for high-pass,
        // the same second-order Butterworth response the filter tests derive in long double. It
        // also clears the state.
        void design (double sampleRate, double cutoffHz, bool highPass)
        {
            const double w = (cutoffHz * 6.283185307179586) / sampleRate;
            const double c = std::cos (w);
            const double s = std::sin (w);
            const double alpha = s / 1.4142135623730951;
            const double a0 = alpha + 1.0;
            double e;

            if (highPass)
            {
                e = c + 1.0;
                b1 = -e / a0;
            }
            else
            {
                e = 1.0 - c;
                b1 = e / a0;
            }

            b0 = (e * 0.5) / a0;
            b2 = (e * 0.5) / a0;
            a1 = (c * -2.0) / a0;
            a2 = (1.0 - alpha) / a0;
            z1 = 0.0;
            z2 = 0.0;
        }

        double step (double x)
        {
            // Transposed direct form II. Floating-point rounding depends on the operand order, so
            // these expressions must stay as written for the bit-for-bit comparison to hold.
            const double y = x * b0 + z1;
            z1 = (x * b1 - y * a1) + z2;
            z2 = x * b2 - y * a2;
            return y;
        }
    };

    struct Crossover
    {
        Section lowA, lowB, highA, highB;

        void design (double sampleRate, double cutoffHz)
        {
            lowA.design (sampleRate, cutoffHz, false);
            lowB.design (sampleRate, cutoffHz, false);
            highA.design (sampleRate, cutoffHz, true);
            highB.design (sampleRate, cutoffHz, true);
        }

        void step (double x, double& low, double& high)
        {
            // Both branches start from x, and each branch runs through its two sections in order,
            // A then B.
            low = lowA.step (x);
            low = lowB.step (low);
            high = highA.step (x);
            high = highB.step (high);
        }
    };

    struct Moments
    {
        // k is 0 until prepare, so update leaves every moment at its value.
        double k = 0.0, left = 0.0, right = 0.0, cross = 0.0, mid = 0.0, side = 0.0;

        void update (double l, double r)
        {
            const double m = (l + r) * 0.5;
            const double s = (l - r) * 0.5;
            // Each moment moves a fraction k of the way toward the newest product, v += (x − v)·k.
            // Mid and side use the half sum and half difference.
            left = (l * l - left) * k + left;
            right = (r * r - right) * k + right;
            cross = (l * r - cross) * k + cross;
            mid = (m * m - mid) * k + mid;
            side = (s * s - side) * k + side;
        }

        BandReading reading() const
        {
            BandReading out = BandReading::silence();
            const double mean = (right + left) * 0.5;

            // A mean power at or below 1e-24 returns silence: zeros with -200 dB.
            if (mean <= 1e-24)
                return out;

            double correlation = 0.0;

            // Correlation needs a power product above 1e-24, otherwise it stays 0; rounding can
            // push it past ±1, so it is clamped.
            if (right * left > 1e-24)
            {
                const double c = cross / std::sqrt (right * left);
                correlation = c > 1.0 ? 1.0 : (c < -1.0 ? -1.0 : c);
            }

            const double ratio = mid / mean;
            // The mid-to-mean ratio is floored at 1e-6, so opposite channels read -60 dB.
            double monoLoss = 10.0 * std::log10 (ratio > 1e-6 ? ratio : 1e-6);
            if (monoLoss < -60.0)
                monoLoss = -60.0;

            const double midPlusSide = mid + side;
            // Width is 200·side/(mid + side), with the denominator floored: equal channels give 0
            // %, opposite channels 200 %, one silent channel 100 %.
            double width = (side * 200.0) / (midPlusSide > 1e-24 ? midPlusSide : 1e-24);
            width = width > 200.0 ? 200.0 : (width < 0.0 ? 0.0 : width);

            // Both powers are floored at 1e-24 before the right/left ratio, so one silent side
            // reaches the ±60 dB clamp instead of dividing by zero.
            double balance = 10.0 * std::log10 ((right > 1e-24 ? right : 1e-24) / (left > 1e-24 ? left : 1e-24));
            balance = balance > 60.0 ? 60.0 : (balance < -60.0 ? -60.0 : balance);

            out.correlation = static_cast<float> (correlation);
            out.monoLossDb = static_cast<float> (monoLoss);
            out.widthPercent = static_cast<float> (width);
            out.balanceDb = static_cast<float> (balance);
            out.levelDb = static_cast<float> (10.0 * std::log10 (mean));
            return out;
        }
    };

    struct ScalarAnalyser
    {
        // A power of two, so masking with capacity − 1 wraps the 32-bit indexes into the ring.
        static constexpr uint32_t capacity = 16384;

        std::vector<ScopePoint> points = std::vector<ScopePoint> (capacity, ScopePoint { 0.0f, 0.0f });
        uint32_t writeIndex = 0;
        uint32_t readIndex = 0;

        Crossover split1k[2], split150[2], splitHigh[2];
        Moments fast[numBands], slow[numBands];
        BandReading fastReadings[numBands] {}, slowReadings[numBands] {};

        void prepare (double hostRate)
        {
            // The comparison is false for NaN, so NaN, zero and negative rates all fall back to
            // 48000.
            const double fs = hostRate > 0.0 ? hostRate : 48000.0;

            // No crossover above 0.45 of the rate, where its sections stop being stable.
            const double limit = fs * 0.45;
            // For example, at fs 2000 the limit is 900, so the 1k and upper cutoffs become 900 and
            // 150 stays.
            const double cutoff1k  = limit < 1000.0 ? limit : 1000.0;
            const double cutoff150 = limit < 150.0 ? limit : 150.0;
            const double upper     = limit < 6000.0 ? limit : 6000.0;

            for (int ch = 0; ch < 2; ++ch)
            {
                split1k[ch].design (fs, cutoff1k);
                split150[ch].design (fs, cutoff150);
                splitHigh[ch].design (fs, upper);
            }

            // Time constants of 0.3 s and 3 s, counted in samples.
            const double kFast = 1.0 - std::exp (-1.0 / (fs * 0.3));
            const double kSlow = 1.0 - std::exp (-1.0 / (fs * 3.0));

            for (int band = 0; band < numBands; ++band)
            {
                // The moments are reset completely before k is set, so no power from an earlier
                // rate remains.
                fast[band] = Moments {};
                fast[band].k = kFast;
                slow[band] = Moments {};
                slow[band].k = kSlow;
            }

            // Publishing right away makes the readings show silence before any block.
            publish();
        }

        void processBlock (const float* left, const float* right, int numSamples)
        {
            for (int i = 0; i < numSamples; ++i)
            {
                // Non-finite samples count as zero for both the filters and the scope points.
                const double l = std::isfinite (left[i]) ? static_cast<double> (left[i]) : 0.0;
                const double r = std::isfinite (right[i]) ? static_cast<double> (right[i]) : 0.0;

                double bandsL[numBands], bandsR[numBands];
                split (0, l, bandsL);
                split (1, r, bandsR);

                for (int band = 0; band < numBands; ++band)
                {
                    fast[band].update (bandsL[band], bandsR[band]);
                    slow[band].update (bandsL[band], bandsR[band]);
                }

                // The unsigned difference counts unread points even after the indexes wrap. When
                // the ring is full the point is dropped and writeIndex does not move.
                if (static_cast<uint32_t> (writeIndex - readIndex) < capacity)
                {
                    auto& p = points[writeIndex & (capacity - 1)];
                    p.mid = static_cast<float> ((l + r) * 0.5);
                    p.side = static_cast<float> ((l - r) * 0.5);
                    ++writeIndex;
                }
            }
        }

        void publish()
        {
            for (int band = 0; band < numBands; ++band)
            {
                fastReadings[band] = fast[band].reading();
                slowReadings[band] = slow[band].reading();
            }
        }

        /** Takes every point produced since the last call, oldest first. */
        void drain (std::vector<ScopePoint>& out)
        {
            // Copies from readIndex up to writeIndex, leaving the two indexes equal.
            out.clear();
            for (; readIndex != writeIndex; ++readIndex)
                out.push_back (points[readIndex & (capacity - 1)]);
        }

    private:
        void split (int ch, double x, double* bands)
        {
            double low, high;
            split1k[ch].step (x, low, high);
            // Band 0 is the unfiltered sample. Bands 1 and 2 split the 1k low branch at 150 Hz,
            // and bands 3 and 4 split the 1k high branch at the upper crossover.
            bands[0] = x;
            split150[ch].step (low, bands[1], bands[2]);
            splitHigh[ch].step (high, bands[3], bands[4]);
        }
    };
}
