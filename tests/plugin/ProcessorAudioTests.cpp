// Preparation and blocks: what the processor measures, what it leaves alone,
// and what it writes into the buffer.

#include "ProcessorFixture.h"

#include <cmath>
#include <limits>

#if defined(__SSE__) || defined(_M_X64)
 #include <xmmintrin.h>
 // Defined only when the SSE control-register intrinsics are available, so the floating-point-mode
 // test further down is compiled on those builds alone.
 #define VESK_TESTS_HAVE_MXCSR 1
#endif

using fixture::AnalyserSnapshot;
using fixture::makeLayout;
using fixture::noiseBuffer;
using fixture::PreparedProcessor;
using fixture::sameChannel;

namespace
{
    /** Accepts any layout, so that a processor without inputs can be built. */
    struct ProcessorAcceptingAnyLayout : public VeskAudioProcessor
    {
        // Returning true for every layout lets setBusesLayout apply a disabled input with a stereo
        // output, which the real rule refuses (see the layout-rule contract test).
        bool isBusesLayoutSupported (const BusesLayout&) const override  { return true; }
    };
}

//==============================================================================
TEST (ProcessorPreparation, RateThatIsNotAPositiveNumberMeans48000Hz)
{
    // Every unusable rate below must leave the analyser in exactly this state, bit for bit.
    const PreparedProcessor at48k (48000.0);
    const auto reference = at48k.snapshot();

    // Infinity is listed separately because it is the one unusable rate that passes a plain
    // "greater than zero" check.
    const double inf = std::numeric_limits<double>::infinity();

    // An infinite rate is above 0 but designs no usable filter; it is treated
    // like the other unusable rates.
    for (const double rate : { 0.0, -0.0, -1.0, -inf, std::nan (""), inf })
    {
        // Each failure message carries the rate, since NaN and both zeros otherwise look alike in
        // the output.
        SCOPED_TRACE (testing::Message() << "rate " << rate);
        const PreparedProcessor p (rate);
        EXPECT_EQ (AnalyserSnapshot::difference (p.snapshot(), reference), "");
        // The smoothing factor is 1 - exp(-1 / (rate * seconds)); at 48000 Hz with 0.3 s that is 1
        // - exp(-1/14400), about 6.94e-5, so an unusable rate must fall back to 48000 Hz in the
        // formula itself.
        EXPECT_DOUBLE_EQ (p.processor->analyser.fastMoments[0].coefficient, 1.0 - std::exp (-1.0 / (48000.0 * 0.3)));
        // The slow moments use 3.0 s, giving 1 - exp(-1/144000), about 6.94e-6.
        EXPECT_DOUBLE_EQ (p.processor->analyser.slowMoments[0].coefficient, 1.0 - std::exp (-1.0 / (48000.0 * 3.0)));
    }

    // The comparison tells rates apart.
    const PreparedProcessor at44k (44100.0);
    // Without this check, a comparison that ignored the rate would make the loop above pass
    // vacuously.
    EXPECT_NE (AnalyserSnapshot::analysisDifference (at44k.snapshot(), reference), "");
    // Exact equality is used here, so the processor must compute the factor with this same double
    // expression.
    EXPECT_EQ (at44k.processor->analyser.fastMoments[0].coefficient, 1.0 - std::exp (-1.0 / (44100.0 * 0.3)));
}

TEST (ProcessorPreparation, PreparingAgainRestartsTheAnalysisButKeepsTheRing)
{
    PreparedProcessor p (44100.0);
    auto block = noiseBuffer (2, 700, 3);
    p.process (block);

    // Preparing at a new rate must discard the filter and moment state that the 44.1 kHz block
    // built up.
    p.prepare (48000.0);
    const auto after = p.snapshot();

    const PreparedProcessor fresh (48000.0);
    // analysisDifference is used because the ring still holds the old block, while the freshly
    // prepared one does not.
    EXPECT_EQ (AnalyserSnapshot::analysisDifference (after, fresh.snapshot()), "");
    // -200 dB is the level that an analyser with no samples yet publishes.
    EXPECT_EQ (after.fastReadings[0].levelDb, -200.0f);

    // The ring position stays after the first block's 700 samples: re-preparing does not rewind
    // the scope ring.
    EXPECT_EQ (after.writeIndex, 700u);
    // The mid value is (L + R) / 2 computed in double and then rounded to float, and the first
    // sample written before re-preparing is still in place.
    EXPECT_EQ (after.ring[0].mid, static_cast<float> ((static_cast<double> (block.getSample (0, 0)) + block.getSample (1, 0)) * 0.5));
}

