// The processor and its editor on two real threads, as a host runs them: one thread
// processes blocks under the processor's callback lock, as the framework's VST3 client does
// on the host's audio thread; the test's main thread is the message thread and runs the real
// VeskEditor: its display tick, its paint into an image, resizes, and now and then stops the
// audio, prepares the processor again (other rate, other layout) and lets the audio resume.
// A second phase shows the editor in a real window and lets the framework's own timer and
// repaint machinery drive it through the dispatch loop.
//
// Built with ThreadSanitizer by scripts/test-sanitizers, where any report fails the run; in
// the normal build it is a short smoke run of the same schedule.

#include "Language.h"
#include "ProcessorSetup.h"
#include "VeskAudioProcessor.h"
#include "VeskEditor.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

/** The editor's display tick is private; this is the friend that VeskEditor names. */
struct VeskEditorInspector
{
    static void timerCallback (VeskEditor& e) { e.timerCallback(); }
};

namespace
{
    using Clock = std::chrono::steady_clock;

    Clock::time_point after (double seconds)
    {
        return Clock::now() + std::chrono::duration_cast<Clock::duration> (std::chrono::duration<double> (seconds));
    }

    double runSeconds()
    {
        if (const char* text = std::getenv ("VESK_STRESS_SECONDS"))
            if (const double seconds = std::atof (text); seconds > 0.0)
                return seconds;

        return 3.0;
    }

    /** The host's audio thread: processes blocks of a moving stereo signal until told to stop,
        and parks between blocks whenever the message thread stops processing. */
    class AudioThread
    {
    public:
        explicit AudioThread (VeskAudioProcessor& p) : processor (p)
        {
            thread = std::thread ([this] { run(); });
        }

        ~AudioThread()
        {
            {
                const std::lock_guard<std::mutex> lock (mutex);
                quit = true;
                processing = true;
            }
            changed.notify_all();
            thread.join();
        }

        /** Returns once no block is being processed and none will start until resume(). */
        void stopProcessing()
        {
            std::unique_lock<std::mutex> lock (mutex);
            processing = false;
            changed.wait (lock, [this] { return parked; });
        }

        void resume()
        {
            {
                const std::lock_guard<std::mutex> lock (mutex);
                processing = true;
            }
            changed.notify_all();
        }

        long blocksProcessed() const { return blocks.load(); }

    private:
        void run()
        {
            juce::AudioBuffer<float> buffer (2, 1024);
            juce::MidiBuffer midi;
            double phase = 0.0;
            int blockIndex = 0;

            for (;;)
            {
                {
                    std::unique_lock<std::mutex> lock (mutex);

                    if (! processing)
                    {
                        parked = true;
                        changed.notify_all();
                        changed.wait (lock, [this] { return processing; });
                        parked = false;
                    }

                    if (quit)
                        return;
                }

                // Block sizes vary as hosts' do; the buffer always has two channels, as the
                // client passes max(inputs, outputs) channels.
                const int numSamples = 32 + (blockIndex * 97) % 992;
                buffer.setSize (2, numSamples, false, false, true);

                for (int i = 0; i < numSamples; ++i)
                {
                    phase += 0.031;
                    const auto l = static_cast<float> (0.6 * std::sin (phase));
                    const auto r = static_cast<float> (0.4 * std::sin (phase * 1.013 + 0.5));
                    buffer.setSample (0, i, l);
                    buffer.setSample (1, i, (blockIndex % 7 == 3) ? -l : r);
                }

                {
                    const juce::ScopedLock callbackLock (processor.getCallbackLock());
                    processor.processBlock (buffer, midi);
                }

                ++blockIndex;
                blocks.fetch_add (1);

                // Now and then run at about real-time pace, so the display also sees a ring
                // that is not always full.
                if (blockIndex % 64 < 8)
                    std::this_thread::sleep_for (std::chrono::milliseconds (2));
            }
        }

        VeskAudioProcessor& processor;
        std::thread thread;
        std::mutex mutex;
        std::condition_variable changed;
        bool processing = true, parked = false, quit = false;
        std::atomic<long> blocks { 0 };
    };

    /** The framework's GUI, started once on the test's main thread, with the settings file
        redirected into a temporary folder so the run never touches the user's settings. */
    class GuiEnvironment : public ::testing::Environment
    {
    public:
        void SetUp() override
        {
            settingsRoot = juce::File::getSpecialLocation (juce::File::tempDirectory)
                               .getNonexistentChildFile ("vesk-stress", {}, false);
            settingsRoot.createDirectory();
            ::setenv ("XDG_CONFIG_HOME", settingsRoot.getFullPathName().toRawUTF8(), 1);
            gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        }

        void TearDown() override
        {
            gui.reset();
            settingsRoot.deleteRecursively();
        }

    private:
        juce::File settingsRoot;
        std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;
    };

    const bool environmentRegistered = (::testing::AddGlobalTestEnvironment (new GuiEnvironment()), true);

    constexpr std::array<double, 6> rates { 48000.0, 44100.0, 96000.0, 8000.0, 0.0, 192000.0 };

