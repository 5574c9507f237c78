/*
 * Shared text helpers for the display: numbers in the current language's style, band names and
 * ranges, the no-value dash, and the loudness rule that decides whether a reading is shown.
 */
#include "Formatting.h"

#include "Language.h"

#include <cmath>

juce::String formatNumber (double value, int decimals)
{
    // Anything that would print as zero is zero, so it never shows a minus sign.
    const double threshold = 0.5 * std::pow (10.0, -decimals);

    // With 2 decimals the threshold is 0.005, so -0.004 becomes 0 and prints without a sign.
    if (std::abs (value) < threshold)
        value = 0.0;

    // The digits are built with a comma, then switched back to a period only in English.
    auto text = juce::String (std::abs (value), decimals, false).replaceCharacter ('.', ',');

    if (value < 0.0)
        text = juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92")) + text;  // U+2212 minus sign

    if (isEnglish())
        text = text.replaceCharacter (',', '.');

    return text;
}

juce::String formatRounded (double value)
{
    return juce::String (static_cast<int> (std::lround (value)));
}

juce::String noValueText()
{
    return juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x94"));  // U+2014 em dash
}

juce::String bandName (int band)
{
    const bool english = isEnglish();

    switch (band)
    {
        case BandIndex::total:    return "TOTAL";
        case BandIndex::lows:     return english ? "LOWS" : "GRAVES";
        case BandIndex::mids:     return english ? "MIDS" : "MEDIOS";
        case BandIndex::presence: return english ? "PRESENCE" : "PRESENCIA";
        // The default case covers the highs and any other index.
        default:                  return english ? "HIGHS" : "AGUDOS";
    }
}

juce::String bandRange (int band)
{
    // The dashes are U+2013 en dashes.
    switch (band)
    {
        case BandIndex::lows:     return "< 150 Hz";
        case BandIndex::mids:     return juce::String (juce::CharPointer_UTF8 ("150 Hz\xe2\x80\x93" "1 kHz"));
        case BandIndex::presence: return juce::String (juce::CharPointer_UTF8 ("1\xe2\x80\x93" "6 kHz"));
        case BandIndex::highs:    return "> 6 kHz";
        default:                  return {};
    }
}

bool isLoudEnough (const BandReading& reading, const BandReading& total)
{
    // With the total at -10 dB, a band at -45 dB is hidden because it lies more than 30 dB below
    // the total.
    return reading.levelDb > -70.0f
        && reading.levelDb > total.levelDb - 30.0f;
}
