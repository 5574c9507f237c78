#pragma once

// A small VST3 host for the soak: loads the module the way Linux hosts do (dlopen,
// ModuleEntry, GetPluginFactory, ModuleExit, dlclose), creates component and controller,
// connects them, sets up, activates and processes 32-bit audio, and opens the editor view
// in an X11 window of its own with a run loop (Steinberg::Linux::IRunLoop) that it pumps on
// the calling thread, as a host's user-interface thread does.
//
// Only the SDK's interface headers are used; nothing of the framework is linked here, so
// the module's own copy of the framework is the only one in the process.

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstmessage.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace minihost
{
    using namespace Steinberg;

    /** The host object passed to initialize(): answers its name and creates nothing. */
    class HostApplication final : public Vst::IHostApplication
    {
    public:
        tresult PLUGIN_API getName (Vst::String128 name) override;
        tresult PLUGIN_API createInstance (TUID cid, TUID iid, void** obj) override;
        tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override;
        uint32 PLUGIN_API addRef() override  { return 1; }
        uint32 PLUGIN_API release() override { return 1; }
    };

    /** The run loop a host offers on Linux: file descriptors and timers of the plug-in,
        serviced by pump() on the thread that calls it. */
    class RunLoop final : public Linux::IRunLoop
    {
    public:
        tresult PLUGIN_API registerEventHandler (Linux::IEventHandler*, Linux::FileDescriptor) override;
        tresult PLUGIN_API unregisterEventHandler (Linux::IEventHandler*) override;
        tresult PLUGIN_API registerTimer (Linux::ITimerHandler*, Linux::TimerInterval) override;
        tresult PLUGIN_API unregisterTimer (Linux::ITimerHandler*) override;
        tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override;
        uint32 PLUGIN_API addRef() override  { return 1; }
        uint32 PLUGIN_API release() override { return 1; }

        /** Services ready descriptors and due timers for about this long. */
        void pump (std::chrono::milliseconds duration);

        size_t numHandlers() const { return handlers.size(); }

    private:
        struct Handler { Linux::IEventHandler* handler; Linux::FileDescriptor fd; };
        struct Timer { Linux::ITimerHandler* handler; std::chrono::milliseconds interval; std::chrono::steady_clock::time_point due; };

        std::vector<Handler> handlers;
        std::vector<Timer> timers;
    };

    /** The frame around an editor view: accepts resizes and hands out the run loop. */
    class PlugFrame final : public IPlugFrame
    {
    public:
        explicit PlugFrame (RunLoop& loop) : runLoop (loop) {}

        tresult PLUGIN_API resizeView (IPlugView* view, ViewRect* newSize) override;
        tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override;
        uint32 PLUGIN_API addRef() override  { return 1; }
        uint32 PLUGIN_API release() override { return 1; }

    private:
        RunLoop& runLoop;
    };

    /** One top-level X11 window of the host's own, into which editors are embedded. */
    class HostWindow
    {
    public:
        HostWindow();
        ~HostWindow();

        bool isValid() const { return window != 0; }
        unsigned long id() const { return window; }
        void flush();

    private:
        void* display = nullptr;
        unsigned long window = 0;
    };

    /** The loaded module. The destructor releases the factory, calls ModuleExit and unloads. */
    class Module
    {
    public:
        explicit Module (const std::string& path);
        ~Module();

        bool isLoaded() const { return factory != nullptr; }
        IPluginFactory& getFactory() const { return *factory; }
        std::string getError() const { return error; }

        /** The class identifier of the audio component ("Audio Module Class"). */
        bool findAudioComponent (TUID cid) const;

        /** Whether the file at this path is still mapped into the process. */
        static bool isMapped (const std::string& path);

    private:
        void* handle = nullptr;
        IPluginFactory* factory = nullptr;
        std::string error;
    };

    /** One plug-in instance: component, controller and their connection. */
    class Instance
    {
    public:
        Instance (Module&, HostApplication&);
        ~Instance();

        bool isValid() const { return component != nullptr && controller != nullptr && processor != nullptr; }

        /** setupProcessing (32-bit, real time), setActive (true), setProcessing (true). */
        bool activate (double sampleRate, int maxBlockSize);

        /** setProcessing (false), setActive (false). */
        void deactivate();

        /** Processes one stereo block; true when the output equals the input bit for bit. */
        bool processBlock (int numSamples, unsigned seed);

        /** createView ("editor"), attaches it to the window with the run loop's frame. */
        bool openEditor (HostWindow&, PlugFrame&);
        void closeEditor();
        bool isEditorOpen() const { return view != nullptr; }

    private:
        Vst::IComponent* component = nullptr;
        Vst::IEditController* controller = nullptr;
        Vst::IAudioProcessor* processor = nullptr;
        Vst::IConnectionPoint* componentConnection = nullptr;
        Vst::IConnectionPoint* controllerConnection = nullptr;
        IPlugView* view = nullptr;
        bool active = false;
        std::vector<float> in, out;
    };
}
