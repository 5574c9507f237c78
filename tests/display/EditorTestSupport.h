#pragma once

// Shared by every test of the display: reaches the editor's private state, starts the
// framework's GUI once per test run, and keeps the settings file inside a temporary folder
// so that no test ever reads or writes the real user's settings.

#include "Language.h"
#include "VeskAudioProcessor.h"
#include "VeskEditor.h"
#include "ZivadizeLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>

//==============================================================================
/** Access to the private members and functions of VeskEditor (it names this struct its friend). */
struct VeskEditorInspector
{
    // Panel areas.
    static juce::Rectangle<int>& scopeArea (VeskEditor& e)          { return e.scopeArea; }
    static juce::Rectangle<int>& correlationArea (VeskEditor& e)    { return e.correlationArea; }
    static juce::Rectangle<int>& lowCorrelationArea (VeskEditor& e) { return e.lowCorrelationArea; }
    static juce::Rectangle<int>& balanceArea (VeskEditor& e)        { return e.balanceArea; }
    static juce::Rectangle<int>& bandTableArea (VeskEditor& e)      { return e.bandTableArea; }

    // Header.
    static juce::TextButton& languageButton (VeskEditor& e)         { return e.languageButton; }
    static juce::TextButton& helpButton (VeskEditor& e)             { return e.helpButton; }
    static std::unique_ptr<juce::Drawable>& logo (VeskEditor& e)    { return e.logo; }
    static juce::TooltipWindow& tooltipWindow (VeskEditor& e)       { return e.tooltipWindow; }
    static ui::ZivadizeLookAndFeel& lookAndFeel (VeskEditor& e)     { return e.lookAndFeel; }
    static VeskAudioProcessor& processor (VeskEditor& e)            { return e.processorRef; }

    // Trail, zoom and histories.
    static std::vector<ScopePoint>& tickPoints (VeskEditor& e)      { return e.tickPoints; }
    static std::vector<float>& scopeDensity (VeskEditor& e)         { return e.scopeDensity; }
    static juce::Image& scopeImage (VeskEditor& e)                  { return e.scopeImage; }
    static float& heldPeak (VeskEditor& e)                          { return e.heldPeak; }
    static float& scopeZoom (VeskEditor& e)                         { return e.scopeZoom; }
    static std::array<float, historyLength>& correlationHistory (VeskEditor& e)    { return e.correlationHistory; }
    static std::array<float, historyLength>& lowCorrelationHistory (VeskEditor& e) { return e.lowCorrelationHistory; }
    static int& historyIndex (VeskEditor& e)                        { return e.historyIndex; }

    // The editor's timer (a private base).
    static bool isTimerRunning (VeskEditor& e)                      { return e.isTimerRunning(); }
    static int timerInterval (VeskEditor& e)                        { return e.getTimerInterval(); }
    static void stopTimer (VeskEditor& e)                           { e.stopTimer(); }

    // Private functions.
    static void timerCallback (VeskEditor& e)                       { e.timerCallback(); }
    static void updateLanguageTexts (VeskEditor& e)                 { e.updateLanguageTexts(); }
    static void toggleLanguage (VeskEditor& e)                      { e.toggleLanguage(); }
    static void showAbout (VeskEditor& e)                           { e.showAbout(); }
    static void paintVectorscope (VeskEditor& e, juce::Graphics& g) { e.paintVectorscope (g); }
    static void paintCorrelation (VeskEditor& e, juce::Graphics& g, juce::Rectangle<int> area,
                                  const juce::String& title, int band, float minimum)
    {
        e.paintCorrelation (g, area, title, band, minimum);
    }
    static void paintBalance (VeskEditor& e, juce::Graphics& g, juce::Rectangle<int> area)   { e.paintBalance (g, area); }
    static void paintBandTable (VeskEditor& e, juce::Graphics& g, juce::Rectangle<int> area) { e.paintBandTable (g, area); }
};

//==============================================================================
namespace displaytest
{
    inline void setEnvironmentVariable (const char* name, const juce::String& value)
    {
       #if JUCE_WINDOWS
        _putenv_s (name, value.toRawUTF8());
       #else
        ::setenv (name, value.toRawUTF8(), 1);
       #endif
    }

    inline void unsetEnvironmentVariable (const char* name)
    {
       #if JUCE_WINDOWS
        _putenv_s (name, "");
       #else
        ::unsetenv (name);
       #endif
    }

