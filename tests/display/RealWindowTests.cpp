// The editor as a user meets it: a real window on the (virtual) X desktop, the real
// pointer moved through the framework's main mouse source and clicked through the X
// server, and the framework's own message loop, tooltip window and alert window at work.
// A screenshot of each state goes to the "screenshots" folder next to the test executable.

#include "DesktopTestSupport.h"

#include <cmath>

namespace
{
    using displaytest::runMessageLoopFor;
    using displaytest::runMessageLoopUntil;

    /** True when the editor's tooltip window is up and shows exactly the given text: its size
        is the one the look-and-feel gives that text, and its pixels are that text drawn by the
        look-and-feel. */
    bool tooltipShows (VeskEditor& editor, const juce::String& expected)
    {
        auto& tip = Inspector::tooltipWindow (editor);

        if (! tip.isVisible() || tip.getWidth() <= 0 || tip.getHeight() <= 0)
            return false;

        auto& lookAndFeel = tip.getLookAndFeel();
        const auto expectedSize = lookAndFeel.getTooltipBounds (expected, {}, { 0, 0, 4000, 4000 });

        if (expectedSize.getWidth() != tip.getWidth() || expectedSize.getHeight() != tip.getHeight())
            return false;

        const auto shown = tip.createComponentSnapshot (tip.getLocalBounds(), false, 1.0f);
        juce::Image reference (juce::Image::ARGB, tip.getWidth(), tip.getHeight(), true, juce::SoftwareImageType());

        {
            juce::Graphics g (reference);
            lookAndFeel.drawTooltip (g, expected, tip.getWidth(), tip.getHeight());
        }

        for (int y = 0; y < tip.getHeight(); ++y)
            for (int x = 0; x < tip.getWidth(); ++x)
                if (shown.getPixelAt (x, y).getARGB() != reference.getPixelAt (x, y).getARGB())
                    return false;

        return true;
    }

    juce::Component* componentUnderPointer()
    {
        return juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
    }

    class RealWindowTest : public displaytest::DesktopEditorTest
    {
    protected:
        void SetUp() override
        {
            // A first start in English with no settings file yet.
            displaytest::resetSettingsAndLanguage();
            languageSetting.store (1);
            DesktopEditorTest::SetUp();

            prepare (48000.0, 480);
            feedAudio (1.0);
        }

        void TearDown() override
        {
            DesktopEditorTest::TearDown();
            displaytest::resetSettingsAndLanguage();
        }

        /** Runs a wide, partly correlated stereo signal through the processor, as a host would. */
        void feedAudio (double seconds)
        {
            juce::AudioBuffer<float> buffer (2, 480);
            juce::MidiBuffer midi;
            const auto blocks = (int) std::ceil (seconds * 100.0);

            for (int block = 0; block < blocks; ++block)
            {
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                {
                    const auto t = (double) (samplesFed++) / 48000.0;
                    const auto low = 0.4 * std::sin (juce::MathConstants<double>::twoPi * 110.0 * t);
                    const auto left = 0.3 * std::sin (juce::MathConstants<double>::twoPi * 1234.0 * t);
                    const auto right = 0.25 * std::sin (juce::MathConstants<double>::twoPi * 2345.0 * t + 0.5);
                    buffer.setSample (0, i, (float) (low + left));
                    buffer.setSample (1, i, (float) (low + right));
                }

                processor.processBlock (buffer, midi);
            }
        }

        juce::File screenshot (const juce::String& name)
        {
            feedAudio (0.1);
            runMessageLoopFor (80);   // a few display ticks and repaints
            return displaytest::saveScreenshot ("real-window-" + name, editor.get());
        }

        /** Rests the pointer at a point of the editor and checks that the given text appears in
            the tooltip window only after the tooltip delay. */
        void hoverAndExpectTip (juce::Point<int> position, juce::Component& expectedUnderPointer,
                                const juce::String& expected, const juce::String& name)
        {
            SCOPED_TRACE (name);
            const auto start = juce::Time::getMillisecondCounterHiRes();

            displaytest::movePointerTo (*editor, position);
            ASSERT_TRUE (runMessageLoopUntil ([&] { return componentUnderPointer() == &expectedUnderPointer; }, 1000))
                << "the pointer is not over the expected component";

            runMessageLoopFor (juce::jmax (0, 400 - (int) (juce::Time::getMillisecondCounterHiRes() - start)));
            EXPECT_FALSE (Inspector::tooltipWindow (*editor).isVisible()) << "tip shown before the delay";

            ASSERT_TRUE (runMessageLoopUntil ([&] { return tooltipShows (*editor, expected); }, 1500))
                << "the tooltip window does not show: " << expected;
            EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - start, 600.0);

            screenshot (name);
        }

        /** Moves the pointer to an empty part of the header and waits until no tip shows and
            the next one has to wait the whole delay again. */
        void restPointerWhereThereIsNoTip()
        {
            displaytest::movePointerTo (*editor, { 200, 24 });
            ASSERT_TRUE (runMessageLoopUntil ([this] { return ! Inspector::tooltipWindow (*editor).isVisible(); }, 1000));
            runMessageLoopFor (600);
        }

        std::int64_t samplesFed = 0;
    };
}

