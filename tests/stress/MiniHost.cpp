/*
 * The small host's objects, each backed by the SDK interfaces only. Module opens the library,
 * calls its entry point and keeps the factory. Instance uses that factory to create, initialise
 * and connect a component and a controller, and activate() sets up one stereo bus pair.
 * processBlock() sends noise through and checks that it comes back unchanged. openEditor()
 * attaches a view to HostWindow through PlugFrame, whose queryInterface hands out the RunLoop that
 * pump() then services on the calling thread. Host objects answer addRef and release with 1 and
 * live on the caller's stack. An Instance must therefore be destroyed before its Module and before
 * the frame and run loop it used.
 */
#include "MiniHost.h"

#include <pluginterfaces/vst/vstspeaker.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <dlfcn.h>
#include <poll.h>

namespace minihost
{
    namespace
    {
        // Compares two interface identifiers with the SDK's own equality helper.
        bool sameIid (const TUID a, const TUID b) { return FUnknownPrivate::iidEqual (a, b); }

        // On success the returned pointer carries the reference that queryInterface added, so the
        // caller must release it. A null object or a failed query yields nullptr.
        template <typename Interface>
        Interface* query (FUnknown* object, const TUID iid)
        {
            void* result = nullptr;

            if (object != nullptr && object->queryInterface (iid, &result) == kResultOk)
                return static_cast<Interface*> (result);

            return nullptr;
        }

        // Clears the pointer after releasing, so a second call does nothing. The destructor and
        // closeEditor rely on this.
        template <typename Interface>
        void releaseAndClear (Interface*& object)
        {
            if (object != nullptr)
                object->release();

            object = nullptr;
        }
    }

    //==============================================================================
    tresult PLUGIN_API HostApplication::getName (Vst::String128 name)
    {
        // Copies the ASCII text into UTF-16 characters, capped at 127, so the terminator written
        // at index i always fits in the 128-character String128.
        const char* text = "vesk soak host";
        size_t i = 0;

        for (; text[i] != 0 && i < 127; ++i)
            name[i] = static_cast<Vst::TChar> (text[i]);

        name[i] = 0;
        return kResultOk;
    }

    // Always reports kNotImplemented with a null result, so the plug-in can obtain no objects from
    // the host.
    tresult PLUGIN_API HostApplication::createInstance (TUID, TUID, void** obj)
    {
        *obj = nullptr;
        return kNotImplemented;
    }

    // Hands out this without addRef, which is harmless because addRef and release are no-ops.
    tresult PLUGIN_API HostApplication::queryInterface (const TUID iid, void** obj)
    {
        if (sameIid (iid, FUnknown_iid) || sameIid (iid, Vst::IHostApplication_iid))
        {
            *obj = this;
            return kResultOk;
        }

        *obj = nullptr;
        return kNoInterface;
    }

