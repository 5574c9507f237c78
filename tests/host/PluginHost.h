#pragma once

// Loads the built bundle the way a Linux VST3 host does and drives plug-in
// instances through the VST3 interfaces only.

#include "HostObjects.h"

#include <filesystem>
#include <string>
#include <vector>

namespace host
{
    /** The module, loaded once per test run: dlopen, ModuleEntry, GetPluginFactory. */
    class PluginModule
    {
    public:
        static PluginModule& get();

        /** Calls ModuleExit and unloads; the next get() loads again. */
        static void unload();

        static std::filesystem::path bundlePath();
        static std::filesystem::path binaryPath();

        void* symbol (const char* name) const;

        IPluginFactory* factory() const noexcept  { return pluginFactory.get(); }
        Ref<IPluginFactory2> factory2() const     { return query<IPluginFactory2> (pluginFactory.get(), IPluginFactory2_iid); }
        Ref<IPluginFactory3> factory3() const     { return query<IPluginFactory3> (pluginFactory.get(), IPluginFactory3_iid); }

        HostApplication& hostApplication() const noexcept  { return *hostApp; }

        /** The class ID of the factory's class with this category. */
        std::vector<char> classId (const char* category) const;

        ~PluginModule();

    private:
        PluginModule();

        void* handle = nullptr;
        Ref<IPluginFactory> pluginFactory;
        HostApplication* hostApp = nullptr;
    };

    //==============================================================================
    /** One plug-in instance as a host builds it: component and controller created
        from the factory, initialised with the host context and connected. */
    class PluginInstance
    {
    public:
        PluginInstance();
        ~PluginInstance();

        PluginInstance (const PluginInstance&) = delete;
        PluginInstance& operator= (const PluginInstance&) = delete;

        Ref<Vst::IComponent> component;
        Ref<Vst::IAudioProcessor> processor;
        Ref<Vst::IEditController> controller;
        ComponentHandler* handler = nullptr;

        /** setupProcessing with 32- or 64-bit samples in real-time mode. */
        tresult setup (double sampleRate, int32 maxBlock, int32 sampleSize = Vst::kSample32);

        tresult activate();
        tresult deactivate();

        /** Passes one block of 32-bit audio through process(); in-place when output is input. */
        tresult process (std::vector<std::vector<float>>& input,
                         std::vector<std::vector<float>>& output,
                         Vst::IParameterChanges* changes = nullptr);

        /** A process() call without audio, as hosts send to flush parameter changes. */
        tresult flushParameters (Vst::IParameterChanges& changes);

        std::vector<char> saveState();
        tresult restoreState (const std::vector<char>& state);

    private:
        Ref<Vst::IConnectionPoint> componentPoint, controllerPoint;
        bool active = false, processing = false;
    };

    /** Deterministic noise with the awkward values a host may pass: NaN, infinities, denormals, negative zero. */
    std::vector<std::vector<float>> testSignal (int channels, int samples, uint32 seed);

    inline std::vector<std::vector<float>> silence (int channels, int samples)
    {
        return std::vector<std::vector<float>> (static_cast<size_t> (channels), std::vector<float> (static_cast<size_t> (samples)));
    }

    /** Bit-exact comparison of two multichannel blocks: empty when equal,
        otherwise where they first differ. */
    std::string bitDifference (const std::vector<std::vector<float>>& actual, const std::vector<std::vector<float>>& expected);

    std::string toAscii (const Vst::TChar* text);

    constexpr Vst::ParamID bypassId = 0x62797073;
}
