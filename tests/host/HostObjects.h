/*
 * Supplies the host-side objects that tests hand to a plug-in through the VST3 interfaces: a host
 * application that is also the Linux run loop, a frame for attached views, a component handler
 * that records restart requests, a growable memory stream, and per-block parameter changes. Heap
 * objects share RefCounted's count, which starts at one for their creator, so a new object is
 * adopted by Ref without an extra addRef and is deleted by the release that brings the count to
 * zero. query hands a plug-in object's added reference to a Ref, which gives it back on reset or
 * destruction. Parameter objects live by value in their owner and ignore counting. File
 * descriptors and timers the plug-in registers are only served when a test calls pump.
 */
#pragma once

// The host's side of the conversation: the few objects a VST3 host hands to a
// plug-in (host application with its run loop, component handler, streams,
// parameter changes) and a reference holder for the plug-in's objects.
// Only the interface headers are used; nothing of the plug-in is linked.

#include "pluginterfaces/base/funknown.h"
#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/base/iplugincompatibility.h"
#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivsthostapplication.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "pluginterfaces/vst/ivstunits.h"

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace host
{
    using namespace Steinberg;

    // TUID is a 16-byte char array, so this compares every byte of the two identifiers, order
    // included.
    inline bool sameId (const TUID a, const TUID b)
    {
        return std::memcmp (a, b, sizeof (TUID)) == 0;
    }

    /** Holds one reference on a plug-in object and releases it when it goes. */
    template <typename Interface>
    class Ref
    {
    public:
        // An empty Ref holds nothing and releases nothing when it goes.
        Ref() = default;
        // Takes over a reference the caller already owns, for example one returned by createView
        // or queryInterface, without calling addRef.
        explicit Ref (Interface* adopted) : object (adopted) {}
        // The source is left empty, so only one Ref ever releases the moved reference.
        Ref (Ref&& other) noexcept : object (std::exchange (other.object, nullptr)) {}
        // reset releases whatever this Ref held before it adopts the moved-in pointer.
        Ref& operator= (Ref&& other) noexcept  { reset (std::exchange (other.object, nullptr)); return *this; }
        // Copying is deleted because a copy would release the same single reference a second time.
        Ref (const Ref&) = delete;
        Ref& operator= (const Ref&) = delete;
        ~Ref()  { reset(); }

        // Releases the current object, if there is one, before storing the new pointer, so a Ref
        // never holds two references at once.
        void reset (Interface* adopted = nullptr)
        {
            if (object != nullptr)
                object->release();

            object = adopted;
        }

        // Returns the raw pointer without adding a reference; the Ref still owns it.
        Interface* get() const noexcept          { return object; }
        Interface* operator->() const noexcept   { return object; }
        // Explicit, so tests write ASSERT_TRUE (view) or EXPECT_FALSE (second) to ask whether the
        // plug-in returned an object.
        explicit operator bool() const noexcept  { return object != nullptr; }

    private:
        // Null means empty; every non-null value carries exactly one reference that this Ref must
        // release.
        Interface* object = nullptr;
    };

    /** Asks an object for another of its interfaces; empty when it has none. */
    template <typename Interface>
    Ref<Interface> query (FUnknown* object, const TUID iid)
    {
        // Stays null unless queryInterface succeeds, so a failed query never leaves a stray
        // pointer behind.
        void* result = nullptr;

        // A null object or any answer other than kResultOk gives an empty Ref instead of an error.
        if (object == nullptr || object->queryInterface (iid, &result) != kResultOk)
            return {};

        // queryInterface already added a reference on success, and the Ref adopts it rather than
        // adding another.
        return Ref<Interface> (static_cast<Interface*> (result));
    }

    /** Reference counting shared by the host's objects; they delete themselves at zero. */
    template <typename Derived>
    struct RefCounted
    {
        // Atomic, so references taken and dropped on different threads still keep an exact count.
        uint32 addRefImpl()   { return ++refCount; }

        // Deletes through the derived type, so the full object is destroyed even though this base
        // has no virtual destructor.
        uint32 releaseImpl()
        {
            // Uses the value the decrement produced, not a second read, so two threads releasing
            // at once cannot both see zero.
            const auto remaining = --refCount;

            // After the delete the object is gone, so only the local copy may be used from here
            // on.
            if (remaining == 0)
                delete static_cast<Derived*> (this);

            // The remaining count is what release returns, so a test can check that its release
            // was the last, as the factory test does with 0.
            return remaining;
        }

        // Starts at one: the code that calls new owns the first reference and hands it to a Ref.
        std::atomic<uint32> refCount { 1 };
    };

    // Gives each host class the FUnknown addRef and release by forwarding to RefCounted, so all of
    // them count the same way.
    #define VESK_HOST_REFCOUNT(Class) \
        uint32 PLUGIN_API addRef() override   { return addRefImpl(); } \
        uint32 PLUGIN_API release() override  { return releaseImpl(); }

    //==============================================================================
    /** The host's run loop on this thread: file descriptors and timers that
        the plug-in registers are served by pump(), as a host's UI loop would. */
    class RunLoop : public Linux::IRunLoop
    {
    public:
        // Each registration adds a new entry, so a handler registered for two descriptors is
        // served for both.
        tresult PLUGIN_API registerEventHandler (Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
        {
            // A null handler is refused and not stored, so pump never calls through a null
            // pointer.
            if (handler == nullptr)
                return kInvalidArgument;

            // The descriptor is kept with its handler so that pump can poll it and pass it back in
            // onFDIsSet.
            handlers.push_back ({ handler, fd });
            return kResultTrue;
        }

        // Drops every entry for this handler, whatever its descriptor, and succeeds even if none
        // was registered.
        tresult PLUGIN_API unregisterEventHandler (Linux::IEventHandler* handler) override
        {
            handlers.erase (std::remove_if (handlers.begin(), handlers.end(),
                                            [handler] (const auto& h) { return h.first == handler; }),
                            handlers.end());
            return kResultTrue;
        }

        // The interval is ignored: each registered timer fires once per pump, however often pump
        // is called.
        tresult PLUGIN_API registerTimer (Linux::ITimerHandler* handler, Linux::TimerInterval) override
        {
            if (handler == nullptr)
                return kInvalidArgument;

            // Duplicates are kept, so a timer registered twice fires twice per pump until it is
            // unregistered.
            timers.push_back (handler);
            return kResultTrue;
        }

        tresult PLUGIN_API unregisterTimer (Linux::ITimerHandler* handler) override
        {
            // Removes every copy of the handler and succeeds when there was none.
            timers.erase (std::remove (timers.begin(), timers.end(), handler), timers.end());
            return kResultTrue;
        }

        /** Serves every registered descriptor that is readable now, and every timer once. */
        void pump()
        {
            // Iterates over a copy, so a handler that registers or unregisters during its callback
            // cannot invalidate this loop.
            for (const auto& [handler, fd] : std::vector (handlers))
            {
                // A timeout of zero makes poll return at once, so pump never blocks on a quiet
                // descriptor.
                pollfd p { fd, POLLIN, 0 };

                // Calls a handler only when its descriptor reports readable data; errors and
                // hang-ups alone do not trigger it.
                if (::poll (&p, 1, 0) > 0 && (p.revents & POLLIN) != 0)
                    handler->onFDIsSet (fd);
            }

            // Also a copy, so a timer may unregister itself or others from inside onTimer.
            for (auto* timer : std::vector (timers))
                timer->onTimer();
        }

        // Counts the descriptor registrations still in place, which lets a test confirm that an
        // attached view hooked into the host's loop.
        size_t numEventHandlers() const  { return handlers.size(); }

    private:
        // Kept in registration order, which is the order pump serves them in.
        std::vector<std::pair<Linux::IEventHandler*, Linux::FileDescriptor>> handlers;
        std::vector<Linux::ITimerHandler*> timers;
    };

    //==============================================================================
    /** The host context given to the factory and to every component and controller. */
    class HostApplication final : public Vst::IHostApplication,
                                  public RunLoop,
                                  public RefCounted<HostApplication>
    {
    public:
        // The HostApplication is reference counted like the other host objects, and its last
        // release deletes it.
        VESK_HOST_REFCOUNT (HostApplication)

        tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
        {
            // FUnknown is answered through the IHostApplication base, so both identifiers return
            // the same pointer.
            if (sameId (iid, FUnknown_iid) || sameId (iid, Vst::IHostApplication_iid))
                return answer (static_cast<Vst::IHostApplication*> (this), obj);

            // The run loop answers from the same object, so a plug-in that asks the host for
            // IRunLoop gets this one.
            if (sameId (iid, Linux::IRunLoop_iid))
                return answer (static_cast<Linux::IRunLoop*> (this), obj);

            *obj = nullptr;
            // An unknown interface clears the out pointer and adds no reference.
            return kNoInterface;
        }

        // Copies the terminator too: 15 characters plus the terminator make 32 bytes, well inside
        // the 128 units of String128.
        tresult PLUGIN_API getName (Vst::String128 name) override
        {
            const char16_t text[] = u"VESK host tests";
            std::memcpy (name, text, sizeof (text));
            return kResultOk;
        }

        // The host offers no objects of its own, so every request returns kResultFalse with a null
        // pointer.
        tresult PLUGIN_API createInstance (TUID, TUID, void** obj) override
        {
            *obj = nullptr;
            return kResultFalse;
        }

    private:
        // Adds a reference before handing out the pointer, because whoever receives a successful
        // queryInterface answer owns a reference and must release it.
        template <typename Interface>
        tresult answer (Interface* result, void** obj)
        {
            addRef();
            *obj = result;
            return kResultOk;
        }
    };

    //==============================================================================
    /** The host's frame around an attached view; it lends the view the host's run loop. */
    class PlugFrame final : public IPlugFrame,
                            public RefCounted<PlugFrame>
    {
    public:
        // Keeps a plain reference to the host application, so the application must outlive this
        // frame.
        explicit PlugFrame (HostApplication& hostIn) : hostApp (hostIn) {}

        VESK_HOST_REFCOUNT (PlugFrame)

        tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
        {
            // FUnknown and IPlugFrame both answer with this frame and add a reference to it.
            if (sameId (iid, FUnknown_iid) || sameId (iid, IPlugFrame_iid))
            {
                addRef();
                *obj = static_cast<IPlugFrame*> (this);
                return kResultOk;
            }

            // Passes the run-loop query on to the host application, so the view receives, and must
            // release, a reference to the application, not to the frame.
            if (sameId (iid, Linux::IRunLoop_iid))
                return hostApp.queryInterface (iid, obj);

            *obj = nullptr;
            return kNoInterface;
        }

        // Handles a view's own resize request by counting it and then applying the new size
        // through onSize, whose result goes back to the view.
        tresult PLUGIN_API resizeView (IPlugView* view, ViewRect* newSize) override
        {
            // A null view or size is refused and not counted.
            if (view == nullptr || newSize == nullptr)
                return kInvalidArgument;

            ++resizeRequests;
            return view->onSize (newSize);
        }

        // Counts only resize requests that reached onSize, so a test can see whether the view
        // asked to change size.
        int resizeRequests = 0;

    private:
        // Not reference counted by this frame; the application it names must stay alive.
        HostApplication& hostApp;
    };

    //==============================================================================
    /** Records what the controller tells the host. */
    class ComponentHandler final : public Vst::IComponentHandler,
                                   public RefCounted<ComponentHandler>
    {
    public:
        // Created with a reference count of one, like every RefCounted host object.
        VESK_HOST_REFCOUNT (ComponentHandler)

        tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
        {
            // Only FUnknown and IComponentHandler are answered; other interfaces a controller may
            // ask for get kNoInterface.
            if (sameId (iid, FUnknown_iid) || sameId (iid, Vst::IComponentHandler_iid))
            {
                addRef();
                *obj = static_cast<Vst::IComponentHandler*> (this);
                return kResultOk;
            }

            *obj = nullptr;
            return kNoInterface;
        }

        // Edits are accepted and not recorded; only restart requests leave a trace.
        tresult PLUGIN_API beginEdit (Vst::ParamID) override                        { return kResultOk; }
        tresult PLUGIN_API performEdit (Vst::ParamID, Vst::ParamValue) override     { return kResultOk; }
        tresult PLUGIN_API endEdit (Vst::ParamID) override                          { return kResultOk; }
        // Flags accumulate across calls, so a test sees every kind of restart the controller asked
        // for since the handler was created.
        tresult PLUGIN_API restartComponent (int32 flags) override                  { restartFlags |= flags; return kResultOk; }

        // Starts at zero; a test compares it with the restart flags it expects.
        int32 restartFlags = 0;
    };

    //==============================================================================
    /** A growable in-memory stream, as hosts use for states and queries. */
    class MemoryStream final : public IBStream,
                               public ISizeableStream,
                               public RefCounted<MemoryStream>
    {
    public:
        // Starts empty with the position at zero, which is how a state or query stream is handed
        // to the plug-in for writing.
        MemoryStream() = default;
        // Starts with the given bytes and the position at zero, so the plug-in reads them from the
        // start.
        explicit MemoryStream (std::vector<char> initial) : data (std::move (initial)) {}

        // Reference counted, so a plug-in that keeps the stream also keeps it alive.
        VESK_HOST_REFCOUNT (MemoryStream)

        tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
        {
            // Both FUnknown and IBStream return the IBStream base; ISizeableStream below returns a
            // different base pointer of the same object.
            if (sameId (iid, FUnknown_iid) || sameId (iid, IBStream_iid))
            {
                addRef();
                *obj = static_cast<IBStream*> (this);
                return kResultOk;
            }

            // Lets the plug-in query and set the total size as well as read and write.
            if (sameId (iid, ISizeableStream_iid))
            {
                addRef();
                *obj = static_cast<ISizeableStream*> (this);
                return kResultOk;
            }

            *obj = nullptr;
            return kNoInterface;
        }

        // Reads what is left from the current position; at or past the end it reads nothing and
        // still returns kResultOk.
        tresult PLUGIN_API read (void* buffer, int32 numBytes, int32* numBytesRead) override
        {
            // Negative when an earlier seek moved past the end, for example 5 for 10 bytes left,
            // and -3 for a position 3 beyond a 10-byte stream.
            const auto available = static_cast<int64> (data.size()) - position;
            // Clamped between zero and the request: asking for 8 with 5 left reads 5, and a
            // negative request or none left reads 0.
            const auto n = static_cast<int32> (std::max<int64> (0, std::min<int64> (numBytes, available)));

            if (n > 0)
                std::memcpy (buffer, data.data() + position, static_cast<size_t> (n));

            // Advances only by the bytes actually read, so a short read leaves the position at the
            // end.
            position += n;

            // The count is optional; a null pointer is skipped.
            if (numBytesRead != nullptr)
                *numBytesRead = n;

            return kResultOk;
        }

        // Writes at the current position, overwriting existing bytes and growing the stream as
        // needed.
        tresult PLUGIN_API write (void* buffer, int32 numBytes, int32* numBytesWritten) override
        {
            // A stream set to refuse writes, or a negative count, writes nothing, reports zero
            // bytes and returns kResultFalse.
            if (refuseWrites || numBytes < 0)
            {
                if (numBytesWritten != nullptr)
                    *numBytesWritten = 0;

                return kResultFalse;
            }

            // For example, position 4 and 6 bytes give an end of 10, so a 7-byte stream grows to
            // 10.
            const auto end = static_cast<size_t> (position) + static_cast<size_t> (numBytes);

            // After a seek past the end the gap is filled with zero bytes by resize before the new
            // data lands.
            if (end > data.size())
                data.resize (end);

            std::memcpy (data.data() + position, buffer, static_cast<size_t> (numBytes));
            // The position ends just after the written bytes, so successive writes append.
            position += numBytes;

            if (numBytesWritten != nullptr)
                *numBytesWritten = numBytes;

            return kResultOk;
        }

        // Mode kIBSeekSet counts from zero, kIBSeekCur from the position, and any other mode from
        // the end.
        tresult PLUGIN_API seek (int64 pos, int32 mode, int64* result) override
        {
            const auto base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? position : static_cast<int64> (data.size());
            // For example, kIBSeekCur at 6 with pos -2 gives 4; kIBSeekSet at 12 on a 10-byte
            // stream gives 12, past the end, which is allowed.
            const auto target = base + pos;

            // Only a negative target is refused, and then the position stays as it was.
            if (target < 0)
                return kResultFalse;

            position = target;

            // The new position is reported only when a pointer is given.
            if (result != nullptr)
                *result = position;

            return kResultTrue;
        }

        // A null pointer gets kInvalidArgument instead of a write.
        tresult PLUGIN_API tell (int64* pos) override
        {
            if (pos == nullptr)
                return kInvalidArgument;

            *pos = position;
            return kResultOk;
        }

        // The size is the number of bytes held, regardless of the current position.
        tresult PLUGIN_API getStreamSize (int64& size) override  { size = static_cast<int64> (data.size()); return kResultOk; }
        // Grows with zero bytes or cuts off the tail; the position is left as it was.
        tresult PLUGIN_API setStreamSize (int64 size) override   { data.resize (static_cast<size_t> (size)); return kResultOk; }

        // Public, so tests can prefill the stream or compare what the plug-in wrote, as the
        // compatibility test does with its two bytes.
        std::vector<char> data;
        // Signed 64-bit, to match the seek and tell interface, and may lie beyond the end of the
        // data.
        int64 position = 0;
        // Set by a test to make every write fail, so it can check that the plug-in reports the
        // failure.
        bool refuseWrites = false;
    };

    //==============================================================================
    /** One parameter's changes within a block. */
    class ParamValueQueue final : public Vst::IParamValueQueue
    {
    public:
        // The parameter identifier is fixed when the queue is made; points are added afterwards.
        explicit ParamValueQueue (Vst::ParamID idIn) : id (idIn) {}

        // Hands out this queue without adding a reference, since its counting does nothing.
        tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
        {
            if (sameId (iid, FUnknown_iid) || sameId (iid, Vst::IParamValueQueue_iid))
            {
                *obj = static_cast<Vst::IParamValueQueue*> (this);
                return kResultOk;
            }

            *obj = nullptr;
            return kNoInterface;
        }

        // Owned by its ParameterChanges, which outlives every block it is passed to.
        uint32 PLUGIN_API addRef() override   { return 1; }
        // Both always return 1 and never delete, so a plug-in that releases the queue cannot
        // destroy an object the vector owns.
        uint32 PLUGIN_API release() override  { return 1; }

        // Reports the identifier given when the queue was made.
        Vst::ParamID PLUGIN_API getParameterId() override  { return id; }
        // The number of points added, in the order they were added.
        int32 PLUGIN_API getPointCount() override          { return static_cast<int32> (points.size()); }

        // An index outside the points returns kResultFalse and leaves both out values untouched.
        tresult PLUGIN_API getPoint (int32 index, int32& sampleOffset, Vst::ParamValue& value) override
        {
            if (index < 0 || index >= getPointCount())
                return kResultFalse;

            // Each point is a pair of sample offset and normalised value.
            sampleOffset = points[static_cast<size_t> (index)].first;
            value = points[static_cast<size_t> (index)].second;
            return kResultTrue;
        }

        // Appends without sorting or merging, so points keep the order the test added them in.
        tresult PLUGIN_API addPoint (int32 sampleOffset, Vst::ParamValue value, int32& index) override
        {
            // The new point's index is the count before it is added, so the first point gets 0.
            index = getPointCount();
            points.emplace_back (sampleOffset, value);
            return kResultTrue;
        }

    private:
        // Identifies the parameter this queue carries, as getParameterId reports it.
        Vst::ParamID id;
        // Each pair holds a sample offset and the value at that offset.
        std::vector<std::pair<int32, Vst::ParamValue>> points;
    };

    /** The parameter changes a host sends with one block. */
    class ParameterChanges final : public Vst::IParameterChanges
    {
    public:
        // Hands out this object without adding a reference, as its counting does nothing.
        tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
        {
            if (sameId (iid, FUnknown_iid) || sameId (iid, Vst::IParameterChanges_iid))
            {
                *obj = static_cast<Vst::IParameterChanges*> (this);
                return kResultOk;
            }

            *obj = nullptr;
            return kNoInterface;
        }

        // Lives on the host's stack for the duration of the block.
        uint32 PLUGIN_API addRef() override   { return 1; }
        // Counting does nothing, so nothing the plug-in does with references can end this object's
        // life.
        uint32 PLUGIN_API release() override  { return 1; }

        // One entry per queue, in the order the queues were added.
        int32 PLUGIN_API getParameterCount() override  { return static_cast<int32> (queues.size()); }

        // An index out of range gets a null pointer rather than an error code.
        Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 index) override
        {
            // Points into the vector, so the pointer stays valid only while the vector does not
            // reallocate.
            return index >= 0 && index < getParameterCount() ? &queues[static_cast<size_t> (index)] : nullptr;
        }

        // Always adds a new queue, even when one already exists for the same parameter.
        Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID& id, int32& index) override
        {
            // The new queue's index is the count before it is added.
            index = getParameterCount();
            queues.emplace_back (id);
            // Returns a pointer into the vector; adding more queues may move the ones already
            // added.
            return &queues.back();
        }

        /** Adds a single point for one parameter. */
        ParameterChanges& set (Vst::ParamID id, Vst::ParamValue value, int32 sampleOffset = 0)
        {
            // Room for 16 queues means that adding up to 16 parameters does not move the queues
            // already added, so pointers handed out earlier stay valid within that count.
            queues.reserve (16);
            // Serves as the queue index first and is then overwritten by the point index; neither
            // is needed afterwards.
            int32 index = 0;
            // Makes a new queue for the parameter and adds one point to it, so each call adds one
            // queue, even for a parameter already set.
            addParameterData (id, index)->addPoint (sampleOffset, value, index);
            // Returns this object so calls can be chained, for example set (1, 0.5).set (2, 0.25).
            return *this;
        }

    private:
        // Owns the queues by value; the pointers handed to the plug-in point into this vector.
        std::vector<ParamValueQueue> queues;
    };
}
