/*
 * Loads the plug-in binary once per process and drives it through the host side of VST3, alongside
 * helpers that build and compare test audio. PluginModule is a lazily created process-wide object:
 * get() dlopens the binary, runs ModuleEntry, takes the factory and gives it the host context, and
 * unload() destroys it, which releases the factory, calls ModuleExit and dlcloses. PluginInstance
 * asks that module for a component and its controller, initialises and connects them, and records
 * whether it is active and processing, so its destructor undoes only what succeeded. Processing
 * setup goes before activate(), and process() switches processing on by itself on first use.
 */
#include "PluginHost.h"

#include <dlfcn.h>

#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace host
{
    namespace
    {
        using ModuleEntryFunction = bool (*) (void*);
        using ModuleExitFunction = bool (*)();
        using GetFactoryFunction = IPluginFactory* (PLUGIN_API*)();

        // The function-local static holds the one PluginModule; null means nothing is loaded, and
        // only get() and unload() touch it.
        std::unique_ptr<PluginModule>& loadedModule()
        {
            static std::unique_ptr<PluginModule> module;
            return module;
        }

        // Names the folder under Contents that a bundle uses for this CPU; any other target stops
        // at compile time through #error.
        const char* architectureFolder()
        {
           #if defined(__x86_64__)
            return "x86_64-linux";
           #elif defined(__aarch64__)
            return "aarch64-linux";
           #elif defined(__i386__)
            return "i386-linux";
           #else
            #error "no VST3 bundle folder known for this architecture"
           #endif
        }

        // Every setup failure here throws, so a test sees an exception with the reason instead of
        // going on with a half-built object.
        [[noreturn]] void fail (const std::string& what)
        {
            throw std::runtime_error (what);
        }
    }

    //==============================================================================
    std::filesystem::path PluginModule::bundlePath()
    {
        // weakly_canonical resolves the leading part of the configured path that exists and
        // normalises the rest lexically, so a bundle that is not built yet still yields a path.
        return std::filesystem::weakly_canonical (VESK_VST3_BUNDLE);
    }

    std::filesystem::path PluginModule::binaryPath()
    {
        // A host derives the binary from the bundle: Contents/<architecture>/<bundle stem>.so
        const auto bundle = bundlePath();
        // Example: a bundle at /b/P.vst3 on x86_64 gives /b/P.vst3/Contents/x86_64-linux/P.so,
        // since stem() drops the .vst3 extension.
        return bundle / "Contents" / architectureFolder() / (bundle.stem().string() + ".so");
    }

    PluginModule& PluginModule::get()
    {
        auto& module = loadedModule();

        // When new PluginModule() throws, reset is never reached and the pointer stays null, so
        // the next get() tries the load again.
        if (module == nullptr)
            module.reset (new PluginModule());

        return *module;
    }

    void PluginModule::unload()
    {
        // Resetting runs the destructor, which unloads the binary, and the next get() loads it
        // afresh; with nothing loaded, this does nothing.
        loadedModule().reset();
    }

    PluginModule::PluginModule()
    {
        const auto path = binaryPath();
        // RTLD_LOCAL keeps the module's symbols out of the global lookup scope for libraries
        // loaded later; RTLD_LAZY resolves functions on their first call.
        handle = ::dlopen (path.c_str(), RTLD_LAZY | RTLD_LOCAL);

        if (handle == nullptr)
            fail (std::string ("cannot load ") + path.string() + ": " + ::dlerror());

        // Both entry points are looked up before either is called, so a binary missing one fails
        // before ModuleEntry runs.
        auto entry = reinterpret_cast<ModuleEntryFunction> (symbol ("ModuleEntry"));
        auto getFactory = reinterpret_cast<GetFactoryFunction> (symbol ("GetPluginFactory"));

        if (entry == nullptr || getFactory == nullptr)
            fail ("the module lacks ModuleEntry or GetPluginFactory");

        // ModuleEntry gets the dlopen handle and must succeed before the factory is requested.
        if (! entry (handle))
            fail ("ModuleEntry failed");

        pluginFactory.reset (getFactory());

        if (! pluginFactory)
            fail ("GetPluginFactory returned nothing");

        // Hosts hand their context, with the run loop, to the factory first.
        hostApp = new HostApplication();

        // When factory3() yields nothing, the factory never receives the context, and instances
        // get it only through initialize.
        if (auto f3 = factory3())
            f3->setHostContext (static_cast<Vst::IHostApplication*> (hostApp));
    }

    PluginModule::~PluginModule()
    {
        // The factory object's code lives in the binary, so it is released before ModuleExit and
        // dlclose.
        pluginFactory.reset();

        // Without a ModuleExit symbol, the binary is closed with no exit call.
        if (auto exit = reinterpret_cast<ModuleExitFunction> (symbol ("ModuleExit")))
            exit();

        ::dlclose (handle);

        // The host application object is released last, after the binary is closed.
        if (hostApp != nullptr)
            hostApp->release();
    }

    void* PluginModule::symbol (const char* name) const
    {
        return ::dlsym (handle, name);
    }

    // Copies the 16-byte id of the first class whose category string matches exactly; classes
    // whose info cannot be read are skipped, and no match throws.
    std::vector<char> PluginModule::classId (const char* category) const
    {
        for (int32 i = 0; i < pluginFactory->countClasses(); ++i)
        {
            PClassInfo info {};

            if (pluginFactory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, category) == 0)
                return std::vector<char> (info.cid, info.cid + sizeof (TUID));
        }

        fail (std::string ("no class of category ") + category);
    }

    //==============================================================================
    PluginInstance::PluginInstance()
    {
        // Creating an instance loads the binary if no module is loaded yet.
        auto& module = PluginModule::get();
        auto* context = static_cast<Vst::IHostApplication*> (&module.hostApplication());

        const auto componentId = module.classId (kVstAudioEffectClass);
        void* object = nullptr;

        // Both the result code and the pointer are checked, so a factory that reports success
        // without an object still fails.
        if (module.factory()->createInstance (componentId.data(), Vst::IComponent_iid, &object) != kResultOk || object == nullptr)
            fail ("the factory created no audio component");

        component.reset (static_cast<Vst::IComponent*> (object));

        if (component->initialize (context) != kResultOk)
            fail ("the component refused to initialise");

        // processor is a second interface on the component object, used for setup, bus layouts and
        // audio.
        processor = query<Vst::IAudioProcessor> (component.get(), Vst::IAudioProcessor_iid);

        // Hosts switch on the audio buses they connect; here, all of them.
        for (const auto direction : { Vst::kInput, Vst::kOutput })
            for (int32 bus = 0; bus < component->getBusCount (Vst::kAudio, direction); ++bus)
                if (component->activateBus (Vst::kAudio, direction, bus, true) != kResultTrue)
                    fail ("an audio bus cannot be activated");

        // Filled in by the component; the controller is created from this id, not found by
        // category.
        TUID controllerId {};

        if (component->getControllerClassId (controllerId) != kResultOk)
            fail ("the component names no controller");

        object = nullptr;

        if (module.factory()->createInstance (controllerId, Vst::IEditController_iid, &object) != kResultOk || object == nullptr)
            fail ("the factory created no edit controller");

        controller.reset (static_cast<Vst::IEditController*> (object));

        if (controller->initialize (context) != kResultOk)
            fail ("the controller refused to initialise");

        // handler is a raw pointer, released in the destructor after the controller has been told
        // to drop it.
        handler = new ComponentHandler();
        controller->setComponentHandler (handler);

        // Component and controller of one instance talk to each other directly.
        componentPoint = query<Vst::IConnectionPoint> (component.get(), Vst::IConnectionPoint_iid);
        controllerPoint = query<Vst::IConnectionPoint> (controller.get(), Vst::IConnectionPoint_iid);

        if (! componentPoint || ! controllerPoint)
            fail ("component or controller cannot be connected");

        // Each side is told about the other, so messages can flow both ways.
        componentPoint->connect (controllerPoint.get());
        controllerPoint->connect (componentPoint.get());
    }

    PluginInstance::~PluginInstance()
    {
        // The flags record only calls that succeeded, so teardown reverses exactly those:
        // processing off, then inactive, then disconnect, then terminate.
        if (processing)
            processor->setProcessing (false);

        if (active)
            component->setActive (false);

        if (componentPoint && controllerPoint)
        {
            componentPoint->disconnect (controllerPoint.get());
            controllerPoint->disconnect (componentPoint.get());
        }

        componentPoint.reset();
        controllerPoint.reset();

        if (controller)
        {
            // The controller drops the handler before terminate, so releasing the handler at the
            // end leaves no controller still pointing at it.
            controller->setComponentHandler (nullptr);
            controller->terminate();
        }

        if (component)
            component->terminate();

        processor.reset();
        controller.reset();
        component.reset();

        if (handler != nullptr)
            handler->release();
    }

    tresult PluginInstance::setup (double sampleRate, int32 maxBlock, int32 sampleSize)
    {
        // Fields in ProcessSetup order: mode, sample size, maximum block, rate; the mode is always
        // realtime and the result is whatever setupProcessing returns.
        Vst::ProcessSetup setup { Vst::kRealtime, sampleSize, maxBlock, sampleRate };
        return processor->setupProcessing (setup);
    }

    tresult PluginInstance::activate()
    {
        const auto result = component->setActive (true);
        // Once set, active stays true until a deactivate succeeds; a failing later activate does
        // not clear it.
        active = active || result == kResultOk;
        return result;
    }

    tresult PluginInstance::deactivate()
    {
        // processing stays set when setProcessing(false) fails, so the destructor tries again.
        if (processing)
            processing = processor->setProcessing (false) != kResultOk;

        const auto result = component->setActive (false);
        // active is cleared only when setActive(false) succeeds.
        active = active && result != kResultOk;
        return result;
    }

    tresult PluginInstance::process (std::vector<std::vector<float>>& input,
                                     std::vector<std::vector<float>>& output,
                                     Vst::IParameterChanges* changes)
    {
        // The first process() call switches processing on; if that fails, the flag stays false and
        // each later call tries again, while the block is still sent to process.
        if (! processing)
            processing = processor->setProcessing (true) == kResultOk;

        std::vector<float*> inputPointers, outputPointers;

        // The bus structs only point into these pointer vectors, which stay alive until the
        // process call returns.
        for (auto& channel : input)
            inputPointers.push_back (channel.data());

        for (auto& channel : output)
            outputPointers.push_back (channel.data());

        Vst::AudioBusBuffers inputBus, outputBus;
        // Each vector of channels forms one bus, so exactly one input and one output bus are
        // passed; handing the same vector for both gives in-place processing with shared channel
        // pointers.
        inputBus.numChannels = static_cast<int32> (input.size());
        inputBus.channelBuffers32 = inputPointers.data();
        outputBus.numChannels = static_cast<int32> (output.size());
        outputBus.channelBuffers32 = outputPointers.data();

        Vst::ProcessData data;
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        // The sample count comes from the first input channel, so every channel and the output are
        // expected to be that long; empty input gives a 0-sample block.
        data.numSamples = input.empty() ? 0 : static_cast<int32> (input.front().size());
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &inputBus;
        data.outputs = &outputBus;
        // A null changes pointer sends the block without parameter changes.
        data.inputParameterChanges = changes;

        return processor->process (data);
    }

    tresult PluginInstance::flushParameters (Vst::IParameterChanges& changes)
    {
        // Only the parameter changes are set; the bus and sample fields keep what the ProcessData
        // constructor gives them, so no audio travels with this call.
        Vst::ProcessData data;
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.inputParameterChanges = &changes;
        return processor->process (data);
    }

    std::vector<char> PluginInstance::saveState()
    {
        Ref<MemoryStream> stream (new MemoryStream());

        // A refused getState throws rather than returning partial bytes.
        if (component->getState (stream.get()) != kResultOk)
            fail ("getState failed");

        return stream->data;
    }

    tresult PluginInstance::restoreState (const std::vector<char>& state)
    {
        Ref<MemoryStream> stream (new MemoryStream (state));
        // The component's result is returned; the controller's is not checked.
        const auto result = component->setState (stream.get());

        // Hosts then hand the same data to the controller.
        stream->seek (0, IBStream::kIBSeekSet, nullptr);
        controller->setComponentState (stream.get());
        return result;
    }

    //==============================================================================
    std::vector<std::vector<float>> testSignal (int channels, int samples, uint32 seed)
    {
        auto block = silence (channels, samples);
        // The seed is spread by a multiply and offset by 1, then a linear congruential step per
        // sample fills channel after channel, so equal seeds give equal blocks.
        uint32 state = seed * 2654435761u + 1u;

        for (auto& channel : block)
        {
            for (auto& x : channel)
            {
                state = state * 1664525u + 1013904223u;
                // The top 24 of 32 bits divided by 2^24 give [0, 1), so samples lie in [-0.5,
                // 0.5); for example state >> 8 = 8388608 gives 0.5 - 0.5 = 0.0.
                x = static_cast<float> (state >> 8) / 16777216.0f - 0.5f;
            }
        }

        // NaN, infinities, a denormal, negative zero and a huge finite value: values that
        // arithmetic or an == comparison would change or blur, so only a bit-exact pass-through
        // keeps them.
        const float awkward[] = { std::numeric_limits<float>::quiet_NaN(),
                                  std::numeric_limits<float>::infinity(),
                                  -std::numeric_limits<float>::infinity(),
                                  std::numeric_limits<float>::denorm_min(),
                                  -0.0f,
                                  1.0e30f };

        for (size_t i = 0; i < std::size (awkward); ++i)
        {
            // Channels alternate, so with two channels the even entries land on channel 0 and the
            // odd ones on channel 1, at (i × 97 + seed) mod samples; seed 77 with 64 samples puts
            // NaN at channel 0 sample 13 and +infinity at channel 1 sample 46. In a 1-sample
            // block, later entries overwrite earlier ones at sample 0, leaving -0.0 on channel 0
            // and 1.0e30 on channel 1.
            const auto channel = i % block.size();
            const auto at = (i * 97u + seed) % static_cast<size_t> (samples);
            block[channel][at] = awkward[i];
        }

        return block;
    }

    std::string bitDifference (const std::vector<std::vector<float>>& actual, const std::vector<std::vector<float>>& expected)
    {
        // Reports only the first mismatch it finds; the empty string means the same shape and the
        // same bits.
        if (actual.size() != expected.size())
            return std::to_string (actual.size()) + " channels instead of " + std::to_string (expected.size());

        for (size_t c = 0; c < actual.size(); ++c)
        {
            if (actual[c].size() != expected[c].size())
                return "channel " + std::to_string (c) + " has " + std::to_string (actual[c].size()) + " samples";

            for (size_t i = 0; i < actual[c].size(); ++i)
            {
                // memcmp compares bit patterns, so a NaN matches an identical NaN, and -0.0
                // differs from +0.0 although == calls them equal.
                if (std::memcmp (&actual[c][i], &expected[c][i], sizeof (float)) != 0)
                {
                    std::ostringstream s;
                    s << "channel " << c << ", sample " << i << ": " << actual[c][i] << " instead of " << expected[c][i];
                    return s.str();
                }
            }
        }

        return {};
    }

    std::string toAscii (const Vst::TChar* text)
    {
        std::string result;

        // Reads up to the terminating zero; each code unit of 128 or above becomes '?', so the
        // result has one char per code unit.
        for (; *text != 0; ++text)
            result += *text < 128 ? static_cast<char> (*text) : '?';

        return result;
    }
}
