#include "StereoAnalyser.h"

#include <algorithm>
#include <cmath>

//==============================================================================
// The lane loops. Four lanes of doubles carry, side by side, values that the
// scalar per-sample step computes one after the other; every lane performs
// exactly the scalar operations in the scalar order, so the results are
// bit-identical (no reassociation, no fused multiply-add: the engine is built
// with -ffp-contract=off, and the AVX2 loop is compiled without FMA).
//
// Lane layout:
//   crossover stage A  (left lowA, right lowA, left highA, right highA)
//   crossover stage B  (left lowB, right lowB, left highB, right highB)
//   so split1k turns (l, r, l, r) into (lowL, lowR, highL, highR); split150 is
//   fed (lowL, lowR, lowL, lowR) and gives (lowsL, lowsR, midsL, midsR);
//   splitHigh is fed (highL, highR, highL, highR) and gives the presence and
//   highs pairs.
//   moments of a band pair a, b (from (la, ra, lb, rb)):
//     left/right powers  (a left, a right, b left, b right), fast and slow
//     mid/side powers    (a mid, a side, b mid, b side), fast and slow
//     cross powers       (a fast, a slow, b fast, b slow)
//   moments of the full band (from (l, r, l, r)):
//     (fast left, fast right, slow left, slow right), the same for mid/side,
//     and (fast cross, slow cross, unused, unused).
//
// A block is handled in chunks of up to 64 pairs: first the band split of the
// whole chunk, then its moment updates and scope points, pair by pair. Every
// value still goes through the same operations in the same order as in
// processSamplePair (the filters of a pair never depend on moments, and the
// points go into the ring in order, each after its pair's moments); the two
// shorter loops just let the processor overlap consecutive pairs far better.

#if defined(__GNUC__) || defined(__clang__)
 #define VESK_VECTOR_EXTENSIONS 1
 #define VESK_ALWAYS_INLINE inline __attribute__ ((always_inline))
#else
 #define VESK_VECTOR_EXTENSIONS 0
 #define VESK_ALWAYS_INLINE __forceinline
#endif

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
 #define VESK_SSE2 1
 #include <emmintrin.h>
#else
 #define VESK_SSE2 0
#endif

#if VESK_VECTOR_EXTENSIONS && (defined(__x86_64__) || defined(__i386__)) && ! defined(_MSC_VER)
 #define VESK_AVX2 1
#else
 #define VESK_AVX2 0
#endif

namespace
{
    //==============================================================================
    template <class V>
    struct SectionLanes
    {
        V b0, b1, b2, a1, a2, z1, z2;

        static VESK_ALWAYS_INLINE SectionLanes load (const Biquad& s0, const Biquad& s1,
                                                     const Biquad& s2, const Biquad& s3) noexcept
        {
            return { V::set (s0.b0, s1.b0, s2.b0, s3.b0), V::set (s0.b1, s1.b1, s2.b1, s3.b1),
                     V::set (s0.b2, s1.b2, s2.b2, s3.b2), V::set (s0.a1, s1.a1, s2.a1, s3.a1),
                     V::set (s0.a2, s1.a2, s2.a2, s3.a2), V::set (s0.z1, s1.z1, s2.z1, s3.z1),
                     V::set (s0.z2, s1.z2, s2.z2, s3.z2) };
        }

        VESK_ALWAYS_INLINE void storeState (Biquad& s0, Biquad& s1, Biquad& s2, Biquad& s3) const noexcept
        {
            s0.z1 = z1.template lane<0>(); s1.z1 = z1.template lane<1>();
            s2.z1 = z1.template lane<2>(); s3.z1 = z1.template lane<3>();
            s0.z2 = z2.template lane<0>(); s1.z2 = z2.template lane<1>();
            s2.z2 = z2.template lane<2>(); s3.z2 = z2.template lane<3>();
        }

        // Biquad::process, lane by lane.
        VESK_ALWAYS_INLINE V process (const V& x) noexcept
        {
            const V y = x * b0 + z1;
            z1 = (x * b1 - y * a1) + z2;
            z2 = x * b2 - y * a2;
            return y;
        }
    };