    //==============================================================================
    tresult PLUGIN_API RunLoop::registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd)
    {
        if (handler == nullptr)
            return kInvalidArgument;

        // Duplicates are kept, so one handler registered for two descriptors gets two entries.
        handlers.push_back ({ handler, fd });
        return kResultOk;
    }

    // Removes every entry of that handler, and reports success even if there was none.
    tresult PLUGIN_API RunLoop::unregisterEventHandler (Linux::IEventHandler* handler)
    {
        handlers.erase (std::remove_if (handlers.begin(), handlers.end(),
                                        [handler] (const Handler& h) { return h.handler == handler; }),
                        handlers.end());
        return kResultOk;
    }

    tresult PLUGIN_API RunLoop::registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds)
    {
        if (handler == nullptr)
            return kInvalidArgument;

        // Intervals below 1 ms are raised to 1 ms, so a zero interval still spaces its firings by
        // at least 1 ms.
        const std::chrono::milliseconds interval (std::max<Linux::TimerInterval> (1, milliseconds));
        // The first firing is due one interval after registration, not immediately.
        timers.push_back ({ handler, interval, std::chrono::steady_clock::now() + interval });
        return kResultOk;
    }

    tresult PLUGIN_API RunLoop::unregisterTimer (Linux::ITimerHandler* handler)
    {
        timers.erase (std::remove_if (timers.begin(), timers.end(),
                                      [handler] (const Timer& t) { return t.handler == handler; }),
                      timers.end());
        return kResultOk;
    }

    tresult PLUGIN_API RunLoop::queryInterface (const TUID iid, void** obj)
    {
        if (sameIid (iid, FUnknown_iid) || sameIid (iid, Linux::IRunLoop_iid))
        {
            *obj = this;
            return kResultOk;
        }

        *obj = nullptr;
        return kNoInterface;
    }

    // Each pass polls for up to 2 ms and then runs due timers. A 30 ms timer in a 100 ms pump
    // therefore fires about three times, and the pump may overrun the duration by one pass.
    void RunLoop::pump (std::chrono::milliseconds duration)
    {
        const auto end = std::chrono::steady_clock::now() + duration;

        while (std::chrono::steady_clock::now() < end)
        {
            // The descriptor list is rebuilt on every pass, because handlers can change during
            // callbacks.
            std::vector<pollfd> fds;

            for (const auto& h : handlers)
                fds.push_back ({ h.fd, POLLIN, 0 });

            ::poll (fds.data(), fds.size(), 2);

            // A callback may register or unregister handlers, so look each one up again.
            for (const auto& p : fds)
            {
                // Hang-up and error also dispatch, so a handler sees a descriptor that was closed
                // on its other end.
                if ((p.revents & (POLLIN | POLLHUP | POLLERR)) == 0)
                    continue;

                // Only the first handler registered for that descriptor is called.
                const auto it = std::find_if (handlers.begin(), handlers.end(),
                                              [&p] (const Handler& h) { return h.fd == p.fd; });

                if (it != handlers.end())
                    it->handler->onFDIsSet (it->fd);
            }

            const auto now = std::chrono::steady_clock::now();

            // Indexes rather than iterators, with size() re-read on every step, because onTimer
            // may register or unregister timers and reallocate the vector.
            for (size_t i = 0; i < timers.size(); ++i)
            {
                if (timers[i].due <= now)
                {
                    // The next due time is measured from now and set before the callback. A pump
                    // that arrives late fires a timer once, not once per missed interval.
                    timers[i].due = now + timers[i].interval;
                    timers[i].handler->onTimer();
                }
            }
        }
    }

    //==============================================================================
    tresult PLUGIN_API PlugFrame::resizeView (IPlugView* view, ViewRect* newSize)
    {
        // A null view or rectangle is rejected before onSize is called.
        if (view == nullptr || newSize == nullptr)
            return kInvalidArgument;

        // The host window is large enough for any editor size; confirm the new size.
        return view->onSize (newSize);
    }

    tresult PLUGIN_API PlugFrame::queryInterface (const TUID iid, void** obj)
    {
        if (sameIid (iid, FUnknown_iid) || sameIid (iid, IPlugFrame_iid))
        {
            *obj = this;
            return kResultOk;
        }

        // On Linux the view asks its frame for the run loop, so this branch is how editors reach
        // RunLoop.
        if (sameIid (iid, Linux::IRunLoop_iid))
        {
            *obj = &runLoop;
            return kResultOk;
        }

        *obj = nullptr;
        return kNoInterface;
    }

    //==============================================================================
    HostWindow::HostWindow()
    {
        // A null name means Xlib uses the DISPLAY environment variable. If no connection opens,
        // window stays 0, isValid() is false and every method returns early.
        auto* d = XOpenDisplay (nullptr);

        if (d == nullptr)
            return;

        display = d;
        // Creates a 1900 by 1150 window at the root's origin, with no border and a black
        // background.
        window = XCreateSimpleWindow (d, DefaultRootWindow (d), 0, 0, 1900, 1150, 0, 0, 0);
        XMapWindow (d, window);
        // XSync makes sure the server has created and mapped the window before any editor is
        // embedded into it.
        XSync (d, False);
    }

    HostWindow::~HostWindow()
    {
        if (display == nullptr)
            return;

        auto* d = static_cast<Display*> (display);
        XDestroyWindow (d, window);
        XCloseDisplay (d);
    }

    void HostWindow::flush()
    {
        if (display == nullptr)
            return;

        auto* d = static_cast<Display*> (display);

        // The host's own connection sees the embedded window's events too; drop them.
        while (XPending (d) > 0)
        {
            XEvent event;
            XNextEvent (d, &event);
        }

        XFlush (d);
    }

    //==============================================================================
    Module::Module (const std::string& path)
    {
        // RTLD_NOW resolves every symbol at load, so unresolved ones fail here. RTLD_LOCAL keeps
        // the module's symbols out of the global namespace.
        handle = ::dlopen (path.c_str(), RTLD_NOW | RTLD_LOCAL);

        if (handle == nullptr)
        {
            // dlerror can return null, so a fixed message is used instead.
            const char* message = ::dlerror();
            error = message != nullptr ? message : "dlopen failed";
            return;
        }

        using EntryFunction = bool (*) (void*);
        using FactoryFunction = IPluginFactory* (PLUGIN_API*) ();

        // ModuleEntry receives the dlopen handle.
        const auto entry = reinterpret_cast<EntryFunction> (::dlsym (handle, "ModuleEntry"));
        const auto getFactory = reinterpret_cast<FactoryFunction> (::dlsym (handle, "GetPluginFactory"));

        if (entry == nullptr || getFactory == nullptr)
        {
            error = "ModuleEntry or GetPluginFactory missing";
            return;
        }

        // On any failure after dlopen, the handle stays open and the destructor still unloads it.
        // isLoaded() stays false because factory is null.
        if (! entry (handle))
        {
            error = "ModuleEntry failed";
            return;
        }

        // The factory arrives with a reference, which the destructor releases.
        factory = getFactory();

        if (factory == nullptr)
            error = "no factory";
    }

    // The factory is released before ModuleExit and dlclose, because its code lives inside the
    // module.
    Module::~Module()
    {
        releaseAndClear (factory);

        if (handle == nullptr)
            return;

        using ExitFunction = bool (*)();

        // ModuleExit is looked up again here and called only if the symbol is found.
        if (const auto exit = reinterpret_cast<ExitFunction> (::dlsym (handle, "ModuleExit")))
            exit();

        ::dlclose (handle);
    }

    // Returns the first class whose category is kVstAudioEffectClass, copying its full 16-byte
    // identifier. It returns false with no factory or no match.
    bool Module::findAudioComponent (TUID cid) const
    {
        if (factory == nullptr)
            return false;

        for (int32 i = 0; i < factory->countClasses(); ++i)
        {
            // Zero-initialised so a failed getClassInfo leaves an empty category that cannot
            // match.
            PClassInfo info {};

            if (factory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
            {
                std::memcpy (cid, info.cid, sizeof (TUID));
                return true;
            }
        }

        return false;
    }

    bool Module::isMapped (const std::string& path)
    {
        // RTLD_NOLOAD returns a handle only if the file is already loaded, and never loads it. The
        // dlclose balances the extra reference, so the check itself does not keep the module
        // mapped.
        if (void* h = ::dlopen (path.c_str(), RTLD_NOW | RTLD_NOLOAD))
        {
            ::dlclose (h);
            return true;
        }

        return false;
    }

    //==============================================================================
    Instance::Instance (Module& module, HostApplication& host)
    {
        TUID componentId;

        // Each early return leaves isValid() false. The destructor still tears down whatever was
        // created up to that point.
        if (! module.findAudioComponent (componentId))
            return;

        void* object = nullptr;

        if (module.getFactory().createInstance (componentId, Vst::IComponent_iid, &object) != kResultOk || object == nullptr)
            return;

        // The reference from createInstance is owned through component and released in the
        // destructor.
        component = static_cast<Vst::IComponent*> (object);

        // A component whose initialize failed is kept, so the destructor still calls terminate on
        // it.
        if (component->initialize (&host) != kResultOk)
            return;

        TUID controllerId;

        if (component->getControllerClassId (controllerId) != kResultOk)
            return;

        // Reset so a stale pointer from the first createInstance cannot be mistaken for the
        // controller.
        object = nullptr;

        if (module.getFactory().createInstance (controllerId, Vst::IEditController_iid, &object) != kResultOk || object == nullptr)
            return;

        controller = static_cast<Vst::IEditController*> (object);

        if (controller->initialize (&host) != kResultOk)
            return;

        componentConnection = query<Vst::IConnectionPoint> (component, Vst::IConnectionPoint_iid);
        controllerConnection = query<Vst::IConnectionPoint> (controller, Vst::IConnectionPoint_iid);

        // Connection points are connected only when both sides offer one, and then in both
        // directions.
        if (componentConnection != nullptr && controllerConnection != nullptr)
        {
            componentConnection->connect (controllerConnection);
            controllerConnection->connect (componentConnection);
        }

        // A second reference to the component object, released separately from component.
        processor = query<Vst::IAudioProcessor> (component, Vst::IAudioProcessor_iid);
    }

    // The view is closed and processing stopped first, then the connections are cut and the query
    // references released. The controller is terminated before the component, and the creation
    // references are released last.
    Instance::~Instance()
    {
        closeEditor();
        deactivate();

        if (componentConnection != nullptr && controllerConnection != nullptr)
        {
            componentConnection->disconnect (controllerConnection);
            controllerConnection->disconnect (componentConnection);
        }

        releaseAndClear (componentConnection);
        releaseAndClear (controllerConnection);
        releaseAndClear (processor);

        if (controller != nullptr)
            controller->terminate();

        if (component != nullptr)
            component->terminate();

        releaseAndClear (controller);
        releaseAndClear (component);
    }

    bool Instance::activate (double sampleRate, int maxBlockSize)
    {
        if (! isValid())
            return false;

        Vst::SpeakerArrangement inputs[] { Vst::SpeakerArr::kStereo };
        Vst::SpeakerArrangement outputs[] { Vst::SpeakerArr::kStereo };
        // The result of setBusArrangements is not checked. Only setupProcessing and setActive can
        // make activation fail.
        processor->setBusArrangements (inputs, 1, outputs, 1);
        component->activateBus (Vst::kAudio, Vst::kInput, 0, true);
        component->activateBus (Vst::kAudio, Vst::kOutput, 0, true);

        Vst::ProcessSetup setup {};
        setup.processMode = Vst::kRealtime;
        setup.symbolicSampleSize = Vst::kSample32;
        setup.maxSamplesPerBlock = maxBlockSize;
        setup.sampleRate = sampleRate;

        if (processor->setupProcessing (setup) != kResultOk)
            return false;

        if (component->setActive (true) != kResultOk)
            return false;

        // active is set as soon as setActive succeeds, so deactivate() undoes it even though
        // setProcessing's result is ignored.
        active = true;
        processor->setProcessing (true);

        // Buffers are planar, with the left channel first. A maximum of 512 gives 1024 floats
        // each.
        in.assign (static_cast<size_t> (maxBlockSize) * 2, 0.0f);
        out.assign (static_cast<size_t> (maxBlockSize) * 2, 0.0f);
        return true;
    }

    void Instance::deactivate()
    {
        if (! active)
            return;

        processor->setProcessing (false);
        component->setActive (false);
        active = false;
    }

    bool Instance::processBlock (int numSamples, unsigned seed)
    {
        // Rejects blocks larger than the activated maximum. With a maximum of 512, a 513-sample
        // block needs 1026 floats and gets false.
        if (! active || static_cast<size_t> (numSamples) * 2 > in.size())
            return false;

        // A decorrelated pair of noises, with now and then a non-finite or huge sample.
        unsigned state = seed * 2654435761u + 1u;
        for (size_t i = 0; i < static_cast<size_t> (numSamples) * 2; ++i)
        {
            state = state * 1664525u + 1013904223u;
            // state >> 8 lies in [0, 2^24), so % 20001 - 10000 gives [-10000, 10000]. Scaled by
            // 1e-4, the samples fall in [-1, 1] in steps of 1e-4.
            in[i] = static_cast<float> (static_cast<int> (state >> 8) % 20001 - 10000) * 1.0e-4f;
        }

        // Needs more than 7 samples so that indices 3 and 6 of the left channel and index 5 of the
        // right channel lie inside the block. For 8 samples the right channel's slot is 13, below
        // 16.
        if (numSamples > 7)
        {
            in[3] = std::numeric_limits<float>::quiet_NaN();
            in[static_cast<size_t> (numSamples) + 5] = std::numeric_limits<float>::infinity();
            in[6] = 1.0e30f;
        }

        // Prefilled with -1, so output samples the processor leaves unwritten normally differ from
        // the input.
        std::fill (out.begin(), out.end(), -1.0f);

        // The right channel starts numSamples floats in, matching the layout that memcmp checks.
        Vst::Sample32* inputChannels[] { in.data(), in.data() + numSamples };
        Vst::Sample32* outputChannels[] { out.data(), out.data() + numSamples };

        Vst::AudioBusBuffers inputBus {};
        inputBus.numChannels = 2;
        inputBus.channelBuffers32 = inputChannels;

        Vst::AudioBusBuffers outputBus {};
        outputBus.numChannels = 2;
        outputBus.channelBuffers32 = outputChannels;

        Vst::ProcessData data {};
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = numSamples;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &inputBus;
        data.outputs = &outputBus;

        // A process call that does not return kResultOk counts as a failed block.
        if (processor->process (data) != kResultOk)
            return false;

        // Compares bits, so the NaN sample passes only if its payload is passed through unchanged.
        return std::memcmp (in.data(), out.data(), static_cast<size_t> (numSamples) * 2 * sizeof (float)) == 0;
    }

    bool Instance::openEditor (HostWindow& window, PlugFrame& frame)
    {
        // Only one view per instance; a second open fails while one is attached.
        if (controller == nullptr || view != nullptr)
            return false;

        view = controller->createView (Vst::ViewType::kEditor);

        if (view == nullptr)
            return false;

        // The frame is set before attached, so the view can find the run loop while it attaches.
        view->setFrame (&frame);

        if (view->isPlatformTypeSupported (kPlatformTypeX11EmbedWindowID) != kResultTrue
            || view->attached (reinterpret_cast<void*> (window.id()), kPlatformTypeX11EmbedWindowID) != kResultOk)
        {
            // On failure the frame is cleared before the view is released, leaving view null for a
            // later try.
            view->setFrame (nullptr);
            releaseAndClear (view);
            return false;
        }

        return true;
    }

    // Returns early when no view is open, so the destructor can call it unconditionally.
    void Instance::closeEditor()
    {
        if (view == nullptr)
            return;

        // removed() detaches the view from the window before the frame is cleared and the view
        // released.
        view->removed();
        view->setFrame (nullptr);
        releaseAndClear (view);
    }
}
