// The engine's cost per stereo sample pair, next to the two obvious
// alternatives: the plain scalar model and a juce::dsp version.

#include "BenchInput.h"
#include "JuceDspReference.h"
#include "ProcessorSetup.h"
#include "ScalarReference.h"
#include "VeskAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace
{
    constexpr double sampleRate = 48000.0;

    /** Seconds per sample pair, from the benchmark's time and the block size. */
    benchmark::Counter perPair (int blockSize)
    {
        return benchmark::Counter (static_cast<double> (blockSize),
                                   benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    }

    /** A processor prepared at 48 kHz with a stereo or a mono layout. */
    std::unique_ptr<VeskAudioProcessor> makeProcessor (bool mono, int blockSize)
    {
        auto processor = std::make_unique<VeskAudioProcessor>();

        if (mono)
            processorSetup::setMatchingLayout (*processor, true);

        processor->prepareToPlay (sampleRate, blockSize);
        return processor;
    }

    /** One block through the processor, with the display's part played by
        marking every point taken, as a display keeping up would. */
    struct ProcessorRunner
    {
        ProcessorRunner (bool mono, int blockSizeToUse)
            : processor (makeProcessor (mono, blockSizeToUse)), blockSize (blockSizeToUse), channels (mono ? 1 : 2) {}

        void run (int offset)
        {
            auto& noise = benchinput::stereoNoise();
            float* data[2] = { noise.left.data() + offset, noise.right.data() + offset };
            buffer.setDataToReferTo (data, channels, blockSize);

            auto& a = processor->analyser;
            a.scopeReadIndex.store (a.scopeWriteIndex.load (std::memory_order_acquire), std::memory_order_release);
            processor->processBlock (buffer, midi);
        }

        std::unique_ptr<VeskAudioProcessor> processor;
        int blockSize, channels;
        juce::AudioBuffer<float> buffer;
        juce::MidiBuffer midi;
    };

    /** The same block through the scalar model, as a processor would call it. */
    struct ScalarRunner
    {
        explicit ScalarRunner (int blockSizeToUse) : blockSize (blockSizeToUse)   { model->prepare (sampleRate); }

        void run (int offset)
        {
            auto& noise = benchinput::stereoNoise();
            juce::ScopedNoDenormals noDenormals;
            model->readIndex = model->writeIndex;
            model->processBlock (noise.left.data() + offset, noise.right.data() + offset, blockSize);
            model->publish();
        }

        std::unique_ptr<reference::ScalarAnalyser> model = std::make_unique<reference::ScalarAnalyser>();
        int blockSize;
    };

    /** The same block through the juce::dsp version. */
    struct JuceDspRunner
    {
        explicit JuceDspRunner (int blockSizeToUse) : blockSize (blockSizeToUse)   { model->prepare (sampleRate, blockSize); }

        void run (int offset)
        {
            auto& noise = benchinput::stereoNoise();
            juce::ScopedNoDenormals noDenormals;
            model->consumeAll();
            model->process (noise.left.data() + offset, noise.right.data() + offset, blockSize);
            model->publish();
        }

        std::unique_ptr<JuceDspAnalyser> model = std::make_unique<JuceDspAnalyser>();
        int blockSize;
    };

    int nextOffset (int offset, int blockSize)
    {
        offset += blockSize;
        return offset + blockSize > benchinput::StereoNoise::length ? 0 : offset;
    }

    template <class Runner>
    void runBlocks (benchmark::State& state, Runner& runner, int blockSize)
    {
        int offset = 0;

        for (auto _ : state)
        {
            runner.run (offset);
            offset = nextOffset (offset, blockSize);
        }

        state.counters["per_pair"] = perPair (blockSize);
    }
}

//==============================================================================
/** VeskAudioProcessor::processBlock on white noise; args: block size, input channels. */
static void Processor (benchmark::State& state)
{
    const auto blockSize = static_cast<int> (state.range (0));
    ProcessorRunner runner (state.range (1) == 1, blockSize);
    runBlocks (state, runner, blockSize);
}
BENCHMARK (Processor)->ArgNames ({ "block", "channels" })
    ->Args ({ 32, 2 })->Args ({ 512, 2 })->Args ({ 4096, 2 })
    ->Args ({ 32, 1 })->Args ({ 512, 1 })->Args ({ 4096, 1 });

/** The plain scalar model, one channel and one section after the other. */
static void ScalarReference (benchmark::State& state)
{
    const auto blockSize = static_cast<int> (state.range (0));
    ScalarRunner runner (blockSize);
    runBlocks (state, runner, blockSize);
}
BENCHMARK (ScalarReference)->ArgName ("block")->Arg (512);

/** The juce::dsp::LinkwitzRileyFilter<double> version. */
static void JuceDspReference (benchmark::State& state)
{
    const auto blockSize = static_cast<int> (state.range (0));
    JuceDspRunner runner (blockSize);
    runBlocks (state, runner, blockSize);
}
BENCHMARK (JuceDspReference)->ArgName ("block")->Arg (512);

/** The three side by side on the same blocks, timed in turn within each
    iteration, so that clock changes hit all three alike. The counters are
    the references' time over the processor's. */
static void Ratios (benchmark::State& state)
{
    const auto blockSize = static_cast<int> (state.range (0));
    ProcessorRunner engine (false, blockSize);
    ScalarRunner scalar (blockSize);
    JuceDspRunner juceDsp (blockSize);

    using Clock = std::chrono::steady_clock;
    Clock::duration engineTime {}, scalarTime {}, juceDspTime {};
    int offset = 0;

    for (auto _ : state)
    {
        const auto t0 = Clock::now();
        engine.run (offset);
        const auto t1 = Clock::now();
        scalar.run (offset);
        const auto t2 = Clock::now();
        juceDsp.run (offset);
        const auto t3 = Clock::now();

        engineTime += t1 - t0;
        scalarTime += t2 - t1;
        juceDspTime += t3 - t2;
        offset = nextOffset (offset, blockSize);
    }

    const auto engineSeconds = std::chrono::duration<double> (engineTime).count();
    state.counters["vs_scalar"] = std::chrono::duration<double> (scalarTime).count() / engineSeconds;
    state.counters["vs_juce_dsp"] = std::chrono::duration<double> (juceDspTime).count() / engineSeconds;
    state.counters["engine_per_pair"] = engineSeconds / (static_cast<double> (state.iterations()) * blockSize);
}
BENCHMARK (Ratios)->ArgName ("block")->Arg (512);

/** Each block loop of the analyser (processBlock and the publication) at 512
    samples; loops this CPU cannot run are skipped. */
static void AnalyserLoop (benchmark::State& state)
{
    const auto loop = static_cast<StereoAnalyser::BlockLoop> (state.range (0));

    if (! StereoAnalyser::canRun (loop))
    {
        state.SkipWithError ("not available on this CPU or compiler");
        return;
    }

    constexpr int blockSize = 512;
    auto analyser = std::make_unique<StereoAnalyser>();
    analyser->prepare (sampleRate);
    auto& noise = benchinput::stereoNoise();
    int offset = 0;

    for (auto _ : state)
    {
        juce::ScopedNoDenormals noDenormals;
        analyser->scopeReadIndex.store (analyser->scopeWriteIndex.load());
        analyser->processBlock (loop, noise.left.data() + offset, noise.right.data() + offset, blockSize);
        analyser->publishReadings();
        offset = nextOffset (offset, blockSize);
    }

    state.counters["per_pair"] = perPair (blockSize);
}
BENCHMARK (AnalyserLoop)->ArgName ("loop")
    ->Arg (static_cast<int> (StereoAnalyser::BlockLoop::scalar))
    ->Arg (static_cast<int> (StereoAnalyser::BlockLoop::sse2Lanes))
    ->Arg (static_cast<int> (StereoAnalyser::BlockLoop::vectorLanes))
    ->Arg (static_cast<int> (StereoAnalyser::BlockLoop::avx2Lanes));

/** The processor's size: everything the engine keeps lives inside it. */
static void ProcessorFootprint (benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize (sizeof (VeskAudioProcessor));

    state.counters["processor_bytes"] = static_cast<double> (sizeof (VeskAudioProcessor));
    state.counters["analyser_bytes"] = static_cast<double> (sizeof (StereoAnalyser));
}
BENCHMARK (ProcessorFootprint)->Iterations (1);
