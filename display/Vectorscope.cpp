/*
 * Paints the vectorscope panel. Layers go in a fixed order: panel fill, circle with vertical,
 * horizontal and diagonal guides, the trail image kept in scopeImage, then the axis labels and the
 * title in the current language. The bottom-right zoom read-out appears only while the total
 * band's fast reading passes isLoudEnough; otherwise a centred notice replaces it. zoomText turns
 * the linear scopeZoom gain into a decibel caption.
 */
#include "VeskEditor.h"

#include "Formatting.h"
#include "Language.h"

#include <algorithm>
#include <cmath>

namespace
{
/** The zoom read-out: whole decibels, with a plus sign for zero and above. */
juce::String zoomText (float zoom)
{
    // Zero or negative zoom, and anything below -100 dB, clamp to -100. Example: zoom 2 gives 20
    // log10 2 ≈ 6.02 dB.
    const float zoomDb = zoom > 0.0f ? std::max (20.0f * std::log10 (zoom), -100.0f)
                                     : -100.0f;
    // The sign is chosen from the rounded value, so -0.3 dB, which rounds to 0, takes the plus
    // sign like any figure at zero or above.
    const long rounded = std::lround (zoomDb);
    const auto figure = formatRounded (zoomDb);

    // A negative figure already starts with its own hyphen-minus.
    return rounded >= 0 ? "ZOOM +" + figure + " dB"
                        : "ZOOM " + figure + " dB";
}
} // namespace

void VeskEditor::paintVectorscope (juce::Graphics& g)
{
    const auto area = scopeArea;
    const auto total = processorRef.analyser.fastReadings[BandIndex::total].load();

    const int x = area.getX();
    const int y = area.getY();
    const int w = area.getWidth();
    const int h = area.getHeight();

    // The centre column and row are those in which the tick deposits a point at the origin.
    const auto cx = static_cast<float> (x + w / 2);
    const auto cy = static_cast<float> (y + h / 2);
    // The 2 px margin keeps the 1 px circle outline inside the area; the diagonal is radius times
    // cos 45°, so the L and R guides end on the circle.
    const float radius = static_cast<float> (std::min (w, h)) * 0.5f - 2.0f;
    const float diagonal = radius * 0.70710677f;

    g.setColour (ui::Palette::panel);
    g.fillRect (area);

    g.setColour (ui::Palette::line);
    g.drawEllipse (juce::Rectangle<float> (cx - radius, cy - radius, 2.0f * radius, 2.0f * radius), 1.0f);
    g.drawLine (cx, cy - radius, cx, cy + radius, 1.0f);
    g.drawLine (cx - radius, cy, cx + radius, cy, 1.0f);
    g.drawLine (cx - diagonal, cy - diagonal, cx + diagonal, cy + diagonal, 1.0f);
    g.drawLine (cx + diagonal, cy - diagonal, cx - diagonal, cy + diagonal, 1.0f);

    // Opaque current colour: the trail is composited with its own per-pixel alpha.
    g.setColour (ui::Palette::textDim);
    g.setFont (ui::boldFont (12.0f));
    // The trail is drawn after the guides, so it covers them, and before the labels and title, so
    // they stay readable on top of it.
    g.drawImageAt (scopeImage, x, y, false);

    const auto drawLabel = [&g] (const juce::String& text, float ax, float ay)
    {
        g.drawText (text, juce::Rectangle<float> (ax - 12.0f, ay - 8.0f, 24.0f, 16.0f),
                    juce::Justification::centred, true);
    };

    drawLabel ("M", cx, cy - radius + 10.0f);
    drawLabel ("L", cx - diagonal + 4.0f, cy - diagonal - 6.0f);
    drawLabel ("R", cx + diagonal - 4.0f, cy - diagonal - 6.0f);
    drawLabel ("+S", cx - radius + 14.0f, cy - 10.0f);
    drawLabel (juce::String::fromUTF8 ("\xe2\x88\x92" "S"), cx + radius - 14.0f, cy - 10.0f);

    // The max calls keep the title box at zero size, not negative, when the area is smaller than
    // its 8 px and 6 px insets.
    const juce::Rectangle<int> titleBox (x + 8, y + 6, std::max (0, w - 16), std::max (0, h - 12));

    g.setFont (ui::plainFont (11.0f));
    g.drawText (isEnglish() ? "VECTORSCOPE" : "VECTORSCOPIO",
                titleBox.toFloat(), juce::Justification::bottomLeft, true);

    if (isLoudEnough (total, total))
    {
        g.drawText (zoomText (scopeZoom), titleBox.toFloat(), juce::Justification::bottomRight, true);
    }
    else
    {
        // A 200 by 20 box is centred on the scope, then lowered by 0.4 of the radius; with radius
        // 100 it drops 40 px below the middle.
        const juce::Rectangle<int> noticeBox (x + (w - 200) / 2,
                                              y + (h - 20) / 2 + static_cast<int> (0.4f * radius),
                                              200, 20);
        g.setFont (ui::boldFont (13.0f));
        g.drawText (isEnglish() ? juce::String ("NO SIGNAL") : juce::String::fromUTF8 ("SIN SE\xc3\x91" "AL"),
                    noticeBox.toFloat(), juce::Justification::centred, true);
    }
}
