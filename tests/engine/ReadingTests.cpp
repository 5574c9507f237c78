/*
 * Checks the BandReading values the analyser publishes. Per band, fast and slow StereoMoments are
 * updated by processBlock or processSamplePair, turned into readings by getReading, and stored by
 * publishReadings into fastReadings and slowReadings, which the tests read with load(). The tests
 * cover the silence value, state before and after prepare, exact readings for fixed channel
 * relations, sine level, the power floor, settling times, non-finite samples and very low sample
 * rates.
 */
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using testsignals::makeAnalyser;
using testsignals::Noise;

namespace
{
    // Field-by-field exact comparison; the label tells fast from slow in failure messages.
    void expectReading (const BandReading& r, const BandReading& expected, const char* what)
    {
        SCOPED_TRACE (what);
        EXPECT_EQ (r.correlation, expected.correlation);
        EXPECT_EQ (r.monoLossDb, expected.monoLossDb);
        EXPECT_EQ (r.widthPercent, expected.widthPercent);
        EXPECT_EQ (r.balanceDb, expected.balanceDb);
        EXPECT_EQ (r.levelDb, expected.levelDb);
    }

    void expectAllReadings (const StereoAnalyser& analyser, const BandReading& expected)
    {
        for (int band = 0; band < numBands; ++band)
        {
            SCOPED_TRACE (testing::Message() << "band " << band);
            expectReading (analyser.fastReadings[band].load(), expected, "fast");
            expectReading (analyser.slowReadings[band].load(), expected, "slow");
        }
    }

    // The ranges every published reading must keep: correlation in [-1, 1], mono loss in [-60, 0]
    // dB, width in [0, 200] %, balance within ±60 dB, and a finite level.
    void expectFiniteAndInRange (const BandReading& r)
    {
        EXPECT_TRUE (std::isfinite (r.levelDb));
        EXPECT_GE (r.correlation, -1.0f);
        EXPECT_LE (r.correlation, 1.0f);
        EXPECT_GE (r.monoLossDb, -60.0f);
        EXPECT_LE (r.monoLossDb, 0.0f);
        EXPECT_GE (r.widthPercent, 0.0f);
        EXPECT_LE (r.widthPercent, 200.0f);
        EXPECT_GE (r.balanceDb, -60.0f);
        EXPECT_LE (r.balanceDb, 60.0f);
    }

    // Fields run in BandReading's order: correlation, mono loss, width, balance, level. This
    // value-initialised reading is what an unprepared analyser holds, with level 0 rather than
    // -200.
    const BandReading zeroReading { 0.0f, 0.0f, 0.0f, 0.0f, 0.0f };
}

//==============================================================================
TEST (Readings, SilenceReadingIsZerosWithLevelMinus200)
{
    // constexpr shows that silence() can be evaluated at compile time.
    constexpr BandReading s = BandReading::silence();
    static_assert (s.levelDb == -200.0f, "silence level");
    expectReading (s, { 0.0f, 0.0f, 0.0f, 0.0f, -200.0f }, "silence");
}

TEST (Readings, AreZeroBeforePreparationAndSilenceAfterIt)
{
    auto analyser = makeAnalyser();
    expectAllReadings (*analyser, zeroReading);

    for (int band = 0; band < numBands; ++band)
    {
        const StereoMoments zero {};
        EXPECT_EQ (0, std::memcmp (&analyser->fastMoments[band], &zero, sizeof zero));
        EXPECT_EQ (0, std::memcmp (&analyser->slowMoments[band], &zero, sizeof zero));
    }

    analyser->prepare (48000.0);
    expectAllReadings (*analyser, BandReading::silence());

    for (int band = 0; band < numBands; ++band)
    {
        // At 48000 Hz the fast time constant is fs·0.3 = 14400 samples and the slow one is fs·3 =
        // 144000 samples; the results must match these exact expressions.
        EXPECT_EQ (analyser->fastMoments[band].coefficient, 1.0 - std::exp (-1.0 / 14400.0));
        EXPECT_EQ (analyser->slowMoments[band].coefficient, 1.0 - std::exp (-1.0 / 144000.0));
    }
}

TEST (Readings, BlockBeforeAnyPreparationPublishesSilence)
{
    auto analyser = makeAnalyser();
    Noise noise;
    const auto left = noise.block (512), right = noise.block (512);

    // Without prepare, the moments stay at zero (leftPower is checked), so publishing gives
    // silence, yet the scope ring still records all 512 points.
    analyser->processBlock (left.data(), right.data(), 512);
    analyser->publishReadings();

    expectAllReadings (*analyser, BandReading::silence());
    for (int band = 0; band < numBands; ++band)
        EXPECT_EQ (analyser->fastMoments[band].leftPower, 0.0);
    EXPECT_EQ (analyser->scopeWriteIndex.load(), 512u);
}

