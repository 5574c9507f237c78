#include "VeskEditor.h"

#include "BinaryData.h"
#include "Emblem.h"
#include "Language.h"

VeskEditor::VeskEditor (VeskAudioProcessor& p)
    : juce::AudioProcessorEditor (p), processorRef (p)
{
    setLookAndFeel (&lookAndFeel);

    logo = loadLogo();

    tickPoints.reserve (StereoAnalyser::scopeCapacity);
    correlationHistory.fill (1.0f);
    lowCorrelationHistory.fill (1.0f);

    languageButton.onClick = [this] { toggleLanguage(); };
    helpButton.onClick     = [this] { showAbout(); };

    addAndMakeVisible (languageButton);
    addAndMakeVisible (helpButton);

    updateLanguageTexts();

    setResizable (true, true);
    setResizeLimits (640, 400, 1800, 1100);   // brings the empty editor to 640 x 400 and lays it out
    setSize (820, 480);

    startTimer (33);
}

VeskEditor::~VeskEditor()
{
    // Nothing may still point at the look-and-feel member when it goes.
    setLookAndFeel (nullptr);
}

//==============================================================================
void VeskEditor::resized()
{
    // Every removeFrom... takes at most what is left, so no area can get a negative size.
    auto area = getLocalBounds();

    auto header = area.removeFromTop (48).reduced (12, 10);
    helpButton.setBounds (header.removeFromRight (28));
    header.removeFromRight (4);
    languageButton.setBounds (header.removeFromRight (34));

    area.removeFromBottom (26);   // footer

    auto body = area.reduced (12);
    scopeArea = body.removeFromLeft (juce::jmin (body.getWidth() / 2, body.getHeight()));
    body.removeFromLeft (16);

    correlationArea    = body.removeFromTop (56);
    lowCorrelationArea = body.removeFromTop (56);
    balanceArea        = body.removeFromTop (56);
    body.removeFromTop (6);
    bandTableArea      = body;

    // The trail starts again at every new size.
    const auto w = scopeArea.getWidth();
    const auto h = scopeArea.getHeight();
    scopeDensity.assign ((size_t) w * (size_t) h, 0.0f);
    scopeImage = juce::Image (juce::Image::ARGB, juce::jmax (1, w), juce::jmax (1, h), true,
                              juce::SoftwareImageType());
}

//==============================================================================
void VeskEditor::updateLanguageTexts()
{
    languageButton.setButtonText (isEnglish() ? "EN" : "ES");
    languageButton.setTooltip (isEnglish() ? juce::String ("Language: English (click for Spanish)")
                                           : juce::String::fromUTF8 ("Idioma: español (pulsa para inglés)"));
    helpButton.setTooltip (isEnglish() ? juce::String ("What VESK measures")
                                       : juce::String::fromUTF8 ("Qué mide VESK"));
    repaint (getLocalBounds());
}

void VeskEditor::toggleLanguage()
{
    const auto chosen = isEnglish() ? 0 : 1;

    // Every editor in the process answers in the new language from here on, whether or not
    // the file below can be written.
    languageSetting.store (chosen);

    // A file this process may not write keeps its old value, bytes and permissions.
    if (settingsMayBeWritten())
    {
        const auto settings = openSettings();

        // A value the framework cannot store readably is left out, so that the file stays one
        // that the next start can read.
        const auto keys = settings->getAllProperties().getAllKeys();

        for (const auto& key : keys)
            if (! frameworkStoresReadably (settings->getValue (key)))
                settings->removeValue (key);

        settings->setValue ("lang", juce::var (chosen));
        settings->saveIfNeeded();
    }

    updateLanguageTexts();
}

//==============================================================================
std::unique_ptr<juce::Drawable> drawableFromSvgText (const char* data, int sizeInBytes)
{
    const auto text = data != nullptr ? juce::String::fromUTF8 (data, sizeInBytes) : juce::String();

    if (const auto svg = juce::parseXML (text))
        return juce::Drawable::createFromSVG (*svg);

    return {};
}

std::unique_ptr<juce::Drawable> loadLogo()
{
    return drawableFromSvgText (BinaryData::emblema_pequeno_svg, BinaryData::emblema_pequeno_svgSize);
}
