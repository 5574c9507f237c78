// What the processor answers the framework and the host outside of audio:
// identity, buses, programs, state, the layout rule and the editor.

#include "ProcessorFixture.h"
#include "VeskEditor.h"

using fixture::AnalyserSnapshot;
using fixture::makeLayout;
using fixture::noiseBuffer;
using fixture::PreparedProcessor;

TEST (ProcessorContract, AnswersAsAPureAnalyser)
{
    VeskAudioProcessor processor;

    // The name, zero tail, no MIDI and zero latency together describe a processor that only
    // measures and passes audio through.
    EXPECT_EQ (processor.getName(), juce::String ("VESK"));
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getLatencySamples(), 0);
    // Only single-precision processing is offered, so a host sends 32-bit samples.
    EXPECT_FALSE (processor.supportsDoublePrecisionProcessing());

    // No parameters of its own, so the framework's client supplies the bypass switch.
    EXPECT_TRUE (processor.getParameters().isEmpty());
    EXPECT_EQ (processor.getBypassParameter(), nullptr);

    EXPECT_FALSE (processor.monoInput.load());
}

TEST (ProcessorContract, HasOneUnnamedProgramThatCannotBeChanged)
{
    VeskAudioProcessor processor;

    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    // The single program has an empty name.
    EXPECT_TRUE (processor.getProgramName (0).isEmpty());

    // Program 3 does not exist, and the processor has only one program; neither switching nor
    // renaming changes anything.
    processor.setCurrentProgram (3);
    processor.changeProgramName (0, "Renamed");

    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_TRUE (processor.getProgramName (0).isEmpty());
}

TEST (ProcessorContract, DeclaresOneStereoInputAndOneStereoOutputBus)
{
    VeskAudioProcessor processor;

    struct Expected { bool isInput; const char* name; };

    for (const auto& e : { Expected { true, "Input" }, Expected { false, "Output" } })
    {
        SCOPED_TRACE (e.name);
        // Exactly one bus per direction, named "Input" and "Output", main, enabled and stereo both
        // by default and now.
        ASSERT_EQ (processor.getBusCount (e.isInput), 1);

        const auto* bus = processor.getBus (e.isInput, 0);
        ASSERT_NE (bus, nullptr);
        EXPECT_EQ (bus->getName(), juce::String (e.name));
        EXPECT_TRUE (bus->isMain());
        EXPECT_TRUE (bus->isEnabled());
        EXPECT_TRUE (bus->isEnabledByDefault());
        EXPECT_EQ (bus->getCurrentLayout(), juce::AudioChannelSet::stereo());
        EXPECT_EQ (bus->getDefaultLayout(), juce::AudioChannelSet::stereo());

        // The bus count is fixed: the host can neither add nor remove buses.
        EXPECT_FALSE (processor.canAddBus (e.isInput));
        EXPECT_FALSE (processor.canRemoveBus (e.isInput));
    }

    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
}

TEST (ProcessorContract, LayoutRuleAcceptsOnlyMonoToMonoAndStereoToStereo)
{
    using Set = juce::AudioChannelSet;

    struct Case { const char* what; Set in, out; bool accepted; };

    const Case cases[] = {
        { "mono / mono",                 Set::mono(),                Set::mono(),                true  },
        { "stereo / stereo",             Set::stereo(),              Set::stereo(),              true  },
        { "mono / stereo",               Set::mono(),                Set::stereo(),              false },
        { "stereo / mono",               Set::stereo(),              Set::mono(),                false },
        { "LCR / LCR",                   Set::createLCR(),           Set::createLCR(),           false },
        { "quadraphonic / quadraphonic", Set::quadraphonic(),        Set::quadraphonic(),        false },
        { "5.1 / 5.1",                   Set::create5point1(),       Set::create5point1(),       false },
        { "two discrete / two discrete", Set::discreteChannels (2),  Set::discreteChannels (2),  false },
        { "disabled / disabled",         Set::disabled(),            Set::disabled(),            false },
        { "disabled / stereo",           Set::disabled(),            Set::stereo(),              false },
        { "stereo / disabled",           Set::stereo(),              Set::disabled(),            false },
        { "disabled / mono",             Set::disabled(),            Set::mono(),                false },
        { "mono / disabled",             Set::mono(),                Set::disabled(),            false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        VeskAudioProcessor processor;
        const auto layout = makeLayout (c.in, c.out);

        EXPECT_EQ (processor.isBusesLayoutSupported (layout), c.accepted);

        // Through the framework, as the client applies a host's arrangement:
        // an accepted layout is applied, a refused one leaves stereo in place.
        EXPECT_EQ (processor.setBusesLayout (layout), c.accepted);
        // A refused layout leaves the default stereo buses, so for example "mono / stereo" still
        // reports 2 inputs and 2 outputs.
        const auto expectedChannels = c.accepted ? c.in.size() : 2;
        EXPECT_EQ (processor.getTotalNumInputChannels(), expectedChannels);
        EXPECT_EQ (processor.getTotalNumOutputChannels(), expectedChannels);
    }

    VeskAudioProcessor processor;
    // A layout with no buses at all is refused as well.
    EXPECT_FALSE (processor.isBusesLayoutSupported (juce::AudioProcessor::BusesLayout {}))
        << "a layout without any bus";
}

TEST (ProcessorContract, ContributesNoStateAndIgnoresAnyRestoredState)
{
    PreparedProcessor p;
    auto block = noiseBuffer (2, 480, 11);
    p.process (block);

    juce::MemoryBlock saved;
    p.processor->getStateInformation (saved);
    // The processor writes no bytes of its own.
    EXPECT_EQ (saved.getSize(), 0u);

    // The framework appends its own section to whatever the processor wrote:
    // the processor must leave what is already in the block alone.
    juce::MemoryBlock withHeader ("host", 4);
    p.processor->getStateInformation (withHeader);
    EXPECT_EQ (withHeader, juce::MemoryBlock ("host", 4));

    const auto before = p.snapshot();

    // A fixed, non-empty byte pattern the processor never produced.
    juce::MemoryBlock junk (1000);
    for (size_t i = 0; i < junk.getSize(); ++i)
        junk[i] = static_cast<char> ((i * 37u + 11u) & 0xff);

    // Arbitrary bytes, the processor's own empty state, and a null pointer with size 0 must each
    // be accepted without touching analysis or layout.
    p.processor->setStateInformation (junk.getData(), static_cast<int> (junk.getSize()));
    p.processor->setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    p.processor->setStateInformation (nullptr, 0);

    EXPECT_EQ (AnalyserSnapshot::difference (before, p.snapshot()), "");
    // Restoring state does not change the stereo layout either.
    EXPECT_EQ (p.processor->getTotalNumInputChannels(), 2);
}

TEST (ProcessorContract, CreatesItsEditorForItself)
{
    VeskAudioProcessor processor;

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_NE (dynamic_cast<VeskEditor*> (editor.get()), nullptr);
    // The editor is bound to the processor that created it.
    EXPECT_EQ (&editor->processor, &processor);

    // While it is open the framework hands out the same editor again.
    EXPECT_EQ (processor.createEditorIfNeeded(), editor.get());
    EXPECT_EQ (processor.getActiveEditor(), editor.get());

    // Destroying the editor clears the processor's active-editor pointer.
    editor.reset();
    EXPECT_EQ (processor.getActiveEditor(), nullptr);
}
