/*
 * Checks the filter side of the analyser. It confirms how crossover frequencies and the effective
 * sample rate are chosen, and compares Biquad coefficients with an independent long-double design.
 * It also checks that a LinkwitzRileySplit feeds both branches the same input, and that the
 * StereoAnalyser tree of three splits per channel is designed at the right cutoffs, resets
 * correctly on prepare, and routes DC and high tones to the right bands. The helpers rebuild
 * expected sections with Biquad::prepare, so the tree tests compare against the engine's own
 * design at the expected cutoffs.
 */
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using testsignals::makeAnalyser;
using testsignals::Noise;

namespace
{
    // EXPECT_EQ on doubles needs bit-identical coefficients and state, so any different design
    // arithmetic or leftover filter state fails the comparison.
    void expectSameSection (const Biquad& actual, const Biquad& expected)
    {
        EXPECT_EQ (actual.b0, expected.b0);
        EXPECT_EQ (actual.b1, expected.b1);
        EXPECT_EQ (actual.b2, expected.b2);
        EXPECT_EQ (actual.a1, expected.a1);
        EXPECT_EQ (actual.a2, expected.a2);
        EXPECT_EQ (actual.z1, expected.z1);
        EXPECT_EQ (actual.z2, expected.z2);
    }

    // One reference low-pass and one high-pass section stand in for all four sections of the
    // split. Each branch must therefore be two identical sections, each with its state cleared by
    // the design.
    void expectDesignedAt (const LinkwitzRileySplit& split, double fs, double cutoffHz)
    {
        Biquad lowPass, highPass;
        lowPass.prepare (fs, cutoffHz, false);
        highPass.prepare (fs, cutoffHz, true);

        expectSameSection (split.lowA, lowPass);
        expectSameSection (split.lowB, lowPass);
        expectSameSection (split.highA, highPass);
        expectSameSection (split.highB, highPass);
    }

    // memcmp compares whole split objects byte for byte, so it also tells -0.0 from 0.0 in
    // coefficients or state, which EXPECT_EQ would accept as equal.
    void expectSameTree (const StereoAnalyser& actual, const StereoAnalyser& expected)
    {
        for (int ch = 0; ch < 2; ++ch)
        {
            EXPECT_EQ (0, std::memcmp (&actual.split1k[ch], &expected.split1k[ch], sizeof (LinkwitzRileySplit)));
            EXPECT_EQ (0, std::memcmp (&actual.split150[ch], &expected.split150[ch], sizeof (LinkwitzRileySplit)));
            EXPECT_EQ (0, std::memcmp (&actual.splitHigh[ch], &expected.splitHigh[ch], sizeof (LinkwitzRileySplit)));
        }
    }

    // Returns 0/0 (NaN) for an empty vector; callers only pass vectors filled after a warm-up
    // period.
    double meanSquare (const std::vector<double>& v)
    {
        double sum = 0.0;
        for (double x : v)
            sum += x * x;
        return sum / static_cast<double> (v.size());
    }
}

//==============================================================================
TEST (CrossoverFrequencies, UpperCrossoverIsSixKilohertzOrFortyFivePercentOfTheRate)
{
    // The upper crossover is min (6000, 0.45 fs). For example, 8000 gives 3600 and 13000 gives
    // 5850, while 13340 gives 6003 and is capped to 6000.
    struct Case { double fs, expected; };
    const Case cases[] = {
        { 8000.0, 3600.0 },
        { 44100.0, 6000.0 },
        { 48000.0, 6000.0 },
        { 96000.0, 6000.0 },
        { 192000.0, 6000.0 },
        { 13000.0, 5850.0 },
        { 13340.0, 6000.0 },
    };

    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (StereoAnalyser::upperCrossover (c.fs), c.expected) << "fs " << c.fs;
}

