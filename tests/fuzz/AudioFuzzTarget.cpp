// Fuzz target: arbitrary audio through the processor.
//
// The input bytes script a host: a buffer channel count (0 to 8), a mono or stereo bus
// layout, then a sequence of preparations (any sample rate: 0, negative, NaN, infinities,
// 1 Hz, 2000 Hz, 768000 Hz, or raw bits) and blocks (0 to 8192 samples of NaN, infinities,
// denormals, huge values, raw bits, sines with spikes). After every step it checks what a
// host and the display rely on:
//  - the input channels come out bit-identical, channels beyond the inputs are cleared;
//  - every published reading is finite and inside its range, or the silence reading;
//  - a preparation publishes silence everywhere and records the mono flag;
//  - an empty block changes nothing; a block adds one scope point per sample while the ring
//    has room (some steps leave the display closed, so the ring fills), and every point
//    drained is finite and formed from the measured (cleaned) samples, oldest first.

#include "FuzzCheck.h"
#include "ProcessorSetup.h"

#include "VeskAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
    constexpr int maxChannels = 8;
    constexpr int maxBlockSize = 8192;
    constexpr int maxSteps = 16;

    /** Reads the fuzz input front to back; past its end every read gives zeros. */
    class ByteReader
    {
    public:
        ByteReader (const uint8_t* d, size_t n) : data (d), size (n) {}

        bool exhausted() const noexcept { return position >= size; }

        uint8_t byte() noexcept { return position < size ? data[position++] : 0; }

        uint16_t u16() noexcept { return static_cast<uint16_t> (byte() | (byte() << 8)); }

        uint32_t u32() noexcept
        {
            uint32_t v = 0;
            for (int i = 0; i < 4; ++i)
                v |= static_cast<uint32_t> (byte()) << (8 * i);
            return v;
        }

        float rawFloat() noexcept
        {
            const auto bits = u32();
            float f;
            std::memcpy (&f, &bits, sizeof (f));
            return f;
        }

        double rawDouble() noexcept
        {
            uint64_t bits = u32();
            bits |= static_cast<uint64_t> (u32()) << 32;
            double d;
            std::memcpy (&d, &bits, sizeof (d));
            return d;
        }

    private:
        const uint8_t* data;
        size_t size;
        size_t position = 0;
    };

    float floatFromBits (uint32_t bits)
    {
        float f;
        std::memcpy (&f, &bits, sizeof (f));
        return f;
    }

    const std::array<float, 24> specialSamples {
        0.0f, -0.0f, 1.0f, -1.0f, 0.5f, -0.25f,
        std::numeric_limits<float>::quiet_NaN(),
        -std::numeric_limits<float>::quiet_NaN(),
        floatFromBits (0x7f800001u),                        // signalling NaN
        std::numeric_limits<float>::infinity(),
        -std::numeric_limits<float>::infinity(),
        std::numeric_limits<float>::min(),                  // smallest normal
        std::numeric_limits<float>::denorm_min(),           // smallest denormal
        -1.0e-40f,                                          // a larger denormal
        std::numeric_limits<float>::max(),
        -std::numeric_limits<float>::max(),
        1.0e20f, -3.0e30f, 1.0e-12f, 1.0e-20f, 1.0e6f, 3.0e-13f,
        1.5f * std::numeric_limits<float>::min(),
        -std::numeric_limits<float>::min()
    };

    float specialSample (uint8_t index) { return specialSamples[index % specialSamples.size()]; }

    double pickSampleRate (ByteReader& in)
    {
        static const std::array<double, 20> rates {
            0.0, -1.0, -48000.0, std::numeric_limits<double>::quiet_NaN(),
            -std::numeric_limits<double>::quiet_NaN(),
            std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
            1.0, 2.0, 100.0, 2000.0, 2222.0, 2223.0, 8000.0, 22050.0, 44100.0, 48000.0, 96000.0,
            768000.0, std::numeric_limits<double>::denorm_min()
        };

        const auto choice = in.byte();

        if (choice == 0xff)
            return in.rawDouble();

        if (choice == 0xfe)
            return std::numeric_limits<double>::max();

        return rates[choice % rates.size()];
    }

    int pickBlockSize (ByteReader& in)
    {
        const auto choice = in.byte();

        switch (choice % 4)
        {
            case 0:  return choice / 4;                              // 0 to 63
            case 1:  return static_cast<int> (in.u16() % (maxBlockSize + 1));
            case 2:  return static_cast<int> ((choice / 4) * 128 % (maxBlockSize + 1));
            default: return std::array<int, 6> { 0, 1, 512, 4096, 8191, 8192 }[(choice / 4) % 6];
        }
    }

    void fillBlock (ByteReader& in, juce::AudioBuffer<float>& buffer, int numSamples)
    {
        const auto mode = in.byte() % 4;

        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        {
            auto* samples = buffer.getWritePointer (channel);

            switch (mode)
            {
                case 0:  // a cycle of special values
                {
                    std::array<uint8_t, 64> pattern {};
                    const size_t length = in.byte() % pattern.size() + 1;
                    for (size_t i = 0; i < length; ++i)
                        pattern[i] = in.byte();
                    for (int i = 0; i < numSamples; ++i)
                        samples[i] = specialSample (pattern[static_cast<size_t> (i) % length]);
                    break;
                }
                case 1:  // a cycle of raw bit patterns
                {
                    std::array<float, 32> pattern {};
                    const size_t length = in.byte() % pattern.size() + 1;
                    for (size_t i = 0; i < length; ++i)
                        pattern[i] = in.rawFloat();
                    for (int i = 0; i < numSamples; ++i)
                        samples[i] = pattern[static_cast<size_t> (i) % length];
                    break;
                }
                case 2:  // a sine with a few special values dropped in
                {
                    const double amplitude = std::abs (static_cast<double> (specialSample (in.byte())));
                    const double step = (in.byte() + 1) * 0.0123;
                    for (int i = 0; i < numSamples; ++i)
                        samples[i] = static_cast<float> (amplitude * std::sin (step * i + channel));
                    const int spikes = in.byte() % 4;
                    for (int s = 0; s < spikes && numSamples > 0; ++s)
                        samples[in.u16() % numSamples] = specialSample (in.byte());
                    break;
                }
                default:  // a constant
                {
                    const float value = specialSample (in.byte());
                    std::fill (samples, samples + numSamples, value);
                    break;
                }
            }
        }
    }

    bool bitIdentical (float a, float b)
    {
        return std::memcmp (&a, &b, sizeof (float)) == 0;
    }

    bool sameReading (const BandReading& a, const BandReading& b)
    {
        return bitIdentical (a.correlation, b.correlation) && bitIdentical (a.monoLossDb, b.monoLossDb)
            && bitIdentical (a.widthPercent, b.widthPercent) && bitIdentical (a.balanceDb, b.balanceDb)
            && bitIdentical (a.levelDb, b.levelDb);
    }

    bool isSilence (const BandReading& r)
    {
        return sameReading (r, BandReading::silence());
    }

    void checkReading (const BandReading& r, const char* set, int band)
    {
        if (isSilence (r))
            return;

        VESK_FUZZ_CHECK (std::isfinite (r.correlation) && r.correlation >= -1.0f && r.correlation <= 1.0f,
                         "%s reading %d: correlation %g", set, band, (double) r.correlation);
        // The mid power of the sum never exceeds the mean of the two channel powers, but the
        // three are smoothed separately: for nearly identical channels their rounding can put
        // the ratio an ulp or two above 1, a loss of some 1e-14 dB. It is shown as 0.
        VESK_FUZZ_CHECK (std::isfinite (r.monoLossDb) && r.monoLossDb >= -60.0f && r.monoLossDb <= 1.0e-9f,
                         "%s reading %d: mono loss %g", set, band, (double) r.monoLossDb);
        VESK_FUZZ_CHECK (std::isfinite (r.widthPercent) && r.widthPercent >= 0.0f && r.widthPercent <= 200.0f,
                         "%s reading %d: width %g", set, band, (double) r.widthPercent);
        VESK_FUZZ_CHECK (std::isfinite (r.balanceDb) && r.balanceDb >= -60.0f && r.balanceDb <= 60.0f,
                         "%s reading %d: balance %g", set, band, (double) r.balanceDb);
        VESK_FUZZ_CHECK (std::isfinite (r.levelDb) && r.levelDb >= -240.0f,
                         "%s reading %d: level %g", set, band, (double) r.levelDb);
    }

    struct AllReadings
    {
        std::array<BandReading, numBands> fast, slow;
    };

    AllReadings loadReadings (const StereoAnalyser& analyser)
    {
        AllReadings all;
        for (size_t band = 0; band < static_cast<size_t> (numBands); ++band)
        {
            all.fast[band] = analyser.fastReadings[band].load();
            all.slow[band] = analyser.slowReadings[band].load();
        }
        return all;
    }

    bool sameReadings (const AllReadings& a, const AllReadings& b)
    {
        for (size_t band = 0; band < static_cast<size_t> (numBands); ++band)
            if (! sameReading (a.fast[band], b.fast[band]) || ! sameReading (a.slow[band], b.slow[band]))
                return false;
        return true;
    }

    void checkReadings (const AllReadings& all)
    {
        for (size_t band = 0; band < static_cast<size_t> (numBands); ++band)
        {
            checkReading (all.fast[band], "fast", static_cast<int> (band));
            checkReading (all.slow[band], "slow", static_cast<int> (band));
        }
    }

    bool allSilence (const AllReadings& all)
    {
        for (size_t band = 0; band < static_cast<size_t> (numBands); ++band)
            if (! isSilence (all.fast[band]) || ! isSilence (all.slow[band]))
                return false;
        return true;
    }

    /** The value the engine measures for a sample: non-finite and (under the block's
        flush-to-zero mode) denormal samples count as 0. */
    double measured (float x)
    {
        return std::isfinite (x) && std::fpclassify (x) != FP_SUBNORMAL ? static_cast<double> (x) : 0.0;
    }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    ByteReader in (data, size);

    const int numChannels = in.byte() % (maxChannels + 1);
    const auto flags = in.byte();

    auto processor = std::make_unique<VeskAudioProcessor>();
    auto& analyser = processor->analyser;

    VESK_FUZZ_CHECK (processorSetup::setMatchingLayout (*processor, (flags & 1) != 0), "a mono or stereo layout must be accepted");

    juce::AudioBuffer<float> buffer (numChannels, maxBlockSize);
    juce::AudioBuffer<float> original (numChannels, maxBlockSize);
    juce::MidiBuffer midi;
    std::vector<ScopePoint> points, pending;  // drained, and expected but not drained yet
    points.reserve (StereoAnalyser::scopeCapacity);
    pending.reserve (StereoAnalyser::scopeCapacity);

    bool prepared = false;

    for (int step = 0; step < maxSteps && ! in.exhausted(); ++step)
    {
        const auto op = in.byte();
        const int ins = processor->getTotalNumInputChannels();

        if (op % 8 == 0)
        {
            // Between activations a host may change the layout, then prepares again.
            if ((op & 0x10) != 0)
                VESK_FUZZ_CHECK (processorSetup::setMatchingLayout (*processor, (op & 0x20) != 0), "layout change refused");

            const double rate = pickSampleRate (in);
            processorSetup::prepareAsHost (*processor, rate, maxBlockSize);
            prepared = true;

            const auto after = loadReadings (analyser);
            VESK_FUZZ_CHECK (allSilence (after), "preparation at %g Hz must publish silence", rate);
            VESK_FUZZ_CHECK (processor->monoInput.load() == (processor->getTotalNumInputChannels() < 2),
                             "mono flag after preparation with %d inputs", processor->getTotalNumInputChannels());
            continue;
        }

        const int numSamples = pickBlockSize (in);
        buffer.setSize (numChannels, numSamples, false, false, true);
        fillBlock (in, buffer, numSamples);
        original.makeCopyOf (buffer, true);

        const auto before = loadReadings (analyser);
        const auto writeBefore = analyser.scopeWriteIndex.load();

        processor->processBlock (buffer, midi);

        for (int channel = 0; channel < numChannels; ++channel)
        {
            const auto* out = buffer.getReadPointer (channel);
            const auto* was = original.getReadPointer (channel);

            for (int i = 0; i < numSamples; ++i)
            {
                if (channel < ins)
                    VESK_FUZZ_CHECK (bitIdentical (out[i], was[i]),
                                     "input channel %d sample %d changed (%g -> %g)", channel, i, (double) was[i], (double) out[i]);
                else
                    VESK_FUZZ_CHECK (bitIdentical (out[i], 0.0f),
                                     "channel %d beyond %d inputs not cleared at sample %d: %g", channel, ins, i, (double) out[i]);
            }
        }

        const auto after = loadReadings (analyser);
        const auto written = analyser.scopeWriteIndex.load() - writeBefore;

        if (numSamples == 0 || numChannels == 0)
        {
            VESK_FUZZ_CHECK (sameReadings (before, after), "an empty block changed the readings");
            VESK_FUZZ_CHECK (written == 0, "an empty block added %u points", written);
            continue;
        }

        checkReadings (after);

        if (! prepared)
            VESK_FUZZ_CHECK (allSilence (after), "a block before any preparation must leave silence");

        // One point per sample while the ring has room; the rest of the block is dropped.
        const auto room = StereoAnalyser::scopeCapacity - static_cast<uint32_t> (pending.size());
        const auto expectedPoints = std::min<uint32_t> (static_cast<uint32_t> (numSamples), room);
        VESK_FUZZ_CHECK (written == expectedPoints, "a block of %d samples with room for %u added %u points",
                         numSamples, room, written);

        {
            const auto* left = original.getReadPointer (0);
            const auto* right = (ins >= 2 && numChannels >= 2) ? original.getReadPointer (1) : left;

            juce::ScopedNoDenormals sameModeAsTheBlock;

            for (uint32_t i = 0; i < expectedPoints; ++i)
            {
                const double l = measured (left[i]);
                const double r = measured (right[i]);
                pending.push_back ({ static_cast<float> ((l + r) * 0.5), static_cast<float> ((l - r) * 0.5) });
            }
        }

        // Bit 6 of the step keeps the display closed: nothing drains the ring this time.
        if ((op & 0x40) != 0)
            continue;

        analyser.drainScopePoints (points);
        VESK_FUZZ_CHECK (points.size() == pending.size(), "drained %zu points, expected %zu", points.size(), pending.size());

        for (size_t i = 0; i < points.size(); ++i)
        {
            VESK_FUZZ_CHECK (std::isfinite (points[i].mid) && std::isfinite (points[i].side),
                             "point %zu is not finite", i);
            VESK_FUZZ_CHECK (points[i].mid == pending[i].mid && points[i].side == pending[i].side,
                             "point %zu is (%g, %g), expected (%g, %g)", i,
                             (double) points[i].mid, (double) points[i].side,
                             (double) pending[i].mid, (double) pending[i].side);
        }

        pending.clear();
    }

    return 0;
}
