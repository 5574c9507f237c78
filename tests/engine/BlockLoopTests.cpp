// Every block loop of the analyser against the plain scalar model: readings,
// scope points and the whole filter and moment state must agree bit for bit.

#include "ScalarReference.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#if defined(__SSE2__) || defined(_M_X64)
 #include <xmmintrin.h>
 #define VESK_TEST_FP_MODES 1
#else
 #define VESK_TEST_FP_MODES 0
#endif

using testsignals::makeAnalyser;
using testsignals::Noise;

namespace
{
    using Loop = StereoAnalyser::BlockLoop;

    struct NamedLoop
    {
        Loop loop;
        const char* name;
    };

    const NamedLoop allLoops[] = {
        { Loop::scalar, "scalar" },
        { Loop::sse2Lanes, "sse2Lanes" },
        { Loop::vectorLanes, "vectorLanes" },
        { Loop::avx2Lanes, "avx2Lanes" },
        { Loop::automatic, "automatic" },
    };

    uint32_t bitsOf (float x)   { uint32_t b; std::memcpy (&b, &x, sizeof b); return b; }
    uint64_t bitsOf (double x)  { uint64_t b; std::memcpy (&b, &x, sizeof b); return b; }

    ::testing::AssertionResult sameReading (const BandReading& a, const BandReading& b)
    {
        const float fa[] = { a.correlation, a.monoLossDb, a.widthPercent, a.balanceDb, a.levelDb };
        const float fb[] = { b.correlation, b.monoLossDb, b.widthPercent, b.balanceDb, b.levelDb };

        for (int i = 0; i < 5; ++i)
            if (bitsOf (fa[i]) != bitsOf (fb[i]))
                return ::testing::AssertionFailure() << "field " << i << ": " << fa[i] << " vs " << fb[i];

        return ::testing::AssertionSuccess();
    }

    ::testing::AssertionResult sameState (const StereoAnalyser& engine, const reference::ScalarAnalyser& ref)
    {
        const auto sameSection = [] (const Biquad& e, const reference::Section& r)
        {
            return bitsOf (e.z1) == bitsOf (r.z1) && bitsOf (e.z2) == bitsOf (r.z2)
                && bitsOf (e.b0) == bitsOf (r.b0) && bitsOf (e.a2) == bitsOf (r.a2);
        };
        const auto sameSplit = [&] (const LinkwitzRileySplit& e, const reference::Crossover& r)
        {
            return sameSection (e.lowA, r.lowA) && sameSection (e.lowB, r.lowB)
                && sameSection (e.highA, r.highA) && sameSection (e.highB, r.highB);
        };
        const auto sameMoments = [] (const StereoMoments& e, const reference::Moments& r)
        {
            return bitsOf (e.coefficient) == bitsOf (r.k) && bitsOf (e.leftPower) == bitsOf (r.left)
                && bitsOf (e.rightPower) == bitsOf (r.right) && bitsOf (e.crossPower) == bitsOf (r.cross)
                && bitsOf (e.midPower) == bitsOf (r.mid) && bitsOf (e.sidePower) == bitsOf (r.side);
        };

        for (size_t ch = 0; ch < 2; ++ch)
        {
            if (! sameSplit (engine.split1k[ch], ref.split1k[ch]))   return ::testing::AssertionFailure() << "split1k " << ch;
            if (! sameSplit (engine.split150[ch], ref.split150[ch])) return ::testing::AssertionFailure() << "split150 " << ch;
            if (! sameSplit (engine.splitHigh[ch], ref.splitHigh[ch])) return ::testing::AssertionFailure() << "splitHigh " << ch;
        }

        for (int band = 0; band < numBands; ++band)
        {
            if (! sameMoments (engine.fastMoments[static_cast<size_t> (band)], ref.fast[band])) return ::testing::AssertionFailure() << "fast moments " << band;
            if (! sameMoments (engine.slowMoments[static_cast<size_t> (band)], ref.slow[band])) return ::testing::AssertionFailure() << "slow moments " << band;
        }

        return ::testing::AssertionSuccess();
    }