    void expectReadingsInRange (const VeskAudioProcessor& processor)
    {
        for (const auto* set : { &processor.analyser.fastReadings, &processor.analyser.slowReadings })
        {
            for (const auto& published : *set)
            {
                const auto r = published.load();
                EXPECT_TRUE (std::isfinite (r.correlation) && std::abs (r.correlation) <= 1.0f);
                EXPECT_TRUE (std::isfinite (r.widthPercent) && r.widthPercent >= 0.0f && r.widthPercent <= 200.0f);
                EXPECT_TRUE (std::isfinite (r.levelDb));
            }
        }
    }
}

TEST (TwoThreadRun, TicksAndPaintsWhileTheAudioThreadProcessesWithPreparesInBetween)
{
    VeskAudioProcessor processor;
    ASSERT_TRUE (processorSetup::setMatchingLayout (processor, false));
    processorSetup::prepareAsHost (processor, 48000.0, 1024);

    // As the client does: the editor comes from createEditorIfNeeded on the message thread.
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    ASSERT_NE (dynamic_cast<VeskEditor*> (editor.get()), nullptr);
    auto& vesk = static_cast<VeskEditor&> (*editor);

    const std::array<juce::Point<int>, 4> sizes { { { 820, 480 }, { 640, 400 }, { 1200, 700 }, { 700, 1000 } } };

    long ticks = 0, prepares = 0, blocks = 0;
    {
        AudioThread audio (processor);

        const auto end = after (runSeconds());
        auto nextPrepare = Clock::now() + std::chrono::milliseconds (250);

        while (Clock::now() < end)
        {
            VeskEditorInspector::timerCallback (vesk);
            ++ticks;

            juce::Image image (juce::Image::ARGB, vesk.getWidth(), vesk.getHeight(), true, juce::SoftwareImageType());
            {
                juce::Graphics g (image);
                vesk.paintEntireComponent (g, true);
            }

            if (ticks % 25 == 0)
            {
                const auto size = sizes[static_cast<size_t> (ticks / 25) % sizes.size()];
                vesk.setSize (size.x, size.y);
            }

            if (Clock::now() >= nextPrepare)
            {
                // A host stops processing, (re)activates with new settings, and resumes.
                audio.stopProcessing();
                const double rate = rates[static_cast<size_t> (prepares) % rates.size()];
                EXPECT_TRUE (processorSetup::setMatchingLayout (processor, prepares % 3 == 1));
                processorSetup::prepareAsHost (processor, rate, 1024);
                ++prepares;
                audio.resume();
                nextPrepare = Clock::now() + std::chrono::milliseconds (250);
            }
        }

        blocks = audio.blocksProcessed();
    }

    std::printf ("two threads: %ld ticks and paints, %ld blocks, %ld prepares\n", ticks, blocks, prepares);
    EXPECT_GT (blocks, 0);
    EXPECT_GT (ticks, 10);
    EXPECT_GT (prepares, 2);
    expectReadingsInRange (processor);

    // The client deletes the editor before the processor.
    processor.editorBeingDeleted (editor.get());
    editor.reset();
}

TEST (TwoThreadRun, TheFrameworkDrivesTheEditorInAWindowWhileAudioRuns)
{
    VeskAudioProcessor processor;
    ASSERT_TRUE (processorSetup::setMatchingLayout (processor, false));
    processorSetup::prepareAsHost (processor, 44100.0, 1024);

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    editor->setOpaque (true);
    editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
    editor->setVisible (true);

    /** Runs on the message thread from the framework's own timer: after a while it stops the
        audio for one preparation, and at the end it leaves the dispatch loop. */
    struct Schedule : juce::Timer
    {
        Schedule (VeskAudioProcessor& p, AudioThread& a, double seconds)
            : processor (p), audio (a), end (after (seconds)) {}

        void timerCallback() override
        {
            ++calls;

            if (calls % 10 == 0)
            {
                audio.stopProcessing();
                processor.prepareToPlay (calls % 20 == 0 ? 48000.0 : 44100.0, 1024);
                audio.resume();
                ++prepares;
            }

            if (Clock::now() >= end)
            {
                stopTimer();
                juce::MessageManager::getInstance()->stopDispatchLoop();
            }
        }

        VeskAudioProcessor& processor;
        AudioThread& audio;
        Clock::time_point end;
        int calls = 0, prepares = 0;
    };

    int prepares = 0;
    long blocks = 0;
    {
        AudioThread audio (processor);
        Schedule schedule (processor, audio, std::max (1.0, runSeconds() * 0.5));
        schedule.startTimer (40);
        juce::MessageManager::getInstance()->runDispatchLoop();
        prepares = schedule.prepares;
        blocks = audio.blocksProcessed();
    }

    std::printf ("framework-driven: %ld blocks, %d prepares\n", blocks, prepares);
    EXPECT_GT (blocks, 0);
    EXPECT_GT (prepares, 0);
    expectReadingsInRange (processor);

    processor.editorBeingDeleted (editor.get());
    editor.reset();
}
