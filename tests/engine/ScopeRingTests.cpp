/*
 * Tests the analyser's scope ring. The ring is a bounded queue of mid/side points: processBlock
 * and processSamplePair fill it, and drainScopePoints empties it into a vector. It is tracked by
 * two free-running 32-bit counters, scopeWriteIndex and scopeReadIndex, whose difference is the
 * unread count. The tests check that a full ring drops new points, that the counters work when
 * started near 2^32, and that draining replaces the list's contents without reallocating a
 * reserved list. They also check the mid/side formula, and run a producer thread against a
 * consumer to check that each point arrives once, in order.
 */
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using testsignals::makeAnalyser;
using testsignals::Noise;

namespace
{
    constexpr uint32_t capacity = StereoAnalyser::scopeCapacity;

    /** Pushes points whose left sample is `first`, `first + 1`, ... and whose right sample is 0,
        so every point is (value / 2, value / 2). */
    void pushCounting (StereoAnalyser& analyser, int first, int count)
    {
        // Right is all zeros, so each point is half the left sample: first = 3 gives (1.5, 1.5).
        std::vector<float> left (static_cast<size_t> (count)), right (static_cast<size_t> (count), 0.0f);
        for (int i = 0; i < count; ++i)
            left[static_cast<size_t> (i)] = static_cast<float> (first + i);
        analyser.processBlock (left.data(), right.data(), count);
    }

    void expectCounting (const std::vector<ScopePoint>& points, int first, size_t count)
    {
        ASSERT_EQ (points.size(), count);
        for (size_t i = 0; i < count; ++i)
        {
            // Integer counts times 0.5 are exact in float here, so exact equality is the right
            // test.
            const float expected = static_cast<float> (first + static_cast<int> (i)) * 0.5f;
            ASSERT_EQ (points[i].mid, expected) << "point " << i;
            ASSERT_EQ (points[i].side, expected) << "point " << i;
        }
    }

    uint32_t unread (const StereoAnalyser& analyser)
    {
        // Unsigned subtraction is modulo 2^32, so this stays right after the write index wraps:
        // write 2 and read 0xfffffffe give 4.
        return analyser.scopeWriteIndex.load() - analyser.scopeReadIndex.load();
    }
}

//==============================================================================
TEST (ScopeRing, FullRingKeepsTheOldestPointsAndDropsNewOnes)
{
    auto analyser = makeAnalyser();
    std::vector<ScopePoint> points;
    points.reserve (capacity);

    // Only capacity points fit; the write index stops there and the last 500 samples are dropped.
    pushCounting (*analyser, 0, static_cast<int> (capacity) + 500);  // one block, more than fits
    EXPECT_EQ (analyser->scopeWriteIndex.load(), capacity);
    // Nothing has been read, so the ring is still full and this whole block is dropped.
    pushCounting (*analyser, 100000, 10);
    EXPECT_EQ (analyser->scopeWriteIndex.load(), capacity);
    EXPECT_EQ (analyser->scopeReadIndex.load(), 0u);

    analyser->drainScopePoints (points);
    // The surviving points are the oldest ones, 0 to capacity - 1.
    expectCounting (points, 0, capacity);
    EXPECT_EQ (analyser->scopeReadIndex.load(), capacity);

    // Room again: the next points are the fresh ones.
    pushCounting (*analyser, 200000, 3);
    analyser->drainScopePoints (points);
    expectCounting (points, 200000, 3);
}

TEST (ScopeRing, IndicesKeepWorkingAcrossTheWrapOf32Bits)
{
    // Starting just before, at and some distance before 2^32 places the counter wrap inside
    // different batches.
    for (uint32_t start : { 0xffffffffu - 5u, 0xffffffffu, 0xffffffffu - capacity - 10u, 0xffffffffu - capacity + 1u })
    {
        SCOPED_TRACE (testing::Message() << "start " << start);
        auto analyser = makeAnalyser();
        analyser->scopeWriteIndex.store (start);
        analyser->scopeReadIndex.store (start);
        std::vector<ScopePoint> points;
        points.reserve (capacity);

        // Partial batches through the wrap.
        int next = 0;
        for (int batch : { 7, 9000, 9000, 1 })
        {
            pushCounting (*analyser, next, batch);
            // After a drain the ring is empty, so each batch must be unread in full.
            EXPECT_EQ (unread (*analyser), static_cast<uint32_t> (batch));
            analyser->drainScopePoints (points);
            expectCounting (points, next, static_cast<size_t> (batch));
            next += batch;
        }
        EXPECT_EQ (analyser->scopeReadIndex.load(), start + static_cast<uint32_t> (next));

        // Fill to the brim across the wrap: the fill count is taken modulo 2^32.
        pushCounting (*analyser, 50000, static_cast<int> (capacity) + 20);
        EXPECT_EQ (unread (*analyser), capacity);
        analyser->drainScopePoints (points);
        expectCounting (points, 50000, capacity);
    }
}