//==============================================================================
TEST (Readings, ChannelRelationsGiveTheirReadingsInEveryBand)
{
    // The right channel is the left one times a gain. Gains of 0, +-1 and 2 pass
    // through the filters exactly, so the relation holds in every band.
    struct Case { const char* name; float gainLeft, gainRight; float correlation, monoLossDb, widthPercent, balanceDb; };
    // Example, right twice left: mean power 2.5, mid 2.25 and side 0.25 give a mono loss of
    // 10·log10 (0.9) = -0.4576 dB, a width of 200·0.25/2.5 = 20 % and a balance of 10·log10 (4) =
    // 6.02 dB. For left only, the right power hits the floor, so the balance clamps to -60 and the
    // correlation is 0.
    const Case cases[] = {
        { "identical", 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f },
        { "opposite", 1.0f, -1.0f, -1.0f, -60.0f, 200.0f, 0.0f },
        { "left only", 1.0f, 0.0f, 0.0f, -3.0103f, 100.0f, -60.0f },
        { "right only", 0.0f, 1.0f, 0.0f, -3.0103f, 100.0f, 60.0f },
        { "right twice left", 1.0f, 2.0f, 1.0f, -0.457575f, 20.0f, 6.0206f },
    };

    Noise noise;
    // 24000 samples is half a second at 48000 Hz, and every case reuses the same noise.
    const auto source = noise.block (24000);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::vector<float> left (source.size()), right (source.size());
        for (size_t i = 0; i < source.size(); ++i)
        {
            left[i] = source[i] * c.gainLeft;
            right[i] = source[i] * c.gainRight;
        }

        auto analyser = makeAnalyser();
        analyser->prepare (48000.0);
        analyser->processBlock (left.data(), right.data(), static_cast<int> (left.size()));
        analyser->publishReadings();

        for (int band = 0; band < numBands; ++band)
        {
            for (const auto* set : { &analyser->fastReadings, &analyser->slowReadings })
            {
                SCOPED_TRACE (testing::Message() << "band " << band << (set == &analyser->fastReadings ? " fast" : " slow"));
                const auto r = (*set)[band].load();
                EXPECT_NEAR (r.correlation, c.correlation, 1e-5);
                EXPECT_NEAR (r.monoLossDb, c.monoLossDb, 1e-4);
                EXPECT_NEAR (r.widthPercent, c.widthPercent, 1e-3);
                EXPECT_NEAR (r.balanceDb, c.balanceDb, 1e-4);
                // A level above -60 dB shows that noise reached each band, so the relation was
                // measured rather than read from silence.
                EXPECT_GT (r.levelDb, -60.0f);
            }
        }
    }
}

TEST (Readings, FullScaleSineSettlesNearMinus3dB)
{
    auto analyser = makeAnalyser();
    analyser->prepare (8000.0);
    // 16 samples hold one whole cycle, so repeating the block gives a continuous sine.
    const auto period = testsignals::sine (16, 500.0, 8000.0);  // exactly two cycles per 32 samples

    // 18000 blocks of 16 samples is 36 s at 8000 Hz, which is twelve slow time constants; a unit
    // sine's mean square of 0.5 reads -3.0103 dB.
    for (int i = 0; i < 8000 * 36 / 16; ++i)
        analyser->processBlock (period.data(), period.data(), 16);
    analyser->publishReadings();

    EXPECT_NEAR (analyser->fastReadings[total].load().levelDb, -3.0103f, 0.005f);
    EXPECT_NEAR (analyser->slowReadings[total].load().levelDb, -3.0103f, 0.005f);
    EXPECT_EQ (analyser->fastReadings[total].load().correlation, 1.0f);
}

TEST (Readings, MeanPowerAtTheFloorIsSilenceAndJustAboveItIsNearMinus240)
{
    // Only the powers are set, so the other moments keep their defaults.
    StereoMoments m;
    m.leftPower = m.rightPower = 1e-24;
    expectReading (m.getReading(), BandReading::silence(), "at the floor");

    m.leftPower = 2e-24;
    m.rightPower = 0.0;
    // A mean power of (2e-24 + 0)/2 equals the floor exactly, and the floor test is inclusive, so
    // this still reads as silence.
    expectReading (m.getReading(), BandReading::silence(), "one side at twice the floor");

    m.leftPower = m.rightPower = 1.001e-24;
    const auto r = m.getReading();
    // 1.001e-24 reads 10·log10 (1.001e-24) ≈ -239.9957 dB.
    EXPECT_GT (r.levelDb, -240.0f);
    EXPECT_LT (r.levelDb, -239.99f);
    EXPECT_EQ (r.correlation, 0.0f);  // power product far below 1e-24
    expectFiniteAndInRange (r);
}

