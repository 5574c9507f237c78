#pragma once

// Helpers for the painter tests: setting the published readings, recording one painter's
// drawing, and a few expected fonts.

#include "EditorTestSupport.h"
#include "RecordingContext.h"

#include "Formatting.h"

#include <functional>

namespace displaytest
{

/** A reading with the given level and, optionally, the other fields. */
inline BandReading makeReading (float levelDb, float correlation = 0.0f, float monoLossDb = 0.0f,
                                float widthPercent = 0.0f, float balanceDb = 0.0f)
{
    BandReading r;
    r.correlation = correlation;
    r.monoLossDb = monoLossDb;
    r.widthPercent = widthPercent;
    r.balanceDb = balanceDb;
    r.levelDb = levelDb;
    return r;
}

enum class Set { fast, slow, both };

inline void publish (VeskAudioProcessor& p, Set set, int band, const BandReading& r)
{
    if (set != Set::slow)
        p.analyser.fastReadings[(size_t) band].store (r);

    if (set != Set::fast)
        p.analyser.slowReadings[(size_t) band].store (r);
}

inline void publishAll (VeskAudioProcessor& p, const BandReading& r)
{
    for (int band = 0; band < numBands; ++band)
        publish (p, Set::both, band, r);
}

inline juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

inline const juce::String minus = utf8 ("\xe2\x88\x92");
inline const juce::String emDash = utf8 ("\xe2\x80\x94");

inline juce::Font plainFont (float height)
{
    return juce::Font (juce::FontOptions (juce::String(), height, juce::Font::plain));
}

inline juce::Font monoFont (float height)
{
    return juce::Font (juce::FontOptions (juce::Font::getDefaultMonospacedFontName(), height, juce::Font::plain));
}

/** An editor test that records what one painter draws. */
class PainterTest : public EditorTest
{
protected:
    RecordingContext record (const std::function<void (juce::Graphics&)>& paint)
    {
        RecordingContext context (ed().getLocalBounds());

        {
            juce::Graphics g (context);
            paint (g);
        }

        return context;
    }

    RecordingContext recordWindow()
    {
        return record ([this] (juce::Graphics& g) { ed().paint (g); });
    }
};

} // namespace displaytest