TEST (CrossoverFrequencies, UnusableHostRatesAreTakenAs48000)
{
    // Any positive finite rate is kept, even 1e-300. Zero, negative zero, negatives, NaN and both
    // infinities become 48000.
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case { double host, expected; };
    const Case cases[] = {
        { 44100.0, 44100.0 },
        { 96000.0, 96000.0 },
        { 1.0, 1.0 },
        { 1e-300, 1e-300 },
        { 0.0, 48000.0 },
        { -0.0, 48000.0 },
        { -1.0, 48000.0 },
        { std::numeric_limits<double>::quiet_NaN(), 48000.0 },
        { inf, 48000.0 },
        { -inf, 48000.0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (StereoAnalyser::effectiveSampleRate (c.host), c.expected) << "host rate " << c.host;
}

//==============================================================================
TEST (BiquadDesign, MatchesPrewarpedBilinearButterworthComputedInLongDouble)
{
    // Independent design: analog Butterworth prototype 1 / (s^2 + sqrt2 s + 1),
    // bilinear transform with the cutoff prewarped, K = tan (pi fc / fs).
    struct Case { double fs, cutoff; bool highPass; };
    // Covers every cutoff the analyser uses, with both branch types. The 8000 Hz case puts the
    // 3600 Hz cutoff close to Nyquist, where prewarping changes the coefficients most.
    const Case cases[] = {
        { 48000.0, 1000.0, false }, { 48000.0, 1000.0, true },
        { 44100.0, 150.0, false },  { 44100.0, 150.0, true },
        { 96000.0, 6000.0, false }, { 96000.0, 6000.0, true },
        { 8000.0, 3600.0, false },  { 8000.0, 3600.0, true },
    };

    const long double pi = 3.141592653589793238462643383279502884L;
    const long double sqrt2 = 1.414213562373095048801688724209698079L;

    for (const auto& c : cases)
    {
        // For fs 48000 and fc 1000, k = tan (0.06545) ≈ 0.06554.
        const long double k = std::tan (pi * c.cutoff / c.fs);
        const long double norm = 1.0L / (1.0L + sqrt2 * k + k * k);
        // The low-pass numerator is k²·norm·(1, 2, 1) and the high-pass numerator is norm·(1, -2,
        // 1). In both, b2 equals b0, which is why section.b2 is checked against b0.
        const long double b0 = c.highPass ? norm : k * k * norm;
        const long double b1 = c.highPass ? -2.0L * b0 : 2.0L * b0;
        const long double a1 = 2.0L * (k * k - 1.0L) * norm;
        const long double a2 = (1.0L - sqrt2 * k + k * k) * norm;

        Biquad section;
        section.z1 = section.z2 = 0.25;  // design must also clear the state
        section.prepare (c.fs, c.cutoff, c.highPass);

        SCOPED_TRACE (testing::Message() << "fs " << c.fs << " cutoff " << c.cutoff << (c.highPass ? " high" : " low"));
        // An absolute tolerance of 1e-13 allows for the rounding of the engine's own
        // double-precision formulation against the long double reference.
        const double tolerance = 1e-13;
        EXPECT_NEAR (section.b0, static_cast<double> (b0), tolerance);
        EXPECT_NEAR (section.b1, static_cast<double> (b1), tolerance);
        EXPECT_NEAR (section.b2, static_cast<double> (b0), tolerance);
        EXPECT_NEAR (section.a1, static_cast<double> (a1), tolerance);
        EXPECT_NEAR (section.a2, static_cast<double> (a2), tolerance);
        EXPECT_EQ (section.z1, 0.0);
        EXPECT_EQ (section.z2, 0.0);
    }
}

TEST (BiquadDesign, DefaultSectionIsTheIdentity)
{
    // A default section has b0 = 1 and no feedback, so every value comes out unchanged, including
    // zero and 1e-30, and the state stays at zero.
    Biquad section;
    for (double x : { 1.0, -0.5, 3.25, 0.0, 1e-30 })
        EXPECT_EQ (section.process (x), x);
    EXPECT_EQ (section.z1, 0.0);
    EXPECT_EQ (section.z2, 0.0);
}

//==============================================================================
TEST (LinkwitzRiley, BranchesShareTheInputAndSumToAnAllPass)
{
    constexpr double fs = 48000.0, fc = 1000.0;
    LinkwitzRileySplit split;
    split.prepare (fs, fc);

    // Reference chains fed the same input: the high branch must not see the low branch's output.
    Biquad lowA, lowB, highA, highB;
    lowA.prepare (fs, fc, false);
    lowB.prepare (fs, fc, false);
    highA.prepare (fs, fc, true);
    highB.prepare (fs, fc, true);

    // At the crossover frequency both branches are 6 dB down and in phase;
    // an inverted high branch would cancel the sum there.
    std::vector<double> sum;
    // One second of a sine at exactly the crossover. Each sample must match two reference chains
    // that are both fed x, with no tolerance.
    for (int i = 0; i < 48000; ++i)
    {
        const double x = std::sin (6.283185307179586 * fc * i / fs);
        const auto out = split.process (x);
        ASSERT_EQ (out.low, lowB.process (lowA.process (x))) << "sample " << i;
        ASSERT_EQ (out.high, highB.process (highA.process (x))) << "sample " << i;

        // The first 4800 samples (0.1 s) are skipped so the start-up transient does not affect the
        // mean square.
        if (i >= 4800)
            sum.push_back (out.low + out.high);
    }

    // Each branch at -6 dB has amplitude 0.5. In phase they add to amplitude 1, whose mean square
    // is 0.5.
    EXPECT_NEAR (meanSquare (sum), 0.5, 0.005);
}

//==============================================================================
TEST (AnalyserFilters, TreeIsDesignedAtItsCutoffsForEachRate)
{
    // Every cutoff is also kept at or below 0.45 fs, which only matters at
    // rates of 2222.2 Hz and below.
    struct Case { double hostRate, fs, cutoff1k, cutoff150, cutoffHigh; };
    // The 2223 Hz case keeps 1000 Hz because 0.45·2223 = 1000.35. At 2000 Hz the 1k split drops to
    // 900 Hz. At 1 Hz the 150 Hz split is also limited, to 0.45. Rates of 0 and NaN are designed
    // at 48000.
    const Case cases[] = {
        { 48000.0, 48000.0, 1000.0, 150.0, 6000.0 },
        { 44100.0, 44100.0, 1000.0, 150.0, 6000.0 },
        { 8000.0, 8000.0, 1000.0, 150.0, 8000.0 * 0.45 },
        { 2223.0, 2223.0, 1000.0, 150.0, 2223.0 * 0.45 },
        { 2000.0, 2000.0, 2000.0 * 0.45, 150.0, 2000.0 * 0.45 },
        { 1.0, 1.0, 0.45, 0.45, 0.45 },
        { 0.0, 48000.0, 1000.0, 150.0, 6000.0 },
        { std::numeric_limits<double>::quiet_NaN(), 48000.0, 1000.0, 150.0, 6000.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "host rate " << c.hostRate);
        auto analyser = makeAnalyser();
        analyser->prepare (c.hostRate);

        for (int ch = 0; ch < 2; ++ch)
        {
            expectDesignedAt (analyser->split1k[ch], c.fs, c.cutoff1k);
            expectDesignedAt (analyser->split150[ch], c.fs, c.cutoff150);
            expectDesignedAt (analyser->splitHigh[ch], c.fs, c.cutoffHigh);
        }
    }
}

// Without prepare, every band must equal the input exactly on both channels; i % 2 alternates the
// channel.
TEST (AnalyserFilters, UnpreparedTreePassesEverySampleToEveryBand)
{
    auto analyser = makeAnalyser();
    Noise noise;

    for (int i = 0; i < 1000; ++i)
    {
        const double x = noise.next();
        const auto bands = analyser->splitChannel (i % 2, x);
        for (int band = 0; band < numBands; ++band)
            ASSERT_EQ (bands[static_cast<size_t> (band)], x) << "band " << band << " sample " << i;
    }
}

TEST (AnalyserFilters, PreparingAgainRedesignsAndClearsAllButTheRing)
{
    auto reference = makeAnalyser();
    reference->prepare (48000.0);

    auto analyser = makeAnalyser();
    analyser->prepare (48000.0);

    Noise noise;
    // 3000 samples are measured and published first, so there is real state and non-silent
    // readings for prepare to clear.
    const auto left = noise.block (3000), right = noise.block (3000);
    analyser->processBlock (left.data(), right.data(), 3000);
    analyser->publishReadings();
    // ASSERT stops here if nothing was measured, since the reset checks below would then prove
    // nothing.
    ASSERT_NE (analyser->fastReadings[total].load().levelDb, -200.0f);

    analyser->prepare (96000.0);  // a different design in between
    analyser->processBlock (left.data(), right.data(), 1000);
    // Returning to 48000 Hz after processing at 96000 Hz must reproduce a freshly prepared
    // analyser, so no filter state, moment or reading survives the redesign.
    analyser->prepare (48000.0);

    expectSameTree (*analyser, *reference);

    for (int band = 0; band < numBands; ++band)
    {
        EXPECT_EQ (0, std::memcmp (&analyser->fastMoments[band], &reference->fastMoments[band], sizeof (StereoMoments)));
        EXPECT_EQ (0, std::memcmp (&analyser->slowMoments[band], &reference->slowMoments[band], sizeof (StereoMoments)));
        // -200 dB is the level of BandReading::silence(), which prepare publishes.
        EXPECT_EQ (analyser->fastReadings[band].load().levelDb, -200.0f);
        EXPECT_EQ (analyser->slowReadings[band].load().levelDb, -200.0f);
    }

    // The points of the earlier blocks are still waiting for the display.
    EXPECT_EQ (analyser->scopeWriteIndex.load(), 4000u);
    // Nothing was drained, so the read index stays 0, while the write index has counted 3000 +
    // 1000 samples across both prepare calls.
    EXPECT_EQ (analyser->scopeReadIndex.load(), 0u);
}

TEST (AnalyserFilters, DcSettlesInLowsOnly)
{
    auto analyser = makeAnalyser();
    analyser->prepare (48000.0);

    StereoAnalyser::BandSamples bands {};
    // Two seconds of constant 0.5 on channel 0. The low-pass chain passes DC with gain 1 and the
    // high-pass sections block it, so only lows keeps the value. The total band is the input
    // itself, so it is checked exactly.
    for (int i = 0; i < 96000; ++i)
        bands = analyser->splitChannel (0, 0.5);

    EXPECT_EQ (bands[total], 0.5);
    EXPECT_NEAR (bands[lows], 0.5, 1e-9);
    EXPECT_NEAR (bands[mids], 0.0, 1e-9);
    EXPECT_NEAR (bands[presence], 0.0, 1e-9);
    EXPECT_NEAR (bands[highs], 0.0, 1e-9);
}

TEST (AnalyserFilters, SineFarAboveTheUpperCrossoverEndsInHighs)
{
    auto analyser = makeAnalyser();
    analyser->prepare (48000.0);

    std::array<std::vector<double>, numBands> out;
    for (int i = 0; i < 24000; ++i)
    {
        // An 18 kHz tone lies far above the 6 kHz upper crossover at 48000 Hz. Channel 1 is used
        // to exercise the second tree.
        const auto bands = analyser->splitChannel (1, std::sin (6.283185307179586 * 18000.0 * i / 48000.0));
        if (i >= 4800)
            for (int band = 0; band < numBands; ++band)
                out[static_cast<size_t> (band)].push_back (bands[static_cast<size_t> (band)]);
    }

    // The total band carries the input, so each band's power is taken relative to it. Highs must
    // keep the whole tone within 1 %, and every other band must stay below 1e-5 (-50 dB).
    const double input = meanSquare (out[total]);
    EXPECT_NEAR (meanSquare (out[highs]) / input, 1.0, 0.01);
    EXPECT_LT (meanSquare (out[presence]) / input, 1e-5);
    EXPECT_LT (meanSquare (out[mids]) / input, 1e-5);
    EXPECT_LT (meanSquare (out[lows]) / input, 1e-5);
}

TEST (AnalyserFilters, MonoInputKeepsBothTreesIdentical)
{
    auto analyser = makeAnalyser();
    analyser->prepare (44100.0);
    Noise noise;

    for (int i = 0; i < 2000; ++i)
    {
        const double x = noise.next();
        // With identical inputs the two channel trees must stay byte-identical after every sample,
        // which shows both channels run the same arithmetic in the same order.
        analyser->processSamplePair (x, x);

        ASSERT_EQ (0, std::memcmp (&analyser->split1k[0], &analyser->split1k[1], sizeof (LinkwitzRileySplit))) << i;
        ASSERT_EQ (0, std::memcmp (&analyser->split150[0], &analyser->split150[1], sizeof (LinkwitzRileySplit))) << i;
        ASSERT_EQ (0, std::memcmp (&analyser->splitHigh[0], &analyser->splitHigh[1], sizeof (LinkwitzRileySplit))) << i;
    }
}