TEST (ProcessorPreparation, MonoInputFollowsTheInputChannelCountAtPreparation)
{
    PreparedProcessor p;
    EXPECT_FALSE (p.processor->monoInput.load());

    ASSERT_TRUE (p.processor->setBusesLayout (makeLayout (juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono())));
    // Changing the layout alone does not update the flag; only prepare reads the input channel
    // count.
    EXPECT_FALSE (p.processor->monoInput.load()) << "only preparation records the input";

    p.prepare (48000.0);
    EXPECT_TRUE (p.processor->monoInput.load());

    // A mono input is measured as identical left and right.
    auto block = noiseBuffer (1, 400, 8);
    const auto input = block;
    p.process (block);

    EXPECT_TRUE (sameChannel (block, 0, input, 0));
    // One scope point is written per sample, whatever the channel count.
    ASSERT_EQ (p.processor->analyser.scopeWriteIndex.load(), 400u);

    for (int i = 0; i < 400; ++i)
    {
        const auto& point = p.processor->analyser.scopePoints[static_cast<size_t> (i)];
        // With the single channel used as both left and right, side is (x - x) / 2 = 0 and mid is
        // (x + x) / 2 = x exactly.
        ASSERT_EQ (point.side, 0.0f) << "sample " << i;
        ASSERT_EQ (point.mid, input.getSample (0, i)) << "sample " << i;
    }

    // Identical left and right must read as fully correlated, zero width and centred balance.
    const auto full = p.processor->analyser.fastReadings[BandIndex::total].load();
    EXPECT_FLOAT_EQ (full.correlation, 1.0f);
    EXPECT_EQ (full.widthPercent, 0.0f);
    EXPECT_EQ (full.balanceDb, 0.0f);

    ASSERT_TRUE (p.processor->setBusesLayout (makeLayout (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo())));
    // Preparing again under stereo clears the flag, so the flag follows each preparation rather
    // than latching on.
    p.prepare (48000.0);
    EXPECT_FALSE (p.processor->monoInput.load());
}

//==============================================================================
TEST (ProcessorBlock, PassesAudioThroughAndMeasuresEverySample)
{
    PreparedProcessor p;
    // A note-on at sample 3 shows that the processor leaves the MIDI buffer alone.
    p.midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 3);

    auto block = noiseBuffer (2, 256, 21);
    const auto input = block;
    const auto before = p.snapshot();

    p.process (block);

    EXPECT_TRUE (sameChannel (block, 0, input, 0));
    EXPECT_TRUE (sameChannel (block, 1, input, 1));
    EXPECT_EQ (p.midi.getNumEvents(), 1) << "the MIDI buffer is neither read nor changed";

    const auto after = p.snapshot();
    EXPECT_EQ (after.writeIndex, 256u);
    // The block only writes points; nothing here reads them, so the read position stays at 0.
    EXPECT_EQ (after.readIndex, 0u);

    for (int i = 0; i < 256; ++i)
    {
        const double l = input.getSample (0, i);
        const double r = input.getSample (1, i);
        // For example, l = 0.5 and r = 0.25 give mid 0.375 and side 0.125.
        ASSERT_EQ (after.ring[static_cast<size_t> (i)].mid, static_cast<float> ((l + r) * 0.5)) << "sample " << i;
        ASSERT_EQ (after.ring[static_cast<size_t> (i)].side, static_cast<float> ((l - r) * 0.5)) << "sample " << i;
    }

    // All ten readings are republished at the end of the block.
    for (int band = 0; band < numBands; ++band)
    {
        SCOPED_TRACE (testing::Message() << "band " << band);
        // Every band must have received signal, since an unfed band stays at -200 dB.
        EXPECT_GT (after.fastReadings[static_cast<size_t> (band)].levelDb, -200.0f);
        EXPECT_GT (after.slowReadings[static_cast<size_t> (band)].levelDb, -200.0f);
        // A bitwise comparison shows each reading was rewritten, not merely left at an equal
        // value.
        EXPECT_FALSE (fixture::sameBits (after.fastReadings[static_cast<size_t> (band)],
                                         before.fastReadings[static_cast<size_t> (band)]));
    }
}

