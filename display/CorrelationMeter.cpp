/*
 * Draws one correlation meter, for the whole signal or for a single band, in three rows: the title
 * with the 3 s figure, a track with the 300 ms bar and needle, and a -1 to +1 scale. The track
 * also carries a mark for the recent minimum, which the caller passes in. Both the figure and the
 * bar are hidden when isLoudEnough fails against the total from the same reading set.
 */
#include "VeskEditor.h"

#include "Formatting.h"

#include <algorithm>
#include <cmath>

void VeskEditor::paintCorrelation (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& title,
                                   int band, float minimum)
{
    // band must be a valid index into the reading arrays.
    jassert (band >= 0 && band < numBands);

    // One copy of each reading for the whole meter; band 0 is its own total.
    const auto& analyser = processorRef.analyser;
    const auto index = static_cast<size_t> (band);

    const BandReading fast = analyser.fastReadings[index].load();
    const BandReading slow = analyser.slowReadings[index].load();
    // Other bands are judged against the readings at index 0; for the total itself, the copy
    // already taken is reused.
    const BandReading fastTotal = band == BandIndex::total ? fast : analyser.fastReadings[0].load();
    const BandReading slowTotal = band == BandIndex::total ? slow : analyser.slowReadings[0].load();

    // Rows: header, track, scale; each cut from what the rows above leave.
    auto rest = area;
    const auto headerRow = rest.removeFromTop (std::min (rest.getHeight(), 18));
    const auto trackRow = rest.removeFromTop (std::min (rest.getHeight(), 20));
    const auto scaleRow = rest.removeFromTop (std::min (rest.getHeight(), 14));

    const float x = static_cast<float> (area.getX());
    const float w = static_cast<float> (area.getWidth());
    const float t = static_cast<float> (trackRow.getY());
    const float th = static_cast<float> (trackRow.getHeight());
    const float cy = t + th / 2.0f;

    // Not clamped: -1 maps to the left edge, 0 to the centre and +1 to the right edge, so 0.5
    // lands at three quarters of the width.
    const auto corrToX = [x, w] (float v) { return x + (v + 1.0f) / 2.0f * w; };

    // Title, then the 3 s figure over it on the right.
    g.setColour (ui::Palette::textDim);
    g.setFont (ui::boldFont (11.0f));
    g.drawText (title, headerRow.toFloat(), juce::Justification::centredLeft, true);

    g.setFont (ui::monoFont (14.0f));

    if (isLoudEnough (slow, slowTotal))
    {
        // This follows the same 0.005 rule as the band table: a plus sign only when two decimals
        // would not print zero.
        const juce::String sign = slow.correlation > 0.005f ? "+" : "";
        g.setColour (slow.correlation < 0.0f ? ui::Palette::warning : ui::Palette::text);
        g.drawText (sign + formatNumber (slow.correlation, 2), headerRow.toFloat(), juce::Justification::centredRight, true);
    }
    else
    {
        g.setColour (ui::Palette::textDim);
        g.drawText (noValueText(), headerRow.toFloat(), juce::Justification::centredRight, true);
    }

    // Track with its ticks at -0.5, 0 and +0.5.
    g.setColour (ui::Palette::line);
    g.fillRoundedRectangle (x, t, w, th, 3.0f);

    g.setColour (ui::Palette::background);

    for (const float v : { -0.5f, 0.0f, 0.5f })
        g.fillRect (juce::Rectangle<float> (corrToX (v) - 0.5f, t, 1.0f, th));

    // Bar, needle and the 3 s minimum, from the 300 ms reading.
    if (isLoudEnough (fast, fastTotal))
    {
        // A negative correlation turns the bar and the needle to the warning colour.
        const auto colour = fast.correlation < 0.0f ? ui::Palette::warning : ui::Palette::accent;
        const float needle = corrToX (fast.correlation);
        const float centre = x + w / 2.0f;

        g.setColour (colour.withAlpha (0.35f));
        g.fillRect (juce::Rectangle<float> (std::min (needle, centre), t + 4.0f,
                                            std::abs (needle - centre), std::max (0.0f, th - 8.0f)));

        g.setColour (colour);
        g.fillRect (juce::Rectangle<float> (needle - 1.5f, t, 3.0f, th));

        // The mark is drawn only when the minimum is more than 0.01 below the needle, so it never
        // sits under it; a steady signal whose minimum equals its current value shows no mark.
        if (minimum < fast.correlation - 0.01f)
        {
            // The mark is 60 % of the track height, centred on the track's middle.
            const float mh = 0.6f * th;
            g.setColour (ui::Palette::sand);
            g.fillRect (juce::Rectangle<float> (corrToX (minimum) - 1.0f, cy - mh / 2.0f, 2.0f, mh));
        }
    }

    // Scale.
    g.setColour (ui::Palette::textDim);
    g.setFont (juce::Font (juce::FontOptions (10.0f)));
    g.drawText (juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92" "1")), scaleRow.toFloat(), juce::Justification::centredLeft, true);
    g.drawText ("0", scaleRow.toFloat(), juce::Justification::centred, true);
    g.drawText ("+1", scaleRow.toFloat(), juce::Justification::centredRight, true);
}