    /** One crossover of both channels: (x left, x right, x left, x right) in,
        (low left, low right, high left, high right) out. */
    template <class V>
    struct CrossoverLanes
    {
        SectionLanes<V> stageA, stageB;

        static VESK_ALWAYS_INLINE CrossoverLanes load (const std::array<LinkwitzRileySplit, 2>& s) noexcept
        {
            return { SectionLanes<V>::load (s[0].lowA, s[1].lowA, s[0].highA, s[1].highA),
                     SectionLanes<V>::load (s[0].lowB, s[1].lowB, s[0].highB, s[1].highB) };
        }

        VESK_ALWAYS_INLINE void storeState (std::array<LinkwitzRileySplit, 2>& s) const noexcept
        {
            stageA.storeState (s[0].lowA, s[1].lowA, s[0].highA, s[1].highA);
            stageB.storeState (s[0].lowB, s[1].lowB, s[0].highB, s[1].highB);
        }

        VESK_ALWAYS_INLINE V process (const V& x) noexcept   { return stageB.process (stageA.process (x)); }
    };

    // StereoMoments::update's smoothing step, lane by lane.
    template <class V>
    VESK_ALWAYS_INLINE void smooth (V& power, const V& product, const V& k) noexcept
    {
        power = (product - power) * k + power;
    }

    /** Fast and slow moments of the full band. */
    template <class V>
    struct TotalMomentLanes
    {
        V leftRight, midSide, cross, k, kCross;

        static VESK_ALWAYS_INLINE TotalMomentLanes load (const StereoMoments& f, const StereoMoments& s) noexcept
        {
            return { V::set (f.leftPower, f.rightPower, s.leftPower, s.rightPower),
                     V::set (f.midPower, f.sidePower, s.midPower, s.sidePower),
                     V::set (f.crossPower, s.crossPower, 0.0, 0.0),
                     V::set (f.coefficient, f.coefficient, s.coefficient, s.coefficient),
                     V::set (f.coefficient, s.coefficient, 0.0, 0.0) };
        }

        VESK_ALWAYS_INLINE void store (StereoMoments& f, StereoMoments& s) const noexcept
        {
            f.leftPower = leftRight.template lane<0>();  f.rightPower = leftRight.template lane<1>();
            s.leftPower = leftRight.template lane<2>();  s.rightPower = leftRight.template lane<3>();
            f.midPower = midSide.template lane<0>();     f.sidePower = midSide.template lane<1>();
            s.midPower = midSide.template lane<2>();     s.sidePower = midSide.template lane<3>();
            f.crossPower = cross.template lane<0>();     s.crossPower = cross.template lane<1>();
        }

        /** lr = (l, r, l, r); returns (m, s, m, s). */
        VESK_ALWAYS_INLINE V update (const V& lr, const V& half, const V& plusMinus) noexcept
        {
            const V l = V::dupEven (lr), r = V::dupOdd (lr);
            const V ms = (l + r * plusMinus) * half;  // r * -1 is exactly -r, and l + -r is l - r
            smooth (leftRight, lr * lr, k);
            smooth (midSide, ms * ms, k);
            smooth (cross, l * r, kCross);
            return ms;
        }
    };

    /** Fast and slow moments of two bands a and b. */
    template <class V>
    struct BandPairMomentLanes
    {
        V leftRightFast, leftRightSlow, midSideFast, midSideSlow, cross, kFast, kSlow, kCross;

        static VESK_ALWAYS_INLINE BandPairMomentLanes load (const StereoMoments& fa, const StereoMoments& sa,
                                                           const StereoMoments& fb, const StereoMoments& sb) noexcept
        {
            return { V::set (fa.leftPower, fa.rightPower, fb.leftPower, fb.rightPower),
                     V::set (sa.leftPower, sa.rightPower, sb.leftPower, sb.rightPower),
                     V::set (fa.midPower, fa.sidePower, fb.midPower, fb.sidePower),
                     V::set (sa.midPower, sa.sidePower, sb.midPower, sb.sidePower),
                     V::set (fa.crossPower, sa.crossPower, fb.crossPower, sb.crossPower),
                     V::set (fa.coefficient, fa.coefficient, fb.coefficient, fb.coefficient),
                     V::set (sa.coefficient, sa.coefficient, sb.coefficient, sb.coefficient),
                     V::set (fa.coefficient, sa.coefficient, fb.coefficient, sb.coefficient) };
        }

