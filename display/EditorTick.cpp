#include "VeskEditor.h"

#include "Formatting.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
    constexpr float peakDecay = 0.97f;        // held peak, per tick
    constexpr float zoomHeadroom = 0.85f;     // the held peak is drawn at 85 % of the radius
    constexpr float minimumPeak = 0.01f;      // caps the zoom target at 85
    constexpr float zoomSpeed = 0.2f;         // share of the way to the target per tick
    constexpr float trailDecay = 0.8f;        // cell, per tick
    constexpr float trailDeposit = 0.35f;     // cell, per point

    /** Truncates toward zero and tells whether the result lies in [0, size).
        Values in (-1, 0) truncate to 0; anything that would not fit an int,
        and NaN, counts as outside. */
    bool toCell (float position, int size, int& cell) noexcept
    {
        if (! (position > -1.0f && position < static_cast<float> (size)))
            return false;

        cell = static_cast<int> (position);
        return cell >= 0 && cell < size;
    }

    /** The trail colour at each of the 256 alpha bytes, premultiplied as the
        image stores it: the same pixels that setPixelColour would write for
        accent.withAlpha (a), looked up instead of recomputed per pixel. */
    struct TrailPixels
    {
        TrailPixels() noexcept
        {
            for (int alpha = 0; alpha < 256; ++alpha)
                pixels[static_cast<size_t> (alpha)] = ui::Palette::accent.withAlpha (static_cast<juce::uint8> (alpha)).getPixelARGB();
        }

        /** The alpha byte of Colour::withAlpha for a cell value: 0 at or below 0,
            255 from 1 up, otherwise a * 255 rounded to the nearest, halves to even. */
        static int alphaOf (float cell) noexcept
        {
            const float a = std::min (cell, 1.0f);

            if (a <= 0.0f)
                return 0;

            return a >= 1.0f ? 255 : juce::roundToInt (a * 255.0f);
        }

        std::array<juce::PixelARGB, 256> pixels;
    };
}

void VeskEditor::timerCallback()
{
    auto& analyser = processorRef.analyser;

    // 1. Take every point the audio thread has published since the last tick.
    analyser.drainScopePoints (tickPoints);

    // 2-4. Peak, held peak and the zoom that keeps it at 85 % of the radius.
    float peak = 0.0f;

    for (const auto& point : tickPoints)
        peak = std::max (peak, std::max (std::abs (point.mid), std::abs (point.side)));

    heldPeak = std::max (heldPeak * peakDecay, peak);

    const float target = zoomHeadroom / std::max (minimumPeak, heldPeak);
    scopeZoom = scopeZoom + (target - scopeZoom) * zoomSpeed;

    // 5. Persistence trail, only while the cells match the vectorscope area.
    const int w = scopeArea.getWidth();
    const int h = scopeArea.getHeight();

    if (w > 0 && h > 0
        && scopeDensity.size() == static_cast<size_t> (w) * static_cast<size_t> (h)
        && scopeImage.isValid() && scopeImage.getWidth() >= w && scopeImage.getHeight() >= h)
    {
        for (auto& cell : scopeDensity)
            cell *= trailDecay;

        const float cx = static_cast<float> (w) * 0.5f;
        const float cy = static_cast<float> (h) * 0.5f;
        const float s = static_cast<float> (std::min (w, h)) * 0.5f - 2.0f;

        for (const auto& point : tickPoints)
        {
            int column = 0, row = 0;

            if (toCell (cx - scopeZoom * point.side * s, w, column)
                && toCell (cy - scopeZoom * point.mid * s, h, row))
            {
                scopeDensity[static_cast<size_t> (row) * static_cast<size_t> (w) + static_cast<size_t> (column)] += trailDeposit;
            }
        }

        static const TrailPixels trailPixels;

        const juce::Image::BitmapData pixels (scopeImage, juce::Image::BitmapData::writeOnly);
        jassert (pixels.pixelFormat == juce::Image::ARGB && pixels.pixelStride == (int) sizeof (juce::PixelARGB));
        const auto* cell = scopeDensity.data();

        for (int y = 0; y < h; ++y)
        {
            auto* pixel = reinterpret_cast<juce::PixelARGB*> (pixels.getLinePointer (y));

            for (int x = 0; x < w; ++x)
                pixel[x] = trailPixels.pixels[static_cast<size_t> (TrailPixels::alphaOf (*cell++))];
        }
    }

    // 6. One entry per history; a band too quiet to judge never lowers the minimum.
    const BandReading totalReading = analyser.fastReadings[BandIndex::total].load();
    const BandReading lowsReading = analyser.fastReadings[BandIndex::lows].load();

    correlationHistory[static_cast<size_t> (historyIndex)]
        = isLoudEnough (totalReading, totalReading) ? totalReading.correlation : 1.0f;
    lowCorrelationHistory[static_cast<size_t> (historyIndex)]
        = isLoudEnough (lowsReading, totalReading) ? lowsReading.correlation : 1.0f;

    historyIndex = (historyIndex + 1) % historyLength;

    // 7. The whole window shows the new state.
    repaint();
}
