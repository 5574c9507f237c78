#pragma once

#include "MeasurementTypes.h"

#include <juce_core/juce_core.h>

/** A fixed-decimal figure with the typographic minus and the language's decimal separator. */
juce::String formatNumber (double value, int decimals);

/** A figure rounded to the nearest whole number, halves away from zero, written as
    plain digits: an ASCII hyphen for negatives, no separator, the same in every language. */
juce::String formatRounded (double value);

/** The text shown in place of a figure that is not shown: an em dash. */
juce::String noValueText();

/** The band's name in the current language. */
juce::String bandName (int band);

/** The band's frequency range. */
juce::String bandRange (int band);

/** The display rule: a reading is shown only when it is loud enough on its own and against its set's total. */
bool isLoudEnough (const BandReading& reading, const BandReading& total);
