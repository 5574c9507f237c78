// What the window costs: one display tick (drain, zoom, trail, image,
// histories) and one whole-window paint with the software renderer, at the
// first and at the largest window size, with loud live readings and a trail
// that has been filling for two seconds.

#include "BenchInput.h"
#include "Language.h"
#include "VeskAudioProcessor.h"
#include "VeskEditor.h"
#include "ZivadizeLookAndFeel.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

/** Reaches the editor's private state (VeskEditor names this struct its friend). */
struct VeskEditorInspector
{
    static void timerCallback (VeskEditor& e)                  { e.timerCallback(); }
    static void stopTimer (VeskEditor& e)                      { e.stopTimer(); }
    static const std::vector<ScopePoint>& tickPoints (VeskEditor& e)  { return e.tickPoints; }
    static const std::vector<float>& scopeDensity (VeskEditor& e)     { return e.scopeDensity; }
    static const juce::Image& scopeImage (VeskEditor& e)       { return e.scopeImage; }
    static juce::Rectangle<int> scopeArea (VeskEditor& e)      { return e.scopeArea; }
};

namespace
{
    using Inspector = VeskEditorInspector;

    /** A stereo processor that has analysed a second of noise (so every
        reading is loud and live) and an editor of the given size whose timer
        is stopped: ticks happen only when the benchmark calls them. */
    struct EditorRig
    {
        EditorRig (int width, int height)
        {
            languageSetting.store (1);  // English, without reading the user's settings file

            processor->prepareToPlay (48000.0, 512);

            auto& noise = benchinput::stereoNoise();
            juce::MidiBuffer midi;

            for (int offset = 0; offset + 512 <= 48000; offset += 512)
            {
                // The right channel is mostly the left one, so correlation and width read mid-scale.
                std::vector<float> right (noise.right.begin() + offset, noise.right.begin() + offset + 512);
                for (size_t i = 0; i < right.size(); ++i)
                    right[i] = 0.8f * noise.left[static_cast<size_t> (offset) + i] + 0.3f * right[i];

                float* data[2] = { noise.left.data() + offset, right.data() };
                juce::AudioBuffer<float> buffer (data, 2, 512);
                processor->processBlock (buffer, midi);
            }

            // Nothing drained the ring, so it holds the first 16384 points; they are replayed below.
            points.assign (processor->analyser.scopePoints.begin(), processor->analyser.scopePoints.end());

            editor = std::make_unique<VeskEditor> (*processor);
            Inspector::stopTimer (*editor);
            editor->setSize (width, height);

            // Two seconds of ticks of 1600 points each: zoom settled, trail full.
            for (int tick = 0; tick < 60; ++tick)
            {
                pushPoints (1600);
                Inspector::timerCallback (*editor);
            }
        }

        ~EditorRig()
        {
            editor.reset();
            processor.reset();
        }

        /** Puts n points produced by the engine into the ring, as the audio thread would. */
        void pushPoints (int n)
        {
            auto& a = processor->analyser;
            auto w = a.scopeWriteIndex.load();
            const auto room = StereoAnalyser::scopeCapacity - (w - a.scopeReadIndex.load());

            for (uint32_t i = 0; i < std::min (static_cast<uint32_t> (n), room); ++i, ++w)
                a.scopePoints[w & (StereoAnalyser::scopeCapacity - 1)] = points[(pointIndex++) % points.size()];

            a.scopeWriteIndex.store (w, std::memory_order_release);
        }

        std::unique_ptr<VeskAudioProcessor> processor = std::make_unique<VeskAudioProcessor>();
        std::unique_ptr<VeskEditor> editor;
        std::vector<ScopePoint> points;
        size_t pointIndex = 0;
    };

    void sizeLabel (benchmark::State& state)
    {
        state.SetLabel (std::to_string (state.range (0)) + "x" + std::to_string (state.range (1)));
    }
}

//==============================================================================
/** VeskEditor::timerCallback with a given number of new points in the ring;
    args: width, height, points. Refilling the ring is not timed. */
static void DisplayTick (benchmark::State& state)
{
    EditorRig rig (static_cast<int> (state.range (0)), static_cast<int> (state.range (1)));
    const auto newPoints = static_cast<int> (state.range (2));

    for (auto _ : state)
    {
        state.PauseTiming();
        rig.pushPoints (newPoints);
        state.ResumeTiming();

        Inspector::timerCallback (*rig.editor);
    }

    if (Inspector::tickPoints (*rig.editor).size() != static_cast<size_t> (newPoints))
        state.SkipWithError ("the tick did not take every new point");

    sizeLabel (state);
}
BENCHMARK (DisplayTick)->ArgNames ({ "w", "h", "points" })->Unit (benchmark::kMillisecond)
    ->Args ({ 820, 480, 1600 })->Args ({ 820, 480, 16384 })
    ->Args ({ 1800, 1100, 1600 })->Args ({ 1800, 1100, 16384 });