    /** Sets (or, with no value, removes) an environment variable and puts the old value back afterwards. */
    class ScopedEnvironmentVariable
    {
    public:
        ScopedEnvironmentVariable (const char* variableName, std::optional<juce::String> value)
            : name (variableName)
        {
            if (const char* old = std::getenv (name))
                previous = juce::String::fromUTF8 (old);

            if (value.has_value())
                setEnvironmentVariable (name, *value);
            else
                unsetEnvironmentVariable (name);
        }

        ~ScopedEnvironmentVariable()
        {
            if (previous.has_value())
                setEnvironmentVariable (name, *previous);
            else
                unsetEnvironmentVariable (name);
        }

    private:
        const char* name;
        std::optional<juce::String> previous;

        JUCE_DECLARE_NON_COPYABLE (ScopedEnvironmentVariable)
    };

    /** Pins the process-wide display language for one test and restores the previous value. */
    class ScopedLanguage
    {
    public:
        /** english: true for English, false for Spanish. */
        explicit ScopedLanguage (bool english) : previous (languageSetting.load())
        {
            languageSetting.store (english ? 1 : 0);
        }

        ~ScopedLanguage() { languageSetting.store (previous); }

    private:
        int previous;

        JUCE_DECLARE_NON_COPYABLE (ScopedLanguage)
    };

    /** The temporary folder that stands in for the user's application-data folder during the run. */
    inline juce::File& settingsRoot()
    {
        static juce::File root;
        return root;
    }

    /** The settings file that the display reads and writes (inside settingsRoot during tests). */
    inline juce::File settingsFile()
    {
        return openSettings()->getFile();
    }

    /** Removes the settings file and its folder, and forgets the loaded language. */
    inline void resetSettingsAndLanguage()
    {
        settingsFile().getParentDirectory().deleteRecursively();
        languageSetting.store (-1);
    }

    /** Starts the framework's GUI once for the whole run and points the per-user
        application-data folder (XDG_CONFIG_HOME) at a fresh temporary folder. The
        locale variables are pinned to English so the first language load is predictable. */
    class DisplayEnvironment : public ::testing::Environment
    {
    public:
        void SetUp() override
        {
            auto& root = settingsRoot();
            root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                       .getNonexistentChildFile ("vesk-display-tests", {}, false);
            root.createDirectory();

            setEnvironmentVariable ("XDG_CONFIG_HOME", root.getFullPathName());
            unsetEnvironmentVariable ("LC_ALL");
            unsetEnvironmentVariable ("LC_NUMERIC");
            setEnvironmentVariable ("LANG", "en_GB.UTF-8");

            gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>();

            // A guard against a settings layer that ignores the redirection.
            ASSERT_TRUE (settingsFile().isAChildOf (root)) << settingsFile().getFullPathName();

            languageSetting.store (-1);
        }

        void TearDown() override
        {
            gui.reset();
            settingsRoot().deleteRecursively();
        }

    private:
        std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;
    };

    // Registered once for the whole executable, however many test files include this header.
    inline const bool displayEnvironmentRegistered =
        (::testing::AddGlobalTestEnvironment (new DisplayEnvironment()), true);

    /** A processor with its editor, built fresh for each test. The editor's timer is running as
        after a real construction, but ticks only happen when a test calls timerCallback (no test
        runs the message loop). */
    class EditorTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            editor = std::make_unique<VeskEditor> (processor);
        }

        void TearDown() override
        {
            editor.reset();
        }

        /** Prepares the processor as a host would before audio starts. */
        void prepare (double sampleRate = 48000.0, int blockSize = 512)
        {
            processor.setPlayConfigDetails (2, 2, sampleRate, blockSize);
            processor.prepareToPlay (sampleRate, blockSize);
        }

        /** Paints the whole editor into a new software image of its size. */
        juce::Image paintEditor()
        {
            juce::Image image (juce::Image::ARGB, juce::jmax (1, editor->getWidth()),
                               juce::jmax (1, editor->getHeight()), true, juce::SoftwareImageType());
            juce::Graphics g (image);
            editor->paint (g);
            return image;
        }

        VeskEditor& ed() { return *editor; }

        VeskAudioProcessor processor;
        std::unique_ptr<VeskEditor> editor;
    };
} // namespace displaytest

using Inspector = VeskEditorInspector;
