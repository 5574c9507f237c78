#pragma once

// Helpers for tests that put the editor on the real (virtual X) desktop and drive it
// with the pointer: running the message loop for a while, moving the pointer through
// the framework's main mouse source, clicking through the X server, finding the
// framework's alert windows, and saving screenshots next to the test executable.

#include "EditorTestSupport.h"
#include "XServerAccess.h"

#include <functional>
#include <vector>

namespace juce::detail
{
    // The framework's own step of its message loop (what MessageManager::runDispatchLoop
    // repeats). This build has no modal loops, so MessageManager::runDispatchLoopUntil is
    // compiled out; the tests step the loop themselves.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace displaytest
{
    /** Runs the message loop (timers, X events, async updates, repaints) for the given time. */
    inline void runMessageLoopFor (int milliseconds)
    {
        const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;

        while (juce::Time::getMillisecondCounterHiRes() < end)
            if (! juce::detail::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
    }

    /** Runs the message loop until the condition holds or the time is up; returns the condition. */
    inline bool runMessageLoopUntil (const std::function<bool()>& condition, int timeoutMilliseconds)
    {
        const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMilliseconds;

        while (! condition())
        {
            if (juce::Time::getMillisecondCounterHiRes() >= end)
                return condition();

            if (! juce::detail::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
        }

        return true;
    }

    /** Moves the real pointer to a point given in the component's own coordinates.

        The move goes through the X server's test extension, as a mouse's motion would, so the
        server sends every window the crossing and motion events a user's move gives. (A warp
        of the pointer, which is what the framework's MouseInputSource::setScreenPosition does
        on X11, sends none to a window once the window under the pointer has been destroyed,
        as when the plug-in window closes under it.) Without that extension the framework's
        main mouse source moves it. */
    inline void movePointerTo (juce::Component& component, juce::Point<int> local)
    {
        const auto screen = component.localPointToGlobal (local).toFloat();

        if (xserver::canFakeInput())
        {
            const auto physical = juce::Desktop::getInstance().getDisplays().logicalToPhysical (screen).roundToInt();
            xserver::fakeMotion (physical.x, physical.y);
            return;
        }

        juce::Desktop::getInstance().getMainMouseSource().setScreenPosition (screen);
    }

    /** Presses and releases the left button where the pointer is. The click goes through
        the X server's test extension, so the framework receives it like a user's click;
        where that extension is missing it is handed to the window's peer, the framework's
        entry point for the system's mouse events. */
    inline void clickLeftButton (juce::Component& under)
    {
        if (xserver::canFakeInput())
        {
            xserver::fakeButton (1, true);
            runMessageLoopFor (60);
            xserver::fakeButton (1, false);
            runMessageLoopFor (60);
            return;
        }

        auto* peer = under.getPeer();

        if (peer == nullptr)
        {
            ADD_FAILURE() << "no window to click into";
            return;
        }

        const auto position = peer->globalToLocal (juce::Desktop::getInstance().getMainMouseSource().getScreenPosition());
        const auto time = juce::Time::currentTimeMillis();
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position,
                                juce::ModifierKeys::currentModifiers.withFlags (juce::ModifierKeys::leftButtonModifier),
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
        runMessageLoopFor (60);
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position,
                                juce::ModifierKeys::currentModifiers.withoutMouseButtons(),
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time + 60);
        runMessageLoopFor (60);
    }

    /** The framework's alert windows that exist now (every one is a top-level window). */
    inline std::vector<juce::AlertWindow*> alertWindows()
    {
        std::vector<juce::AlertWindow*> result;

        for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
            if (auto* alert = dynamic_cast<juce::AlertWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
                result.push_back (alert);

        return result;
    }

    /** Dismisses every open alert window and waits until the framework has deleted them. */
    inline void closeAllAlertWindows()
    {
        for (auto* alert : alertWindows())
            if (alert->isCurrentlyModal (false))
                alert->exitModalState (0);

        runMessageLoopUntil ([] { return alertWindows().empty(); }, 2000);
    }

    /** The folder next to the test executable that screenshots go to. */
    inline juce::File screenshotFolder()
    {
        return juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                   .getParentDirectory().getChildFile ("screenshots");
    }

    /** Saves what the X server shows now as a PNG in screenshotFolder(); falls back to a
        snapshot of the given component when the screen cannot be read. */
    inline juce::File saveScreenshot (const juce::String& name, juce::Component* fallback = nullptr)
    {
        juce::Image image;
        xserver::ScreenImage screen;

        if (xserver::grabScreen (screen))
        {
            image = juce::Image (juce::Image::RGB, screen.width, screen.height, false, juce::SoftwareImageType());
            const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

            for (int y = 0; y < screen.height; ++y)
                for (int x = 0; x < screen.width; ++x)
                    pixels.setPixelColour (x, y, juce::Colour (screen.pixels[(size_t) y * (size_t) screen.width + (size_t) x]));
        }
        else if (fallback != nullptr)
        {
            image = fallback->createComponentSnapshot (fallback->getLocalBounds());
        }

        auto file = screenshotFolder().getChildFile (name + ".png");

        if (image.isValid())
        {
            screenshotFolder().createDirectory();
            file.deleteFile();
            juce::FileOutputStream out (file);
            juce::PNGImageFormat().writeImageToStream (image, out);
        }

        return file;
    }

    /** An editor shown as a window of its own on the desktop, the way a host shows it. */
    class DesktopEditorTest : public EditorTest
    {
    protected:
        void SetUp() override
        {
            EditorTest::SetUp();
            showOnDesktop();
        }

        void TearDown() override
        {
            closeAllAlertWindows();
            EditorTest::TearDown();
            runMessageLoopFor (20);
        }

        void showOnDesktop()
        {
            editor->setTopLeftPosition (120, 100);
            editor->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
            editor->setVisible (true);
            editor->toFront (true);

            // Let the window manager map and place the window, and the framework take note.
            runMessageLoopUntil ([this] { return editor->isShowing() && editor->getPeer() != nullptr; }, 2000);
            runMessageLoopFor (150);
        }

        /** Moves the pointer to an editor position and answers what the editor's tooltip says there. */
        juce::String tooltipAt (juce::Point<int> local)
        {
            movePointerTo (*editor, local);
            return editor->getTooltip();
        }
    };
} // namespace displaytest
