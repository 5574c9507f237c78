// The plug-in window as a Linux host sees it: the controller's "editor" view,
// at most one per processor, embedded into a window of the host's own.

#include "PluginHost.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <chrono>
#include <thread>

using namespace host;

namespace
{
    /** The host's own top-level window that the plug-in view is embedded into. */
    class HostWindow
    {
    public:
        HostWindow() : display (XOpenDisplay (nullptr))
        {
            if (display == nullptr)
                return;

            window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 1000, 700, 0, 0, 0);
            XMapWindow (display, window);
            XSync (display, False);
        }

        ~HostWindow()
        {
            if (display == nullptr)
                return;

            XDestroyWindow (display, window);
            XCloseDisplay (display);
        }

        HostWindow (const HostWindow&) = delete;
        HostWindow& operator= (const HostWindow&) = delete;

        bool isOpen() const noexcept  { return display != nullptr; }
        void* handle() const noexcept { return reinterpret_cast<void*> (window); }

        /** The windows that the plug-in placed inside this one. */
        unsigned int numChildren() const
        {
            XSync (display, False);

            Window root = 0, parent = 0;
            Window* children = nullptr;
            unsigned int count = 0;

            if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
                return 0;

            if (children != nullptr)
                XFree (children);

            return count;
        }

    private:
        Display* display = nullptr;
        Window window = 0;
    };

    /** Serves the plug-in's events for a while, as the host's UI loop would. */
    void runHostLoop (std::chrono::milliseconds duration)
    {
        const auto end = std::chrono::steady_clock::now() + duration;

        while (std::chrono::steady_clock::now() < end)
        {
            PluginModule::get().hostApplication().pump();
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
    }
}

TEST (EditorView, OnlyOneEditorViewWhileOneIsOpen)
{
    PluginInstance p;

    Ref<IPlugView> first (p.controller->createView (Vst::ViewType::kEditor));
    ASSERT_TRUE (first);
    EXPECT_EQ (first->isPlatformTypeSupported (kPlatformTypeX11EmbedWindowID), kResultTrue);

    ViewRect size {};
    ASSERT_EQ (first->getSize (&size), kResultOk);
    EXPECT_GT (size.getWidth(), 0);
    EXPECT_GT (size.getHeight(), 0);

    // While the first view lives its editor is the processor's only one.
    Ref<IPlugView> second (p.controller->createView (Vst::ViewType::kEditor));
    EXPECT_FALSE (second);

    Ref<IPlugView> other (p.controller->createView ("not-the-editor"));
    EXPECT_FALSE (other);

    // Closing the view lets the host open a new one.
    first.reset();
    Ref<IPlugView> reopened (p.controller->createView (Vst::ViewType::kEditor));
    EXPECT_TRUE (reopened);
}

TEST (EditorView, EachInstanceOpensItsOwnEditor)
{
    PluginInstance a, b;

    Ref<IPlugView> viewA (a.controller->createView (Vst::ViewType::kEditor));
    Ref<IPlugView> viewB (b.controller->createView (Vst::ViewType::kEditor));
    EXPECT_TRUE (viewA);
    EXPECT_TRUE (viewB);
}

TEST (EditorView, EmbedsIntoTheHostsWindowAndDetachesAgain)
{
    HostWindow window;

    if (! window.isOpen())
        GTEST_SKIP() << "no X display";

    PluginInstance p;
    ASSERT_EQ (p.setup (48000.0, 256), kResultTrue);
    ASSERT_EQ (p.activate(), kResultOk);

    Ref<IPlugView> view (p.controller->createView (Vst::ViewType::kEditor));
    ASSERT_TRUE (view);

    Ref<PlugFrame> frame (new PlugFrame (PluginModule::get().hostApplication()));
    ASSERT_EQ (view->setFrame (frame.get()), kResultOk);
    ASSERT_EQ (view->attached (window.handle(), kPlatformTypeX11EmbedWindowID), kResultTrue);

    // Audio keeps flowing untouched while the window is open and its timer runs.
    for (uint32 round = 0; round < 10; ++round)
    {
        auto block = testSignal (2, 256, round);
        auto out = silence (2, 256);
        ASSERT_EQ (p.process (block, out), kResultTrue);
        EXPECT_EQ (bitDifference (out, block), "") << "round " << round;
        runHostLoop (std::chrono::milliseconds (15));
    }

    EXPECT_GE (window.numChildren(), 1u);

    // On Linux the plug-in's user-interface events are served by the host's loop.
    EXPECT_GT (PluginModule::get().hostApplication().numEventHandlers(), 0u);

    // Still one editor while the view is attached.
    Ref<IPlugView> second (p.controller->createView (Vst::ViewType::kEditor));
    EXPECT_FALSE (second);

    EXPECT_EQ (view->removed(), kResultOk);
    view->setFrame (nullptr);
    view.reset();
    runHostLoop (std::chrono::milliseconds (30));

    EXPECT_EQ (window.numChildren(), 0u);
}