TEST (Readings, LevelsSettleWithinATenthOfADecibelAfter3Point78TimeConstants)
{
    // A constant step gives powers that follow 1 - (1 - k)^n exactly, so the
    // first sample within 0.1 dB of the final level is known in closed form.
    constexpr double fs = 48000.0;
    auto analyser = makeAnalyser();
    analyser->prepare (fs);

    // The powers are 1 and 0.25, so the final level is 10·log10 (0.625) ≈ -2.04 dB.
    const double l = 1.0, r = 0.5;
    const float finalDb = static_cast<float> (10.0 * std::log10 ((l * l + r * r) * 0.5));
    // The fraction of power still missing when the level is 0.1 dB short, about 0.02276. ln
    // (0.02276) ≈ -3.78 gives the 3.78 time constants: 1.135 s fast and 11.35 s slow.
    const double remaining = 1.0 - std::pow (10.0, -0.01);

    long firstFast = -1, firstSlow = -1;
    // 700000 samples (about 14.6 s) bounds the loop above the expected slow answer of about 544800
    // samples; the loop ends once the slow level arrives.
    for (long n = 1; firstSlow < 0 && n < 700000; ++n)
    {
        analyser->processSamplePair (l, r);
        // getReading is called on the moments directly, so every sample is inspected without
        // publishing.
        if (firstFast < 0 && analyser->fastMoments[total].getReading().levelDb >= finalDb - 0.1f)
            firstFast = n;
        if (firstSlow < 0 && analyser->slowMoments[total].getReading().levelDb >= finalDb - 0.1f)
            firstSlow = n;
    }

    const double expectedFast = std::ceil (std::log (remaining) / std::log1p (-analyser->fastMoments[total].coefficient));
    const double expectedSlow = std::ceil (std::log (remaining) / std::log1p (-analyser->slowMoments[total].coefficient));

    // Two samples of slack absorb float rounding of the level near the threshold.
    EXPECT_NEAR (static_cast<double> (firstFast), expectedFast, 2.0);
    EXPECT_NEAR (static_cast<double> (firstSlow), expectedSlow, 2.0);
    EXPECT_NEAR (firstFast / fs, 1.135, 0.001);
    EXPECT_NEAR (firstSlow / fs, 11.35, 0.005);
}

//==============================================================================
TEST (Readings, NonFiniteSamplesAreMeasuredAsZero)
{
    Noise noise;
    auto left = noise.block (4096);
    const auto right = noise.block (4096);
    auto cleanLeft = left;

    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity() };
    // Every 97th left sample cycles through NaN, +inf and -inf, and the clean copy holds zero at
    // the same positions.
    for (size_t i = 0; i < left.size(); i += 97)
    {
        left[i] = bad[(i / 97) % 3];
        cleanLeft[i] = 0.0f;
    }

    auto dirty = makeAnalyser(), clean = makeAnalyser();
    dirty->prepare (48000.0);
    clean->prepare (48000.0);
    dirty->processBlock (left.data(), right.data(), 4096);
    clean->processBlock (cleanLeft.data(), right.data(), 4096);
    dirty->publishReadings();

    for (int band = 0; band < numBands; ++band)
    {
        // Bytewise equality shows that a non-finite sample is replaced by zero before any filter
        // or moment sees it.
        EXPECT_EQ (0, std::memcmp (&dirty->fastMoments[band], &clean->fastMoments[band], sizeof (StereoMoments)));
        EXPECT_EQ (0, std::memcmp (&dirty->slowMoments[band], &clean->slowMoments[band], sizeof (StereoMoments)));
        expectFiniteAndInRange (dirty->fastReadings[band].load());
    }
    // The scope points get the same replacement, so mid and side match the clean run exactly.
    EXPECT_EQ (0, std::memcmp (dirty->scopePoints.data(), clean->scopePoints.data(), sizeof (ScopePoint) * 4096));
}

TEST (Readings, VeryLowSampleRatesKeepEveryReadingFiniteAndInRange)
{
    // 1 kHz and 150 Hz crossovers reach half the sample rate at 2000 Hz and
    // 300 Hz; the cutoff limit of 0.45 fs keeps their sections stable.
    for (double fs : { 1.0, 2.0, 300.0, 2000.0, 8000.0 })
    {
        SCOPED_TRACE (testing::Message() << "fs " << fs);
        auto analyser = makeAnalyser();
        // At 1 and 2 Hz every crossover sits at 0.45 fs.
        analyser->prepare (fs);

        Noise noise;
        const auto left = noise.block (20000), mixed = noise.block (20000);
        std::vector<float> right (left.size());
        for (size_t i = 0; i < left.size(); ++i)
            right[i] = 0.6f * left[i] + 0.4f * mixed[i];

        // Forty blocks of 500 samples, with readings published and checked after each block.
        for (int i = 0; i < 20000; i += 500)
        {
            analyser->processBlock (left.data() + i, right.data() + i, 500);
            analyser->publishReadings();

            for (int band = 0; band < numBands; ++band)
            {
                SCOPED_TRACE (testing::Message() << "band " << band << " after " << i + 500);
                const auto fast = analyser->fastReadings[band].load();
                const auto slow = analyser->slowReadings[band].load();
                expectFiniteAndInRange (fast);
                expectFiniteAndInRange (slow);
                // Stops at the first band that fails so one bad rate does not flood the output.
                ASSERT_FALSE (HasFailure());
            }
        }

        // Noise reaches every band, so none of them reads as silence.
        for (int band = 0; band < numBands; ++band)
            EXPECT_GT (analyser->fastReadings[band].load().levelDb, -60.0f) << "band " << band;
    }
}
