// The information box that the "?" button opens: what it says in each language, and
// that it is a window of its own that the editor does not own.

#include "DesktopTestSupport.h"

namespace
{
    // The six lines of the message, in plain UTF-8, joined by single line feeds.
    juce::String expectedMessage (bool english)
    {
        juce::StringArray lines;

        if (english)
            lines = { "",
                      "",
                      "It only looks: audio passes untouched, with no latency.",
                      "",
                      "Needles and bars: last 300 ms. Figures: average of the last 3 s.",
                      juce::String::fromUTF8 ("Bands: lows < 150 Hz, mids 150 Hz–1 kHz, presence 1–6 kHz, highs > 6 kHz.") };
        else
            lines = { "",
                      "",
                      "Solo mira: el audio pasa intacto y sin latencia.",
                      "",
                      juce::String::fromUTF8 ("Agujas y barras: últimos 300 ms. Cifras: media de los últimos 3 s."),
                      juce::String::fromUTF8 ("Bandas: graves < 150 Hz, medios 150 Hz–1 kHz, presencia 1–6 kHz, agudos > 6 kHz.") };

        return lines.joinIntoString ("\n");
    }

    int countOf (const juce::String& text, juce::juce_wchar character)
    {
        int count = 0;

        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
            if (*p == character)
                ++count;

        return count;
    }

    using AboutBoxTest = displaytest::DesktopEditorTest;
}

TEST (AboutBoxOptions, TitleMessageAndOneButtonInEachLanguage)
{
    struct LanguageCase { bool english; const char* button; };

    for (const auto& languageCase : { LanguageCase { true, "Close" }, LanguageCase { false, "Cerrar" } })
    {
        SCOPED_TRACE (languageCase.english ? "English" : "Spanish");
        const displaytest::ScopedLanguage language (languageCase.english);

        const auto options = makeAboutOptions();
        const auto expected = expectedMessage (languageCase.english);

        EXPECT_EQ (options.getIconType(), juce::MessageBoxIconType::NoIcon);
        EXPECT_EQ (options.getTitle(), "VESK 1.0.0");
        EXPECT_EQ (options.getMessage().toStdString(), expected.toStdString());   // byte for byte
        ASSERT_EQ (options.getNumButtons(), 1);
        EXPECT_EQ (options.getButtonText (0), languageCase.button);

        // Not tied to any component: the framework then builds it with its own default
        // look and gives it a window of its own.
        EXPECT_EQ (options.getAssociatedComponent(), nullptr);
        EXPECT_EQ (options.getParentComponent(), nullptr);

        // Shape of the message: lines 1, 2 and 4 empty, nothing after the last line,
        // en dashes in both band ranges.
        const auto message = options.getMessage();
        EXPECT_TRUE (message.startsWith ("\n\n"));
        EXPECT_FALSE (message.endsWithChar ('\n'));
        EXPECT_EQ (countOf (message, '\n'), 5);
        EXPECT_FALSE (message.containsChar ('\r'));
        EXPECT_EQ (countOf (message, 0x2013), 2);
        EXPECT_EQ (countOf (message, '-'), 0);
    }
}

TEST_F (AboutBoxTest, OpensATopLevelBoxInTheDefaultLookThatOutlivesTheEditor)
{
    const displaytest::ScopedLanguage spanish (false);
    ASSERT_TRUE (displaytest::alertWindows().empty());

    Inspector::showAbout (ed());
    ASSERT_TRUE (displaytest::runMessageLoopUntil ([] { return displaytest::alertWindows().size() == 1; }, 2000));

    juce::Component::SafePointer<juce::AlertWindow> box (displaytest::alertWindows().front());

    EXPECT_EQ (box->getName(), "VESK 1.0.0");
    EXPECT_EQ (box->getAlertType(), juce::MessageBoxIconType::NoIcon);
    ASSERT_EQ (box->getNumButtons(), 1);
    EXPECT_EQ (box->getButton (0)->getButtonText(), "Cerrar");
    // The framework describes the box to assistive technology as its title and whole message.
    EXPECT_EQ (box->getDescription(), "VESK 1.0.0. " + expectedMessage (false));

    // A window of its own: on the desktop, inside no component, not in the editor's window,
    // drawn by the framework's default look rather than the editor's.
    EXPECT_TRUE (box->isOnDesktop());
    EXPECT_TRUE (box->isVisible());
    EXPECT_EQ (box->getParentComponent(), nullptr);
    EXPECT_FALSE (ed().isParentOf (box));
    EXPECT_NE (box->getPeer(), ed().getPeer());
    EXPECT_EQ (&box->getLookAndFeel(), &juce::LookAndFeel::getDefaultLookAndFeel());
    EXPECT_TRUE (box->isCurrentlyModal());

    // The host closes the plug-in window: the box stays until its button is pressed.
    editor.reset();
    displaytest::runMessageLoopFor (200);
    ASSERT_NE (box.getComponent(), nullptr);
    EXPECT_TRUE (box->isVisible());
    EXPECT_TRUE (box->isOnDesktop());

    box->getButton (0)->triggerClick();
    EXPECT_TRUE (displaytest::runMessageLoopUntil ([&box] { return box == nullptr; }, 2000))
        << "the button did not close the box";
    EXPECT_TRUE (displaytest::alertWindows().empty());
}

TEST_F (AboutBoxTest, EachBoxKeepsTheLanguageOfItsOwnClick)
{
    juce::Component::SafePointer<juce::AlertWindow> first, second;

    {
        const displaytest::ScopedLanguage english (true);
        Inspector::showAbout (ed());
        ASSERT_TRUE (displaytest::runMessageLoopUntil ([] { return displaytest::alertWindows().size() == 1; }, 2000));
        first = displaytest::alertWindows().front();
    }
    {
        const displaytest::ScopedLanguage spanish (false);
        Inspector::showAbout (ed());
        ASSERT_TRUE (displaytest::runMessageLoopUntil ([] { return displaytest::alertWindows().size() == 2; }, 2000));

        for (auto* box : displaytest::alertWindows())
            if (box != first.getComponent())
                second = box;

        displaytest::runMessageLoopFor (50);
    }

    ASSERT_NE (first.getComponent(), nullptr);
    ASSERT_NE (second.getComponent(), nullptr);
    EXPECT_EQ (first->getButton (0)->getButtonText(), "Close");
    EXPECT_EQ (first->getDescription(), "VESK 1.0.0. " + expectedMessage (true));
    EXPECT_EQ (second->getButton (0)->getButtonText(), "Cerrar");
    EXPECT_EQ (second->getDescription(), "VESK 1.0.0. " + expectedMessage (false));
}