    /** A stereo test signal: partly correlated noise whose level wanders over
        80 dB, with non-finite and denormal samples sprinkled in, then silence
        long enough for the filter states to decay through the denormal range. */
    struct Signal
    {
        std::vector<float> left, right;
    };

    Signal makeSignal (double fs, double seconds, double silenceSeconds)
    {
        const auto n = static_cast<size_t> (fs * seconds);
        const auto silence = static_cast<size_t> (fs * silenceSeconds);
        Noise a (1), b (2);
        Signal s;
        s.left.resize (n + silence, 0.0f);
        s.right.resize (n + silence, 0.0f);

        for (size_t i = 0; i < n; ++i)
        {
            const double envelope = std::pow (10.0, -4.0 * (0.5 + 0.5 * std::sin (static_cast<double> (i) * 3.0 / fs)));
            const double x = a.next(), y = b.next();
            s.left[i] = static_cast<float> (envelope * x);
            s.right[i] = static_cast<float> (envelope * (0.6 * x + 0.5 * y));
        }

        constexpr float nan = std::numeric_limits<float>::quiet_NaN();
        constexpr float inf = std::numeric_limits<float>::infinity();
        const float odd[] = { nan, inf, -inf, 1e-40f, -1e-42f, -nan };

        for (size_t i = 101, k = 0; i < n; i += 1009, ++k)
            (k % 2 == 0 ? s.left : s.right)[i] = odd[k % 6];

        return s;
    }

    /** Feeds the same blocks to the engine (with the given loop) and to the
        scalar model, draining both rings after most blocks, and compares after
        every block. */
    void expectIdentical (Loop loop, double fs, const float* left, const float* right, size_t length)
    {
        auto engine = makeAnalyser();
        auto ref = std::make_unique<reference::ScalarAnalyser>();
        engine->prepare (fs);
        ref->prepare (fs);

        std::vector<ScopePoint> enginePoints, refPoints;
        enginePoints.reserve (StereoAnalyser::scopeCapacity);
        refPoints.reserve (StereoAnalyser::scopeCapacity);

        Noise blockSizes (3);
        size_t done = 0;
        int blockNumber = 0;

        while (done < length)
        {
            // Sizes from 1 to 1100 samples, some blocks of one sample.
            const auto wanted = blockNumber % 7 == 3 ? 1 : 1 + static_cast<size_t> ((blockSizes.next() + 1.0) * 550.0);
            const auto n = std::min (wanted, length - done);
            engine->processBlock (loop, left + done, right + done, static_cast<int> (n));
            ref->processBlock (left + done, right + done, static_cast<int> (n));
            engine->publishReadings();
            ref->publish();
            done += n;

            for (size_t band = 0; band < static_cast<size_t> (numBands); ++band)
            {
                ASSERT_TRUE (sameReading (engine->fastReadings[band].load(), ref->fastReadings[band]))
                    << "fast band " << band << " after " << done << " samples";
                ASSERT_TRUE (sameReading (engine->slowReadings[band].load(), ref->slowReadings[band]))
                    << "slow band " << band << " after " << done << " samples";
            }

            // Blocks 40 to 79 are not drained, so the ring fills and drops points.
            if (blockNumber < 40 || blockNumber >= 80)
            {
                engine->drainScopePoints (enginePoints);
                ref->drain (refPoints);
                ASSERT_EQ (enginePoints.size(), refPoints.size()) << "after " << done << " samples";

                for (size_t i = 0; i < refPoints.size(); ++i)
                    ASSERT_TRUE (bitsOf (enginePoints[i].mid) == bitsOf (refPoints[i].mid)
                                 && bitsOf (enginePoints[i].side) == bitsOf (refPoints[i].side))
                        << "point " << i << " of the drain after " << done << " samples";
            }

            ++blockNumber;
        }

        EXPECT_TRUE (sameState (*engine, *ref));
    }

