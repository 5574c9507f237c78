#include "Formatting.h"

juce::String formatNumber (double, int) { return {}; }
juce::String formatRounded (double) { return {}; }
juce::String noValueText() { return {}; }
juce::String bandName (int) { return {}; }
juce::String bandRange (int) { return {}; }
bool isLoudEnough (const BandReading&, const BandReading&) { return false; }
