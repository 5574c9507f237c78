#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** What a host does to a processor before it plays: choose the buses, then
    announce the rate and block size and prepare. Shared by the tests, the
    fuzz targets, the stress runs and the benchmarks. */
namespace processorSetup
{
    inline juce::AudioProcessor::BusesLayout makeLayout (const juce::AudioChannelSet& in,
                                                        const juce::AudioChannelSet& out)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (in);
        layout.outputBuses.add (out);
        return layout;
    }

    /** Mono in and out, or stereo in and out; false when the processor refuses it. */
    inline bool setMatchingLayout (juce::AudioProcessor& processor, bool mono)
    {
        const auto set = mono ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        return processor.setBusesLayout (makeLayout (set, set));
    }

    /** As a host activates a processor: the details first, then the preparation. */
    inline void prepareAsHost (juce::AudioProcessor& processor, double sampleRate, int blockSize)
    {
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
    }
}