        VESK_ALWAYS_INLINE void store (StereoMoments& fa, StereoMoments& sa, StereoMoments& fb, StereoMoments& sb) const noexcept
        {
            fa.leftPower = leftRightFast.template lane<0>();  fa.rightPower = leftRightFast.template lane<1>();
            fb.leftPower = leftRightFast.template lane<2>();  fb.rightPower = leftRightFast.template lane<3>();
            sa.leftPower = leftRightSlow.template lane<0>();  sa.rightPower = leftRightSlow.template lane<1>();
            sb.leftPower = leftRightSlow.template lane<2>();  sb.rightPower = leftRightSlow.template lane<3>();
            fa.midPower = midSideFast.template lane<0>();     fa.sidePower = midSideFast.template lane<1>();
            fb.midPower = midSideFast.template lane<2>();     fb.sidePower = midSideFast.template lane<3>();
            sa.midPower = midSideSlow.template lane<0>();     sa.sidePower = midSideSlow.template lane<1>();
            sb.midPower = midSideSlow.template lane<2>();     sb.sidePower = midSideSlow.template lane<3>();
            fa.crossPower = cross.template lane<0>();         sa.crossPower = cross.template lane<1>();
            fb.crossPower = cross.template lane<2>();         sb.crossPower = cross.template lane<3>();
        }

        /** bands = (a left, a right, b left, b right). */
        VESK_ALWAYS_INLINE void update (const V& bands, const V& half, const V& plusMinus) noexcept
        {
            const V l = V::dupEven (bands), r = V::dupOdd (bands);
            const V ms = (l + r * plusMinus) * half;
            const V squares = bands * bands;
            const V midSideSquares = ms * ms;
            const V products = l * r;
            smooth (leftRightFast, squares, kFast);
            smooth (leftRightSlow, squares, kSlow);
            smooth (midSideFast, midSideSquares, kFast);
            smooth (midSideSlow, midSideSquares, kSlow);
            smooth (cross, products, kCross);
        }
    };

    inline double measurable (float x) noexcept
    {
        return std::isfinite (x) ? static_cast<double> (x) : 0.0;
    }