/** The whole editor (paint and its two buttons) painted into an image by the
    software renderer; args: width, height. */
static void DisplayPaint (benchmark::State& state)
{
    EditorRig rig (static_cast<int> (state.range (0)), static_cast<int> (state.range (1)));
    auto& editor = *rig.editor;
    juce::Image target (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true, juce::SoftwareImageType());

    {
        juce::Graphics warmUp (target);  // loads the fonts and glyphs once
        editor.paintEntireComponent (warmUp, false);
    }

    for (auto _ : state)
    {
        juce::Graphics g (target);
        editor.paintEntireComponent (g, false);
        benchmark::ClobberMemory();
    }

    sizeLabel (state);
}
BENCHMARK (DisplayPaint)->ArgNames ({ "w", "h" })->Unit (benchmark::kMillisecond)
    ->Args ({ 820, 480 })->Args ({ 1800, 1100 });

/** Memory of the editor's size-dependent buffers (trail cells, trail image)
    and of its point list; args: width, height. */
static void EditorBuffers (benchmark::State& state)
{
    EditorRig rig (static_cast<int> (state.range (0)), static_cast<int> (state.range (1)));
    auto& editor = *rig.editor;

    for (auto _ : state)
        benchmark::DoNotOptimize (Inspector::scopeDensity (editor).data());

    const auto& image = Inspector::scopeImage (editor);
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    const auto cells = Inspector::scopeDensity (editor).capacity() * sizeof (float);
    const auto imageBytes = static_cast<size_t> (pixels.lineStride) * static_cast<size_t> (image.getHeight());
    const auto pointList = Inspector::tickPoints (editor).capacity() * sizeof (ScopePoint);

    state.counters["trail_cells_bytes"] = static_cast<double> (cells);
    state.counters["trail_image_bytes"] = static_cast<double> (imageBytes);
    state.counters["point_list_bytes"] = static_cast<double> (pointList);
    state.counters["buffer_bytes"] = static_cast<double> (cells + imageBytes + pointList);
    state.counters["scope_w"] = Inspector::scopeArea (editor).getWidth();
    state.counters["scope_h"] = Inspector::scopeArea (editor).getHeight();
    sizeLabel (state);
}
BENCHMARK (EditorBuffers)->ArgNames ({ "w", "h" })->Iterations (1)->Args ({ 820, 480 })->Args ({ 1800, 1100 });

//==============================================================================
/** Not the product's code: the trail image step of the tick (every cell to a
    pixel of the accent colour with the cell's alpha) done with a table of the
    256 premultiplied pixels and direct line pointers, to show what that step
    could cost. It checks that it writes exactly the pixels of the editor's own
    tick. Args: width, height, and 0 for the tick's way (setPixelColour with
    Colour::withAlpha per pixel) or 1 for the table. */
static void TrailImageStep (benchmark::State& state)
{
    EditorRig rig (static_cast<int> (state.range (0)), static_cast<int> (state.range (1)));
    auto& editor = *rig.editor;
    const auto& cells = Inspector::scopeDensity (editor);
    const int w = Inspector::scopeArea (editor).getWidth();
    const int h = Inspector::scopeArea (editor).getHeight();
    juce::Image image (juce::Image::ARGB, w, h, true, juce::SoftwareImageType());

    juce::PixelARGB table[256];
    for (int a = 0; a < 256; ++a)
        table[a] = ui::Palette::accent.withAlpha (static_cast<juce::uint8> (a)).getPixelARGB();

    const bool useTable = state.range (2) == 1;

    for (auto _ : state)
    {
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
        const float* cell = cells.data();

        if (useTable)
        {
            for (int y = 0; y < h; ++y)
            {
                auto* line = reinterpret_cast<juce::PixelARGB*> (pixels.getLinePointer (y));

                for (int x = 0; x < w; ++x)
                {
                    const float a = std::min (*cell++, 1.0f);
                    const auto alpha = a <= 0.0f ? 0 : (a >= 1.0f ? 255 : juce::roundToInt (a * 255.0f));
                    line[x] = table[alpha];
                }
            }
        }
        else
        {
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    pixels.setPixelColour (x, y, ui::Palette::accent.withAlpha (std::min (*cell++, 1.0f)));
        }
    }

    const juce::Image::BitmapData mine (image, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData ticked (Inspector::scopeImage (editor), juce::Image::BitmapData::readOnly);

    for (int y = 0; y < h; ++y)
        if (std::memcmp (mine.getLinePointer (y), ticked.getLinePointer (y), static_cast<size_t> (w) * 4) != 0)
        {
            state.SkipWithError ("pixels differ from the tick's");
            break;
        }

    sizeLabel (state);
}
BENCHMARK (TrailImageStep)->ArgNames ({ "w", "h", "table" })->Unit (benchmark::kMillisecond)
    ->Args ({ 820, 480, 0 })->Args ({ 820, 480, 1 })->Args ({ 1800, 1100, 0 })->Args ({ 1800, 1100, 1 });
