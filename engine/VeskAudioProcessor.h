#pragma once

#include "StereoAnalyser.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

/** The plug-in's processor: passes audio through untouched and measures it. */
class VeskAudioProcessor : public juce::AudioProcessor
{
public:
    VeskAudioProcessor();
    ~VeskAudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** The analysis state: read by the editor (readings, scope ring). */
    StereoAnalyser analyser;

    /** True when the input had fewer than two channels at the last preparation. */
    std::atomic<bool> monoInput { false };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeskAudioProcessor)
};