    /** The block loop on four-lane vectors of type V. */
    template <class V>
    VESK_ALWAYS_INLINE void processLanes (StereoAnalyser& a, const float* left, const float* right, int numSamples) noexcept
    {
        auto split1k = CrossoverLanes<V>::load (a.split1k);
        auto split150 = CrossoverLanes<V>::load (a.split150);
        auto splitHigh = CrossoverLanes<V>::load (a.splitHigh);

        auto total = TotalMomentLanes<V>::load (a.fastMoments[0], a.slowMoments[0]);
        auto lowsMids = BandPairMomentLanes<V>::load (a.fastMoments[1], a.slowMoments[1], a.fastMoments[2], a.slowMoments[2]);
        auto presenceHighs = BandPairMomentLanes<V>::load (a.fastMoments[3], a.slowMoments[3], a.fastMoments[4], a.slowMoments[4]);

        const V half = V::splat (0.5);
        const V plusMinus = V::set (1.0, -1.0, 1.0, -1.0);
        constexpr uint32_t mask = StereoAnalyser::scopeCapacity - 1;
        constexpr int chunk = 64;

        double ls[chunk], rs[chunk];
        V totalBands[chunk], lowsMidsBands[chunk], presenceHighsBands[chunk];

        for (int start = 0; start < numSamples; start += chunk)
        {
            const int n = std::min (chunk, numSamples - start);

            for (int i = 0; i < n; ++i)
            {
                ls[i] = measurable (left[start + i]);
                rs[i] = measurable (right[start + i]);
            }

            // Band split of the chunk.
            for (int i = 0; i < n; ++i)
            {
                const V lr = V::set (ls[i], rs[i], ls[i], rs[i]);
                const V lowHigh = split1k.process (lr);
                totalBands[i] = lr;
                lowsMidsBands[i] = split150.process (V::dupLow (lowHigh));
                presenceHighsBands[i] = splitHigh.process (V::dupHigh (lowHigh));
            }

            // Moments and scope points, pair by pair.
            for (int i = 0; i < n; ++i)
            {
                const V midSide = total.update (totalBands[i], half, plusMinus);
                lowsMids.update (lowsMidsBands[i], half, plusMinus);
                presenceHighs.update (presenceHighsBands[i], half, plusMinus);

                // StereoAnalyser::pushScopePoint.
                const uint32_t w = a.scopeWriteIndex.load (std::memory_order_relaxed);
                const uint32_t rd = a.scopeReadIndex.load (std::memory_order_acquire);

                if (static_cast<uint32_t> (w - rd) < StereoAnalyser::scopeCapacity)
                {
                    auto& point = a.scopePoints[w & mask];
                    point.mid = static_cast<float> (midSide.template lane<0>());
                    point.side = static_cast<float> (midSide.template lane<1>());
                    a.scopeWriteIndex.store (w + 1, std::memory_order_release);
                }
            }
        }

        split1k.storeState (a.split1k);
        split150.storeState (a.split150);
        splitHigh.storeState (a.splitHigh);
        total.store (a.fastMoments[0], a.slowMoments[0]);
        lowsMids.store (a.fastMoments[1], a.slowMoments[1], a.fastMoments[2], a.slowMoments[2]);
        presenceHighs.store (a.fastMoments[3], a.slowMoments[3], a.fastMoments[4], a.slowMoments[4]);
    }

    //==============================================================================
   #if VESK_SSE2
    /** Four lanes as two SSE2 registers: lanes 0 and 1 in lo, 2 and 3 in hi. */
    struct Sse2Lanes
    {
        __m128d lo, hi;

        static VESK_ALWAYS_INLINE Sse2Lanes set (double a, double b, double c, double d) noexcept { return { _mm_set_pd (b, a), _mm_set_pd (d, c) }; }
        static VESK_ALWAYS_INLINE Sse2Lanes splat (double a) noexcept { const __m128d v = _mm_set1_pd (a); return { v, v }; }
        static VESK_ALWAYS_INLINE Sse2Lanes dupLow (const Sse2Lanes& v) noexcept  { return { v.lo, v.lo }; }
        static VESK_ALWAYS_INLINE Sse2Lanes dupHigh (const Sse2Lanes& v) noexcept { return { v.hi, v.hi }; }
        static VESK_ALWAYS_INLINE Sse2Lanes dupEven (const Sse2Lanes& v) noexcept { return { _mm_unpacklo_pd (v.lo, v.lo), _mm_unpacklo_pd (v.hi, v.hi) }; }
        static VESK_ALWAYS_INLINE Sse2Lanes dupOdd (const Sse2Lanes& v) noexcept  { return { _mm_unpackhi_pd (v.lo, v.lo), _mm_unpackhi_pd (v.hi, v.hi) }; }

        template <int index>
        VESK_ALWAYS_INLINE double lane() const noexcept
        {
            const __m128d half = index < 2 ? lo : hi;
            return _mm_cvtsd_f64 ((index & 1) != 0 ? _mm_unpackhi_pd (half, half) : half);
        }

        friend VESK_ALWAYS_INLINE Sse2Lanes operator+ (const Sse2Lanes& a, const Sse2Lanes& b) noexcept { return { _mm_add_pd (a.lo, b.lo), _mm_add_pd (a.hi, b.hi) }; }
        friend VESK_ALWAYS_INLINE Sse2Lanes operator- (const Sse2Lanes& a, const Sse2Lanes& b) noexcept { return { _mm_sub_pd (a.lo, b.lo), _mm_sub_pd (a.hi, b.hi) }; }
        friend VESK_ALWAYS_INLINE Sse2Lanes operator* (const Sse2Lanes& a, const Sse2Lanes& b) noexcept { return { _mm_mul_pd (a.lo, b.lo), _mm_mul_pd (a.hi, b.hi) }; }
    };

