/*
 * Paints the whole editor in layers: the background, a header band with the logo, title, subtitle
 * and an optional mono-input notice, and a footer band with the timing note. Each display panel is
 * painted after that, in turn. The header text is placed relative to the language button. The two
 * correlation meters get the lowest entries of their histories, which the timer fills.
 */
#include "VeskEditor.h"

#include "Language.h"

#include <algorithm>

void VeskEditor::paint (juce::Graphics& g)
{
    const int width = getWidth();
    const int height = getHeight();

    g.fillAll (ui::Palette::background);

    // The header is 48 px, clamped so that a shorter window is all header.
    const int headerHeight = std::min (48, height);
    g.setColour (ui::Palette::panel);
    g.fillRect (juce::Rectangle<int> (0, 0, width, headerHeight));

    // With no logo, only the text is drawn.
    if (logo != nullptr)
        logo->drawWithin (g, juce::Rectangle<int> (10, 10, 28, std::max (0, headerHeight - 20)).toFloat(),
                          juce::RectanglePlacement::centred, 1.0f);

    g.setColour (ui::Palette::text);
    g.setFont (ui::boldFont (18.0f));
    g.drawText ("VESK", juce::Rectangle<int> (52, 0, 64, headerHeight).toFloat(),
                juce::Justification::centredLeft, true);

    // The subtitle runs from after the title to 130 px left of the language button;
    // the mono notice takes the last 120 px of that gap.
    const int languageLeft = languageButton.getX();

    g.setColour (ui::Palette::textDim);
    g.setFont (ui::boldFont (12.0f));
    // With the language button at x 600, the subtitle runs from 118 to 470; 248 = 118 + 130, so it
    // ends exactly where the notice region begins, and a narrow window shrinks it to zero width.
    g.drawText (isEnglish() ? juce::String ("STEREO AND PHASE INSPECTOR")
                            : juce::String::fromUTF8 ("INSPECTOR EST\xc3\x89REO Y DE FASE"),
                juce::Rectangle<int> (std::min (118, languageLeft - 130), 0,
                                      std::max (0, languageLeft - 248), headerHeight).toFloat(),
                juce::Justification::centredLeft, true);

    if (processorRef.monoInput.load())
    {
        g.setColour (ui::Palette::sand);
        // The notice box is 120 px wide and ends 10 px left of the language button.
        g.drawText (isEnglish() ? "MONO INPUT" : "ENTRADA MONO",
                    juce::Rectangle<int> (languageLeft - 130, 0, 120, headerHeight).toFloat(),
                    juce::Justification::centredRight, true);
    }

    // The footer takes up to 26 px of whatever height the header leaves.
    const int footerHeight = std::min (height - headerHeight, 26);
    g.setColour (ui::Palette::panel);
    g.fillRect (juce::Rectangle<int> (0, height - footerHeight, width, footerHeight));

    g.setColour (ui::Palette::textDim);
    g.setFont (ui::plainFont (12.0f));
    g.drawText (isEnglish()
                    ? juce::String::fromUTF8 ("Needles and bars: 300 ms \xc2\xb7 figures: 3 s average \xc2\xb7 audio passes untouched")
                    : juce::String::fromUTF8 ("Agujas y barras: 300 ms \xc2\xb7 cifras: media de 3 s \xc2\xb7 el audio pasa intacto"),
                juce::Rectangle<int> (12, height - footerHeight, std::max (0, width - 24), footerHeight).toFloat(),
                juce::Justification::centredLeft, true);

    paintVectorscope (g);

    // Quiet ticks are stored as 1.0 in the history, so only readings loud enough to judge can
    // lower these minima.
    const float totalMinimum = *std::min_element (correlationHistory.begin(), correlationHistory.end());
    const float lowMinimum = *std::min_element (lowCorrelationHistory.begin(), lowCorrelationHistory.end());

    paintCorrelation (g, correlationArea,
                      isEnglish() ? juce::String ("CORRELATION") : juce::String::fromUTF8 ("CORRELACI\xc3\x93N"),
                      BandIndex::total, totalMinimum);
    paintCorrelation (g, lowCorrelationArea,
                      isEnglish() ? juce::String ("LOW-END CORRELATION  < 150 Hz")
                                  : juce::String::fromUTF8 ("CORRELACI\xc3\x93N DE GRAVES  < 150 Hz"),
                      BandIndex::lows, lowMinimum);

    paintBalance (g, balanceArea);
    paintBandTable (g, bandTableArea);
}
