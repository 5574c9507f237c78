/*
 * Draws the left/right balance meter as three stacked rows: a header with the title and the 3 s
 * figure, a track with the 300 ms needle and bar, and a scale. Both readings come from the
 * analyser's total band, each copied once at the start.
 */
#include "VeskEditor.h"

#include "Formatting.h"

#include <algorithm>
#include <cmath>

void VeskEditor::paintBalance (juce::Graphics& g, juce::Rectangle<int> area)
{
    const auto fast = processorRef.analyser.fastReadings[BandIndex::total].load();
    const auto slow = processorRef.analyser.slowReadings[BandIndex::total].load();

    const auto x = static_cast<float> (area.getX());
    const auto w = static_cast<float> (area.getWidth());

    // Each row takes at most its height from what is left, so a short area leaves the later rows
    // with no height; x and w were read before the cuts, and removeFromTop keeps the width anyway.
    const auto header = area.removeFromTop (std::min (area.getHeight(), 18));
    const auto track = area.removeFromTop (std::min (area.getHeight(), 20));
    const auto scale = area.removeFromTop (std::min (area.getHeight(), 14));

    const auto t = static_cast<float> (track.getY());
    const auto th = static_cast<float> (track.getHeight());

    // A balance in dB to a position on the track, which spans 12 dB either way.
    const auto dbToX = [x, w] (float db)
    {
        // Clamped to ±12 dB: for example, -6 dB lands a quarter of the width from the left, and
        // anything beyond 12 dB pins to an edge.
        return x + (juce::jlimit (-12.0f, 12.0f, db) + 12.0f) / 24.0f * w;
    };

    g.setColour (ui::Palette::textDim);
    g.setFont (ui::boldFont (11.0f));
    g.drawText ("BALANCE L / R", header.toFloat(), juce::Justification::centredLeft, true);

    g.setFont (ui::monoFont (14.0f));

    // Judged against itself, the reading only has to clear the -70 dB floor.
    if (isLoudEnough (slow, slow))
    {
        const float magnitude = std::abs (slow.balanceDb);
        // Below 0.05 dB the one-decimal figure would read 0.0, so plain "0 dB" is shown without a
        // side; a negative balance means left.
        const juce::String figure = magnitude < 0.05f
            ? juce::String ("0 dB")
            : juce::String (slow.balanceDb < 0.0f ? "L " : "R ") + formatNumber (magnitude, 1) + " dB";

        g.setColour (ui::Palette::text);
        g.drawText (figure, header.toFloat(), juce::Justification::centredRight, true);
    }
    else
    {
        g.setColour (ui::Palette::textDim);
        g.drawText (noValueText(), header.toFloat(), juce::Justification::centredRight, true);
    }

    g.setColour (ui::Palette::line);
    g.fillRoundedRectangle (track.toFloat(), 3.0f);

    g.setColour (ui::Palette::background);

    // The ticks at -6, 0 and +6 dB are 1 px gaps cut in the background colour.
    for (const float db : { -6.0f, 0.0f, 6.0f })
        g.fillRect (juce::Rectangle<float> (dbToX (db) - 0.5f, t, 1.0f, th));

    if (isLoudEnough (fast, fast))
    {
        const float needle = dbToX (fast.balanceDb);
        const float centre = x + w / 2.0f;

        // The bar keeps 4 px clear above and below; a track under 8 px high leaves it no height.
        g.setColour (ui::Palette::sand.withAlpha (0.35f));
        // Taking min and abs lets the bar run from the centre to the needle on either side.
        g.fillRect (juce::Rectangle<float> (std::min (needle, centre), t + 4.0f, std::abs (needle - centre),
                                           std::max (0.0f, th - 8.0f)));

        g.setColour (ui::Palette::sand);
        g.fillRect (juce::Rectangle<float> (needle - 1.5f, t, 3.0f, th));
    }

    g.setColour (ui::Palette::textDim);
    g.setFont (ui::plainFont (10.0f));
    g.drawText ("L 12", scale.toFloat(), juce::Justification::centredLeft, true);
    g.drawText ("0", scale.toFloat(), juce::Justification::centred, true);
    g.drawText ("R 12", scale.toFloat(), juce::Justification::centredRight, true);
}