    void processSse2Lanes (StereoAnalyser& a, const float* left, const float* right, int numSamples) noexcept
    {
        processLanes<Sse2Lanes> (a, left, right, numSamples);
    }
   #endif

   #if VESK_VECTOR_EXTENSIONS
    typedef double Double2 __attribute__ ((vector_size (16)));
    typedef long long Double2Index __attribute__ ((vector_size (16)));
    typedef double Double4 __attribute__ ((vector_size (32)));
    typedef long long Double4Index __attribute__ ((vector_size (32)));

    #if defined(__clang__) || __GNUC__ >= 12
     #define VESK_SHUFFLE2(x, i, j)        __builtin_shufflevector (x, x, i, j)
     #define VESK_SHUFFLE4(x, i, j, k, l)  __builtin_shufflevector (x, x, i, j, k, l)
    #else
     #define VESK_SHUFFLE2(x, i, j)        __builtin_shuffle (x, Double2Index { i, j })
     #define VESK_SHUFFLE4(x, i, j, k, l)  __builtin_shuffle (x, Double4Index { i, j, k, l })
    #endif

    /** Four lanes as two of the compiler's generic two-double vectors, which
        every 64-bit target with vector registers holds natively. */
    struct GenericPairLanes
    {
        Double2 lo, hi;

        static VESK_ALWAYS_INLINE GenericPairLanes set (double a, double b, double c, double d) noexcept { return { Double2 { a, b }, Double2 { c, d } }; }
        static VESK_ALWAYS_INLINE GenericPairLanes splat (double a) noexcept { return { Double2 { a, a }, Double2 { a, a } }; }
        static VESK_ALWAYS_INLINE GenericPairLanes dupLow (const GenericPairLanes& x) noexcept  { return { x.lo, x.lo }; }
        static VESK_ALWAYS_INLINE GenericPairLanes dupHigh (const GenericPairLanes& x) noexcept { return { x.hi, x.hi }; }
        static VESK_ALWAYS_INLINE GenericPairLanes dupEven (const GenericPairLanes& x) noexcept { return { VESK_SHUFFLE2 (x.lo, 0, 0), VESK_SHUFFLE2 (x.hi, 0, 0) }; }
        static VESK_ALWAYS_INLINE GenericPairLanes dupOdd (const GenericPairLanes& x) noexcept  { return { VESK_SHUFFLE2 (x.lo, 1, 1), VESK_SHUFFLE2 (x.hi, 1, 1) }; }

        template <int index>
        VESK_ALWAYS_INLINE double lane() const noexcept   { return index < 2 ? lo[index & 1] : hi[index & 1]; }

        friend VESK_ALWAYS_INLINE GenericPairLanes operator+ (const GenericPairLanes& a, const GenericPairLanes& b) noexcept { return { a.lo + b.lo, a.hi + b.hi }; }
        friend VESK_ALWAYS_INLINE GenericPairLanes operator- (const GenericPairLanes& a, const GenericPairLanes& b) noexcept { return { a.lo - b.lo, a.hi - b.hi }; }
        friend VESK_ALWAYS_INLINE GenericPairLanes operator* (const GenericPairLanes& a, const GenericPairLanes& b) noexcept { return { a.lo * b.lo, a.hi * b.hi }; }
    };

    void processVectorLanes (StereoAnalyser& a, const float* left, const float* right, int numSamples) noexcept
    {
        processLanes<GenericPairLanes> (a, left, right, numSamples);
    }
   #endif

   #if VESK_AVX2
    /** Four lanes as one of the compiler's generic four-double vectors: one AVX
        register inside a function compiled for AVX2. */
    struct GenericLanes
    {
        Double4 v;

