/*
 * Implements a pass-through processor that measures its input. prepareToPlay sets the analyser up
 * for the sample rate, and each processBlock hands the first two input channels to the analyser
 * and then publishes its readings, leaving the input channels as they are. Input and output
 * layouts must match and be either mono or stereo. No MIDI, programs or saved state are handled,
 * and a new editor is created on each request.
 */
#include "VeskAudioProcessor.h"
#include "VeskEditor.h"

VeskAudioProcessor::VeskAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
}

VeskAudioProcessor::~VeskAudioProcessor() = default;

const juce::String VeskAudioProcessor::getName() const   { return "VESK"; }

void VeskAudioProcessor::prepareToPlay (double sampleRate, int)
{
    analyser.prepare (sampleRate);
    // Sampled at preparation only, so the flag follows a layout change once the host prepares
    // again.
    monoInput.store (getTotalNumInputChannels() < 2, std::memory_order_seq_cst);
}

void VeskAudioProcessor::releaseResources() {}

void VeskAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const auto ins = getTotalNumInputChannels();
    const auto numSamples = buffer.getNumSamples();

    // Only channels beyond the inputs are ours to write; the inputs pass through untouched.
    for (auto channel = ins; channel < buffer.getNumChannels(); ++channel)
        buffer.clear (channel, 0, numSamples);

    // Extra output channels are already cleared by this point, so an early return still leaves
    // them silent.
    if (ins < 1 || numSamples == 0 || buffer.getNumChannels() < 1)
        return;

    const auto* left = buffer.getReadPointer (0);
    // With one input both pointers alias channel 0, so l equals r: correlation 1, width 0 % and
    // balance 0 dB.
    const auto* right = (ins >= 2 && buffer.getNumChannels() >= 2) ? buffer.getReadPointer (1) : left;

    analyser.processBlock (left, right, numSamples);
    // Readings are published after every block, however short.
    analyser.publishReadings();
}

double VeskAudioProcessor::getTailLengthSeconds() const  { return 0.0; }
bool VeskAudioProcessor::acceptsMidi() const             { return false; }
bool VeskAudioProcessor::producesMidi() const            { return false; }

juce::AudioProcessorEditor* VeskAudioProcessor::createEditor()  { return new VeskEditor (*this); }
bool VeskAudioProcessor::hasEditor() const                       { return true; }

int VeskAudioProcessor::getNumPrograms()                                  { return 1; }
int VeskAudioProcessor::getCurrentProgram()                               { return 0; }
void VeskAudioProcessor::setCurrentProgram (int)                          {}
const juce::String VeskAudioProcessor::getProgramName (int)               { return {}; }
void VeskAudioProcessor::changeProgramName (int, const juce::String&)     {}

void VeskAudioProcessor::getStateInformation (juce::MemoryBlock&)         {}
void VeskAudioProcessor::setStateInformation (const void*, int)           {}

bool VeskAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();

    if (in != out)
        return false;

    // Stereo in with mono out, for example, is refused by the equality test above.
    return out == juce::AudioChannelSet::mono() || out == juce::AudioChannelSet::stereo();
}

// The framework's entry point: one processor per plug-in instance.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VeskAudioProcessor();
}
