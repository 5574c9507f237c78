/*
 * Draws the per-band table: a heading line, then one row per band with its name and range, a loss
 * bar from the 300 ms reading, and 3 s figures for loss, correlation and width. splitColumns cuts
 * every line into the same four columns, so each heading sits over its figures. A row shows its
 * bar and its figures only when isLoudEnough passes against the total of the same reading set.
 */
#include "VeskEditor.h"

#include "Formatting.h"
#include "Language.h"

#include <algorithm>

namespace
{
struct TableColumns
{
    juce::Rectangle<int> name, loss, correlation, width;
};

/** The same split serves the heading line and every row. */
TableColumns splitColumns (juce::Rectangle<int> line, int nameWidth)
{
    // The name column is cut from the left, and the width and correlation columns from the right;
    // the loss column is whatever remains between them, so it is the first to shrink on a narrow
    // line.
    TableColumns columns;
    columns.name = line.removeFromLeft (nameWidth);
    columns.width = line.removeFromRight (48);
    columns.correlation = line.removeFromRight (56);
    columns.loss = line;
    return columns;
}
} // namespace

void VeskEditor::paintBandTable (juce::Graphics& g, juce::Rectangle<int> area)
{
    // Twenty pixels go to the heading and the rest is shared by five rows, each kept between 22
    // and 34 px; a 170 px area gives (170 - 20) / 5 = 30 px rows.
    const int rowHeight = juce::jlimit (22, 34, (area.getHeight() - 20) / 5);
    // The name column is 34 % of the width, up to 140 px; a 300 px table gets a 102 px name
    // column.
    const int nameWidth = std::min (area.getWidth() * 34 / 100, 140);

    const auto heading = splitColumns (area.removeFromTop (std::min (20, area.getHeight())), nameWidth);

    g.setColour (ui::Palette::textDim);
    g.setFont (ui::boldFont (11.0f));
    g.drawText (isEnglish() ? "MONO SUM" : "SUMA A MONO", heading.name.toFloat(), juce::Justification::centredLeft, true);
    g.drawText (isEnglish() ? "LOSS" : "SE PIERDE", heading.loss.toFloat(), juce::Justification::centredRight, true);
    g.drawText ("CORREL.", heading.correlation.toFloat(), juce::Justification::centredRight, true);
    g.drawText (isEnglish() ? "WIDTH" : "ANCHO", heading.width.toFloat(), juce::Justification::centredRight, true);

    // Each row is judged against the total level of its own set, read once for the whole table.
    BandReading fastTotal, slowTotal;
    // Only levelDb is filled in, because isLoudEnough reads nothing else from the total.
    fastTotal.levelDb = processorRef.analyser.fastReadings[BandIndex::total].levelDb.load (std::memory_order_relaxed);
    slowTotal.levelDb = processorRef.analyser.slowReadings[BandIndex::total].levelDb.load (std::memory_order_relaxed);

    for (int band = 0; band < numBands; ++band)
    {
        const auto row = area.removeFromTop (rowHeight);

        const auto fast = processorRef.analyser.fastReadings[(size_t) band].load();
        const auto slow = processorRef.analyser.slowReadings[(size_t) band].load();
        const bool showBar = isLoudEnough (fast, fastTotal);
        const bool showFigures = isLoudEnough (slow, slowTotal);

        // Even rows (0, 2, 4) get a panel stripe.
        if (band % 2 == 0)
        {
            g.setColour (ui::Palette::panel);
            g.fillRect (row);
        }

        const auto columns = splitColumns (row.reduced (6, 0), nameWidth);
        const auto& nameColumn = columns.name;

        const auto nameFont = ui::boldFont (12.0f);
        const auto name = bandName (band);
        g.setColour (band == 0 ? ui::Palette::text : ui::Palette::text.withAlpha (0.9f));
        g.setFont (nameFont);
        g.drawText (name, nameColumn.toFloat(), juce::Justification::centredLeft, true);

        // The range label follows the name when both fit in the name column.
        const auto rangeFont = ui::plainFont (11.0f);
        const auto range = bandRange (band);
        g.setColour (ui::Palette::textDim);
        g.setFont (rangeFont);

        // The name's end includes an 8 px gap after it.
        const int nameEnd = static_cast<int> (juce::GlyphArrangement::getStringWidth (nameFont, name)) + 8;
        const float rangeWidth = juce::GlyphArrangement::getStringWidth (rangeFont, range);

        if (static_cast<float> (nameColumn.getWidth()) >= static_cast<float> (nameEnd) + rangeWidth)
        {
            // The range starts at half the name column, capped at 78 px, so ranges line up across
            // rows, but never before the name's end; a 102 px column and a 40 px name give max(48,
            // 51) = 51.
            const int offset = std::max (nameEnd, std::min (nameColumn.getWidth() / 2, 78));
            const juce::Rectangle<int> rangeBox (nameColumn.getX() + offset, row.getY(),
                                                 std::max (0, nameColumn.getWidth() - offset), row.getHeight());
            g.drawText (range, rangeBox.toFloat(), juce::Justification::centredLeft, true);
        }

        // Loss track and bar: a full track is 12 dB of loss. A loss column too narrow for
        // the figure box and the margins leaves no track at all.
        const auto& lossColumn = columns.loss;
        const int figureWidth = std::min (70, lossColumn.getWidth());
        const auto figureBox = lossColumn.withTrimmedLeft (lossColumn.getWidth() - figureWidth);
        // This leaves 4 px of margin on each side of the track, which starts 4 px into the loss
        // column.
        const int trackWidth = lossColumn.getWidth() - figureWidth - 8;

        if (trackWidth > 0)
        {
            const juce::Rectangle<float> track (static_cast<float> (lossColumn.getX() + 4),
                                                static_cast<float> (row.getY() + (row.getHeight() - 8) / 2),
                                                static_cast<float> (trackWidth), 8.0f);
            g.setColour (ui::Palette::line);
            g.fillRoundedRectangle (track, 2.0f);

            if (showBar)
            {
                // A -3 dB loss fills 3 / 12, a quarter of the track; a gain clamps to an empty bar
                // and a loss past -12 dB to a full one.
                const float fraction = juce::jlimit (0.0f, 1.0f, -fast.monoLossDb / 12.0f);
                g.setColour (ui::Palette::sand);
                g.fillRoundedRectangle (track.withWidth (std::max (0.0f, fraction * track.getWidth())), 2.0f);
            }
        }

        g.setFont (ui::monoFont (13.0f));

        if (showFigures)
        {
            // Very deep losses collapse to one fixed label instead of a large figure.
            const auto lossText = slow.monoLossDb <= -40.0f
                ? juce::String::fromUTF8 ("< \xe2\x88\x92" "40 dB")
                : formatNumber (slow.monoLossDb, 1) + " dB";
            // A plus sign appears only from 0.005 up, the point where two decimals stop printing
            // 0.00, so zero never carries a sign.
            const auto correlationText = (slow.correlation > 0.005f ? "+" : "") + formatNumber (slow.correlation, 2);

            g.setColour (ui::Palette::text);
            g.drawText (lossText, figureBox.toFloat(), juce::Justification::centredRight, true);

            g.setColour (slow.correlation < 0.0f ? ui::Palette::warning : ui::Palette::text);
            g.drawText (correlationText, columns.correlation.toFloat(), juce::Justification::centredRight, true);

            g.setColour (ui::Palette::text);
            g.drawText (formatRounded (slow.widthPercent) + " %", columns.width.toFloat(),
                        juce::Justification::centredRight, true);
        }
        else
        {
            // Too quiet to judge: all three figures become the no-value dash in dim text.
            g.setColour (ui::Palette::textDim);
            g.drawText (noValueText(), figureBox.toFloat(), juce::Justification::centredRight, true);
            g.drawText (noValueText(), columns.correlation.toFloat(), juce::Justification::centredRight, true);
            g.drawText (noValueText(), columns.width.toFloat(), juce::Justification::centredRight, true);
        }
    }
}