        static VESK_ALWAYS_INLINE GenericLanes set (double a, double b, double c, double d) noexcept { return { Double4 { a, b, c, d } }; }
        static VESK_ALWAYS_INLINE GenericLanes splat (double a) noexcept { return { Double4 { a, a, a, a } }; }
        static VESK_ALWAYS_INLINE GenericLanes dupLow (const GenericLanes& x) noexcept  { return { VESK_SHUFFLE4 (x.v, 0, 1, 0, 1) }; }
        static VESK_ALWAYS_INLINE GenericLanes dupHigh (const GenericLanes& x) noexcept { return { VESK_SHUFFLE4 (x.v, 2, 3, 2, 3) }; }
        static VESK_ALWAYS_INLINE GenericLanes dupEven (const GenericLanes& x) noexcept { return { VESK_SHUFFLE4 (x.v, 0, 0, 2, 2) }; }
        static VESK_ALWAYS_INLINE GenericLanes dupOdd (const GenericLanes& x) noexcept  { return { VESK_SHUFFLE4 (x.v, 1, 1, 3, 3) }; }

        template <int index>
        VESK_ALWAYS_INLINE double lane() const noexcept   { return v[index]; }

        friend VESK_ALWAYS_INLINE GenericLanes operator+ (const GenericLanes& a, const GenericLanes& b) noexcept { return { a.v + b.v }; }
        friend VESK_ALWAYS_INLINE GenericLanes operator- (const GenericLanes& a, const GenericLanes& b) noexcept { return { a.v - b.v }; }
        friend VESK_ALWAYS_INLINE GenericLanes operator* (const GenericLanes& a, const GenericLanes& b) noexcept { return { a.v * b.v }; }
    };

    // AVX2 without FMA: the same operations, four lanes per instruction.
    __attribute__ ((target ("avx2")))
    void processAvx2Lanes (StereoAnalyser& a, const float* left, const float* right, int numSamples) noexcept
    {
        processLanes<GenericLanes> (a, left, right, numSamples);
    }

    bool detectAvx2() noexcept
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports ("avx2") != 0;
    }

    // Decided once when the module loads, so the audio thread never waits for it.
    const bool cpuHasAvx2 = detectAvx2();
   #endif
}

//==============================================================================
bool StereoAnalyser::canRun (BlockLoop loop) noexcept
{
    switch (loop)
    {
        case BlockLoop::automatic:
        case BlockLoop::scalar:       return true;
        case BlockLoop::sse2Lanes:    return VESK_SSE2 != 0;
        case BlockLoop::vectorLanes:  return VESK_VECTOR_EXTENSIONS != 0;
        case BlockLoop::avx2Lanes:
           #if VESK_AVX2
            return cpuHasAvx2;
           #else
            return false;
           #endif
    }

    return false;
}

StereoAnalyser::BlockLoop StereoAnalyser::fastestBlockLoop() noexcept
{
    if (canRun (BlockLoop::avx2Lanes))
        return BlockLoop::avx2Lanes;

    if (canRun (BlockLoop::sse2Lanes))
        return BlockLoop::sse2Lanes;

    if (canRun (BlockLoop::vectorLanes))
        return BlockLoop::vectorLanes;

    return BlockLoop::scalar;
}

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
    return limitedCutoff (6000.0, fs);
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
    const double cutoffHigh = upperCrossover (fs);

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
    processBlock (BlockLoop::automatic, left, right, numSamples);
}

void StereoAnalyser::processBlock (BlockLoop loop, const float* left, const float* right, int numSamples) noexcept
{
    if (loop == BlockLoop::automatic)
        loop = fastestBlockLoop();

    switch (loop)
    {
       #if VESK_AVX2
        case BlockLoop::avx2Lanes:
            if (cpuHasAvx2)
                return processAvx2Lanes (*this, left, right, numSamples);
            break;
       #endif

       #if VESK_VECTOR_EXTENSIONS
        case BlockLoop::vectorLanes:
            return processVectorLanes (*this, left, right, numSamples);
       #endif

       #if VESK_SSE2
        case BlockLoop::sse2Lanes:
            return processSse2Lanes (*this, left, right, numSamples);
       #endif

        default:
            break;
    }

    for (int i = 0; i < numSamples; ++i)
        processSamplePair (measurable (left[i]), measurable (right[i]));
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
