/*
 * Test helpers for the processor: byte-level comparisons, a copy of the analyser's state,
 * repeatable noise, and a processor wrapped the way a host leaves it. PreparedProcessor owns the
 * processor and one MIDI buffer, and it prepares the processor in its constructor. Tests feed
 * blocks through process() and take snapshot() between blocks. difference() then compares two
 * snapshots in a fixed order and returns the name of the first part that differs, or an empty
 * string when every part matches.
 */
#pragma once

#include "ProcessorSetup.h"
#include "VeskAudioProcessor.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace fixture
{
    /** Compares the object representations: tells NaN payloads and signed zeros apart. */
    template <typename T>
    bool sameBits (const T& a, const T& b)
    {
        return std::memcmp (&a, &b, sizeof (T)) == 0;
    }

    /** A copy of everything the analyser keeps, taken between blocks. */
    struct AnalyserSnapshot
    {
        /* The crossovers and moments are copied as whole objects, so sameBits later compares their
           raw bytes. */
        std::array<LinkwitzRileySplit, 2> split1k, split150, splitHigh;
        std::array<StereoMoments, numBands> fastMoments, slowMoments;
        std::array<BandReading, numBands> fastReadings, slowReadings;
        uint32_t writeIndex = 0, readIndex = 0;
        std::vector<ScopePoint> ring;

        /* Plain members are copied directly. Readings and ring indices are atomics and are read
           with load(), and the ring is copied point by point into the vector. */
        static AnalyserSnapshot of (const StereoAnalyser& a)
        {
            AnalyserSnapshot s;
            s.split1k = a.split1k;
            s.split150 = a.split150;
            s.splitHigh = a.splitHigh;
            s.fastMoments = a.fastMoments;
            s.slowMoments = a.slowMoments;

            /* Each band's reading is loaded on its own, so the copy is taken one band at a time
               rather than as one load. */
            for (size_t band = 0; band < static_cast<size_t> (numBands); ++band)
            {
                s.fastReadings[band] = a.fastReadings[band].load();
                s.slowReadings[band] = a.slowReadings[band].load();
            }

            s.writeIndex = a.scopeWriteIndex.load();
            s.readIndex = a.scopeReadIndex.load();
            s.ring.assign (a.scopePoints.begin(), a.scopePoints.end());
            return s;
        }

        /** Names the first part of the analysis state (filters, moments, readings) that differs. */
        static std::string analysisDifference (const AnalyserSnapshot& a, const AnalyserSnapshot& b)
        {
            /* The checks run in a fixed order and stop at the first mismatch. If both crossovers
               differ, only "1 kHz crossover" is reported. */
            if (! sameBits (a.split1k, b.split1k))           return "1 kHz crossover";
            if (! sameBits (a.split150, b.split150))         return "150 Hz crossover";
            if (! sameBits (a.splitHigh, b.splitHigh))       return "upper crossover";
            if (! sameBits (a.fastMoments, b.fastMoments))   return "300 ms moments";
            if (! sameBits (a.slowMoments, b.slowMoments))   return "3 s moments";
            if (! sameBits (a.fastReadings, b.fastReadings)) return "300 ms readings";
            if (! sameBits (a.slowReadings, b.slowReadings)) return "3 s readings";
            return {};
        }

        /** Names the first part of the whole state, ring included, that differs. */
        static std::string difference (const AnalyserSnapshot& a, const AnalyserSnapshot& b)
        {
            /* Analysis state is checked first, so ring indices and points are reported only when
               everything before them matches. */
            if (auto d = analysisDifference (a, b); ! d.empty())
                return d;

            if (a.writeIndex != b.writeIndex)  return "ring write index";
            if (a.readIndex != b.readIndex)    return "ring read index";

            if (std::memcmp (a.ring.data(), b.ring.data(), a.ring.size() * sizeof (ScopePoint)) != 0)
                return "ring points";

            return {};
        }
    };

    /** Deterministic noise in [-0.5, 0.5). */
    class Noise
    {
    public:
        /* A seed of 0 never changes under the xor-shifts, so every call would return -0.5. */
        explicit Noise (uint64_t seed) : state (seed) {}

        float next() noexcept
        {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            /* state >> 11 keeps the top 53 bits, and multiplying by 2^-53 maps them into [0, 1).
               Subtracting 0.5 gives [-0.5, 0.5) before rounding to float. */
            return static_cast<float> (static_cast<double> (state >> 11) * 0x1.0p-53 - 0.5);
        }

        /* Channels are filled one after another from one stream. The same seed therefore gives
           different right-channel samples for different block lengths. */
        void fill (juce::AudioBuffer<float>& buffer)
        {
            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample (channel, i, next());
        }

    private:
        uint64_t state;
    };

    inline juce::AudioBuffer<float> noiseBuffer (int channels, int samples, uint64_t seed)
    {
        juce::AudioBuffer<float> buffer (channels, samples);
        Noise (seed).fill (buffer);
        return buffer;
    }

    /** True when every sample of the two channels has the same bits. */
    inline bool sameChannel (const juce::AudioBuffer<float>& a, int channelA,
                             const juce::AudioBuffer<float>& b, int channelB)
    {
        /* Sample counts are compared first, so the memcmp only runs over an equal length. Because
           bytes are compared, +0 and -0 differ, and two NaNs match only with equal payloads. */
        return a.getNumSamples() == b.getNumSamples()
            && std::memcmp (a.getReadPointer (channelA), b.getReadPointer (channelB),
                            sizeof (float) * static_cast<size_t> (a.getNumSamples())) == 0;
    }

    inline bool isSilentChannel (const juce::AudioBuffer<float>& buffer, int channel)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const float x = buffer.getSample (channel, i);

            /* Written as !(x == 0) so that a NaN counts as not silent, while -0.0f still counts as
               silent. */
            if (! (x == 0.0f))
                return false;
        }

        return true;
    }

    using processorSetup::makeLayout;

    /** A processor in the state a host leaves it in: constructed, then prepared. */
    struct PreparedProcessor
    {
        /* Defaults are 48 kHz and 512-sample blocks. */
        explicit PreparedProcessor (double sampleRate = 48000.0, int blockSize = 512)
        {
            prepare (sampleRate, blockSize);
        }

        void prepare (double sampleRate, int blockSize = 512)
        {
            processorSetup::prepareAsHost (*processor, sampleRate, blockSize);
        }

        void process (juce::AudioBuffer<float>& buffer)
        {
            processor->processBlock (buffer, midi);
        }

        AnalyserSnapshot snapshot() const  { return AnalyserSnapshot::of (processor->analyser); }

        /* The member initialiser runs before the constructor body, so the processor exists when
           prepare() is called. */
        std::unique_ptr<VeskAudioProcessor> processor = std::make_unique<VeskAudioProcessor>();
        /* The same MIDI buffer is passed to every block and is never cleared here. */
        juce::MidiBuffer midi;
    };
}