TEST (ProcessorBlock, NonFiniteSampleStaysInTheOutputAndIsMeasuredAsZero)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    struct Case { int channel; float value; };

    for (const auto& c : { Case { 0, nan }, Case { 0, inf }, Case { 0, -inf }, Case { 1, nan }, Case { 1, -inf } })
    {
        SCOPED_TRACE (testing::Message() << "channel " << c.channel << ", value " << c.value);
        // One bad sample mid-block, on either channel, with otherwise identical noise in both
        // processors.
        constexpr int at = 100;

        PreparedProcessor withBadSample;
        PreparedProcessor withZero;

        auto bad = noiseBuffer (2, 300, 4);
        bad.setSample (c.channel, at, c.value);
        auto zero = noiseBuffer (2, 300, 4);
        zero.setSample (c.channel, at, 0.0f);

        const auto input = bad;
        withBadSample.process (bad);
        withZero.process (zero);

        EXPECT_TRUE (sameChannel (bad, 0, input, 0));
        EXPECT_TRUE (sameChannel (bad, 1, input, 1));

        // The analyser state must match a run where that sample was 0, so a non-finite value is
        // measured as zero.
        EXPECT_EQ (AnalyserSnapshot::difference (withBadSample.snapshot(), withZero.snapshot()), "");

        // Later blocks are not poisoned either.
        auto next = noiseBuffer (2, 300, 5);
        // Both processors must get the same next block, and process works on the buffer in place,
        // so a copy is fed to the second.
        auto nextCopy = next;
        withBadSample.process (next);
        withZero.process (nextCopy);
        EXPECT_EQ (AnalyserSnapshot::difference (withBadSample.snapshot(), withZero.snapshot()), "");
    }
}

TEST (ProcessorBlock, DenormalSampleIsMeasuredAsZeroAndPassesUntouched)
{
    // From silence, so that a denormal that was measured would leave a trace
    // in the filters and moments instead of vanishing next to normal samples.
    PreparedProcessor withDenormals;
    PreparedProcessor withZeros;

    juce::AudioBuffer<float> denormal (2, 200);
    juce::AudioBuffer<float> zero (2, 200);
    denormal.clear();
    zero.clear();

    // The flush keeps the sign, so a negative denormal counts as -0.
    for (int i = 0; i < 200; ++i)
    {
        const float sign = i % 2 == 0 ? 1.0f : -1.0f;
        // Even at sample 199, 200 × denorm_min stays far below the smallest normal float, so every
        // value is subnormal.
        denormal.setSample (0, i, sign * std::numeric_limits<float>::denorm_min() * static_cast<float> (i + 1));
        // For odd samples sign × 0.0f is -0.0f, matching what a flushed negative denormal becomes.
        zero.setSample (0, i, sign * 0.0f);
    }

    const auto input = denormal;
    withDenormals.process (denormal);
    withZeros.process (zero);

    EXPECT_TRUE (sameChannel (denormal, 0, input, 0));
    // If any denormal had reached the filters from silence, some moment or reading would differ
    // from the all-zero run.
    EXPECT_EQ (AnalyserSnapshot::difference (withDenormals.snapshot(), withZeros.snapshot()), "");
}

#if VESK_TESTS_HAVE_MXCSR
TEST (ProcessorBlock, RestoresTheCallersFloatingPointModeOnEveryReturn)
{
    PreparedProcessor p;
    // MXCSR holds the flush-to-zero and denormals-are-zero flags; the processor may change them
    // while it runs but must put them back.
    const auto callersMode = _mm_getcsr();

    auto block = noiseBuffer (2, 64, 1);
    p.process (block);
    EXPECT_EQ (_mm_getcsr(), callersMode) << "after a block";

    juce::AudioBuffer<float> empty (2, 0);
    // An empty block may take an early return, and that return must restore the mode too.
    p.process (empty);
    EXPECT_EQ (_mm_getcsr(), callersMode) << "after an empty block";
}
#endif