   #if VESK_TEST_FP_MODES
    /** Sets flush-to-zero and denormals-are-zero, or clears them, for its lifetime. */
    struct ScopedFlushDenormals
    {
        explicit ScopedFlushDenormals (bool flush) : saved (_mm_getcsr())
        {
            _mm_setcsr (flush ? (saved | 0x8040u) : (saved & ~0x8040u));
        }
        ~ScopedFlushDenormals()  { _mm_setcsr (saved); }
        unsigned int saved;
    };
   #endif
}

//==============================================================================
TEST (BlockLoops, AutomaticIsTheFastestLoopThisMachineRuns)
{
    EXPECT_TRUE (StereoAnalyser::canRun (Loop::scalar));
    EXPECT_TRUE (StereoAnalyser::canRun (StereoAnalyser::fastestBlockLoop()));
    EXPECT_NE (StereoAnalyser::fastestBlockLoop(), Loop::automatic);

   #if defined(__SSE2__) || defined(_M_X64)
    EXPECT_TRUE (StereoAnalyser::canRun (Loop::sse2Lanes));
    EXPECT_NE (StereoAnalyser::fastestBlockLoop(), Loop::scalar);
   #endif

    for (const auto& l : allLoops)
        std::printf ("block loop %-12s %s\n", l.name, StereoAnalyser::canRun (l.loop) ? "runs here" : "not available");
}

TEST (BlockLoops, EveryLoopMatchesTheScalarModelBitForBit)
{
    // Noise, then silence; stereo and mono; at the usual rates and at low ones
    // whose crossovers are limited; with the block loop's floating-point mode
    // (flush-to-zero, denormals-are-zero) and without.
    for (double fs : { 2000.0, 8000.0, 44100.0, 48000.0, 96000.0 })
    {
        const Signal signal = makeSignal (fs, 3.0, 1.5);

        for (const auto& l : allLoops)
        {
            if (! StereoAnalyser::canRun (l.loop))
                continue;

            for (bool mono : { false, true })
            {
               #if VESK_TEST_FP_MODES
                for (bool flush : { true, false })
                {
                    ScopedFlushDenormals mode (flush);
               #else
                {
                    const bool flush = false;
               #endif
                    SCOPED_TRACE (testing::Message() << l.name << " at " << fs << " Hz, " << (mono ? "mono" : "stereo")
                                                     << (flush ? ", flushing denormals" : ", keeping denormals"));
                    const float* right = mono ? signal.left.data() : signal.right.data();
                    expectIdentical (l.loop, fs, signal.left.data(), right, signal.left.size());
                    if (HasFatalFailure())
                        return;
                }
            }
        }
    }
}

TEST (BlockLoops, UnpreparedAnalyserAgreesToo)
{
    // Identity sections and zero coefficients: every band is the input, every
    // moment stays 0 and the points are still produced.
    const Signal signal = makeSignal (48000.0, 0.1, 0.0);

    for (const auto& l : allLoops)
    {
        if (! StereoAnalyser::canRun (l.loop))
            continue;

        SCOPED_TRACE (l.name);
        auto engine = makeAnalyser();
        reference::ScalarAnalyser ref;
        const int n = static_cast<int> (signal.left.size());
        engine->processBlock (l.loop, signal.left.data(), signal.right.data(), n);
        ref.processBlock (signal.left.data(), signal.right.data(), n);

        EXPECT_TRUE (sameState (*engine, ref));
        EXPECT_EQ (engine->scopeWriteIndex.load(), static_cast<uint32_t> (n));
        EXPECT_EQ (0, std::memcmp (engine->scopePoints.data(), ref.points.data(), sizeof (ScopePoint) * static_cast<size_t> (n)));
    }
}