TEST (ScopeRing, DrainWithNothingNewTakesNothingAndKeepsTheReadIndex)
{
    auto analyser = makeAnalyser();
    // Stale entries show that a drain clears the list before filling it.
    std::vector<ScopePoint> points { { 1.0f, 2.0f }, { 3.0f, 4.0f } };

    analyser->drainScopePoints (points);
    EXPECT_TRUE (points.empty());
    EXPECT_EQ (analyser->scopeReadIndex.load(), 0u);

    pushCounting (*analyser, 0, 40);
    analyser->drainScopePoints (points);
    EXPECT_EQ (points.size(), 40u);

    analyser->drainScopePoints (points);
    EXPECT_TRUE (points.empty());
    EXPECT_EQ (analyser->scopeReadIndex.load(), 40u);
    EXPECT_EQ (analyser->scopeWriteIndex.load(), 40u);
}

TEST (ScopeRing, DrainIntoAReservedListNeverReallocates)
{
    auto analyser = makeAnalyser();
    std::vector<ScopePoint> points;
    points.reserve (capacity);
    // Equal data pointers after the drain show the vector's storage was reused, not reallocated.
    const auto* storage = points.data();

    pushCounting (*analyser, 0, static_cast<int> (capacity));
    analyser->drainScopePoints (points);

    EXPECT_EQ (points.size(), capacity);
    EXPECT_EQ (points.data(), storage);
    EXPECT_EQ (points.capacity(), capacity);
}

TEST (ScopeRing, PointsAreMidAndSideOfTheFullBandSamples)
{
    struct Case { const char* name; float gainRight; bool sideIsZero, midIsZero; };
    const Case cases[] = {
        { "mono (right equals left)", 1.0f, true, false },
        { "opposite (right is minus left)", -1.0f, false, true },
        { "independent", 0.0f, false, false },
    };

    Noise noise;
    const auto left = noise.block (2000);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::vector<float> right (left.size());
        for (size_t i = 0; i < left.size(); ++i)
            right[i] = c.gainRight * left[i];

        auto analyser = makeAnalyser();
        // The scope points are formed from the unfiltered input pair, whatever the prepared rate.
        analyser->prepare (44100.0);
        std::vector<ScopePoint> points;
        analyser->processBlock (left.data(), right.data(), 2000);
        analyser->drainScopePoints (points);
        ASSERT_EQ (points.size(), 2000u);

        for (size_t i = 0; i < points.size(); ++i)
        {
            const double l = left[i], r = right[i];
            // Computed in double and then rounded once, which exact equality requires.
            ASSERT_EQ (points[i].mid, static_cast<float> ((l + r) * 0.5)) << i;
            ASSERT_EQ (points[i].side, static_cast<float> ((l - r) * 0.5)) << i;
            if (c.sideIsZero)
                ASSERT_EQ (points[i].side, 0.0f) << i;
            if (c.midIsZero)
                ASSERT_EQ (points[i].mid, 0.0f) << i;
        }
    }
}

//==============================================================================
TEST (ScopeRing, ProducerAndConsumerThreadsMoveEveryPointOnceInOrder)
{
    // Values stay below 2^22 so that c / 4 and 3c / 4 are exact floats.
    constexpr uint32_t total = 3000000;
    auto analyser = makeAnalyser();
    analyser->prepare (48000.0);
    std::atomic<bool> consumerFailed { false };

    std::thread producer ([&]
    {
        // The failure flag only stops the loop, so a relaxed load is enough.
        for (uint32_t c = 0; c < total && ! consumerFailed.load (std::memory_order_relaxed);)
        {
            // The real producer drops points when the ring is full; here it waits
            // so that every point has to arrive.
            if (analyser->scopeWriteIndex.load() - analyser->scopeReadIndex.load (std::memory_order_acquire) >= capacity)
            {
                // A full ring would drop points, so the producer waits for the consumer to drain.
                std::this_thread::yield();
                continue;
            }

            const double l = c;
            // With l = c and r = -c/2, mid = (c - c/2)/2 = c/4 and side = (c + c/2)/2 = 3c/4; c =
            // 8 gives (2, 6).
            analyser->processSamplePair (l, -0.5 * l);  // mid c / 4, side 3c / 4
            ++c;
        }
    });

    std::vector<ScopePoint> points;
    points.reserve (capacity);
    uint32_t received = 0;
    size_t largestDrain = 0;

    // Ends once every point has arrived, or after the first mismatch.
    while (received < total && ! consumerFailed)
    {
        analyser->drainScopePoints (points);
        largestDrain = std::max (largestDrain, points.size());

        for (const auto& p : points)
        {
            const double c = received;
            if (p.mid != static_cast<float> (c * 0.25) || p.side != static_cast<float> (c * 0.75))
            {
                ADD_FAILURE() << "point " << received << " arrived as (" << p.mid << ", " << p.side << ")";
                // Setting the flag also stops the producer, so join does not wait for the rest.
                consumerFailed = true;
                break;
            }
            ++received;
        }

        // Yields only on an empty drain, so the consumer does not spin while the producer is
        // waiting.
        if (points.empty())
            std::this_thread::yield();
    }

    producer.join();
    EXPECT_EQ (received, total);
    // A single drain never returns more than the ring holds.
    EXPECT_LE (largestDrain, static_cast<size_t> (capacity));
    // 3,000,000 is far below 2^32, so both counters end exactly at total.
    EXPECT_EQ (analyser->scopeWriteIndex.load(), total);
    EXPECT_EQ (analyser->scopeReadIndex.load(), total);
}
