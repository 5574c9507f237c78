// Host soak: the built VST3 module, driven the way a Linux host drives it, many times over.
//
// 50 cycles, each one: load the module, create one instance (every third cycle two at
// once), set it up and activate it, process audio on a second thread (the host's audio
// thread) while the editor view of that instance or of the other one is open on this thread
// (the host's user-interface thread, with its run loop pumped), close the view, deactivate,
// destroy, unload. Audio must come out bit-identical; the module must load every time.
//
// scripts/test-sanitizers builds module and soak with AddressSanitizer (leaks included), so
// a leak, a use after free or a crash anywhere on this road fails the run. In the normal
// build it runs the same cycles without sanitizers.
//
// The run also counts the cycles after which the module left the address space. Once an
// editor has drawn text, the framework's per-thread text-analysis cache on this thread has a
// destructor inside the module, and the dynamic loader keeps a module with such destructors
// pending mapped until that thread ends; so here, as in a host whose user-interface thread
// lives as long as the host, the module stays mapped from the first editor view on. Unloading
// without an editor is checked by the host-level tests.

#include "MiniHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#ifndef VESK_MODULE_PATH
 #error "VESK_MODULE_PATH must name the built module"
#endif

namespace
{
    int cycles()
    {
        if (const char* text = std::getenv ("VESK_SOAK_CYCLES"))
            if (const int n = std::atoi (text); n > 0)
                return n;

        return 50;
    }

    /** Processes blocks of one instance on its own thread until stopped. */
    class AudioThread
    {
    public:
        explicit AudioThread (minihost::Instance& i) : instance (i)
        {
            thread = std::thread ([this]
            {
                for (unsigned block = 0; ! stop.load(); ++block)
                {
                    if (! instance.processBlock (64 + static_cast<int> (block * 37 % 448), block))
                        failures.fetch_add (1);

                    blocks.fetch_add (1);
                }
            });
        }

        ~AudioThread() { finish(); }

        void finish()
        {
            stop.store (true);

            if (thread.joinable())
                thread.join();
        }

        int numBlocks() const   { return blocks.load(); }
        int numFailures() const { return failures.load(); }

    private:
        minihost::Instance& instance;
        std::thread thread;
        std::atomic<bool> stop { false };
        std::atomic<int> blocks { 0 }, failures { 0 };
    };

    constexpr double rates[] { 44100.0, 48000.0, 96000.0, 22050.0, 192000.0 };
}

TEST (HostSoak, LoadsCreatesProcessesShowsAndDestroysAgainAndAgain)
{
    minihost::HostApplication host;
    minihost::RunLoop runLoop;
    minihost::PlugFrame frame (runLoop);
    minihost::HostWindow window;
    ASSERT_TRUE (window.isValid()) << "no X display; run under scripts/with-display";

    const std::string path = VESK_MODULE_PATH;
    const auto pump = [&] (int ms)
    {
        window.flush();
        runLoop.pump (std::chrono::milliseconds (ms));
        window.flush();
    };

    int instances = 0, editorsOpened = 0, unloads = 0, totalBlocks = 0;

    for (int cycle = 0; cycle < cycles(); ++cycle)
    {
        SCOPED_TRACE ("cycle " + std::to_string (cycle));
        {
            minihost::Module module (path);
            ASSERT_TRUE (module.isLoaded()) << module.getError();
            EXPECT_EQ (module.getFactory().countClasses(), 3);

            const double rate = rates[cycle % 5];
            auto first = std::make_unique<minihost::Instance> (module, host);
            ASSERT_TRUE (first->isValid());
            ++instances;
            ASSERT_TRUE (first->activate (rate, 512));

            // A few blocks on this thread before the audio thread takes over.
            for (unsigned block = 0; block < 4; ++block)
                EXPECT_TRUE (first->processBlock (512, block)) << "output differs from input";

            if (cycle % 3 == 0)
            {
                // Two at once: the first processes on the audio thread while the second is
                // set up, processes here, and shows its editor.
                AudioThread audio (*first);

                minihost::Instance second (module, host);
                ASSERT_TRUE (second.isValid());
                ++instances;
                ASSERT_TRUE (second.activate (rates[(cycle + 2) % 5], 256));
                EXPECT_TRUE (second.processBlock (256, 7u));

                ASSERT_TRUE (second.openEditor (window, frame));
                ++editorsOpened;
                EXPECT_GT (runLoop.numHandlers(), 0u) << "the editor did not join the host's run loop";
                pump (120);

                // Both editors open at once for a while, the first one's processor busy.
                ASSERT_TRUE (first->openEditor (window, frame));
                ++editorsOpened;
                pump (80);
                second.closeEditor();
                pump (40);
                first->closeEditor();

                second.deactivate();
                audio.finish();
                EXPECT_GT (audio.numBlocks(), 0);
                EXPECT_EQ (audio.numFailures(), 0) << "output differs from input on the audio thread";
                totalBlocks += audio.numBlocks();
            }
            else
            {
                // One instance: its own editor open while its audio thread runs; every other
                // cycle the editor is opened and closed twice (the second view reuses nothing).
                AudioThread audio (*first);

                for (int view = 0; view < (cycle % 2 == 0 ? 2 : 1); ++view)
                {
                    ASSERT_TRUE (first->openEditor (window, frame));
                    ++editorsOpened;
                    pump (100);
                    first->closeEditor();
                    pump (10);
                }

                audio.finish();
                EXPECT_GT (audio.numBlocks(), 0);
                EXPECT_EQ (audio.numFailures(), 0) << "output differs from input on the audio thread";
                totalBlocks += audio.numBlocks();
            }

            // With every view closed the module keeps nothing registered with the host's
            // run loop, which would otherwise call into an unloaded module.
            pump (20);
            EXPECT_EQ (runLoop.numHandlers(), 0u);
            first->deactivate();
            first.reset();
        }

        if (! minihost::Module::isMapped (path))
            ++unloads;
    }

    std::printf ("soak: %d cycles, %d instances, %d editor views, %d audio-thread blocks, module unmapped after %d cycles\n",
                 cycles(), instances, editorsOpened, totalBlocks, unloads);
}
