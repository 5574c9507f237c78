#pragma once

#include "VeskAudioProcessor.h"
#include "ZivadizeLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <vector>

/** Number of display ticks kept by each correlation history, about 3 s. */
constexpr int historyLength = 90;

/** The plug-in window: vectorscope, correlation meters, balance meter and band table. */
class VeskEditor : public juce::AudioProcessorEditor,
                   public juce::TooltipClient,
                   private juce::Timer
{
public:
    explicit VeskEditor (VeskAudioProcessor&);
    ~VeskEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    juce::String getTooltip() override;

private:
    void timerCallback() override;

    void updateLanguageTexts();
    void toggleLanguage();
    void showAbout();

    void paintVectorscope (juce::Graphics&);
    void paintCorrelation (juce::Graphics&, juce::Rectangle<int> area, const juce::String& title,
                           int band, float minimum);
    void paintBalance (juce::Graphics&, juce::Rectangle<int> area);
    void paintBandTable (juce::Graphics&, juce::Rectangle<int> area);

    VeskAudioProcessor& processorRef;
    ui::ZivadizeLookAndFeel lookAndFeel;
    juce::TooltipWindow tooltipWindow { this, 600 };
    std::unique_ptr<juce::Drawable> logo;
    juce::TextButton languageButton;
    juce::TextButton helpButton { "?" };
    std::vector<ScopePoint> tickPoints;
    std::vector<float> scopeDensity;
    juce::Image scopeImage;
    float heldPeak = 0.0f;
    float scopeZoom = 1.0f;
    std::array<float, historyLength> correlationHistory {};
    std::array<float, historyLength> lowCorrelationHistory {};
    int historyIndex = 0;
    juce::Rectangle<int> scopeArea;
    juce::Rectangle<int> correlationArea;
    juce::Rectangle<int> lowCorrelationArea;
    juce::Rectangle<int> balanceArea;
    juce::Rectangle<int> bandTableArea;

    // Lets the tests inspect the layout, trail and histories.
    friend struct VeskEditorInspector;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeskEditor)
};

/** Turns the emblem resource into a drawable; empty when it cannot be read. */
std::unique_ptr<juce::Drawable> loadLogo();

/** The information box that the "?" button opens: title, message and button in the current language. */
juce::MessageBoxOptions makeAboutOptions();
