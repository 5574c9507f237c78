#include "VeskEditor.h"

void VeskEditor::paintCorrelation (juce::Graphics&, juce::Rectangle<int>, const juce::String&, int, float) {}