TEST_F (RealWindowTest, TooltipsLanguageButtonAndInformationBoxUnderTheRealPointer)
{
    auto& e = ed();
    auto& languageButton = Inspector::languageButton (e);
    auto& helpButton = Inspector::helpButton (e);

    ASSERT_TRUE (runMessageLoopUntil ([] { return juce::Process::isForegroundProcess(); }, 2000))
        << "the window manager did not activate the editor's window";
    screenshot ("1-editor");

    // Resting on a panel, then on a header button: each shows its own tip after the delay.
    hoverAndExpectTip (Inspector::scopeArea (e).getCentre(), e,
                       "Vectorscope: each dot is one sample in M/S. A vertical line is mono; a round blob, wide stereo; "
                       "a horizontal line, out of phase. The zoom follows the level so it always fills the view.",
                       "2-panel-tooltip");
    restPointerWhereThereIsNoTip();
    hoverAndExpectTip (helpButton.getBounds().getCentre(), helpButton, "What VESK measures", "3-button-tooltip");

    // A click on the language button switches to Spanish, stores it and renews the header.
    displaytest::movePointerTo (e, languageButton.getBounds().getCentre());
    ASSERT_TRUE (runMessageLoopUntil ([&] { return componentUnderPointer() == &languageButton; }, 1000));
    displaytest::clickLeftButton (e);

    EXPECT_EQ (languageSetting.load(), 0);
    EXPECT_EQ (languageButton.getButtonText(), "ES");
    EXPECT_EQ (languageButton.getTooltip(), juce::String::fromUTF8 ("Idioma: español (pulsa para inglés)"));
    EXPECT_EQ (helpButton.getTooltip(), juce::String::fromUTF8 ("Qué mide VESK"));

    const auto settings = juce::parseXML (displaytest::settingsFile());
    ASSERT_NE (settings, nullptr) << "no settings file written";
    EXPECT_TRUE (settings->hasTagName ("PROPERTIES"));
    ASSERT_EQ (settings->getNumChildElements(), 1);
    EXPECT_TRUE (settings->getChildElement (0)->hasTagName ("VALUE"));
    EXPECT_EQ (settings->getChildElement (0)->getStringAttribute ("name"), "lang");
    EXPECT_EQ (settings->getChildElement (0)->getStringAttribute ("val"), "0");

    restPointerWhereThereIsNoTip();
    screenshot ("4-spanish");

    // The table's tip in Spanish; a switch made meanwhile (by another window of the process)
    // shows in the tip at the tooltip window's next query.
    hoverAndExpectTip (Inspector::bandTableArea (e).getCentre(), e,
                       juce::String::fromUTF8 ("Se pierde: cuánto baja el nivel al sumar L y R a mono (0 dB = nada; "
                                               "−3 dB = estéreo descorrelado). Ancho: 0 % mono, 100 % L y R "
                                               "independientes, 200 % contrafase."),
                       "5-spanish-panel-tooltip");
    languageSetting.store (1);
    EXPECT_TRUE (runMessageLoopUntil ([&] {
        return tooltipShows (e, juce::String::fromUTF8 ("Loss: how much the level drops when L and R are summed to mono "
                                                        "(0 dB = none; −3 dB = uncorrelated stereo). Width: 0 % mono, "
                                                        "100 % independent L and R, 200 % out of phase."));
    }, 1000)) << "the tip did not follow the language switch";
    languageSetting.store (0);

    // "?" opens the information box, in Spanish, as a window of its own.
    displaytest::movePointerTo (e, helpButton.getBounds().getCentre());
    ASSERT_TRUE (runMessageLoopUntil ([&] { return componentUnderPointer() == &helpButton; }, 1000));
    displaytest::clickLeftButton (e);
    ASSERT_TRUE (runMessageLoopUntil ([] { return displaytest::alertWindows().size() == 1; }, 2000))
        << "no information box appeared";

    juce::Component::SafePointer<juce::AlertWindow> box (displaytest::alertWindows().front());
    EXPECT_EQ (box->getName(), "VESK 1.0.0");
    ASSERT_EQ (box->getNumButtons(), 1);
    EXPECT_EQ (box->getButton (0)->getButtonText(), "Cerrar");
    EXPECT_EQ (box->getAlertType(), juce::MessageBoxIconType::NoIcon);
    EXPECT_TRUE (box->isOnDesktop());
    EXPECT_EQ (box->getParentComponent(), nullptr);
    EXPECT_NE (box->getPeer(), e.getPeer());
    ASSERT_TRUE (runMessageLoopUntil ([&box] { return box != nullptr && box->isShowing(); }, 1000));
    screenshot ("6-information-box");

    // The host closes the plug-in window while the box is open: the box stays.
    editor.reset();
    runMessageLoopFor (300);
    ASSERT_NE (box.getComponent(), nullptr) << "closing the editor took the box with it";
    EXPECT_TRUE (box->isShowing());
    displaytest::saveScreenshot ("real-window-7-editor-closed-box-open", box.getComponent());

    // Its one button, clicked with the real pointer, dismisses it.
    auto* close = box->getButton (0);
    displaytest::movePointerTo (*close, close->getLocalBounds().getCentre());
    ASSERT_TRUE (runMessageLoopUntil ([close] { return componentUnderPointer() == close; }, 1000));
    displaytest::clickLeftButton (*box);
    EXPECT_TRUE (runMessageLoopUntil ([&box] { return box == nullptr; }, 2000)) << "the button did not close the box";
    EXPECT_TRUE (displaytest::alertWindows().empty());
    runMessageLoopFor (100);
    displaytest::saveScreenshot ("real-window-8-box-dismissed");
}