TEST (ProcessorBlock, EmptyBlockChangesNothing)
{
    PreparedProcessor p;
    auto block = noiseBuffer (2, 500, 9);
    p.process (block);
    const auto before = p.snapshot();

    for (const int channels : { 2, 3 })
    {
        // Zero samples with three channels, one more than the layout, must still be a no-op.
        juce::AudioBuffer<float> empty (channels, 0);
        p.process (empty);
        EXPECT_EQ (AnalyserSnapshot::difference (before, p.snapshot()), "") << channels << " channels";
    }
}

TEST (ProcessorBlock, WithoutInputsOnlyClearsTheOutputs)
{
    PreparedProcessor p;
    // The processor is swapped before preparing, so the layout and preparation below apply to the
    // permissive subclass.
    p.processor = std::make_unique<ProcessorAcceptingAnyLayout>();
    ASSERT_TRUE (p.processor->setBusesLayout (makeLayout (juce::AudioChannelSet::disabled(), juce::AudioChannelSet::stereo())));
    ASSERT_EQ (p.processor->getTotalNumInputChannels(), 0);

    p.prepare (48000.0);
    // Fewer than two inputs, including none, sets the mono flag.
    EXPECT_TRUE (p.processor->monoInput.load()) << "fewer than two inputs";
    const auto before = p.snapshot();

    auto block = noiseBuffer (2, 128, 2);
    p.process (block);

    // With no input, the noise in the output channels is replaced by silence.
    EXPECT_TRUE (fixture::isSilentChannel (block, 0));
    EXPECT_TRUE (fixture::isSilentChannel (block, 1));
    // Nothing is measured when there is no input.
    EXPECT_EQ (AnalyserSnapshot::difference (before, p.snapshot()), "");
}

TEST (ProcessorBlock, ClearsChannelsBeyondTheInputsAndLeavesTheInputsBitIdentical)
{
    using Set = juce::AudioChannelSet;

    struct Case { Set layout; int bufferChannels; };

    for (const auto& c : { Case { Set::stereo(), 4 }, Case { Set::mono(), 2 }, Case { Set::mono(), 3 } })
    {
        const int ins = c.layout.size();
        SCOPED_TRACE (testing::Message() << ins << " inputs, " << c.bufferChannels << " buffer channels");

        PreparedProcessor p;
        ASSERT_TRUE (p.processor->setBusesLayout (makeLayout (c.layout, c.layout)));
        p.prepare (48000.0);

        auto block = noiseBuffer (c.bufferChannels, 333, 12);
        // A NaN and a negative zero in the input show that input channels are left bit-identical
        // rather than rewritten or sanitised.
        block.setSample (0, 7, std::numeric_limits<float>::quiet_NaN());
        block.setSample (0, 8, -0.0f);
        const auto input = block;

        p.process (block);

        for (int channel = 0; channel < c.bufferChannels; ++channel)
        {
            if (channel < ins)
                EXPECT_TRUE (sameChannel (block, channel, input, channel)) << "channel " << channel;
            else
                EXPECT_TRUE (fixture::isSilentChannel (block, channel)) << "channel " << channel;
        }

        // The scope receives one point per sample whether the buffer has extra channels or not.
        EXPECT_EQ (p.processor->analyser.scopeWriteIndex.load(), 333u);
    }
}

TEST (ProcessorBlock, BypassedBlockFreezesTheReadingsAndFeedsNoPoints)
{
    PreparedProcessor p;
    auto first = noiseBuffer (2, 512, 30);
    p.process (first);
    const auto frozen = p.snapshot();

    // The framework's default bypass path, which the client runs while the
    // host's bypass switch is on.
    auto bypassed = noiseBuffer (2, 512, 31);
    const auto input = bypassed;
    // Called directly rather than through process, because it is this path that runs while the
    // bypass switch is on.
    p.processor->processBlockBypassed (bypassed, p.midi);

    EXPECT_EQ (AnalyserSnapshot::difference (frozen, p.snapshot()), "");
    EXPECT_TRUE (sameChannel (bypassed, 0, input, 0));
    EXPECT_TRUE (sameChannel (bypassed, 1, input, 1));

    // Once the switch is off again, blocks are measured.
    auto resumed = noiseBuffer (2, 512, 32);
    p.process (resumed);
    const auto after = p.snapshot();
    // Writing resumes exactly where it stopped, so the bypassed block added no points.
    EXPECT_EQ (after.writeIndex, frozen.writeIndex + 512u);
    EXPECT_NE (AnalyserSnapshot::analysisDifference (frozen, after), "");
}
